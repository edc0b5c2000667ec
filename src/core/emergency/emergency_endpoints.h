#pragma once

// The emergency department's endpoints, one line each. A case is closed by a GET.

#include "core/net/call.h"

