/*
 * Shows a page of laboratory visits for a chosen period and opens a panel beside it for the tapped
 * visit. LabPrint owns the provider that holds the list's state: the calendar, the pager and the
 * search call into it, and its changed signal makes LabPrintTable::showRows copy the page back
 * into the grid. A tap goes from the grid through onTap_ to updateData, which opens the panel or
 * moves it to the other visit. The grid keeps a plain reference to the provider, so the provider
 * must outlive it, and the destructor keeps that order.
 */
#include "ui/lab/lab_print.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/lab/lab_exam_print_provider.h"
#include "core/store/status_tables.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/lab_print_detail_table.h"
#include "ui/lab/widget_width_resizer.h"
#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using V = LabVisit;

const QMargins kCardPadding(16, 8, 16, 8);

// The member pointer picks the patient field to read. A visit without a patient gives nullopt, the
// same as a patient whose field is unset.
std::optional<std::string> patientText(const V& v, std::optional<std::string> Patient::* member) {
    return v.patient ? (*v.patient).*member : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

// ---- the list grid ----

LabPrintTable::LabPrintTable(LabExamPrintProvider& list, std::shared_ptr<BaseFilter> filter,
                             std::function<void(const LabVisit&)> onTap, QWidget* parent)
    : QWidget(parent), list_(list), filter_(std::move(filter)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("labPrintTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A caller may pass no filter, and the next line writes through the pointer, so one is made
    // here first.
    if (!filter_) filter_ = std::make_shared<BaseFilter>();
    filter_->range.page = list_.page();
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, this);
    table_->setObjectName(QStringLiteral("labPrintGrid"));
    layout->addWidget(table_);
    // From here each notice of the provider redraws the grid. The direct call after it shows what
    // the provider already holds, without waiting for a first notice.
    connect(&list_, &LabExamPrintProvider::changed, this, &LabPrintTable::showRows);
    showRows();
}

std::shared_ptr<AppTableMeta> LabPrintTable::tableMeta() {
    using HIS_LOCAL::K;
    using HIS_LOCAL::V;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = kTableKey;
    meta->rowHeight = 34;
    meta->itemCount = LabExamPrintProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->filter = filter_;
    // The callbacks below are stored in the meta object, which is shared with the table. They hold
    // a QPointer instead of this, so after the widget is destroyed they find null and do nothing.
    QPointer<LabPrintTable> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->list_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->list_.onChangeFilter(filter);
    };
    // Calling an empty std::function throws, so a grid built without a tap handler has to be
    // caught here.
    meta->onTap = onRow<V>([self](const V& visit) {
        if (self && self->onTap_) self->onTap_(visit);
    });
    // No server call deletes a visit from here: shown, but not offered.
    meta->rowActions = [](const TableRow&) {
        AppTableCellActionMeta remove;
        remove.width = 40;
        remove.height = 40;
        remove.iconSize = 20;
        remove.icon = Glyph::bacteria;  // 60025, the waste bin
        remove.label = "Delete";
        remove.enabled = false;
        remove.tooltip = "Not_available";
        return std::vector<AppTableCellActionMeta>{remove};
    };
    AppTableColumnMeta gender = recordColumn<V>("patient/gender", "Gender",
                                                [](const V& v) { return HIS_LOCAL::patientText(v, &Patient::gender); },
                                                K::string, 100);
    // The column is built apart from the list below because its labels have to be set before it is
    // moved in.
    gender.labels = genderMap();
    meta->columns = {
        {19, readOnlyColumn("", "№", K::rowIndex, 50)},
        {1, recordColumn<V>("visit/saleOrderName", "Order_number", [](const V& v) { return nested(v.visit, &Visit::saleOrderName); })},
        {2, recordColumn<V>("dateCreated", "Order_date", &V::dateCreated, K::datetime)},
        {40, recordColumn<V>("patient/imagePath", "Profile", [](const V& v) { return nested(v.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {4, recordColumn<V>("patient/nationalityId", "National_ID", [](const V& v) { return nested(v.patient, &Patient::nationalityId); })},
        {5, recordColumn<V>("patient/fullName", "Full_name", [](const V& v) -> std::optional<std::string> {
             if (!v.patient) return std::nullopt;
             return v.patient->fullName();
         })},
        {7, recordColumn<V>("patient/age", "Age", [](const V& v) { return v.patient ? v.patient->ageValue() : Json(); }, K::string, 60)},
        {8, std::move(gender)},
        // A visit's map holds no branch, doctor or room: these stay empty.
        {10, readOnlyColumn("branch/name", "Branch")},
        {11, readOnlyColumn("doctor", "Doctor")},
        {15, recordColumn<V>("patient/patientClass", "Patient_type", [](const V& v) { return nested(v.patient, &Patient::patientClass); })},
        {16, recordColumn<V>("department/name", "Department", [](const V& v) { return nested(v.department, &Tube::name); })},
        {17, recordColumn<V>("ward/name", "Ward", [](const V& v) { return nested(v.ward, &Tube::name); })},
        {18, readOnlyColumn("room/name", "Room")},
    };
    return meta;
}

// Runs at construction and on each changed signal. The page and totals go into meta_ first,
// because the pager refresh at the end has to find them updated; the rows are rebuilt whole from
// the provider's visits.
void LabPrintTable::showRows() {
    meta_->page = list_.page();
    meta_->totalPage = list_.totalPage();
    meta_->totalCount = list_.totalCount();
    TableRows rows;
    for (const LabVisit& visit : list_.visits()) rows.push_back(TableRow::of(visit));
    table_->setRows(std::move(rows));
    table_->setLoading(list_.isLoading());
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// ---- the screen ----

LabPrint::LabPrint(QWidget* parent)
    : QWidget(parent), provider_(new LabExamPrintProvider(this)), gridFilter_(std::make_shared<BaseFilter>()) {
    setObjectName(QStringLiteral("labPrint"));
    setAutoFillBackground(true);
    theme::follow(this, [this] {  // the page's ground follows a theme switch
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::labReception::page));
        setPalette(palette);
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("labPrintScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll_->viewport());
    page->setObjectName(QStringLiteral("labPrintPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer<LabExamPrintProvider> state(provider_);
    column->addSpacing(10);
    auto* top = new QWidget(page);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    // The chooser starts from the provider's own period start, so the two agree before anything is
    // picked. A new period goes to the provider alone; the calendar does not touch the grid.
    calendar_ = new AppSimpleCalendar(provider_->periodStart(), std::nullopt,
                                      [state](const DateTime& start, const DateTime& end) {
                                          if (state) state->onChangeDate(start, end);
                                      },
                                      top);
    topRow->addWidget(calendar_);
    topRow->addStretch(1);
    column->addWidget(new AppCard(top, {}, nullptr, HIS_LOCAL::kCardPadding, page));
    column->addSpacing(10);

    QPointer<LabPrint> self(this);
    // The card is made empty because the table needs it as its parent; setChild then puts the
    // table in.
    auto* listCard = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, page);
    listCard->setObjectName(QStringLiteral("labPrintListCard"));
    table_ = new LabPrintTable(*provider_, gridFilter_,
                               [self](const LabVisit& visit) {
                                   if (self) self->updateData(visit);
                               },
                               listCard);
    listCard->setChild(table_);
    // No detail widget yet: the list stands alone until updateData hands one over.
    resizer_ = new WidgetWidthResizer(listCard, nullptr, page);
    column->addWidget(resizer_, 1);
    scroll_->setWidget(page);
    outer->addWidget(scroll_);
}

LabPrint::~LabPrint() {
    // The grid and the panel reach the holder: they go first.
    table_ = nullptr;
    detail_ = nullptr;
    // closeCallback tests resizer_ before using it, so a close that arrives during the deletion
    // below finds null and stops there.
    resizer_ = nullptr;
    // The scroll area owns the page, and with it the cards, the grid and the resizer. Left to the
    // QWidget base, the provider, parented to this before them, could be destroyed while the grid
    // still refers to it.
    delete scroll_;
    scroll_ = nullptr;
}

void LabPrint::updateData(const LabVisit& visit) {
    selectedVisit_ = visit;
    if (detail_) {
        // An open panel is reused. Tapping visit A builds it, tapping B moves it to B here, and
        // tapping B again leaves the panel as it is, because setVisit compares the ids.
        detail_->setVisit(visit);
        return;
    }
    QPointer<LabPrint> self(this);
    // Made without a parent and filled first; the resizer receives it at the end, with the panel
    // already inside.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("labPrintPanel"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 0, 0, 0);
    detail_ = new LabPrintDetailTable(
        [self] {
            if (self) self->closeCallback();
        },
        visit, holder);
    layout->addWidget(detail_);
    resizer_->setDetail(holder);
}

void LabPrint::closeCallback() {
    selectedVisit_.reset();
    // Cleared before the resizer lets go of the holder, so the next tap builds a new panel instead
    // of calling into the old one. The call comes from the panel's own close(), by Escape or its
    // cancel button.
    detail_ = nullptr;
    if (resizer_) resizer_->setDetail(nullptr);
}

} // namespace his

#include "moc_lab_print.cpp"
