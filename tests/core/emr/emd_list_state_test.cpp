// The sick-leave certificate against the loopback stub: the button's search and status, the
// dialog's start values, employer list, date rules, and the create and update bodies on the wire.
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/emr/emd_list_state.h"
#include "core/store/translator.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Each dialog state posts here as soon as it is built, so SetUp registers an answer before a test
// creates one. Tests about empty or failing lookups register another reply over it.
constexpr const char* kOrgPath = "/emd/emdList/getOrgList";
// The two employers differ in every field, so a body or selection taken from the wrong one shows
// up. The first is the one the dialog picks by itself; the create test picks the second.
constexpr const char* kOrgs =
    R"({"resultData":[{"orgId":"o1","orgName":"Алтан ХХК","province":"Улаанбаатар","provinceId":"11","regnum":"R1","siId":"s1"},)"
    R"({"orgId":"o2","orgName":"Мөнгөн ХХК","province":"Дархан","provinceId":"45","regnum":"R2","siId":"s2"}]})";

EmdList listOf(const char* json) { return EmdList::fromJson(Json::parse(json)); }

// The certificates a dialog state closed with.
std::shared_ptr<std::vector<EmdList>> closings(EmdListDialogState& state) {
    // The vector is owned jointly by the slot and the caller, so it outlives this function.
    // Connect before calling save() or update(): a signal emitted earlier is not recorded, and the
    // list would look as if the dialog had stayed open.
    auto lists = std::make_shared<std::vector<EmdList>>();
    QObject::connect(&state, &EmdListDialogState::finished, [lists](const EmdList& list) { lists->push_back(list); });
    return lists;
}

// Several of these values come back in the requests: nationalityId is the employer search's regNum
// and the create body's regId, and the three address parts are joined with ", " in the order city,
// district, line.
Patient patient() {
    Patient p;
    p.id = "p1";
    p.nationalityId = "УБ99010203";
    p.lastName = "Болд";
    p.firstName = "Сараа";
    p.phone = "99112233";
    PersonAddress home;
    home.city = "Улаанбаатар";
    home.district = "Баянгол";
    home.line = "3-р хороолол";
    p.address.push_back(home);
    return p;
}

// Tests here build a state from inputs() and options(), wait with loaded() until the employer
// search has ended, then act and read the stub's requests and the recorded popups and toasts.
// Saving before the wait would run without a selected employer.
class EmdListStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();  // the keys themselves are shown
        // A fresh doctor for each test, because one test drops the pointer to play the case of
        // nobody being logged in.
        doctor_ = std::make_shared<Practitioner>();
        doctor_->id = "d1";
        doctor_->lastName = "Дорж";
        doctor_->firstName = "Бат";
        stub->on("POST", kOrgPath, StubReply::json(kOrgs));
    }
    // The translator is one instance for the whole process, so entries and language installed by a
    // test are cleared again before the next one runs.
    void TearDown() override {
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // The optional certificate decides the dialog's mode: without one the state can create, with
    // one it can at most update. The diagnosis J06 is the visit's; a certificate that has its own
    // code overrides it.
    EmdListDialogInputs inputs(std::optional<EmdList> list = std::nullopt) const {
        EmdListDialogInputs in;
        in.patient = patient();
        in.icdCode = "J06";
        in.visitId = "v1";
        in.emdList = std::move(list);
        return in;
    }
    EmdListDialogOptions options() {
        EmdListDialogOptions o;
        // The lambda reads doctor_ through the fixture on each call instead of keeping a copy, so
        // a test can reset doctor_ after the state is built and the state then finds no
        // practitioner.
        o.loggedPractitioner = [this] { return std::shared_ptr<const Practitioner>(doctor_); };
        return o;
    }
    // ASSERT_TRUE returns only from this helper, not from the calling test. After a timeout the
    // test is marked failed but still runs on, so later failures in the same test may just follow
    // from this one.
    static void loaded(EmdListDialogState& state) {
        ASSERT_TRUE(his::test::waitFor([&] { return !state.loading(); }, 5000));
    }
    std::vector<test::RecordedRequest> sent(const char* method, const char* path) const {
        return stub->requestsTo(method, path);
    }

    // Now is 4 March 2026 at 10:15. The time is deliberately not midnight: a start date that kept
    // it would differ from the expected 4 March 00:00, and an end date of today would fall before
    // it.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 15)};
    // Both recorders live for the whole test, so loops that build several states clear them at the
    // start of each round; otherwise the counts of the earlier round would be added.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    std::shared_ptr<Practitioner> doctor_;
};

