/*
 * Shows the specimens of a period in a paged grid and starts the work on a single one. The
 * LaboratoryProvider holds period, page and rows: the calendar and the grid's page and filter
 * callbacks only pass requests to it, and its changed signal brings the outcome back through
 * showRows. A tapped row opens the result entry dialog and reloads the list afterwards, while the
 * two row actions call the repository and answer with a popup. The grid's settings object and its
 * filter are shared pointers that this screen keeps and updates in place. The grid must be
 * destroyed before the provider.
 */
#include "ui/lab/lab_examination.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/lab/laboratory_provider.h"
#include "core/net/reply_message.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/lab_exam_details.h"
#include "ui/lab/lab_status_column.h"
#include "ui/theme/lab_examination_palette.h"
#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_examination_detail {

using K = EnumTableColumnType;
using S = Specimen;

const QMargins kCardPadding(16, 8, 16, 8);

// Adding and deleting send the same body; only the specimen id varies between calls.
LabBacteriaBody bacteriaNumBody(const std::string& specimenId) {
    LabBacteriaBody body;
    body.bacteriaId = "";
    body.specimenId = specimenId;
    return body;
}

// onRow adapts a handler written for a Specimen to the row callback the grid expects. Both actions
// share this size and icon, so the label is what tells them apart.
AppTableCellActionMeta rowAction(const char* label, std::function<void(const S&)> onTap) {
    AppTableCellActionMeta action;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.icon = Glyph::bacteria;
    action.label = label;
    action.onTap = onRow<S>(std::move(onTap));
    return action;
}

// Colours the rows whose "urgent" equals true. The label is translated when the rule is made,
// which happens once per screen, so it keeps the language of that moment.
AppTableRowColorCondition urgentRule() {
    AppTableRowColorCondition rule;
    rule.key = "urgent";
    rule.operation = "eq";
    rule.value = true;
    rule.selectedColor = theme::labExamination::urgentRow;
    rule.label = translate("Urgent").toStdString();
    return rule;
}

} // namespace lab_examination_detail
using namespace lab_examination_detail;

