#include "core/reception/visit.h"

#include "core/base/schema.h"

namespace his {

void Visit::describe(Schema<Visit>& s) {
    s.keepWhole(&Visit::raw)
        .field("id", &Visit::id)
        .field("status", &Visit::status)
        .field("practitionerId", &Visit::practitionerId)
        .field("locationId", &Visit::locationId)
        .field("specialityId", &Visit::specialityId)
        .field("serviceName", &Visit::serviceName)
        .field("parentId", &Visit::parentId)
        .field("episodeId", &Visit::episodeId)
        .field("saleOrderName", &Visit::saleOrderName)
        .field("nurseId", &Visit::nurseId)
        .field("nurse", &Visit::nurse)
        .date("dateCreated", &Visit::dateCreated, DateRead::LocalLenient)
        .date("actualStartDateTime", &Visit::actualStartDateTime, DateRead::LocalLenient)
        .codec("duration", &schema_detail::numberCodec, &Visit::duration);
}
HIS_RECORD_DEFAULTS(Visit)

} // namespace his
