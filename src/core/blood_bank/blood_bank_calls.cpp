/*
 * Shows a failed blood bank call to the user and writes failure details to the area's debug log.
 */
#include "core/blood_bank/blood_bank_calls.h"

#include "core/base/notifier.h"
#include "core/net/reply_message.h"

namespace his {

// The category starts at warning level, so the debug lines written below appear only once debug
// output is enabled for it.
Q_LOGGING_CATEGORY(bloodBankLog, "his.bloodbank", QtWarningMsg)

void showBloodBankFailure(const ResponseMeta& reply) { Notifier::error(replyMessageOr(reply, translate("Error"))); }

void logBloodBankFailure(const char* what, const char* detail) { qCDebug(bloodBankLog) << what << ":" << detail; }

} // namespace his
