/*
 * Shows a period's duty shifts in a paged grid and opens the dialogs for adding, deleting and
 * requesting leave. The period chooser, pager and filter only call the provider; its change signal
 * then triggers a render that copies rows, page numbers and loading flag into the table. Adding
 * and deleting first wait for a popup's answer and go to the provider only if that answer allows
 * it. The leave form stands apart from this flow: it keeps its dates and flags to itself and its
 * dialog's buttons are disabled.
 */
#include "ui/nursing/shift_list_screen.h"

#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/nursing/nurse_list_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using T = DutyRoster;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

// The number shown is one above the stored value: the first label "Sick" becomes "1. Sick" with
// value "0". The label is filled in last, so a percent sign followed by a digit inside a
// translation is not taken for a placeholder.
std::vector<AutocompleteItem> numbered(const std::vector<QString>& labels) {
    std::vector<AutocompleteItem> items;
    for (std::size_t i = 0; i < labels.size(); ++i)
        items.push_back(AutocompleteItem{QStringLiteral("%1. %2").arg(int(i) + 1).arg(labels[i]), QString::number(int(i))});
    return items;
}

// Wraps the fixed list in a task because the field expects an asynchronous search; the typed text
// is ignored, so the list is never narrowed.
QCoro::Task<std::vector<AutocompleteItem>> leaveTypeSuggestions(QString) { co_return RequestLeaveForm::leaveTypes(); }

QCoro::Task<std::vector<AutocompleteItem>> managerSuggestions(QString) { co_return RequestLeaveForm::managers(); }

// Both labels get the same object name, so a lookup by that name has to tell them apart by text or
// order.
QLabel* formLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("requestLeaveLabel"));
    return label;
}

// Sets no save or clear handler, only the texts and the content.
CustomPopUp::Options leaveOptions(RequestLeaveForm* form) {
    CustomPopUp::Options options;
    options.title = translate("Request_leave");
    options.content = form;
    options.saveText = translate("Submit");
    return options;
}

} // namespace HIS_LOCAL
} // namespace

std::vector<AutocompleteItem> RequestLeaveForm::leaveTypes() {
    return HIS_LOCAL::numbered({translate("Leave_annual"), translate("Leave_sick"), translate("Leave_unpaid"),
                                translate("Leave_other")});
}

// The manager's own number is part of the label and the list number comes in front, so the first
// entry reads "1. ", the translated title and " 1", with value "0".
std::vector<AutocompleteItem> RequestLeaveForm::managers() {
    std::vector<QString> labels;
    for (int i = 1; i <= 4; ++i) labels.push_back(translate("Nursing_manager") + QStringLiteral(" %1").arg(i));
    return HIS_LOCAL::numbered(labels);
}

// Only the two date rows write into the form's members. The leave type, comment and manager fields
// have no change handler, so what is entered there stays in the widgets.
RequestLeaveForm::RequestLeaveForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("requestLeaveForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    column->addWidget(HIS_LOCAL::formLabel("From", this));
    column->addWidget(dateRow(true));
    column->addWidget(HIS_LOCAL::formLabel("To", this));
    column->addWidget(dateRow(false));

    AppAutoCompleteAsync::Options type;
    type.label = translate("Leave_type");
    type.hintText = translate("Leave_type");
    type.search = &HIS_LOCAL::leaveTypeSuggestions;
    auto* leaveType = new AppAutoCompleteAsync(std::move(type), nullptr, this);
    leaveType->setObjectName(QStringLiteral("requestLeaveType"));
    column->addWidget(leaveType);

    AppFormField::Options comment;
    comment.label = translate("Comment");
    comment.hintText = translate("Comment");
    auto* note = new AppFormField(std::move(comment), nullptr, this);
    note->setObjectName(QStringLiteral("requestLeaveComment"));
    column->addWidget(note);

    AppAutoCompleteAsync::Options manager;
    manager.label = translate("Nursing_manager/Admin");
    manager.hintText = translate("Nursing_manager");
    manager.search = &HIS_LOCAL::managerSuggestions;
    auto* managerField = new AppAutoCompleteAsync(std::move(manager), nullptr, this);
    managerField->setObjectName(QStringLiteral("requestLeaveManager"));
    column->addWidget(managerField);

    auto* note2 = new QLabel(translate("Not_available"), this);
    note2->setObjectName(QStringLiteral("requestLeaveNotAvailable"));
    note2->setWordWrap(true);
    column->addWidget(note2);
}

