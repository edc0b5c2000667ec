/*
 * Builds the small labels, dividers and margin-free layouts shared by the booking dialogs, and
 * takes widgets out of them again. Fonts and spacing come from the theme that is current when a
 * piece is made. Each piece belongs to the parent or owner passed in, so the caller frees nothing
 * by hand.
 */
#include "ui/appointment/booking_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"

namespace his::bookingParts {

QLabel* inkLabel(const QString& text, std::uint32_t argb, const theme::TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::fontFor(theme::current(), style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(argb));
    label->setPalette(palette);
    return label;
}

QLabel* caption(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    return label;
}

QWidget* verticalDivider(QWidget* parent) {
    auto* line = new AppDivider(1, parent);
    line->setMinimumHeight(0);
    line->setMaximumHeight(QWIDGETSIZE_MAX);
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return line;
}

QVBoxLayout* flatColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    return column;
}

QHBoxLayout* flatRow(QWidget* owner, int spacing) {
    auto* line = new QHBoxLayout(owner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

void discard(QWidget* widget, FormScope* form) {
    if (!widget) return;
    // Leaving the form comes first, so that the form no longer holds a field that is waiting for
    // deletion.
    if (auto* input = dynamic_cast<IFormInput*>(widget); input && form) form->remove(input);
    widget->hide();
    // Without a parent nobody owns the widget, so deleteLater() is what frees it.
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace his::bookingParts
