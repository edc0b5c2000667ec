#pragma once

namespace his {

class ScreenRegistry;

// The dashboards and reports: the landing dashboard ("MainDashboardScreen").
void registerReportScreens(ScreenRegistry& screens);

} // namespace his
