#pragma once

// The cells the registry's small editable tables share: plain text, a row's input, a choice,
// the edit and delete buttons, the section around the table and the delete question.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/value_label_items.h"
#include "ui/common/text_controller.h"

class QWidget;

namespace his {

namespace SubTableCells {

QWidget* text(const QString& text, const QString& name);
// A row's input: it starts from `text`; the hint is the row's current value.
QWidget* input(const QString& text, const QString& hint, const QString& name,
               std::function<void(const QString&)> onChanged, InputFormatters filters = {});
// A choice over `options`; a cleared choice gives none.
QWidget* choice(std::vector<DropdownItem> options, std::optional<QString> selected, const QString& name,
                std::function<void(const std::optional<QString>&)> onChosen);
// The edit button (a pen, a check while editing) and the delete button.
QWidget* actions(bool editing, std::function<void()> onEdit, std::function<void()> onDelete);
// The cell at a share of its window's width (one `divisor`th).
QWidget* windowShare(QWidget* cell, const QWidget* inWindowOf, int divisor);
// The translated title above the table, which takes the full width.
QWidget* section(const QString& title, QWidget* table, const QString& name);

// Asks "Warning"/"Are_you_sure" and runs `remove` after "Yes" while `parent` still stands.
QCoro::Task<void> confirmDelete(QWidget* parent, std::function<void()> remove);

// A position as option value text, and back.
std::optional<QString> positionText(std::optional<int> position);
std::optional<int> positionOf(const std::optional<QString>& value);

} // namespace SubTableCells

} // namespace his
