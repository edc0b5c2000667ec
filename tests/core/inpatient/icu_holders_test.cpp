// The intensive-care holders: the queue's search, actions and cancellation, the request form's
// create and edit bodies, the transfer's choices, and the admitted list's paging and bed move.
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/inpatient/icu_patient_list_provider.h"
#include "core/inpatient/icu_queue_details_provider.h"
#include "core/inpatient/icu_queue_provider.h"
#include "core/inpatient/icu_transfer_provider.h"
#include "core/inpatient/inpatient_records.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace icu_holders_test {

constexpr const char* kQueueSearch = "/ipd/admission-queue/search";
constexpr const char* kAdmissionSearch = "/ipd/admission/search";
constexpr const char* kIcd = "/solr/ICDALL/select";

class ICUHoldersTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // Registered for every test because rows with a diagnosis code trigger this lookup. The
        // label expected below, "J18.9 - Pneumonia", is built from the code and NAMEF, not from
        // NAMEL.
        stub->on("GET", kIcd, StubReply::json(R"({"response":{"numFound":1,"start":0,"docs":[
            {"id":"J18.9","_CODE":["J18.9"],"NAMEL":"Уушгины хатгалгаа","NAMEF":"Pneumonia"}]}})"));
    }
    // A null Json stands for "nothing was sent", which makes the comparison fail instead of
    // reading past an empty list.
    Json lastBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // Both are needed because the holders report differently: a refused queue cancellation arrives
    // in notes, a refused bed move in popups.
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;
};

TEST_F(ICUHoldersTest, TheQueueAsksForEveryICURequestNewestFirstSixteenAtThePagersPage) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[
        {"id":"q1","status":"REQUESTED","primaryDiagnosisIcd10":"J18.9"},{"id":"q2","status":"COMPLETED"}],
        "totalCount":20,"totalPage":2})"));
    // Construction alone starts the first load; the test only waits for it to end.
    ICUQueueProvider queue;
    ASSERT_TRUE(test::waitFor([&] { return !queue.isLoading(); }, 5000));
    const Json expected = Json::parse(R"({
        "filter":[[{"key":"baseType","operation":"EQ","value":"ICU","obj":null}]],
        "range":{"count":16,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    EXPECT_EQ(lastBody("POST", kQueueSearch), expected);
    ASSERT_EQ(queue.admissionQueues().size(), 2u);
    EXPECT_EQ(queue.totalCount(), 20);
    EXPECT_EQ(queue.totalPage(), 2);
    // isLoading covers the queue search, but the diagnosis name comes from a separate lookup.
    // Without this second wait the label might still lack it.
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(queue.admissionQueues()[0].primaryDiagnosisLabel(), "J18.9 - Pneumonia");

    // Repeated loads keep one base-type term.
    queue.onChangePage(1);
    ASSERT_TRUE(test::waitFor([&] { return !queue.isLoading(); }, 5000));
    // A copy of the first request with only the page changed. If a load appended its baseType term
    // to those of the previous one, the filter would hold two terms and differ.
    Json paged = expected;
    paged["range"]["page"] = 1;
    EXPECT_EQ(lastBody("POST", kQueueSearch), paged);

    // A reply without data empties the table; its missing totals read 0.
    stub->on("POST", kQueueSearch, StubReply::json(R"({"message":"ok"})"));
    // The table held two rows and a total of 20 before this load, so the zeros below come from the
    // reply and not from a fresh holder.
    queue.onChangePage(0);
    ASSERT_TRUE(test::waitFor([&] { return !queue.isLoading(); }, 5000));
    EXPECT_TRUE(queue.admissionQueues().empty());
    EXPECT_EQ(queue.totalCount(), 0);
    EXPECT_EQ(queue.totalPage(), 0);
}

TEST_F(ICUHoldersTest, OnlyARequestedRowOffersTheQueueActions) {
    using A = ICUQueueAction;
    // The order matters, since the result is compared as a whole vector.
    const std::vector<A> all{A::confirm, A::edit, A::cancel};
    // The last two cases mark the edges: a row without a status offers nothing, and "requested" in
    // lower case does not count as REQUESTED.
    const struct {
        std::optional<std::string> status;
        bool offered;
    } cases[] = {{"REQUESTED", true}, {"APPROVED", false}, {"COMPLETED", false}, {"CANCELLED", false},
                 {std::nullopt, false}, {"requested", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ICUQueueProvider::actionsFor(c.status), c.offered ? all : std::vector<A>{}) << c.status.value_or("none");
    }
    // Compares the text; comparing the two C strings with EXPECT_EQ would compare their addresses.
    EXPECT_STREQ(ICUQueueProvider::labelKey(A::confirm), "Confirm");
}

TEST_F(ICUHoldersTest, ACancelSendsOnlyStatusAndReasonAndLoadsTheSamePage) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q1","status":"REQUESTED"}],"totalCount":17,"totalPage":2})"));
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","status":"CANCELLED"})"));
    ICUQueueProvider queue;
    // Moves off page 0 first. Only then can the later check tell a reload of the current page from
    // one that falls back to the start.
    queue.onChangePage(1);
    ASSERT_TRUE(test::waitFor([&] { return !queue.isLoading(); }, 5000));
    // A baseline instead of a fixed number, because construction and the page change both ask for
    // searches. The tests that follow a reload count from such a baseline too.
    const std::size_t searches = stub->requestsTo("POST", kQueueSearch).size();

    EXPECT_TRUE(QCoro::waitFor(queue.cancelQueue(queue.admissionQueues()[0], QStringLiteral("Refused"))));
    EXPECT_EQ(lastBody("PUT", "/ipd/admission-queue/q1"),
              Json::parse(R"({"requestType":"admissionQueueCreate","status":"CANCELLED","cancelledReason":"Refused"})"));
    // Checked without another wait: the reload's request has gone out by the time the cancel task
    // ends.
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), searches + 1);
    EXPECT_EQ(lastBody("POST", kQueueSearch)["range"]["page"], 1);

    // An empty reason is accepted and does not reach the wire.
    EXPECT_TRUE(QCoro::waitFor(queue.cancelQueue(queue.admissionQueues()[0], QString())));
    EXPECT_EQ(lastBody("PUT", "/ipd/admission-queue/q1"),
              Json::parse(R"({"requestType":"admissionQueueCreate","status":"CANCELLED"})"));
    // Covers both cancellations: a successful one is silent.
    EXPECT_TRUE(notes.entries.empty());
}

