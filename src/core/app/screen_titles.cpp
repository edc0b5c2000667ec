/*
 * Translates a screen's route path into the key of its title. One table pairs paths with keys, and
 * a second, much smaller one first redirects a branch's own path to the slide that it opens on.
 * TabModel::titleKey in tab_controller.cpp is a caller: it cuts the query off a tab's path, asks
 * here, and falls back to the tab's own title when the answer is empty. Both tables are constant
 * and built on first use, so lookups share them without changing any state.
 */
#include "core/app/route_table.h"

namespace his::routes {

// The table is a function-local static: the first call builds it, the language guarantees that
// concurrent first calls build it only once, and later calls just return it. Paths match exactly,
// letter case included, so "/ebarimtList" is found and "/ebarimtlist" is not. The entries carry no
// query and no trailing slash, so a path with either finds nothing. If a path were listed twice,
// the later entry would silently win. QHash has no fixed iteration order, so a caller that walks
// the table cannot rely on the order written here.
const QHash<QString, QString>& screenTitleKeys() {
    // The menu's screens and the first tabs of the sign-in desks (loginStartPath).
    static const QHash<QString, QString> keys = {
        {QStringLiteral("/dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("/search_profile"), QStringLiteral("Patient_list")},
        {QStringLiteral("/register-patient"), QStringLiteral("Patient_registration")},
        {QStringLiteral("/outpatient"), QStringLiteral("Outpatient")},
        {QStringLiteral("/patient-management"), QStringLiteral("Patient_management")},
        {QStringLiteral("/reception"), QStringLiteral("Visit_list")},
        {QStringLiteral("/visit-create"), QStringLiteral("Visit_create")},
        {QStringLiteral("/episode-list"), QStringLiteral("Episodes")},
        {QStringLiteral("/appointment-dashboard"), QStringLiteral("Appointment_dashboard")},
        {QStringLiteral("/appointment"), QStringLiteral("Appointment_list")},
        {QStringLiteral("/lab/dashboard"), QStringLiteral("Lab_dashboard")},
        {QStringLiteral("/lab/process"), QStringLiteral("Get_lab_test")},
        {QStringLiteral("/lab/visit"), QStringLiteral("Test_process")},
        {QStringLiteral("/lab/examination"), QStringLiteral("Lab_exam")},
        {QStringLiteral("/lab/confirmation"), QStringLiteral("Lab_confirmation")},
        {QStringLiteral("/lab/print"), QStringLiteral("Lab_print")},
        {QStringLiteral("/lab/labAdmin"), QStringLiteral("Lab_admin")},
        {QStringLiteral("/radiology-dashboard"), QStringLiteral("Radiology_dashboard")},
        {QStringLiteral("/radiology-services"), QStringLiteral("Radiology_services")},
        {QStringLiteral("/radiology-list"), QStringLiteral("Radiology_list")},
        {QStringLiteral("/idp-queue-list"), QStringLiteral("Admission_queue")},
        {QStringLiteral("/idp-details"), QStringLiteral("Inpatient_details")},
        {QStringLiteral("/bed-er"), QStringLiteral("Er_bed_management")},
        {QStringLiteral("/bed-ipd"), QStringLiteral("IPD_Bed_Management")},
        {QStringLiteral("/bed-icu"), QStringLiteral("ICU_Bed_Management")},
        {QStringLiteral("/idp-requests"), QStringLiteral("Resolve_request")},
        {QStringLiteral("/ebarimtList"), QStringLiteral("ebarimt_list")},
        {QStringLiteral("/invoice-list"), QStringLiteral("Invoice_list")},
        {QStringLiteral("/credit-notes"), QStringLiteral("Credit_notes")},
        {QStringLiteral("/billing-list"), QStringLiteral("Order_detail_list")},
        {QStringLiteral("/emd-patient-list"), QStringLiteral("Emd_patient_list")},
        {QStringLiteral("/paid-payment-order-list"), QStringLiteral("Paid_payment_order_list")},
        {QStringLiteral("/billing-paid-list"), QStringLiteral("Paid_payment_list")},
        {QStringLiteral("/refund-requests"), QStringLiteral("Refund_requests")},
        {QStringLiteral("/patientInvoiceList"), QStringLiteral("Visit_invoice_list")},
        {QStringLiteral("/sales"), QStringLiteral("Product_sales")},
        {QStringLiteral("/reception-queue-list"), QStringLiteral("Queue")},
        {QStringLiteral("/ot-queue"), QStringLiteral("Ot_queue")},
        {QStringLiteral("/ot-plan-list"), QStringLiteral("Surgery_list")},
        {QStringLiteral("/ot-surgery-queue"), QStringLiteral("Surgery_queue_list")},
        {QStringLiteral("/failed-request"), QStringLiteral("Failed_request")},
        {QStringLiteral("/practitioner-profile"), QStringLiteral("Profile_home")},
        {QStringLiteral("/preventive"), QStringLiteral("Preventive")},
        {QStringLiteral("/preventive-report"), QStringLiteral("Preventive_report")},
        {QStringLiteral("/blood-bank-dashboard"), QStringLiteral("Blood_bank_dashboard")},
        {QStringLiteral("/blood-donor-list"), QStringLiteral("Donor_list")},
        {QStringLiteral("/blood-examine"), QStringLiteral("Examine_list")},
        {QStringLiteral("/blood-donation"), QStringLiteral("Blood_donation_list")},
        {QStringLiteral("/bag-cancel"), QStringLiteral("Blood_bag_cancellation")},
        {QStringLiteral("/blood-order"), QStringLiteral("Blood_order")},
        {QStringLiteral("/sample-collection"), QStringLiteral("Sample_collection")},
        {QStringLiteral("/blood-stock"), QStringLiteral("Blood_stock")},
        {QStringLiteral("/blood-requests"), QStringLiteral("Blood_requests")},
        {QStringLiteral("/camps"), QStringLiteral("Camps")},
        {QStringLiteral("/resource-allocation"), QStringLiteral("Resource allocation")},
        {QStringLiteral("/billing/paymentDashboard"), QStringLiteral("Payment_dashboard")},
        {QStringLiteral("/billing/payment"), QStringLiteral("Payment_summary")},
        {QStringLiteral("/billing/billingPaymentDetailUserScreen"), QStringLiteral("User_billing")},
        {QStringLiteral("/nursing-dashboard"), QStringLiteral("Nursing_dashboard")},
        {QStringLiteral("/nursing-patients"), QStringLiteral("Nursing_patients")},
        {QStringLiteral("/nursing-patient-detail"), QStringLiteral("Nursing_record")},
        {QStringLiteral("/nursing-duty-roster"), QStringLiteral("Duty_roster")},
        {QStringLiteral("/nursing-task-list"), QStringLiteral("Nurse_task_list")},
        {QStringLiteral("/nursing-medications"), QStringLiteral("Nursing_medications")},
        {QStringLiteral("/nursing-shift-list"), QStringLiteral("Shift_list")},
        {QStringLiteral("/nursing-over-time-list"), QStringLiteral("Overtime_list")},

        {QStringLiteral("/nursing-notes-data"), QStringLiteral("Nursing_problem_plans")},
        {QStringLiteral("/icu-dashboard"), QStringLiteral("ICU_dashboard")},
        {QStringLiteral("/physio-therapy-dashboard"), QStringLiteral("Physio_therapy_dashboard")},
        {QStringLiteral("/day-service-patient-list"), QStringLiteral("Day_service")},
        {QStringLiteral("/day-service-consent-form"), QStringLiteral("Form_templates")},
        {QStringLiteral("/emergency-triage"), QStringLiteral("Emergency_dashboard")},
        {QStringLiteral("/pharmacy-orders"), QStringLiteral("Pharmacy_orders")},
        {QStringLiteral("/pharmacy-items"), QStringLiteral("Items")},
        {QStringLiteral("/pharmacy-side-effect"), QStringLiteral("Side_effects")},
        {QStringLiteral("/pharmacy-utils-order"), QStringLiteral("Supplies_order")},
        {QStringLiteral("/pharmacy-prescriptions"), QStringLiteral("Pharmacy_prescriptions")},
        {QStringLiteral("/pharmacy-dashboard"), QStringLiteral("Pharmacy_dashboard")},
    };
    // The reference stays valid until the program's static objects are destroyed, so a caller may
    // hold it without copying the table.
    return keys;
}

// Expects the path without its query, as TabModel::shortPath gives it. An unknown path yields an
// empty string, not an error, and the caller has to supply its own title then. "/billing" has no
// entry of its own in the title table, so without the redirect below it would count as unknown. A
// new branch whose own path lacks a title needs an entry here, and its target must be a path that
// screenTitleKeys() lists.
QString screenTitleKey(const QString& shortPath) {
    // A branch opened by its own path shows its first slide, under that slide's title.
    static const QHash<QString, QString> firstSlides = {
        {QStringLiteral("/billing"), QStringLiteral("/billing/paymentDashboard")},
    };
    // The inner lookup names the path itself as its default, so a path without a redirect passes
    // through unchanged. "/billing" becomes "/billing/paymentDashboard" and gives
    // "Payment_dashboard", while "/sales" stays "/sales" and gives "Product_sales". Only one
    // redirect is followed: a target that was itself a key of firstSlides would not be replaced
    // again.
    return screenTitleKeys().value(firstSlides.value(shortPath, shortPath));
}

} // namespace his::routes
