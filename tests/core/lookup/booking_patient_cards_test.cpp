// The booking drawer's patient cards: the tile's red flags and gestures, the duplicate warning and
// the two state-insurance cards, each loading only when its input changes.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/delay_timer.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/booking_patient_cards.h"
#include "core/lookup/patient_card_holder.h"
#include "core/orders/emd_records.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kResults = "/encounter/encounter/composition/results-by-patient";
constexpr const char* kSearch = "/appointment/appointment/search";

// Builds the reply for a patient's red flags: one result under the template id, with each flag in
// a group numbered by its position. "Fall risk" and "Allergy" become "bg27:0/bg55/bg63/bg64" and
// "bg27:1/bg55/bg63/bg64". An empty list still gives one result, an object without keys, and not
// an empty array.
std::string flagsReply(const std::vector<std::string>& flags) {
    Json result = Json::object();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string group = "bg27:" + std::to_string(i) + "/bg55";
        result[group + "/bg63/bg64"] = flags[i];
        result[group + "/bg68/bg71|value"] = "Active";
    }
    Json reply = Json::object();
    reply[kRedFlagTemplateId] = Json::array({result});
    return reply.dump();
}

// The flag has three states that matter here: only false makes a quick patient, while true and no
// value at all do not.
Patient patient(const char* id, std::optional<bool> verified = true) {
    Patient p{std::string(id)};
    p.verified = verified;
    return p;
}

// A half-hour slot on a fixed day, so hour 9 gives 09:00 to 09:30. The tests can then compare the
// search window as plain text.
AppointmentSlot slot(const char* id, int startHour) {
    AppointmentSlot s;
    s.id = std::string(id);
    s.startDateTime = DateTime::local(2025, 3, 3, startHour, 0);
    s.endDateTime = DateTime::local(2025, 3, 3, startHour, 30);
    return s;
}

std::string checkPath(const std::string& nationalId) { return "/main/patient/check-emd/" + nationalId; }

// Turns pairs of hospital and status into a record. The list is created even when there are no
// rows, so details({}) means "present but empty", which is a different case from having no record.
EmdPatientDetails details(std::vector<std::pair<std::string, std::string>> rows) {
    EmdPatientDetails d;
    d.details.emplace();
    for (auto& [hospital, status] : rows) {
        EmdPatientDetail row;
        row.hospitalName = hospital;
        row.status = status;
        row.serviceNumber = std::string("S-7");
        d.details->push_back(std::move(row));
    }
    return d;
}

} // namespace HIS_LOCAL

// Joins the stub server with ports that record popups and play scripted dialog results, so a test
// can set an answer and then read which dialogs were opened and with what arguments.
class BookingPatientCardsTest : public test::ServerFixture {
protected:
    std::vector<test::RecordedRequest> sent(const char* method, const std::string& path) const {
        return stub->requestsTo(method, path);
    }
    test::RecordingPopupPort popups;
    test::ScriptedDialogPort dialogs;
};

