#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/person.h"
#include "core/directory/weekly_availability.h"

namespace his {

// The hospital, a branch or a department; organizations form a tree through "parentId".
struct Organization : BaseTableVoid {
    HIS_RECORD(Organization, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::int64_t> depth;
    std::optional<bool> hasChild;
    std::optional<Boxed<Organization>> parentOrganization;
    std::optional<std::int64_t> parentOrganizationId;
    std::optional<std::string> imagePath;
    std::vector<WeeklyAvailability> availability;
    std::optional<std::string> type;
    std::optional<std::string> branchNo;
    std::optional<std::string> registerNumber;
    std::optional<std::string> merchantTin;
    std::optional<std::string> districtCode;
    std::optional<std::string> parentId;
    std::vector<PersonContact> email;  // e-mail entries travel as contact entries
    std::vector<PersonAddress> address;
    std::vector<PersonContact> contact;

    // The "phone" of the first contact entry, or "".
    std::string getPhoneNumber() const;
    // The "phone" of the first e-mail entry, or "".
    std::string getEmail() const;
    // The "text" of the first address, or "".
    std::string getAddress() const;
};

} // namespace his
