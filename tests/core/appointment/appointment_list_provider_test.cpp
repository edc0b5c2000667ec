// The appointment list's holder against the stub: the bodies of the first load, of a doctor
// chosen, of the next page, of an emptied doctor, of a date change on the third page and of a
// column sort; the specialty's practitioners, the device choice, the table's own header terms,
// failed and empty searches, the newest search winning, and the row actions as a table of cases.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/appointment_list_provider.h"
#include "core/appointment/appointment_provider.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::appointment_list_provider_test {
namespace {

using test::StubReply;

// The tests drive the list model against a stub server and judge it mainly by what it sends. A
// call on the model posts a search, settle() waits for the replies, and then lastLine() turns the
// newest recorded body into one line of text while lastPage() reads its page number. In that line
// "#" precedes the row count and "@" the join a term belongs to. The reply's effect is read from
// the model's rows, totals and loading flag. Steps must keep this order, since a check made before
// settle() would look at an unfinished search.
constexpr const char* kList = "/appointment/appointment-slot/get-appointment-slot-list";
constexpr const char* kPractitioners = "/main/practitioner/search";
// The model is given 7 May at 00:00 as its end, yet the term runs to 23:59:59, so the end day is
// covered whole.
constexpr const char* kMay = "startDateTime BET 2024-05-01 00:00:00 - 2024-05-07 23:59:59";
constexpr const char* kJune = "startDateTime BET 2024-06-01 00:00:00 - 2024-06-30 23:59:59";
constexpr const char* kSort = " sort startDateTime asc";

// One row comes with a total of 120 over 3 pages, so a test can tell totals read from the reply
// from totals counted off the rows.
const char* kRows = R"({"data":[
    {"status":"BOOKED","practitionerId":"d1","appointmentSlot":{"id":"s1","status":"ACTIVE","practitionerId":"d1",
      "startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00"},
     "appointment":{"id":"a1","status":"BOOKED","paymentStatus":"PAID"}}],
    "totalCount":120,"totalPage":3})";

// Each test gets a fresh model over the same two canned replies. Tests that need another answer
// register it again for the same path.
class AppointmentListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kList, StubReply::json(kRows));
        // Two practitioners, so a specialty lookup yields a list of ids rather than a single one.
        stub->on("POST", kPractitioners, StubReply::json(R"({"data":[{"id":"d1","voided":false},{"id":"d2","voided":false}]})"));
    }
    std::vector<test::RecordedRequest> sent(const char* path = kList) const { return stub->requestsTo("POST", path); }
    std::string lastLine(const char* path = kList) const {
        // With nothing sent, back() on the empty vector would be undefined, so the word "none" is
        // returned and the comparison fails with a readable text.
        const auto all = sent(path);
        return all.empty() ? "none" : test::filterLine(Json::parse(all.back().body));
    }
    // Pages count from zero, so 0 is a real answer and -1 stands for no request at all.
    int lastPage(const char* path = kList) const {
        const auto all = sent(path);
        return all.empty() ? -1 : Json::parse(all.back().body)["range"]["page"].get<int>();
    }
    // The assertion sits in a helper, so a timeout marks the test as failed but leaves only this
    // helper; the test's next lines still run.
    void settle() { ASSERT_TRUE(waitForReplies()); }
    static Practitioner doctor(const char* id) { return Practitioner::fromJson(Json{{"id", id}, {"voided", false}}); }

    // Declared before the model, so the fixed time is in place when the model is built and lasts
    // until after it is destroyed.
    ScopedClock clock{DateTime::local(2024, 5, 1, 10, 20)};
    // The first argument picks the kind of list: true gives the practitioner list, false the
    // device list. No period holder is passed here, so the two dates set the range.
    AppointmentListProvider model{true, nullptr, DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0)};
};

