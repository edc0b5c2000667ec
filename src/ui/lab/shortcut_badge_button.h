#pragma once

// A rounded text button whose label ends with the badge of its keyboard shortcut, "(P)".

#include <QString>

#include "ui/common/app_buttons.h"

namespace his {

AppSolidButton* shortcutBadgeButton(const QString& key, const QString& badge, AsyncAction action, QWidget* parent = nullptr);

} // namespace his