// The button's status text, caption and colour of each certificate; "SENT" wins over
// "CONFIRMED". The captions are shown as they are, in any language.
TEST(EmdListStatus, StatusLabelAndColourFollowTheCertificatesMarks) {
    // Label and colour are looked up by the status text in the table, not by the computed status,
    // so a wrong status does not also fail the other two checks.
    struct Case {
        const char* json;  // nullptr: no certificate
        const char* status;
        const char* label;
        std::optional<Argb> colour;  // none: the brand colour
    } cases[] = {
        {nullptr, "", "Лист үүсгэх", std::nullopt},
        {R"({"id":"l1"})", "DRAFT", "Лист үүссэн", std::nullopt},
        {R"({"id":"l1","confirmDoctorId":"","sent":false})", "DRAFT", "Лист үүссэн", std::nullopt},
        {R"({"id":"l1","confirmDoctorId":"d2"})", "CONFIRMED", "Лист баталгаажсан", material::kGreen},
        {R"({"id":"l1","confirmDoctorId":"d2","sent":true})", "SENT", "Лист илгээгдсэн", material::kBlue},
        {R"({"id":"l1","sent":true})", "SENT", "Лист илгээгдсэн", material::kBlue},
    };
    for (const char* language : {"en", "mn"}) {
        Translator::instance().setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + (c.json ? c.json : "none"));
            // No certificate and a certificate with no marks are different cases: nullopt gives an
            // empty status and the caption for creating, while {"id":"l1"} gives DRAFT.
            const auto list = c.json ? std::optional<EmdList>(listOf(c.json)) : std::nullopt;
            EXPECT_EQ(toWire(emdListStatus(list)), c.status);
            EXPECT_EQ(emdListStatusLabel(c.status), QString::fromUtf8(c.label));
            EXPECT_EQ(emdListStatusColor(c.status), c.colour);
        }
    }
    // This is a plain TEST without the fixture's TearDown, so it sets the language itself instead
    // of leaving "mn" for the tests that follow.
    Translator::instance().setLanguage("en");
    // Any other status: an empty caption in the brand colour.
    EXPECT_EQ(emdListStatusLabel("ARCHIVED"), QString());
    // Absence of a colour is the answer here, not black or a default value: the caller has to
    // supply the brand colour when it gets nullopt. The check below shows that statuses are
    // matched exactly, as lower-case "sent" gets no caption.
    EXPECT_EQ(emdListStatusColor("ARCHIVED"), std::nullopt);
    EXPECT_EQ(emdListStatusLabel("sent"), QString());
}

// The two choice lists keep their codes and show translated labels.
TEST_F(EmdListStateTest, TheChoiceListsAreTranslatedAndKeepTheirCodes) {
    // Only one of the two maternity labels gets an entry, so the same list shows both the
    // translated case and the fallback to the key.
    Translator::instance().install("en", {{"Амаржсаны", "Postnatal"}, {"Ердийн өвчин", "Common illness"}});
    Translator::instance().setLanguage("en");
    EmdListDialogState state(inputs(), options());
    const auto maternity = state.maternityTypes();
    ASSERT_EQ(maternity.size(), 2u);
    EXPECT_EQ(maternity[0].label, "Postnatal");
    EXPECT_EQ(maternity[0].value, "2");
    EXPECT_EQ(maternity[1].label, QString::fromUtf8("Жирэмсний"));  // no entry: as it stands
    EXPECT_EQ(maternity[1].value, "1");
    const auto causes = state.causeTypes();
    ASSERT_EQ(causes.size(), 4u);
    EXPECT_EQ(causes[0].label, "Common illness");
    std::vector<QString> codes;
    // The code is optional, so a missing one is turned into an empty string. It then fails the
    // comparison as a plain difference instead of throwing.
    for (const auto& cause : causes) codes.push_back(cause.value.value_or(""));
    EXPECT_EQ(codes, (std::vector<QString>{"1", "2", "3", "4"}));
    loaded(state);
}

