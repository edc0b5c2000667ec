/*
 * Defines a small value type that wraps a fixed text, and the closed set of constants of that
 * type. Code passes the constants by value, compares them by text and turns them into a QString
 * where a string is needed. The constructor that takes a text is private, so other code cannot
 * make a name from a string it read; it has to compare that string with text(). The constants are
 * constexpr and need no start-up initialisation.
 */
#pragma once

// The names of the screens: the route table opens a screen by one of these, and the area that
// builds it registers it by the same one, so a misspelt name does not compile (HomeScreen and
// RouterErrorPage are the router view's own pages). The text of each is what saved tabs, the
// menu from the server and stored sessions know the screen by; it never changes. A new screen
// adds its line here, in alphabetical order.

#include <QString>

namespace his {

// A screen's name; only the constants of `Screen` make one. The default one names no screen
// (a route that opens none).
class ScreenName {
public:
    // Public because PageSpec holds a ScreenName by value: an empty PageSpec, as Router::pages()
    // makes for a route without a builder, then carries a name for which isEmpty() is true.
    constexpr ScreenName() = default;
    // A view of the literal, without allocation; its length is stored with it, and the characters
    // stay valid for the whole run.
    constexpr QLatin1StringView text() const { return text_; }
    // Builds a new QString on each call, so two names are better compared with operator== than
    // through this.
    QString toString() const { return QString(text_); }
    constexpr bool isEmpty() const { return text_.isEmpty(); }
    // Compares characters, case included, not addresses: two default names are equal, and "EMR"
    // differs from "Emr". A plain string on either side does not compile, as nothing converts it
    // to a ScreenName implicitly. The C++20 rules derive != from this operator.
    friend bool operator==(ScreenName a, ScreenName b) { return a.text_ == b.text_; }

private:
    // Friendship lets the static members below call the private constructor; elsewhere, making a
    // ScreenName from a text is a compile error.
    friend struct Screen;
    // Probe screens of the tests (tests/support).
    friend struct TestScreen;
    // The text must outlive every copy of the name, as only a pointer and a length are kept; the
    // string literals below do. Being explicit, the constructor keeps a bare literal from turning
    // into a name by itself, even inside the friends.
    constexpr explicit ScreenName(const char* text) : text_(text) {}

