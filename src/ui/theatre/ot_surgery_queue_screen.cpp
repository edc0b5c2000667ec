/*
 * Shows the surgeries with status QUEUED in a paged table inside one card, and ties the card's
 * height to the window's. The table loads its own rows: tableMeta() describes the columns, the
 * filter and the fetch function, and reload() asks the table's holder to fetch again when the
 * refresh watch fires. From a row, scheduling passes only the surgery's id to the calendar tab,
 * while editing opens a dialog on a copy of the record. Callbacks that need the screen hold it
 * through a QPointer and do nothing once it is gone.
 */
#include "ui/theatre/ot_surgery_queue_screen.h"

#include <algorithm>
#include <utility>

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/theatre/ot_add_surgery_dialog.h"
#include "ui/theatre/theatre_row_action.h"
#include "ui/theme/theme.h"
#include "ui/theme/theatre_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kCalendarPath = "/ot-plan-calendar";

// The status condition decides which surgeries appear, and the order comes from the sort on
// priority sent with the request, since nothing in this screen sorts the rows afterwards.
BaseFilter queueFilter() {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json("QUEUED"));
    filter.setSort(true, "priority");
    filter.setRange(100, 0);
    return filter;
}

// Takes the column by value, so a column can be marked while it is being placed in the list, and a
// caller's own column stays as it was unless it is moved in.
AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

} // namespace HIS_LOCAL
} // namespace

OTSurgeryQueueScreen::OTSurgeryQueueScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("otSurgeryQueueScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Surgery_queue_list"), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("otSurgeryQueueCard"));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("otSurgeryQueueTable"));
    card_->setChild(table_);
    column->addWidget(card_);
    // The stretch takes the space left below, so the card stays at the top at the height set by
    // applyHeight().
    column->addStretch(1);
    const QPointer<OTSurgeryQueueScreen> self(this);
    // With no current AppProviders no watch is made: the screen still works, but the tab bar's
    // refresh does not reach reload().
    if (AppProviders* providers = AppProviders::current())
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            if (self) self->reload();
        }, this);
}

OTSurgeryQueueScreen::~OTSurgeryQueueScreen() {
    // The table's callbacks reach this screen: the table goes first.
    delete card_;
    // Cleared so that applyHeight() and reload(), which test these pointers, do nothing if called
    // from here on.
    card_ = nullptr;
    table_ = nullptr;
}

// Starts the fetch and returns without waiting for it, so the old rows may still be there when the
// caller goes on.
void OTSurgeryQueueScreen::reload() {
    if (table_) (void)table_->holder().fetchData();
}

