#pragma once

// The radiology endpoints, one line each.

#include "core/net/call.h"