// Checks the whole first request for both kinds of list, and what the practitioner list makes of
// the reply.
TEST_F(AppointmentListProviderTest, TheFirstLoadAsksFiftyRowsOfTheFirstPageInStartOrder) {
    model.reload();
    // Read before settle(), so reload() itself must raise the flag and not the arriving reply.
    EXPECT_TRUE(model.loading());
    settle();
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " #50" + kSort);
    EXPECT_EQ(lastPage(), 0);
    EXPECT_FALSE(model.loading());
    ASSERT_EQ(model.rows().size(), 1u);
    // The total is 120 although one row is held: it is the server's figure, not the size of the
    // page.
    EXPECT_EQ(model.totalCount(), 120);
    EXPECT_EQ(model.totalPage(), 3);

    // The same dates with the other kind: the leading term changes to equipmentId, while range,
    // count and sort stay the same.
    AppointmentListProvider devices{false, nullptr, DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0)};
    devices.reload();
    settle();
    EXPECT_EQ(lastLine(), std::string("equipmentId INN true AND ") + kMay + " #50" + kSort);
}

// Follows one model through three states, each building on the last: doctor chosen, page turned,
// doctor emptied. The steps can't be reordered, because the second expects the doctor's term left
// by the first.
TEST_F(AppointmentListProviderTest, ADoctorNarrowsToFourteenRowsAndPagingKeepsHimUntilEmptied) {
    model.reload();
    settle();
    model.choosePractitioner(doctor("d1"));
    settle();
    // The doctor's term is added behind the period and the kind term stays. The row count drops
    // from 50 to 14.
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " AND practitionerId EQ d1 #14" + kSort);
    EXPECT_EQ(lastPage(), 0);
    // The next page: the page size again, the doctor kept, the terms as the filter leaves them.
    model.onChangePage(1);
    settle();
    // The same three terms as before, but the doctor's now leads. The text comparison depends on
    // order, so a change in how terms are merged shows up here.
    EXPECT_EQ(lastLine(), std::string("practitionerId EQ d1 AND practitionerId INN true AND ") + kMay + " #50" + kSort);
    EXPECT_EQ(lastPage(), 1);
    // Emptied: every practitioner term goes, the kind term comes back, the first page.
    model.clearPractitioner();
    settle();
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " #50" + kSort);
    EXPECT_EQ(lastPage(), 0);
    // The choice itself is dropped as well, not just its term in the request.
    EXPECT_FALSE(model.practitioner());
}

TEST_F(AppointmentListProviderTest, ANewPeriodOnTheThirdPageAsksTheThirdPageOfTheNewRange) {
    AppointmentProvider period;
    period.onChangeDate(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0));
    // With a holder passed, its period is followed and the dates given here can stay empty.
    AppointmentListProvider list{true, &period, DateTime(), DateTime()};
    list.reload();
    settle();
    list.onChangePage(2);
    settle();
    // The test rests on being on the third page; without it, the check after the date change would
    // prove nothing about keeping the page.
    ASSERT_EQ(lastPage(), 2);
    // Counted before the change so that the number of searches it causes can be checked exactly.
    const std::size_t before = sent().size();
    // The list isn't called here: it has to notice the holder's change and search again by itself.
    period.onChangeDate(DateTime::local(2024, 6, 1, 0, 0), DateTime::local(2024, 6, 30, 0, 0));
    settle();
    // One change of both dates makes one search, not one for each date.
    ASSERT_EQ(sent().size(), before + 1);
    EXPECT_EQ(lastPage(), 2);
    EXPECT_EQ(Json::parse(sent().back().body)["range"]["count"], 50);
    EXPECT_NE(lastLine().find(kJune), std::string::npos) << lastLine();
    // The same dates again ask nothing.
    period.onChangeDate(DateTime::local(2024, 6, 1, 0, 0), DateTime::local(2024, 6, 30, 0, 0));
    settle();
    EXPECT_EQ(sent().size(), before + 1);
}