std::shared_ptr<AppTableMeta> OTSurgeryQueueScreen::tableMeta() {
    using T = Surgery;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->filter = std::make_shared<BaseFilter>(HIS_LOCAL::queueFilter());
    meta->fetch = pageSource([](BaseFilter f) { return OtRepoImpl::searchSurgeries(f); });
    meta->auditPath = "ot/surgery-audit/entity/audit";
    // Shades a row when its priority equals EMERGENCY; other priorities keep their usual row
    // colour and show only in the status column below.
    AppTableRowColorCondition emergency;
    emergency.key = "priority";
    emergency.operation = "EQ";
    emergency.value = Json("EMERGENCY");
    emergency.selectedColor = theme::theatre::emergencyRow;
    emergency.label = "Emergency";
    meta->conditions = std::vector<AppTableRowColorCondition>{emergency};

    // Priority and gender are built as named columns first because their labels and colours are
    // set after construction; they are then moved into the list.
    AppTableColumnMeta priority = recordColumn<T>("priority", "Priority", &T::priority, K::status);
    priority.labels = priorityMap();
    priority.colors = priorityColorMap();
    AppTableColumnMeta gender = readOnlyColumn("patient/gender", "Gender", K::string, 80);
    gender.labels = genderMap();
    // The number before each column is set by hand and does not follow the written order: 10
    // stands right after 0, and 40 before 2. Check both when moving or adding a column.
    meta->columns = {
        {0, recordColumn<T>("dateCreated", "Requested_date", &T::dateCreated, K::datetime, 170)},
        {10, readOnlyColumn("fromLocation/parentLocation/name", "From_ward", K::string, 170)},
        {1, std::move(priority)},
        {40, readOnlyColumn("patient/imagePath", "Profile", K::avatar, 30)},
        {2, readOnlyColumn("patient/code", "Patient_ID", K::string, 90)},
        {3, readOnlyColumn("patient/fullName", "Patient_name")},
        {4, maskedColumn("patient/nationalityId", "National_id")},
        {5, HIS_LOCAL::unsearched(readOnlyColumn("patient/age", "Age", K::string, 50))},
        {6, HIS_LOCAL::unsearched(std::move(gender))},
        {7, HIS_LOCAL::unsearched(readOnlyColumn("patient/birthdate", "DOB", K::date, 100))},
        {9, readOnlyColumn("procedure/name", "Procedure_name")},
        {11, HIS_LOCAL::unsearched(recordColumn<T>("plannedStartDateTime", "Planned_start_time", &T::plannedStartDateTime,
                                                   K::datetime, 180))},
        {12, HIS_LOCAL::unsearched(
                 recordColumn<T>("plannedEndDateTime", "Planned_end_time", &T::plannedEndDateTime, K::datetime, 180))},
        {15, HIS_LOCAL::unsearched(recordColumn<T>("notes", "Notes", &T::notes))},
    };
    const QPointer<OTSurgeryQueueScreen> self(this);
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* found = row.as<T>();
        if (!found) return actions;
        // The actions run later, when the row may have been replaced by a new fetch, so each one
        // captures its own copy instead of a pointer into the row.
        const Surgery surgery = *found;
        const auto add = [&](const char* label, uint icon, std::function<void()> run) {
            actions.push_back(theatreRowAction(label, icon, std::move(run)));
        };
        // schedule() is static and uses nothing of the screen, so this action needs no check of
        // self, unlike the edit action.
        add("Schedule", Glyph::calendar, [surgery] { schedule(surgery); });
        add("Edit", Glyph::editNote, [self, surgery] { if (self) (void)self->edit(surgery); });
        return actions;
    };
    return meta;
}

// The id travels as the tab's JSON argument; a surgery without an id sends an empty string instead
// of throwing on the empty optional.
void OTSurgeryQueueScreen::schedule(const Surgery& surgery) {
    Ports::tabs().addTab(translate("Surgery_plan").toStdString(), HIS_LOCAL::kCalendarPath, Json(surgery.id.value_or("")));
}

// The surgery is taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<void> OTSurgeryQueueScreen::edit(Surgery surgery) {
    // The queue is not loaded again when the dialog closes; the tab bar's refresh does that.
    std::optional<Patient> patient;
    // The patient must be copied before the next statement, which moves the surgery and its
    // patient away.
    if (surgery.patient) patient = *surgery.patient;
    auto* dialog = new OtAddSurgeryDialog(this, DialogType::edit, std::make_shared<Surgery>(std::move(surgery)),
                                          std::move(patient), std::nullopt);
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

// The card takes the window's height less kHeightMargin, but at least 160. A window 900 high gives
// 900 - 175 = 725; one 300 high would give 125, so 160 is used.
void OTSurgeryQueueScreen::applyHeight() {
    if (!card_) return;
    const QWidget* shown = window();
    const int height = shown ? shown->height() : this->height();
    card_->setFixedHeight(std::max(160, height - kHeightMargin));
}

void OTSurgeryQueueScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// The height is set again on showing, because the window may have changed since the last resize
// event reached this screen.
void OTSurgeryQueueScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

} // namespace his

#include "moc_ot_surgery_queue_screen.cpp"
