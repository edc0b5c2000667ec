/*
 * Shows the care plans of enrolled patients in a paged, searchable grid and opens the enrolment
 * dialog for patients handed over to this screen. Page and filter changes go from the grid's
 * callbacks to the provider, whose changed signal leads to render(), which copies the provider's
 * state into the table description shared with the grid. A hand-over opens the dialog, and a
 * confirmed enrolment or a refresh request makes the provider search again. Callbacks that need
 * the screen hold it through a QPointer, so they do nothing once it is gone.
 */
#include "ui/preventive/enrolled_patient_list_screen.h"

#include <optional>
#include <utility>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/context_extensions.h"
#include "core/app/dialog_key.h"
#include "core/app/dialogs/day_service_dialogs.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/refresh_watch.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grid's callbacks hold these.
namespace enrolled_list_detail {

using K = EnumTableColumnType;

constexpr Argb kRowAlpha = 30;
constexpr Argb kRgbMask = (Argb(1) << 24) - 1;

// The status's colour, faint, for the whole row.
AppTableRowColorCondition statusRow(const char* status, const char* lowered, const char* label) {
    // The rule compares with the upper-case status of the row, while the colour is looked up under
    // the lower-case name, so callers pass both spellings of one status.
    AppTableRowColorCondition rule;
    rule.key = "status";
    rule.operation = "EQ";
    rule.value = status;
    rule.label = label;
    const Argb colour = carePlanStatusColor().find(lowered).value_or(material::kGrey);
    // Clears the colour's own alpha before putting in the faint one; without the mask an opaque
    // colour would stay opaque. For example, 0xFF4CAF50 is cut to 0x4CAF50 and becomes 0x1E4CAF50,
    // as 30 is 0x1E.
    rule.selectedColor = (colour & kRgbMask) | (kRowAlpha << 24);
    return rule;
}

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

} // namespace enrolled_list_detail
namespace eld = enrolled_list_detail;

// The order matters: the description must exist before the table that shares it, and the table
// before the first render(). The closing render() shows the provider's present state without
// waiting for a signal.
EnrolledPatientListScreen::EnrolledPatientListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("enrolledPatientListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Enrolled_patient_list"), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("enrolledPatientListCard"));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {.references = repositoryReferenceSources()}, card_);
    table_->setObjectName(QStringLiteral("enrolledPatientTable"));
    card_->setChild(table_);
    column->addWidget(card_, 1);

    connect(&provider_, &EnrolledPatientProvider::changed, this, &EnrolledPatientListScreen::render);
    // Without application providers the screen still works as a list, but takes no hand-overs or
    // refresh requests.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<EnrolledPatientListScreen> self(this);
        handOver_ = new HandOverWatcher(providers->app(), EnrolledPatientProvider::kPath,
                                        [self](std::vector<Patient> patients) {
                                            if (self) (void)self->showEnrollDialog(std::move(patients));
                                        },
                                        this);
        refresh_ = new RefreshWatch(providers->app(), QString::fromLatin1(EnrolledPatientProvider::kPath),
                                    [self] {
                                        if (self) (void)self->provider_.searchOrder();
                                    },
                                    this);
    }
    render();
}

