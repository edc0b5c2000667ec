/*
 * Holds two table screens that load in different ways. The schedule screen owns a list provider:
 * each change signal leads to render(), which pushes the loading state and the rows into the
 * table, and row actions find the provider's shared surgery again and open a dialog on it. The
 * reception screen has no provider and no row actions; its table gets a filter and a fetch
 * function and loads by itself. Both follow the window's height, the first by fixing the table's
 * height and the second by capping the card's. Their destructors remove the child widgets before
 * the members go.
 */
#include "ui/theatre/ot_surgery_schedule_screen.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/theatre/ot_add_surgery_dialog.h"
#include "ui/theatre/ot_surgery_add_details.h"
#include "ui/theatre/ot_surgery_cancel_dialog.h"
#include "ui/theatre/surgery_rows.h"
#include "ui/theatre/theatre_row_action.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The provider is constructed with this filter. It sets a status and a range but no sort, unlike
// the reception list's filter below.
BaseFilter scheduleFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("status", "EQ", Json("QUEUED"), "Surgery");
    return filter;
}

// For a widget not yet placed in a window, window() returns the widget itself, so the result is
// then its own height.
int windowHeight(const QWidget* widget) {
    const QWidget* shown = widget->window();
    return shown ? shown->height() : widget->height();
}

} // namespace HIS_LOCAL
} // namespace

// ---- OTSurgeryScheduleScreen

