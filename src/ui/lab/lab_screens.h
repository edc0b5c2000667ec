#pragma once

namespace his {

class ScreenRegistry;

// The laboratory's screens: the specimen reception ("LabProcess").
void registerLabScreens(ScreenRegistry& screens);

} // namespace his
