/*
 * Collects the areas' registration functions in one table and uses it for two ends: filling a
 * registry with screens and listing which area a screen belongs to. registerScreens does the full
 * registration on the shared registry once per process, while registerScreensInto can be repeated
 * on another registry. The inventory joins the route table with what the areas register into
 * temporary registries, so the shared screen registry is left as it was.
 */
#include "ui/screens.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "core/app/route_table.h"

#include "ui/appointment/appointment_screens.h"
#include "ui/emergency/emergency_screens.h"
#include "ui/emr/emr_screens.h"
#include "ui/emr/emr_table.h"
#include "ui/frame/frame_screens.h"
#include "ui/frame/my_app.h"
#include "ui/frame/screen_registry.h"
#include "ui/lab/lab_screens.h"
#include "ui/orders/emd_prescription_create_dialog.h"
#include "ui/orders/emd_popups_on_window.h"
#include "ui/orders/emr_medication_details_dialog.h"
#include "ui/patient/patient_screens.h"
#include "ui/radiology/radiology_screens.h"
#include "ui/reception/reception_screens.h"
#include "ui/templates/templates_screens.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/order_create_dialogs.h"
#include "ui/orders/prescription_order_dialog.h"
#include "ui/billing/billing_screens.h"
#include "ui/billing/input_coupon_code_dialog.h"
#include "ui/fhir/fhir_screens.h"
#include "ui/pharmacy/pharmacy_screens.h"
#include "ui/inpatient/inpatient_screens.h"
#include "ui/day_service/day_service_screens.h"
#include "ui/dialysis/dialysis_screens.h"
#include "ui/preventive/preventive_screens.h"
#include "ui/nursing/nursing_plan_dialog.h"
#include "ui/nursing/nursing_screens.h"
#include "ui/blood_bank/blood_bank_screens.h"
#include "ui/theatre/theatre_screens.h"
#include "ui/report/report_screens.h"
#include "ui/diet/diet_screens.h"
#include "ui/messaging/messaging_screens.h"

namespace his {

// Built on the first call and shared afterwards. The order here is the order of registration and
// also that of the unrouted screens in the inventory. The templates area is not listed, because
// registerScreensInto must call it after the nursing plan dialogs.
const std::vector<AreaScreens>& areaScreens() {
    static const std::vector<AreaScreens> areas = {
        {"frame", registerFrameScreens},
        {"emr", registerEmrScreens},
        {"patient", registerPatientScreens},
        {"billing", registerBillingScreens},
        {"lab", registerLabScreens},
        {"appointment", registerAppointmentScreens},
        {"radiology", registerRadiologyScreens},
        {"reception", registerReceptionScreens},
        {"pharmacy", registerPharmacyScreens},
        {"inpatient", registerInpatientScreens},
        {"day_service", registerDayServiceScreens},
        {"dialysis", registerDialysisScreens},
        {"preventive", registerPreventiveScreens},
        {"emergency", registerEmergencyScreens},
        {"nursing", registerNursingScreens},
        {"blood_bank", registerBloodBankScreens},
        {"theatre", registerTheatreScreens},
        {"report", registerReportScreens},
        {"diet", registerDietScreens},
        {"messaging", registerMessagingScreens},
    };
    return areas;
}

// Only the screens go into the registry passed in. The dialogs go to the shared DialogRegistry
// whichever registry is given.
void registerScreensInto(ScreenRegistry& screens) {
    for (const AreaScreens& area : areaScreens()) area.registerInto(screens);
    // Before the templates area, which stands in for the choose-plan dialog when none is there.
    registerNursingPlanDialogs(DialogRegistry::instance());
    registerTemplateScreens(screens);
    registerRadiologyDialogs(DialogRegistry::instance());
    registerBillingDialogs(DialogRegistry::instance());
    registerEmdPrescriptionDialog(DialogRegistry::instance());
    registerOrderDialogs(DialogRegistry::instance());
    registerMedicationDetailsDialog(DialogRegistry::instance());
    registerPrescriptionOrderDialog(DialogRegistry::instance());
    registerOrderTableDialogStandIns(DialogRegistry::instance());
    registerFhirDialogs(DialogRegistry::instance());
    registerPharmacyDialogs(DialogRegistry::instance());
    registerDayServiceDialogs(DialogRegistry::instance());
    registerPreventiveDialogs(DialogRegistry::instance());
    registerTheatreDialogs(DialogRegistry::instance());
    registerEmergencyDialogs(DialogRegistry::instance());
    installFhirViews();
}

// Routes come first and the leftover screens after them. A screen opened by two routes therefore
// gives two rows, both with its area's folder, and is then skipped among the leftovers.
std::vector<ScreenInventoryRow> screenInventory() {
    std::vector<ScreenInventoryRow> registered;  // in area order, without a route
    QHash<QString, QString> areaOf;             // screen -> folder
    for (const AreaScreens& area : areaScreens()) {
        // A new registry for each area makes names() return that area's screens alone; with one
        // shared registry the earlier screens would be credited to later areas as well.
        ScreenRegistry screens;
        area.registerInto(screens);
        std::vector<ScreenName> names = screens.names();
        // Sorting by name makes the order within an area independent of how the registry keeps its
        // names.
        std::sort(names.begin(), names.end(), [](ScreenName a, ScreenName b) { return a.text() < b.text(); });
        for (ScreenName screen : names) {
            // If two areas register the same screen, the later folder replaces the earlier one in
            // this lookup, while both keep their own row in the list.
            areaOf.insert(screen.toString(), QString::fromLatin1(area.folder));
            registered.push_back({QString(), screen, QString::fromLatin1(area.folder)});
        }
    }
    std::vector<ScreenInventoryRow> rows;
    QSet<QString> routed;
    // A screen that is missing from the lookup gets an empty area.
    for (const routes::RouteScreen& route : routes::routeScreens()) {
        routed.insert(route.screen.toString());
        rows.push_back({route.path, route.screen, areaOf.value(route.screen.toString())});
    }
    for (ScreenInventoryRow& row : registered)
        if (!routed.contains(row.screen.toString())) rows.push_back(std::move(row));
    return rows;
}

void registerScreens() {
    // The initializer of a function-local static runs once, even when threads call together, and
    // that is what makes later calls do nothing. The value itself has no use.
    static const bool done = [] {
        registerScreensInto(ScreenRegistry::instance());
        addWindowService([](QWidget* window) { new EmdPopupsOnWindow(window); });
        return true;
    }();
    (void)done;
}

} // namespace his
