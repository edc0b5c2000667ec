/*
 * Shows the inpatient stays of one status in a card: a ward picker and colour legend above a paged
 * table. Ward choices, page changes and column searches go from the widgets to the provider
 * through callbacks, and its changed signal leads to showRows, which writes page, totals and rows
 * into the table. The table's description is shared between screen and table, so it is updated in
 * place rather than rebuilt. Callbacks that need the screen hold it by QPointer and do nothing
 * once it is gone, and the card has to be deleted before the provider.
 */
#include "ui/inpatient/ipd_admission_list_screen.h"

#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/inpatient/admission_report_button.h"
#include "ui/theme/admission_queue_palette.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the table's callbacks hold these.
namespace ipd_admission_list_detail {

using K = EnumTableColumnType;
using A = Admission;

const QMargins kCardPadding(16, 8, 16, 8);
constexpr const char* kAdmittedPath = "/idp-admitted-list";
constexpr const char* kDischargedPath = "/idp-admitted-discharged";

// Turns a reader of the patient into a reader of the stay, giving nullopt when the stay has no
// patient. std::invoke lets the reader be a member pointer or a lambda. A reader that already
// returns an optional is not wrapped twice, because std::optional deduced from an optional copies
// it.
template <class F> auto patientField(F read) {
    return [read](const A& a) { return a.patient ? std::optional(std::invoke(read, *a.patient)) : std::nullopt; };
}

// Takes the column by value and hands it back changed, so it can wrap an entry inside the column
// list; an existing column has to be moved or copied in.
AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

// The record number on the colour of the patient's worst alert; resting on it lists them.
QObject* recordNumberCell(const TableRow& row) {
    const A* stay = row.as<A>();
    // A row that does not hold a stay gets no cell widget, and nothing below may read through the
    // null pointer.
    if (!stay) return nullptr;
    const QString number = QString::fromStdString(stay->emrNo.value_or(""));
    // One chip for every level, so the numbers line up; without an alert it has no fill and the
    // theme's text colour.
    QColor fill(Qt::transparent);
    std::optional<QColor> ink;
    switch (IPDAdmittedListProvider::alertLevel(*stay)) {
    case PatientAlertLevel::RedFlag: fill = QColor::fromRgba(theme::admittedList::redFlag); break;
    case PatientAlertLevel::Allergy: fill = QColor::fromRgba(theme::admittedList::allergy); break;
    case PatientAlertLevel::None: break;
    }
    // The starting fill has alpha 0, so the ink is set only if a case above chose a colour.
    // fromRgba keeps the alpha byte, so a palette colour must carry its own: 0xFFrrggbb counts as
    // a fill, while 0x00rrggbb would be treated as no alert.
    if (fill.alpha() > 0) ink = QColor::fromRgba(theme::admittedList::chipText);
    auto* text = new ColorCard(number, fill, ink);
    text->setContentsMargins(6, 2, 6, 2);
    text->setObjectName(QStringLiteral("admittedRecordNumber"));
    // The level is kept as an int property, so it can be read from the widget without comparing
    // colours.
    text->setProperty("alertLevel", static_cast<int>(IPDAdmittedListProvider::alertLevel(*stay)));
    text->setAccessibleName(number);
    // The popup is made for each stay, with or without alerts; without any it holds no lines.
    auto* hover = new AppHover(text, new PatientRedFlagAndAllergy(*stay));
    hover->setObjectName(QStringLiteral("admittedRecordHover:") + QString::fromStdString(stay->id.value_or("")));
    return hover;
}

// Columns that need labels, colours or a cell builder are prepared as locals first and then moved
// into the list, so the locals must not be used after that. The claim cell comes in as a parameter
// because it asks the screen's provider, which a free function here cannot reach. Readers that
// follow a link to another record give no value when the link is missing.
TableColumns admissionColumns(std::function<QObject*(const TableRow&)> claimCell) {
    AppTableColumnMeta record = recordColumn<A>("emrNo", "Emr_no", &A::emrNo, K::string, 100);
    record.cellBuilder = &recordNumberCell;
    AppTableColumnMeta priority = recordColumn<A>(
        "admissionQueue/priority", "Priority", [](const A& a) { return nested(a.admissionQueue, &AdmissionQueue::priority); },
        K::string, 100);
    priority.labels = statusMap();
    AppTableColumnMeta gender = recordColumn<A>("patient/gender", "Gender",
                                                [](const A& a) { return a.patient ? a.patient->gender : std::nullopt; },
                                                K::string, 90);
    gender.labels = genderMap();
    AppTableColumnMeta claim = readOnlyColumn("", "Emd_service_number");
    // This column has no reader: its content comes wholly from the builder passed in, and column
    // search is switched off for it.
    claim.cellBuilder = std::move(claimCell);
    claim.disableSearch = true;
    AppTableColumnMeta status = recordColumn<A>("status", "Status", &A::status, K::status);
    status.colors = ipdStatusColor();
    status.labels = statusMap();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<A>("date", "Date", &A::date)},
        {25, std::move(record)},
        {20, recordColumn<A>("fromLocation/organization/name", "From_department", [](const A& a) {
             // The links are tested from the outside in, so a stay with no sending location, or a
             // location with no organization, gives no department name instead of a read through
             // nothing.
             return a.fromLocation && a.fromLocation->organization ? a.fromLocation->organization->name : std::nullopt;
         })},
        {21, recordColumn<A>("fromLocation/name", "From_ward", [](const A& a) { return nested(a.fromLocation, &Location::name); })},
        {2, std::move(priority)},
        {40, recordColumn<A>("patient/imagePath", "Profile", [](const A& a) { return nested(a.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {3, recordColumn<A>("patient/fullName", "Patient", patientField(&Patient::fullName), K::string, 170)},
        {7, sized(maskedRecordColumn<A>("patient/nationalityId", "National_id",
                                        [](const A& a) { return nested(a.patient, &Patient::nationalityId); }),
                  100)},
        {4, unsearched(recordColumn<A>("patient/age", "Age", [](const A& a) { return a.patient ? a.patient->ageValue() : Json(); },
                                       K::string, 50))},
        {5, unsearched(std::move(gender))},
        {9, recordColumn<A>("admissionQueue/primaryDiagnosisIcd10", "Primary_diagnosis",
                            [](const A& a) {
                                return a.admissionQueue ? a.admissionQueue->primaryDiagnosisLabel() : std::nullopt;
                            },
                            K::string, 160)},
        {16, std::move(claim)},
        {22, recordColumn<A>("ward/name", "Ward", [](const A& a) { return nested(a.ward, &Location::name); })},
        {18, recordColumn<A>("location/name", "Room", [](const A& a) { return nested(a.location, &Location::name); }, K::string, 120)},
        {15, recordColumn<A>("dayOfStay", "Day_of_stay", &A::dayOfStay)},
        {14, recordColumn<A>("practitioner/fullName", "Admitting_doctor",
                             [](const A& a) { return a.practitioner ? std::optional(a.practitioner->fullName()) : std::nullopt; })},
        {19, recordColumn<A>("admissionQueue/note", "Remarks", [](const A& a) { return nested(a.admissionQueue, &AdmissionQueue::note); })},
        {17, std::move(status)},
    };
}

// Uses the same text colour as the record number cell, so a legend entry looks like the chip it
// explains. The fill is an 0xAARRGGBB value, alpha included.
ColorCard* legendChip(const QString& text, std::uint32_t fill, QWidget* parent) {
    auto* chip = new ColorCard(text, QColor::fromRgba(fill), QColor::fromRgba(theme::admittedList::chipText), std::nullopt, parent);
    chip->setContentsMargins(8, 4, 8, 4);
    return chip;
}

} // namespace ipd_admission_list_detail
namespace ald_ui = ipd_admission_list_detail;

// The lines are worked out once, before the labels are made from them. The stay itself is not
// kept, so later changes to it do not reach an existing popup.
PatientRedFlagAndAllergy::PatientRedFlagAndAllergy(const Admission& admission, QWidget* parent)
    : QWidget(parent), lines_(linesOf(admission)) {
    setObjectName(QStringLiteral("patientRedFlagAndAllergy"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QString& line : lines_) {
        auto* label = new QLabel(line, this);
        // QLabel draws its text with the WindowText role. The palette is copied, changed and set
        // back, which leaves the label's other colours as they were.
        QPalette tone = label->palette();
        tone.setColor(QPalette::WindowText, QColor::fromRgba(theme::admittedList::chipText));
        label->setPalette(tone);
        column->addWidget(label);
    }
}

// Both headings appear as soon as either list has an entry. One red flag "Sepsis" with no
// allergies gives three lines: the red flags heading, "- Sepsis" and the allergies heading with
// nothing under it. A missing list and an empty one count the same.
QStringList PatientRedFlagAndAllergy::linesOf(const Admission& admission) {
    const bool flags = admission.redFlags && !admission.redFlags->empty();
    const bool allergies = admission.allergies && !admission.allergies->empty();
    QStringList lines;
    if (!flags && !allergies) return lines;
    lines << translate("Red_flags") + QLatin1Char(':');
    if (flags)
        for (const std::string& flag : *admission.redFlags) lines << QStringLiteral("- ") + QString::fromStdString(flag);
    lines << translate("Allergies") + QLatin1Char(':');
    if (allergies) {
        for (const Allergy& allergy : *admission.allergies) {
            QString line = QStringLiteral("- ") + QString::fromStdString(allergy.name.value_or(""));
            // The comment is added only when it has text, so the name does not end in a stray
            // colon: "Penicillin" with the comment "rash" becomes "- Penicillin: rash", and
            // without a comment "- Penicillin".
            if (allergy.comment && !allergy.comment->empty()) line += QStringLiteral(": ") + QString::fromStdString(*allergy.comment);
            lines << line;
        }
    }
    return lines;
}

IPDAdmissionListScreen::IPDAdmissionListScreen(const QString& status, QWidget* parent)
    : QWidget(parent), provider_(status.toStdString()) {
    setObjectName(QStringLiteral("ipdAdmissionListScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Only the exact text "ADMITTED" selects the admitted title; other values get the discharged
    // one. path() splits the same way, so change both together.
    const QString title = translate(status == QLatin1String("ADMITTED") ? "Admitted_list" : "Discharged_list");
    card_ = new AppCard(nullptr, title, nullptr, ald_ui::kCardPadding, this);
    card_->setObjectName(QStringLiteral("ipdAdmissionListCard"));
    auto* body = new QWidget(card_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildFilterRow(body));
    // The report button has to exist before the table, because it is passed in the table's options
    // as the toolbar.
    report_ = new IpdAdmissionReportExport(body);
    // The screen keeps its own share of the description given to the table, since showRows later
    // writes the page numbers into it.
    meta_ = tableMeta();
    AppTable::Options options;
    options.toolbar = report_;
    table_ = new AppTable(meta_, std::move(options), body);
    table_->setObjectName(QStringLiteral("ipdAdmissionListTable"));
    column->addWidget(table_, 1);
    card_->setChild(body);
    outer->addWidget(card_, 1);

    connect(&provider_, &IPDAdmittedListProvider::changed, this, &IPDAdmissionListScreen::showRows);
    const QPointer<IPDAdmissionListScreen> self(this);
    if (AppProviders* providers = AppProviders::current()) {
        // Watches this screen's route and searches again when the watch fires, unless a load is
        // already running, so two searches do not overlap from here. The task is dropped on
        // purpose: its outcome arrives through the changed signal. Without current app providers
        // there is no watch.
        new RefreshWatch(providers->app(), path(), [self] {
            if (self && !self->provider_.isLoading()) (void)self->provider_.searchAdmission();
        }, this);
    }
    // The signal reports only later changes, so the provider's present state is put on screen once
    // by hand.
    showRows();
}

// C++ destroys members after this body, and QWidget deletes child widgets later still. Left to
// that order, the table would outlive provider_, which its callbacks use.
IPDAdmissionListScreen::~IPDAdmissionListScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    // The pointers into the deleted card are cleared, and showRows returns at once when table_ is
    // null.
    card_ = nullptr;
    table_ = nullptr;
    wards_ = nullptr;
}

QString IPDAdmissionListScreen::path() const {
    return QString::fromLatin1(provider_.status() == "ADMITTED" ? ald_ui::kAdmittedPath : ald_ui::kDischargedPath);
}

QWidget* IPDAdmissionListScreen::buildFilterRow(QWidget* parent) {
    auto* rowBox = new QWidget(parent);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    AppDropdown::Options options;
    options.hideLabel = true;
    options.width = 200;
    options.hintText = translate("Ward");
    const QPointer<IPDAdmissionListScreen> self(this);
    // The picker starts without items; showRows fills it when the provider has ward options. The
    // chosen value may be empty and is passed on as it is.
    wards_ = new AppDropdown({}, [self](const std::optional<QString>& value) {
        if (self) self->provider_.onChangeWard(value);
    }, options, nullptr, rowBox);
    wards_->setObjectName(QStringLiteral("admittedWardPicker"));
    row->addWidget(wards_);
    using namespace theme::admittedList;
    row->addWidget(ald_ui::legendChip(translate("Red_flag"), redFlag, rowBox));
    row->addWidget(ald_ui::legendChip(translate("Allergy"), allergy, rowBox));
    row->addWidget(ald_ui::legendChip(translate("Унаж бэртэх эрсдэлтэй"), fallRisk, rowBox));
    row->addWidget(ald_ui::legendChip(translate("Танин мэдэхүйн алдагдалтай"), cognitiveLoss, rowBox));
    row->addStretch(1);
    return rowBox;
}

std::shared_ptr<AppTableMeta> IPDAdmissionListScreen::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    // The page size is taken from the provider, so the table and the searches agree on how many
    // rows make a page.
    meta->itemCount = IPDAdmittedListProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->filter = std::make_shared<BaseFilter>();
    // Describes one rule: a row whose "status" equals "DISCHARGED" takes the discharged colour.
    // The value must match the stored status, not its translated label.
    AppTableRowColorCondition discharged;
    discharged.key = "status";
    discharged.operation = "eq";
    discharged.value = "DISCHARGED";
    discharged.selectedColor = theme::admittedList::dischargedRow;
    discharged.label = translate("Discharged").toStdString();
    meta->conditions = std::vector<AppTableRowColorCondition>{discharged};
    const QPointer<IPDAdmissionListScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setSearchBody(filter);
    };
    // Needs no guard on the screen, because openDetails is static and works from the stay alone.
    meta->onDoubleTap = onRow<Admission>([](const Admission& stay) { IPDAdmittedListProvider::openDetails(stay); });
    // The claim line's number; resting on it shows the line.
    meta->columns = ald_ui::admissionColumns([self](const TableRow& row) -> QObject* {
        const Admission* stay = row.as<Admission>();
        // The provider is asked only if the screen still exists and the row holds a stay. If
        // either fails, or the stay has no claim line, the cell stays without a widget.
        const EmdDiagnosis* line = self && stay ? self->provider_.emdDiagnosisOf(*stay) : nullptr;
        if (!line) return nullptr;
        const QString number = QString::fromStdString(line->parentServiceNumber.value_or(""));
        auto* text = new QLabel(number);
        text->setObjectName(QStringLiteral("admittedClaimNumber"));
        text->setAccessibleName(number);
        auto* hover = new AppHover(text, new EmdDiagnoseHover(*line));
        hover->setObjectName(QStringLiteral("admittedClaimLine"));
        return hover;
    });
    return meta;
}

// Copies the provider's state to the widgets and runs after each change, including the start and
// end of loading. The page numbers are written to the shared description before the pager is
// refreshed, or it would redraw with the old ones.
void IPDAdmissionListScreen::showRows() {
    if (!table_) return;
    // The picker's items are replaced only if the options differ from those last shown, so turning
    // from page 1 to page 2 leaves the picker untouched.
    if (wards_ && shownWards_ != provider_.wardOptions()) {
        shownWards_ = provider_.wardOptions();
        wards_->setItems(shownWards_);
    }
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const Admission& stay : provider_.admissions()) rows.push_back(TableRow::of(stay));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.isLoading());
    // Changing the description in place tells nobody, so the pager has to be refreshed explicitly;
    // a table may have no pager.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_ipd_admission_list_screen.cpp"
