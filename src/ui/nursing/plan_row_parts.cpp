/*
 * Builds the shared row layout and the icon button for the plan rows, handing each to a Qt parent.
 */
#include "ui/nursing/plan_row_parts.h"

#include <utility>

#include <QHBoxLayout>
#include <QString>

#include "ui/common/app_buttons.h"

namespace his {

// Constructing it with the host installs and parents the row, so the host must not have a layout
// already.
QHBoxLayout* planRowLayout(QWidget* host, int gap) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    return row;
}

AppIconButton* planIconButton(uint glyph, const char* name, std::function<void()> onTap, QColor theme::Tokens::* role,
                              int size, int iconSize, QWidget* parent) {
    auto* button = new AppIconButton(
        glyph, std::move(onTap), AppIconButton::Options{.iconSize = iconSize, .width = size, .height = size, .colorRole = role},
        parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace his