TEST_F(ICUHoldersTest, ARefusedCancelShowsTheServersMessageAndKeepsTheRow) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q1","status":"REQUESTED"}]})"));
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"message":"Already admitted"})", 409));
    ICUQueueProvider queue;
    ASSERT_TRUE(test::waitFor([&] { return !queue.isLoading(); }, 5000));
    const std::size_t searches = stub->requestsTo("POST", kQueueSearch).size();
    EXPECT_FALSE(QCoro::waitFor(queue.cancelQueue(queue.admissionQueues()[0], QStringLiteral("x"))));
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "error");
    // The server's text goes into the entry's description, with "error" as its kind.
    EXPECT_EQ(notes.entries[0].description, QStringLiteral("Already admitted"));
    // No reload after a refusal; the row below is the one loaded at the start.
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), searches);
    EXPECT_EQ(queue.admissionQueues()[0].status, "REQUESTED");
}

TEST_F(ICUHoldersTest, TheRequestFormCreatesAnICURequestForTheUnitsWardFromItsFiveFields) {
    // The form does not ask for the target ward. It is looked up on saving, and this id ends up as
    // locationId in the request.
    stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"loc-icu-1","baseType":"ICU"}]})"));
    stub->on("POST", "/ipd/admission-queue/", StubReply::json(R"({"id":"q9"})"));
    ICUQueueDetailsProvider form(DialogType::create);
    using F = ICUQueueDetailsProvider;
    // Picked values arrive as the JSON text of the chosen record, from which the form takes the
    // id. The diagnosis is left out on purpose, so the form is still incomplete.
    form.onChangeRequestValues({{F::patientField, R"({"id":"pat-1","fullName":"A"})"},
                                {F::wardField, R"({"id":"dep-opd","name":"OPD"})"},
                                {F::doctorField, R"({"id":"pr-1"})"}});
    EXPECT_FALSE(form.validate());
    // onSave checks the form itself, so calling it without validate() cannot send an incomplete
    // request.
    const auto refused = QCoro::waitFor(form.onSave());
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_TRUE(stub->requestsTo("POST", "/ipd/admission-queue/").empty());

    // Only the new field is passed. The form becomes valid, which shows that the values are merged
    // with the earlier three and do not replace them.
    form.onChangeRequestValues({{F::diagnosisField, R"({"id":"J18.9"})"}});
    ASSERT_TRUE(form.validate());
    EXPECT_TRUE(QCoro::waitFor(form.onSave()).isSuccess);
    EXPECT_EQ(lastBody("POST", "/main/location/search")["filter"],
              Json::parse(R"([[{"key":"baseType","operation":"EQ","value":"ICU","obj":null},
                               {"key":"type","operation":"EQ","value":"WARD","obj":null}]])"));
    // requestedDate is not set by the test, so its value cannot be compared: its presence is
    // checked, then it is removed and the rest compared exactly.
    Json sent = lastBody("POST", "/ipd/admission-queue/");
    ASSERT_TRUE(sent.contains("requestedDate"));
    sent.erase("requestedDate");
    // The empty note is "" on the record and absent on the wire.
    EXPECT_EQ(sent, Json::parse(R"({"requestType":"admissionQueueCreate","locationId":"loc-icu-1","patientId":"pat-1",
        "requestedBy":"pr-1","priority":"EMERGENCY","baseType":"ICU","primaryDiagnosisIcd10":"J18.9",
        "fromLocationId":"dep-opd","organizationId":"dep-opd"})"));
    // The record keeps the empty string, so leaving the note out is done on the way to the server
    // and not by body().
    EXPECT_EQ(form.body(std::nullopt).note, "");
}

