#pragma once

// The three catalogue tables of the diet settings: a server-paged grid with an add button in its
// header and an edit and a delete button in each row, and the "Warnings" pop-ups they open.
// "Continue" checks the texts first: a refused one is marked under its field and the pop-up stays
// open; otherwise it closes and the request starts. Every answer starts the grid again.

#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/diet/diet_settings_state.h"

namespace his {

class AppTable;
class CustomSmallPopUp;
class TableRow;

class DietCatalogueTable : public QWidget, public DietCatalogueView {
    Q_OBJECT
public:
    ~DietCatalogueTable() override;

    AppTable* table() const;
    // The pop-up shown last, while it is open.
    CustomSmallPopUp* popup() const;

    void restartTable() override;
    void openDeletePopup() override;

protected:
    struct Grid {
        const char* title;  // translation key
        std::string tableKey;
        TableColumns columns;
        TablePageSource fetch;
        std::function<void(const TableRow&)> onChange;
        std::function<void()> onAdd;            // the header's add button
        std::function<void()> startDelete;      // "Continue" of the delete pop-up
    };
    DietCatalogueTable(DietCatalogueState& state, QWidget* parent);
    void buildGrid(Grid grid);

    // A text field of a pop-up with the place for its refusal under it (objectName
    // "dietField" + field and "dietFieldError" + field).
    QWidget* textField(QWidget* parent, int field, const char* label, const QString& text,
                       std::function<void(const QString&)> onText);
    // The pop-up with its centred text above the content; "Continue" runs `check` and, when it
    // refuses nothing, closes and runs `start`.
    CustomSmallPopUp* showPopup(const char* messageKey, QWidget* content, bool remove,
                                std::function<std::vector<DietFieldError>()> check, std::function<void()> start);
    // The grid's edit button and header add button over the state, rows read as R.
    template <class R, class S> void wire(Grid& grid, S& state);
    // The "Name" field over a state's name text.
    template <class S> QWidget* nameField(QWidget* parent, int field, S& state);
    // The add (or change) pop-up over the state's checks and its two requests.
    template <class S>
    void showForm(const char* messageKey, QWidget* content, S& state, bool add, QCoro::Task<void> (S::*addOp)(),
                  QCoro::Task<void> (S::*changeOp)());

private:
    DietCatalogueState& state_;
    AppTable* table_ = nullptr;
    QPointer<CustomSmallPopUp> popup_;
    std::function<void()> startDelete_;
};

class DietFoodTable : public DietCatalogueTable {
    Q_OBJECT
public:
    explicit DietFoodTable(QWidget* parent = nullptr);
    DietFoodTableState& state() { return state_; }

    void openAddPopup() override;
    void openChangePopup() override;

private:
    void openForm(const char* messageKey, bool add);
    DietFoodTableState state_;
};

class DietFoodCategoryTable : public DietCatalogueTable {
    Q_OBJECT
public:
    explicit DietFoodCategoryTable(QWidget* parent = nullptr);
    DietFoodCategoryTableState& state() { return state_; }

    void openAddPopup() override;
    void openChangePopup() override;

private:
    void openForm(const char* messageKey, bool add);
    DietFoodCategoryTableState state_;
};

class DietFeedingTypeTable : public DietCatalogueTable {
    Q_OBJECT
public:
    explicit DietFeedingTypeTable(QWidget* parent = nullptr);
    DietFeedingTypeTableState& state() { return state_; }

    void openAddPopup() override;
    void openChangePopup() override;

private:
    void openForm(const char* messageKey, bool add);
    DietFeedingTypeTableState state_;
};

} // namespace his
