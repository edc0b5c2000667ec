#pragma once

// ERP mail records kept whole until the chatter panel builds them field by field.

#include "core/base/json_record.h"

namespace his {

HIS_JSON_STAND_IN(MailFollower)   // "mail.followers"
HIS_JSON_STAND_IN(MailTracking)   // "mail.tracking.value": one field change
HIS_JSON_STAND_IN(MailMessage)    // "mail.message"

} // namespace his