TEST_F(BookingPatientCardsTest, TheTileLoadsRedFlagsPerPatientAndAfterTheFormIsSaved) {
    stub->on("POST", HIS_LOCAL::kResults, [](const test::RecordedRequest& r) {
        // Looks for the id with its quotes, so that only the exact value "p1" gets the two flags
        // and any other patient gets none.
        const bool first = r.body.find("\"p1\"") != std::string::npos;
        return StubReply::json(HIS_LOCAL::flagsReply(first ? std::vector<std::string>{"Fall risk", "Allergy"}
                                                           : std::vector<std::string>{}));
    });
    BookingPatientTileState tile;
    tile.setPatient(HIS_LOCAL::patient("p1"));
    // setPatient only starts the load, so the flags have to be waited for.
    ASSERT_TRUE(test::waitFor([&] { return tile.redFlags().size() == 2; }));
    EXPECT_EQ(tile.redFlags(), (std::vector<std::string>{"Fall risk", "Allergy"}));

    // A redraw with the same patient asks nothing.
    tile.setPatient(HIS_LOCAL::patient("p1"));
    // Gives an unwanted request time to show up; without the wait the count of one could pass too
    // early.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sent("POST", HIS_LOCAL::kResults).size(), 1u);

    // The form opens with the stored values; its save loads the flags again.
    dialogs.results[templates_dialogs::kFormTemplate.name] = true;
    QCoro::waitFor(tile.showTemplateDialog());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const Json& args = dialogs.opened[0].arguments;
    EXPECT_EQ(args["templateId"], "01JK84AYAEP47CCKF6G7MW35QN");
    EXPECT_EQ(args["patientId"], "p1");
    EXPECT_EQ(args["visitId"], "");
    EXPECT_EQ(args["mode"], "create");
    // Read after the save has loaded the flags again. The stub gives the same answer both times,
    // so the values passed to the form still equal the current ones.
    EXPECT_EQ(args["initialValues"], tile.redFlagValues());
    // The second load belongs to the dialog's task: once that has finished, the request has
    // already been recorded.
    EXPECT_EQ(sent("POST", HIS_LOCAL::kResults).size(), 2u);

    // A patient without red flags empties the list.
    tile.setPatient(HIS_LOCAL::patient("p2"));
    // Checked before the new reply can arrive. The flags of the previous patient must go at once
    // and not stay on screen beside another patient's name.
    EXPECT_TRUE(tile.redFlags().empty());
    ASSERT_TRUE(test::waitFor([&] { return sent("POST", HIS_LOCAL::kResults).size() == 3; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(tile.redFlags().empty());
}

TEST_F(BookingPatientCardsTest, OnlyAQuickPatientsTapOpensTheProfileAndTheSavedPatientComesBackLater) {
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("{}"));
    // Time stands still until the test moves it, which makes the delay before the callback exact
    // and the test quick.
    ManualTimers timers;
    std::vector<std::string> changedTo;
    BookingPatientTileState tile([&](const Patient& p) { changedTo.push_back(p.id.value_or("")); });

    tile.setPatient(HIS_LOCAL::patient("p1", true));
    QCoro::waitFor(tile.onTap());
    tile.setPatient(HIS_LOCAL::patient("p1", std::nullopt));
    QCoro::waitFor(tile.onTap());
    // Neither tap opened the profile: one patient is verified, the other has no verified value.
    EXPECT_TRUE(dialogs.opened.empty());

    Patient saved = HIS_LOCAL::patient("p1", true);
    saved.code = std::string("C-1");
    // The scripted dialog returns the saved patient as JSON, which the tile has to read back into
    // a record.
    dialogs.results[patient_dialogs::kProfile.name] = saved.toJson();
    tile.setPatient(HIS_LOCAL::patient("p1", false));
    EXPECT_TRUE(tile.isQuickPatient());
    QCoro::waitFor(tile.onTap());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["id"], "p1");
    EXPECT_EQ(dialogs.opened[0].arguments["startEditing"], true);
    // One millisecond short of the delay. The callback must not have run yet, and the next single
    // millisecond brings it to 500.
    timers.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(changedTo.empty());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(changedTo, std::vector<std::string>{"p1"});
    // The tile also takes over the saved patient itself. Its code is now known, and because it is
    // verified it is no longer a quick patient.
    EXPECT_EQ(tile.localPatient().code, std::optional<std::string>("C-1"));
    EXPECT_FALSE(tile.isQuickPatient());
}

TEST_F(BookingPatientCardsTest, TheDuplicateWarningSearchesTheSlotsWindowOnlyWhenItsInputChanges) {
    stub->on("POST", HIS_LOCAL::kSearch,
             StubReply::json(R"({"data":[{"id":"a1","voided":false,"status":"CANCELLED",)"
                             R"("service":{"id":"s1","name":"Consult"},"practitioner":{"id":"d1","fullName":"Bold"}}],)"
                             R"("totalCount":1,"totalPage":1})"));
    DuplicatedAppointmentState warning;
    // With the patient or the slot missing there is nothing to search for, so neither call may
    // send a request.
    warning.setInput(std::nullopt, HIS_LOCAL::slot("sl1", 9));
    warning.setInput(std::string("p1"), std::nullopt);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(sent("POST", HIS_LOCAL::kSearch).empty());

    warning.setInput(std::string("p1"), HIS_LOCAL::slot("sl1", 9));
    ASSERT_TRUE(test::waitFor([&] { return warning.duplicate().has_value(); }));
    const auto searches = sent("POST", HIS_LOCAL::kSearch);
    ASSERT_EQ(searches.size(), 1u);
    const std::string body = searches[0].body;
    // The window is sent as a single text running from the slot's start to its end.
    EXPECT_NE(body.find(R"("2025-03-03 09:00:00 - 2025-03-03 09:30:00")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("patientId")"), std::string::npos) << body;
    EXPECT_EQ(warning.warningText(), translate("Duplicated_appointment_found") + ": Consult, Bold");

    // The patient id and slot are built anew with the same content, so the unchanged input has to
    // be recognised by its values and not by the object.
    warning.setInput(std::string("p1"), HIS_LOCAL::slot("sl1", 9));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sent("POST", HIS_LOCAL::kSearch).size(), 1u);

    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json("{}", 500));
    warning.setInput(std::string("p1"), HIS_LOCAL::slot("sl2", 10));
    ASSERT_TRUE(test::waitFor([&] { return sent("POST", HIS_LOCAL::kSearch).size() == 2; }));
    // The warning found for the first slot must not survive a failed search for the second one.
    ASSERT_TRUE(test::waitFor([&] { return !warning.duplicate(); }));
    EXPECT_EQ(warning.warningText(), "");
    // A failed search stays silent: the warning is only a help, so no error is shown.
    EXPECT_TRUE(popups.shown.empty());
}

