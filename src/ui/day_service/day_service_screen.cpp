/*
 * Builds the day-service work screen and its two companion lists, each a card around one table. A
 * table meta describes everything the grid does: columns, row actions and, for the work screen,
 * the fetch that pages through episodes. Row actions either push a route or start a dialog
 * coroutine, and they hold the screen through a guarded pointer because they may run after it is
 * gone. The card's height is set by hand from the window's height on every show and resize. Each
 * destructor deletes the card before the members its callbacks might use.
 */
#include "ui/day_service/day_service_screen.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/router.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/day_service/day_service_consent_form.h"
#include "ui/day_service/day_service_enroll_dialog.h"
#include "ui/day_service/day_service_finish_dialog.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Shared by the work screen and the patient list, which both pass the tapped row's record along
// with it.
constexpr const char* kDetailPath = "/day-service-patient-detail";
constexpr int kMinimumHeight = 160;

using K = EnumTableColumnType;

// A null label leaves the action's label at its default, which is how the queue gets icon-only
// buttons. An empty callback is passed for actions that are then disabled, so one must be supplied
// before such an action is enabled.
AppTableCellActionMeta rowAction(const char* label, uint icon, TableRowCallback run) {
    AppTableCellActionMeta action;
    if (label) action.label = label;
    action.icon = icon;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.onTap = std::move(run);
    return action;
}

// The payment status: {"SENT_TOLAB"} with its label, "send_tolab" in blue (as the server's
// tables spell them).
AppTableColumnMeta paymentStatus(std::string key) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), "Payment_status", K::status);
    column.labels = TextCodeTable({{"SENT_TOLAB", translate("SENT_TOLAB")}});
    column.colors = ColorTable({{"send_tolab", material::kBlue}});
    return column;
}

// Takes a finished column and changes only its type and search, so the key, title and width chosen
// by the caller stay as they were.
AppTableColumnMeta searchedBy(AppTableColumnMeta column, AutocompleteSearch search) {
    column.type = K::autoComplete;
    column.search = std::move(search);
    return column;
}

// The row's record as the detail page's argument: its JSON map as text.
QVariant rowArgument(const TableRow& row) { return QString::fromStdString(row.values().dump()); }

// The common starting point of the three grids. No fetch, filter or row actions are set here: the
// work screen adds all three and overrides the type, while the two lists add only row actions.
std::shared_ptr<AppTableMeta> listMeta(const char* tableKey, TableColumns columns, int rowsPerPage) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = tableKey;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->rowHeight = 34;
    meta->itemCount = rowsPerPage;
    meta->columns = std::move(columns);
    return meta;
}

// Measures the top-level window and not the screen, because fixing the card's height can resize
// the screen and bring the call back here; the second pass then finds the same window height and
// sets the same value. With a margin of 172, a window 900 high gives a card of 728, and one 300
// high would give 128 and is raised to the minimum of 160.
void fitCard(QWidget* screen, AppCard* card, int margin) {
    if (!card) return;
    const QWidget* shown = screen->window();
    const int height = shown ? shown->height() : screen->height();
    card->setFixedHeight(std::max(kMinimumHeight, height - margin));
}

} // namespace HIS_LOCAL
} // namespace

// --- the work screen

DayServiceScreen::DayServiceScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayServiceScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Day_service"), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("dayServiceCard"));
    // Kept as a member as well as handed to the table, so meta() returns the same object the grid
    // works from.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {.references = repositoryReferenceSources()}, card_);
    table_->setObjectName(QStringLiteral("dayServiceTable"));
    card_->setChild(table_);
    column->addWidget(card_);
    // The card has a fixed height, so the stretch takes up whatever is left and keeps it at the
    // top.
    column->addStretch(1);
    // Without the application's providers there is no hand-over to watch; the rest of the screen
    // is built all the same.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<DayServiceScreen> self(this);
        handOver_ = new HandOverWatcher(providers->app(), kPath,
                                        [self](std::vector<Patient> patients) {
                                            // The enrolment coroutine is started and not awaited;
                                            // it carries on by itself while the dialog is open.
                                            if (self) (void)self->showEnrollDialog(std::move(patients));
                                        },
                                        this);
    }
}

