#pragma once

namespace his {

class ScreenRegistry;

// The billing area's screens: the payment desk.
void registerBillingScreens(ScreenRegistry& screens);

} // namespace his
