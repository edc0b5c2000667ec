// The emergency contacts' holder: in memory without a patient, saved at once for a known patient,
// the server's list shown after every answer.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/json_parse.h"
#include "core/app/registry/emergency_contacts_holder.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// The spelling commitee is that of the record's field and of the JSON key the tests read back.
// Without the third argument the role stays unset, which is different from false.
PersonEmergencyContact contact(const char* name, const char* phone, std::optional<bool> committee = std::nullopt) {
    PersonEmergencyContact c;
    c.fullName = name;
    c.phone = phone;
    c.relationship = "Family";
    c.commitee = committee;
    return c;
}

// A contact without a name gives "" instead of being skipped, so positions and length still match
// the list.
std::vector<std::string> names(const EmergencyContactsHolder::Contacts& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.fullName.value_or(""));
    return out;
}

// Compares contacts by what toJson writes, so a changed phone or role shows up where names() would
// see no difference. An empty list gives [] and not null.
Json listJson(const EmergencyContactsHolder::Contacts& list) {
    Json out = Json::array();
    for (const auto& c : list) out.push_back(c.toJson());
    return out;
}

// Each test builds its own holder and gives it a patient p1, a wait for one, or a bare list. What
// the holder does is then read from three places: the PUT bodies at the stub, the recorded popups
// and toasts, and contacts().
class EmergencyContactsHolderTest : public test::ServerFixture {
protected:
    // The id p1 must match the path the stubs answer and sentBody() reads.
    Patient patientWith(EmergencyContactsHolder::Contacts list) {
        Patient p(std::string("p1"));
        p.emergencyContact = std::move(list);
        return p;
    }
    const EmergencyContactsHolder::Contacts three{contact("Bold", "99110001"), contact("Saraa", "99110002"),
                                                  contact("Tuya", "99110003")};
    // The server answers the patient with the contacts it was sent.
    void echoContacts() {
        // The list comes back exactly as sent, so a test using this cannot tell the server's list
        // from the holder's own. The tests with fixed replies cover that difference.
        stub->on("PUT", "/main/patient/p1", [](const test::RecordedRequest& r) {
            Json reply = Json::object();
            reply["id"] = "p1";
            reply["emergencyContact"] = parseJsonOrThrow(r.body)["emergencyContact"];
            return StubReply::json(reply.dump());
        });
    }
    // The index counts the PUTs of this patient from 0 in the order sent. If there are fewer, the
    // text "nothing sent" is returned, so a comparison fails with a readable value instead of
    // reading past the end.
    Json sentBody(std::size_t index = 0) {
        const auto sent = stub->requestsTo("PUT", "/main/patient/p1");
        return index < sent.size() ? parseJsonOrThrow(sent[index].body) : Json("nothing sent");
    }

    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(EmergencyContactsHolderTest, EditingTheSecondOfThreeSendsOnlyTheListWithTheSecondReplacedAndAddingSendsFour) {
    echoContacts();
    EmergencyContactsHolder holder;
    holder.setPatient(patientWith(three));

    // The index is the row to replace: 1 is Saraa, and the rows around her must go out unchanged.
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(1, contact("Saraa B", "88110002"))));
    auto edited = three;
    edited[1] = contact("Saraa B", "88110002");
    // The whole body is compared, so one more patient field next to emergencyContact would fail
    // the test.
    Json want = Json::object();
    want["emergencyContact"] = listJson(edited);
    EXPECT_EQ(sentBody(0), want);
    EXPECT_EQ(names(holder.contacts()), (std::vector<std::string>{"Bold", "Saraa B", "Tuya"}));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");

    // No index means a new contact. It goes behind the three echoed ones, so it is entry 3 of 4.
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(std::nullopt, contact("Naraa", "88110004"))));
    const Json added = sentBody(1);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(added["emergencyContact"].size(), 4u);
    EXPECT_EQ(added["emergencyContact"][3]["fullName"], "Naraa");
    EXPECT_EQ(holder.contacts().size(), 4u);
}