// The count is the difference in calendar days plus one. From 25 February to 2 March 2026 that is
// four days in February and two in March, so 6. From 18:00 to 08:00 the next day only 14 hours
// pass, yet two days are touched. If either date is missing there is no count at all, which is not
// the same as 0.
TEST(EmdListStatus, DayCountsBothEnds) {
    struct Case {
        std::optional<DateTime> start, end;
        std::optional<std::int64_t> days;
    } cases[] = {
        {DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1), 1},
        {DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 10), 10},
        {DateTime::local(2026, 2, 25), DateTime::local(2026, 3, 2), 6},  // across the month's end
        {DateTime::local(2026, 3, 1, 18, 0), DateTime::local(2026, 3, 2, 8, 0), 2},  // whole days, not hours
        {DateTime::local(2026, 3, 4, 10, 15), DateTime::local(2026, 3, 4), 1},
        {DateTime::local(2026, 3, 1), std::nullopt, std::nullopt},
        {std::nullopt, DateTime::local(2026, 3, 1), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(inclusiveDayCount(c.start, c.end), c.days);
}

// The two certificates would give different statuses, CONFIRMED for l1 and SENT for l2, so the
// status as well as the id proves that the first is taken and that the later one's stronger mark
// is ignored.
TEST_F(EmdListStateTest, TheButtonTakesTheVisitsFirstCertificate) {
    stub->on("POST", "/emd/list/search",
             StubReply::json(R"({"data":[{"id":"l1","confirmDoctorId":"d2"},{"id":"l2","sent":true}],"totalCount":2})"));
    EmdListButtonState button("v1");
    // Creating the button sends nothing by itself; until getEmdList() has run it looks like a
    // visit without a certificate.
    EXPECT_EQ(button.status(), "");
    QCoro::waitFor(button.getEmdList());
    const auto search = sent("POST", "/emd/list/search");
    ASSERT_EQ(search.size(), 1u);
    const Json body = Json::parse(search[0].body);
    EXPECT_EQ(test::filterLine(body), "visitId EQ v1 #100");
    EXPECT_EQ(body["range"]["page"], 0);
    ASSERT_TRUE(button.emdList());
    EXPECT_EQ(button.emdList()->id, "l1");
    EXPECT_EQ(button.status(), "CONFIRMED");

    // A failed search and an empty one leave the button as it was.
    for (const char* reply : {"{}", R"({"data":[],"totalCount":0})"}) {
        // The text "{}" also marks the failing round: it is answered with 500, the empty list with
        // 200. Both must end alike.
        stub->on("POST", "/emd/list/search", StubReply::json(reply, std::string(reply) == "{}" ? 500 : 200));
        EmdListButtonState other("v2");
        QCoro::waitFor(other.getEmdList());
        EXPECT_EQ(other.status(), "");
        EXPECT_FALSE(other.emdList());
    }
}

