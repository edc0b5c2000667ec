/*
 * Carries typed route arguments into a variant map and back. Each argument struct lists its keys
 * once in fields(), and that list serves both directions: RouteArgWalk writes when it has an
 * output map and reads otherwise. Reading goes on past a bad argument and gathers one message for
 * each in problems_, in a form logProblems() can print. Types are matched strictly, so text is not
 * parsed into a number or a flag.
 */
#include "core/app/route_args.h"

#include <limits>
#include <string>

#include "core/base/log.h"

namespace his {

namespace route_args_detail {
namespace {
namespace HIS_LOCAL {

// The pointer only selects the overload and is not read. The words must fit into the sentence
// mistyped() builds.
const char* kindName(const QString*) { return "text"; }
const char* kindName(const bool*) { return "a flag"; }
const char* kindName(const qint64*) { return "a whole number"; }
const char* kindName(const int*) { return "a whole number"; }
const char* kindName(const QVariant*) { return "a value"; }

// An int is stored as Int and a qint64 as LongLong; takeWhole() accepts both, so either can be
// read back into the other when the value fits.
QVariant toVariant(const QString& v) { return QVariant(v); }
QVariant toVariant(bool v) { return QVariant(v); }
QVariant toVariant(qint64 v) { return QVariant(v); }
QVariant toVariant(int v) { return QVariant(v); }
QVariant toVariant(const QVariant& v) { return v; }

bool take(const QVariant& from, QString& to) {
    // The type is checked first because QVariant converts freely: toString() on the number 5 would
    // give "5" and hide a wrong argument.
    if (from.typeId() != QMetaType::QString) return false;
    to = from.toString();
    return true;
}

bool take(const QVariant& from, bool& to) {
    if (from.typeId() != QMetaType::Bool) return false;
    to = from.toBool();
    return true;
}

// Any integer type, when the value fits.
template <class Int>
bool takeWhole(const QVariant& from, Int& to) {
    // Only the four integer types listed pass; a double is refused even when it holds 5.0.
    switch (from.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 v = from.toLongLong();
        // The range is checked before the cast, which would otherwise change the value: 3000000000
        // is refused for an int but fits a qint64.
        if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
        to = Int(v);
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const quint64 v = from.toULongLong();
        // The limit is cast to unsigned so that both sides compare as unsigned. No lower bound is
        // needed, as the value can't be negative.
        if (v > quint64(std::numeric_limits<Int>::max())) return false;
        to = Int(v);
        return true;
    }
    default:
        return false;
    }
}

bool take(const QVariant& from, qint64& to) { return takeWhole(from, to); }
bool take(const QVariant& from, int& to) { return takeWhole(from, to); }

// Accepts whatever it is given; optionalArg() has already turned away invalid variants.
bool take(const QVariant& from, QVariant& to) {
    to = from;
    return true;
}

QString missing(const char* name) { return u'"' + QString::fromLatin1(name) + QStringLiteral("\" is missing"); }

// The last word is Qt's name of the type received, as in: "id" should be a whole number, not
// QString. A number out of range is reported this way too.
QString mistyped(const char* name, const char* kind, const QVariant& got) {
    return u'"' + QString::fromLatin1(name) + QStringLiteral("\" should be ") + QString::fromLatin1(kind) +
           QStringLiteral(", not ") + QString::fromLatin1(got.typeName());
}

} // namespace HIS_LOCAL
} // namespace

// Without an output map, in_ must be set. When reading fails, the value keeps what it held before,
// so only problems_ tells the caller that it was not filled.
template <class T>
void RouteArgWalk::requiredArg(const char* name, T& value) {
    const QString key = QString::fromLatin1(name);
    if (out_) {
        out_->insert(key, HIS_LOCAL::toVariant(value));
        return;
    }
    const auto it = in_->constFind(key);
    // A key holding an invalid variant counts as missing, just like an absent key.
    if (it == in_->cend() || !it->isValid()) {
        problems_ << HIS_LOCAL::missing(name);
        return;
    }
    if (!HIS_LOCAL::take(*it, value)) problems_ << HIS_LOCAL::mistyped(name, HIS_LOCAL::kindName(&value), *it);
}

template <class T>
void RouteArgWalk::optionalArg(const char* name, std::optional<T>& value) {
    const QString key = QString::fromLatin1(name);
    if (out_) {
        // An empty optional leaves its key out of the map, which reads back as empty again.
        if (value) out_->insert(key, HIS_LOCAL::toVariant(*value));
        return;
    }
    // Cleared first, so a default set earlier does not survive an absent key.
    value.reset();
    const auto it = in_->constFind(key);
    if (it == in_->cend() || !it->isValid()) return;
    // Read into a temporary so that a mistyped value leaves the optional empty. Unlike an absent
    // one, it is still reported.
    T read{};
    if (HIS_LOCAL::take(*it, read)) {
        value = std::move(read);
        return;
    }
    problems_ << HIS_LOCAL::mistyped(name, HIS_LOCAL::kindName(&read), *it);
}

// The templates are defined only in this source file, so other units reach them through these
// overloads. An argument of a new kind needs its own visit(), kindName(), toVariant() and take().
void RouteArgWalk::visit(const char* name, QString& value) { requiredArg(name, value); }
void RouteArgWalk::visit(const char* name, std::optional<QString>& value) { optionalArg(name, value); }
void RouteArgWalk::visit(const char* name, bool& value) { requiredArg(name, value); }
void RouteArgWalk::visit(const char* name, std::optional<bool>& value) { optionalArg(name, value); }
void RouteArgWalk::visit(const char* name, qint64& value) { requiredArg(name, value); }
void RouteArgWalk::visit(const char* name, std::optional<qint64>& value) { optionalArg(name, value); }
void RouteArgWalk::visit(const char* name, int& value) { requiredArg(name, value); }
void RouteArgWalk::visit(const char* name, std::optional<int>& value) { optionalArg(name, value); }
void RouteArgWalk::visit(const char* name, std::optional<QVariant>& value) { optionalArg(name, value); }

void logProblems(const QString& screen, const QStringList& problems) {
    for (const QString& problem : problems)
        diag::printError(("Route arguments of " + screen + ": " + problem).toStdString());
}

} // namespace route_args_detail

