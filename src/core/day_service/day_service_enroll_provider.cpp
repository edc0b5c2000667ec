/*
 * Collects the fields of a day-service enrolment and sends them as a new episode; a second
 * provider keeps an editable list of service rows. Field texts gather in values_ by id, body
 * checks and converts them, and enroll sends a request only when body gives a result. loading_
 * spans that request and turns away a second one.
 */
#include "core/day_service/day_service_enroll_provider.h"

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/net/reply_message.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Longer stays than this are no day service (and keep the end date in range).
constexpr int kMostDays = 36500;

// Empty text means 0 days. The digit test refuses signs, so "-3" and "+3" give none although toInt
// would accept them.
std::optional<int> dayCountOf(const QString& text) {
    if (text.isEmpty()) return 0;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int days = text.toInt(&ok);
    // ok turns false when the digits do not fit an int, as with 9999999999. 36500 is still
    // accepted, 36501 is not.
    if (!ok || days > kMostDays) return std::nullopt;
    return days;
}

} // namespace HIS_LOCAL
} // namespace

DayServiceEnrollPatientProvider::DayServiceEnrollPatientProvider(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)) {
    values_[startDateField] = QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::today()));
}

void DayServiceEnrollPatientProvider::onChangeValues(const std::map<int, QString>& values) {
    // Merges by id: a map with only the day count leaves the start date set by the constructor in
    // place.
    for (const auto& [id, text] : values) values_[id] = text;
    emit changed();
}

std::optional<CreateBodyEpisode> DayServiceEnrollPatientProvider::body() const {
    const auto valueOf = [this](int id) {
        const auto at = values_.find(id);
        // Trimming lets " 5 " pass the digit test of dayCountOf, and makes a blank count equal to
        // an empty one.
        return at == values_.end() ? QString() : at->second.trimmed();
    };
    const auto start = DateTime::parseIsoToLocal(valueOf(startDateField).toStdString());
    const auto days = HIS_LOCAL::dayCountOf(valueOf(dayCountField));
    if (!start || !days) return std::nullopt;
    const DateTime from = start->startOfDay();
    // Both ends derive from the start of the day, so 3 days from the 10th end on the 13th and 0
    // days end where they begin.
    CreateBodyEpisode body(from, from.addDays(*days));
    body.comment = valueOf(reasonField).toStdString();
    body.patientId = patient_.id;
    return body;
}

QCoro::Task<bool> DayServiceEnrollPatientProvider::enroll() {
    if (loading_) co_return false;
    const auto episode = body();
    if (!episode) co_return false;
    // The provider can be destroyed while the reply is awaited. The pointer is then null, and it
    // has to be tested before any member is touched again.
    QPointer<DayServiceEnrollPatientProvider> self(this);
    loading_ = true;
    emit changed();
    const auto reply = co_await EncounterRepoImpl::instance().createEpisode(*episode);
    if (!self) co_return false;  // the dialog closed: no popup
    loading_ = false;
    const bool created = reply.isSuccess;
    if (created) (void)Ports::popup().success(QStringLiteral("Patient_enrolled_successfully"));
    else (void)Ports::popup().error(replyMessageOr(reply, QString()));
    emit changed();
    co_return created;
}

void DayServiceEnrollPatientListTileProvider::onAddMoreService() {
    rows_.add();
    emit changed();
}

void DayServiceEnrollPatientListTileProvider::removeService(int index) {
    if (rows_.remove(index)) emit changed();
}

void DayServiceEnrollPatientListTileProvider::onUpdateService(int index, const std::map<int, QString>& values) {
    Row* row = rows_.at(index);
    if (!row) return;
    // Replaces the row's whole map, unlike onChangeValues, so ids that are not in values are lost.
    row->values = values;
    emit changed();
}

} // namespace his

#include "moc_day_service_enroll_provider.cpp"
