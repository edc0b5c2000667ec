/*
 * Enters three emergency screens into the screen registry under their Screen names and hands the
 * dialog registry on to the score popup's own registration; both functions only fill the registry
 * they are given and keep nothing themselves.
 */
#include "ui/emergency/emergency_screens.h"

#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/emergency/emergency_dashboard_screen.h"
#include "ui/emergency/emergency_discharged_screen.h"
#include "ui/emergency/emergency_queue_screen.h"
#include "ui/emergency/tew_score_popup.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerEmergencyScreens(ScreenRegistry& screens) {
    screens.addPlain<EmergencyDashboardScreen>(Screen::EmergencyDashboardScreen);
    screens.addPlain<EmergencyDischargedScreen>(Screen::EmergencyDischargedScreen);
    screens.addPlain<EmergencyQueueScreen>(Screen::EmergencyQueueScreen);
}

void registerEmergencyDialogs(DialogRegistry& dialogs) { registerTewScorePopup(dialogs); }

} // namespace his
