#pragma once

// The session's endpoints (login, the user, notifications, files), one line each.

#include "core/net/call.h"

