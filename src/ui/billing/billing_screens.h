#pragma once

namespace his {

class ScreenRegistry;

// The billing area's screens: the payment desk and the e-receipt list.
void registerBillingScreens(ScreenRegistry& screens);

} // namespace his
