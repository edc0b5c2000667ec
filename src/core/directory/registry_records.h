#pragma once

// Records of the patient registry that the shared records read or write.

#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/base/json_record.h"

namespace his {

// The link of a practitioner to a location. Written as the base keys without the joined users,
// then the link's own keys.
struct LocationPractitioner : BaseTableVoid {
    HIS_RECORD(LocationPractitioner, BaseTableVoid)
    std::optional<std::string> practitionerId;
    std::optional<std::string> locationId;
    std::optional<Location> location;
};

// The link of a service to a location, under the speciality it is offered there. "id" and
// "voided" are required; its dates stay in the zone they were sent in.
struct LocationService : BaseTableVoid {
    HIS_RECORD(LocationService, BaseTableVoid)
    std::optional<std::string> locationId;
    std::optional<std::string> serviceId;
    std::optional<std::string> specialityId;
    std::optional<Location> location;
    std::optional<Service> service;
};

// One address of a patient, as the registry's address table keeps it. For Mongolia the
// province or city, the district and the khoroo are master-data codes, otherwise free text.
struct AddressModelBig : BaseBody {
    HIS_RECORD_ROOT(AddressModelBig)
    std::optional<std::string> type, country, aimagCity, soumDistrict, bagKhoroo, khoroolol, street, town,
        apartment, door;

    // Country, province or city, district, khoroo and apartment, one blank between each; an
    // absent part counts as empty text.
    std::string getFullAddress() const;
};

// One file attached to a visit's examinations on the file service.
struct FileExamItem : BaseBody {
    HIS_RECORD_ROOT(FileExamItem)
    std::optional<DateTime> createdAt;
    std::optional<std::string> mediaType;  // "image": `name` is already the picture's address
    std::optional<std::string> name;
    std::optional<std::string> description;  // read, not written
    std::optional<std::string> creatorUserId;
    std::optional<Json> creatorUser;  // read, not written
    std::optional<std::string> base64;

    // Where the file listed under `id` is shown or downloaded from; none for an id that is no
    // single path segment ("/" or a control character in it).
    std::optional<std::string> getFileUrl(const std::string& id) const;
};

// A device of the hospital (analysers, imaging, rooms' equipment). "id" and "voided" are required;
// its dates stay in the zone they were sent in; the joined users are neither read nor written.
// The "equipments" box keeps devices in their written form.
struct Equipment : BaseTableVoid {
    HIS_RECORD(Equipment, BaseTableVoid)
    std::optional<std::string> name, organizationId, locationId, type, status;
    std::optional<DateTime> lastServiceDate;  // text that does not read is none
    std::optional<Organization> organization;
    std::vector<Specialty> equipmentSpecialities;  // empty when absent
    std::optional<std::string> imagePath;
    std::vector<std::string> serviceIds;     // items in their text form; empty when absent
    std::vector<std::string> specialityIds;  // the same

    // The specialities' names joined with ", ".
    std::string getSpecialities() const;
};

} // namespace his
