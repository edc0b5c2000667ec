// The bed repository against the loopback stub: every endpoint, its one instance and the bed
// update kept for a resend when offline.
#include <type_traits>

#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/base/list_response.h"
#include "core/base/map_extensions.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/response_helper.h"
#include "core/store/hive_qor_impl.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {
namespace HIS_LOCAL {

// A page of counts, which carry no id: read from the first count's status.
test::SentCall countCall(QCoro::Task<ResponseHelper<ListResponse<BedCount>>> task) {
    // The task is taken by value and moved on because a QCoro task cannot be copied. waitFor runs
    // the event loop until the reply has been handled.
    const auto r = QCoro::waitFor(std::move(task));
    test::SentCall out{r.isSuccess, r.result.has_value(), std::nullopt};
    // A failed call has no result and an empty page has no first row, so both are checked before
    // front(). In either case readId stays unset.
    if (r.result && !r.result->data.empty()) out.readId = r.result->data.front().status;
    return out;
}

} // namespace HIS_LOCAL

// Every test here works on the one shared repository, held by reference because it cannot be
// copied. The filter is a fresh member for each test and is filled in SetUp.
class BedRepoTest : public test::RequestTableTest {
protected:
    BedRepoImpl& beds = BedRepoImpl::instance();
    BaseFilter filter;

    void SetUp() override {
        RequestTableTest::SetUp();
        // The filter carries a condition so that a search which ignored its argument would send a
        // body different from filter.toJson().
        filter.setFilterAnd("status", "EQ", "AVAILABLE");
    }
};