TEST_F(EmergencyContactsHolderTest, TheTableShowsTheListTheServerReturned) {
    // Three contacts are sent but one comes back, with a role that was not in the request. Both
    // can only be shown if the holder takes its list from the reply.
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"id":"p1","emergencyContact":[
        {"fullName":"Bold","phone":"99110001","commitee":true}]})"));
    EmergencyContactsHolder holder;
    holder.setPatient(patientWith(three));
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(0, contact("Bold", "99110001"))));
    EXPECT_EQ(names(holder.contacts()), (std::vector<std::string>{"Bold"}));
    EXPECT_TRUE(EmergencyContactsHolder::holds(holder.contacts()[0], ContactRole::committee));
    // A reply without the list shows none.
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
    // Index 0 is still valid here because the previous reply left one contact.
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(0, contact("Bold", "99110001"))));
    EXPECT_TRUE(holder.contacts().empty());
}

TEST_F(EmergencyContactsHolderTest, ARefusedRoleChangeOrDeletionRestoresTheServersList) {
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"message":"Locked record"})", 400));
    EmergencyContactsHolder holder;
    holder.setPatient(patientWith(three));
    // One yes for the role change and one for the deletion; each confirmation uses up the next
    // answer.
    popups.answers = {true, true};
    QCoro::waitFor(holder.toggleRole(2, ContactRole::decisionMaker));
    ASSERT_EQ(stub->requestsTo("PUT", "/main/patient/p1").size(), 1u);
    // The changed role did go out, so the unchanged list below is a restored one and not an edit
    // that never started.
    EXPECT_EQ(sentBody(0)["emergencyContact"][2]["decisionMaker"], Json(true));
    EXPECT_EQ(listJson(holder.contacts()), listJson(three));
    QCoro::waitFor(holder.removeContact(0));
    EXPECT_EQ(sentBody(1)["emergencyContact"].size(), 2u);
    EXPECT_EQ(listJson(holder.contacts()), listJson(three));

    std::vector<std::string> shown;
    for (const auto& p : popups.shown) shown.push_back(p.kind + ":" + p.text.toStdString());
    // Each action asks first and reports the server's own message afterwards. The order of the
    // entries is part of the check.
    EXPECT_EQ(shown, (std::vector<std::string>{"confirmation:Decision_maker_changer", "error:Locked record",
                                               "confirmation:Are_you_sure", "error:Locked record"}));
    EXPECT_EQ(popups.shown[0].messages, QStringList{"Warning"});
    // A refusal must also end the saving state, or the contacts would stay locked after the first
    // error.
    EXPECT_TRUE(holder.canEdit());

    // A refused dialog save: the error, the list as the server has it; the dialog stays open.
    EXPECT_FALSE(QCoro::waitFor(holder.saveContact(1, contact("Saraa B", "88110002"))));
    EXPECT_EQ(popups.shown.back().text, "Locked record");
    EXPECT_EQ(listJson(holder.contacts()), listJson(three));
}

TEST_F(EmergencyContactsHolderTest, TheRoleOfThePressedRowChangesWhenTwoShareAPhone) {
    echoContacts();
    EmergencyContactsHolder holder;
    holder.setPatient(patientWith({contact("Bold", "99110001"), contact("Dorj", "99110001", false)}));
    popups.answers = {true};
    QCoro::waitFor(holder.toggleRole(1, ContactRole::committee));
    const Json sent = sentBody(0)["emergencyContact"];
    // Null and not false: the first contact never had this flag, and a change in row 1 must not
    // write one into row 0.
    EXPECT_TRUE(sent[0]["commitee"].is_null());
    EXPECT_EQ(sent[1]["commitee"], Json(true));
    EXPECT_FALSE(EmergencyContactsHolder::holds(holder.contacts()[0], ContactRole::committee));
    EXPECT_TRUE(EmergencyContactsHolder::holds(holder.contacts()[1], ContactRole::committee));
}

