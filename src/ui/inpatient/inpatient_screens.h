#pragma once

namespace his {

class ScreenRegistry;

// The ward's screens: the admission queue ("IPDQueueListScreen").
void registerInpatientScreens(ScreenRegistry& screens);

} // namespace his