TEST_F(EmdListStateTest, ANewCertificateStartsTodayWithTheDoctorAndTheFirstEmployer) {
    EmdListDialogInputs in = inputs();
    // The discharge date of the visit's admission becomes the proposed end date, 9 March. Without
    // an admission the end is not prefilled from here.
    in.admission = Admission::fromJson(Json::parse(R"({"id":"a1","voided":false,"dischargeDate":"2026-03-09T00:00:00"})"));
    EmdListDialogState state(std::move(in), options());
    // Read before waiting on purpose: the doctor, the dates and the title are set during
    // construction and do not depend on the employer reply, while the constructor has already
    // started that search.
    EXPECT_TRUE(state.loading());
    EXPECT_TRUE(state.canCreate());
    EXPECT_FALSE(state.canUpdate());
    EXPECT_EQ(state.title(), QString::fromUtf8("Лист үүсгэх"));
    EXPECT_EQ(state.values().generalDoctorId, "d1");
    EXPECT_EQ(state.values().generalDoctorName, doctor_->fullName());
    EXPECT_EQ(state.values().startDate, DateTime::local(2026, 3, 4));
    EXPECT_EQ(state.values().endDate, DateTime::local(2026, 3, 9));
    loaded(state);
    const auto orgs = sent("POST", kOrgPath);
    ASSERT_EQ(orgs.size(), 1u);
    // The employers are searched by the patient's own register number, the only key in the body.
    EXPECT_EQ(Json::parse(orgs[0].body), Json::parse(R"({"regNum":"УБ99010203"})"));
    ASSERT_EQ(state.organizations().size(), 2u);
    ASSERT_TRUE(state.selectedOrganization());
    EXPECT_EQ(state.selectedOrganization()->orgId, "o1");
    // The first employer is selected without any call from the test, so a patient with one
    // employer needs no choice before saving.
    EXPECT_EQ(state.selectedIndex(), 0u);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(EmdListStateTest, AnEmptyOrFailedEmployerListEndsTheBusySign) {
    for (const auto& [reply, status] : {std::pair{R"({"resultData":[]})", 200}, std::pair{"{}", 500}}) {
        SCOPED_TRACE(reply);
        // The recorder outlives the round, and the indexes 0 and 1 below count from an empty list.
        popups.shown.clear();
        stub->on("POST", kOrgPath, StubReply::json(reply, status));
        EmdListDialogState state(inputs(), options());
        loaded(state);
        EXPECT_TRUE(state.organizations().empty());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].text, "No_organization_found");
        // With no employer to select, save() stops with a popup of its own. The first popup came
        // from the search, this second one from the check.
        QCoro::waitFor(state.save());
        ASSERT_EQ(popups.shown.size(), 2u);
        EXPECT_EQ(popups.shown[1].text, "Please_select_organization");
    }
    // Counted over both rounds, since the stub's requests are not cleared between them: neither
    // save reached the server.
    EXPECT_TRUE(sent("POST", "/emd/list/").empty());
}

TEST_F(EmdListStateTest, DatesOutOfOrderAreRefused) {
    EmdListDialogState state(inputs(), options());
    // The end is set first so that both sides have a limit: the range is now 4 to 10 March. A
    // start on the 11th and an end on the 3rd each lie one day outside it.
    ASSERT_TRUE(state.setEndDate(DateTime::local(2026, 3, 10)));
    EXPECT_FALSE(state.setStartDate(DateTime::local(2026, 3, 11)));
    // A refused setter returns false and leaves the old date in place, so the state never holds a
    // range that runs backwards through these calls.
    EXPECT_EQ(state.values().startDate, DateTime::local(2026, 3, 4));
    EXPECT_FALSE(state.setEndDate(DateTime::local(2026, 3, 3)));
    EXPECT_EQ(state.values().endDate, DateTime::local(2026, 3, 10));
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Start_date_must_be_before_end_date");
    EXPECT_EQ(toasts.entries[1].description, "End_date_must_be_after_start_date");
    // An earlier start is accepted, and the count follows at once: 1 to 10 March, both included,
    // is 10.
    ASSERT_TRUE(state.setStartDate(DateTime::local(2026, 3, 1)));
    EXPECT_EQ(state.dayCountText(), "10");
    // Clearing the end is a valid change and is not checked against the start. The count then
    // becomes an empty text, not "0".
    ASSERT_TRUE(state.setEndDate(std::nullopt));
    EXPECT_EQ(state.dayCountText(), "");
    // The date checks need no employers, so they ran while the search was still open. Waiting here
    // lets that search end before the state is destroyed.
    loaded(state);
}

