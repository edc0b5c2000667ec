/*
 * Lays out a drawer's heading and decides what its close button does. A press ends in
 * closeDrawer(), which runs the caller's action or else searches the parent chain, so the widget
 * needs no pointer to its drawer.
 */
#include "ui/frame/title_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"

namespace his {

TitleDrawer::TitleDrawer(const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("titleDrawer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, theme::current().space.xs);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("titleDrawerTitle"));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    row->addWidget(label, 1);
    AppIconButton::Options options;
    options.iconSize = 24;  // in the theme's muted colour
    close_ = new AppIconButton(Glyph::remove, [this] { closeDrawer(); }, options, this);
    close_->setObjectName(QStringLiteral("titleDrawerClose"));
    row->addWidget(close_);
    column->addLayout(row);
    column->addWidget(new AppDivider(1, this));
}

void TitleDrawer::closeDrawer() {
    // A given action replaces the search below: the drawer then closes only if the action does it.
    if (onClose_) {
        onClose_();
        return;
    }
    // The drawer's modal surface when it has one, else the drawer panel itself.
    AppDrawer* drawer = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* surface = qobject_cast<ModalSurface*>(w)) {
            surface->leave();
            return;
        }
        // The nearest drawer is remembered while the climb goes on, because a modal surface
        // further out takes precedence: for a row in a drawer inside a surface, only the surface's
        // leave() is called. With neither found, nothing happens.
        if (!drawer) drawer = qobject_cast<AppDrawer*>(w);
    }
    if (drawer) drawer->close();
}

} // namespace his

#include "moc_title_drawer.cpp"
