#pragma once

#include <optional>
#include <string>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// An ERP chat channel ("mail.channel"), the fields the header's chat list shows. The ERP's
// false for an empty field reads as nothing.
struct MailChannel : BaseBody {
    HIS_RECORD_ROOT(MailChannel)
    std::optional<std::string> name;
    std::optional<DateTime> writeDate;  // the last change, as written
};

} // namespace his
