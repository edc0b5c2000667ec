#include "ui/emergency/emergency_screens.h"

#include "ui/common/screen_ports.h"
#include "ui/emergency/tew_score_popup.h"

namespace his {

void registerEmergencyDialogs(DialogRegistry& dialogs) { registerTewScorePopup(dialogs); }

} // namespace his