TEST(BookingEmdInfoTest, TheCareServiceTextNamesTheOpenService) {
    // The result is a pair: first is true when no service is open, second is the text to show. The
    // open service is in the second row here, so looking at the first row alone would not find it.
    const auto open = EmdInfoState::careServiceOf(
        HIS_LOCAL::details({{"Central", "Closed."}, {"City Hospital", "Тусламж үйлчилгээг авч байна."}}));
    EXPECT_FALSE(open.first);
    EXPECT_EQ(open.second, QString::fromUtf8("City Hospital дээр тусламж үйлчилгээг авч байна. Битүүмжийн дугаар: S-7"));
    // Three ways of having nothing open: only a closed service, no record at all, and a record
    // with an empty list. They must give the same text.
    const std::optional<EmdPatientDetails> cases[] = {HIS_LOCAL::details({{"Central", "Closed."}}), std::nullopt,
                                                      HIS_LOCAL::details({})};
    for (const auto& c : cases) {
        const auto none = EmdInfoState::careServiceOf(c);
        EXPECT_TRUE(none.first);
        EXPECT_EQ(none.second, QString::fromUtf8("Нээлттэй тусламж үйлчилгээ байхгүй"));
    }
}

TEST_F(BookingPatientCardsTest, TheCareServiceCardLoadsPerNationalIdAndKeepsItsTextOnFailure) {
    const std::string path = "/emd/emd/getPatientData/UB01";
    stub->on("GET", path, StubReply::json(R"({"result":{"details":[{"hospitalName":"H","status":"Other"}]}})"));
    EmdInfoState card;
    Patient none = HIS_LOCAL::patient("p0");
    // Without a national id the card stays hidden and counts as having no open service.
    card.setPatient(none);
    EXPECT_FALSE(card.shown());
    EXPECT_TRUE(card.noOpenService());

    Patient p = HIS_LOCAL::patient("p1");
    p.nationalityId = std::string("UB01");
    card.setPatient(p);
    EXPECT_TRUE(card.shown());
    // Loading is set within setPatient itself, before any reply, so the wait that follows cannot
    // end too early.
    EXPECT_TRUE(card.isLoading());
    ASSERT_TRUE(test::waitFor([&] { return !card.isLoading(); }));
    EXPECT_EQ(card.info(), std::optional<QString>(QString::fromUtf8("Нээлттэй тусламж үйлчилгээ байхгүй")));
    card.setPatient(p);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sent("GET", path).size(), 1u);

    const std::string other = "/emd/emd/getPatientData/UB02";
    stub->on("GET", other, StubReply::json(R"({"message":"EMD down"})", 500));
    p.nationalityId = std::string("UB02");
    card.setPatient(p);
    // Waits for the popup as well as for the end of loading, since the next line reads the first
    // popup.
    ASSERT_TRUE(test::waitFor([&] { return !card.isLoading() && !popups.shown.empty(); }));
    EXPECT_EQ(popups.shown[0].text, "EMD down");
    // The text comes from UB01's answer: the failed load for UB02 shows the server's message and
    // leaves the text alone.
    EXPECT_EQ(card.info(), std::optional<QString>(QString::fromUtf8("Нээлттэй тусламж үйлчилгээ байхгүй")));
}