    // Read one byte per character, so a literal with a letter outside ASCII, stored as UTF-8,
    // would come out as several wrong characters. The names below are plain ASCII.
    QLatin1StringView text_;
};

// Each constant's text repeats its identifier. The compiler rejects a repeated identifier but not
// a repeated text: a line copied with only its identifier changed still builds, and the two names
// then compare equal. Static constexpr members are implicitly inline, so many sources can include
// the header and share one definition. The order is by character code, capitals before small
// letters.
struct Screen {
    static constexpr ScreenName AddDietAdvice{"AddDietAdvice"};
    static constexpr ScreenName AdmissionTransferRequestScreen{"AdmissionTransferRequestScreen"};
    // Has a small "f" in both identifier and text; a lookup for "AppNotFound" would not find it,
    // since the comparison heeds case.
    static constexpr ScreenName AppNotfound{"AppNotfound"};
    static constexpr ScreenName AppointmentDashboardScreen{"AppointmentDashboardScreen"};
    static constexpr ScreenName AppointmentScreen{"AppointmentScreen"};
    static constexpr ScreenName AppointmentServiceScreen{"AppointmentServiceScreen"};
    static constexpr ScreenName BillingPaymentDetailUserScreen{"BillingPaymentDetailUserScreen"};
    static constexpr ScreenName BloodAdverseReactionScreen{"BloodAdverseReactionScreen"};
    static constexpr ScreenName BloodBagCancellationScreen{"BloodBagCancellationScreen"};
    static constexpr ScreenName BloodCampsScreen{"BloodCampsScreen"};
    static constexpr ScreenName BloodCrossMatchScreen{"BloodCrossMatchScreen"};
    static constexpr ScreenName BloodDonationListScreen{"BloodDonationListScreen"};
    static constexpr ScreenName BloodDonorListScreen{"BloodDonorListScreen"};
    static constexpr ScreenName BloodOrdersScreen{"BloodOrdersScreen"};
    static constexpr ScreenName BloodRequestScreen{"BloodRequestScreen"};
    static constexpr ScreenName BloodStockScreen{"BloodStockScreen"};
    // Has "CU" before "List", unlike PediatricIntensiveList and SurgicalTraumaIntensiveList, so
    // its text cannot be derived from the pattern of those two.
    static constexpr ScreenName CardiacIntensiveCUList{"CardiacIntensiveCUList"};
    static constexpr ScreenName CarePlanDetailsScreen{"CarePlanDetailsScreen"};
    static constexpr ScreenName ConsentForm{"ConsentForm"};
    static constexpr ScreenName CreateAppointmentPackageScreen{"CreateAppointmentPackageScreen"};
    static constexpr ScreenName CreateNewPassword{"CreateNewPassword"};
    static constexpr ScreenName CreateProfileDrawer{"CreateProfileDrawer"};
    static constexpr ScreenName CreditNotesScreen{"CreditNotesScreen"};
    static constexpr ScreenName DayServiceFormTemplateScreen{"DayServiceFormTemplateScreen"};
    static constexpr ScreenName DayServicePatientDetailScreen{"DayServicePatientDetailScreen"};
    static constexpr ScreenName DayServicePatientListScreen{"DayServicePatientListScreen"};
    static constexpr ScreenName DayServiceQueueScreen{"DayServiceQueueScreen"};
    static constexpr ScreenName DayServiceScreen{"DayServiceScreen"};
    static constexpr ScreenName DialysisAppointment{"DialysisAppointment"};
    static constexpr ScreenName DialysisDashboardScreen{"DialysisDashboardScreen"};
    static constexpr ScreenName DialysisExamination{"DialysisExamination"};
    static constexpr ScreenName DialysisPatient{"DialysisPatient"};
    static constexpr ScreenName DialysisSession{"DialysisSession"};
    static constexpr ScreenName DietAdminScreen{"DietAdminScreen"};
    static constexpr ScreenName DietAdviceList{"DietAdviceList"};
    static constexpr ScreenName DietCalendar{"DietCalendar"};
    static constexpr ScreenName DietRoom{"DietRoom"};
    static constexpr ScreenName DiscussScreen{"DiscussScreen"};
    static constexpr ScreenName DivavEduvDashboard{"DivavEduvDashboard"};
    static constexpr ScreenName DonorExamineListScreen{"DonorExamineListScreen"};
    static constexpr ScreenName DutyRosterScreen{"DutyRosterScreen"};
    static constexpr ScreenName EBarimtListScreen{"EBarimtListScreen"};
    // By character code "R" (82) comes before "d" (100), so EMR stands before EMdPatientList, and
    // both before EmergencyDashboardScreen, whose second letter is small.
    static constexpr ScreenName EMR{"EMR"};
    static constexpr ScreenName EMdPatientList{"EMdPatientList"};
    static constexpr ScreenName EmergencyDashboardScreen{"EmergencyDashboardScreen"};
    static constexpr ScreenName EmergencyDischargedScreen{"EmergencyDischargedScreen"};
    static constexpr ScreenName EmergencyQueueScreen{"EmergencyQueueScreen"};
    // Starts with "Emr", not "EMR", so a case-sensitive search for the names beginning with "EMR"
    // does not include it.
    static constexpr ScreenName EmrOrderList{"EmrOrderList"};
    static constexpr ScreenName EnrolledPatientListScreen{"EnrolledPatientListScreen"};
    static constexpr ScreenName EpisodeDetailsScreen{"EpisodeDetailsScreen"};
    static constexpr ScreenName EpisodeListScreen{"EpisodeListScreen"};
    static constexpr ScreenName ErBedScreen{"ErBedScreen"};
    static constexpr ScreenName FailedRequestsScreen{"FailedRequestsScreen"};
    static constexpr ScreenName HomeScreen{"HomeScreen"};
    // Has no "Screen" at the end, while IPDAdmissionListScreen does. The suffix is not a rule, so
    // code should take the constant instead of putting the text together.
    static constexpr ScreenName ICUAdmissionList{"ICUAdmissionList"};
    static constexpr ScreenName ICUBedScreen{"ICUBedScreen"};
    static constexpr ScreenName ICUDashboardScreen{"ICUDashboardScreen"};
    static constexpr ScreenName ICUQueueScreen{"ICUQueueScreen"};
    static constexpr ScreenName IPDAdmissionListScreen{"IPDAdmissionListScreen"};
    static constexpr ScreenName IPDBedScreen{"IPDBedScreen"};
    static constexpr ScreenName IPDDashboardScreen{"IPDDashboardScreen"};
    static constexpr ScreenName IPDPatientDetailsScreen{"IPDPatientDetailsScreen"};
    static constexpr ScreenName IPDQueueListScreen{"IPDQueueListScreen"};
    static constexpr ScreenName InvoiceListScreen{"InvoiceListScreen"};
    static constexpr ScreenName LabAdminScreen{"LabAdminScreen"};
    static constexpr ScreenName LabConfirmation{"LabConfirmation"};
    static constexpr ScreenName LabDashboardScreen{"LabDashboardScreen"};
    static constexpr ScreenName LabExamination{"LabExamination"};
    static constexpr ScreenName LabPrint{"LabPrint"};
    static constexpr ScreenName LabProcess{"LabProcess"};
    static constexpr ScreenName LabReportScreen{"LabReportScreen"};
    static constexpr ScreenName LabVisitScreen{"LabVisitScreen"};
    static constexpr ScreenName LoginScreen{"LoginScreen"};
    static constexpr ScreenName LoginWelcomeScreen{"LoginWelcomeScreen"};
    static constexpr ScreenName MainDashboardScreen{"MainDashboardScreen"};
    static constexpr ScreenName NurseDashboard{"NurseDashboard"};
    static constexpr ScreenName NursingEmrScreen{"NursingEmrScreen"};
    static constexpr ScreenName NursingMedicationsScreen{"NursingMedicationsScreen"};
    static constexpr ScreenName NursingNotesDataScreen{"NursingNotesDataScreen"};
    static constexpr ScreenName NursingPatientsScreen{"NursingPatientsScreen"};
    static constexpr ScreenName NursingScreen{"NursingScreen"};
    static constexpr ScreenName NursingTaskListScreen{"NursingTaskListScreen"};
    static constexpr ScreenName OTDashboardScreen{"OTDashboardScreen"};
    // Precedes OTPlanCalendarScreen because "S" sorts before "l"; OtpCodeScreen, with its small
    // letters, comes only after OrderDetailListScreen.
    static constexpr ScreenName OTPSurgeryListScreen{"OTPSurgeryListScreen"};
    static constexpr ScreenName OTPlanCalendarScreen{"OTPlanCalendarScreen"};
    static constexpr ScreenName OTReceptionScreen{"OTReceptionScreen"};
    static constexpr ScreenName OTRoomStatusScreen{"OTRoomStatusScreen"};
    static constexpr ScreenName OTSurgeryQueueScreen{"OTSurgeryQueueScreen"};
    static constexpr ScreenName OTSurgeryScheduleScreen{"OTSurgeryScheduleScreen"};
    static constexpr ScreenName OrderDetailListScreen{"OrderDetailListScreen"};
    static constexpr ScreenName OtpCodeScreen{"OtpCodeScreen"};
    static constexpr ScreenName OvertimeListScreen{"OvertimeListScreen"};
    static constexpr ScreenName PatientAnswer{"PatientAnswer"};
    static constexpr ScreenName PatientCreateWithAppointmentScreen{"PatientCreateWithAppointmentScreen"};
    static constexpr ScreenName PatientManagement{"PatientManagement"};
    static constexpr ScreenName PatientPaymentInfo{"PatientPaymentInfo"};
    // Ends in the plural "Lists", where PaymentOrderPaidList has the singular; they are two
    // separate names.
    static constexpr ScreenName PatientPaymentPaidLists{"PatientPaymentPaidLists"};
    static constexpr ScreenName PatientProfile{"PatientProfile"};
    // This text is also the beginning of PatientSearchOrder's, so a lookup has to compare whole
    // texts; a prefix test would take one for the other.
    static constexpr ScreenName PatientSearch{"PatientSearch"};
    static constexpr ScreenName PatientSearchOrder{"PatientSearchOrder"};
    static constexpr ScreenName PaymentDashboard{"PaymentDashboard"};
    static constexpr ScreenName PaymentInvoiceList{"PaymentInvoiceList"};
    static constexpr ScreenName PaymentMain{"PaymentMain"};
    static constexpr ScreenName PaymentOrderDetailScreen{"PaymentOrderDetailScreen"};
    static constexpr ScreenName PaymentOrderPaidList{"PaymentOrderPaidList"};
    static constexpr ScreenName PaymentScreen{"PaymentScreen"};
    static constexpr ScreenName PediatricIntensiveList{"PediatricIntensiveList"};
    static constexpr ScreenName PharmacyDashboardScreen{"PharmacyDashboardScreen"};
    static constexpr ScreenName PharmacyItemsScreen{"PharmacyItemsScreen"};
    static constexpr ScreenName PharmacyOrderDetailsScreen{"PharmacyOrderDetailsScreen"};
    static constexpr ScreenName PharmacyOrdersScreen{"PharmacyOrdersScreen"};
    static constexpr ScreenName PharmacyPrescriptionsScreen{"PharmacyPrescriptionsScreen"};
    static constexpr ScreenName PharmacySideEffectsScreen{"PharmacySideEffectsScreen"};
    static constexpr ScreenName PharmacyUtilsOrderScreen{"PharmacyUtilsOrderScreen"};
    static constexpr ScreenName PhysioTherapyAppointmentScreen{"PhysioTherapyAppointmentScreen"};
    static constexpr ScreenName PhysioTherapyDashboardScreen{"PhysioTherapyDashboardScreen"};
    static constexpr ScreenName PhysioTherapyFinishedPatientScreen{"PhysioTherapyFinishedPatientScreen"};
    static constexpr ScreenName PhysioTherapyPatientDetailsScreen{"PhysioTherapyPatientDetailsScreen"};
    static constexpr ScreenName PhysioTherapyPatientListScreen{"PhysioTherapyPatientListScreen"};
    static constexpr ScreenName PractitionerProfileScreen{"PractitionerProfileScreen"};
    static constexpr ScreenName PreventiveImmunizationProfile{"PreventiveImmunizationProfile"};
    static constexpr ScreenName PreventiveReportScreen{"PreventiveReportScreen"};
    static constexpr ScreenName PreventiveScreen{"PreventiveScreen"};
    static constexpr ScreenName ProductSaleScreen{"ProductSaleScreen"};
    static constexpr ScreenName RadiologyDashboardScreen{"RadiologyDashboardScreen"};
    static constexpr ScreenName RadiologyOrderListScreen{"RadiologyOrderListScreen"};
    static constexpr ScreenName RadiologyServicesScreen{"RadiologyServicesScreen"};
    static constexpr ScreenName ReceptionDetailScreen{"ReceptionDetailScreen"};
    static constexpr ScreenName ReceptionQueueListScreen{"ReceptionQueueListScreen"};
    static constexpr ScreenName ReceptionScreen{"ReceptionScreen"};
    // The spelling "Crete" is part of the text that saved data holds. Renaming only the identifier
    // would leave that data matching; changing the text would make it compare unequal to what was
    // saved.
    static constexpr ScreenName ReceptionVisitCreteScreen{"ReceptionVisitCreteScreen"};
    static constexpr ScreenName RecoverScreen{"RecoverScreen"};
    static constexpr ScreenName RefundRequestDetailScreen{"RefundRequestDetailScreen"};
    static constexpr ScreenName RefundRequestsScreen{"RefundRequestsScreen"};
    static constexpr ScreenName ReportAmbulatoryListScreen{"ReportAmbulatoryListScreen"};
    static constexpr ScreenName ReportDashboardScreen{"ReportDashboardScreen"};
    // Spelled "Emd" here but "EMd" in EMdPatientList, so a case-sensitive search for one form
    // misses the other.
    static constexpr ScreenName ReportEmdListScreen{"ReportEmdListScreen"};
    static constexpr ScreenName ReportIpdListScreen{"ReportIpdListScreen"};
    static constexpr ScreenName ResourceScreen{"ResourceScreen"};
    static constexpr ScreenName RouterErrorPage{"RouterErrorPage"};
    static constexpr ScreenName SampleCollectionScreen{"SampleCollectionScreen"};
    static constexpr ScreenName ShiftListScreen{"ShiftListScreen"};
    // A screen name, not a path: the router's default start "/splash" is a separate string, and
    // changing either one leaves the other as it is.
    static constexpr ScreenName SplashScreen{"SplashScreen"};
    static constexpr ScreenName SurgicalTraumaIntensiveList{"SurgicalTraumaIntensiveList"};
    static constexpr ScreenName TextSamplesScreen{"TextSamplesScreen"};
    static constexpr ScreenName VaccineDetails{"VaccineDetails"};
    static constexpr ScreenName VaccineEnroll{"VaccineEnroll"};
    static constexpr ScreenName WalletTabScreen{"WalletTabScreen"};
};

} // namespace his
