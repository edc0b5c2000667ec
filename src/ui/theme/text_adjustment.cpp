/*
 * Turns the stored workstation settings into the text adjustments of the theme, and applies the
 * theme again when those settings change.
 */
#include "ui/theme/text_adjustment.h"

#include <QApplication>
#include <QPointer>

#include "core/base/style_extensions.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/workstation_settings.h"

namespace his::theme {

TextAdjust storedTextAdjust() {
    // The preferences are fetched after this check alone, so a call before they are registered
    // yields the empty adjustment.
    if (!Injector::instance().hasSharedPref()) return {};
    const auto config = sharedPref().getUserLocalConfig();
    if (!config) return {};
    // The adjustment of a style of size 0 in the brand text colour is the adjustment itself.
    const auto adjusted = CustomTextStyle::dynamicStyle(0, 0xFF0A2999u, *config);
    TextAdjust adjust;
    adjust.fontSizeOffset = adjusted.fontSize;
    if (adjusted.color) adjust.primaryText = QColor::fromRgba(*adjusted.color);
    return adjust;
}

void followStoredTextAdjust(QApplication& app) {
    static bool following = false;
    if (following) return;
    following = true;
    QObject::connect(&WorkstationSettingsNotifier::instance(), &WorkstationSettingsNotifier::changed, &app,
                     [target = QPointer<QApplication>(&app)] {
                         if (!target) return;
                         // The overload that takes the adjustments compares them with what it last
                         // applied, so a settings change that leaves font size and text colour
                         // alone restyles nothing.
                         apply(*target, current().dark ? EThemeMode::dark : EThemeMode::light,
                               storedTextAdjust());
                     });
}

} // namespace his::theme