TEST_F(ICUHoldersTest, EditStartsFromTheRowAndRewritesThatRequest) {
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1"})"));
    // The row carries id and record side by side for patient, organization and doctor, but only a
    // bare code for the diagnosis. Its priority, URGENT, differs from the EMERGENCY of a new
    // request, so a lost value would be visible.
    const AdmissionQueue row = AdmissionQueue::fromJson(Json::parse(R"({"id":"q1","status":"REQUESTED",
        "patientId":"pat-1","patient":{"id":"pat-1","fullName":"Бат Болд"},"organizationId":"dep-opd",
        "organization":{"id":"dep-opd","name":"Амбулатори"},"requestedBy":"pr-1","requested":{"id":"pr-1","fullName":"Г. Сарнай"},
        "primaryDiagnosisIcd10":"J18.9","note":"Хүнд","priority":"URGENT","location":{"id":"loc-icu-1"},
        "requestedDate":"2026-12-20T08:00:00"})"));
    ICUQueueDetailsProvider form(DialogType::edit, row);
    using F = ICUQueueDetailsProvider;
    // Fields with a record show its name. The diagnosis has none in this row, so its code is
    // shown. The ward field is fed from the organization, not from the location.
    EXPECT_EQ(form.initialText(F::patientField), QStringLiteral("Бат Болд"));
    EXPECT_EQ(form.initialText(F::wardField), QStringLiteral("Амбулатори"));
    EXPECT_EQ(form.initialText(F::doctorField), QStringLiteral("Г. Сарнай"));
    EXPECT_EQ(form.initialText(F::diagnosisField), QStringLiteral("J18.9"));
    // Valid before any edit: the row's values count as filled in.
    ASSERT_TRUE(form.validate());
    form.onChangeRequestValues({{F::noteField, QStringLiteral("Хүнд биш")}});
    EXPECT_TRUE(QCoro::waitFor(form.onSave()).isSuccess);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/location/search").empty()) << "the request keeps its ward";
    // Only the note was edited, yet the whole request is sent again. locationId comes from the
    // row's location and the priority stays URGENT, while baseType is ICU although the row has
    // none.
    Json sent = lastBody("PUT", "/ipd/admission-queue/q1");
    ASSERT_TRUE(sent.contains("requestedDate"));
    sent.erase("requestedDate");
    EXPECT_EQ(sent, Json::parse(R"({"requestType":"admissionQueueCreate","locationId":"loc-icu-1","patientId":"pat-1",
        "requestedBy":"pr-1","priority":"URGENT","baseType":"ICU","note":"Хүнд биш","primaryDiagnosisIcd10":"J18.9",
        "fromLocationId":"dep-opd","organizationId":"dep-opd"})"));

    // A row without an id sends nothing.
    AdmissionQueue anonymous = row;
    // Changes a copy, so the complete row stays as it was.
    anonymous.id.reset();
    ICUQueueDetailsProvider lost(DialogType::edit, anonymous);
    // Forgets the PUT above; the check after the save can then demand that no request at all was
    // sent.
    stub->clearRequests();
    EXPECT_FALSE(QCoro::waitFor(lost.onSave()).isSuccess);
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(ICUHoldersTest, ATransferNeedsADoctorOnlyWhenTheStayHasNoneAndGoesWhereTheChoiceSays) {
    using T = ICUTransferProvider;
    const Admission withDoctor = Admission::fromJson(Json::parse(R"({"id":"adm-9","voided":false,"visitId":"vis-9","locationId":"loc-icu-r1",
        "wardId":"loc-icu-1","patient":{"id":"pat-9","fullName":"Б. Сүх"},"practitioner":{"id":"pr-1","fullName":"Г. Сарнай"}})"));
    // This stay already has a doctor, so the only thing missing for a valid transfer is the
    // destination.
    T transfer(withDoctor);
    EXPECT_EQ(transfer.detailFields().size(), 3u);
    EXPECT_EQ(transfer.clinicalFields().size(), 24u);
    EXPECT_EQ(transfer.personalItems().size(), 1u);
    // The value holds the doctor's id, which is sent on, while the field at position 2 shows the
    // name.
    EXPECT_EQ(transfer.detailValues().at(T::doctorField), QStringLiteral("pr-1"));
    EXPECT_EQ(transfer.detailFields()[2].value, QStringLiteral("Г. Сарнай"));
    EXPECT_FALSE(transfer.validate());
    // The choices are strings: "0" leads to the ot target and "1" to ipd. The same object switches
    // between them, so the target follows the latest choice.
    transfer.onChangeDetailsValues({{T::transferToField, QStringLiteral("0")}});
    EXPECT_TRUE(transfer.validate());
    EXPECT_EQ(transfer.target(), ICUTransferTarget::ot);
    // The surgery form gets the ward, loc-icu-1, whereas the admission request below gets the
    // stay's own location, loc-icu-r1. Mixing up the two ids would still give a plausible request.
    EXPECT_EQ(transfer.surgeryArguments()["formLocationId"], "loc-icu-1");
    EXPECT_EQ(transfer.surgeryArguments()["patient"]["id"], "pat-9");
    transfer.onChangeDetailsValues({{T::transferToField, QStringLiteral("1")}});
    EXPECT_EQ(transfer.target(), ICUTransferTarget::ipd);
    const Json request = transfer.admissionRequestArguments();
    EXPECT_EQ(request["patient"]["id"], "pat-9");
    EXPECT_EQ(request["visitId"], "vis-9");
    // The kind of the destination, not that of the ICU stay the patient leaves.
    EXPECT_EQ(request["baseType"], "IPD");
    EXPECT_EQ(request["locationId"], "loc-icu-r1");

    // Here the destination is chosen first and the doctor is missing, the reverse of the case
    // above.
    T alone(Admission::fromJson(Json::parse(R"({"id":"adm-8","voided":false})")));
    alone.onChangeDetailsValues({{T::transferToField, QStringLiteral("1")}});
    EXPECT_FALSE(alone.validate()) << "no doctor yet";
    // A record with nothing but an id is enough to count as a chosen doctor.
    alone.onChangeDetailsValues({{T::doctorField, QStringLiteral(R"({"id":"pr-2"})")}});
    EXPECT_TRUE(alone.validate());

    alone.addMorePersonalItem();
    alone.addMorePersonalItem();
    // The list holds identifiers and not positions, so the middle one is read before it is
    // removed. The list goes from 1 to 3 entries and back to 2; a different value at position 1
    // proves that the middle entry went and not the last.
    const int middle = alone.personalItems()[1];
    alone.removePersonalItem(middle);
    EXPECT_EQ(alone.personalItems().size(), 2u);
    EXPECT_NE(alone.personalItems()[1], middle);
}

