/*
 * Binds the fields of a queue row to their keys and makes each holder announce itself once when
 * built. That signal leaves inside the constructor, so a receiver connected afterwards hears only
 * later calls of fetchDayCardQueues().
 */
#include "core/day_service/day_service_provider.h"

#include "core/base/schema.h"

namespace his {

void DayServiceQueue::describe(Schema<DayServiceQueue>& s) {
    using Q = DayServiceQueue;
    s.field("id", &Q::id)
        .field("patient", &Q::patient)
        .field("patientFirstName", &Q::patientFirstName)
        .field("patientLastName", &Q::patientLastName)
        .field("approved", &Q::approved)
        .field("emrNo", &Q::emrNo)
        .field("practitioner", &Q::practitioner)
        .field("day", &Q::day)
        .field("status", &Q::status);
}
HIS_RECORD_DEFAULTS(DayServiceQueue)

DayServiceProvider::DayServiceProvider(QObject* parent) : QObject(parent) { fetchDayCardQueues(); }

DayServiceRowsProvider::DayServiceRowsProvider(QObject* parent) : QObject(parent) { fetchDayCardQueues(); }

} // namespace his

#include "moc_day_service_provider.cpp"