TEST_F(BedRepoTest, BedEndpoints) {
    const Json f = filter.toJson();
    CreateBodyBedDashboard figure;
    figure.startDate = DateTime::local(2024, 3, 1);
    figure.baseType = "IPD";
    // The start date goes out as a plain day, without a time, unlike the slot query's dates
    // further down.
    const Json figureSent = Json::parse(R"({"startDate":"2024-03-01","baseType":"IPD"})");
    UpdateBodyBed bed;
    bed.status = "CLEANING";
    CreateBodyBedPatientAssignmentMap booking(DateTime::local(2024, 3, 5, 8, 0), DateTime::local(2024, 3, 9, 8, 0));
    booking.bedId = "bed-3";
    const Json slotQuery = Json::parse(R"({"locationId":"","startDate":"2024-03-01T00:00:00.000","endDate":"2024-03-31T00:00:00.000"})");
    // The expected body lacks the query's locationId, while the two dates pass through unchanged.
    const Json slotQuerySent = Json::parse(R"({"startDate":"2024-03-01T00:00:00.000","endDate":"2024-03-31T00:00:00.000"})");
    // A row gives the name, the method, the path, the body to be sent, the stub's reply, the id
    // expected from the reply, and the call itself. The dashboard rows expect no id, because their
    // replies are bare numbers, and the count row expects the status "OCCUPIED" in its place. For
    // updateBed the id moves into the path and the body gains its requestType marker. A new
    // endpoint needs one more row.
    checkRows({
        {"searchBed", "POST", "/ipd/bed/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(beds.searchBed(filter)); }},
        {"searchBedSlotCount", "POST", "/ipd/bed/bedSlotCountById", slotQuerySent, R"({"data":[{"count":3,"status":"OCCUPIED"}],"totalCount":1})",
         "OCCUPIED", [&] { return HIS_LOCAL::countCall(beds.searchBedSlotCount(slotQuery)); }},
        {"bedDashboardBedOccupancyRate", "POST", "/ipd/dashboard/bed-occupancy-rate", figureSent, "42.5", std::nullopt,
         [&] { return sentCall(beds.bedDashboardBedOccupancyRate(figure)); }},
        {"bedDashboardAvgLOS", "POST", "/ipd/dashboard/average-length-of-stay", figureSent, "4", std::nullopt,
         [&] { return sentCall(beds.bedDashboardAvgLOS(figure)); }},
        {"bedDashboardTurnOverInterval", "POST", "/ipd/dashboard/bed-turnover-interval", figureSent, "1.5", std::nullopt,
         [&] { return sentCall(beds.bedDashboardTurnOverInterval(figure)); }},
        {"bedDashboardTurnOverRate", "POST", "/ipd/dashboard/bed-turnover-rate", figureSent, "7", std::nullopt,
         [&] { return sentCall(beds.bedDashboardTurnOverRate(figure)); }},
        {"searchBedTag", "POST", "/ipd/bed-tag/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(beds.searchBedTag(filter)); }},
        {"searchBedPatient", "POST", "/ipd/bed-patient/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(beds.searchBedPatient(filter)); }},
        {"updateBed", "PUT", "/ipd/bed/bed-3", Json::parse(R"({"requestType":"bedUpdate","status":"CLEANING"})"), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(beds.updateBed("bed-3", bed)); }},
        {"searchBedPatientAssignmentMap", "POST", "/ipd/bed-patient-assignment-map/search", f, test::kOneVoidablePageReply, "r1",
         [&] { return sentCall(beds.searchBedPatientAssignmentMap(filter)); }},
        {"createBedPatientAssignmentMap", "POST", "/ipd/bed-patient-assignment-map/", MapExtensions::clearEmptyKeys(booking.toJson()), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(beds.createBedPatientAssignmentMap(booking)); }},
        {"searchBedLocationMap", "POST", "/main/bed-location-map/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(beds.searchBedLocationMap(filter)); }},
    });
}

TEST_F(BedRepoTest, TheDashboardFiguresAreTheReplyText) {
    stub->on("POST", "/ipd/dashboard/bed-occupancy-rate", test::StubReply::json("42.5"));
    // An unfilled body is enough, since only the handling of the reply is tested. The figure stays
    // the text "42.5" and is not turned into a number.
    const auto figure = QCoro::waitFor(beds.bedDashboardBedOccupancyRate(CreateBodyBedDashboard()));
    ASSERT_TRUE(figure.isSuccess);
    EXPECT_EQ(figure.body, "42.5");
}

// One bed position that does not read fails the page: the form takes the first row's bed.
TEST_F(BedRepoTest, ABedPositionThatDoesNotReadFailsItsPage) {
    stub->on("POST", "/main/bed-location-map/search",
             test::StubReply::json(R"({"data":[{"id":"m1","voided":false,"bedId":3},{"id":9,"voided":false}],"totalCount":2})"));
    // The first row is good and the second has the number 9 as its id. The good row is not handed
    // over by itself: the result stays empty.
    const auto page = QCoro::waitFor(beds.searchBedLocationMap(filter));
    EXPECT_FALSE(page.isSuccess);
    EXPECT_FALSE(page.result);
}

TEST(BedRepoImpl, ThereIsOnlyOne) {
    // Equal addresses show that both calls return the same object. The two static_asserts work at
    // compile time, so a public default constructor or a copy constructor would stop the build.
    EXPECT_EQ(&BedRepoImpl::instance(), &BedRepoImpl::instance());
    static_assert(!std::is_default_constructible_v<BedRepoImpl>);
    static_assert(!std::is_copy_constructible_v<BedRepoImpl>);
}

// Offline, a bed update is kept once with its marker first; a booking carries none and is not.
TEST_F(BedRepoTest, AnOfflineBedUpdateIsQueuedOnce) {
    UpdateBodyBed bed;
    bed.bedTagid = "tag-2";
    // The network is marked as down and the server stopped before either call, so neither request
    // can get an answer.
    setNetwork(false);
    stopServer();
    // The caller is still told that the update failed, even though it has been kept for later.
    EXPECT_FALSE(QCoro::waitFor(beds.updateBed("bed-3", bed)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(beds.createBedPatientAssignmentMap(
                                    CreateBodyBedPatientAssignmentMap(DateTime::local(2024, 3, 5), DateTime::local(2024, 3, 6))))
                     .isSuccess);
    // Two calls failed but one entry is expected, which shows both that the booking was left out
    // and that the update was not stored twice.
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 1u);
    // The entry's type is the same word as the body's requestType, and the entry also keeps the
    // method and the body needed to send it again.
    EXPECT_EQ(queued[0]["type"], "bedUpdate");
    EXPECT_EQ(queued[0]["method"], "PUT");
    EXPECT_EQ(queued[0]["body"], Json::parse(R"({"requestType":"bedUpdate","bedTagid":"tag-2"})"));
    // The position of the marker is checked by itself: begin() gives the first key, which must be
    // requestType and not the tag.
    EXPECT_EQ(queued[0]["body"].begin().key(), "requestType");
}

} // namespace