// Left to the QWidget base, the child widgets would be destroyed only after this class's own
// members, so table callbacks could reach a provider that no longer exists.
DayServiceScreen::~DayServiceScreen() {
    // The table's callbacks reach this screen: the table goes first.
    delete card_;
    // The table is a descendant of the card and went with it, so both pointers are cleared;
    // fitCard() skips a null card.
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> DayServiceScreen::tableMeta() {
    using K = EnumTableColumnType;
    // Columns are passed empty here and assigned further down, after the type, filter and fetch
    // that set this grid apart from the two lists.
    auto meta = HIS_LOCAL::listMeta("day_service_list", {}, kRowsPerPage);
    meta->type = EnumTableType::basic;
    meta->filter = std::make_shared<BaseFilter>();
    // The page source hands the filter over by value, so each request works on its own copy.
    meta->fetch = pageSource([](BaseFilter f) { return EncounterRepoImpl::instance().searchEpisode(f); });
    // Keys the episode does not write ("day", "treatmentType", ...) leave their cells empty.
    meta->columns = {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {19, readOnlyColumn("patient/id", "Patient_id", K::string, 100)},
        {1, HIS_LOCAL::searchedBy(readOnlyColumn("patient/fullName", "Patient_name"),
                                  [](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); })},
        {5, readOnlyColumn("patient/rdNumber", "National_id")},
        {3, readOnlyColumn("patient/age", "Age", K::string, 80)},
        {4, readOnlyColumn("patient/gender", "Gender", K::string, 80)},
        {11, readOnlyColumn("day", "Total_day")},
        {6, readOnlyColumn("treatmentType", "Treatment_type")},
        {7, readOnlyColumn("approved", "Diagnosis")},
        {10, HIS_LOCAL::searchedBy(readOnlyColumn("practitioner/fullName", "Assigned_doctor"), [](QString text) {
             return AutoCompleteFunctions::searchPractitioner(std::move(text));
         })},
        {12, HIS_LOCAL::paymentStatus("status")},
        {13, readOnlyColumn("arrivePreSurRoomTime", "Arrived_in_the_pre_surgery_room", K::datetime, 260)},
        {14, readOnlyColumn("camePostSurRoomTime", "Came_to_the_post_operative_control_room", K::datetime, 320)},
        {15, readOnlyColumn("timeInControlRoom", "Time_in_the_control_room", K::string, 200)},
        {16, readOnlyColumn("endDay", "End_of_day_service")},
    };
    // The meta is shared and can outlive the screen, so the actions that open dialogs hold a
    // guarded pointer and do nothing once it is null. The actions that only navigate need no
    // screen, since navigateTo() is static.
    const QPointer<DayServiceScreen> self(this);
    // The list of actions is the same for every row; the row itself matters only when an action is
    // tapped, and is then passed to its callback.
    meta->rowActions = [self](const TableRow&) {
        using HIS_LOCAL::rowAction;
        return std::vector<AppTableCellActionMeta>{
            rowAction("View_details", Glyph::ticket,
                      [](const TableRow& row) { navigateTo(QString::fromLatin1(HIS_LOCAL::kDetailPath), HIS_LOCAL::rowArgument(row)); }),
            rowAction("Consent", Glyph::ticket,
                      [self](const TableRow&) {
                          if (self) (void)self->showConsentDialog();
                      }),
            rowAction("Start_consultation", Glyph::ticket,
                      [](const TableRow&) { navigateTo(QStringLiteral("/emr-home")); }),
            rowAction("Record_nursing_chart", Glyph::ticket,
                      [](const TableRow&) { navigateTo(QStringLiteral("/nursing-main")); }),
            rowAction("Finish_today", Glyph::check,
                      [self](const TableRow&) {
                          if (self) (void)self->showFinishDialog();
                      }),
        };
    };
    return meta;
}