// Works through three header changes on one model: a sort, a set of search terms, and an empty
// filter. Each is passed in the table's own field names and compared with what goes out.
TEST_F(AppointmentListProviderTest, TheTableFilterIsTranslatedAndASortReloadsFourteenRowsInStartOrder) {
    model.reload();
    settle();
    BaseFilter sorted;
    // The column asked for is "code", yet the request below still sorts by startDateTime. What the
    // change does cause is a new search of 14 rows from page 0.
    sorted.setSort(false, "code");
    model.onChangeTableFilter(sorted);
    settle();
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " #14" + kSort);
    EXPECT_EQ(lastPage(), 0);

    BaseFilter table;
    // Some terms are renamed on the way: patientFull becomes fullName and appointment/patient/code
    // becomes code, both joined to appointment/patient, and appointmentSlot/serviceFull becomes
    // serviceId. The bare serviceFull term doesn't go out. Of the two patientId terms one arrives,
    // joined to appointment. paymentStatus passes as it is, down to its lower-case "li".
    table.setFilterAnd("patientFull", "li", "%Bat%");
    table.setFilterAnd("appointment/patient/code", "li", "P-1");
    table.setFilterAnd("appointmentSlot/serviceFull", "EQ", "sv1");
    table.setFilterAnd("serviceFull", "li", "%x%");
    table.setFilterAnd("patientId", "EQ", Json::array({"p1", "p2"}));
    table.setFilterAnd("patientId", "EQ", Json::array({"p1", "p2"}), "patient");
    table.setFilterAnd("paymentStatus", "li", "%PAID%", "appointment");
    model.onChangeTableFilter(table);
    settle();
    const std::string base = std::string("practitionerId INN true AND ") + kMay;
    EXPECT_EQ(lastLine(), base + " AND fullName LI %Bat% @appointment/patient AND code LI P-1 @appointment/patient"
                                 " AND serviceId EQ sv1 AND patientId EQ [p1, p2] @appointment"
                                 " AND paymentStatus li %PAID% @appointment #14" + kSort);
    // A cleared header search takes its terms out again.
    model.onChangeTableFilter(BaseFilter());
    settle();
    // The count stays at 14 after clearing, unlike an emptied doctor or specialty, which returns
    // to 50.
    EXPECT_EQ(lastLine(), base + " #14" + kSort);
}

// Choosing a specialty takes two requests in a row: the practitioner search, then the list search
// narrowed to the ids it returned. The last part repeats this with a failing first request.
TEST_F(AppointmentListProviderTest, ASpecialtyReadsAllItsPractitionersAndAFailedLookupChangesNothing) {
    model.reload();
    settle();
    model.onChooseSpecialty(Specialty::fromJson(Json{{"id", "sp1"}, {"name", "Cardiology"}}));
    settle();
    // The count of 10000 asks for the practitioners in one large page, so the ids needn't be
    // gathered page by page.
    EXPECT_EQ(lastLine(kPractitioners), "id EQ sp1 @speciality #10000");
    EXPECT_EQ(model.specialtyPractitionerIds(), (std::vector<std::string>{"d1", "d2"}));
    // The ids go into a single EQ term holding a list, in the order of the reply.
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " AND practitionerId EQ [d1, d2] #14" + kSort);
    // A doctor wins over the specialty's list; emptying the specialty brings back everyone.
    model.choosePractitioner(doctor("d2"));
    settle();
    // The term has d2 alone, so the doctor replaced the list [d1, d2] instead of being added next
    // to it.
    EXPECT_NE(lastLine().find("practitionerId EQ d2 #14"), std::string::npos) << lastLine();
    model.clearSpecialty();
    settle();
    // The earlier doctor's term is gone too, so emptying the specialty also undoes the doctor
    // chosen under it.
    EXPECT_EQ(lastLine(), std::string("practitionerId INN true AND ") + kMay + " #50" + kSort);
    EXPECT_FALSE(model.specialty());

    stub->on("POST", kPractitioners, StubReply::json(R"({"message":"down"})", 500));
    const std::size_t before = sent().size();
    // Kept for comparison with the request made after the failed lookup.
    const std::string line = lastLine();
    model.onChooseSpecialty(Specialty::fromJson(Json{{"id", "sp2"}}));
    settle();
    // A failed lookup stops before the second step, so no list search follows it.
    EXPECT_EQ(sent().size(), before);
    // A search is forced, because a filter spoiled by the failed lookup would show only in the
    // next request. The line must equal the one saved before.
    model.fetchFromStart();
    settle();
    EXPECT_EQ(lastLine(), line);
}