OTSurgeryScheduleScreen::OTSurgeryScheduleScreen(QWidget* parent)
    : QWidget(parent), provider_(HIS_LOCAL::scheduleFilter()) {
    setObjectName(QStringLiteral("otSurgeryScheduleScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("otSurgeryScheduleCard"));
    auto* body = new QWidget(card);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout();
    auto* title = new QLabel(translate("Surgery_scheduled"), body);
    title->setObjectName(QStringLiteral("otSurgeryScheduleTitle"));
    title->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    const QPointer<OTSurgeryScheduleScreen> self(this);
    // self is read only before the wait. A coroutine lambda's captures belong to the lambda object
    // and not to the coroutine's frame, so they should not be used after a suspension. The null
    // surgery asks openRequest() for a new request.
    create_ = new AppSolidButton(translate("Create_request"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->openRequest(nullptr);
    }, body);
    create_->setObjectName(QStringLiteral("otSurgeryScheduleCreate"));
    titleRow->addWidget(create_);
    bodyLayout->addLayout(titleRow);
    // The description sets neither filter nor fetch, so this table's rows come only from render().
    table_ = new AppTable(tableMeta(), {}, body);
    table_->setObjectName(QStringLiteral("otSurgeryScheduleTable"));
    bodyLayout->addWidget(table_);
    card->setChild(body);
    column->addWidget(card);
    column->addStretch(1);
    connect(&provider_, &OTSurgeryListProvider::changed, this, &OTSurgeryScheduleScreen::render);
    // Draws the state the provider already has; later states arrive through the signal connected
    // above.
    render();
}

OTSurgeryScheduleScreen::~OTSurgeryScheduleScreen() {
    // The table's callbacks reach the holder: they go while it is still there.
    disconnect(&provider_, nullptr, this, nullptr);
    // From here render() and applyHeight() return at once, even if deleting the children sets off
    // a layout or an event.
    table_ = nullptr;
    // The children are deleted by hand because provider_, a member, would otherwise be destroyed
    // before QWidget's destructor deletes them. Only direct children are listed: each deletes its
    // own descendants, and a recursive list would delete those a second time.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

std::shared_ptr<AppTableMeta> OTSurgeryScheduleScreen::tableMeta() {
    using T = Surgery;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    AppTableColumnMeta gender = readOnlyColumn("patient/gender", "Gender", K::dropdown);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<T>("status", "Surgery_status", &T::status, K::status);
    status.labels = statusMap();
    status.colors = otSurgeryStatusColor();
    // The planned start feeds two columns, 10 as a date and 11 as date and time, so a change to
    // that field shows in both.
    meta->columns = {
        {0, recordColumn<T>("dateCreated", "Requested_date", &T::dateCreated, K::datetime, 170)},
        {1, recordColumn<T>("priority", "Priority", &T::priority)},
        {2, readOnlyColumn("patient/id", "Patient_ID", K::string, 90)},
        {3, readOnlyColumn("patient/fullName", "Patient_name")},
        {4, readOnlyColumn("patient/rdNumber", "National_id")},
        {5, readOnlyColumn("patient/age", "Age", K::string, 50)},
        {6, std::move(gender)},
        {7, readOnlyColumn("patient/birthdate", "DOB", K::date, 100)},
        {8, readOnlyColumn("surgeon/fullName", "Surgeon")},
        {9, readOnlyColumn("procedure/name", "Procedure_name")},
        {10, recordColumn<T>("plannedStartDateTime", "Date_of_surgery", &T::plannedStartDateTime, K::date)},
        {11, recordColumn<T>("plannedStartDateTime", "Start_time_of_surgery", &T::plannedStartDateTime, K::datetime, 180)},
        {12, recordColumn<T>("plannedEndDateTime", "End_time_of_surgery", &T::plannedEndDateTime, K::datetime, 180)},
        {13, recordColumn<T>("durationMin", "Duration", &T::durationMin, K::string, 100)},
        {14, std::move(status)},
        {15, recordColumn<T>("cancellationReason", "Reason", &T::cancellationReason)},
    };
    const QPointer<OTSurgeryScheduleScreen> self(this);
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        if (!self) return actions;
        // The row gives only a raw record pointer. The shared pointer found for it is what the
        // actions capture, which keeps the surgery alive if the provider's list changes while a
        // menu or dialog is open.
        auto surgery = self->surgeryOfRow(row.record());
        if (!surgery) return actions;
        const auto add = [&](const char* label, uint icon, std::function<void()> run) {
            actions.push_back(theatreRowAction(label, icon, std::move(run)));
        };
        add("View", Glyph::viewOrder, [self, surgery] { if (self) (void)self->openRequest(surgery); });
        add("Plan", Glyph::addDetails, [self, surgery] { if (self) (void)self->openPlan(surgery); });
        add("Proposed", Glyph::addDetails, [self, surgery] { if (self) (void)self->openPlan(surgery); });
        // No action is attached to the confirmation here.
        add("Confirm", Glyph::checkCircle, [] {});
        // back() is the action just added, so this line must stay directly after the Confirm
        // entry; an action added in between would be disabled in its place.
        actions.back().enabled = false;
        add("Cancel", Glyph::removeCircle, [self, surgery] { if (self) (void)self->openCancel(surgery); });
        return actions;
    };
    return meta;
}

// Searches the provider's present list, so actions work on the provider's own object and not on a
// copy. The result can be null, which the row actions answer with an empty list.
OTSurgeryListProvider::SurgeryPtr OTSurgeryScheduleScreen::surgeryOfRow(const void* record) const {
    return surgeryOfRecord(provider_.surgeries(), record);
}

// Runs on every change signal and rebuilds all rows from the provider's list, so the table keeps
// no surgeries of its own that could differ from it.
void OTSurgeryScheduleScreen::render() {
    if (!table_) return;
    table_->setLoading(provider_.isLoading());
    table_->setRows(surgeryRows(provider_.surgeries()));
}

QCoro::Task<void> OTSurgeryScheduleScreen::openRequest(OTSurgeryListProvider::SurgeryPtr surgery) {
    // The argument alone chooses the mode: a null surgery, as sent by the create button, opens an
    // empty request with no patient, and a surgery from a row opens for viewing.
    const DialogType mode = surgery ? DialogType::view : DialogType::create;
    std::optional<Patient> patient;
    // The patient is copied out before the dialog is made, because moving the shared pointer
    // leaves surgery null. Reading the patient inside the argument list would also depend on the
    // order in which arguments are evaluated, which the language does not fix.
    if (surgery && surgery->patient) patient = *surgery->patient;
    auto* dialog = new OtAddSurgeryDialog(this, mode, std::move(surgery), std::move(patient), std::nullopt);
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

// Serves two row actions, Plan and Proposed, and opens in edit mode for both. The dialog gets the
// shared surgery, not a copy as in the queue screen's edit.
QCoro::Task<void> OTSurgeryScheduleScreen::openPlan(OTSurgeryListProvider::SurgeryPtr surgery) {
    // Nothing follows a save: the table is not loaded again.
    auto* dialog = new OtSurgeryAddPlanDialog(this, std::move(surgery), [](const Surgery&) {}, DialogType::edit);
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

QCoro::Task<void> OTSurgeryScheduleScreen::openCancel(OTSurgeryListProvider::SurgeryPtr surgery) {
    const QPointer<OTSurgeryScheduleScreen> self(this);
    // The dialog only supplies the reason's code; the provider does the cancelling. The call is
    // started without waiting, so the dialog does not learn its outcome here, and the table
    // follows through the provider's change signal.
    auto* dialog = new OtSurgeryCancelDialog(this, provider_.cancelReasons(), [self, surgery](const QString& code) {
        if (self) (void)self->provider_.cancelSurgery(surgery, code.toStdString());
    });
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

// The height is fixed on the table and not on the card, so the title row with the create button
// adds its own height above it. The table never gets less than 160, however low the window is.
void OTSurgeryScheduleScreen::applyHeight() {
    if (table_) table_->setFixedHeight(std::max(160, HIS_LOCAL::windowHeight(this) - kHeightMargin));
}

void OTSurgeryScheduleScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// A screen can be moved to another window while hidden, so the height is worked out again on
// showing.
void OTSurgeryScheduleScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

// ---- OTReceptionScreen

QString OTReceptionScreen::titleText() {
    // The date is joined to the translated text with nothing between, so any space or separator
    // has to come from the translation. The constructor calls this once, and the card keeps the
    // date of that moment.
    return QString::fromStdString(Clock::now().toDateString()) + translate("Ot_waiting_list_title");
}

// Both statuses go into one condition as an array, which puts operations under way and finished
// ones in the same list, sorted by priority.
BaseFilter OTReceptionScreen::listFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("status", "EQ", Json::array({"IN_PROGRESS", "COMPLETED"}));
    filter.setSort(true, "priority");
    return filter;
}

OTReceptionScreen::OTReceptionScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("otReceptionScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, titleText(), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("otReceptionCard"));
    using T = Surgery;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 100;
    meta->showSearch = false;
    // With paging, search and toolbar off, the user has no way to reach rows beyond those fetched,
    // so the fetch below has to bring the whole list.
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    meta->filter = std::make_shared<BaseFilter>(listFilter());
    // The whole list, page after page: a busy day is not cut at the first hundred.
    meta->fetch = pageSource([](BaseFilter f) { return OtRepoImpl::instance().searchEverySurgery(std::move(f)); });
    AppTableColumnMeta gender = readOnlyColumn("patient/gender", "Gender", K::string, 80);
    gender.labels = genderMap();
    AppTableColumnMeta priority = recordColumn<T>("priority", "Priority", &T::priority, K::status);
    priority.labels = priorityMap();
    priority.colors = priorityColorMap();
    AppTableColumnMeta status = recordColumn<T>("status", "Status", &T::status, K::status);
    status.labels = statusMap();
    status.colors = otSurgeryStatusColor();
    // The start is the actual time but the end is the planned one. An operation planned for 09:00
    // to 10:00 that began at 09:10 shows 09:10 and 10:00, also after it is completed.
    meta->columns = {
        {16, readOnlyColumn("operationTheatre/name", "Room")},
        {11, recordColumn<T>("actualStartDateTime", "Start_time", &T::actualStartDateTime, K::time)},
        {12, recordColumn<T>("plannedEndDateTime", "End_time", &T::plannedEndDateTime, K::time)},
        {2, readOnlyColumn("patient/code", "Patient_ID", K::string, 90)},
        {3, readOnlyColumn("patient/fullName", "Patient_name")},
        {5, readOnlyColumn("patient/age", "Age", K::string, 50)},
        {6, std::move(gender)},
        {14, readOnlyColumn("surgeon/fullName", "Surgeon")},
        // The practitioner record holds no phone: the column stays empty.
        {15, readOnlyColumn("surgeon/phone", "Phone")},
        {1, std::move(priority)},
        {13, std::move(status)},
    };
    table_ = new AppTable(meta, {}, card_);
    table_->setObjectName(QStringLiteral("otReceptionTable"));
    card_->setChild(table_);
    column->addWidget(card_);
    column->addStretch(1);
}

OTReceptionScreen::~OTReceptionScreen() {
    // Deleting the card takes the table with it. The cleared pointer then stops applyHeight().
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

void OTReceptionScreen::applyHeight() {
    // This is a cap and not a fixed height: a short list may leave the card small, with the
    // stretch below taking the rest, and a long one stops at the cap. The cap itself is at least
    // 160, so a remainder of 100 would still allow 160.
    if (card_) card_->setMaximumHeight(std::max(160, HIS_LOCAL::windowHeight(this) - kHeightMargin));
}

void OTReceptionScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// Sets the cap before the screen is first seen, without relying on a resize event having come
// while it was in its present window.
void OTReceptionScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

} // namespace his

#include "moc_ot_surgery_schedule_screen.cpp"
