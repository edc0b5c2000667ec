#include "core/app/route_table.h"

#include <QSet>

#include "core/app/app_provider.h"
#include "core/app/route_args.h"

namespace his::routes {

namespace {

using RtBuild = std::function<PageSpec(const RouterState&)>;

RtBuild rtConst(const QString& screen, PageKind kind) {
    return [screen, kind](const RouterState&) { return PageSpec{screen, {}, kind, std::nullopt, false}; };
}

RouteNode rtStd(const QString& path, const QString& screen, std::vector<RouteNode> children = {}) {
    return RouteNode{path, rtConst(screen, PageKind::standard), std::move(children)};
}

RouteNode rtSlide(const QString& path, const QString& screen, std::vector<RouteNode> children = {}) {
    return RouteNode{path, rtConst(screen, PageKind::slide), std::move(children)};
}

RouteNode rtArgs(const QString& path, RtBuild build) { return RouteNode{path, std::move(build), {}}; }

QString rtTextOrEmpty(const RouterState& st, const QString& name) {
    return st.queryValue(name).value_or(QStringLiteral(""));
}

std::optional<qint64> rtWholeNumber(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

const QStringList& rtEmrTypes() {
    static const QStringList names = {QStringLiteral("outpatient"), QStringLiteral("ipd"),
                                      QStringLiteral("emergency"),  QStringLiteral("icu"),
                                      QStringLiteral("ot"),         QStringLiteral("radiology")};
    return names;
}

// The record kind whose name equals the text; outpatient for anything else.
QString rtEmrTypeOrOutpatient(const std::optional<QString>& text) {
    if (text && rtEmrTypes().contains(*text)) return *text;
    return QStringLiteral("outpatient");
}

// A page without arguments.
PageSpec rtPage(const QString& screen, PageKind kind = PageKind::standard, std::optional<QString> key = std::nullopt,
                bool fresh = false) {
    return PageSpec{screen, {}, kind, std::move(key), fresh};
}

// A page whose arguments are the route's struct, written by its field list.
template <class Args>
PageSpec rtSpec(const QString& screen, const Args& args, PageKind kind = PageKind::standard,
                std::optional<QString> key = std::nullopt, bool fresh = false) {
    PageSpec spec = rtPage(screen, kind, std::move(key), fresh);
    spec.args = writeRouteArgs(args);
    return spec;
}

PageSpec rtEmrHome(const RouterState& st) {
    EmrRouteArgs a;
    a.visitId = rtTextOrEmpty(st, QStringLiteral("visitId"));
    a.patientId = rtTextOrEmpty(st, QStringLiteral("patientId"));
    a.emrType = rtEmrTypeOrOutpatient(st.queryValue(QStringLiteral("emrType")).value_or(QStringLiteral("opd")));
    a.speciality = st.queryValue(QStringLiteral("speciality"));
    a.specialityId = st.queryValue(QStringLiteral("specialityId"));
    a.admissionId = st.queryValue(QStringLiteral("admissionId"));
    a.parentVisitId = st.queryValue(QStringLiteral("parentVisitId"));
    a.studyId = st.queryValue(QStringLiteral("studyId"));
    const QString emd = st.queryValue(QStringLiteral("emd")).value_or(QStringLiteral("false"));
    if (emd == u"true" || emd == u"false") a.emd = emd == u"true";
    a.navigationPath = st.path + u'?' + st.query;
    a.handedDown = false;
    a.recordTable = true;
    return rtSpec(QStringLiteral("EMR"), a, PageKind::standard, a.visitId + a.speciality.value_or(QString()));
}

PageSpec rtNursingMain(const RouterState& st) {
    NursingRouteArgs a;
    a.visitId = rtTextOrEmpty(st, QStringLiteral("visitId"));
    a.type = rtEmrTypeOrOutpatient(st.queryValue(QStringLiteral("type")));
    a.header = false;
    return rtSpec(QStringLiteral("NursingScreen"), a, PageKind::standard, a.visitId);
}

PageSpec rtInvoiceList(const RouterState& st) {
    InvoiceListArgs a;
    a.id = rtWholeNumber(st.queryValue(QStringLiteral("id")).value_or(QStringLiteral("0")));
    a.patientId = st.queryValue(QStringLiteral("patientId"));
    a.visitId = st.queryValue(QStringLiteral("visitId"));
    return rtSpec(QStringLiteral("InvoiceListScreen"), a, PageKind::standard,
                  a.id ? QString::number(*a.id) : QString());
}

PageSpec rtBillingDetails(const RouterState& st) {
    BillingDetailsArgs a;
    a.id = rtWholeNumber(st.queryValue(QStringLiteral("id"))).value_or(0);
    a.patientId = st.queryValue(QStringLiteral("patientId"));
    a.visitId = st.queryValue(QStringLiteral("visitId"));
    a.paymentType = st.queryValue(QStringLiteral("paymentType"));
    return rtSpec(QStringLiteral("PaymentMain"), a, PageKind::slide, QString::number(a.id));
}

PageSpec rtRegisterPatient(const RouterState& st) {
    RegisterPatientArgs a;
    if (st.extra.typeId() == QMetaType::QVariantMap) {
        const QVariant v = st.extra.toMap().value(QStringLiteral("setToAppProvider"));
        a.setToAppProvider = v.typeId() == QMetaType::Bool && v.toBool();
    }
    return rtSpec(QStringLiteral("CreateProfileDrawer"), a);
}

QString rtExtraText(const QVariant& extra) {
    return extra.typeId() == QMetaType::QString ? extra.toString() : QString();
}

PageSpec rtIdFromPath(const QString& screen, const RouterState& st) {
    return rtSpec(screen, RecordIdArgs{st.pathValue(QStringLiteral("id")).value_or(QStringLiteral(""))});
}

PageSpec rtIdFromQuery(const QString& screen, const RouterState& st, PageKind kind, bool keyed) {
    const RecordIdArgs a{rtTextOrEmpty(st, QStringLiteral("id"))};
    return rtSpec(screen, a, kind, keyed ? std::optional<QString>(a.id) : std::nullopt);
}

std::vector<ShellBranch> rtBuildBranches() {
    using K = PageKind;
    std::vector<std::vector<RouteNode>> b;
    auto one = [&b](RouteNode n) { b.push_back({}); b.back().push_back(std::move(n)); };
    auto add = [&b](RouteNode n) { b.back().push_back(std::move(n)); };

    one(rtStd("/dashboard", "MainDashboardScreen"));                                       // 0
    one(rtStd("/appointment", "AppointmentScreen",
              {rtStd("details", "AppointmentServiceScreen"), rtStd("services", "AppointmentServiceScreen")}));
    one(rtStd("/appointment-dashboard", "AppointmentDashboardScreen"));
    one(rtStd("/search_profile", "PatientSearch"));
    one(rtStd("/patient-management", "PatientManagement"));
    one(rtSlide("/billing", "PaymentDashboard",                                            // 5
                {rtSlide("paymentDashboard", "PaymentDashboard"), rtSlide("payment", "PaymentScreen"),
                 rtSlide("billingPaymentDetailUserScreen", "BillingPaymentDetailUserScreen")}));
    one(rtArgs("/patientPaymentInfo", [](const RouterState& st) {
        return rtSpec(QStringLiteral("PatientPaymentInfo"), OptionalRecordIdArgs{st.queryValue(QStringLiteral("id"))},
                      K::slide);
    }));
    add(rtSlide("/patientInvoiceList", "PaymentInvoiceList"));
    one(rtSlide("/billing-list", "OrderDetailListScreen"));
    one(rtSlide("/billing-paid-list", "PatientPaymentPaidLists"));
    one(rtSlide("/emd-patient-list", "EMdPatientList"));
    one(rtSlide("/paid-payment-order-list", "PaymentOrderPaidList"));                    // 10
    add(rtArgs("/payment-order-detail/:id", [](const RouterState& st) {
        const RecordIdArgs a{rtExtraText(st.extra)};
        return rtSpec(QStringLiteral("PaymentOrderDetailScreen"), a, K::standard, a.id);
    }));
    one(rtSlide("/ebarimtList", "EBarimtListScreen"));
    one(rtSlide("/refund-requests", "RefundRequestsScreen"));
    add(rtArgs("/refund-request/:id", [](const RouterState& st) {
        const RecordIdArgs a{st.pathValue(QStringLiteral("id")).value_or(QStringLiteral(""))};
        return rtSpec(QStringLiteral("RefundRequestDetailScreen"), a, K::standard, a.id);
    }));
    one(rtStd("/outpatient", "EmrOrderList"));
    add(rtStd("/patient-answer", "PatientAnswer"));
    one(rtArgs("/emr-home", rtEmrHome));
    one(rtArgs("/nursing-main", rtNursingMain));                                           // 15
    one(rtStd("/nursing-patient-detail", "NursingEmrScreen"));
    one(rtSlide("/nursing-dashboard", "NurseDashboard"));
    one(rtSlide("/nursing-notes-data", "NursingNotesDataScreen"));
    one(rtSlide("/nursing-medications", "NursingMedicationsScreen"));
    one(rtSlide("/nursing-duty-roster", "DutyRosterScreen"));                             // 20
    one(rtSlide("/nursing-shift-list", "ShiftListScreen"));
    one(rtSlide("/nursing-task-list", "NursingTaskListScreen"));
    one(rtSlide("/nursing-over-time-list", "OvertimeListScreen"));
    one(rtSlide("/nursing-patients", "NursingPatientsScreen"));
    one(rtSlide("/emergency-triage-queue", "EmergencyQueueScreen"));                      // 25
    one(rtStd("/emergency-triage", "EmergencyDashboardScreen"));
    one(rtStd("/emergency-discharged", "EmergencyDischargedScreen"));
    one(rtStd("/bed-ipd", "IPDBedScreen"));
    one(rtStd("/bed-ot", "OTRoomStatusScreen"));
    one(rtStd("/bed-er", "ErBedScreen"));                                                  // 30
    one(rtStd("/bed-icu", "ICUBedScreen"));
    one(rtStd("/ot-dashboard", "OTDashboardScreen"));
    one(rtArgs("/ot-plan-calendar", [](const RouterState& st) {
        SurgeryPlanArgs a;
        if (st.extra.typeId() == QMetaType::QString) a.surgeryId = st.extra.toString();
        return rtSpec(QStringLiteral("OTPlanCalendarScreen"), a, K::standard, a.surgeryId);
    }));
    one(rtStd("/ot-plan-list", "OTPSurgeryListScreen"));
    one(rtStd("/ot-surgery-queue", "OTSurgeryQueueScreen"));                              // 35
    one(rtStd("/ot-schedule-surgery", "OTSurgeryScheduleScreen"));
    one(rtStd("/preventive", "PreventiveScreen"));
    add(rtStd("/enrolled-patients/enrolled-vaccinated", "VaccineEnroll"));
    add(rtStd("/enrolled-patients/enrolled-vaccinatedDetail", "VaccineDetails"));
    add(rtStd("/enrolled-patients/enrolled-immunization-profile", "PreventiveImmunizationProfile"));
    one(rtStd("/preventive-report", "PreventiveReportScreen"));
    one(rtSlide("/enrolled-patients", "EnrolledPatientListScreen",
                {rtSlide("create-program", "CreateAppointmentPackageScreen")}));
    one(rtArgs("/preventive-episode-details", [](const RouterState& st) {                 // 40
        return rtIdFromQuery(QStringLiteral("EpisodeDetailsScreen"), st, K::slide, true);
    }));
    one(rtStd("/blood-bank-dashboard", "DivavEduvDashboard"));
    one(rtSlide("/blood-donor-list", "BloodDonorListScreen"));
    one(rtSlide("/cross-match", "BloodCrossMatchScreen"));
    one(rtSlide("/camps", "BloodCampsScreen"));
    one(rtSlide("/blood-requests", "BloodRequestScreen"));                                // 45
    one(rtSlide("/blood-stock", "BloodStockScreen"));
    one(rtSlide("/blood-examine", "DonorExamineListScreen"));
    one(rtSlide("/resource-allocation", "ResourceScreen"));
    one(rtSlide("/adverse-reaction-list", "BloodAdverseReactionScreen"));
    one(rtSlide("/bag-cancel", "BloodBagCancellationScreen"));                            // 50
    one(rtSlide("/blood-order", "BloodOrdersScreen"));
    one(rtSlide("/sample-collection", "SampleCollectionScreen"));
    one(rtSlide("/blood-donation", "BloodDonationListScreen"));
    one(rtStd("/dayService", "DayServiceScreen"));
    add(rtArgs("/day-service-patient-detail", [](const RouterState& st) {
        DayServiceDetailArgs a;
        if (st.extra.isValid()) a.queue = st.extra;
        return rtSpec(QString(), a, K::none);
    }));
    one(rtStd("/day-service-patient-queue", "DayServiceQueueScreen"));                   // 55
    one(rtStd("/day-service-patient-list", "DayServicePatientListScreen"));
    one(rtStd("/day-service-consent-form", "DayServiceFormTemplateScreen"));
    one(rtStd("/idp-dashboard", "IPDDashboardScreen"));
    add(rtArgs("/idp-details", [](const RouterState& st) {
        return rtSpec(QStringLiteral("IPDPatientDetailsScreen"), RecordIdArgs{rtTextOrEmpty(st, QStringLiteral("id"))},
                      K::standard, std::nullopt, true);
    }));
    one(rtArgs("/idp-admitted-list", [](const RouterState&) {
        return rtSpec(QStringLiteral("IPDAdmissionListScreen"), AdmissionListArgs{QStringLiteral("ADMITTED")});
    }));
    one(rtArgs("/idp-admitted-discharged", [](const RouterState&) {                       // 60
        return rtSpec(QStringLiteral("IPDAdmissionListScreen"), AdmissionListArgs{QStringLiteral("DISCHARGED")});
    }));
    one(rtArgs("/idp-requests", [](const RouterState&) {
        return rtSpec(QStringLiteral("AdmissionTransferRequestScreen"), TransferRequestArgs{QStringLiteral("IPD")});
    }));
    one(rtStd("/idp-queue-list", "IPDQueueListScreen"));
    one(rtStd("/physio-therapy-dashboard", "PhysioTherapyDashboardScreen"));
    add(rtStd("/physio-therapy-patient-details", "PhysioTherapyPatientDetailsScreen"));
    one(rtStd("/physio-therapy-finished-patient-list", "PhysioTherapyFinishedPatientScreen"));
    one(rtArgs("/physio-therapy-appointment", [](const RouterState& st) {                 // 65
        PhysioAppointmentArgs a;
        if (st.extra.isValid()) a.record = st.extra;
        return rtSpec(QStringLiteral("PhysioTherapyAppointmentScreen"), a);
    }));
    one(rtStd("/physio-therapy-patient-list", "PhysioTherapyPatientListScreen"));
    one(rtStd("/patient-search-order", "PatientSearchOrder"));
    one(rtStd("/icu-dashboard", "ICUDashboardScreen"));
    one(rtStd("/icu-queue", "ICUQueueScreen"));
    one(rtStd("/icu-pediatric_intensive", "PediatricIntensiveList"));                     // 70
    one(rtStd("/icu-surgical-trauma-intensive-list", "SurgicalTraumaIntensiveList"));
    one(rtStd("/icu-cardiac-intensive-list", "CardiacIntensiveCUList"));
    one(rtArgs("/icu-request", [](const RouterState&) {
        return rtSpec(QStringLiteral("AdmissionTransferRequestScreen"), TransferRequestArgs{QStringLiteral("ICU")});
    }));
    one(rtStd("/icu-admission-list", "ICUAdmissionList"));
    one(rtStd("/dialysis", "DialysisDashboardScreen"));                                    // 75
    add(rtStd("/dialysis/appointment", "DialysisAppointment"));
    one(rtStd("/dialysis/examination", "DialysisExamination"));
    one(rtStd("/dialysis/session", "DialysisSession"));
    one(rtStd("/dialysis/patient", "DialysisPatient"));
    one(rtStd("/diet/calendar", "DietCalendar"));
    one(rtStd("/diet/dietRoom", "DietRoom"));                                              // 80
    one(rtStd("/diet/addDietAdvice", "AddDietAdvice"));
    one(rtStd("/diet/adviceList", "DietAdviceList"));
    one(rtStd("/diet/dietSettings", "DietAdminScreen"));
    one(rtArgs("/register-patient", rtRegisterPatient));
    one(rtArgs("/dummy", [](const RouterState&) {                                          // 85
        return rtSpec(QStringLiteral("AppNotfound"),
                      NotFoundPageArgs{QStringLiteral("assets/svg/common/not_found.svg"), 200, 200});
    }));
    add(rtArgs("/patient-profile/:id",
               [](const RouterState& st) { return rtIdFromPath(QStringLiteral("PatientProfile"), st); }));
    add(rtArgs("/pharmacy-order-details/:id",
               [](const RouterState& st) { return rtIdFromPath(QStringLiteral("PharmacyOrderDetailsScreen"), st); }));
    one(rtStd("/pharmacy-dashboard", "PharmacyDashboardScreen"));
    one(rtArgs("/pharmacy-order-details", [](const RouterState& st) {
        return rtIdFromQuery(QStringLiteral("PharmacyOrderDetailsScreen"), st, K::standard, true);
    }));
    one(rtStd("/pharmacy-utils-order", "PharmacyUtilsOrderScreen"));
    one(rtStd("/pharmacy-orders", "PharmacyOrdersScreen"));
    one(rtStd("/pharmacy-side-effect", "PharmacySideEffectsScreen"));                     // 90
    one(rtStd("/pharmacy-prescriptions", "PharmacyPrescriptionsScreen"));
    one(rtStd("/pharmacy-items", "PharmacyItemsScreen"));
    one(rtStd("/consentForm", "ConsentForm"));
    one(rtStd("/lab/dashboard", "LabDashboardScreen"));
    one(rtStd("/lab/visit", "LabVisitScreen"));                                            // 95
    one(rtStd("/lab/process", "LabProcess"));
    one(rtStd("/lab/examination", "LabExamination"));
    one(rtStd("/lab/confirmation", "LabConfirmation"));
    one(rtStd("/lab/print", "LabPrint"));
    one(rtStd("/lab/labAdmin", "LabAdminScreen"));                                         // 100
    one(rtStd("/lab/report", "LabReportScreen"));
    one(rtStd("/radiology-list", "RadiologyOrderListScreen"));
    one(rtStd("/radiology-services", "RadiologyServicesScreen"));
    one(rtStd("/radiology-dashboard", "RadiologyDashboardScreen"));
    one(rtStd("/reception", "ReceptionScreen"));                                           // 105
    one(rtArgs("/invoice-list", rtInvoiceList));
    one(rtStd("/credit-notes", "CreditNotesScreen"));
    one(rtArgs("/visitDetail", [](const RouterState& st) {
        const VisitDetailArgs a{rtTextOrEmpty(st, QStringLiteral("visitId"))};
        return rtSpec(QStringLiteral("ReceptionDetailScreen"), a, K::standard, a.visitId);
    }));
    one(rtArgs("/reception-queue-list", [](const RouterState&) {
        return rtPage(QStringLiteral("ReceptionQueueListScreen"), K::standard, std::nullopt, true);
    }));
    one(rtStd("/visit-create", "ReceptionVisitCreteScreen"));                             // 110
    one(rtArgs("/billing/billing_details", rtBillingDetails));
    one(rtSlide("/failed-request", "FailedRequestsScreen"));
    one(rtSlide("/practitioner-profile", "PractitionerProfileScreen"));
    one(rtSlide("/discuss", "DiscussScreen"));
    one(rtSlide("/episode-list", "EpisodeListScreen"));                                   // 115
    one(rtSlide("/sales", "ProductSaleScreen"));
    one(rtSlide("/quick-appointment", "PatientCreateWithAppointmentScreen"));
    one(rtSlide("/report-dashboard", "ReportDashboardScreen"));
    one(rtSlide("/report-ambulatory", "ReportAmbulatoryListScreen"));
    one(rtSlide("/report-ipd", "ReportIpdListScreen"));                                   // 120
    one(rtSlide("/report-emd-list", "ReportEmdListScreen"));
    one(rtArgs("/care-plan-details", [](const RouterState& st) {
        return rtSpec(QStringLiteral("CarePlanDetailsScreen"), OptionalRecordIdArgs{st.queryValue(QStringLiteral("id"))},
                      K::standard,
                      rtTextOrEmpty(st, QStringLiteral("id")) + rtTextOrEmpty(st, QStringLiteral("speciality")));
    }));

    std::vector<ShellBranch> out;
    out.reserve(b.size());
    for (auto& routes : b) out.push_back(ShellBranch{std::move(routes)});
    return out;
}

} // namespace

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

bool hasRefresh(const QString& shortPath) {
    static const QSet<QString> set(availableRefresh().cbegin(), availableRefresh().cend());
    return set.contains(shortPath);
}

bool opensInFrame(const QString& path) {
    return !path.startsWith(QLatin1String("/auth")) && path != QLatin1String("/splash");
}

RouteConfig appRoutes(const AppProvider& app) {
    using K = PageKind;
    RouteConfig config;
    config.branches = sideBarBranches();
    auto& r = config.routes;
    r.push_back(RouteNode{"/auth", rtConst("LoginWelcomeScreen", K::slide),
                          {RouteNode{"create_new_password", [](const RouterState&) {
                                         return rtSpec(QStringLiteral("CreateNewPassword"),
                                                       NewPasswordArgs{QStringLiteral("")}, K::slide);
                                     }, {}}}});
    r.push_back(rtArgs("/auth/sign_in", [](const RouterState& st) {
        return rtSpec(QStringLiteral("LoginScreen"), SignInArgs{st.queryValue(QStringLiteral("labelText"))}, K::slide);
    }));
    r.push_back(rtSlide("/auth/otp_screen", "OtpCodeScreen"));
    r.push_back(rtSlide("/auth/recovery_pass", "RecoverScreen"));
    r.push_back(rtSlide("/auth/welcome_screen", "LoginWelcomeScreen"));
    r.push_back(rtSlide("/textsamples", "TextSamplesScreen"));
    r.push_back(rtArgs("/reception_list", [](const RouterState&) {
        return rtPage(QStringLiteral("ReceptionQueueListScreen"), K::standard, std::nullopt, true);
    }));
    r.push_back(rtArgs("/ot-queue", [](const RouterState&) {
        return rtPage(QStringLiteral("OTReceptionScreen"), K::standard, std::nullopt, true);
    }));
    r.push_back(rtSlide("/wallet", "WalletTabScreen"));
    const AppProvider* appPtr = &app;
    r.push_back(rtArgs("/splash", [appPtr](const RouterState&) {
        const SplashArgs a{appPtr->loginState() ? QStringLiteral("/dashboard") : QStringLiteral("/auth/welcome_screen")};
        return rtSpec(QStringLiteral("SplashScreen"), a);
    }));
    return config;
}

} // namespace his::routes
