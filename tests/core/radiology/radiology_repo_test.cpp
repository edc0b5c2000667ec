// The radiology repository against the loopback stub.
#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/map_extensions.h"
#include "core/orders/radiology_bodies.h"
#include "core/radiology/radiology_records.h"
#include "core/radiology/radiology_repo.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {


// Checks that the radiology repository turns its calls into the right method, path and body, and
// how it reports a server that cannot be reached. A table row gives the call's name, the expected
// request, the reply to serve and the record id expected from it, with a lambda that makes the
// call. The fixture's table runner works through the rows. The last test stops the server first
// and looks at the failed results instead.
class RadiologyRepoTest : public test::RequestTableTest {
protected:
    // A reference to the single shared instance, so the tests do not create a repository of their
    // own.
    RadiologyRepoImpl& radiology = RadiologyRepoImpl::instance();
    BaseFilter filter;
};

TEST_F(RadiologyRepoTest, RadiologyRepositoryEndpoints) {
    // The searches below share this body, the filter's JSON as it stands, without the cleaning
    // applied to created records.
    const Json f = filter.toJson();
    CreateBodyRadiologyStudyReport report(DateTime::local(2024, 5, 1, 9, 30));
    report.studyId = "st1";
    report.reportText = "";  // dropped by the cleaning
    // Just two fields are set; the expected body is cleaned in the same way as the report's, so
    // empty ones are not expected in the request.
    CreateBodyRadiologyOrder order;
    order.patientId = "p1";
    order.serviceId = "s1";
    CreateBodyRadiologyStudyStatus status;
    // The space in the id shows how it travels: in the path for the study lookup, in the body for
    // the status change.
    status.studyId = "st 1";
    status.status = "FINAL";
    // The study lookup has no expected body, given as nullopt; the other rows name one.
    checkRows({
        {"searchRadiologyOrder", "POST", "/radiology/order/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(radiology.searchRadiologyOrder(filter)); }},
        {"searchStudyReport", "POST", "/radiology/report/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(radiology.searchStudyReport(filter)); }},
        {"createRadiologyStudyReport", "POST", "/radiology/report/", MapExtensions::clearEmptyKeys(report.toJson()), test::kOneRecordReply,
         "r1", [&] { return sentCall(radiology.createRadiologyStudyReport(report)); }},
        {"getStudy", "GET", "/radiology/study/st 1", std::nullopt, test::kOneRecordReply, "r1",
         [&] { return sentCall(radiology.getStudy("st 1")); }},
        {"searchRadiologyStudy", "POST", "/radiology/study/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(radiology.searchRadiologyStudy(filter)); }},
        {"createRadiologyOrder", "POST", "/radiology/order/", MapExtensions::clearEmptyKeys(order.toJson()), test::kOneRecordReply, "r1",
         [&] { return sentCall(radiology.createRadiologyOrder(order)); }},
        // The study id travels in the body, not in the path.
        {"radiologyStudyChangeStatus", "POST", "/radiology/study/change-status",
         Json::parse(R"({"studyId":"st 1","status":"FINAL"})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(radiology.radiologyStudyChangeStatus(status)); }},
        {"searchRadiologyService", "POST", "/radiology/rad_service/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(radiology.searchRadiologyService(filter)); }},
    });
}

TEST_F(RadiologyRepoTest, WithoutTheServerEveryCallFailsSearchesToo) {
    // Must come before the calls, so that they meet a closed server and not an unanswered path.
    stopServer();
    EXPECT_FALSE(QCoro::waitFor(radiology.searchRadiologyOrder(filter)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(radiology.searchRadiologyService(filter)).isSuccess);
    const auto study = QCoro::waitFor(radiology.getStudy("st1"));
    EXPECT_FALSE(study.isSuccess);
    // 999 lies outside the range of HTTP statuses, so callers can tell that no server answered.
    EXPECT_EQ(study.statusCode, 999);
    EXPECT_FALSE(study.result);
}

} // namespace
