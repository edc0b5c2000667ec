#pragma once

// The search by orders ("/patient-search-order"): a column choice, a search field and the search
// and clear buttons over a table of the search's placeholder rows, whose last column opens the
// row's visit record. A layout: nothing is sent.

#include <QWidget>

#include "core/app/registry/registry_layouts.h"

namespace his {

class AppDropdown;
class AppIconButton;
class AppInputField;
class AppTable;
class TextController;

class PatientSearchOrder : public QWidget {
    Q_OBJECT
public:
    explicit PatientSearchOrder(QWidget* parent = nullptr);

    PatientSearchOrderState& state() { return state_; }
    AppDropdown* columnChoice() const { return columnChoice_; }
    AppInputField* searchField() const { return searchField_; }
    AppIconButton* searchButton() const { return searchButton_; }
    AppIconButton* clearButton() const { return clearButton_; }
    AppTable* table() const { return table_; }

private:
    QWidget* buildSearchRow();
    std::shared_ptr<AppTableMeta> tableMeta();
    QWidget* sampleCell(int column) const;
    QWidget* openCell(const TableRow& row);
    void render();

    PatientSearchOrderState state_;
    TextController* searchText_;
    AppDropdown* columnChoice_ = nullptr;
    AppInputField* searchField_ = nullptr;
    AppIconButton* searchButton_ = nullptr;
    AppIconButton* clearButton_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
