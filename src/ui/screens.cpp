#include "ui/screens.h"

#include "ui/appointment/appointment_screens.h"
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
#include "ui/billing/hearing_aid_print.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/order_create_dialogs.h"
#include "ui/orders/prescription_order_dialog.h"
#include "ui/billing/billing_screens.h"
#include "ui/fhir/fhir_screens.h"

namespace his {

void registerScreensInto(ScreenRegistry& screens) {
    // One line per area.
    registerFrameScreens(screens);
    registerEmrScreens(screens);
    registerPatientScreens(screens);
    registerTemplateScreens(screens);
    registerBillingScreens(screens);
    registerLabScreens(screens);
    registerAppointmentScreens(screens);
    registerRadiologyScreens(screens);
    registerRadiologyDialogs(DialogRegistry::instance());
    registerReceptionScreens(screens);
    registerReceptionDialogs(DialogRegistry::instance());
    print::registerPatientTypeDialogStandIn(DialogRegistry::instance());
    registerEmdPrescriptionDialog(DialogRegistry::instance());
    registerOrderDialogs(DialogRegistry::instance());
    registerMedicationDetailsDialog(DialogRegistry::instance());
    registerPrescriptionOrderDialog(DialogRegistry::instance());
    registerOrderTableDialogStandIns(DialogRegistry::instance());
    registerFhirDialogs(DialogRegistry::instance());
    installFhirViews();
}

void registerScreens() {
    static const bool done = [] {
        registerScreensInto(ScreenRegistry::instance());
        addWindowService([](QWidget* window) { new EmdPopupsOnWindow(window); });
        return true;
    }();
    (void)done;
}

} // namespace his