// Builds either end of the leave: true gives the "From" row, false the "To" row. The flag is
// captured by value because the handlers run long after this call has returned.
QWidget* RequestLeaveForm::dateRow(bool first) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.md);
    // The conditional yields the member itself, not a copy, so the assignment changes the flag of
    // the row that was clicked.
    auto* allDay = new AppCheckbox(false, [this, first](bool on) { (first ? fromAllDay_ : toAllDay_) = on; }, {}, row);
    allDay->setObjectName(first ? QStringLiteral("requestLeaveFromAllDay") : QStringLiteral("requestLeaveToAllDay"));
    line->addWidget(allDay);
    line->addWidget(new QLabel(translate("All_day"), row));
    AppDatePicker::Options day;
    day.label = QString();
    day.hintText = translate(first ? "From" : "To");
    day.onChange = [this, first](std::optional<DateTime> chosen) { (first ? from_ : to_) = chosen; };
    auto* picker = new AppDatePicker(std::move(day), nullptr, row);
    picker->setObjectName(first ? QStringLiteral("requestLeaveFrom") : QStringLiteral("requestLeaveTo"));
    line->addWidget(picker, 1);
    // Only the "From" row's box and picker are kept, for the accessors; the "To" widgets can be
    // reached by object name.
    if (first) {
        fromAllDayBox_ = allDay;
        fromPicker_ = picker;
    }
    return row;
}

// The form goes in as the popup's content, and the lookup finds it only once the base constructor
// has placed it under this popup.
RequestLeave::RequestLeave(QWidget* parent)
    : CustomPopUp(parent, HIS_LOCAL::leaveOptions(new RequestLeaveForm(parent))) {
    setObjectName(QStringLiteral("requestLeave"));
    form_ = findChild<RequestLeaveForm*>();
    panel()->setFixedWidth(kWidth);
    // Neither button has a call to make.
    if (auto* submit = findChild<AppSolidButton*>(QStringLiteral("popupSave"))) submit->setButtonEnabled(false);
    // Both buttons are found by object name, which must match the names the popup gives them. If
    // one is not found, the check skips it silently and it is not disabled.
    if (auto* clear = findChild<QWidget*>(QStringLiteral("popupClear"))) clear->setEnabled(false);
}

// The order matters: the table is built from the meta, and rendering dereferences both, so they
// must exist before the signal is connected and the first render runs. That render draws the
// provider's initial state without waiting for a signal.
ShiftListScreen::ShiftListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shiftListScreen"));
    QVBoxLayout* column = nurseListColumn(this);
    buildToolbar(nurseListToolbar(column, this, "shiftListToolbar"));
    meta_ = tableMeta();
    table_ = nurseListTable(column, this, meta_, "Shift_list", "shiftListTableCard", "shiftListTable");
    connect(&provider_, &NurseShiftListProvider::changed, this, &ShiftListScreen::render);
    render();
}

void ShiftListScreen::buildToolbar(QHBoxLayout* line) {
    QWidget* row = line->parentWidget();
    // The handler captures the provider member's address, so it must not be called after this
    // screen is gone.
    NurseShiftListProvider* list = &provider_;
    period_ = new AppSimpleCalendar(provider_.periodStart(), std::nullopt,
                                    [list](const DateTime& start, const DateTime& end) { list->onChangeDate(start, end); }, row);
    period_->setObjectName(QStringLiteral("shiftListPeriod"));
    line->addWidget(period_);
    line->addStretch(1);
    auto* add = new AppSolidButton(translate("Add_shift"), [this] { return addShift(); }, row);
    add->setObjectName(QStringLiteral("shiftListAdd"));
    line->addWidget(add);
    auto* leave = new AppSolidButton(translate("Request_leave"), [this] { return requestLeave(); }, row);
    leave->setObjectName(QStringLiteral("shiftListRequestLeave"));
    line->addWidget(leave);
}

