/*
 * Hooks the clinical record into the app: its dialogs go into the shared DialogRegistry, its two
 * screens into the registry passed in, each as a factory that builds the screen under a given
 * parent.
 */
#include "ui/emr/emr_screens.h"

#include "ui/emr/emr_order_list_screen.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/record_dialogs.h"
#include "ui/common/screen_ports.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "core/app/app_providers.h"

namespace his {

void registerEmrScreens(ScreenRegistry& screens) {
    registerRecordDialogs(DialogRegistry::instance());
    registerFormExplorerDialogs(DialogRegistry::instance());
    registerWorkListDialogStandIns(DialogRegistry::instance());
    screens.addRouted<EmrRouteArgs>(Screen::EMR, [](const EmrRouteArgs& args, QWidget* parent) {
        return new EmrScreen(EmrScreenInputs::fromRouteArgs(args), nullptr, {}, parent);
    });
    screens.add(Screen::EmrOrderList, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
        // Looked up when the factory runs, not at registration; without providers it answers null
        // instead of a screen.
        AppProviders* providers = AppProviders::current();
        if (!providers) return nullptr;
        return new EmrOrderListScreen(providers->app(), parent);
    });
}

} // namespace his
