#pragma once

namespace his {

class ScreenRegistry;

// The blood bank's screens: the donor register ("BloodDonorListScreen").
void registerBloodBankScreens(ScreenRegistry& screens);

} // namespace his
