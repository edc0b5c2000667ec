#include "ui/diet/diet_screens.h"

#include "core/app/screen_names.h"
#include "ui/diet/diet_admin_screen.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerDietScreens(ScreenRegistry& screens) { screens.addPlain<DietAdminScreen>(Screen::DietAdminScreen); }

} // namespace his
