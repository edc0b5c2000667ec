#pragma once

namespace his {

class ScreenRegistry;

// The dialysis screens under their route names.
void registerDialysisScreens(ScreenRegistry& screens);

} // namespace his
