/*
 * Maps each path of the app to a builder that turns the router's state into a page description:
 * screen, arguments, transition kind, key and a fresh flag. Small helpers make the nodes; routes
 * with arguments fill a struct from the query, the path or the extra value, and writeRouteArgs
 * puts it into the page's map. The sidebar branches are built once and kept, and rtBuildRoutes
 * adds the routes that stand beside them. appRoutes gives that tree to the running app, while
 * routeScreens walks the same tree with bare states, so a builder has to work when its parameters
 * are absent.
 */
#include "core/app/route_table.h"

#include <QSet>

#include "core/app/app_provider.h"
#include "core/app/route_args.h"
#include "core/app/screen_names.h"

namespace his::routes {

namespace {

using RtBuild = std::function<PageSpec(const RouterState&)>;

// The returned builder ignores the router's state, so a query or extra value on such a route does
// not reach the screen's arguments. The page has no key and is not fresh.
RtBuild rtConst(ScreenName screen, PageKind kind) {
    return [screen, kind](const RouterState&) { return PageSpec{screen, {}, kind, std::nullopt, false}; };
}

// A child's path is written without a leading slash when it continues the parent's, as "details"
// under "/appointment".
RouteNode rtStd(const QString& path, ScreenName screen, std::vector<RouteNode> children = {}) {
    return RouteNode{path, rtConst(screen, PageKind::standard), std::move(children)};
}

RouteNode rtSlide(const QString& path, ScreenName screen, std::vector<RouteNode> children = {}) {
    return RouteNode{path, rtConst(screen, PageKind::slide), std::move(children)};
}

RouteNode rtArgs(const QString& path, RtBuild build) { return RouteNode{path, std::move(build), {}}; }

// A missing parameter and one given without text both come out as empty text. This serves the
// plain QString members, which must hold some value; optional members take queryValue directly, so
// that absence is kept.
QString rtTextOrEmpty(const RouterState& st, const QString& name) {
    return st.queryValue(name).value_or(QStringLiteral(""));
}

// Gives nothing for a missing text, for text that is not wholly a decimal number, and for a value
// outside 64 bits. " 42 " gives 42, "-3" gives -3, "42a" and "0x10" give nothing. Callers choose
// their own fallback.
std::optional<qint64> rtWholeNumber(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// The accepted record kinds. The spelling matters, because the text that matched is itself handed
// to the screen as the kind.
const QStringList& rtEmrTypes() {
    static const QStringList names = {QStringLiteral("outpatient"), QStringLiteral("ipd"),
                                      QStringLiteral("emergency"),  QStringLiteral("icu"),
                                      QStringLiteral("ot"),         QStringLiteral("radiology")};
    return names;
}

// The record kind whose name equals the text; outpatient for anything else.
QString rtEmrTypeOrOutpatient(const std::optional<QString>& text) {
    // The comparison is case sensitive: "icu" is kept, while "ICU", an empty text and an absent
    // one all end as "outpatient".
    if (text && rtEmrTypes().contains(*text)) return *text;
    return QStringLiteral("outpatient");
}

// A page without arguments.
PageSpec rtPage(ScreenName screen, PageKind kind = PageKind::standard, std::optional<QString> key = std::nullopt,
                bool fresh = false) {
    return PageSpec{screen, {}, kind, std::move(key), fresh};
}

// A page whose arguments are the route's struct, written by its field list.
template <class Args>
PageSpec rtSpec(ScreenName screen, const Args& args, PageKind kind = PageKind::standard,
                std::optional<QString> key = std::nullopt, bool fresh = false) {
    // rtPage fills everything except the arguments, which are then written from the struct. The
    // struct's own field list decides the names in the map, so the builders below never spell
    // those names themselves.
    PageSpec spec = rtPage(screen, kind, std::move(key), fresh);
    spec.args = writeRouteArgs(args);
    return spec;
}

// Reads the whole clinical record address from the query. The two ids and the kind always get a
// value, falling back to empty text or outpatient; the other ids stay absent when the query lacks
// them.
PageSpec rtEmrHome(const RouterState& st) {
    EmrRouteArgs a;
    a.visitId = rtTextOrEmpty(st, QStringLiteral("visitId"));
    a.patientId = rtTextOrEmpty(st, QStringLiteral("patientId"));
    // The fallback "opd" is not among the names in rtEmrTypes, so a missing kind passes through it
    // and comes out as "outpatient", the same as an unknown one.
    a.emrType = rtEmrTypeOrOutpatient(st.queryValue(QStringLiteral("emrType")).value_or(QStringLiteral("opd")));
    a.speciality = st.queryValue(QStringLiteral("speciality"));
    a.specialityId = st.queryValue(QStringLiteral("specialityId"));
    a.admissionId = st.queryValue(QStringLiteral("admissionId"));
    a.parentVisitId = st.queryValue(QStringLiteral("parentVisitId"));
    a.studyId = st.queryValue(QStringLiteral("studyId"));
    const QString emd = st.queryValue(QStringLiteral("emd")).value_or(QStringLiteral("false"));
    // A missing flag was turned into "false" above and is therefore written as false. Only a text
    // that is neither "true" nor "false", such as "1", leaves the argument absent.
    if (emd == u"true" || emd == u"false") a.emd = emd == u"true";
    // The question mark is added even when the query is empty, so a bare "/emr-home" is kept as
    // "/emr-home?".
    a.navigationPath = st.path + u'?' + st.query;
    a.handedDown = false;
    a.recordTable = true;
    // The speciality is part of the key, so one visit opened under two specialities gives two
    // different keys: visit "12" with "eye" gives "12eye", and without a speciality "12". The key
    // is set even when both are missing; it is then empty text.
    return rtSpec(Screen::EMR, a, PageKind::standard, a.visitId + a.speciality.value_or(QString()));
}

// An absent type goes straight to the outpatient fallback. The visit id alone is the key, so a
// change of type for the same visit keeps the key.
PageSpec rtNursingMain(const RouterState& st) {
    NursingRouteArgs a;
    a.visitId = rtTextOrEmpty(st, QStringLiteral("visitId"));
    a.type = rtEmrTypeOrOutpatient(st.queryValue(QStringLiteral("type")));
    a.header = false;
    return rtSpec(Screen::NursingScreen, a, PageKind::standard, a.visitId);
}

// A missing id and an unreadable one differ here: the first is read as 0, the second stays absent.
PageSpec rtInvoiceList(const RouterState& st) {
    InvoiceListArgs a;
    // The default is put in before parsing, so it covers only a missing parameter. "id=42" gives
    // 42 and key "42", no id gives 0 and key "0", and "id=abc" gives no id and an empty key.
    a.id = rtWholeNumber(st.queryValue(QStringLiteral("id")).value_or(QStringLiteral("0")));
    a.patientId = st.queryValue(QStringLiteral("patientId"));
    a.visitId = st.queryValue(QStringLiteral("visitId"));
    return rtSpec(Screen::InvoiceListScreen, a, PageKind::standard,
                  a.id ? QString::number(*a.id) : QString());
}

PageSpec rtBillingDetails(const RouterState& st) {
    BillingDetailsArgs a;
    // The id is required in this struct, so the fallback comes after parsing and covers both
    // cases: a missing id and "abc" each give 0, with the key "0".
    a.id = rtWholeNumber(st.queryValue(QStringLiteral("id"))).value_or(0);
    a.patientId = st.queryValue(QStringLiteral("patientId"));
    a.visitId = st.queryValue(QStringLiteral("visitId"));
    a.paymentType = st.queryValue(QStringLiteral("paymentType"));
    return rtSpec(Screen::PaymentMain, a, PageKind::slide, QString::number(a.id));
}

// The flag comes from the extra value rather than the query, so opening the route by its path
// alone gives false.
PageSpec rtRegisterPatient(const RouterState& st) {
    RegisterPatientArgs a;
    // The exact type is tested before the map is read; an extra value of another kind leaves the
    // flag false.
    if (st.extra.typeId() == QMetaType::QVariantMap) {
        const QVariant v = st.extra.toMap().value(QStringLiteral("setToAppProvider"));
        // The value must really be a bool. QVariant would also convert a text "true" or the number
        // 1, and the type test keeps those from switching the flag on. A missing entry yields an
        // invalid value and so false as well.
        a.setToAppProvider = v.typeId() == QMetaType::Bool && v.toBool();
    }
    return rtSpec(Screen::CreateProfileDrawer, a);
}

// Only a real text counts. A number would convert through toString, but here it gives empty text,
// which lets the caller fall back to the path.
QString rtExtraText(const QVariant& extra) {
    return extra.typeId() == QMetaType::QString ? extra.toString() : QString();
}

// The page gets no key. Without an id in the path, the argument is empty text rather than absent.
PageSpec rtIdFromPath(ScreenName screen, const RouterState& st) {
    return rtSpec(screen, RecordIdArgs{st.pathValue(QStringLiteral("id")).value_or(QStringLiteral(""))});
}

// With `keyed` set, a missing id still gives a key, the empty text; without it there is no key at
// all.
PageSpec rtIdFromQuery(ScreenName screen, const RouterState& st, PageKind kind, bool keyed) {
    const RecordIdArgs a{rtTextOrEmpty(st, QStringLiteral("id"))};
    return rtSpec(screen, a, kind, keyed ? std::optional<QString>(a.id) : std::nullopt);
}

// Builds the branches in order. A branch's index is its position in this list, and the numbers at
// the line ends count it from 0, so inserting or removing a `one` shifts every later index.
std::vector<ShellBranch> rtBuildBranches() {
    using K = PageKind;
    std::vector<std::vector<RouteNode>> b;
    // `one` opens a new branch with its first route, and `add` puts a further route into the
    // branch opened last. Hence an `add` has to follow the `one` it belongs to, and nothing may be
    // added before the first `one`.
    auto one = [&b](RouteNode n) { b.push_back({}); b.back().push_back(std::move(n)); };
    auto add = [&b](RouteNode n) { b.back().push_back(std::move(n)); };

    one(rtStd("/dashboard", Screen::MainDashboardScreen));                                       // 0
    one(rtStd("/appointment", Screen::AppointmentScreen,
              {rtStd("details", Screen::AppointmentServiceScreen),
               rtStd("services", Screen::AppointmentServiceScreen)}));
    one(rtStd("/appointment-dashboard", Screen::AppointmentDashboardScreen));
    one(rtStd("/search_profile", Screen::PatientSearch));
    one(rtStd("/patient-management", Screen::PatientManagement));
    // The children resolve to "/billing/paymentDashboard", "/billing/payment" and so on; the first
    // shows the same screen as the parent.
    one(rtSlide("/billing", Screen::PaymentDashboard,                                            // 5
                {rtSlide("paymentDashboard", Screen::PaymentDashboard), rtSlide("payment", Screen::PaymentScreen),
                 rtSlide("billingPaymentDetailUserScreen", Screen::BillingPaymentDetailUserScreen)}));
    one(rtArgs("/patientPaymentInfo", [](const RouterState& st) {
        // The optional is passed through unchanged, so the screen can tell a missing id from one
        // that was given.
        return rtSpec(Screen::PatientPaymentInfo, OptionalRecordIdArgs{st.queryValue(QStringLiteral("id"))},
                      K::slide);
    }));
    // Joins the branch of "/patientPaymentInfo" and takes no index of its own.
    add(rtSlide("/patientInvoiceList", Screen::PaymentInvoiceList));
    one(rtSlide("/billing-list", Screen::OrderDetailListScreen));
    one(rtSlide("/billing-paid-list", Screen::PatientPaymentPaidLists));
    one(rtSlide("/emd-patient-list", Screen::EMdPatientList));
    one(rtSlide("/paid-payment-order-list", Screen::PaymentOrderPaidList));                    // 10
    add(rtArgs("/payment-order-detail/:id", [](const RouterState& st) {
        // The list hands the id over as the extra value; a link or a restored tab has it in the path.
        QString id = rtExtraText(st.extra);
        if (id.isEmpty()) id = st.pathValue(QStringLiteral("id")).value_or(QStringLiteral(""));
        const RecordIdArgs a{id};
        // The key is taken after the id is settled, so the same order has the same key whether it
        // was opened from the list or by a link.
        return rtSpec(Screen::PaymentOrderDetailScreen, a, K::standard, a.id);
    }));
    one(rtSlide("/ebarimtList", Screen::EBarimtListScreen));
    one(rtSlide("/refund-requests", Screen::RefundRequestsScreen));
    add(rtArgs("/refund-request/:id", [](const RouterState& st) {
        // Read from the path like rtIdFromPath does, but written out here because this page also
        // uses the id as its key.
        const RecordIdArgs a{st.pathValue(QStringLiteral("id")).value_or(QStringLiteral(""))};
        return rtSpec(Screen::RefundRequestDetailScreen, a, K::standard, a.id);
    }));
    one(rtStd("/outpatient", Screen::EmrOrderList));
    add(rtStd("/patient-answer", Screen::PatientAnswer));
    one(rtArgs("/emr-home", rtEmrHome));
    one(rtArgs("/nursing-main", rtNursingMain));                                           // 15
    one(rtStd("/nursing-patient-detail", Screen::NursingEmrScreen));
    one(rtSlide("/nursing-dashboard", Screen::NurseDashboard));
    one(rtSlide("/nursing-notes-data", Screen::NursingNotesDataScreen));
    one(rtSlide("/nursing-medications", Screen::NursingMedicationsScreen));
    one(rtSlide("/nursing-duty-roster", Screen::DutyRosterScreen));                             // 20
    one(rtSlide("/nursing-shift-list", Screen::ShiftListScreen));
    one(rtSlide("/nursing-task-list", Screen::NursingTaskListScreen));
    one(rtSlide("/nursing-over-time-list", Screen::OvertimeListScreen));
    one(rtSlide("/nursing-patients", Screen::NursingPatientsScreen));
    one(rtSlide("/emergency-triage-queue", Screen::EmergencyQueueScreen));                      // 25
    one(rtStd("/emergency-triage", Screen::EmergencyDashboardScreen));
    one(rtStd("/emergency-discharged", Screen::EmergencyDischargedScreen));
    one(rtStd("/bed-ipd", Screen::IPDBedScreen));
    one(rtStd("/bed-ot", Screen::OTRoomStatusScreen));
    one(rtStd("/bed-er", Screen::ErBedScreen));                                                  // 30
    one(rtStd("/bed-icu", Screen::ICUBedScreen));
    one(rtStd("/ot-dashboard", Screen::OTDashboardScreen));
    one(rtArgs("/ot-plan-calendar", [](const RouterState& st) {
        SurgeryPlanArgs a;
        // An extra value that is not text leaves both the argument and the key absent, since the
        // same optional serves as both.
        if (st.extra.typeId() == QMetaType::QString) a.surgeryId = st.extra.toString();
        return rtSpec(Screen::OTPlanCalendarScreen, a, K::standard, a.surgeryId);
    }));
    one(rtStd("/ot-plan-list", Screen::OTPSurgeryListScreen));
    one(rtStd("/ot-surgery-queue", Screen::OTSurgeryQueueScreen));                              // 35
    one(rtStd("/ot-schedule-surgery", Screen::OTSurgeryScheduleScreen));
    one(rtStd("/preventive", Screen::PreventiveScreen));
    // These three have full paths and belong to the "/preventive" branch, although their paths
    // begin like "/enrolled-patients", which has its own branch further down.
    add(rtStd("/enrolled-patients/enrolled-vaccinated", Screen::VaccineEnroll));
    add(rtStd("/enrolled-patients/enrolled-vaccinatedDetail", Screen::VaccineDetails));
    add(rtStd("/enrolled-patients/enrolled-immunization-profile", Screen::PreventiveImmunizationProfile));
    one(rtStd("/preventive-report", Screen::PreventiveReportScreen));
    one(rtSlide("/enrolled-patients", Screen::EnrolledPatientListScreen,
                {rtSlide("create-program", Screen::CreateAppointmentPackageScreen)}));
    one(rtArgs("/preventive-episode-details", [](const RouterState& st) {                 // 40
        return rtIdFromQuery(Screen::EpisodeDetailsScreen, st, K::slide, true);
    }));
    one(rtStd("/blood-bank-dashboard", Screen::DivavEduvDashboard));
    one(rtSlide("/blood-donor-list", Screen::BloodDonorListScreen));
    one(rtSlide("/cross-match", Screen::BloodCrossMatchScreen));
    one(rtSlide("/camps", Screen::BloodCampsScreen));
    one(rtSlide("/blood-requests", Screen::BloodRequestScreen));                                // 45
    one(rtSlide("/blood-stock", Screen::BloodStockScreen));
    one(rtSlide("/blood-examine", Screen::DonorExamineListScreen));
    one(rtSlide("/resource-allocation", Screen::ResourceScreen));
    one(rtSlide("/adverse-reaction-list", Screen::BloodAdverseReactionScreen));
    one(rtSlide("/bag-cancel", Screen::BloodBagCancellationScreen));                            // 50
    one(rtSlide("/blood-order", Screen::BloodOrdersScreen));
    one(rtSlide("/sample-collection", Screen::SampleCollectionScreen));
    one(rtSlide("/blood-donation", Screen::BloodDonationListScreen));
    one(rtStd("/dayService", Screen::DayServiceScreen));
    add(rtArgs("/day-service-patient-detail", [](const RouterState& st) {
        DayServiceDetailArgs a;
        // The value is passed on with whatever type it has; the receiving screen has to check its
        // shape. Without an extra value the argument is left out.
        if (st.extra.isValid()) a.queue = st.extra;
        return rtSpec(Screen::DayServicePatientDetailScreen, a, K::none);
    }));
    one(rtStd("/day-service-patient-queue", Screen::DayServiceQueueScreen));                   // 55
    one(rtStd("/day-service-patient-list", Screen::DayServicePatientListScreen));
    one(rtStd("/day-service-consent-form", Screen::DayServiceFormTemplateScreen));
    one(rtStd("/idp-dashboard", Screen::IPDDashboardScreen));
    add(rtArgs("/idp-details", [](const RouterState& st) {
        // Spelled out instead of using rtIdFromQuery, which cannot set the fresh flag. There is no
        // key here.
        return rtSpec(Screen::IPDPatientDetailsScreen, RecordIdArgs{rtTextOrEmpty(st, QStringLiteral("id"))},
                      K::standard, std::nullopt, true);
    }));
    // This route and the next open one screen and differ only in the status written here, which
    // the query cannot change.
    one(rtArgs("/idp-admitted-list", [](const RouterState&) {
        return rtSpec(Screen::IPDAdmissionListScreen, AdmissionListArgs{QStringLiteral("ADMITTED")});
    }));
    one(rtArgs("/idp-admitted-discharged", [](const RouterState&) {                       // 60
        return rtSpec(Screen::IPDAdmissionListScreen, AdmissionListArgs{QStringLiteral("DISCHARGED")});
    }));
    // Shares its screen with "/icu-request" below; the ward kind is what tells the two apart.
    one(rtArgs("/idp-requests", [](const RouterState&) {
        return rtSpec(Screen::AdmissionTransferRequestScreen, TransferRequestArgs{QStringLiteral("IPD")});
    }));
    one(rtStd("/idp-queue-list", Screen::IPDQueueListScreen));
    one(rtStd("/physio-therapy-dashboard", Screen::PhysioTherapyDashboardScreen));
    add(rtStd("/physio-therapy-patient-details", Screen::PhysioTherapyPatientDetailsScreen));
    one(rtStd("/physio-therapy-finished-patient-list", Screen::PhysioTherapyFinishedPatientScreen));
    one(rtArgs("/physio-therapy-appointment", [](const RouterState& st) {                 // 65
        PhysioAppointmentArgs a;
        // Handled like the day service queue entry: any valid value goes on as it came, and none
        // leaves the plan absent.
        if (st.extra.isValid()) a.plan = st.extra;
        return rtSpec(Screen::PhysioTherapyAppointmentScreen, a);
    }));
    one(rtStd("/physio-therapy-patient-list", Screen::PhysioTherapyPatientListScreen));
    one(rtStd("/patient-search-order", Screen::PatientSearchOrder));
    one(rtStd("/icu-dashboard", Screen::ICUDashboardScreen));
    one(rtStd("/icu-queue", Screen::ICUQueueScreen));
    one(rtStd("/icu-pediatric_intensive", Screen::PediatricIntensiveList));                     // 70
    one(rtStd("/icu-surgical-trauma-intensive-list", Screen::SurgicalTraumaIntensiveList));
    one(rtStd("/icu-cardiac-intensive-list", Screen::CardiacIntensiveCUList));
    one(rtArgs("/icu-request", [](const RouterState&) {
        return rtSpec(Screen::AdmissionTransferRequestScreen, TransferRequestArgs{QStringLiteral("ICU")});
    }));
    one(rtStd("/icu-admission-list", Screen::ICUAdmissionList));
    one(rtStd("/dialysis", Screen::DialysisDashboardScreen));                                    // 75
    add(rtStd("/dialysis/appointment", Screen::DialysisAppointment));
    one(rtStd("/dialysis/examination", Screen::DialysisExamination));
    one(rtStd("/dialysis/session", Screen::DialysisSession));
    one(rtStd("/dialysis/patient", Screen::DialysisPatient));
    one(rtStd("/diet/calendar", Screen::DietCalendar));
    one(rtStd("/diet/dietRoom", Screen::DietRoom));                                              // 80
    one(rtStd("/diet/addDietAdvice", Screen::AddDietAdvice));
    one(rtStd("/diet/adviceList", Screen::DietAdviceList));
    one(rtStd("/diet/dietSettings", Screen::DietAdminScreen));
    one(rtArgs("/register-patient", rtRegisterPatient));
    one(rtArgs("/dummy", [](const RouterState&) {                                          // 85
        return rtSpec(Screen::AppNotfound,
                      NotFoundPageArgs{QStringLiteral("assets/svg/common/not_found.svg"), 200, 200});
    }));
    // This route and the next belong to the "/dummy" branch, being added after it. Moving them
    // past another `one` would change their branch.
    add(rtArgs("/patient-profile/:id",
               [](const RouterState& st) { return rtIdFromPath(Screen::PatientProfile, st); }));
    add(rtArgs("/pharmacy-order-details/:id",
               [](const RouterState& st) { return rtIdFromPath(Screen::PharmacyOrderDetailsScreen, st); }));
    one(rtStd("/pharmacy-dashboard", Screen::PharmacyDashboardScreen));
    // The id comes from the query here and is also the key. The form with the id in the path,
    // above, shows the same screen from a different branch and without a key.
    one(rtArgs("/pharmacy-order-details", [](const RouterState& st) {
        return rtIdFromQuery(Screen::PharmacyOrderDetailsScreen, st, K::standard, true);
    }));
    one(rtStd("/pharmacy-utils-order", Screen::PharmacyUtilsOrderScreen));
    one(rtStd("/pharmacy-orders", Screen::PharmacyOrdersScreen));
    one(rtStd("/pharmacy-side-effect", Screen::PharmacySideEffectsScreen));                     // 90
    one(rtStd("/pharmacy-prescriptions", Screen::PharmacyPrescriptionsScreen));
    one(rtStd("/pharmacy-items", Screen::PharmacyItemsScreen));
    one(rtStd("/consentForm", Screen::ConsentForm));
    one(rtStd("/lab/dashboard", Screen::LabDashboardScreen));
    one(rtStd("/lab/visit", Screen::LabVisitScreen));                                            // 95
    one(rtStd("/lab/process", Screen::LabProcess));
    one(rtStd("/lab/examination", Screen::LabExamination));
    one(rtStd("/lab/confirmation", Screen::LabConfirmation));
    one(rtStd("/lab/print", Screen::LabPrint));
    one(rtStd("/lab/labAdmin", Screen::LabAdminScreen));                                         // 100
    one(rtStd("/lab/report", Screen::LabReportScreen));
    one(rtStd("/radiology-list", Screen::RadiologyOrderListScreen));
    one(rtStd("/radiology-services", Screen::RadiologyServicesScreen));
    one(rtStd("/radiology-dashboard", Screen::RadiologyDashboardScreen));
    one(rtStd("/reception", Screen::ReceptionScreen));                                           // 105
    one(rtArgs("/invoice-list", rtInvoiceList));
    one(rtStd("/credit-notes", Screen::CreditNotesScreen));
    one(rtArgs("/visitDetail", [](const RouterState& st) {
        // A missing visit id gives an empty argument and an empty key, not absent ones.
        const VisitDetailArgs a{rtTextOrEmpty(st, QStringLiteral("visitId"))};
        return rtSpec(Screen::ReceptionDetailScreen, a, K::standard, a.visitId);
    }));
    one(rtArgs("/reception-queue-list", [](const RouterState&) {
        // Goes through rtPage directly because rtStd offers no way to set the fresh flag.
        return rtPage(Screen::ReceptionQueueListScreen, K::standard, std::nullopt, true);
    }));
    one(rtStd("/visit-create", Screen::ReceptionVisitCreteScreen));                             // 110
    // A branch of its own with a full path, not a child of the "/billing" branch.
    one(rtArgs("/billing/billing_details", rtBillingDetails));
    one(rtSlide("/failed-request", Screen::FailedRequestsScreen));
    one(rtSlide("/practitioner-profile", Screen::PractitionerProfileScreen));
    one(rtSlide("/discuss", Screen::DiscussScreen));
    one(rtSlide("/episode-list", Screen::EpisodeListScreen));                                   // 115
    one(rtSlide("/sales", Screen::ProductSaleScreen));
    one(rtSlide("/quick-appointment", Screen::PatientCreateWithAppointmentScreen));
    one(rtSlide("/report-dashboard", Screen::ReportDashboardScreen));
    one(rtSlide("/report-ambulatory", Screen::ReportAmbulatoryListScreen));
    one(rtSlide("/report-ipd", Screen::ReportIpdListScreen));                                   // 120
    one(rtSlide("/report-emd-list", Screen::ReportEmdListScreen));
    one(rtArgs("/care-plan-details", [](const RouterState& st) {
        // The speciality goes into the key but not into the arguments. With id "7" and speciality
        // "eye" the screen gets "7" and the key is "7eye"; with no id the argument is absent while
        // the key is still set.
        return rtSpec(Screen::CarePlanDetailsScreen, OptionalRecordIdArgs{st.queryValue(QStringLiteral("id"))},
                      K::standard,
                      rtTextOrEmpty(st, QStringLiteral("id")) + rtTextOrEmpty(st, QStringLiteral("speciality")));
    }));

    // Each route list is moved into its branch in the same order, which keeps the indexes counted
    // above.
    std::vector<ShellBranch> out;
    out.reserve(b.size());
    for (auto& routes : b) out.push_back(ShellBranch{std::move(routes)});
    return out;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Only the
// table is kept: the builders still run anew with the state they are given.
const std::vector<ShellBranch>& sideBarBranches() {
    static const std::vector<ShellBranch> branches = rtBuildBranches();
    return branches;
}

const QStringList& availableRefresh() {
    static const QStringList paths = {
        "/emr-home", "/patient-management", "/search_profile", "/nursing-notes-data",
        "/idp-queue-list", "/idp-admitted-list", "/idp-admitted-discharged", "/idp-requests",
        "/idp-details", "/lab/labAdmin", "/radiology-services", "/pharmacy-side-effect",
        "/pharmacy-items", "/pharmacy-utils-order", "/icu-admission-list", "/icu-queue",
        "/icu-request", "/ot-surgery-queue", "/bed_management", "/emergency-triage",
        "/emergency-triage-queue", "/emergency-discharged", "/quick-appointment", "/visit-create",
        "/enrolled-patients", "/care-plan-details"};
    return paths;
}

// Compares the whole path, so the caller must pass it without a query: "/emr-home" gives true,
// while "/emr-home?visitId=1" and "/enrolled-patients/create-program" give false.
bool hasRefresh(const QString& shortPath) {
    // The set is filled once from the list, so a path added to the list is found here without a
    // second edit.
    static const QSet<QString> set(availableRefresh().cbegin(), availableRefresh().cend());
    return set.contains(shortPath);
}

// "/auth" is tested as a prefix and so covers the sign-in pages beneath it, while "/splash" must
// match exactly. Everything else opens in the frame, unknown paths included.
bool opensInFrame(const QString& path) {
    return !path.startsWith(QLatin1String("/auth")) && path != QLatin1String("/splash");
}

namespace {

// The route tree; without `app` the splash goes on as it does signed out.
RouteConfig rtBuildRoutes(const AppProvider* app) {
    using K = PageKind;
    RouteConfig config;
    // The branches do not depend on the app object, so one kept table serves every configuration
    // built here.
    config.branches = sideBarBranches();
    auto& r = config.routes;
    // The child resolves to "/auth/create_new_password". The other "/auth" pages below are
    // separate routes with full paths, not children of this node.
    r.push_back(RouteNode{"/auth", rtConst(Screen::LoginWelcomeScreen, K::slide),
                          {RouteNode{"create_new_password", [](const RouterState&) {
                                         return rtSpec(Screen::CreateNewPassword,
                                                       NewPasswordArgs{QStringLiteral("")}, K::slide);
                                     }, {}}}});
    r.push_back(rtArgs("/auth/sign_in", [](const RouterState& st) {
        // A missing labelText stays absent, so the screen can tell it from a given one.
        return rtSpec(Screen::LoginScreen, SignInArgs{st.queryValue(QStringLiteral("labelText"))}, K::slide);
    }));
    r.push_back(rtSlide("/auth/otp_screen", Screen::OtpCodeScreen));
    r.push_back(rtSlide("/auth/recovery_pass", Screen::RecoverScreen));
    r.push_back(rtSlide("/auth/welcome_screen", Screen::LoginWelcomeScreen));
    r.push_back(rtSlide("/textsamples", Screen::TextSamplesScreen));
    r.push_back(rtArgs("/reception_list", [](const RouterState&) {
        // The same screen and flags as "/reception-queue-list", but this route stands outside the
        // sidebar branches.
        return rtPage(Screen::ReceptionQueueListScreen, K::standard, std::nullopt, true);
    }));
    r.push_back(rtArgs("/ot-queue", [](const RouterState&) {
        return rtPage(Screen::OTReceptionScreen, K::standard, std::nullopt, true);
    }));
    r.push_back(rtSlide("/wallet", Screen::WalletTabScreen));
    // The lambda keeps the bare pointer and asks for the login state when the page is built, not
    // when the table is. A sign-in after start-up is therefore seen, and the app object has to
    // outlive the configuration.
    r.push_back(rtArgs("/splash", [app](const RouterState&) {
        const SplashArgs a{app && app->loginState() ? QStringLiteral("/dashboard")
                                                    : QStringLiteral("/auth/welcome_screen")};
        return rtSpec(Screen::SplashScreen, a);
    }));
    return config;
}

// Lists each node before its children, depth first, by building its page once. Since every builder
// is called, each node needs a callable one that has no lasting side effects and accepts a state
// without query, path values or extra.
void rtCollectScreens(const std::vector<RouteNode>& nodes, const QString& parent, std::vector<RouteScreen>& out) {
    for (const RouteNode& node : nodes) {
        // A path with a leading slash stands as it is; any other is joined to its parent, so
        // "payment" under "/billing" becomes "/billing/payment".
        const QString path = node.path.startsWith(u'/') ? node.path : parent + u'/' + node.path;
        RouterState state;
        // The pattern itself stands in for a real address, so a parameter stays in the listed path
        // as ":id".
        state.uri = state.path = state.matchedPath = path;
        // A page without a screen name is left out of the list, but its children are still visited
        // below.
        if (const PageSpec spec = node.build(state); !spec.screen.isEmpty()) out.push_back({path, spec.screen});
        rtCollectScreens(node.children, path, out);
    }
}

} // namespace

// The configuration keeps the address of `app` inside the splash builder, so `app` must live as
// long as the configuration or any copy of it.
RouteConfig appRoutes(const AppProvider& app) { return rtBuildRoutes(&app); }

// One entry per route, sidebar branches first, so a screen reached by several routes appears
// several times. No app object is needed: the splash builder checks for null before asking for the
// login state.
std::vector<RouteScreen> routeScreens() {
    const RouteConfig config = rtBuildRoutes(nullptr);
    std::vector<RouteScreen> out;
    for (const ShellBranch& branch : config.branches) rtCollectScreens(branch.routes, QString(), out);
    rtCollectScreens(config.routes, QString(), out);
    return out;
}

} // namespace his::routes