// Static so that the patient list can use it too. Without the application's providers the call
// does nothing.
void DayServiceScreen::navigateTo(const QString& path, const QVariant& extra) {
    AppProviders* providers = AppProviders::current();
    if (!providers) return;
    // The page's push lasts until it is left, maybe after this screen went.
    QCoro::Task<std::optional<QVariant>> shown = providers->app().router().push(path, extra);
    // Letting the task go does not cancel the push: the coroutine runs on and its result is
    // ignored.
    Q_UNUSED(shown);
}

QCoro::Task<void> DayServiceScreen::showConsentDialog() {
    // A do-nothing function rather than an empty std::function, which would throw if it were
    // called. The grid is not reloaded after a consent form.
    std::function<void()> onSaved = [] {};
    (void)co_await DayServiceConsentForm::showFormDialog(this, std::nullopt, std::nullopt, std::move(onSaved));
}

// Nothing of this screen is used after the await, so no guarded pointer is needed here, unlike in
// showEnrollDialog().
QCoro::Task<void> DayServiceScreen::showFinishDialog() {
    std::function<void()> onSaved = [] {};
    (void)co_await DayServiceFinishTodayDialog::open(this, std::move(onSaved));
}

// The list is taken by value because the coroutine can outlive its caller's variables. Of three
// patients handed over, only the first is offered and the other two are dropped; an empty list
// opens nothing.
QCoro::Task<void> DayServiceScreen::showEnrollDialog(std::vector<Patient> patients) {
    if (patients.empty()) co_return;
    Patient first = patients.front();
    QPointer<DayServiceScreen> self(this);
    // Only a true answer reloads the grid; false and a dialog closed without an answer both count
    // as not enrolled. The screen may be gone by then, so it is checked before its table is used.
    const std::optional<bool> enrolled = co_await DayServiceEnrollPatientDialog::open(this, std::move(first));
    // The new episode shows in the grid.
    if (self && enrolled.value_or(false) && self->table_) (void)self->table_->holder().fetchData();
}

void DayServiceScreen::applyHeight() { HIS_LOCAL::fitCard(this, card_, kHeightMargin); }

void DayServiceScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// Fitting again on show matters because an earlier resize may have come before the screen was
// placed in its final window, when window() gave another height.
void DayServiceScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

// --- the two lists

DayServiceRowsScreen::DayServiceRowsScreen(QWidget* parent, const char* objectName, const char* titleKey,
                                           std::shared_ptr<AppTableMeta> meta, int heightMargin)
    : QWidget(parent), meta_(std::move(meta)), heightMargin_(heightMargin) {
    // The object names are derived from one base: "dayServiceQueue" gives "dayServiceQueueCard"
    // and "dayServiceQueueTable". Changing the base name renames all three.
    setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Card"));
    // Uses the member, as the constructor argument of nearly the same name has been moved from.
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Table"));
    card_->setChild(table_);
    column->addWidget(card_);
    column->addStretch(1);
}

