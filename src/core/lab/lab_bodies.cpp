/*
 * Describes the laboratory request bodies to a schema, one describe per body that ties JSON keys
 * to members, and reads one body back by hand. Some keys have no member and come in through
 * nullKey; others are derived when the body is written, such as whole-day limits and result lists.
 * CreateBodyLabAnalyze::fromJson runs the schema reader first and then fills eight fields through
 * the local helpers, which cope with linked records and with numbers and flags spelt as text. For
 * the linked ids, the usage and the flag, a value of the wrong kind raises RecordReadError naming
 * the key.
 */
#include "core/lab/lab_bodies.h"

#include <charconv>
#include <cmath>

#include <QString>

#include "core/base/body_schema.h"
#include "core/base/json_text.h"

namespace his {
namespace {

// Each item writes itself through its own toJson; an empty vector gives an empty array, not null.
template <class T> Json labBodiesList(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}

// The text form of the value read as a decimal integer; nothing when it is not one.
std::optional<std::int64_t> labBodiesDisplayNum(const Json& value) {
    // The text stays in a named local because the view below points into it.
    std::string text = textForm(value);
    std::string_view t = text;
    // from_chars rejects a leading plus sign, so it is cut off first: "+12" reads as 12.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up: "12" gives 12, while "12a", "1.5", an empty text and a
    // number beyond 64 bits give nothing.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return out;
}

// Throws a mismatch without a key, as it does not know one; labBodiesLinkedId catches it and
// throws again with the key's name.
std::optional<std::string> labBodiesText(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw JsonTypeMismatch{"text"};
    return v.get<std::string>();
}

// The id of the linked record: its nested map's "id" when the key holds a map, else the map's own
// id key.
std::optional<std::string> labBodiesLinkedId(const Json& map, const char* nested, const char* flatKey) {
    // The nested map wins over the flat key: a "type" map with id "3" beside a "typeId" of "5"
    // gives "3". A nested null counts as missing, so the flat key is read.
    const auto it = map.find(nested);
    if (it != map.end() && !it->is_null()) {
        if (!it->is_object()) throw RecordReadError("CreateBodyLabAnalyze", nested, "map", jsonKindName(*it));
        const auto id = it->find("id");
        // A nested map without "id" gives none; the flat key is not tried then.
        if (id == it->end()) return std::nullopt;
        try {
            return labBodiesText(*id);
        } catch (const JsonTypeMismatch& m) {
            // The error names the inner key, such as "type.id", which tells it apart from an error
            // in the flat key.
            throw RecordReadError("CreateBodyLabAnalyze", std::string(nested) + ".id", m.expected, jsonKindName(*id));
        }
    }
    const auto flat = map.find(flatKey);
    if (flat == map.end()) return std::nullopt;
    try {
        return labBodiesText(*flat);
    } catch (const JsonTypeMismatch& m) {
        throw RecordReadError("CreateBodyLabAnalyze", flatKey, m.expected, jsonKindName(*flat));
    }
}

// A number, or a text that spells one; other text is none.
std::optional<double> labBodiesUsage(const Json& map) {
    const auto it = map.find("usage");
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) throw RecordReadError("CreateBodyLabAnalyze", "usage", "number", jsonKindName(*it));
    bool ok = false;
    // Spaces around the number are dropped: " 2.5 " gives 2.5.
    const double number = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// A flag, or the texts "true" and "false"; other text is none.
std::optional<bool> labBodiesActive(const Json& map) {
    const auto it = map.find("active");
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (!it->is_string()) throw RecordReadError("CreateBodyLabAnalyze", "active", "flag", jsonKindName(*it));
    // The comparison is exact, so "True" or "1" gives none rather than a flag.
    const std::string& text = it->get_ref<const std::string&>();
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

} // namespace

void CreateBodyLabAnalyze::describe(Schema<CreateBodyLabAnalyze>& s) {
    using B = CreateBodyLabAnalyze;
    // The eight keys in the loop below are registered here like the rest and then lose their
    // reader, so readFields leaves them to fromJson. A key added to that loop needs its own line
    // in fromJson, or its value is not read.
    s.field("displayNum", &B::displayNum)
        .field("nameMn", &B::nameMn)
        .field("nameEn", &B::nameEn)
        .field("typeId", &B::typeId)
        .field("equipmentId", &B::equipmentId)
        .field("tubeId", &B::tubeId)
        .field("sampleId", &B::sampleId)
        .field("unitId", &B::unitId)
        .field("hasChild", &B::hasChild)
        .field("parentId", &B::parentId)
        .field("isService", &B::isService)
        .field("referenceText", &B::referenceText)
        .field("referenceType", &B::referenceType)
        .field("loincCode", &B::loincCode)
        .field("method", &B::method)
        .field("usage", &B::usage)
        .field("active", &B::active)
        .field("mainType", &B::mainType)
        .field("examCode", &B::examCode)
        .field("loincCode2", &B::loincCode2);
    // Read by hand below.
    for (const char* key : {"displayNum", "typeId", "equipmentId", "tubeId", "sampleId", "unitId", "usage", "active"})
        s.fieldFor(key)->read = nullptr;
}
HIS_BODY_DEFAULTS(CreateBodyLabAnalyze)

CreateBodyLabAnalyze CreateBodyLabAnalyze::fromJson(const Json& map) {
    CreateBodyLabAnalyze r;
    readFields(map, r);
    const auto display = map.find("displayNum");
    // A missing key is passed on as a null value, so both cases go the same way.
    r.displayNum = labBodiesDisplayNum(display == map.end() ? Json() : *display);
    r.typeId = labBodiesLinkedId(map, "type", "typeId");
    r.equipmentId = labBodiesLinkedId(map, "equipment", "equipmentId");
    r.tubeId = labBodiesLinkedId(map, "tube", "tubeId");
    r.sampleId = labBodiesLinkedId(map, "sample", "sampleId");
    r.unitId = labBodiesLinkedId(map, "unit", "unitId");
    r.usage = labBodiesUsage(map);
    r.active = labBodiesActive(map);
    return r;
}

void CreateBodyLabAnalyzePanic::describe(Schema<CreateBodyLabAnalyzePanic>& s) {
    using B = CreateBodyLabAnalyzePanic;
    // The struct has no members for the age type, the gender and the two delta limits, so a caller
    // cannot set them; their keys are registered by name alone.
    s.field("analyzeId", &B::analyzeId);
    body::nullKey(s, "ageType");
    body::nullKey(s, "gender");
    body::nullKey(s, "deltaLowCriteria");
    body::nullKey(s, "deltaHighCriteria");
    s.field("panicLowCriteria", &B::panicLowCriteria).field("panicHighCriteria", &B::panicHighCriteria);
}
HIS_BODY_DEFAULTS(CreateBodyLabAnalyzePanic)

void CreateBodyLabAntibiotics::describe(Schema<CreateBodyLabAntibiotics>& s) {
    using B = CreateBodyLabAntibiotics;
    s.field("classId", &B::classId)
        .field("code", &B::code)
        .field("name", &B::name)
        .field("seq", &B::seq)
        .field("low", &B::low)
        .field("high", &B::high)
        .field("volume", &B::volume)
        .field("remarks", &B::remarks);
}
HIS_BODY_DEFAULTS(CreateBodyLabAntibiotics)

void CreateBodyLabBacteriaClass::describe(Schema<CreateBodyLabBacteriaClass>& s) {
    using B = CreateBodyLabBacteriaClass;
    s.field("type", &B::type).field("code", &B::code).field("name", &B::name).field("seq", &B::seq);
}
HIS_BODY_DEFAULTS(CreateBodyLabBacteriaClass)

void CreateBodyLabEquipment::describe(Schema<CreateBodyLabEquipment>& s) {
    s.field("name", &CreateBodyLabEquipment::name).field("makerId", &CreateBodyLabEquipment::makerId);
}
HIS_BODY_DEFAULTS(CreateBodyLabEquipment)

void CreateBodyLabTube::describe(Schema<CreateBodyLabTube>& s) { s.field("name", &CreateBodyLabTube::name); }
HIS_BODY_DEFAULTS(CreateBodyLabTube)

void CreateBodyLabType::describe(Schema<CreateBodyLabType>& s) {
    s.field("nameMn", &CreateBodyLabType::nameMn).field("nameEn", &CreateBodyLabType::nameEn);
}
HIS_BODY_DEFAULTS(CreateBodyLabType)

void CreateBodyLabOrder::describe(Schema<CreateBodyLabOrder>& s) {
    using B = CreateBodyLabOrder;
    s.field("visitId", &B::visitId).field("patientId", &B::patientId);
    // A caller cannot fill these keys either: the struct has no members for them.
    for (const char* key : {"locationId", "organizationId", "barcode", "barcodeDate", "specimenId", "specialityId"})
        body::nullKey(s, key);
    s.field("practitionerId", &B::practitionerId);
    body::nullKey(s, "serviceId");
    s.field("services", &B::services);
    body::nullKey(s, "parentVisitId");
}
HIS_BODY_DEFAULTS(CreateBodyLabOrder)

void CreateBodyLabNewOrder::describe(Schema<CreateBodyLabNewOrder>& s) { s.field("ids", &CreateBodyLabNewOrder::ids); }
HIS_BODY_DEFAULTS(CreateBodyLabNewOrder)

void CreateBodyCollect::describe(Schema<CreateBodyCollect>& s) {
    s.field("type", &CreateBodyCollect::type).field("specimenIds", &CreateBodyCollect::specimenIds);
}
HIS_BODY_DEFAULTS(CreateBodyCollect)

void UpdateLabBarcode::describe(Schema<UpdateLabBarcode>& s) {
    s.field("specimendId", &UpdateLabBarcode::specimendId).field("barcode", &UpdateLabBarcode::barcode);
}
HIS_BODY_DEFAULTS(UpdateLabBarcode)

void UpdateLabNote::describe(Schema<UpdateLabNote>& s) {
    s.field("specimendId", &UpdateLabNote::specimendId)
        .field("action", &UpdateLabNote::action)
        .field("note", &UpdateLabNote::note);
}
HIS_BODY_DEFAULTS(UpdateLabNote)

void LabBacteriaBody::describe(Schema<LabBacteriaBody>& s) {
    s.field("bacteriaId", &LabBacteriaBody::bacteriaId).field("specimenId", &LabBacteriaBody::specimenId);
}
HIS_BODY_DEFAULTS(LabBacteriaBody)

void CreateBodyInputResult::describe(Schema<CreateBodyInputResult>& s) {
    // The items are records with their own toJson, so the list is derived from the body when it is
    // written.
    s.derived("results", [](const CreateBodyInputResult& b) { return labBodiesList(b.results); })
        .field("specimenId", &CreateBodyInputResult::specimenId);
}
HIS_BODY_DEFAULTS(CreateBodyInputResult)

void CreateBodyInputBacResult::describe(Schema<CreateBodyInputBacResult>& s) {
    // The same path as for CreateBodyInputResult, with the LabBacResults items that
    // LabBacteriaEntryState fills.
    s.derived("results", [](const CreateBodyInputBacResult& b) { return labBodiesList(b.results); })
        .field("specimenId", &CreateBodyInputBacResult::specimenId);
}
HIS_BODY_DEFAULTS(CreateBodyInputBacResult)

void CreateBodyConfirmResult::describe(Schema<CreateBodyConfirmResult>& s) {
    s.field("analyzeIds", &CreateBodyConfirmResult::analyzeIds)
        .field("specimenIds", &CreateBodyConfirmResult::specimenIds)
        .field("statusId", &CreateBodyConfirmResult::statusId);
}
HIS_BODY_DEFAULTS(CreateBodyConfirmResult)

void CreateBodyResultWithIds::describe(Schema<CreateBodyResultWithIds>& s) {
    s.field("ids", &CreateBodyResultWithIds::ids).field("visitId", &CreateBodyResultWithIds::visitId);
}
HIS_BODY_DEFAULTS(CreateBodyResultWithIds)

void CreateBodyResultByDate::describe(Schema<CreateBodyResultByDate>& s) {
    using B = CreateBodyResultByDate;
    // The period is held as DateTime values, so both ends go through dateValue instead of field.
    body::dateValue(s, "start", &B::start);
    body::dateValue(s, "end", &B::end);
    // "confirmed" is fixed to true; no member lets a caller ask for unconfirmed results.
    s.field("patientId", &B::patientId)
        .field("status", &B::status)
        .derived("confirmed", [](const B&) { return Json(true); });
}
HIS_BODY_DEFAULTS(CreateBodyResultByDate)

void CreateBodyLabTypes::describe(Schema<CreateBodyLabTypes>& s) {
    using B = CreateBodyLabTypes;
    s.derived("startDate",
              [](const B& b) {
                  // Keeps the year, month and day and drops the time of day, so a start of 5 March
                  // 14:30 goes out as 5 March without the 14:30.
                  const auto& d = b.startDate;
                  return Json(DateTime::local(d.year(), d.month(), d.day()).toIsoString());
              })
        .derived("endDate",
                 [](const B& b) {
                     // The last second of the end day: 5 March 14:30 becomes 5 March 23:59:59, so
                     // equal start and end dates still cover that day.
                     const auto& d = b.endDate;
                     return Json(DateTime::local(d.year(), d.month(), d.day(), 23, 59, 59).toIsoString());
                 })
        .field("typeIds", &B::typeIds)
        .field("allType", &B::allType);
}
HIS_BODY_DEFAULTS(CreateBodyLabTypes)

void CreateBodyOrderCollect::describe(Schema<CreateBodyOrderCollect>& s) {
    using B = CreateBodyOrderCollect;
    // The dates here are plain text in the form the caller gives them, unlike the DateTime members
    // of the two bodies above.
    s.field("wardId", &B::wardId)
        .field("startDate", &B::startDate)
        .field("endDate", &B::endDate)
        .field("sourceLocationId", &B::sourceLocationId)
        .field("patientIds", &B::patientIds)
        .field("targetLocationId", &B::targetLocationId)
        .field("orderCollectionLocation", &B::orderCollectionLocation);
}
HIS_BODY_DEFAULTS(CreateBodyOrderCollect)

} // namespace his
