#include "ui/emr/emr_screens.h"

#include "ui/emr/emr_screen.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerEmrScreens(ScreenRegistry& screens) {
    screens.add(QStringLiteral("EMR"), [](const PageSpec& spec, const RouterState&) -> QWidget* {
        return new EmrScreen(EmrScreenInputs::fromRouteArgs(spec.args));
    });
}

} // namespace his
