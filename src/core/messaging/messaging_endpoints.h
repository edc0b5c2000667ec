#pragma once

// The messaging routes of the hospital server, one line each; the rest goes through the ERP relay.

#include "core/net/call.h"

namespace his::MailEndpoints {

inline constexpr Call<NoResult> createMessage{"POST", "BASE_URL/odoo/odoo/mail-message/"};

} // namespace his::MailEndpoints