TEST_F(EmergencyContactsHolderTest, WithoutAPatientTheListStaysHereAndNothingIsSent) {
    std::vector<EmergencyContactsHolder::Contacts> handed;
    // Without a patient the callback is the way out for the list: it gets the full list after each
    // change, not just the changed contact.
    EmergencyContactsHolder holder(three, [&](const auto& list) { handed.push_back(list); });
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(1, contact("Saraa B", "88110002"))));
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(std::nullopt, contact("Naraa", "88110004"))));
    // In order: yes to the role change, no to the first removal, yes to the second.
    popups.answers = {true, false, true};
    QCoro::waitFor(holder.toggleRole(0, ContactRole::testResult));
    QCoro::waitFor(holder.removeContact(0));  // "No"
    QCoro::waitFor(holder.removeContact(0));
    EXPECT_EQ(stub->requestCount(), 0u);
    // Five actions but four lists: two saves, one role change and one removal. The declined
    // removal hands over nothing.
    ASSERT_EQ(handed.size(), 4u);
    EXPECT_EQ(names(handed[0]), (std::vector<std::string>{"Bold", "Saraa B", "Tuya"}));
    EXPECT_EQ(names(handed[1]), (std::vector<std::string>{"Bold", "Saraa B", "Tuya", "Naraa"}));
    EXPECT_EQ(handed[2][0].getResult, std::optional<bool>(true));
    EXPECT_EQ(names(handed[3]), (std::vector<std::string>{"Saraa B", "Tuya", "Naraa"}));
    EXPECT_EQ(names(holder.contacts()), names(handed[3]));
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(EmergencyContactsHolderTest, APhoneOfOtherThanEightDigitsGetsTheInfoPopupAndNothingElse) {
    echoContacts();
    EmergencyContactsHolder holder;
    holder.setPatient(patientWith(three));
    // Each value breaks the rule in its own way: empty, seven digits, nine digits, then eight
    // characters with a letter and eight with a plus sign. Checking the length alone would let the
    // last two through.
    for (const char* phone : {"", "9911000", "991100012", "9911000a", "+9911000"}) {
        SCOPED_TRACE(phone);
        popups.shown.clear();
        EXPECT_FALSE(QCoro::waitFor(holder.saveContact(0, contact("Bold", phone))));
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "info");
        EXPECT_EQ(popups.shown[0].text, QStringLiteral("Invalid_phone_number"));
    }
    // A contact whose phone was never set is refused like an empty one.
    EXPECT_FALSE(QCoro::waitFor(holder.saveContact(0, PersonEmergencyContact())));
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(listJson(holder.contacts()), listJson(three));
}

TEST_F(EmergencyContactsHolderTest, UntilThePatientsListIsKnownEditsAreRefused) {
    echoContacts();
    EmergencyContactsHolder holder;
    holder.awaitPatient();
    EXPECT_FALSE(holder.canEdit());
    // The answers are ready, so a removal that got as far as asking would go on. The empty popup
    // list below shows that it is refused before the question.
    popups.answers = {true, true};
    EXPECT_FALSE(QCoro::waitFor(holder.saveContact(std::nullopt, contact("Naraa", "88110004"))));
    QCoro::waitFor(holder.removeContact(0));
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(popups.shown.empty());

    holder.setPatient(patientWith(three));
    EXPECT_TRUE(holder.canEdit());
    EXPECT_TRUE(QCoro::waitFor(holder.saveContact(std::nullopt, contact("Naraa", "88110004"))));
    EXPECT_EQ(sentBody(0)["emergencyContact"].size(), 4u);
    // Another patient handed over replaces the list.
    holder.setPatient(patientWith({contact("Tuya", "99110003")}));
    EXPECT_EQ(names(holder.contacts()), (std::vector<std::string>{"Tuya"}));
}

TEST_F(EmergencyContactsHolderTest, WhileASaveRunsEditsAreRefusedAndAClosedHolderIgnoresTheReply) {
    echoContacts();
    auto holder = std::make_unique<EmergencyContactsHolder>();
    holder->setPatient(patientWith(three));
    // The task is kept and not awaited, so the holder is still saving when the second edit comes.
    auto first = holder->saveContact(0, contact("Bold B", "88110001"));
    EXPECT_TRUE(holder->isSaving());
    EXPECT_FALSE(QCoro::waitFor(holder->saveContact(1, contact("Saraa B", "88110002"))));
    // The holder goes away with its request still open. The waiting task must still finish, and
    // with false.
    holder.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(first)));
    // The reply has to arrive before the toasts are checked; otherwise their absence would prove
    // nothing.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("PUT", "/main/patient/p1").size(), 1u);
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
} // namespace his
