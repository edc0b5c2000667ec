#pragma once

// The arguments of the routes that take any: one struct per argument shape. A struct lists its
// arguments once, in `fields` (route_args.cpp): the name in the router's map and the member. A
// plain member is required; a std::optional one may be absent. Member types: QString, bool,
// qint64, int, and QVariant for a value handed on as it came.
//
// The route table writes a struct into its page's map with writeRouteArgs; a screen reads it
// back with readRouteArgs, which gives nothing and logs, naming the screen and the argument,
// when a required argument is missing or any argument holds a value of another type.

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace his {

namespace route_args_detail {

// Walks a field list once, either writing the members into a map or reading them from one.
class RouteArgWalk {
public:
    static RouteArgWalk writing(QVariantMap& out) { return RouteArgWalk(nullptr, &out); }
    static RouteArgWalk reading(const QVariantMap& in) { return RouteArgWalk(&in, nullptr); }

    void visit(const char* name, QString& value);
    void visit(const char* name, std::optional<QString>& value);
    void visit(const char* name, bool& value);
    void visit(const char* name, std::optional<bool>& value);
    void visit(const char* name, qint64& value);
    void visit(const char* name, std::optional<qint64>& value);
    void visit(const char* name, int& value);
    void visit(const char* name, std::optional<int>& value);
    void visit(const char* name, std::optional<QVariant>& value);

    // What reading found wrong, one text per argument ("\"id\" is missing").
    const QStringList& problems() const { return problems_; }

private:
    RouteArgWalk(const QVariantMap* in, QVariantMap* out) : in_(in), out_(out) {}
    template <class T> void requiredArg(const char* name, T& value);
    template <class T> void optionalArg(const char* name, std::optional<T>& value);

    const QVariantMap* in_;
    QVariantMap* out_;
    QStringList problems_;
};

// One line per problem on the error log.
void logProblems(const QString& screen, const QStringList& problems);

} // namespace route_args_detail

// What a struct's `fields` is handed: `f.arg("id", &RecordIdArgs::id)` per argument.
template <class Args>
class RouteArgFields {
public:
    RouteArgFields(route_args_detail::RouteArgWalk& walk, Args& args) : walk_(walk), args_(args) {}
    template <class T>
    void arg(const char* name, T Args::*member) {
        walk_.visit(name, args_.*member);
    }

private:
    route_args_detail::RouteArgWalk& walk_;
    Args& args_;
};

template <class Args>
QVariantMap writeRouteArgs(const Args& args) {
    QVariantMap out;
    Args copy = args;
    auto walk = route_args_detail::RouteArgWalk::writing(out);
    RouteArgFields<Args> fields(walk, copy);
    Args::fields(fields);
    return out;
}

// Reads without logging; `problems`, when given, receives what was wrong.
template <class Args>
std::optional<Args> tryReadRouteArgs(const QVariantMap& map, QStringList* problems = nullptr) {
    Args args;
    auto walk = route_args_detail::RouteArgWalk::reading(map);
    RouteArgFields<Args> fields(walk, args);
    Args::fields(fields);
    if (problems) *problems = walk.problems();
    if (!walk.problems().isEmpty()) return std::nullopt;
    return args;
}

// Reads the arguments of `screen`; nothing, and a log line per problem, when they do not fit.
template <class Args>
std::optional<Args> readRouteArgs(const QVariantMap& map, const QString& screen) {
    QStringList problems;
    std::optional<Args> args = tryReadRouteArgs<Args>(map, &problems);
    if (!args) route_args_detail::logProblems(screen, problems);
    return args;
}

// ---- The structs, by route ----

// A single record id: "/patient-profile/:id", "/pharmacy-order-details", "/refund-request/:id",
// "/payment-order-detail/:id", "/preventive-episode-details", "/idp-details".
struct RecordIdArgs {
    QString id;
    static void fields(RouteArgFields<RecordIdArgs>& f);
    bool operator==(const RecordIdArgs&) const = default;
};

// A record id the route may leave out: "/patientPaymentInfo", "/care-plan-details".
struct OptionalRecordIdArgs {
    std::optional<QString> id;
    static void fields(RouteArgFields<OptionalRecordIdArgs>& f);
    bool operator==(const OptionalRecordIdArgs&) const = default;
};

// "/emr-home": the clinical record of a visit.
struct EmrRouteArgs {
    QString visitId;
    QString patientId;
    QString emrType;  // a record kind's name
    std::optional<QString> speciality;
    std::optional<QString> specialityId;
    std::optional<QString> admissionId;
    std::optional<QString> parentVisitId;  // the admission's own visit
    std::optional<QString> studyId;
    std::optional<bool> emd;
    QString navigationPath;
    bool handedDown = false;
    bool recordTable = true;
    static void fields(RouteArgFields<EmrRouteArgs>& f);
    bool operator==(const EmrRouteArgs&) const = default;
};

// "/nursing-main".
struct NursingRouteArgs {
    QString visitId;
    QString type;  // a record kind's name
    bool header = false;
    static void fields(RouteArgFields<NursingRouteArgs>& f);
    bool operator==(const NursingRouteArgs&) const = default;
};

// "/invoice-list".
struct InvoiceListArgs {
    std::optional<qint64> id;
    std::optional<QString> patientId;
    std::optional<QString> visitId;
    static void fields(RouteArgFields<InvoiceListArgs>& f);
    bool operator==(const InvoiceListArgs&) const = default;
};

// "/billing/billing_details".
struct BillingDetailsArgs {
    qint64 id = 0;
    std::optional<QString> patientId;
    std::optional<QString> visitId;
    std::optional<QString> paymentType;
    static void fields(RouteArgFields<BillingDetailsArgs>& f);
    bool operator==(const BillingDetailsArgs&) const = default;
};

// "/register-patient".
struct RegisterPatientArgs {
    bool setToAppProvider = false;
    static void fields(RouteArgFields<RegisterPatientArgs>& f);
    bool operator==(const RegisterPatientArgs&) const = default;
};

// "/ot-plan-calendar".
struct SurgeryPlanArgs {
    std::optional<QString> surgeryId;
    static void fields(RouteArgFields<SurgeryPlanArgs>& f);
    bool operator==(const SurgeryPlanArgs&) const = default;
};

// "/day-service-patient-detail": the queue entry it was opened with.
struct DayServiceDetailArgs {
    std::optional<QVariant> queue;
    static void fields(RouteArgFields<DayServiceDetailArgs>& f);
    bool operator==(const DayServiceDetailArgs&) const = default;
};

// "/physio-therapy-appointment": the physiotherapy plan it was opened with (physioPlanArgument of
// core/day_service/physio_therapy.h); none when it was opened without one.
struct PhysioAppointmentArgs {
    std::optional<QVariant> plan;
    static void fields(RouteArgFields<PhysioAppointmentArgs>& f);
    bool operator==(const PhysioAppointmentArgs&) const = default;
};

// "/idp-admitted-list", "/idp-admitted-discharged".
struct AdmissionListArgs {
    QString status;
    static void fields(RouteArgFields<AdmissionListArgs>& f);
    bool operator==(const AdmissionListArgs&) const = default;
};

// "/idp-requests", "/icu-request".
struct TransferRequestArgs {
    QString wardKind;
    static void fields(RouteArgFields<TransferRequestArgs>& f);
    bool operator==(const TransferRequestArgs&) const = default;
};

// "/dummy".
struct NotFoundPageArgs {
    QString picture;
    int width = 0;
    int height = 0;
    static void fields(RouteArgFields<NotFoundPageArgs>& f);
    bool operator==(const NotFoundPageArgs&) const = default;
};

// "/visitDetail".
struct VisitDetailArgs {
    QString visitId;
    static void fields(RouteArgFields<VisitDetailArgs>& f);
    bool operator==(const VisitDetailArgs&) const = default;
};

// "/auth/create_new_password"; no code: the page has none to send.
struct NewPasswordArgs {
    std::optional<QString> code;
    static void fields(RouteArgFields<NewPasswordArgs>& f);
    bool operator==(const NewPasswordArgs&) const = default;
};

// "/auth/sign_in".
struct SignInArgs {
    std::optional<QString> labelText;
    static void fields(RouteArgFields<SignInArgs>& f);
    bool operator==(const SignInArgs&) const = default;
};

// "/splash": where it goes when it is done.
struct SplashArgs {
    QString target;
    static void fields(RouteArgFields<SplashArgs>& f);
    bool operator==(const SplashArgs&) const = default;
};

} // namespace his
