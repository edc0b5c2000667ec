/*
 * Makes the cells, action buttons and titled frame of small editable tables, and converts between
 * dropdown text and integer positions. Most functions return a new widget without a parent, which
 * the caller must place; edits and presses come back through the callbacks passed in. Deleting
 * goes through a confirmation that runs as a coroutine.
 */
#include "ui/patient/sub_table_cells.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his::SubTableCells {

QWidget* text(const QString& shown, const QString& name) {
    auto* label = new QLabel(shown);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The font is set inside the callback, so each run takes it from the theme current at that
    // moment.
    theme::follow(label, [label] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.bodyMedium));
    });
    return label;
}

QWidget* input(const QString& shown, const QString& hint, const QString& name,
               std::function<void(const QString&)> onChanged, InputFormatters filters) {
    auto* controller = new TextController(shown);
    auto* field = new AppInputField({.controller = controller,
                                     .hintText = hint,
                                     .onChanged = std::move(onChanged),
                                     .inputFormatters = std::move(filters),
                                     .maxLines = 1});
    // The controller has to exist before the field that uses it, so it starts without an owner;
    // from here on the field deletes it along with itself.
    controller->setParent(field);
    field->setObjectName(name);
    return field;
}

QWidget* choice(std::vector<DropdownItem> options, std::optional<QString> selected, const QString& name,
                std::function<void(const std::optional<QString>&)> onChosen) {
    auto* dropdown = new AppDropdown(std::move(options), std::move(onChosen), {.selectedValue = std::move(selected)});
    dropdown->setObjectName(name);
    return dropdown;
}

// The editing flag changes only the first button's icon, from pen to check mark. Both states call
// the same onEdit, so the caller must know whether a press starts or finishes the edit.
QWidget* actions(bool editing, std::function<void()> onEdit, std::function<void()> onDelete) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("subTableActions"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new AppIconButton(editing ? Glyph::check : Glyph::smoothLine, std::move(onEdit),
                                   {.iconSize = 20, .width = 32, .height = 32, .colorRole = &theme::Tokens::primaryTone},
                                   box);
    edit->setObjectName(QStringLiteral("subTableEdit"));
    auto* remove = new AppIconButton(Glyph::bin, std::move(onDelete),
                                     {.iconSize = 20, .width = 32, .height = 32, .colorRole = &theme::Tokens::danger},
                                     box);
    remove->setObjectName(QStringLiteral("subTableDelete"));
    row->addWidget(edit);
    row->addWidget(remove);
    return box;
}

QWidget* windowShare(QWidget* cell, const QWidget* inWindowOf, int divisor) {
    // The width comes from the window of another widget, as a new cell is not in that window yet.
    // A 1920 pixel window with divisor 8 gives 240; a share that rounds down to 0 becomes 1. The
    // divisor must not be zero, and the width stays fixed when the window is resized later.
    cell->setFixedWidth(std::max(1, inWindowOf->window()->width() / divisor));
    return cell;
}

QWidget* section(const QString& title, QWidget* table, const QString& name) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("subTableTitle"));
    // The callback also sets the column's spacing; heading and column both belong to the box, so
    // they go away together.
    theme::follow(heading, [heading, column] {
        const auto& t = theme::current();
        heading->setFont(theme::fontFor(t, t.titleMedium));
        column->setSpacing(t.space.md);
    });
    column->addWidget(heading);
    table->setParent(box);
    column->addWidget(table);
    return box;
}

QCoro::Task<void> confirmDelete(QWidget* parent, std::function<void()> remove) {
    // The parent may be destroyed while the question is open; the guard then turns null and
    // nothing is removed.
    QPointer<QWidget> guard(parent);
    const std::optional<bool> answer =
        co_await PopupFactory::showConfirmation(parent, QStringLiteral("Warning"), QStringLiteral("Are_you_sure"));
    // Only an explicit yes counts: both "no" and a popup closed without an answer fail the
    // comparison.
    if (guard && answer == true && remove) remove();
}

std::optional<QString> positionText(std::optional<int> position) {
    if (!position) return std::nullopt;
    return QString::number(*position);
}

// The reverse of positionText(): "3" gives 3 and "0" is a valid position, while an empty or
// non-numeric text gives nothing instead of 0.
std::optional<int> positionOf(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    bool ok = false;
    const int at = value->toInt(&ok);
    return ok ? std::optional<int>(at) : std::nullopt;
}

} // namespace his::SubTableCells