// The dates of a certificate are whole days: today is a valid end of a certificate started
// today, a time of day is dropped, and the day count counts calendar days.
TEST_F(EmdListStateTest, TodayIsAcceptedAsTheEndDateAndDatesAreWholeDays) {
    EmdListDialogState state(inputs(), options());
    // The fixed time is 10:15, so this midnight lies earlier than now. It is accepted only because
    // the start was cut to whole days as well.
    ASSERT_TRUE(state.setEndDate(DateTime::local(2026, 3, 4)));
    EXPECT_EQ(state.values().endDate, DateTime::local(2026, 3, 4));
    EXPECT_EQ(state.dayCountText(), "1");
    EXPECT_TRUE(toasts.entries.empty());

    ASSERT_TRUE(state.setEndDate(DateTime::local(2026, 3, 6, 9, 30)));
    EXPECT_EQ(state.values().endDate, DateTime::local(2026, 3, 6));
    // Compared as moments, 23:00 would lie after the stored end of 6 March 00:00 and be refused.
    // The time has to be dropped before the order is checked.
    ASSERT_TRUE(state.setStartDate(DateTime::local(2026, 3, 6, 23, 0)));  // the same day as the end
    EXPECT_EQ(state.values().startDate, DateTime::local(2026, 3, 6));
    EXPECT_EQ(state.dayCountText(), "1");
    EXPECT_TRUE(toasts.entries.empty());
    loaded(state);

    // A kept certificate whose times of day run against each other still counts its days.
    const EmdList kept = listOf(R"({"id":"l1","createdDate":"2026-03-01T18:00:00","endDate":"2026-03-05T08:00:00"})");
    // The certificate's createdDate is read as the start. From 1 March 18:00 to 5 March 08:00
    // fewer than four full days pass, but five calendar days are counted.
    EmdListDialogState existing(inputs(kept), options());
    EXPECT_EQ(existing.dayCountText(), "5");
    loaded(existing);
}

