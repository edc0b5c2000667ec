#include "ui/templates/templates_screens.h"

#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/templates/oe_review_systems.h"

namespace his {

void registerTemplatesScreens(ScreenRegistry& screens) {
    (void)screens;
    registerReviewSystemsDialog(DialogRegistry::instance());
}

} // namespace his
