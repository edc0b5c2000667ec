#pragma once

namespace his {

class ScreenRegistry;

// The clinical template screens and dialogs.
void registerTemplatesScreens(ScreenRegistry& screens);

} // namespace his
