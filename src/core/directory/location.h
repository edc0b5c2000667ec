#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/organization.h"
#include "core/base/date_time.h"

namespace his {

// A place of care (ward, room ...) in its own tree, belonging to an organization. Its base keys
// are read leniently (dates keep their zone; an unreadable date is left empty), "id" is required,
// and the joined users are neither read nor written.
struct Location : BaseTableVoid {
    HIS_RECORD(Location, BaseTableVoid)

    // Every field, for a location known only by some of them (usually its id).
    struct Fields {
        std::optional<std::string> id;
        std::optional<DateTime> dateCreated;
        std::optional<std::string> creatorUserId;
        std::optional<DateTime> dateChanged;
        std::optional<std::string> modifierUserId;
        std::optional<std::string> uuid;
        std::optional<DateTime> dateVoided;
        std::optional<std::string> invalidatorUserId;
        std::optional<std::string> voidReason;
        bool voided = false;
        std::optional<std::string> name, status, type, description;
        std::optional<std::int64_t> depth;
        std::optional<bool> hasChild;
        std::optional<std::string> parentId;
        std::optional<Boxed<Location>> parentLocation;
        std::optional<std::string> baseType, organizationId;
        std::optional<Organization> organization;
        std::optional<std::string> displayName;
    };

    Location() = default;
    explicit Location(Fields f);

    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::string> type;
    std::optional<std::string> description;
    std::optional<std::int64_t> depth;
    std::optional<bool> hasChild;
    std::optional<std::string> parentId;
    std::optional<Boxed<Location>> parentLocation;
    std::optional<std::string> baseType;
    std::optional<std::string> organizationId;
    std::optional<Organization> organization;
    std::optional<std::string> displayName;
};

} // namespace his
