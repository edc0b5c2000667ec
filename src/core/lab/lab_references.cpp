/*
 * Describes how the small nested laboratory records are read from and written to JSON, with one
 * describe() table per record linking keys to members. Type alone changes values on the way,
 * upper-casing its names on reading and lower-casing them on writing, so a mixed-case name does
 * not survive a round trip. LabService lists its own keys and is written through a short form.
 */
#include "core/lab/lab_references.h"

#include <QString>

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The text goes through QString so that Cyrillic letters change case too, which byte-wise mapping
// of UTF-8 would miss. An absent name stays absent and does not become "".
std::optional<std::string> cased(const std::optional<std::string>& name, bool upper) {
    if (!name) return name;
    const QString text = QString::fromStdString(*name);
    return (upper ? text.toUpper() : text.toLower()).toStdString();
}

} // namespace HIS_LOCAL
} // namespace

void Type::describe(Schema<Type>& s) {
    s.field("id", &Type::id).field("nameMn", &Type::nameMn).field("nameEn", &Type::nameEn);
}

Type Type::fromJson(const Json& json) {
    Type r = readRecord<Type>(json);
    r.nameMn = HIS_LOCAL::cased(r.nameMn, true);
    r.nameEn = HIS_LOCAL::cased(r.nameEn, true);
    return r;
}

std::optional<std::string> Type::writtenNameMn() const { return HIS_LOCAL::cased(nameMn, false); }

// Lower-cases a copy, so the record in memory keeps its upper-case names: "Serum" is held as
// "SERUM" and written as "serum".
Json Type::toJson() const {
    Type lowered = *this;
    lowered.nameMn = writtenNameMn();
    lowered.nameEn = HIS_LOCAL::cased(nameEn, false);
    return writeRecord(lowered);
}

void Sample::describe(Schema<Sample>& s) {
    s.field("id", &Sample::id).field("nameMn", &Sample::nameMn).field("nameEn", &Sample::nameEn);
}
HIS_RECORD_DEFAULTS(Sample)

void LabEquipment::describe(Schema<LabEquipment>& s) {
    using E = LabEquipment;
    s.field("id", &E::id).field("makerId", &E::makerId).field("name", &E::name).field("make", &E::make);
}
HIS_RECORD_DEFAULTS(LabEquipment)

void LabService::describe(Schema<LabService>& s) {
    using L = LabService;
    s.field("displayNum", &L::displayNum)
        .field("nameMn", &L::nameMn)
        .field("nameEn", &L::nameEn)
        .field("active", &L::active)
        .field("type", &L::type)
        .field("tube", &L::tube)
        .field("sample", &L::sample)
        .field("equipment", &L::equipment)
        .field("unit", &L::unit);
}

LabService LabService::fromJson(const Json& json) { return readRecord<LabService>(json); }

// The key list repeats the names in describe(), so a renamed key has to change in both places.
Json LabService::toJson() const {
    return shortForm(writeFields(*this),
                     {"displayNum", "nameMn", "nameEn", "active", "type", "tube", "sample", "equipment", "unit"});
}

// Copies the full LabService even when the caller holds it only as a Service.
std::unique_ptr<Service> LabService::clone() const { return std::make_unique<LabService>(*this); }

} // namespace his