void RecordIdArgs::fields(RouteArgFields<RecordIdArgs>& f) { f.arg("id", &RecordIdArgs::id); }

// Uses the same key as RecordIdArgs. Whether a missing key is a problem follows from the member's
// type, since a std::optional member selects the optional overload of visit().
void OptionalRecordIdArgs::fields(RouteArgFields<OptionalRecordIdArgs>& f) {
    f.arg("id", &OptionalRecordIdArgs::id);
}

// The strings are the keys in the map, independent of the member names: renaming a member changes
// nothing for existing maps, while renaming a string makes its old entry go unread.
void EmrRouteArgs::fields(RouteArgFields<EmrRouteArgs>& f) {
    f.arg("visitId", &EmrRouteArgs::visitId);
    f.arg("patientId", &EmrRouteArgs::patientId);
    f.arg("emrType", &EmrRouteArgs::emrType);
    f.arg("speciality", &EmrRouteArgs::speciality);
    f.arg("specialityId", &EmrRouteArgs::specialityId);
    f.arg("admissionId", &EmrRouteArgs::admissionId);
    f.arg("parentVisitId", &EmrRouteArgs::parentVisitId);
    f.arg("studyId", &EmrRouteArgs::studyId);
    f.arg("emd", &EmrRouteArgs::emd);
    f.arg("navigationPath", &EmrRouteArgs::navigationPath);
    f.arg("handedDown", &EmrRouteArgs::handedDown);
    f.arg("recordTable", &EmrRouteArgs::recordTable);
}

void NursingRouteArgs::fields(RouteArgFields<NursingRouteArgs>& f) {
    f.arg("visitId", &NursingRouteArgs::visitId);
    f.arg("type", &NursingRouteArgs::type);
    f.arg("header", &NursingRouteArgs::header);
}

void InvoiceListArgs::fields(RouteArgFields<InvoiceListArgs>& f) {
    f.arg("id", &InvoiceListArgs::id);
    f.arg("patientId", &InvoiceListArgs::patientId);
    f.arg("visitId", &InvoiceListArgs::visitId);
}

// The first three keys are those of InvoiceListArgs, so both structs find these arguments under
// the same names.
void BillingDetailsArgs::fields(RouteArgFields<BillingDetailsArgs>& f) {
    f.arg("id", &BillingDetailsArgs::id);
    f.arg("patientId", &BillingDetailsArgs::patientId);
    f.arg("visitId", &BillingDetailsArgs::visitId);
    f.arg("paymentType", &BillingDetailsArgs::paymentType);
}

void RegisterPatientArgs::fields(RouteArgFields<RegisterPatientArgs>& f) {
    f.arg("setToAppProvider", &RegisterPatientArgs::setToAppProvider);
}

void SurgeryPlanArgs::fields(RouteArgFields<SurgeryPlanArgs>& f) { f.arg("surgeryId", &SurgeryPlanArgs::surgeryId); }

void DayServiceDetailArgs::fields(RouteArgFields<DayServiceDetailArgs>& f) {
    f.arg("queue", &DayServiceDetailArgs::queue);
}

void PhysioAppointmentArgs::fields(RouteArgFields<PhysioAppointmentArgs>& f) {
    f.arg("plan", &PhysioAppointmentArgs::plan);
}

void AdmissionListArgs::fields(RouteArgFields<AdmissionListArgs>& f) { f.arg("status", &AdmissionListArgs::status); }

void TransferRequestArgs::fields(RouteArgFields<TransferRequestArgs>& f) {
    f.arg("wardKind", &TransferRequestArgs::wardKind);
}

void NotFoundPageArgs::fields(RouteArgFields<NotFoundPageArgs>& f) {
    f.arg("picture", &NotFoundPageArgs::picture);
    f.arg("width", &NotFoundPageArgs::width);
    f.arg("height", &NotFoundPageArgs::height);
}

void VisitDetailArgs::fields(RouteArgFields<VisitDetailArgs>& f) { f.arg("visitId", &VisitDetailArgs::visitId); }

void NewPasswordArgs::fields(RouteArgFields<NewPasswordArgs>& f) { f.arg("code", &NewPasswordArgs::code); }

void SignInArgs::fields(RouteArgFields<SignInArgs>& f) { f.arg("labelText", &SignInArgs::labelText); }

void SplashArgs::fields(RouteArgFields<SplashArgs>& f) { f.arg("target", &SplashArgs::target); }

} // namespace his
