// The appointment screen's period and view.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/appointment/appointment_provider.h"
#include "core/base/clock.h"

using namespace his;

namespace {

// The provider takes its first period from the clock and its view from a default, and reports
// later changes through one signal, which a spy counts.
TEST(AppointmentProviderTest, StartsWithTodayInTheCalendar) {
    const ScopedClock clock(DateTime::local(2025, 3, 5, 15, 20));
    AppointmentProvider provider;
    EXPECT_EQ(provider.layout(), EnumAppointmentEnum::calendar);
    EXPECT_EQ(provider.dateFilter(), "2025-03-05 00:00:00 - 2025-03-05 23:59:59");
}

TEST(AppointmentProviderTest, TheSameViewChangesNothingAndANewPeriodNotifiesOnce) {
    const ScopedClock clock(DateTime::local(2025, 3, 5, 15, 20));
    AppointmentProvider provider;
    QSignalSpy changed(&provider, &AppointmentProvider::changed);
    // The calendar is already the view, so the count must stay at zero.
    provider.onChangeLayout(EnumAppointmentEnum::calendar);
    EXPECT_EQ(changed.count(), 0);
    provider.onChangeLayout(EnumAppointmentEnum::list);
    EXPECT_EQ(provider.layout(), EnumAppointmentEnum::list);
    EXPECT_EQ(changed.count(), 1);

    // Both dates change in one call, so the count rises by one, from 1 to 2. The times 09:30 and
    // 08:00 give way to whole days in the filter text.
    provider.onChangeDate(DateTime::local(2025, 3, 3, 9, 30), DateTime::local(2025, 3, 9, 8, 0));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(provider.startDate().day(), 3);
    EXPECT_EQ(provider.endDate().day(), 9);
    EXPECT_EQ(provider.dateFilter(), "2025-03-03 00:00:00 - 2025-03-09 23:59:59");
}

} // namespace
