#include "core/app/update_check.h"

namespace his {

// No update server is wired in yet: the check returns at once.
QCoro::Task<void> checkAndUpdate() { co_return; }

} // namespace his
