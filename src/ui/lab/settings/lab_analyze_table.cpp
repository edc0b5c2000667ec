/*
 * Shows the analyses in a paged grid and opens their detail, edit and delete dialogs. The grid is
 * disposable: redraw() raises redraw_, the host takes the new revision, and buildGrid makes a
 * fresh AppTable. What must outlast a grid, the filter and the current page, is kept in
 * LabAnalyzeTable. The dialogs run as coroutines that end in redraw(), so the fetch set up in
 * buildGrid can bring in what they changed. Each one checks that the table still exists after it
 * has been suspended.
 */
#include "ui/lab/settings/lab_analyze_table.h"

#include <functional>
#include <optional>

#include <QColor>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/lab/settings/lab_analyze_detail_dialog.h"
#include "ui/lab/settings/lab_catalogue_table.h"
#include "ui/lab/settings/lab_analyze_edit_dialog.h"
#include "ui/theme/lab_catalogue_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One button per row handing its analysis over, disabled for a row without an id.
AppTableColumnMeta buttonColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                std::function<void(const LabAnalyze&)> onTap) {
    // Adapts the generic row callback to one that takes an analysis. A row that holds no
    // LabAnalyze gives null from as() and the tap does nothing.
    return labCatalogueActionColumn(label, name, color, icon, [onTap = std::move(onTap)](const TableRow& row) {
        if (const LabAnalyze* analyze = row.as<LabAnalyze>()) onTap(*analyze);
    });
}

} // namespace HIS_LOCAL
} // namespace

LabAnalyzeTable::LabAnalyzeTable(QWidget* parent) : QWidget(parent), filter_(std::make_shared<BaseFilter>()) {
    setObjectName(QStringLiteral("labAnalyzeTable"));
    // Only orderable analyses that are no parameter of another.
    filter_->setFilterAnd("isService", "EQ", true);
    filter_->setFilterAnd("parentId", "EQ", Json());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The host starts from redraw_, which is 0; the first redraw() hands it 1. The builder
    // captures this directly, which holds because the destructor deletes the host first.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, redraw_, this);
    host_->setObjectName(QStringLiteral("labAnalyzeGridHost"));
    host_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(host_);
}

// Members are destroyed before QWidget's own destructor deletes the children, so left to Qt the
// grid would outlive the state its callbacks use.
LabAnalyzeTable::~LabAnalyzeTable() {
    // The grid's callbacks reach this table: the grid goes first.
    delete host_;
    // table() and redraw() both test host_, so clearing it keeps them from following a dangling
    // pointer.
    host_ = nullptr;
}

AppTable* LabAnalyzeTable::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

void LabAnalyzeTable::redraw() {
    if (host_) host_->setRevision(++redraw_);
}