EnrolledPatientListScreen::~EnrolledPatientListScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete card_;
    card_ = nullptr;
    // Null marks the grid as gone: render() tests this pointer and returns early.
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> EnrolledPatientListScreen::tableMeta() {
    using eld::K;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->itemCount = EnrolledPatientProvider::kPageSize;
    meta->filter = std::make_shared<BaseFilter>();
    // The description is shared and its callbacks can be copied, so they may outlive the screen;
    // the QPointer turns null then, where a captured this would dangle.
    const QPointer<EnrolledPatientListScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.onChangeFilter(filter);
    };
    // Only these two statuses tint the row. Rows with another status match no rule here.
    meta->conditions = std::vector<AppTableRowColorCondition>{
        eld::statusRow("COMPLETED", "completed", "Completed"),
        eld::statusRow("ACTIVE", "active", "Active"),
    };
    meta->rowActions = [](const TableRow&) {
        AppTableCellActionMeta view;
        view.label = "View";
        view.icon = Glyph::visibility;
        view.onTap = [](const TableRow&) {};  // opening is the double click's
        return std::vector<AppTableCellActionMeta>{std::move(view)};
    };
    // The row is turned back into its CarePlan, from which the provider's static helper derives
    // the tab's title, path and colour. Nothing of the screen is used, so there is nothing to
    // guard.
    meta->onDoubleTap = onRow<CarePlan>([](const CarePlan& plan) {
        CarePlanTab tab = EnrolledPatientProvider::carePlanTab(plan);
        addTab(std::move(tab.title), std::move(tab.path), std::nullopt, tab.colour);
    });

    // The two columns are prepared as variables because they need labels, and for the status also
    // colours, before they are moved into the list.
    AppTableColumnMeta gender = readOnlyColumn("patient/gender", "Gender", K::string, 90);
    gender.labels = genderMap();
    AppTableColumnMeta status = readOnlyColumn("status", "Status", K::status);
    status.labels = statusMap();
    status.colors = carePlanStatusColor();
    AppTableColumnMeta number = eld::unsearched(readOnlyColumn("", "#", K::rowIndex, 40));
    // The numbers are distinct but do not follow the listed order: 12 stands second and 22 fourth.
    meta->columns = {
        {0, std::move(number)},
        {12, readOnlyColumn("dateCreated", "Date_created", K::datetime, 165)},
        {2, readOnlyColumn("practitioner/fullName", "Practitioner")},
        {22, readOnlyColumn("patient/fullName", "Patient")},
        {3, readOnlyColumn("patient/nationalityId", "National_id")},
        {4, readOnlyColumn("patient/age", "Age", K::string, 60)},
        {5, std::move(gender)},
        {6, readOnlyColumn("patient/phone", "Contact")},
        {7, readOnlyColumn("servicePackage/type/name", "Package_type")},
        {8, readOnlyColumn("servicePackage/name", "Package_name")},
        {9, readOnlyColumn("servicePackage/startDate", "Package_start_date")},
        {10, readOnlyColumn("servicePackage/endDate", "Package_end_date")},
        // No field of the care plan says when it was verified: the cells stay empty.
        {11, eld::unsearched(readOnlyColumn("verifiedDate", "Verified_date"))},
        {14, std::move(status)},
    };
    return meta;
}

// The page and totals are written before the rows are set and the pager refreshed, because the
// grid holds the same description object and would otherwise show the previous counts.
void EnrolledPatientListScreen::render() {
    if (!table_) return;
    meta_->page = provider_.page();
    meta_->totalCount = provider_.total();
    // Rounds up so that a partly filled last page counts. With a page size of 20, 41 plans give
    // (41 + 19) / 20 = 3 pages, and no plans give 0.
    meta_->totalPage = (provider_.total() + EnrolledPatientProvider::kPageSize - 1) / EnrolledPatientProvider::kPageSize;
    TableRows rows;
    rows.reserve(provider_.carePlans().size());
    for (const CarePlan& plan : provider_.carePlans()) rows.push_back(TableRow::of(plan));
    table_->setRows(std::move(rows));
    // The pager can be null, so it is tested before the refresh.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// The dialog takes its arguments as JSON, so each patient is serialised into the "patients" array.
// An empty hand-over opens nothing.
QCoro::Task<void> EnrolledPatientListScreen::showEnrollDialog(std::vector<Patient> patients) {
    if (patients.empty()) co_return;
    Json list = Json::array();
    for (const Patient& patient : patients) list.push_back(patient.toJson());
    Json arguments = Json::object();
    arguments["patients"] = std::move(list);
    // Taken before the wait because the screen may be closed while the dialog is open; after
    // co_await, members may be touched only if this pointer is still set.
    const QPointer<EnrolledPatientListScreen> self(this);
    const std::optional<bool> enrolled =
        co_await openDialogFrom(this, day_service_dialogs::kPreventiveEnrollPatient, std::move(arguments));
    // A dialog closed without an answer counts as false, so the list is searched again only after
    // a confirmed enrolment. The search is started and not awaited.
    if (self && enrolled.value_or(false)) (void)self->provider_.searchOrder();
}

CreateAppointmentPackageScreen::CreateAppointmentPackageScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("createAppointmentPackageScreen"));
    // No program can be made here yet: the page says so.
    auto* column = new QVBoxLayout(this);
    auto* empty = new AppNotfound(translate("Not_available"), this);
    empty->setObjectName(QStringLiteral("createProgramEmpty"));
    column->addWidget(empty);
}

} // namespace his

#include "moc_enrolled_patient_list_screen.cpp"
