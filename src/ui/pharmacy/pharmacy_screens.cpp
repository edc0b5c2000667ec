/*
 * Connects the pharmacy screen names to the widgets that show them, and passes the dialog registry
 * on to the order creation dialog. Both functions only fill the registry they are given; widgets
 * are made later, when a factory runs.
 */
#include "ui/pharmacy/pharmacy_screens.h"

#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/pharmacy/pharmacy_dashboard_screen.h"
#include "ui/pharmacy/pharmacy_items_screen.h"
#include "ui/pharmacy/pharmacy_order_create_dialog.h"
#include "ui/pharmacy/pharmacy_order_details_screen.h"
#include "ui/pharmacy/pharmacy_orders_screen.h"
#include "ui/pharmacy/pharmacy_side_effects_screen.h"
#include "ui/pharmacy/pharmacy_utils_order_screen.h"
#include "ui/pharmacy/pharmacy_prescriptions_screen.h"

namespace his {

void registerPharmacyScreens(ScreenRegistry& screens) {
    // This screen needs a record id, so it is registered with route arguments and a factory that
    // passes the id to the constructor. The plain screens below are registered by type alone.
    screens.addRouted<RecordIdArgs>(Screen::PharmacyOrderDetailsScreen, [](const RecordIdArgs& args, QWidget* parent) {
        return new PharmacyOrderDetailsScreen(args.id, parent);
    });
    screens.addPlain<PharmacyOrdersScreen>(Screen::PharmacyOrdersScreen);
    screens.addPlain<PharmacyItemsScreen>(Screen::PharmacyItemsScreen);
    screens.addPlain<PharmacySideEffectsScreen>(Screen::PharmacySideEffectsScreen);
    screens.addPlain<PharmacyUtilsOrderScreen>(Screen::PharmacyUtilsOrderScreen);
    screens.addPlain<PharmacyPrescriptionsScreen>(Screen::PharmacyPrescriptionsScreen);
    screens.addPlain<PharmacyDashboardScreen>(Screen::PharmacyDashboardScreen);
}

void registerPharmacyDialogs(DialogRegistry& dialogs) { registerPharmacyOrderCreateDialog(dialogs); }

} // namespace his