TEST_F(ICUHoldersTest, TheAdmittedListPagesOnTheServerAndFillsTheDiagnosesInOneLookup) {
    // Both rows carry the same code, J18.9, so a lookup per row would show up in the request count
    // below.
    stub->on("POST", kAdmissionSearch, StubReply::json(R"({"data":[
        {"id":"adm-1","voided":false,"patient":{"id":"pat-1","fullName":"Бат","bloodGroup":"A_POSITIVE"},"admissionQueue":{"id":"aq-1","primaryDiagnosisIcd10":"J18.9"}},
        {"id":"adm-2","voided":false,"admissionQueue":{"id":"aq-2","primaryDiagnosisIcd10":"J18.9"}}],"totalCount":30,"totalPage":2})"));
    ICUPatientListProvider list;
    ASSERT_TRUE(test::waitFor([&] { return !list.isLoading(); }, 5000));
    // The first page has to finish loading before this call, which keeps the number of diagnosis
    // lookups at exactly one per load.
    list.onChangePage(1);
    ASSERT_TRUE(test::waitFor([&] { return !list.isLoading(); }, 5000));
    EXPECT_EQ(lastBody("POST", kAdmissionSearch), Json::parse(R"({
        "filter":[[{"key":"baseType","operation":"EQ","value":"ICU","obj":null},
                   {"key":"status","operation":"EQ","value":"ADMITTED","obj":null}]],
        "range":{"count":16,"page":1},"sort":[{"ascending":false,"name":"admissionDate"}]})"));
    EXPECT_EQ(list.totalCount(), 30);
    // The diagnoses arrive after the rows, outside isLoading, so the test waits for the last row
    // to be filled.
    ASSERT_TRUE(test::waitFor([&] { return list.admissions()[1].admissionQueue->primaryDiagnosis.has_value(); }, 5000));
    EXPECT_EQ(list.admissions()[0].admissionQueue->primaryDiagnosis->id, "J18.9");
    // Pages 0 and 1 make one request each, 2 in all. One per row would have made 4.
    EXPECT_EQ(stub->requestsTo("GET", kIcd).size(), 2u) << "one lookup per page";
    EXPECT_EQ(ICUPatientListProvider::detailsTabTitle(list.admissions()[0]), "ICU (Бат)");
    EXPECT_EQ(ICUPatientListProvider::detailsTabPath(list.admissions()[0]), "/idp-details?id=adm-1");

    // A failed search keeps the rows and the total.
    stub->on("POST", kAdmissionSearch, StubReply::json(R"({"message":"down"})", 500));
    list.onChangePage(0);
    ASSERT_TRUE(test::waitFor([&] { return !list.isLoading(); }, 5000));
    // A failed search differs from a successful reply without data, which empties the queue's
    // table in the first test.
    EXPECT_EQ(list.admissions().size(), 2u);
    EXPECT_EQ(list.totalCount(), 30);
}

