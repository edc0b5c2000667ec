// The radiology dashboard's holder: both ends of the period now at creation, a chosen period
// stored and told.
#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/radiology/radiology_dashboard_provider.h"
#include "support/time_zone.h"

namespace his {
namespace {

TEST(RadiologyDashboardProvider, ANewDashboardStartsNowAndAChosenPeriodIsStoredAndTold) {
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    RadiologyDashboardProvider provider;
    EXPECT_EQ(provider.startDate(), DateTime::local(2024, 5, 1, 9, 30));
    EXPECT_EQ(provider.endDate(), DateTime::local(2024, 5, 1, 9, 30));

    int notices = 0;
    QObject::connect(&provider, &RadiologyDashboardProvider::changed, [&notices] { ++notices; });
    provider.onChangeDate(DateTime::local(2024, 4, 29), DateTime::local(2024, 5, 5, 23, 59));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(provider.startDate(), DateTime::local(2024, 4, 29));
    EXPECT_EQ(provider.endDate(), DateTime::local(2024, 5, 5, 23, 59));
}

} // namespace
} // namespace his