// Runs for each revision. The table meta is made anew, while filter_ is the same shared object
// each time, with its range and sort set again before the grid gets it.
QWidget* LabAnalyzeTable::buildGrid(QWidget* parent) {
    using T = LabAnalyze;
    // page_ was recorded by the previous grid's onChangePage, so after a dialog closes the new
    // grid opens on the page the user was on, not on the first.
    filter_->setRange(kRowsPerPage, page_);
    filter_->setSort(false, "dateChanged");
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = "lab_analyze_table";
    meta->itemCount = kRowsPerPage;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showSummary = true;
    meta->showPagination = true;
    meta->filter = filter_;
    meta->fetch = pageSource([](BaseFilter f) { return LabRepoImpl::instance().searchLabTestAnalyze(f); });
    meta->auditPath = "laboratory/analyze-audit/entity/audit";
    const QPointer<LabAnalyzeTable> self(this);
    // Only remembers the page. It must not call redraw(), which would replace the grid in the
    // middle of its own page change.
    meta->onChangePage = [self](int page) {
        if (self) self->page_ = page;
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    const auto details = [self](const T& analyze) {
        if (self) (void)self->openDetails(analyze);
    };
    const auto edit = [self](const T& analyze) {
        if (self) (void)self->openEdit(analyze);
    };
    meta->onDoubleTap = onRow<T>(details);
    meta->onLongPress = onRow<T>(edit);
    meta->rowActions = [details](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* found = row.as<T>();
        if (!found) return actions;
        AppTableCellActionMeta open;
        open.label = "Details";
        // The action keeps its own copy of the analysis, so it does not depend on the row's record
        // still being there when the menu entry is tapped.
        open.onTap = [details, analyze = *found](const TableRow&) { details(analyze); };
        actions.push_back(std::move(open));
        return actions;
    };
    // Reads one field of an optional part of the analysis. An analysis without a tube yields
    // nullopt for "tube/name" instead of dereferencing an empty optional.
    const auto name = [](const auto& part, auto field) { return part ? (*part).*field : std::nullopt; };
    meta->columns = {
        {1, recordColumn<T>("displayNum", "Id", &T::displayNum, EnumTableColumnType::string, 50)},
        {7, recordColumn<T>("dateCreated", "Date_created", &T::dateCreated, EnumTableColumnType::datetime)},
        {11, recordColumn<T>("type/nameMn", "Type", [name](const T& a) { return name(a.type, &Sample::nameMn); })},
        {5, recordColumn<T>("nameMn", "Mongolian_name", &T::nameMn)},
        {6, recordColumn<T>("nameEn", "English_name", &T::nameEn)},
        {12, recordColumn<T>("tube/name", "Tube", [name](const T& a) { return name(a.tube, &Tube::name); })},
        {13, recordColumn<T>("sample/nameMn", "Sample", [name](const T& a) { return name(a.sample, &Sample::nameMn); })},
        {14, recordColumn<T>("equipment/name", "Equipment",
                             [name](const T& a) { return name(a.equipment, &LabTestEquipment::name); })},
        {8, readOnlyColumn("methodFull", "Method")},
        {10, readOnlyColumn("mainTypeFull", "mainType")},
        {15, HIS_LOCAL::buttonColumn("Edit", "labAnalyzeEdit", theme::labCatalogue::change, Glyph::smoothLine, edit)},
        {16, HIS_LOCAL::buttonColumn("Delete", "labAnalyzeDelete", theme::labCatalogue::remove, Glyph::bin,
                                     [self](const T& analyze) {
                                         if (self) (void)self->remove(analyze.id.value_or(""));
                                     })},
    };
    AppTable::Options options;
    options.title = translate("Analyze_settings");
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("labAnalyzeGrid"));
    return grid;
}

// The analysis is taken by value because the coroutine goes on after the caller has returned. The
// guard is made before the first co_await, as the table can be destroyed while the dialog is open.
QCoro::Task<void> LabAnalyzeTable::openDetails(LabAnalyze analyze) {
    const QPointer<LabAnalyzeTable> self(this);
    co_await LabAnalyzeDetailDialog::open(this, std::move(analyze), false);
    if (self) self->redraw();
}

// The dialog's result is ignored: the grid is drawn again after a cancelled edit as well as after
// a saved one.
QCoro::Task<void> LabAnalyzeTable::openEdit(LabAnalyze analyze) {
    const QPointer<LabAnalyzeTable> self(this);
    auto* dialog = new LabAnalyzeEditDialog(window(), std::move(analyze));
    (void)co_await showModal(dialog);
    if (self) self->redraw();
}

QCoro::Task<void> LabAnalyzeTable::remove(std::string id) {
    const QPointer<LabAnalyzeTable> self(this);
    const auto answer = co_await PopupFactory::showConfirmDeleteWithInput(window());
    // A dismissed popup (no answer) or a refusal (first is false) ends here, with no request and
    // no redraw. The second part of the answer is the typed reason.
    if (!self || !answer || !answer->first) co_return;
    const DeleteBody body(answer->second.toStdString());
    const auto reply = co_await LabRepoImpl::instance().deleteLabTestAnalyze(id, body);
    // The table may have gone during the request. Then the outcome is not announced either.
    if (!self) co_return;
    if (reply.isSuccess) {
        co_await Ports::popup().success(QStringLiteral("Successfully_deleted_analyze"));
    } else {
        co_await Ports::popup().error(QStringLiteral("Failed"));
    }
    // Reached after success and failure alike, once the message has been awaited, which is one
    // more suspension and so one more check.
    if (self) self->redraw();
}

} // namespace his

#include "moc_lab_analyze_table.cpp"
