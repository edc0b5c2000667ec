/*
 * Keeps the booking dialog's fields as texts by field id and turns them into a booking request.
 * The constructor fills them from the booking and the day, and updatedValues() then replaces the
 * fields that were edited. body() is the one place where they are checked: validate() asks whether
 * it yields a request and save() sends what it yields, so the two cannot disagree. The saving flag
 * spans the request, and changed() tells the view of each step.
 */
#include "core/inpatient/bed_book_dialog_provider.h"

#include <limits>
#include <string>
#include <utility>

#include <QPointer>

#include "core/base/json_parse.h"
#include "core/base/record.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/ipd_bed_book_provider.h"
#include "core/net/guarded_reply.h"
#include "core/patient/patient.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Longer bookings than this keep the end date in range.
constexpr int kMostBookedDays = 36500;

std::optional<int> bookedDaysOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Only digits pass, so "-1" and "1.5" give nothing, while "0" is accepted and makes a booking
    // that ends when it starts.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int days = t.toInt(&ok);
    if (!ok || days > kMostBookedDays) return std::nullopt;
    return days;
}

// Text that is no JSON object, or a record that cannot be read, gives no id instead of an
// exception reaching the form.
std::optional<std::string> patientIdOf(const QString& text) {
    const Json json = parseJsonOrDiscarded(text.toStdString());
    if (!json.is_object()) return std::nullopt;
    try {
        return Patient::fromJson(json).id;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

BedBookDialogProvider::BedBookDialogProvider(std::optional<BedPatientAssignmentMap> booking, DialogType mode, Bed bed,
                                             DateTime day, QObject* parent)
    : QObject(parent), booking_(std::move(booking)), mode_(mode), bed_(std::move(bed)), day_(day) {
    initValues();
}

void BedBookDialogProvider::initValues() {
    values_.clear();
    // The field holds the patient's id, not the name shown by patientName(), because body() sends
    // it as it stands.
    values_[patientField] = booking_ && booking_->patient && booking_->patient->id
                                ? QString::fromStdString(*booking_->patient->id)
                                : QString();
    values_[losField] = initialLos().value_or(QString());
    values_[startField] = dayText();
}

QString BedBookDialogProvider::patientName() const {
    return booking_ && booking_->patient ? QString::fromStdString(booking_->patient->fullName()) : QString();
}

std::optional<QString> BedBookDialogProvider::initialLos() const {
    // Without a booking or its start, create mode gets an empty text and the other modes get
    // nothing.
    if (!booking_ || !booking_->startDatetime) return mode_ == DialogType::create ? std::optional(QString()) : std::nullopt;
    if (!booking_->endDateTime) return std::nullopt;
    return QString::number(bed_book::wholeDays(*booking_->startDatetime, *booking_->endDateTime));
}

QString BedBookDialogProvider::dayText() const { return QString::fromStdString(day_.toLocal().toDateString()); }

void BedBookDialogProvider::updatedValues(const std::map<int, QString>& values) {
    // Fields not in the map keep their values. A patient text without a readable id clears the
    // field, so an earlier patient is not booked by mistake.
    for (const auto& [id, text] : values) {
        if (id == patientField) {
            const auto patientId = HIS_LOCAL::patientIdOf(text);
            values_[id] = patientId ? QString::fromStdString(*patientId) : QString();
        } else {
            values_[id] = text;
        }
    }
    emit changed();
}

void BedBookDialogProvider::clear() {
    ++formKey_;
    values_.clear();
    emit changed();
}

bool BedBookDialogProvider::validate() const { return body().has_value(); }

std::optional<CreateBodyBedPatientAssignmentMap> BedBookDialogProvider::body() const {
    const auto valueOf = [this](int id) {
        // A field missing after clear() reads as empty and so fails the check below like a blank
        // one.
        const auto at = values_.find(id);
        return at == values_.end() ? QString() : at->second.trimmed();
    };
    const QString patientId = valueOf(patientField);
    const auto days = HIS_LOCAL::bookedDaysOf(valueOf(losField));
    const auto start = DateTime::parseIsoToLocal(valueOf(startField).toStdString());
    if (patientId.isEmpty() || !days || !start) return std::nullopt;
    const DateTime from = start->startOfDay();
    // Three days from 2024-05-10 end at midnight of 2024-05-13. The 64-bit product matters: the
    // longest booking allowed, 36,500 days, is 3,153,600,000 seconds, beyond an int.
    CreateBodyBedPatientAssignmentMap body(from, from.addSeconds(std::int64_t(*days) * 86400));
    body.patientId = patientId.toStdString();
    body.bedId = bed_.id;
    body.locationId = bed_.locationId;
    return body;
}

QCoro::Task<ResponseHelper<BedPatientAssignmentMap>> BedBookDialogProvider::save() {
    const auto request = body();
    // No suspension lies between this test and setting the flag, so a second call cannot slip in
    // and book twice.
    if (saving_ || !request) co_return ResponseHelper<BedPatientAssignmentMap>{};
    QPointer<BedBookDialogProvider> self(this);
    saving_ = true;
    emit changed();
    auto reply = co_await guardedReply(BedRepoImpl::instance().createBedPatientAssignmentMap(*request));
    // The dialog may be closed while the request runs. The members are then gone and must not be
    // touched, but the caller still gets the reply.
    if (!self) co_return reply;
    saving_ = false;
    emit changed();
    co_return reply;
}

} // namespace his

#include "moc_bed_book_dialog_provider.cpp"
