#pragma once

// The state of a table's settings dialog: page size, column order and visibility and the row
// colour rules. It works on the table's own description: order, visibility and (when the
// description holds a rule list) the rules change there at once; save() applies the rest and
// hands over for storing.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/value_label_items.h"

namespace his {

class AppTableSettingsDialogProvider : public QObject {
    Q_OBJECT
public:
    explicit AppTableSettingsDialogProvider(std::shared_ptr<AppTableMeta> meta, QObject* parent = nullptr);

    AppTableMeta& meta() { return *meta_; }
    // The description's own rule list when it has one, else the dialog's own.
    std::vector<AppTableRowColorCondition>& conditions();
    // One choice per column in display order: label the column's label, value its key.
    const std::vector<DropdownItem>& columnChoices() const { return columnChoices_; }
    const QString& itemCountText() const { return itemCountText_; }
    // A rule can be added while there are fewer rules than columns to choose.
    bool canAddCondition();

    void setItemCountText(QString text);
    void addNewCondition();
    void removeCondition(int position);
    // `to` is the drop position in the list before the move (reduced by one when after `from`).
    void onChangeColumnOrder(int from, int to);
    void onChangeColumnVisibility(int number, bool show);
    // The rules that have both a column key and a value.
    std::vector<AppTableRowColorCondition> getConditions();
    // Keeps the complete rules, takes the page size when the text is a positive whole number,
    // then runs `onSave` (the table stores and redraws).
    void save(const std::function<void()>& onSave);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    std::vector<DropdownItem> choicesOf() const;

    std::shared_ptr<AppTableMeta> meta_;
    std::vector<AppTableRowColorCondition> ownConditions_;
    std::vector<DropdownItem> columnChoices_;
    QString itemCountText_;
};

// The state of one rule line of the dialog; `position` names the rule in the dialog's list.
class AppTableConditionTileProvider : public QObject {
    Q_OBJECT
public:
    AppTableConditionTileProvider(AppTableSettingsDialogProvider& dialog, int position, QObject* parent = nullptr);

    static const std::vector<DropdownItem>& operationChoices();

    AppTableRowColorCondition& condition();
    const std::optional<std::string>& selectedKey() const { return selectedKey_; }
    const std::optional<std::string>& selectedOperation() const { return selectedOperation_; }
    // The value as text ("" for none; a flag or number given in code as its JSON text).
    QString selectedValue() const;
    // The first column of the description with the selected key, or none.
    const AppTableColumnMeta* selectedColumn() const;

    void onChangeSelectedKey(const std::string& key);
    void onChangeOperation(const std::string& operation);
    // None clears the value (a cleared time field).
    void onChangeSelectedValue(const std::optional<QString>& value);
    void onChangeColor(Argb color);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }

    AppTableSettingsDialogProvider& dialog_;
    int position_;
    std::optional<std::string> selectedKey_;
    std::optional<std::string> selectedOperation_;
};

} // namespace his