// Same order as in the work screen: the card and its table go before the members. By now the
// derived screen's provider is already destroyed, so row actions in these lists must not refer to
// it.
DayServiceRowsScreen::~DayServiceRowsScreen() {
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

// The margin comes from the derived class, 150 for the patient list and 300 for the queue: a
// window 900 high gives cards of 750 and 600.
void DayServiceRowsScreen::applyHeight() { HIS_LOCAL::fitCard(this, card_, heightMargin_); }

void DayServiceRowsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

void DayServiceRowsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

DayServicePatientListScreen::DayServicePatientListScreen(QWidget* parent)
    : DayServiceRowsScreen(parent, "dayServicePatientList", "Patient_list", tableMeta(), kHeightMargin) {}

// Has to be static: it runs while the base class's arguments are being evaluated, before any part
// of the screen, its provider included, has been constructed.
std::shared_ptr<AppTableMeta> DayServicePatientListScreen::tableMeta() {
    using K = EnumTableColumnType;
    // Built ahead of the column list because the colour table has to be set on it before it is
    // moved in.
    AppTableColumnMeta status = readOnlyColumn("status", "Status", K::status);
    status.colors = dayServiceStatusColor();
    // Keeps the full type and sets no fetch, so the grid has no source to load rows from.
    auto meta = HIS_LOCAL::listMeta("day_service_patient_list",
                                    {
                                        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
                                        {1, readOnlyColumn("patient/id", "Patient_id", K::string, 100)},
                                        {2, readOnlyColumn("patient/fullName", "Patient_name")},
                                        {7, readOnlyColumn("patient/rdNumber", "National_id")},
                                        {4, readOnlyColumn("patient/age", "Age", K::string, 80)},
                                        {5, readOnlyColumn("patient/gender", "Gender", K::string, 80)},
                                        {8, readOnlyColumn("approved", "Approved")},
                                        {9, readOnlyColumn("emrNo", "Treatment_type")},
                                        {10, readOnlyColumn("practitioner/fullName", "Doctor")},
                                        {11, readOnlyColumn("day", "Day")},
                                        {12, HIS_LOCAL::paymentStatus("")},
                                        {13, std::move(status)},
                                    },
                                    10);
    // Captures nothing: viewing the details goes through the static navigateTo(), so these actions
    // do not depend on the screen's lifetime.
    meta->rowActions = [](const TableRow&) {
        AppTableCellActionMeta discharge = HIS_LOCAL::rowAction("Discharge", Glyph::check, {});
        discharge.enabled = false;  // nothing to discharge to yet
        return std::vector<AppTableCellActionMeta>{
            HIS_LOCAL::rowAction("View_details", Glyph::check,
                                 [](const TableRow& row) {
                                     DayServiceScreen::navigateTo(QString::fromLatin1(HIS_LOCAL::kDetailPath),
                                                                  HIS_LOCAL::rowArgument(row));
                                 }),
            std::move(discharge),
        };
    };
    return meta;
}

DayServiceQueueScreen::DayServiceQueueScreen(QWidget* parent)
    : DayServiceRowsScreen(parent, "dayServiceQueue", "Patient_queue", tableMeta(), kHeightMargin) {}

// Static for the same reason as the patient list's, and likewise without a fetch.
std::shared_ptr<AppTableMeta> DayServiceQueueScreen::tableMeta() {
    using K = EnumTableColumnType;
    auto meta = HIS_LOCAL::listMeta("day_service_queue_list",
                                    {
                                        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
                                        {1, readOnlyColumn("patientFirstName", "Requested_date")},
                                        {9, readOnlyColumn("patientFirstName", "Doctor")},
                                        {10, readOnlyColumn("patientFirstName", "Treatment_type")},
                                        {2, readOnlyColumn("patientFirstName", "First_name")},
                                        {3, readOnlyColumn("patientLastName", "Last_name")},
                                        {4, readOnlyColumn("patient/age", "Age", K::string, 80)},
                                        {5, readOnlyColumn("patient/gender", "Gender", K::string, 80)},
                                        {7, readOnlyColumn("patient/rdNumber", "National_id")},
                                        {8, readOnlyColumn("patient/rdNumber", "Contact")},
                                    },
                                    10);
    // Both actions are drawn without a label and with an empty callback, so they stay disabled;
    // enabling one means giving it a callback first.
    meta->rowActions = [](const TableRow&) {
        // Viewing and changing a queue entry have nothing to act on yet.
        AppTableCellActionMeta view = HIS_LOCAL::rowAction(nullptr, Glyph::viewOrder, {});
        view.enabled = false;
        AppTableCellActionMeta edit = HIS_LOCAL::rowAction(nullptr, Glyph::editOrder, {});
        edit.enabled = false;
        return std::vector<AppTableCellActionMeta>{std::move(view), std::move(edit)};
    };
    return meta;
}

} // namespace his

#include "moc_day_service_screen.cpp"
