/*
 * Connects a provider that holds the report's query state to a filter card and a paged grid. A new
 * period, ward, page or header filter goes through callbacks into the provider and leaves the grid
 * alone; the provider's changed signal runs render, which copies the rows and page figures back
 * into the grid. The grid's meta object is shared between the screen and the table, so render can
 * write into it directly. The callbacks hold the screen through a QPointer, and the destructor
 * removes the grid while the provider is still alive.
 */
#include "ui/report/report_ipd_list_screen.h"

#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/report/report_cells.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grid's callbacks hold these.
namespace report_ipd_detail {

using K = EnumTableColumnType;
using A = Admission;

// Takes the column by value and hands it back, so a width can be given within the column list
// itself; the national id column gets its 100 this way.
AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

} // namespace report_ipd_detail
namespace rid = report_ipd_detail;

// The provider is a member and so already exists when the filter card reads its start date. The
// meta must be made before the table that is built on it.
ReportIpdListScreen::ReportIpdListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportIpdListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.lg);
    column->addWidget(buildFilterCard(this));

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("reportIpdTableCard"));
    tableCard_ = card;
    // Kept as a member besides being passed to the table, because render later writes the page
    // figures into the same object.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, AppTable::Options{}, card);
    table_->setObjectName(QStringLiteral("reportIpdTable"));
    card->setChild(table_);
    column->addWidget(card, 1);

    // The first render is called by hand, since it shows the provider's present state without
    // waiting for a change to be signalled.
    connect(&provider_, &ReportIpdProvider::changed, this, &ReportIpdListScreen::render);
    render();
}

// Members are destroyed before the QWidget base deletes its children. Left to Qt, the grid would
// outlive provider_, which its claim cells and paging callbacks use.
ReportIpdListScreen::~ReportIpdListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete tableCard_;
    // The table went with the card that held it, so both pointers are cleared; render tests table_
    // and returns when it is null.
    tableCard_ = nullptr;
    table_ = nullptr;
}

// The card is handed back unplaced; the constructor puts it into the layout above the grid.
QWidget* ReportIpdListScreen::buildFilterCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("reportIpdFilterCard"));
    auto* body = new QWidget(card);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.lg);
    // A QPointer turns null once the screen is destroyed, so a callback that arrives late does
    // nothing.
    QPointer<ReportIpdListScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.start(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->provider_.onChangeDate(start, end);
                                      },
                                      body);
    calendar_->setObjectName(QStringLiteral("reportIpdCalendar"));
    row->addWidget(calendar_, 0, Qt::AlignBottom);

    AppAutoCompleteAsync::Options ward;
    ward.label = translate("Ward");
    ward.hintText = ward.label;
    // Any place whose name holds the text: wards, rooms and departments alike.
    ward.search = [](QString text) { return AutoCompleteFunctions::searchLocation(std::move(text)); };
    ward.onSelected = [self](const AutocompleteItem& item) {
        if (self) self->provider_.onChooseWard(reportChosenId(item));
    };
    // Clearing the field passes nullopt instead of an id, which tells the provider that no ward is
    // chosen.
    ward.onClear = [self] {
        if (self) self->provider_.onChooseWard(std::nullopt);
    };
    ward_ = new AppAutoCompleteAsync(std::move(ward), nullptr, body);
    ward_->setObjectName(QStringLiteral("reportIpdWard"));
    ward_->setFixedWidth(260);
    row->addWidget(ward_, 0, Qt::AlignBottom);
    row->addStretch(1);
    card->setChild(body);
    return card;
}

