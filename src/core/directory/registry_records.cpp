/*
 * Maps location links, patient addresses, examination files and hospital devices to and from JSON,
 * and builds a few texts from them. The describe functions settle the inherited keys first and
 * then add the record's own. The helpers work on members already read: one joins an address, one
 * joins speciality names, and one forms a file's address from the BASE_URL setting. A static
 * initializer also registers Equipment for the "equipments" box.
 */
#include "core/directory/registry_records.h"

#include <QUrl>

#include "core/base/audit_forms.h"
#include "core/base/field_readers.h"
#include "core/base/schema.h"
#include "core/net/crud_context.h"
#include "core/store/env.h"

namespace his {

void LocationPractitioner::describe(Schema<LocationPractitioner>& s) {
    using L = LocationPractitioner;
    // The joined users are read with the base keys but not written.
    s.readOnly("creatorUser", &L::creatorUser).readOnly("modifierUser", &L::modifierUser);
    s.field("practitionerId", &L::practitionerId).field("locationId", &L::locationId).field("location", &L::location);
}
HIS_RECORD_DEFAULTS(LocationPractitioner)

void LocationService::describe(Schema<LocationService>& s) {
    using L = LocationService;
    // Here the joined users are dropped entirely, whereas LocationPractitioner still reads them.
    s.remove("creatorUser").remove("modifierUser");
    s.required("id", &L::id)
        .date("dateCreated", &L::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &L::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &L::dateVoided, DateRead::KeepZoneLenient)
        .required("voided", &L::voided);
    s.field("locationId", &L::locationId)
        .field("serviceId", &L::serviceId)
        .field("service", &L::service)
        .field("location", &L::location)
        .field("specialityId", &L::specialityId);
}
HIS_RECORD_DEFAULTS(LocationService)

void AddressModelBig::describe(Schema<AddressModelBig>& s) {
    using A = AddressModelBig;
    s.field("type", &A::type)
        .field("country", &A::country)
        .field("aimagCity", &A::aimagCity)
        .field("soumDistrict", &A::soumDistrict)
        .field("bagKhoroo", &A::bagKhoroo)
        .field("khoroolol", &A::khoroolol)
        .field("street", &A::street)
        .field("town", &A::town)
        .field("apartment", &A::apartment)
        .field("door", &A::door);
}
HIS_RECORD_DEFAULTS(AddressModelBig)

std::string AddressModelBig::getFullAddress() const {
    std::string out;
    // The blank goes before every part but the first, told apart by its address, so absent parts
    // leave their blanks behind. With country "A", city "B" and the rest unset, the result is "A
    // B" followed by three blanks. The type, khoroolol, street, town and door are left out.
    for (const auto* part : {&country, &aimagCity, &soumDistrict, &bagKhoroo, &apartment}) {
        if (part != &country) out += ' ';
        out += part->value_or("");
    }
    return out;
}

void FileExamItem::describe(Schema<FileExamItem>& s) {
    using F = FileExamItem;
    s.date("createdAt", &F::createdAt, DateRead::LocalLenient)
        .field("mediaType", &F::mediaType)
        .field("name", &F::name)
        .readOnly("description", &F::description)
        .field("creatorUserId", &F::creatorUserId)
        .readOnly("creatorUser", &F::creatorUser)
        .field("base64", &F::base64);
}
HIS_RECORD_DEFAULTS(FileExamItem)

std::optional<std::string> FileExamItem::getFileUrl(const std::string& id) const {
    // The match is exact, and an unset media type never matches. An image without a name gives ""
    // rather than none, and its id is not checked.
    if (mediaType == std::optional<std::string>("image")) return name.value_or("");
    // The byte has to be unsigned: where char is signed, the bytes of non-ASCII letters would be
    // negative and count as control characters.
    for (const unsigned char c : id)
        if (c == '/' || c < 0x20 || c == 0x7f) return std::nullopt;
    const auto encoded = [](const std::string& text) {
        // Encodes a slash as well, so a name stays one path segment: "a b/c.pdf" becomes
        // "a%20b%2Fc.pdf".
        return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
    };
    return Env::value("BASE_URL") + "/file/exam/download/" + encoded(id) + "/" + encoded(name.value_or(""));
}

void Equipment::describe(Schema<Equipment>& s) {
    using E = Equipment;
    audit::strict(s);
    // Builds a reader for whichever list the member pointer names, so both id lists share one
    // rule. Items arrive as raw Json, which lets textOf turn each into text instead of requiring
    // strings.
    const auto texts = [](std::vector<std::string> E::*member) {
        return [member](E& e, std::vector<Json> items) {
            for (const auto& item : items) (e.*member).push_back(field_readers::textOf(item));
        };
    };
    // Both id lists appear twice: field ties the key to the member, then readAs sets the reader
    // for the same key. Keep that order.
    s.field("name", &E::name)
        .field("organizationId", &E::organizationId)
        .field("locationId", &E::locationId)
        .field("type", &E::type)
        .field("status", &E::status)
        .date("lastServiceDate", &E::lastServiceDate, DateRead::KeepZoneLenient)
        .field("organization", &E::organization)
        .field("equipmentSpecialities", &E::equipmentSpecialities)
        .field("imagePath", &E::imagePath)
        .field("serviceIds", &E::serviceIds)
        .field("specialityIds", &E::specialityIds)
        .readAs<std::vector<Json>>("serviceIds", texts(&E::serviceIds))
        .readAs<std::vector<Json>>("specialityIds", texts(&E::specialityIds));
}
HIS_RECORD_DEFAULTS(Equipment)
// The devices the entity join caches.
[[maybe_unused]] static const bool equipmentBoxInForm = crud_context::keepBoxAs<Equipment>("equipments");

std::string Equipment::getSpecialities() const {
    std::string out;
    for (const auto& speciality : equipmentSpecialities) {
        // Compares addresses instead of testing whether out is empty, so an unnamed first
        // speciality still gets its separator: an unset name followed by "X" gives ", X". An empty
        // list never reaches front().
        if (&speciality != &equipmentSpecialities.front()) out += ", ";
        out += speciality.name.value_or("");
    }
    return out;
}

} // namespace his
