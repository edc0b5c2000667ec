/*
 * Joins the translated key, a space and the untranslated badge, so the caller supplies the badge's
 * parentheses itself.
 */
#include "ui/lab/shortcut_badge_button.h"

#include "core/store/translator.h"

namespace his {

AppSolidButton* shortcutBadgeButton(const QString& key, const QString& badge, AsyncAction action, QWidget* parent) {
    auto* button = new AppSolidButton(translate(key) + QLatin1Char(' ') + badge, std::move(action), parent);
    button->setRadius(8);
    return button;
}

} // namespace his
