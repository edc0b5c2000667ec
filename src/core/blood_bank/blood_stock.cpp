/*
 * Binds the members of a stock unit to the keys of its map and fixes the order in which those keys
 * are written.
 */
#include "core/blood_bank/blood_stock.h"

#include "core/base/schema.h"

namespace his {

void BloodStock::describe(Schema<BloodStock>& s) {
    using S = BloodStock;
    // These keys come with the base record and would otherwise be part of the unit's map.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"}) s.remove(key);
    s.require("id");
    // The key texts are the wire names, including the spelling isRecievedFromRequest, so changing
    // one changes the body sent. The first twenty keys follow the order of these calls; moveToEnd
    // then puts id 21st, manufacturedPersonName 22nd and storageTemperature 23rd.
    s.field("barCode", &S::barCode)
        .field("barCodeType", &S::barCodeType)
        .field("componentType", &S::componentType)
        .field("bloodGroup", &S::bloodGroup)
        .field("kellGroup", &S::kellGroup)
        .field("takeBloodCode", &S::takeBloodCode)
        .field("sequence", &S::sequence)
        .field("volume", &S::volume)
        .field("unit", &S::unit)
        .field("productionFacility", &S::productionFacility)
        .field("hoodCode", &S::hoodCode)
        .date("manufacturedDate", &S::manufacturedDate, DateRead::LocalLenient)
        .date("expiryDate", &S::expiryDate, DateRead::LocalLenient)
        .field("isRecievedFromRequest", &S::isRecievedFromRequest)
        .field("addedFrom", &S::addedFrom)
        .field("shipmentTemperature", &S::shipmentTemperature)
        .date("shipmentDate", &S::shipmentDate, DateRead::LocalLenient)
        .field("bloodOrderId", &S::bloodOrderId)
        .field("bloodRequestId", &S::bloodRequestId)
        .field("status", &S::status)
        .field("manufacturedPersonName", &S::manufacturedPersonName)
        .field("storageTemperature", &S::storageTemperature)
        .moveToEnd({"id", "manufacturedPersonName", "storageTemperature"});
}
HIS_RECORD_DEFAULTS(BloodStock)

} // namespace his
