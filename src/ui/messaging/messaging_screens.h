#pragma once

namespace his {

class ScreenRegistry;

// Staff messaging: the ERP channels and chats ("DiscussScreen").
void registerMessagingScreens(ScreenRegistry& screens);

} // namespace his