TEST_F(AppointmentListProviderTest, ADeviceNarrowsTheDeviceListAndEmptyingBringsBackAll) {
    AppointmentListProvider devices{false, nullptr, DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0)};
    devices.reload();
    settle();
    devices.chooseEquipment(Equipment::fromJson(Json{{"id", "e1"}, {"voided", false}, {"name", "CT"}}));
    settle();
    EXPECT_EQ(lastLine(), std::string("equipmentId INN true AND ") + kMay + " AND equipmentId EQ e1 #14" + kSort);
    EXPECT_EQ(lastPage(), 0);
    // For the device an empty optional does the clearing, with the same result as
    // clearPractitioner(): the term goes and the count returns to 50.
    devices.chooseEquipment(std::nullopt);
    settle();
    EXPECT_EQ(lastLine(), std::string("equipmentId INN true AND ") + kMay + " #50" + kSort);
}

TEST_F(AppointmentListProviderTest, AFailedOrEmptySearchShowsNoRowsAndZeroTotals) {
    // The second reply is a success that claims a total of 9 with no rows; the totals must still
    // read zero.
    for (const auto& reply : {StubReply::json(R"({"message":"down"})", 500), StubReply::json(R"({"data":[],"totalCount":9})")}) {
        // Each round first fills the list with one row, so the emptiness checked later comes from
        // the bad reply and not from a fresh model.
        stub->on("POST", kList, StubReply::json(kRows));
        model.reload();
        settle();
        ASSERT_EQ(model.rows().size(), 1u);
        stub->on("POST", kList, reply);
        model.onChangePage(1);
        settle();
        EXPECT_TRUE(model.rows().empty());
        EXPECT_EQ(model.totalCount(), 0);
        EXPECT_EQ(model.totalPage(), 0);
        EXPECT_FALSE(model.loading());
    }
}

// Two searches overlap, and the older one is answered last with a full row. Its answer must be
// ignored.
TEST_F(AppointmentListProviderTest, OnlyTheNewestSearchFillsTheRows) {
    // The first search's answer comes late, whichever order the two requests arrive in.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The counter is captured as a shared pointer, so it lives as long as the handler the stub
    // holds.
    stub->on("POST", kList, [calls](const test::RecordedRequest& request) {
        ++*calls;
        // The handler tells the searches apart by the doctor's id, which only the second body
        // contains. That keeps the test independent of arrival order.
        if (request.body.find("d9") != std::string::npos) return StubReply::json(R"({"data":[],"totalCount":0})");
        StubReply late = StubReply::json(kRows);
        // The delay makes the older search's answer arrive after the newer one's.
        late.delay = std::chrono::milliseconds(300);
        return late;
    });
    model.reload();
    model.choosePractitioner(doctor("d9"));
    settle();
    // Both requests must have reached the stub, or there would be no late answer to ignore. The
    // second settle() then waits for that answer.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }));
    settle();
    // The late reply holds one row and a total of 120, so empty rows and a zero total show that it
    // was dropped.
    EXPECT_TRUE(model.rows().empty());
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_FALSE(model.loading());
}

TEST_F(AppointmentListProviderTest, TheFullBookingCarriesTheRowsPatientServiceAndPractitioner) {
    // The appointment has a patient "old" of its own while the row has p1 beside it. The row's
    // patient must win, and the appointment's id and visit must be kept.
    const SlotWithAppointment row = SlotWithAppointment::fromJson(parseJsonOrThrow(R"({
        "appointment":{"id":"a1","status":"BOOKED","visitId":"v1","patient":{"id":"old"}},
        "patient":{"id":"p1","firstName":"Bat"},"service":{"id":"sv1","name":"Consult"},
        "practitioner":{"id":"d1","voided":false}})"));
    const Appointment full = AppointmentListProvider::getFullAppointment(row);
    EXPECT_EQ(full.id, "a1");
    EXPECT_EQ(full.visitId, "v1");
    // Stops here if one is missing, since the lines below dereference all three.
    ASSERT_TRUE(full.patient && full.service && full.practitioner);
    EXPECT_EQ(full.patient->id, "p1");
    EXPECT_EQ(full.service->id, "sv1");
    EXPECT_EQ(full.practitioner->id, "d1");
}