// The body key for key: the cause's value and label (as it stands, whatever the language shows),
// the employer's province and name, both start keys, and the day count only with both dates.
TEST_F(EmdListStateTest, CreateSendsTheCertificateAndClosesWithTheReply) {
    // Both causes used below get a translation, so a body that carried the label on screen instead
    // of the original text would fail.
    Translator::instance().install("en", {{"Ахуйн осол", "Household accident"}, {"Жирэмсний", "Prenatal"}});
    Translator::instance().setLanguage("en");
    // The id l9 occurs nowhere in the inputs, so finding it in the finished signal shows that the
    // dialog closes with the server's reply and not with its own values.
    stub->on("POST", "/emd/list/", StubReply::json(R"({"id":"l9","reasonId":"2"})"));
    struct Case {
        bool withEnd;
        const char* kind;
        const char* cause;
        const char* reasonName;
    } cases[] = {
        {true, "DISABILITY", "2", "Ахуйн осол"},
        {false, "PREGNANT", "1", "Жирэмсний"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Stub and toast recorder are shared by both rounds; clearing them lets each round expect
        // exactly one request and one toast.
        stub->clearRequests();
        toasts.entries.clear();
        EmdListDialogState state(inputs(), options());
        loaded(state);
        const auto finished = closings(state);
        state.setListType(QString::fromLatin1(c.kind));
        // Each kind has its own cause field, and the same code means different things in the two
        // lists: "1" is "Жирэмсний" for a pregnancy but "Ердийн өвчин" for a disability. Setting
        // the wrong field would leave the chosen kind without its cause.
        if (std::string(c.kind) == "DISABILITY") state.setDisabilityType(QString::fromLatin1(c.cause));
        else state.setPregnancyType(QString::fromLatin1(c.cause));
        ASSERT_TRUE(state.setStartDate(DateTime::local(2026, 3, 1)));
        if (c.withEnd) { ASSERT_TRUE(state.setEndDate(DateTime::local(2026, 3, 10))); }
        // Moves away from the preselected first employer, so the province and name in the body
        // must come from the selection.
        state.selectOrganization(1);
        QCoro::waitFor(state.save());

        const auto create = sent("POST", "/emd/list/");
        ASSERT_EQ(create.size(), 1u);
        Json expected = Json::parse(R"({"icdCode":"J06","startDate":"2026-03-01T00:00:00.000"})");
        // Without an end date the keys endDate and treatedDays are left out altogether, not sent
        // as null or 0.
        if (c.withEnd) expected["endDate"] = "2026-03-10T00:00:00.000";
        // This is the chosen start date, not the moment of saving: the clock stands at 4 March,
        // the body says 1 March.
        expected["createdDate"] = "2026-03-01T00:00:00.000";
        if (c.withEnd) expected["treatedDays"] = 10;
        expected["lastName"] = "Болд";
        expected["firstName"] = "Сараа";
        expected["regId"] = "УБ99010203";
        expected["phone"] = "99112233";
        expected["address"] = "Улаанбаатар, Баянгол, 3-р хороолол";
        // Both aimag keys describe the employer, with the province's name in aimagCode and its id
        // in aimagId. The patient's own city is Улаанбаатар, so a mix-up with the home address
        // would show.
        expected["aimagCode"] = "Дархан";
        expected["aimagId"] = "45";
        expected["reasonName"] = c.reasonName;
        expected["reasonId"] = c.cause;
        expected["generalDoctorName"] = doctor_->fullName();
        expected["generalDoctorId"] = "d1";
        expected["visitId"] = "v1";
        expected["patientId"] = "p1";
        expected["orgName"] = "Мөнгөн ХХК";
        // The written-out texts are compared, not the parsed values, so a number spelled in
        // another way also fails.
        EXPECT_EQ(Json::parse(create[0].body).dump(), expected.dump());

        ASSERT_EQ(finished->size(), 1u);
        EXPECT_EQ(finished->front().id, "l9");
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "success");
    }
}

// The checks run in a fixed order: cause first, then doctor. In the first save the doctor is still
// there and only the cause is missing; the second adds a cause and takes the doctor away.
TEST_F(EmdListStateTest, CreateIsRefusedWithoutACauseOrADoctor) {
    EmdListDialogState state(inputs(), options());
    loaded(state);
    state.setListType(QStringLiteral("DISABILITY"));
    QCoro::waitFor(state.save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Please_choose_list_cause");

    // The state was built with this doctor present. The refusal below shows that save() asks for
    // the logged-in practitioner again instead of relying on the start values.
    doctor_.reset();
    state.setDisabilityType(QStringLiteral("1"));
    QCoro::waitFor(state.save());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "error");
    EXPECT_EQ(popups.shown[1].text, "Practitioner_not_found");
    EXPECT_TRUE(sent("POST", "/emd/list/").empty());
}

TEST_F(EmdListStateTest, AFailedCreateKeepsTheDialogOpenWithTheServersMessage) {
    struct Case {
        const char* reply;
        int status;
        const char* shown;
    } cases[] = {{R"({"message":"Лист давхардсан"})", 400, "Лист давхардсан"}, {"{}", 599, "Error"}};
    // The message in the reply is shown as it is; a reply without one falls back to "Error". In
    // both rounds finished is not emitted, so what was entered stays open for another try.
    for (const auto& [reply, status, shown] : cases) {
        popups.shown.clear();
        stub->on("POST", "/emd/list/", StubReply::json(reply, status));
        EmdListDialogState state(inputs(), options());
        loaded(state);
        const auto finished = closings(state);
        // No list type or cause is set here, and the start values alone get past the checks to the
        // server. Only choosing DISABILITY without a cause, as in the test above, is stopped
        // beforehand.
        QCoro::waitFor(state.save());
        EXPECT_TRUE(finished->empty());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, QString::fromUtf8(shown));
    }
}

