#pragma once

// Pieces the registry's small tables share: the section heading, a plain text cell, the edit and
// delete buttons of a row, the Cancel/Save row of their dialogs and the host that replaces the
// table when its list changes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace his {

class DivavEduvAlertDialog;

namespace RegistryTableParts {

// 0, 1, ... count - 1: the rows of a table drawn by position.
std::vector<std::size_t> positions(std::size_t count);
QWidget* heading(const QString& key, QWidget* parent = nullptr);
QWidget* textCell(const std::optional<std::string>& text);
// The pen (objectName prefix + "Edit") and the red delete button (prefix + "Delete"); an edit
// without an action is shown disabled. `divided` puts a vertical line between them.
QWidget* rowActions(const QString& namePrefix, std::function<void()> onEdit, std::function<void()> onDelete,
                    bool divided = false);
// "Cancel" (outlined, leaves without an answer) and "Save" (filled) at the end of a row.
QWidget* cancelSaveRow(DivavEduvAlertDialog* dialog, std::function<QCoro::Task<void>()> onSave,
                       const QString& namePrefix);

} // namespace RegistryTableParts

// A heading over a slot whose content `rebuild()` makes (again); the owner calls it first once
// its state is ready.
class RegistrySection : public QWidget {
    Q_OBJECT
public:
    RegistrySection(const QString& headingKey, std::function<QWidget*()> buildContent, QWidget* parent = nullptr);
    void rebuild();
    QWidget* content() const { return content_; }

private:
    std::function<QWidget*()> buildContent_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

} // namespace his