TEST_F(BookingPatientCardsTest, TheCoverageCardReadsOnlyTrueAsInsuredAndAlwaysReports) {
    struct Case {
        const char* nationalId;
        StubReply reply;
        bool insured;
        bool popup;
    };
    // Only the exact body "true" counts as insured. "TRUE" in capitals is read as not insured and
    // without an error, while the failed request is also not insured but shows the server's
    // message.
    const Case cases[] = {{"A1", StubReply::json("true"), true, false},
                          {"A2", StubReply::json("false"), false, false},
                          {"A3", StubReply::json("TRUE"), false, false},
                          {"A4", StubReply::json(R"({"message":"Registry down"})", 500), false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nationalId);
        popups.shown.clear();
        stub->on("GET", HIS_LOCAL::checkPath(c.nationalId), c.reply);
        // Declared before the card, whose callback writes into it, so it outlives the card.
        std::vector<bool> reported;
        InsuranceInfoState card([&](bool insured) { reported.push_back(insured); });
        card.setNationalityId(std::string(c.nationalId));
        // Waiting for the report works in the failing case too, because the card reports after an
        // error as well.
        ASSERT_TRUE(test::waitFor([&] { return !reported.empty(); }));
        EXPECT_EQ(reported, std::vector<bool>{c.insured});
        EXPECT_EQ(card.hasInsurance(), c.insured);
        EXPECT_EQ(popups.shown.size(), c.popup ? 1u : 0u);
        if (c.popup) {
            EXPECT_EQ(popups.shown[0].text, "Registry down");
        }
        // Setting the same id again must send nothing, even after the failed case: a failure is
        // not retried by a redraw.
        card.setNationalityId(std::string(c.nationalId));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(sent("GET", HIS_LOCAL::checkPath(c.nationalId)).size(), 1u);
    }

    // A failure keeps the earlier answer and reports it again.
    stub->on("GET", HIS_LOCAL::checkPath("B1"), StubReply::json("true"));
    stub->on("GET", HIS_LOCAL::checkPath("B2"), StubReply::json("{}", 500));
    std::vector<bool> reported;
    InsuranceInfoState card([&](bool insured) { reported.push_back(insured); });
    card.setNationalityId(std::string("B1"));
    ASSERT_TRUE(test::waitFor([&] { return reported.size() == 1; }));
    card.setNationalityId(std::string("B2"));
    ASSERT_TRUE(test::waitFor([&] { return reported.size() == 2; }));
    // The second true is not an answer for B2, whose request failed. It is B1's answer, kept and
    // reported again.
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));

    // No national id: nothing asked, not insured.
    stub->clearRequests();
    InsuranceInfoState empty([&](bool insured) { reported.push_back(insured); });
    empty.setNationalityId(std::nullopt);
    // Empty text is treated like a missing id, so no request goes out with an empty last path
    // segment.
    empty.setNationalityId(std::string());
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(empty.hasInsurance());
}

} // namespace
} // namespace his