TEST_F(EmdListStateTest, AnExistingCertificateIsCompletedWithItsFourDoctorKeys) {
    const EmdList existing = listOf(R"({"id":"l1","reasonName":"Амаржсаны","reasonId":"2","icdCode":"O80",
        "generalDoctorId":"d1","generalDoctorName":"Бат","createdDate":"2026-03-01T00:00:00","endDate":"2026-03-05T00:00:00"})");
    stub->on("PUT", "/emd/list/l1", StubReply::json(R"({"id":"l1","confirmDoctorId":"d3"})"));
    EmdListDialogState state(inputs(existing), options());
    EXPECT_FALSE(state.canCreate());
    EXPECT_TRUE(state.canUpdate());
    EXPECT_EQ(state.title(), QString::fromUtf8("Лист засварлах"));
    // The kind follows from the reason's name, which belongs to the maternity list. The id "2"
    // could not tell, as both lists have that code.
    EXPECT_EQ(state.values().listType, "PREGNANT");
    EXPECT_EQ(state.values().pregnancyType, "2");
    // The stored reasonId fills both cause fields, so this one is set too although the kind is
    // PREGNANT.
    EXPECT_EQ(state.values().disabilityType, "2");
    // The certificate's own diagnosis wins over the J06 passed in with the visit.
    EXPECT_EQ(state.values().icdCode, "O80");
    EXPECT_EQ(state.values().startDate, DateTime::local(2026, 3, 1));
    EXPECT_EQ(state.dayCountText(), "5");
    loaded(state);
    const auto finished = closings(state);
    QCoro::waitFor(state.update());
    const auto put = sent("PUT", "/emd/list/l1");
    ASSERT_EQ(put.size(), 1u);
    // Doctor keys without a value are left out: this certificate has no confirming doctor, so only
    // the general doctor's pair is sent. None of the other fields, such as dates or reason, go
    // into an update.
    EXPECT_EQ(Json::parse(put[0].body), Json::parse(R"({"generalDoctorName":"Бат","generalDoctorId":"d1"})"));
    ASSERT_EQ(finished->size(), 1u);

    // Which certificates can still be completed.
    struct Case {
        const char* json;
        bool canUpdate;
    } cases[] = {
        {R"({"id":"l1"})", true},
        {R"({"id":"l1","generalDoctorId":"d1"})", true},
        {R"({"id":"l1","confirmDoctorId":"d3"})", true},
        {R"({"id":"l1","generalDoctorId":"d1","confirmDoctorId":"d3"})", false},
    };
    for (const Case& c : cases) {
        EmdListDialogState other(inputs(listOf(c.json)), options());
        EXPECT_EQ(other.canUpdate(), c.canUpdate) << c.json;
        EXPECT_FALSE(other.canCreate());
        loaded(other);
    }
}

TEST_F(EmdListStateTest, TheUpdateBodyCarriesAllFourDoctorKeys) {
    const EmdList existing = listOf(R"({"id":"l1","generalDoctorId":"d1","generalDoctorName":"Бат",
        "confirmDoctorId":"d3","confirmDoctorName":"Сүх"})");
    stub->on("PUT", "/emd/list/l1", StubReply::json(R"({"id":"l1"})"));
    EmdListDialogState state(inputs(existing), options());
    loaded(state);
    // This certificate has both doctors, so canUpdate() is false for it, yet update() sends all
    // the same. canUpdate() informs the caller and is no condition inside update().
    QCoro::waitFor(state.update());
    const auto put = sent("PUT", "/emd/list/l1");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(Json::parse(put[0].body).dump(),
              Json::parse(R"({"generalDoctorName":"Бат","generalDoctorId":"d1","confirmDoctorName":"Сүх","confirmDoctorId":"d3"})")
                  .dump());
}

} // namespace
} // namespace his
