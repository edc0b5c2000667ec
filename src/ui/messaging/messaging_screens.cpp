/*
 * Registers the messaging widget under its screen id; nothing else is set up here.
 */
#include "ui/messaging/messaging_screens.h"

#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/messaging/discuss_screen.h"

namespace his {

void registerMessagingScreens(ScreenRegistry& screens) { screens.addPlain<DiscussScreen>(Screen::DiscussScreen); }

} // namespace his