TEST_F(ICUHoldersTest, ABedMoveSendsTheTransferAndReloadsOnlyOnSuccess) {
    stub->on("POST", kAdmissionSearch, StubReply::json(R"({"data":[{"id":"adm-1","voided":false}],"totalCount":1})"));
    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"id":"tr-1","voided":false})"));
    ICUPatientListProvider list;
    ASSERT_TRUE(test::waitFor([&] { return !list.isLoading(); }, 5000));
    // The baseline for both halves: the accepted move adds exactly one search and the refused one
    // adds none.
    const std::size_t searches = stub->requestsTo("POST", kAdmissionSearch).size();
    EXPECT_TRUE(QCoro::waitFor(list.saveBed(list.admissions()[0], "bed-2")));
    const Json sent = lastBody("POST", "/ipd/transfer/transfer-bed");
    EXPECT_EQ(sent["bedId"], "bed-2");
    EXPECT_EQ(sent["admissionId"], "adm-1");
    // The reload may still be on its way when saveBed returns, so the test waits for its request
    // instead of counting at once.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kAdmissionSearch).size() == searches + 1; }, 5000));

    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"message":"Bed taken"})", 409));
    EXPECT_FALSE(QCoro::waitFor(list.saveBed(list.admissions()[0], "bed-2")));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Bed taken"));
    // Lets outstanding replies finish first, so that a reload started late by the refused move
    // would be included in the count.
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kAdmissionSearch).size(), searches + 1);
}

} // namespace icu_holders_test
