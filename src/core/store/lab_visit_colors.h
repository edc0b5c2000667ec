#pragma once

// The chip colours of the laboratory visit list: a test type whose orders all stand at one
// status, one that holds a cancelled or a pending order, and any other mix.

#include "core/base/string_extensions.h"

namespace his::labVisitChip {

extern const Argb kOrdered;
extern const Argb kCollected;
extern const Argb kReceived;
extern const Argb kAnalyzed;
extern const Argb kConfirmBegin;
extern const Argb kConfirmed;
extern const Argb kReleased;
extern const Argb kRetested;
extern const Argb kCanceled;
extern const Argb kPending;
extern const Argb kMixed;

} // namespace his::labVisitChip