// The order matters here: the provider and the shared filter exist before the body runs, because
// the calendar takes its start date from the one and tableMeta() stores the other.
LabExamination::LabExamination(QWidget* parent)
    : QWidget(parent), list_(new LaboratoryProvider(this)), gridFilter_(std::make_shared<BaseFilter>()) {
    setObjectName(QStringLiteral("labExamination"));
    setAutoFillBackground(true);
    theme::follow(this, [this] {  // the page's ground follows a theme switch
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::labReception::page));
        setPalette(palette);
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("labExaminationScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page_ = new QWidget(scroll->viewport());
    page_->setObjectName(QStringLiteral("labExaminationPage"));
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The calendar needs only the provider, so its callback guards that object and not the whole
    // screen.
    QPointer<LaboratoryProvider> state(list_);
    column->addSpacing(10);
    auto* top = new QWidget(page_);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    calendar_ = new AppSimpleCalendar(list_->startDate(), std::nullopt,
                                      [state](const DateTime& start, const DateTime& end) {
                                          if (state) state->onChangeDate(start, end);
                                      },
                                      top);
    topRow->addWidget(calendar_);
    topRow->addStretch(1);
    column->addWidget(new AppCard(top, {}, nullptr, kCardPadding, page_));

    column->addSpacing(10);
    // The filter gets the provider's current page before tableMeta() hands the same object to the
    // grid, so both begin on the same page.
    gridFilter_->range.page = list_->page();
    meta_ = tableMeta();
    gridCard_ = new AppCard(nullptr, {}, nullptr, kCardPadding, page_);
    gridCard_->setObjectName(QStringLiteral("labExaminationCard"));
    table_ = new AppTable(meta_, {}, gridCard_);
    table_->setObjectName(QStringLiteral("labExaminationGrid"));
    gridCard_->setChild(table_);
    // The grid takes the page's width and scrolls its own columns.
    column->addWidget(gridCard_, 1);
    scroll->setWidget(page_);
    outer->addWidget(scroll);

    // The direct call draws the provider's present state at once, without waiting for its next
    // signal.
    connect(list_, &LaboratoryProvider::changed, this, &LabExamination::showRows);
    showRows();
}

LabExamination::~LabExamination() {
    // The grid's callbacks reach the work list: the page goes first.
    table_ = nullptr;
    // table_ is cleared first, so a changed signal arriving during the teardown makes showRows
    // return at its first line.
    gridCard_ = nullptr;
    page_ = nullptr;
    // Deleting the scroll area takes the page, the card and the grid with it while list_ is still
    // alive. Left to the base class, children are deleted in the order they were added, and list_
    // was added first.
    delete scroll_;
    scroll_ = nullptr;
}

// Called once, from the constructor. The object it returns is kept in meta_ as well as given to
// the grid, so showRows can update the page figures in place.
std::shared_ptr<AppTableMeta> LabExamination::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = kTableKey;
    meta->rowHeight = 34;
    // The grid's page length comes from the provider's constant, so the number of rows requested
    // and the number laid out cannot drift apart.
    meta->itemCount = LaboratoryProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    meta->filter = gridFilter_;
    meta->conditions = std::vector<AppTableRowColorCondition>{urgentRule()};
    // The settings are held by shared pointer and may outlive the screen, so each callback checks
    // a guarded pointer before it reaches list_ or a method.
    QPointer<LabExamination> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->list_->onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->list_->onChangeFilter(filter);
    };
    // The task is started and not awaited. showD takes the specimen by value, so its coroutine
    // owns a copy and does not depend on the row behind the reference.
    meta->onTap = onRow<S>([self](const S& s) {
        if (self) (void)self->showD(s);
    });
    // The row argument is ignored: every row gets the same two actions, and the specimen arrives
    // only when one is pressed. A specimen without an id passes an empty string.
    meta->rowActions = [self](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            rowAction("Add", [self](const S& s) {
                if (self) (void)self->addBacteriaNum(s.id.value_or(""));
            }),
            rowAction("Delete", [self](const S& s) {
                if (self) (void)self->deleteBacteriaNum(s.id.value_or(""));
            }),
        };
    };
    AppTableColumnMeta ordered = recordColumn<S>("dateCreated", "Order_date", &S::dateCreated, K::datetime);
    ordered.disableSearch = true;
    // The shared status column is adjusted on this local copy, so searching by "statusId" applies
    // to this grid alone.
    AppTableColumnMeta status = labStatusColumn();
    status.searchObj = "";
    status.searchKey = "statusId";
    meta->columns = {
        {1, readOnlyColumn("id", "№", K::rowIndex, 50)},
        {5, std::move(ordered)},
        {40, recordColumn<S>("patient/imagePath", "Profile", [](const S& s) { return nested(s.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {2, recordColumn<S>("barcode", "Barcode", &S::barcode)},
        {3, recordColumn<S>("patient/nationalityId", "National_ID", [](const S& s) { return nested(s.patient, &Patient::nationalityId); })},
        {4, recordColumn<S>("patient/fullName", "Full_name", [](const S& s) -> std::optional<std::string> {
             // The name is composed by a call and not read from a field through nested(), so the
             // missing patient has to be handled here before the pointer is followed.
             if (!s.patient) return std::nullopt;
             return s.patient->fullName();
         })},
        {14, recordColumn<S>("type/nameMn", "Type", [](const S& s) { return nested(s.type, &Type::nameMn); })},
        {6, recordColumn<S>("equipment/name", "Device", [](const S& s) { return nested(s.equipment, &LabEquipment::name); })},
        {7, std::move(status)},
        {8, recordColumn<S>("sample/nameMn", "Specimen", [](const S& s) { return nested(s.sample, &Sample::nameMn); })},
        {9, recordColumn<S>("branch/name", "Branch", [](const S& s) { return nested(s.branch, &Tube::name); })},
        {11, recordColumn<S>("department/name", "Department", [](const S& s) { return nested(s.department, &Tube::name); })},
        {12, recordColumn<S>("ward/name", "Ward", [](const S& s) { return nested(s.ward, &Tube::name); })},
        {13, recordColumn<S>("room/name", "Room", [](const S& s) { return nested(s.room, &Tube::name); })},
    };
    return meta;
}

// Copies the provider's state into the grid. The page figures go into meta_ before the pager is
// refreshed, or it would redraw from the previous ones. All rows are replaced on each change, and
// the pager is checked because the grid may have none.
void LabExamination::showRows() {
    if (!table_) return;
    meta_->page = list_->page();
    meta_->totalPage = list_->totalPage();
    meta_->totalCount = list_->totalCount();
    TableRows rows;
    for (const Specimen& specimen : list_->specimens()) rows.push_back(TableRow::of(specimen));
    table_->setRows(std::move(rows));
    table_->setLoading(list_->isLoading());
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

QCoro::Task<void> LabExamination::showD(Specimen specimen) {
    // The screen may be destroyed while the dialog is open, so the guard is taken before the wait
    // and checked before any member is used after it.
    QPointer<LabExamination> self(this);
    co_await LabExamDetails::open(this, std::move(specimen));
    // The reload happens however the dialog was closed, because open() reports no outcome.
    if (self) self->list_->fetch();
}

namespace {
namespace HIS_LOCAL {

// The list is not reloaded: a bacteria number changes nothing the grid shows.
QCoro::Task<void> showBacteriaNumReply(ResponseHelper<ResponseBody> reply) {
    if (!reply.isSuccess) {
        // The text is a named local, so it lives in the coroutine's frame until the popup has
        // finished. A failed reply shows its own message when it has one, otherwise "Failed".
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    const QString message = QStringLiteral("Success");
    co_await Ports::popup().success(message);
}

} // namespace HIS_LOCAL
} // namespace

// The id is taken by value because the row action passes a temporary and does not wait for the
// task.
QCoro::Task<void> LabExamination::addBacteriaNum(std::string specimenId) {
    QPointer<LabExamination> self(this);
    const LabBacteriaBody body = bacteriaNumBody(specimenId);
    ResponseHelper<ResponseBody> reply = co_await LabRepoImpl::instance().addLabBacteria(body);
    // The reply is reported only if the screen still exists; if it was closed meanwhile, the
    // request has still been made but no popup follows.
    if (self) co_await HIS_LOCAL::showBacteriaNumReply(std::move(reply));
}

// Differs from addBacteriaNum only in the repository call, so a change to how replies are shown
// belongs in showBacteriaNumReply, which serves both.
QCoro::Task<void> LabExamination::deleteBacteriaNum(std::string specimenId) {
    QPointer<LabExamination> self(this);
    const LabBacteriaBody body = bacteriaNumBody(specimenId);
    ResponseHelper<ResponseBody> reply = co_await LabRepoImpl::instance().deleteLabBacteria(body);
    if (self) co_await HIS_LOCAL::showBacteriaNumReply(std::move(reply));
}

} // namespace his

#include "moc_lab_examination.cpp"
