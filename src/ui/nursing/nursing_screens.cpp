#include "ui/nursing/nursing_screens.h"

#include "ui/frame/screen_registry.h"

namespace his {

void registerNursingScreens(ScreenRegistry&) {}

} // namespace his