TEST(AppointmentListRowActionsTest, EachRowOffersItsActionsInOrder) {
    using A = AppointmentListAction;
    // At 10:20 a slot starting at 11:00 is still to come and one from 09:00 has passed, which is
    // what separates the first two cases.
    const ScopedClock clock{DateTime::local(2024, 5, 1, 10, 20)};
    struct Case {
        const char* name;
        const char* row;
        std::vector<A> actions;
    };
    // toPay hangs on payment and patient together. A NOT_PAID booking offers it, the same status
    // with verified false doesn't, and verified true offers it even with no payment status. A paid
    // booking goes without it. The last row, FULFILLED and without a patient, has neither transfer
    // nor toPay.
    const std::vector<Case> cases = {
        {"free future slot", R"({"status":"ACTIVE","appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"}})",
         {A::booking, A::disable, A::history}},
        {"free passed slot", R"({"status":"ACTIVE","appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00"}})",
         {A::disable, A::history}},
        {"disabled slot", R"({"status":"DISABLED","appointmentSlot":{"id":"s1","status":"DISABLED","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"}})",
         {A::enable, A::history}},
        {"paid booking", R"({"status":"BOOKED","patient":{"id":"p1"},"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
           "appointment":{"id":"a1","status":"BOOKED","paymentStatus":"PAID"}})",
         {A::transfer, A::history, A::cancel, A::notes}},
        {"unpaid booking", R"({"status":"BOOKED","patient":{"id":"p1"},"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
           "appointment":{"id":"a1","status":"BOOKED","paymentStatus":"NOT_PAID","visitId":"v1"}})",
         {A::transfer, A::history, A::cancel, A::notes, A::toPay}},
        {"unverified patient", R"({"status":"BOOKED","patient":{"id":"p1","verified":false},"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
           "appointment":{"id":"a1","status":"BOOKED","paymentStatus":"NOT_PAID"}})",
         {A::transfer, A::history, A::cancel, A::notes}},
        {"verified patient", R"({"status":"BOOKED","patient":{"id":"p1","verified":true},"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
           "appointment":{"id":"a1","status":"BOOKED"}})",
         {A::transfer, A::history, A::cancel, A::notes, A::toPay}},
        {"booking without patient", R"({"status":"BOOKED","appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
           "appointment":{"id":"a1","status":"FULFILLED"}})",
         {A::history, A::cancel, A::notes}},
    };
    for (const Case& c : cases) {
        const SlotWithAppointment row = SlotWithAppointment::fromJson(parseJsonOrThrow(c.row));
        // Vectors compare element by element, so the order of the actions counts as well. The name
        // tells which case failed, and the loop goes on to the rest.
        EXPECT_EQ(AppointmentListProvider::rowActions(row), c.actions) << c.name;
    }
}

TEST(AppointmentListRowActionsTest, TheNotesCellShowsADisabledSlotsReasonElseTheLastNote) {
    const auto notes = [](const char* json) {
        return AppointmentListProvider::notesText(SlotWithAppointment::fromJson(parseJsonOrThrow(json)));
    };
    // The note "Call first" is present too, so the reason is shown by precedence and not for want
    // of a note.
    EXPECT_EQ(notes(R"({"appointmentSlot":{"id":"s1","status":"DISABLED","reason":"Repairs","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
                        "appointment":{"id":"a1","lastNote":{"note":"Call first"}}})"), "Repairs");
    EXPECT_EQ(notes(R"({"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
                        "appointment":{"id":"a1","lastNote":{"note":"Call first"}}})"), "Call first");
    // With neither a reason nor an appointment the cell is an empty text.
    EXPECT_EQ(notes(R"({"appointmentSlot":{"id":"s1","status":"ACTIVE","startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"}})"), "");
}

} // namespace
} // namespace his::appointment_list_provider_test
