#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace his::ExtensionHooks {

// The translator the extensions show their texts through. The default is the application's
// translator.
using Translate = std::function<std::string(std::string_view key)>;
// The interface language code. The default is the stored language preference, else "en".
using Language = std::function<std::string()>;

void setTranslate(Translate hook);  // an empty function restores the default
void setLanguage(Language hook);    // an empty function restores the default

std::string translate(std::string_view key);
std::string language();

} // namespace his::ExtensionHooks
