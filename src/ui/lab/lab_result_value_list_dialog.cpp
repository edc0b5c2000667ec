/*
 * Lists the stored values of one analysis in a dialog and lets the user add another. The
 * constructor sets up an empty table and starts getReports(), which fills it when the search
 * answers. create() asks for a text, stores it and then runs getReports() again, so the list shows
 * what the server holds and not a locally added row. Both coroutines take a ticket before they
 * wait and check it afterwards, ahead of any use of the dialog's members.
 */
#include "ui/lab/lab_result_value_list_dialog.h"

#include "core/app/table/table_meta.h"
#include "core/lab/lab_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// With pages and search switched off, the table shows just the rows passed to setRows();
// valueSearch() alone decides which values these are.
std::shared_ptr<AppTableMeta> valueTable() {
    using V = LabResultValue;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 50;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    meta->columns = {
        {1, recordColumn<V>("dateCreated", "Date", [](const V& v) { return v.dateCreated; }, EnumTableColumnType::datetime, 120)},
        {2, recordColumn<V>("value", "Value", [](const V& v) { return v.value; })},
    };
    return meta;
}

TableRows rowsOf(const std::vector<LabResultValue>& values) {
    TableRows rows;
    for (const LabResultValue& value : values) rows.push_back(TableRow::of(value));
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

LabResultValueListDialog::LabResultValueListDialog(QWidget* parent, std::string analyzeId)
    : DivavEduvAlertDialog(parent, translate("Notes")), analyzeId_(std::move(analyzeId)) {
    setObjectName(QStringLiteral("labResultValueListDialog"));
    AppTable::Options options;
    // Leaves 240 of the host window's height for the rest: a host 800 high gives a table of 560,
    // and one of 200 is held at 0 instead of going negative. Without a host the default height
    // stays.
    if (QWidget* host = hostWindow()) options.height = std::max(0, host->height() - 240);
    table_ = new AppTable(HIS_LOCAL::valueTable(), std::move(options), body());
    table_->setObjectName(QStringLiteral("labResultValues"));
    addChild(table_);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("labResultValuesCancel"));
    // The create action is a coroutine, so it goes through a guarded pointer and ends at once if
    // the dialog is gone.
    QPointer<LabResultValueListDialog> self(this);
    auto* createButton = new AppSolidButton(translate("Create"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->create();
    }, this);
    createButton->setObjectName(QStringLiteral("labResultValuesCreate"));
    setActions({cancel, createButton});
    (void)getReports();
}

// Uses the top-level window of the given widget as parent, or none for null. The task ends when
// showModal() does, and its answer is dropped.
QCoro::Task<void> LabResultValueListDialog::open(QWidget* parent, std::string analyzeId) {
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new LabResultValueListDialog(over, std::move(analyzeId)));
}

BaseFilter LabResultValueListDialog::valueSearch(const std::string& analyzeId) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("analyzeId", "eq", analyzeId);
    filter.setSort(false, "dateCreated");
    return filter;
}

// Fills in only what the client knows. The creation date is not set here, so the Date column
// depends on the reload after saving.
LabResultValue LabResultValueListDialog::newValue(const std::string& analyzeId, const QString& value) {
    LabResultValue made;
    made.id = "";
    made.analyzeId = analyzeId;
    made.value = value.toStdString();
    made.voided = false;
    return made;
}

QCoro::Task<void> LabResultValueListDialog::getReports() {
    const LoadSlot::Ticket ticket = reports_.begin();
    ResponseHelper<ListResponse<LabResultValue>> found = co_await LabRepoImpl::instance().searchResultValue(valueSearch(analyzeId_));
    // A stale ticket or a failed search leaves the rows already shown in place.
    if (!ticket || !found.isSuccess || !found.result) co_return;
    // The values are stored first and the rows built from them, which keeps values_ and the table
    // in step.
    values_ = std::move(found.result->data);
    table_->setRows(HIS_LOCAL::rowsOf(values_));
}

QCoro::Task<void> LabResultValueListDialog::create() {
    // Creation has a slot of its own, separate from the one getReports() uses, so the two
    // operations do not share tickets.
    const LoadSlot::Ticket ticket = creation_.begin();
    QString title = translate("Value");
    // The callback stays empty because the text comes back through the awaited optional; no value
    // there means nothing is stored.
    std::function<void(const QString&)> onSave;
    const std::optional<QString> text =
        co_await PopupFactory::showCreateNotes(this, std::move(onSave), std::nullopt, std::nullopt, std::move(title));
    if (!ticket || !text) co_return;
    const ResponseHelper<LabResultValue> made = co_await LabRepoImpl::instance().createResultValue(newValue(analyzeId_, *text));
    // Checked again because the dialog's state may have changed during the second wait; a failed
    // save skips the reload and the list stays as it was.
    if (!ticket || !made.isSuccess) co_return;
    co_await getReports();
}

} // namespace his

#include "moc_lab_result_value_list_dialog.cpp"
