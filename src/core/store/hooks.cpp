/*
 * Keeps two replaceable functions and answers each text or language request through the one that
 * is set, or through the application's own source while it is empty.
 */
#include "core/store/hooks.h"

#include "core/store/injector.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"

namespace his::ExtensionHooks {
namespace {
// Built on the first call, so a setter that runs during another file's static initialization finds
// it ready.
Translate& translateHook() {
    static Translate hook;
    return hook;
}
Language& languageHook() {
    static Language hook;
    return hook;
}
} // namespace

void setTranslate(Translate hook) { translateHook() = std::move(hook); }
void setLanguage(Language hook) { languageHook() = std::move(hook); }

std::string translate(std::string_view key) {
    if (const auto& hook = translateHook()) return hook(key);
    return his::translate(std::string(key)).toStdString();
}

std::string language() {
    if (const auto& hook = languageHook()) return hook();
    return Injector::instance().hasSharedPref() ? sharedPref().getLanguage() : "en";
}

} // namespace his::ExtensionHooks
