#pragma once

#include <optional>
#include <string>

#include "core/base/record.h"
#include "core/base/date_time.h"
#include "core/base/optional_text.h"

namespace his {

// The audit fields of every server table. The texts besides the id are OptionalText (as
// std::optional<std::string>, in the string's size): pages hold them by the thousand.
struct BaseTableId : BaseBody {
    HIS_RECORD(BaseTableId, BaseBody)
    std::optional<std::string> id;
    std::optional<DateTime> dateCreated;
    OptionalText creatorUserId;
    std::optional<DateTime> dateChanged;
    OptionalText modifierUserId;
    OptionalText uuid;
};

// Base of the records that are voided rather than deleted.
struct BaseTableVoid : BaseTableId {
    HIS_RECORD(BaseTableVoid, BaseTableId)
    BaseTableVoid() = default;
    BaseTableVoid(std::optional<std::string> id, std::optional<DateTime> dateCreated,
                  std::optional<std::string> creatorUserId, std::optional<DateTime> dateChanged,
                  std::optional<std::string> modifierUserId, std::optional<std::string> uuid,
                  std::optional<DateTime> dateVoided, std::optional<std::string> invalidatorUserId,
                  std::optional<std::string> voidReason, bool voided = false);

    std::optional<DateTime> dateVoided;
    OptionalText invalidatorUserId;
    OptionalText voidReason;
    bool voided = false;
    Shared<Json> creatorUser;   // joined from "creatorUserId"
    Shared<Json> modifierUser;  // joined from "modifierUserId"

    // Diagnostic text form.
    std::string toString() const;
};

// Base of the records that are retired rather than voided.
struct BaseTableRetire : BaseTableId {
    HIS_RECORD(BaseTableRetire, BaseTableId)
    std::optional<DateTime> dateRetired;
    std::optional<std::string> invalidatorUserId;
    std::optional<std::string> retireReason;
    bool retired = false;

    std::string toString() const;
};

} // namespace his
