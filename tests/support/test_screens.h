#pragma once

// Screens the tests register for themselves, beside the application's own.

#include "core/app/screen_names.h"

namespace his {

struct TestScreen {
    // A routed probe that keeps the id its route gives it.
    static constexpr ScreenName RouteArgsProbe{"RouteArgsProbe"};
};

} // namespace his