// Describes the grid once, from the constructor. The number paired with a column is distinct but
// does not follow the listing: 25 stands between 1 and 2.
std::shared_ptr<AppTableMeta> ReportIpdListScreen::tableMeta() {
    using rid::A;
    using rid::K;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    // Taken from the provider's own constant, so that the grid and the provider count in the same
    // page size.
    meta->itemCount = ReportIpdProvider::kPageSize;
    meta->filter = std::make_shared<BaseFilter>();
    QPointer<ReportIpdListScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.onChangeFilter(filter);
    };

    // Columns that need colours, labels or a cell callback are finished here first and then moved
    // into the list below.
    AppTableColumnMeta baseType = recordColumn<A>("baseType", "Type", &A::baseType, K::status);
    baseType.colors = serviceBaseTypeColor();
    AppTableColumnMeta status = recordColumn<A>("status", "Status", &A::status, K::status);
    status.colors = ipdStatusColor();
    status.labels = ipdStatus();
    AppTableColumnMeta gender = reportUnsearched(recordColumn<A>(
        "patient/gender", "Gender", [](const A& a) { return nested(a.patient, &Patient::gender); }, K::string, 90));
    gender.labels = genderMap();
    // No record supplies a slip value yet.
    AppTableColumnMeta slip = reportUnsearched(readOnlyColumn("admissionQueue/primaryDiagnosisIcd10", "Slip", K::string, 60));
    // The row is ignored, so the diagnosis path this column shares with the diagnosis column does
    // not affect its text.
    slip.cellText = [](const TableRow&) { return QString::fromUtf8(kNoSlip); };
    AppTableColumnMeta claim = reportUnsearched(readOnlyColumn("", "Emd_service_number"));
    // A row that does not hold an admission, or a screen already gone, gives no cell object. The
    // claim is asked of the provider when the cell is built.
    claim.cellBuilder = [self](const TableRow& row) -> QObject* {
        const A* stay = row.as<A>();
        if (!self || !stay) return nullptr;
        return reportClaimCell(self->provider_.claimOf(*stay), QStringLiteral("reportIpdClaim"));
    };
    // Linked records such as the patient may be absent, so the getters that reach through one test
    // it first and give an empty value: nullopt for a name, an empty Json for the age.
    meta->columns = {
        {0, reportUnsearched(readOnlyColumn("", "№", K::rowIndex, 40))},
        {1, recordColumn<A>("date", "Date", &A::date)},
        {25, recordColumn<A>("emrNo", "Emr_no", &A::emrNo, K::string, 130)},
        {2, std::move(baseType)},
        {17, std::move(status)},
        {3, recordColumn<A>("patient/fullName", "Patient",
                            [](const A& a) { return a.patient ? std::optional(a.patient->fullName()) : std::nullopt; },
                            K::string, 170)},
        {7, rid::sized(maskedRecordColumn<A>("patient/nationalityId", "National_id",
                                             [](const A& a) { return nested(a.patient, &Patient::nationalityId); }),
                       100)},
        {4, reportUnsearched(recordColumn<A>("patient/age", "Age", [](const A& a) { return a.patient ? a.patient->ageValue() : Json(); },
                                            K::string, 50))},
        {5, std::move(gender)},
        {9, recordColumn<A>("admissionQueue/primaryDiagnosisIcd10", "Primary_diagnosis",
                            [](const A& a) { return a.admissionQueue ? a.admissionQueue->primaryDiagnosisLabel() : std::nullopt; },
                            K::string, 160)},
        {12, std::move(slip)},
        {16, std::move(claim)},
        {22, recordColumn<A>("ward/name", "Ward", [](const A& a) { return nested(a.ward, &Location::name); })},
        {18, recordColumn<A>("location/name", "Room", [](const A& a) { return nested(a.location, &Location::name); },
                             K::string, 120)},
        {15, recordColumn<A>("dayOfStay", "Day_of_stay", &A::dayOfStay)},
        {14, recordColumn<A>("practitioner/fullName", "Admitting_doctor",
                             [](const A& a) { return a.practitioner ? std::optional(a.practitioner->fullName()) : std::nullopt; })},
        // The admission carries no remarks: the cells stay empty.
        {19, readOnlyColumn("remarks", "Remarks")},
    };
    return meta;
}

// Rebuilds the rows as a whole from the provider. The page figures go into the shared meta first,
// and the pager is refreshed last, once the figures and the rows are in place.
void ReportIpdListScreen::render() {
    if (!table_) return;
    meta_->page = provider_.page();
    meta_->totalCount = provider_.totalCount();
    meta_->totalPage = provider_.pageCount();
    TableRows rows;
    rows.reserve(provider_.rows().size());
    for (const Admission& stay : provider_.rows()) rows.push_back(TableRow::of(stay));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_report_ipd_list_screen.cpp"
