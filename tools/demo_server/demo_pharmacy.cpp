// The sample hospital's pharmacy: a ward's drug-order collection made from the ward's prescribed
// drugs, with its drug lines and the prescription lines its labels are printed from.
#include <set>
#include <string>

#include "demo_hospital.h"

namespace his::demo {
namespace {

// The prescribed lines of the ward's preview for the patients the order names (all of them when
// it names none).
Json orderedLines(DemoData& data, const Json& patientIds) {
    // Ids are compared as text, so a patient sent as the number 12 matches a line that holds "12".
    std::set<std::string> patients;
    if (patientIds.is_array())
        for (const auto& id : patientIds) patients.insert(textOf(id));
    Json lines = Json::array();
    const Json* preview = data.file("order_collect_preview");
    // Without a preview the result is an empty array, and the collection is then still made, with
    // no lines.
    if (!preview || !preview->contains("detail")) return lines;
    for (const auto& line : (*preview)["detail"])
        if (patients.empty() || patients.count(textAt(line, "patientId"))) lines.push_back(line);
    return lines;
}

// Works in two passes: the record is added first, because the ids of its lines are built from the
// id it receives, then the lines are built and written into the stored record. Nothing is added
// when the body is no object or names no ward.
DemoReply createOrderCollection(DemoCall& c) {
    if (!c.body.is_object()) return errorReply(400, "A record is expected");
    // The ward as the creation names it ("orderCollectionLocation"), or as the preview does.
    std::string ward = textOf(c.field("orderCollectionLocation"));
    if (ward.empty()) ward = textOf(c.field("wardId"));
    if (ward.empty()) return errorReply(400, "Required: \"orderCollectionLocation\"");
    Json record = Json{{"status", "REQUESTED"}, {"voided", false}};
    // The body is laid over the defaults, so a posted "status" replaces "REQUESTED"; the keys set
    // after this loop replace posted ones in turn.
    for (const auto& [key, value] : c.body.items()) record[key] = value;
    record["locationId"] = ward;
    // The location's record is copied in when the ward is known; an unknown ward is accepted and
    // leaves this key as the body had it.
    if (const Json* location = c.data.find("locations", ward)) record["location"] = *location;
    record["targetLocationid"] = c.field("targetLocationId");
    const std::string creator = c.user ? textAt(*c.user, "claims/name") : std::string();
    record["creatorUser"] = Json{{"fullName", creator}};
    Json added = c.data.add("order_collections", std::move(record));
    const std::string id = textAt(added, "id");
    Json details = Json::array(), prescriptions = Json::array();
    int n = 0;
    // One prescribed line yields one entry in both lists. They share the counter, so for a
    // collection with id "7" the second line becomes "7-l2" and "7-rx2".
    for (const auto& line : orderedLines(c.data, c.field("patientIds"))) {
        ++n;
        const std::string serviceId = textAt(line, "serviceId");
        const Json* service = c.data.find("services", serviceId);
        // "Парацетамол 500mg": the drug's name, then its dose.
        const std::string name = service ? textAt(*service, "name") : std::string();
        // The last space divides the name, so a drug of several words stays whole: "Витамин C
        // 500mg" gives "Витамин C" and "500mg". A name without a space is all drug with an empty
        // dose, and an unknown service leaves both empty.
        const std::size_t space = name.rfind(' ');
        const std::string drug = space == std::string::npos ? name : name.substr(0, space);
        const std::string dose = space == std::string::npos ? std::string() : name.substr(space + 1);
        // The received fields start as null while the requested quantity comes from the prescribed
        // line; keys the line lacks become null too.
        details.push_back(Json{{"id", id + "-l" + std::to_string(n)}, {"dateCreated", added.value("dateCreated", Json())},
                               {"voided", false}, {"locationOrderCollectionId", id}, {"odooDrugId", line.value("odooId", Json())},
                               {"requestedQuantity", line.value("quantity", Json())}, {"recievedQuantity", nullptr},
                               {"recievedBy", nullptr}, {"status", "REQUESTED"}, {"patientId", line.value("patientId", Json())},
                               {"service", Json{{"id", serviceId}, {"name", drug}}}});
        prescriptions.push_back(Json{{"id", id + "-rx" + std::to_string(n)}, {"patientId", line.value("patientId", Json())},
                                     {"serviceId", serviceId}, {"odooId", line.value("odooId", Json())},
                                     {"quantity", line.value("quantity", Json())}, {"dose", dose},
                                     {"drug", Json{{"id", line.value("odooId", Json())}, {"name", drug}, {"dose", dose}}},
                                     {"requestedDate", line.value("dateCreated", Json())},
                                     {"stopDate", c.body.value("endDate", Json())},
                                     {"creatorUser", Json{{"fullName", creator}}}, {"voided", false}});
    }
    // The local `added` is a copy, so the lists have to go into the record found again by its id.
    Json* stored = c.data.find("order_collections", id);
    if (!stored) return errorReply(500, "The collection was not kept");
    (*stored)["details"] = std::move(details);
    (*stored)["prescriptionDetails"] = std::move(prescriptions);
    // Called after both lists are in place, so the record handed over is the complete one, the
    // same that is sent back.
    c.data.keep("order_collections", *stored);
    return jsonReply(*stored);
}

} // namespace

void addPharmacyActions(DemoActions& actions) { actions["orderCollection"] = createOrderCollection; }

} // namespace his::demo