// Describes the grid once. The screen keeps the returned object and gives the same one to the
// table, so later renders update its page numbers in place instead of building new columns. The
// start time feeds two columns, once as a date and once as a time of day.
std::shared_ptr<AppTableMeta> ShiftListScreen::tableMeta() {
    using namespace HIS_LOCAL;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_shift_table";
    // The grid takes its page size from the provider's constant, so the two cannot drift apart.
    meta->itemCount = NurseShiftListProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->filter = std::make_shared<BaseFilter>();
    NurseShiftListProvider* list = &provider_;
    meta->onChangePage = [list](int page) { list->onChangePage(page); };
    meta->onFilterChanged = [list](const BaseFilter& filter) { list->onChangeFilter(filter); };

    QPointer<ShiftListScreen> self(this);
    AppTableCellActionMeta remove;
    remove.width = 36;
    remove.height = 30;
    remove.iconSize = 18;
    remove.icon = Glyph::bin;
    remove.color = material::kRed;
    remove.tooltip = "Delete_shift";
    remove.onTap = [self](const TableRow& row) {
        const T* shift = row.as<T>();
        // A click does nothing if the screen is gone, the row holds no shift or the shift has no
        // id. The returned task is dropped on purpose: the coroutine starts at once and carries on
        // without an awaiting caller.
        if (self && shift && shift->id) (void)self->deleteShift(*shift->id);
    };
    AppTableColumnMeta removeColumn = readOnlyColumn("", "", K::action, 40);
    removeColumn.disableSearch = true;
    removeColumn.actions = std::vector<AppTableCellActionMeta>{remove};

    // Coloured by its lower-cased word, shown as sent.
    AppTableColumnMeta status = C::sized(C::status(recordColumn<T>("status", "Status", &T::status), &dutyRosterStatusColor()), 150);
    // Assigned after the status column is built, so this text function replaces any set there; a
    // missing status gives an empty cell.
    status.cellText = [](const TableRow& row) {
        const T* shift = row.as<T>();
        return shift && shift->status ? QString::fromStdString(*shift->status) : QString();
    };
    // The date and time columns are as wide as their labels and cells need, so that no label is cut.
    meta->columns = C::numbered({
        {0, C::sized(C::rowNumber("№"), 50)},
        {1, recordColumn<T>("startTime", "Date", &T::startTime, K::date)},
        {2, recordColumn<T>("practitioner/fullName", "Employee_name",
                            [](const T& t) { return nested(t.practitioner, &Practitioner::fullName); })},
        {3, recordColumn<T>("startTime", "Start_time", &T::startTime, K::time)},
        {4, recordColumn<T>("endTime", "End_time", &T::endTime, K::time)},
        {5, recordColumn<T>("breakTime", "Break_time", &T::breakTime, K::time)},
        {6, recordColumn<T>("organization/name", "Department",
                            [](const T& t) { return nested(t.organization, &Organization::name); })},
        {7, recordColumn<T>("dutyType/name", "Shift_type", [](const T& t) { return nested(t.dutyType, &DutyType::name); })},
        {8, std::move(status)},
        {9, std::move(removeColumn)},
    });
    return meta;
}

// The popup may close with no value or with false; only true leads to a new search. The screen is
// checked first, since the provider is its member and dies with it.
QCoro::Task<void> ShiftListScreen::addShift() {
    QPointer<ShiftListScreen> self(this);
    const std::optional<QVariant> saved = co_await PopupFactory::showCreateDutyRoster(this);
    if (self && saved && saved->toBool()) co_await provider_.dutyRoster();
}

QCoro::Task<void> ShiftListScreen::requestLeave() {
    co_await showModal(new RequestLeave(this));
}

// The id is taken by value so that the coroutine owns a copy: the table row it came from may be
// replaced by a render while the popup is open.
QCoro::Task<void> ShiftListScreen::deleteShift(std::string shiftId) {
    QPointer<ShiftListScreen> self(this);
    // Left empty, so the popup gets no save callback and the reason arrives as the awaited result
    // instead.
    std::function<void(const QString&)> onSave;
    const QString title = QStringLiteral("Delete_shift");
    const std::optional<QString> reason = co_await PopupFactory::showCreateNotes(this, std::move(onSave), std::nullopt,
                                                                                 std::nullopt, title);
    // A dismissed popup or a reason of blanks cancels the deletion. Trimming serves only this
    // test: "  " stops here, while " ill " passes and is sent with its spaces.
    if (!self || !reason || reason->trimmed().isEmpty()) co_return;
    co_await provider_.deleteShift(shiftId, reason->toStdString());
}

// Copies the provider's whole current state on each call, so it can run at any time and needs no
// record of what changed. The page numbers go into the shared meta before the pager is refreshed
// at the end; refreshing earlier could leave it on the old numbers.
void ShiftListScreen::render() {
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const DutyRoster& shift : provider_.rows()) rows.push_back(TableRow::of(shift));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    // The table may have no pager, hence the null check.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_shift_list_screen.cpp"
