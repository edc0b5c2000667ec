#pragma once

namespace his {

class ScreenRegistry;

// The frame's own screens by the names the route table gives them: the splash, the sign-in,
// the text samples and the home screen that hosts the shell.
void registerFrameScreens(ScreenRegistry& screens);

} // namespace his
