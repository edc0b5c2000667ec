/*
 * Lists the radiology services in a paged grid inside a card and opens one row at a time for
 * editing. The grid is replaced rather than refreshed: a RebuildHost holds it, and a save raises
 * reload_, which goes to the host as its new revision so that buildGrid makes another grid. page_
 * outlives each grid: the page callback writes it, and getFilter reads it when the next grid is
 * built.
 */
#include "ui/radiology/radiology_services_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/radiology/radiology_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/scrolling_column.h"
#include "ui/radiology/radiology_service_edit_dialog.h"
#include "ui/theme/theme.h"

namespace his {

RadiologyServicesScreen::RadiologyServicesScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("radiologyServicesScreen"));
    ScrollingColumn page(this, QStringLiteral("radiologyServicesScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* card = new AppCard(nullptr, translate("Services"), nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("radiologyServicesCard"));
    // The host starts at revision 0, the present value of reload_, so the first reload() hands it
    // 1, a revision it has not had.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, reload_, card);
    host_->setObjectName(QStringLiteral("radiologyServicesGridHost"));
    card->setChild(host_);
    // The card fills the page's height (its grid scrolls its own rows): a height taken from the
    // window would not know what the frame around the page takes.
    column->addWidget(card, 1);
    page.finish();
}

// Left to the QWidget base, the host would be deleted only after this class's own part is gone.
// Deleting a child also takes it out of its parent's list, so the base does not delete it again.
RadiologyServicesScreen::~RadiologyServicesScreen() {
    // The grid's callbacks reach this screen: the grid goes first.
    delete host_;
    host_ = nullptr;
}

// Asks the host on each call because a reload replaces the grid; a pointer kept across a reload
// may dangle. Null without a host or when its child is not an AppTable.
AppTable* RadiologyServicesScreen::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

BaseFilter RadiologyServicesScreen::getFilter() const {
    BaseFilter filter;
    filter.setRange(kRowsPerPage, page_);
    filter.setSort(false, "name");
    return filter;
}

void RadiologyServicesScreen::reload() {
    if (host_) host_->setRevision(++reload_);
}

QWidget* RadiologyServicesScreen::buildGrid(QWidget* parent) {
    using T = RadiologyService;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->hideToolbar = false;
    // A copy taken at build time: paging in this grid changes page_ but not this filter, and the
    // next grid picks the new page up.
    meta->filter = std::make_shared<BaseFilter>(getFilter());
    meta->fetch = pageSource([](BaseFilter f) { return RadiologyRepoImpl::searchRadiologyService(f); });
    // Turns null when the screen is destroyed, so the callbacks that hold it then do nothing.
    QPointer<RadiologyServicesScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->page_ = page;
    };
    // The row menu's "Edit", the pen at the row's end and a double click all open the dialog.
    const TableRowCallback edit = [self](const TableRow& row) {
        // showEditDialog takes the service by value, so the coroutine keeps its own copy when the
        // rebuild after a save removes the row it came from.
        if (const T* service = row.as<T>(); service && self) (void)self->showEditDialog(*service);
    };
    AppTableCellActionMeta pen;
    pen.width = 39;
    pen.height = 30;
    pen.iconSize = 15;
    pen.onTap = edit;
    AppTableColumnMeta editColumn = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    editColumn.disableSearch = true;
    editColumn.actions = std::vector<AppTableCellActionMeta>{pen};
    // A room's AE title names it to the modalities as the administrator typed it ("CT_MAIN").
    AppTableColumnMeta aeTitles = recordColumn<T>("aeTitle", "Ae_title", &T::aeTitle);
    aeTitles.identifiers = true;
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {1, recordColumn<T>("dateCreated", "Date", &T::dateCreated, EnumTableColumnType::datetime, 130)},
        {3, recordColumn<T>("name", "Name", &T::name)},
        {4, recordColumn<T>("description", "Description", &T::description)},
        {5, recordColumn<T>("modality", "Modality", &T::modality)},
        {6, aeTitles},
        {8, recordColumn<T>("station", "Station", &T::station)},
        {10, recordColumn<T>("spStepId", "SpStepId", &T::spStepId)},
        {12, recordColumn<T>("spStepDesc", "SpStepDesc", &T::spStepDesc)},
        {9, recordColumn<T>("reqProcId", "ReqProcId", &T::reqProcId)},
        {13, recordColumn<T>("reqProcDesc", "ReqProcDesc", &T::reqProcDesc)},
        {14, recordColumn<T>("examCode", "Exam_code", &T::examCode)},
        {15, std::move(editColumn)},
    };
    meta->onDoubleTap = edit;
    // A row that holds no service gets an empty menu.
    meta->rowActions = [edit](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        if (!row.as<T>()) return actions;
        AppTableCellActionMeta menuEdit;
        menuEdit.label = "Edit";
        menuEdit.onTap = edit;
        actions.push_back(std::move(menuEdit));
        return actions;
    };
    AppTable::Options options;
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("radiologyServicesGrid"));
    return grid;
}

// The dialog is a child of the screen, not of the grid, so the save callback can replace the grid
// while this coroutine still waits for the dialog.
QCoro::Task<void> RadiologyServicesScreen::showEditDialog(RadiologyService service) {
    QPointer<RadiologyServicesScreen> self(this);
    auto* dialog = new RadiologyServiceEditDialog(this, std::move(service), [self] {
        if (self) self->reload();
    });
    (void)co_await showModal(dialog);
}

} // namespace his

#include "moc_radiology_services_screen.cpp"
