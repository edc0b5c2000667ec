/*
 * Checks the sidebar route table by driving a real router over it. The fixture builds a router
 * from sideBarBranches(), and open() sends it to a location and hands back the top page, whose
 * screen, arguments, key and kind the tests compare with fixed expectations. Other tests read the
 * table directly: they count its routes, look up icons and titles, and flatten nested routes into
 * full paths with collectPaths(). Branch numbers are positions in the table, so moving a branch
 * changes what several tests expect. The last test parses locations without any router.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/app/app_provider.h"
#include "core/app/route_table.h"

namespace {

using his::PageKind;
using his::PageSpec;
using his::Router;
using his::routes::sideBarBranches;

// The router knows the sidebar branches alone, because config() fills only the branches of the
// configuration. Each test gets a router of its own, but all locations opened within one test pass
// through the same one.
class RouteTableTest : public ::testing::Test {
protected:
    // config() is static because it runs in the initialiser list, before router_ exists.
    RouteTableTest() : router_(config(), QStringLiteral("/")) {}
    static his::RouteConfig config() {
        his::RouteConfig c;
        c.branches = sideBarBranches();
        return c;
    }
    // Goes to the location and returns a copy of the topmost page. When the router shows no page,
    // a default PageSpec comes back, so callers can test for an empty screen and never read the
    // back of an empty list.
    PageSpec open(const QString& location, const QVariant& extra = {}) {
        router_.go(location, extra);
        const auto pages = router_.pages();
        return pages.empty() ? PageSpec{} : pages.back();
    }
    Router router_;
};

// Lists the full path of every node, parents included. A relative child "b" under "/a" becomes
// "/a/b", while a child starting with '/' stands on its own and ignores its parent. Paths with a
// ':' parameter are left out because they can't be opened as written, yet their children are still
// visited: a relative child inherits the ':' and drops out too, an absolute one may be listed.
void collectPaths(const std::vector<his::RouteNode>& nodes, const QString& base, QStringList& out) {
    for (const auto& n : nodes) {
        const QString full = n.path.startsWith('/') ? n.path : base + '/' + n.path;
        if (!full.contains(':')) out << full;
        collectPaths(n.children, full, out);
    }
}


TEST_F(RouteTableTest, HoldsTheFixedBranchesRefreshPathsAndIcons) {
    // This has to stop the test on failure, since the fixed indices below reach up to 122.
    ASSERT_EQ(sideBarBranches().size(), 123u);
    int routes = 0;
    // The lambda is held in a std::function so that it has a name to call itself by. It counts
    // parents as well as children, so a parent with two children adds three.
    std::function<void(const std::vector<his::RouteNode>&)> count = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            ++routes;
            count(n.children);
        }
    };
    for (const auto& b : sideBarBranches()) {
        // An empty branch stops the test here, before front() is called on it. The first route of
        // a branch must also be free of parameters, so that it can be opened without a value.
        ASSERT_FALSE(b.routes.empty());
        EXPECT_FALSE(b.routes.front().path.contains(':')) << b.routes.front().path.toStdString();
        count(b.routes);
    }
    EXPECT_EQ(routes, 142);
    // These positions pin the order as well as the size. ArgumentsComeFromQueryPathAndExtra
    // expects the same numbers, such as 85 for "/dummy", so a branch inserted in the middle shifts
    // both tests.
    EXPECT_EQ(sideBarBranches()[0].routes[0].path, "/dashboard");
    EXPECT_EQ(sideBarBranches()[85].routes[0].path, "/dummy");
    EXPECT_EQ(sideBarBranches()[112].routes[0].path, "/failed-request");
    EXPECT_EQ(sideBarBranches()[122].routes[0].path, "/care-plan-details");

    EXPECT_EQ(his::routes::availableRefresh().size(), 26);
    EXPECT_TRUE(his::routes::hasRefresh("/emr-home"));
    EXPECT_FALSE(his::routes::hasRefresh("/dashboard"));
    EXPECT_EQ(his::routes::sideBarMenuIcons().size(), 110);
    EXPECT_EQ(his::routes::menuIcon("Dashboard"), "assets/svg/appointments/dash-OPT.svg");
    EXPECT_EQ(his::routes::menuIcon("Orders", "Radiology"), "assets/svg/orders.svg");
    // An unknown first name gives an empty icon even though the second argument is the one that
    // worked with "Orders", so the second name alone finds nothing.
    EXPECT_EQ(his::routes::menuIcon("Nope", "Radiology"), "");
}

TEST_F(RouteTableTest, EveryPathResolvesToItsOwnRoute) {
    QStringList paths;
    for (const auto& b : sideBarBranches()) collectPaths(b.routes, QString(), paths);
    for (const QString& path : paths) {
        const PageSpec spec = open(path);
        EXPECT_TRUE(router_.state().error.isEmpty()) << path.toStdString();
        // Comparing the matched path catches a route hidden by another one: were "/a/b" taken by a
        // pattern like "/a/:id", the match would succeed without an error but report the pattern.
        EXPECT_EQ(router_.state().matchedPath, path);
        // An empty screen is accepted only for a page of kind none.
        EXPECT_TRUE(!spec.screen.isEmpty() || spec.kind == PageKind::none) << path.toStdString();
    }
    // An unknown path gives a page without a screen and sets the error, which shows that the empty
    // errors required in the loop mean something.
    EXPECT_TRUE(open("/dummy/x/y").screen.isEmpty());
    EXPECT_FALSE(router_.state().error.isEmpty());
}

// Each titled screen is a route of the table and has a key no other screen has: the work list,
// the appointment dashboard and the main dashboard are three titles, not three "Dashboard"s.
TEST_F(RouteTableTest, EveryTitledScreenIsARouteWithATitleOfItsOwn) {
    const auto& keys = his::routes::screenTitleKeys();
    // With no keys the loop below would pass without checking a single title.
    ASSERT_FALSE(keys.isEmpty());
    his::AppProvider app;
    QStringList paths;
    const his::RouteConfig all = his::routes::appRoutes(app);
    for (const auto& b : all.branches) collectPaths(b.routes, QString(), paths);
    // Titled screens may sit in a branch or among the top-level routes, so both sets go into the
    // same list before the lookup.
    collectPaths(all.routes, QString(), paths);
    QSet<QString> titles;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // collectPaths() leaves out paths with a ':', so a title registered for a parameterised
        // path would fail here.
        EXPECT_TRUE(paths.contains(it.key())) << it.key().toStdString();
        EXPECT_FALSE(titles.contains(it.value())) << it.value().toStdString() << " twice";
        titles.insert(it.value());
    }
    EXPECT_EQ(his::routes::screenTitleKey("/outpatient"), "Outpatient");
    EXPECT_EQ(his::routes::screenTitleKey("/appointment-dashboard"), "Appointment_dashboard");
    EXPECT_EQ(his::routes::screenTitleKey("/dashboard"), "Dashboard");
    EXPECT_EQ(his::routes::screenTitleKey("/radiology-dashboard"), "Radiology_dashboard");
    EXPECT_EQ(his::routes::screenTitleKey("/billing"), "Payment_dashboard") << "the branch's first slide";
    EXPECT_EQ(his::routes::screenTitleKey("/emr-home"), "") << "a record's tab keeps its own title";
}

TEST_F(RouteTableTest, ArgumentsComeFromQueryPathAndExtra) {
    using M = QVariantMap;
    // One location with the page it must give. A key of nullopt means that the page has no key,
    // which differs from a key that is present but empty. The branch is the index in
    // sideBarBranches().
    struct Case {
        QString location;
        QVariant extra;
        QString screen;
        M args;
        std::optional<QString> key;
        int branch;
    };
    const QString e;  // no key text
    // The rows fix which source wins and how values are converted. "/payment-order-detail/99" with
    // the extra "po-1" yields the id "po-1", so the extra beats the path, and "po%201" is decoded
    // to "po 1". The nursing type "opd" becomes "outpatient". Number ids differ by screen when
    // unreadable: "/invoice-list?id=abc" drops the id and has an empty key, whereas billing
    // details turn "x" into 0 with the key "0". Care plan details join id and speciality, so "c1"
    // and "s" give "c1s".
    const Case cases[] = {
        {"/appointment/details", {}, "AppointmentServiceScreen", {}, std::nullopt, 1},
        {"/appointment/services", {}, "AppointmentServiceScreen", {}, std::nullopt, 1},
        {"/billing/paymentDashboard", {}, "PaymentDashboard", {}, std::nullopt, 5},
        {"/patientPaymentInfo", {}, "PatientPaymentInfo", {}, std::nullopt, 6},
        {"/patientPaymentInfo?id=7", {}, "PatientPaymentInfo", {{"id", "7"}}, std::nullopt, 6},
        {"/payment-order-detail/99", {}, "PaymentOrderDetailScreen", {{"id", "99"}}, "99", 10},
        {"/payment-order-detail/po%201", {}, "PaymentOrderDetailScreen", {{"id", "po 1"}}, "po 1", 10},
        {"/payment-order-detail/99", QString("po-1"), "PaymentOrderDetailScreen", {{"id", "po-1"}}, "po-1", 10},
        {"/refund-request/r5", {}, "RefundRequestDetailScreen", {{"id", "r5"}}, "r5", 12},
        {"/nursing-main/?visitId=v1&type=ipd", {}, "NursingScreen",
         {{"visitId", "v1"}, {"type", "ipd"}, {"header", false}}, "v1", 15},
        {"/nursing-main?type=opd", {}, "NursingScreen",
         {{"visitId", ""}, {"type", "outpatient"}, {"header", false}}, "", 15},
        {"/ot-plan-calendar", QString("s1"), "OTPlanCalendarScreen", {{"surgeryId", "s1"}}, "s1", 33},
        {"/ot-plan-calendar", {}, "OTPlanCalendarScreen", {}, std::nullopt, 33},
        {"/preventive-episode-details", {}, "EpisodeDetailsScreen", {{"id", ""}}, "", 40},
        {"/idp-admitted-list", {}, "IPDAdmissionListScreen", {{"status", "ADMITTED"}}, std::nullopt, 59},
        {"/idp-admitted-discharged", {}, "IPDAdmissionListScreen", {{"status", "DISCHARGED"}}, std::nullopt, 60},
        {"/idp-requests", {}, "AdmissionTransferRequestScreen", {{"wardKind", "IPD"}}, std::nullopt, 61},
        {"/icu-request", {}, "AdmissionTransferRequestScreen", {{"wardKind", "ICU"}}, std::nullopt, 73},
        {"/register-patient", {}, "CreateProfileDrawer", {{"setToAppProvider", false}}, std::nullopt, 84},
        {"/register-patient", M{{"setToAppProvider", true}}, "CreateProfileDrawer",
         {{"setToAppProvider", true}}, std::nullopt, 84},
        {"/dummy", {}, "AppNotfound",
         {{"picture", "assets/svg/common/not_found.svg"}, {"width", 200}, {"height", 200}}, std::nullopt, 85},
        {"/patient-profile/42", {}, "PatientProfile", {{"id", "42"}}, std::nullopt, 85},
        {"/pharmacy-order-details/o%201", {}, "PharmacyOrderDetailsScreen", {{"id", "o 1"}}, std::nullopt, 85},
        {"/pharmacy-order-details?id=o2", {}, "PharmacyOrderDetailsScreen", {{"id", "o2"}}, "o2", 87},
        {"/invoice-list", {}, "InvoiceListScreen", {{"id", 0}}, "0", 106},
        {"/invoice-list?id=abc&patientId=p", {}, "InvoiceListScreen", {{"patientId", "p"}}, e, 106},
        {"/visitDetail?visitId=v3", {}, "ReceptionDetailScreen", {{"visitId", "v3"}}, "v3", 108},
        {"/billing/billing_details?id=x&patientId=p&visitId=v", {}, "PaymentMain",
         {{"id", 0}, {"patientId", "p"}, {"visitId", "v"}}, "0", 111},
        {"/billing/billing_details?id=12&patientId=p&visitId=v&paymentType=CASH", {}, "PaymentMain",
         {{"id", 12}, {"patientId", "p"}, {"visitId", "v"}, {"paymentType", "CASH"}}, "12", 111},
        {"/care-plan-details?id=c1&speciality=s", {}, "CarePlanDetailsScreen", {{"id", "c1"}}, "c1s", 122},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const PageSpec spec = open(c.location, c.extra);
        EXPECT_EQ(spec.screen.toString(), c.screen);
        EXPECT_EQ(router_.match().branch, c.branch);
        EXPECT_EQ(spec.key, c.key);
        // Comparing the complete name lists makes an unexpected extra argument fail, which the
        // value loop below would miss. Map keys are sorted, so the order in which a row writes
        // them is irrelevant.
        EXPECT_EQ(spec.args.keys(), c.args.keys());
        // Values are compared as text, so the number 12 and the string "12" count as equal here;
        // the stored type isn't checked.
        for (auto it = c.args.cbegin(); it != c.args.cend(); ++it)
            EXPECT_EQ(spec.args.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    EXPECT_TRUE(open("/idp-details?id=1").freshEveryBuild);
    EXPECT_TRUE(open("/reception-queue-list").freshEveryBuild);
    EXPECT_EQ(open("/billing").kind, PageKind::slide);
    EXPECT_EQ(open("/dashboard").kind, PageKind::standard);
    EXPECT_EQ(open("/day-service-patient-detail").kind, PageKind::none);
}

TEST_F(RouteTableTest, RecordRouteReadsItsKindFlagsAndPath) {
    // An empty emd means that the argument must be absent, not false. Leaving it out of the query
    // gives false, "true" and "false" are read as they stand, and other text such as "yes" gives
    // no argument at all. An unknown or missing emrType falls back to "outpatient".
    struct Case {
        QString query;
        QString emrType;
        std::optional<bool> emd;
    } cases[] = {
        {"visitId=v", "outpatient", false},        {"emrType=opd", "outpatient", false},
        {"emrType=nonsense", "outpatient", false}, {"emrType=radiology&emd=true", "radiology", true},
        {"emrType=ipd&emd=false", "ipd", false},   {"emd=yes", "outpatient", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const PageSpec spec = open("/emr-home?" + c.query);
        EXPECT_EQ(spec.args.value("emrType").toString(), c.emrType);
        // Presence is checked separately because toBool() on a missing value is also false and
        // would hide the difference.
        EXPECT_EQ(spec.args.contains("emd"), c.emd.has_value());
        if (c.emd) {
            EXPECT_EQ(spec.args.value("emd").toBool(), *c.emd);
        }
        // The navigation path keeps the query exactly as it was given, including values such as
        // "nonsense" that were replaced in emrType.
        EXPECT_EQ(spec.args.value("navigationPath").toString(), "/emr-home?" + c.query);
        EXPECT_EQ(spec.args.value("handedDown").toBool(), false);
        EXPECT_EQ(spec.args.value("recordTable").toBool(), true);
    }
    const PageSpec spec = open("/emr-home?visitId=v1&speciality=Heart+care&studyId=st");
    // The key is the visit id followed directly by the decoded speciality, with the '+' read as a
    // space: "v1" and "Heart+care" give "v1Heart care".
    EXPECT_EQ(spec.key, "v1Heart care");
    EXPECT_EQ(spec.args.value("speciality").toString(), "Heart care");
    EXPECT_EQ(spec.args.value("patientId").toString(), "");
    EXPECT_EQ(spec.args.value("studyId").toString(), "st");
    // The admission and parent visit ids exist as arguments only when the query names them, as the
    // "ad1" and "pv1" case below shows.
    EXPECT_FALSE(spec.args.contains("admissionId"));
    EXPECT_FALSE(spec.args.contains("parentVisitId"));
    const PageSpec admitted = open("/emr-home?visitId=v1&emrType=ipd&admissionId=ad1&parentVisitId=pv1");
    EXPECT_EQ(admitted.args.value("admissionId").toString(), "ad1");
    EXPECT_EQ(admitted.args.value("parentVisitId").toString(), "pv1");
    // The '?' is appended even when there is no query.
    EXPECT_EQ(open("/emr-home").args.value("navigationPath").toString(), "/emr-home?");
}

TEST(RouteLocation, ParsesPathAndQuery) {
    // Parsing drops the trailing slash and the fragment but leaves the query encoded. Decoding
    // happens in queryParameters(), where "%20" and '+' both become spaces, and for the repeated x
    // the first value, "1 2", is returned rather than 3.
    const auto loc = his::RouteLocation::parse("/nursing-main/?visitId=a%20b&x=1+2&x=3#frag");
    EXPECT_EQ(loc.path, "/nursing-main");
    EXPECT_EQ(loc.query, "visitId=a%20b&x=1+2&x=3");
    const auto q = loc.queryParameters();
    EXPECT_EQ(q.value("visitId"), "a b");
    EXPECT_EQ(q.value("x"), "1 2");
    // The root keeps its slash although other trailing slashes are removed, and an empty location
    // counts as the root.
    EXPECT_EQ(his::RouteLocation::parse("/").path, "/");
    EXPECT_EQ(his::RouteLocation::parse("").path, "/");
}

} // namespace
