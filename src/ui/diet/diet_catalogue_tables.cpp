/*
 * Builds the three catalogue grids of the diet settings and the pop-ups that add, change or delete
 * an entry. Each subclass fills a Grid with its columns, page source and callbacks, and buildGrid
 * moves them into one AppTable and adds the row buttons. A button goes to the state object, which
 * holds the texts of the open form and knows the table as its view; the popup methods then show
 * what that state holds. The fields write every edit back into the state, so the checks and
 * requests are called without arguments.
 */
#include "ui/diet/diet_catalogue_tables.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/diet/diet_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/row_button_column.h"
#include "ui/common/text_controller.h"
#include "ui/theme/diet_settings_palette.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFieldWidth = 260;

// Gives back two linked objects: the box as the result and its grid through the out pointer, which
// must not be null. The box owns the grid. The forms here pass no parent, so nothing owns the box
// until showPopup moves it into the pop-up.
QWidget* formBox(QWidget* parent, QGridLayout** grid) {
    auto* box = new QWidget(parent);
    *grid = new QGridLayout(box);
    (*grid)->setContentsMargins(0, 0, 0, 0);
    (*grid)->setHorizontalSpacing(12);
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// Runs before the subclass's own members exist, so state refers to an object that is not
// constructed yet: it may be bound here but not used. Whatever needs the state waits for
// buildGrid, which the subclass calls from its constructor body. The layout made here is the one
// buildGrid adds the grid to.
DietCatalogueTable::DietCatalogueTable(DietCatalogueState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

// As a child widget the grid would otherwise live until QWidget's destructor, after startDelete_
// and popup_ are gone. Deleting it by hand also takes it off the child list, so it is not deleted
// twice.
DietCatalogueTable::~DietCatalogueTable() {
    // The grid's callbacks reach this table: the grid goes first.
    delete table_;
    table_ = nullptr;
}

AppTable* DietCatalogueTable::table() const { return table_; }
CustomSmallPopUp* DietCatalogueTable::popup() const { return popup_; }

void DietCatalogueTable::restartTable() {
    // Goes back to page 0. Before buildGrid there is no grid and the call does nothing.
    if (table_) table_->holder().onChangePage(0);
}

// Takes the Grid by value and moves its callbacks out, so they end up owned by the table or by
// this object. It is meant to run once, from the subclass constructor: a second call would add
// another grid to the layout and leave only the newer one in table_.
void DietCatalogueTable::buildGrid(Grid grid) {
    // From here the state can reach restartTable and the popup methods through the view interface.
    state_.setView(this);
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->tableKey = grid.tableKey;
    meta->fetch = std::move(grid.fetch);
    meta->filter = state_.filter();
    meta->itemCount = 14;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    AppTableCellActionMeta add;
    add.width = 48;
    add.height = 48;
    add.iconSize = 24;
    add.icon = Glyph::plus;
    add.onTap = [onAdd = std::move(grid.onAdd)](const TableRow&) { onAdd(); };
    // Kept in this object and not in the grid, because the delete request starts from "Continue"
    // in the pop-up, not from the row button.
    startDelete_ = std::move(grid.startDelete);
    meta->actions = {add};
    meta->columns = std::move(grid.columns);
    // The two button columns go after the data columns. Their numbers 8 and 9 lie above 7, the
    // highest number the three tables pass.
    meta->columns.push_back({8, rowButtonColumn("Edit", "dietCatalogueEdit", theme::dietSettings::change,
                                                        Glyph::smoothLine, std::move(grid.onChange))});
    // The button only passes the row's id to the state; the request in startDelete_ runs from the
    // pop-up alone.
    meta->columns.push_back({9, rowButtonColumn("Delete", "dietCatalogueDelete", theme::dietSettings::remove,
                                                        Glyph::bin, [this](const TableRow& row) {
                                                            (void)state_.onDelete(row.idText());
                                                        })});
    AppTable::Options options;
    options.title = translate(grid.title);
    options.showDivider = true;
    table_ = new AppTable(meta, std::move(options), this);
    table_->setObjectName(QStringLiteral("dietCatalogueGrid"));
    layout()->addWidget(table_);
}

// Input and refusal label are tied together by the field number: field 3 gives "dietField3" and
// "dietFieldError3". showPopup finds the label by that name, so the number has to be the one the
// state's check reports in DietFieldError::field.
QWidget* DietCatalogueTable::textField(QWidget* parent, int field, const char* label, const QString& text,
                                       std::function<void(const QString&)> onText) {
    auto* holder = new QWidget(parent);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    // The holder owns the controller and is also the context of the connection, so the callback
    // stops with the field.
    auto* controller = new TextController(text, holder);
    connect(controller, &TextController::changed, holder, [onText = std::move(onText)](const QString& t) { onText(t); });
    AppInputField::Options o;
    o.controller = controller;
    // Without a label the field has no caption, only a hint; the delete pop-up uses it this way.
    // With one, the same translated text serves as caption and hint.
    if (label) {
        o.label = translate(label);
        o.hintText = o.label;
    } else {
        o.hintText = translate("Reason");
    }
    o.width = HIS_LOCAL::kFieldWidth;
    o.maxLines = 1;
    auto* input = new AppInputField(o, nullptr, holder);
    input->setObjectName(QStringLiteral("dietField%1").arg(field));
    stack->addWidget(input);
    // Shown when "Continue" refuses the text.
    auto* why = new QLabel(holder);
    why->setObjectName(QStringLiteral("dietFieldError%1").arg(field));
    why->setProperty("role", QStringLiteral("dangerText"));
    why->setVisible(false);
    stack->addWidget(why);
    return holder;
}

// Shows the pop-up without waiting for an answer, so the caller gets it back while it is still
// open. An empty check refuses nothing, and remove changes only the colour of "Continue". The
// content must not be null.
CustomSmallPopUp* DietCatalogueTable::showPopup(const char* messageKey, QWidget* content, bool remove,
                                                std::function<std::vector<DietFieldError>()> check,
                                                std::function<void()> start) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* message = new QLabel(translate(messageKey), box);
    message->setObjectName(QStringLiteral("dietCatalogueMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    content->setParent(box);
    column->addWidget(content, 0, Qt::AlignHCenter);

    CustomSmallPopUp::Options o;
    o.title = translate("Warnings");
    o.iconKind = 2;
    o.content = box;
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    o.secondColor = QColor::fromRgba(remove ? theme::dietSettings::remove : theme::dietSettings::change);
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    // The pop-up is created on the window, not on this table, so it may still be open when the
    // table is gone. The early return below also covers start callbacks that capture the table
    // itself, such as the one for deleting.
    const QPointer<DietCatalogueTable> self(this);
    o.onConfirm = [self, check = std::move(check), start = std::move(start)](ModalSurface& popup) {
        if (!self) return;
        const std::vector<DietFieldError> refused = check ? check() : std::vector<DietFieldError>{};
        // Each press hides the old marks before it shows the new ones. If only field 1 is refused,
        // "dietFieldError1" appears and a mark left on field 4 by an earlier press goes away. With
        // two errors for one field the later message stands.
        for (QLabel* why : popup.findChildren<QLabel*>()) {
            if (!why->objectName().startsWith(QLatin1String("dietFieldError"))) continue;
            why->setVisible(false);
            for (const DietFieldError& e : refused) {
                if (why->objectName() != QStringLiteral("dietFieldError%1").arg(e.field)) continue;
                why->setText(translate(e.messageKey));
                why->setVisible(true);
            }
        }
        // A refused text keeps the pop-up open; otherwise it closes as the request starts.
        if (!refused.empty()) return;
        popup.leave(true);
        start();
    };
    auto* popup = new CustomSmallPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("dietCataloguePopup"));
    popup_ = popup;
    (void)showModal(popup);
    return popup;
}

template <class R, class S> void DietCatalogueTable::wire(Grid& grid, S& state) {
    // A row that yields no record of type R is ignored, so the press does nothing.
    grid.onChange = [&state](const TableRow& row) {
        if (const R* r = row.as<R>()) (void)state.onChange(*r);
    };
    grid.onAdd = [&state] { state.onAdd(); };
}

template <class S> QWidget* DietCatalogueTable::nameField(QWidget* parent, int field, S& state) {
    const QPointer<S> guard(&state);
    return textField(parent, field, "Name", state.nameText(), [guard](const QString& t) {
        if (guard) guard->setName(t);
    });
}

template <class S>
void DietCatalogueTable::showForm(const char* messageKey, QWidget* content, S& state, bool add,
                                  QCoro::Task<void> (S::*addOp)(), QCoro::Task<void> (S::*changeOp)()) {
    // One form serves both cases: add selects the check and the request together, so the two
    // cannot be mixed up. With add false, "Continue" runs checkChange and then changeOp.
    const QPointer<S> guard(&state);
    showPopup(
        messageKey, content, false,
        [guard, add] {
            if (!guard) return std::vector<DietFieldError>{};
            return add ? guard->checkAdd() : guard->checkChange();
        },
        [guard, add, addOp, changeOp] {
            // Dropping the task does not stop the request: a QCoro task starts at once and runs on
            // without its handle.
            if (guard) (void)((*guard).*(add ? addOp : changeOp))();
        });
}

// Starts from the reason the state already holds and passes no check, so this pop-up accepts an
// empty reason too.
void DietCatalogueTable::openDeletePopup() {
    DietCatalogueState* state = &state_;
    QPointer<DietCatalogueState> guard(state);
    QWidget* content = textField(nullptr, 0, nullptr, state_.reason(), [guard](const QString& t) {
        if (guard) guard->setReason(t);
    });
    // Relies on textField having just named the input for field 0; the refusal label keeps the
    // name "dietFieldError0".
    content->findChild<QWidget*>(QStringLiteral("dietField0"))->setObjectName(QStringLiteral("dietReason"));
    showPopup("You_are_going_to_delete", content, true, {}, [this] {
        if (startDelete_) startDelete_();
    });
}

// Food items.

DietFoodTable::DietFoodTable(QWidget* parent) : DietCatalogueTable(state_, parent) {
    using T = FoodItem;
    // state_ is constructed by now, so it can be used. All the callbacks have to be in the Grid
    // before it is moved into buildGrid.
    setObjectName(QStringLiteral("dietFoodTable"));
    Grid grid;
    grid.title = "Food";
    grid.tableKey = "diet_food_table";
    grid.columns = {{1, recordColumn<T>("name", "Name", &T::name)},
                    {2, recordColumn<T>("category", "Category", &T::category)},
                    {4, recordColumn<T>("calories", "Calories", &T::calories)},
                    {5, recordColumn<T>("protein", "Protein", &T::protein)},
                    {6, recordColumn<T>("carbs", "Carbs", &T::carbs)},
                    {7, recordColumn<T>("fats", "Fats", &T::fats)}};
    grid.fetch = pageSource([](BaseFilter f) { return DietRepoImpl::searchFoodItems(f); });
    wire<T>(grid, state_);
    grid.startDelete = [this] { (void)state_.deleteFood(); };
    buildGrid(std::move(grid));
}

void DietFoodTable::openAddPopup() { openForm("Add_the_food_item", true); }
void DietFoodTable::openChangePopup() { openForm("Change_the_food_item", false); }

void DietFoodTable::openForm(const char* messageKey, bool add) {
    // The position in this list is also the index of the state's text, the argument of setText and
    // the number of the refusal label, so the order has to match the state's fields. kFields must
    // not exceed the six entries.
    static const char* const labels[] = {"Name", "Category", "Calories", "Protein", "Carbs", "Fats"};
    QGridLayout* grid = nullptr;
    QWidget* content = HIS_LOCAL::formBox(nullptr, &grid);
    const QPointer<DietFoodTableState> state(&state_);
    for (int i = 0; i < DietFoodTableState::kFields; ++i) {
        QWidget* field = textField(content, i, labels[i], state_.form()[static_cast<std::size_t>(i)], [state, i](const QString& t) {
            if (state) state->setText(i, t);
        });
        // Two fields to a row, filled from the left: i = 3 goes to row 1, column 1.
        grid->addWidget(field, i / 2, i % 2, Qt::AlignTop);
    }
    showForm(messageKey, content, state_, add, &DietFoodTableState::addDietFood, &DietFoodTableState::changeDietFood);
}

// Food categories.

DietFoodCategoryTable::DietFoodCategoryTable(QWidget* parent) : DietCatalogueTable(state_, parent) {
    using T = FoodCategory;
    setObjectName(QStringLiteral("dietFoodCategoryTable"));
    Grid grid;
    grid.title = "Food_type";
    grid.tableKey = "diet_food_category_table";
    grid.columns = {{1, recordColumn<T>("type", "Type", &T::type)}, {2, recordColumn<T>("name", "Name", &T::name)}};
    grid.fetch = pageSource([](BaseFilter f) { return DietRepoImpl::searchFoodCategory(f); });
    wire<T>(grid, state_);
    grid.startDelete = [this] { (void)state_.deleteFoodType(); };
    buildGrid(std::move(grid));
}

void DietFoodCategoryTable::openAddPopup() { openForm("Add_the_food_type", true); }
void DietFoodCategoryTable::openChangePopup() { openForm("Change_the_food_type", false); }

void DietFoodCategoryTable::openForm(const char* messageKey, bool add) {
    QGridLayout* grid = nullptr;
    QWidget* content = HIS_LOCAL::formBox(nullptr, &grid);
    const QPointer<DietFoodCategoryTableState> state(&state_);
    AppDropdown::Options o;
    o.label = translate("Type");
    o.width = HIS_LOCAL::kFieldWidth;
    o.selectedValue = state_.chosenType();
    auto* type = new AppDropdown(
        DietFoodCategoryTableState::typeOptions(),
        [state](const std::optional<QString>& value) {
            if (state) state->chooseType(value);
        },
        o, nullptr, content);
    type->setObjectName(QStringLiteral("dietCategoryType"));
    grid->addWidget(type, 0, 0, Qt::AlignTop);
    // The field number comes from the state, so a refused name finds its label whatever row the
    // field stands in.
    grid->addWidget(nameField(content, DietFoodCategoryTableState::name, state_), 1, 0, Qt::AlignTop);
    showForm(messageKey, content, state_, add, &DietFoodCategoryTableState::addDietFoodtype,
             &DietFoodCategoryTableState::changeDietFoodType);
}

// Feeding types.

DietFeedingTypeTable::DietFeedingTypeTable(QWidget* parent) : DietCatalogueTable(state_, parent) {
    using T = AllergyModel;
    // Feeding types arrive as AllergyModel records. The type given to wire has to be the one the
    // page source delivers, or "Edit" finds no record in the row.
    setObjectName(QStringLiteral("dietFeedingTypeTable"));
    Grid grid;
    grid.title = "Feeding_type";
    grid.tableKey = "diet_feeding_type_table";
    grid.columns = {{1, recordColumn<T>("name", "Name", &T::name)},
                    {2, recordColumn<T>("dateCreated", "Date_created", &T::dateCreated, EnumTableColumnType::date)},
                    {3, recordColumn<T>("dateChanged", "Date_changed", &T::dateChanged, EnumTableColumnType::date)}};
    grid.fetch = pageSource([](BaseFilter f) { return DietRepoImpl::searchFeedingType(f); });
    wire<T>(grid, state_);
    // This is the feeding-type state's own method, despite a name that speaks of food types.
    grid.startDelete = [this] { (void)state_.deleteFoodType(); };
    buildGrid(std::move(grid));
}

void DietFeedingTypeTable::openAddPopup() { openForm("Add_the_feeding_type", true); }
void DietFeedingTypeTable::openChangePopup() { openForm("Change_the_feeding_type", false); }

void DietFeedingTypeTable::openForm(const char* messageKey, bool add) {
    QGridLayout* grid = nullptr;
    QWidget* content = HIS_LOCAL::formBox(nullptr, &grid);
    grid->addWidget(nameField(content, DietFeedingTypeTableState::name, state_), 0, 0, Qt::AlignTop);
    showForm(messageKey, content, state_, add, &DietFeedingTypeTableState::addDietFoodtype,
             &DietFeedingTypeTableState::changeDietFeedingType);
}

} // namespace his

#include "moc_diet_catalogue_tables.cpp"
