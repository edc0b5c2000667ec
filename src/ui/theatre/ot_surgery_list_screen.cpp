/*
 * Shows the surgeries of a period by status tab, with a details area below the table for the
 * selected one. The screen owns its provider: calendar, tabs, search, ticks and row actions call
 * it, and its changed signal runs render(), which fills the table, swaps the details area when the
 * selection changes and then moves the table card to its new height. The details screen works on
 * the same provider, so the child widgets have to be deleted before it, which the destructor does.
 */
#include "ui/theatre/ot_surgery_list_screen.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/emr/emr_screen_inputs.h"
#include "core/emr/emr_type.h"
#include "core/emr/record_contexts.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/context_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/emr_table.h"
#include "ui/nursing/nursing_screen.h"
#include "ui/theatre/ot_surgery_add_details.h"
#include "ui/theatre/ot_surgery_cancel_dialog.h"
#include "ui/theatre/ot_surgery_details_screen.h"
#include "ui/theatre/surgery_rows.h"
#include "ui/theatre/theatre_row_action.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

BaseFilter listFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

// Uses the status table's label when there is one; a tab key without an entry there is translated
// directly.
QString tabLabel(const std::string& tab) {
    if (const std::optional<QString> label = otSurgeryStatus().label(tab)) return *label;
    return translate(tab);
}

// Reads one optional text of the patient through a member pointer, such as &Patient::gender, and
// gives nullopt for a surgery without a patient.
std::optional<std::string> patientText(const Surgery& s, std::optional<std::string> Patient::* member) {
    return s.patient ? (*s.patient).*member : std::nullopt;
}

// The details area's pages, in tab order.
constexpr const char* kDetailTabs[] = {"Details", "Orders", "Emr", "Nursing"};

} // namespace HIS_LOCAL
} // namespace

// Builds calendar, tab row, table card and details host from top to bottom. The provider is made
// first, in the initializer list, because the calendar's start date and the status tabs are read
// from it here.
OTPSurgeryListScreen::OTPSurgeryListScreen(QWidget* parent)
    : QWidget(parent), provider_(HIS_LOCAL::listFilter()) {
    setObjectName(QStringLiteral("otSurgeryListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    periodCard->setObjectName(QStringLiteral("otSurgeryListPeriodCard"));
    QPointer<OTPSurgeryListScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt, [self](const DateTime& start, const DateTime& end) {
        if (self) self->provider_.onChangeDate(start, end);
    }, periodCard);
    calendar_->setObjectName(QStringLiteral("otSurgeryListCalendar"));
    periodCard->setChild(calendar_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);

    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("otSurgeryListTabRow"));
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    // Capturing the plain this is enough: the button is a descendant of the screen and is deleted
    // in the screen's destructor.
    collapse_ = new AppIconButton(Glyph::arrowDown, [this] { provider_.toggleCollapse(); }, tabRow);
    collapse_->setObjectName(QStringLiteral("otSurgeryListCollapse"));
    collapse_->setToolTip(translate("Surgery_list"));
    tabLayout->addWidget(collapse_);
    tabs_ = new QTabBar(tabRow);
    tabs_->setObjectName(QStringLiteral("otSurgeryListStatusTabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    // The tabs are added before the signal is connected. QTabBar emits currentChanged when the
    // first tab is added, and that would already call onChangeTab(0) here.
    for (const std::string& tab : provider_.statusTabs()) tabs_->addTab(HIS_LOCAL::tabLabel(tab));
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { provider_.onChangeTab(index); });
    tabLayout->addWidget(tabs_, 1);
    column->addWidget(tabRow);

    tableCard_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    tableCard_->setObjectName(QStringLiteral("otSurgeryListTableCard"));
    // The button lives in the table's toolbar, and renderTable() shows it only on the PLANNED tab
    // while at least one surgery is ticked.
    confirm_ = new AppSolidButton(translate("Confirm"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->provider_.confirmSurgery();
    }, tableCard_);
    confirm_->setObjectName(QStringLiteral("otSurgeryListConfirm"));
    confirm_->setBox(std::nullopt, 32);
    AppTable::Options options;
    options.toolbar = confirm_;
    table_ = new AppTable(tableMeta(), std::move(options), tableCard_);
    table_->setObjectName(QStringLiteral("otSurgeryListTable"));
    tableCard_->setChild(table_);
    column->addWidget(tableCard_);
    // The animation drives only the maximum height; the slot below sets the minimum to the same
    // value. With both equal the layout has no choice, and the card has exactly the animated
    // height at each step.
    heightAnimation_ = new QPropertyAnimation(tableCard_, "maximumHeight", this);
    heightAnimation_->setDuration(300);
    connect(heightAnimation_, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant& value) {
                if (tableCard_) tableCard_->setMinimumHeight(value.toInt());
            });

    detailsHost_ = new QWidget(this);
    detailsHost_->setObjectName(QStringLiteral("otSurgeryListDetailsHost"));
    // The details take what the table leaves of the window and scroll inside; they never grow it.
    detailsHost_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* hostLayout = new QVBoxLayout(detailsHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(detailsHost_, 1);
    column->addStretch(0);

    // Connected last, because render() uses the table, the collapse button, the details host and
    // the animation.
    connect(&provider_, &OTSurgeryListProvider::changed, this, &OTPSurgeryListScreen::render);
    render();
}

OTPSurgeryListScreen::~OTPSurgeryListScreen() {
    // The views' callbacks reach the holder: they go while it is still there.
    disconnect(&provider_, nullptr, this, nullptr);
    // Stopped first, so no further height step reaches the card while it is being deleted.
    heightAnimation_->stop();
    // Cleared before the deletion: detailsScreen(), renderTable() and applyHeight() test these
    // pointers and do nothing with a null one.
    details_ = nullptr;
    tableCard_ = nullptr;
    table_ = nullptr;
    // Left to the base class, the children would be deleted only after the members, provider_
    // among them, are gone. Direct children are enough, as each deletes its own.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Describes the table: its callbacks, columns and row actions. The handlers get only a row's
// record and turn it into the shared surgery with surgeryOfRow(), doing nothing when that gives
// null. They hold the screen in a QPointer because the description is shared with the table.
std::shared_ptr<AppTableMeta> OTPSurgeryListScreen::tableMeta() {
    using T = Surgery;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = false;
    meta->auditPath = "ot/surgery-audit/entity/audit";
    QPointer<OTPSurgeryListScreen> self(this);
    meta->onTap = [self](const TableRow& row) {
        if (!self) return;
        if (auto surgery = self->surgeryOfRow(row.record())) self->provider_.selectSurgery(std::move(surgery));
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.onChangeFilter(filter);
    };

    AppTableColumnMeta tick = readOnlyColumn("", "", EnumTableColumnType::action, 50);
    tick.disableSearch = true;
    tick.cellBuilder = [self](const TableRow& row) -> QObject* {
        // Ticks exist only on the PLANNED tab, the same condition under which renderTable() offers
        // Confirm; elsewhere the cell stays empty.
        if (!self || !self->provider_.selectedStatus() || *self->provider_.selectedStatus() != "PLANNED") return nullptr;
        auto surgery = self->surgeryOfRow(row.record());
        if (!surgery) return nullptr;
        // The box sits in the middle of its cell, so a press there ticks it and opens no row.
        auto* cell = new QWidget();
        cell->setObjectName(QStringLiteral("otSurgeryTick"));
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(cell);
        box->setObjectName(QStringLiteral("otSurgeryTickBox"));
        layout->addWidget(box, 0, Qt::AlignCenter);
        const auto& ticked = self->provider_.selectedSurgeries();
        // Compares the pointer first and then the id, so a ticked surgery is still recognised when
        // a reload has made a new object for it. Two surgeries that both lack an id do not match,
        // because the id must have a value.
        box->setChecked(std::any_of(ticked.begin(), ticked.end(), [&](const auto& s) {
            return s == surgery || (s->id && s->id == surgery->id);
        }));
        // After the click: the tick redraws the rows, this box among them.
        QObject::connect(box, &QCheckBox::clicked, self, [self, surgery] {
            QTimer::singleShot(0, self, [self, surgery] {
                if (self) self->provider_.onChangeSelectedSurgeries(surgery);
            });
        });
        return cell;
    };
    AppTableColumnMeta priority = recordColumn<T>("priority", "Priority", &T::priority, EnumTableColumnType::status, 120);
    priority.labels = priorityMap();
    priority.colors = priorityColorMap();
    AppTableColumnMeta status = recordColumn<T>("status", "Surgery_status", &T::status, EnumTableColumnType::status);
    status.labels = statusMap();
    status.colors = otSurgeryStatusColor();
    AppTableColumnMeta requested =
        recordColumn<T>("dateCreated", "Requested_date", &T::dateCreated, EnumTableColumnType::date, 100);
    requested.disableSearch = true;
    // Without a patient the cell gets an empty Json instead of reading through a null pointer.
    AppTableColumnMeta age = recordColumn<T>("patient/age", "Age",
                                             [](const T& s) { return s.patient ? s.patient->ageValue() : Json(); },
                                             EnumTableColumnType::string, 50);
    age.disableSearch = true;
    AppTableColumnMeta gender = recordColumn<T>(
        "patient/gender", "Gender", [](const T& s) { return HIS_LOCAL::patientText(s, &Patient::gender); },
        EnumTableColumnType::string, 80);
    gender.labels = genderMap();
    gender.disableSearch = true;
    AppTableColumnMeta duration = recordColumn<T>("durationMin", "Duration", &T::durationMin, EnumTableColumnType::string, 80);
    duration.disableSearch = true;
    // Each entry pairs a number with a column; the numbers are all different and do not follow the
    // order written here. plannedStartDateTime is used twice, once shown as a date and once as a
    // time. The columns prepared above are moved in and must not be used afterwards.
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {12, std::move(tick)},
        {1, std::move(priority)},
        {10, std::move(status)},
        {13, std::move(requested)},
        {40, readOnlyColumn("patient/imagePath", "Profile", EnumTableColumnType::avatar, 30)},
        {8, recordColumn<T>("patient/fullName", "Patient",
                            [](const T& s) { return s.patient ? std::optional(s.patient->fullName()) : std::nullopt; })},
        {14, std::move(age)},
        {15, std::move(gender)},
        {16, recordColumn<T>("diagnosisIcd9Id", "ICD 9", &T::diagnosisIcd9Id)},
        {2, recordColumn<T>("plannedStartDateTime", "Surgery_date", &T::plannedStartDateTime, EnumTableColumnType::date, 100)},
        {3, recordColumn<T>("plannedStartDateTime", "Start_time", &T::plannedStartDateTime, EnumTableColumnType::time, 100)},
        {4, std::move(duration)},
        {5, recordColumn<T>("operationTheatre/name", "OT_room",
                            [](const T& s) { return s.operationTheatre ? s.operationTheatre->name : std::nullopt; })},
        {7, recordColumn<T>("mainPractitioner/fullName", "Surgeon",
                            [](const T& s) { return s.mainPractitioner ? std::optional(s.mainPractitioner->fullName()) : std::nullopt; })},
        {9, recordColumn<T>("notes", "Note", &T::notes)},
        {11, recordColumn<T>("cancellationReason", "Reason", &T::cancellationReason)},
    };
    // The status decides the actions: a SCHEDULED surgery gets View, To_plan and Cancel, a PLANNED
    // one View and Cancel, and a CANCELLED or COMPLETED one only View.
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        if (!self) return actions;
        auto surgery = self->surgeryOfRow(row.record());
        if (!surgery) return actions;
        const auto add = [&](const char* label, uint icon, std::function<void()> run) {
            actions.push_back(theatreRowAction(label, icon, std::move(run)));
        };
        // Each action holds the shared pointer, so its surgery stays alive even if the list is
        // reloaded before the action is chosen.
        add("View", Glyph::visibility, [self, surgery] { if (self) (void)self->openView(surgery); });
        if (surgery->status == "SCHEDULED")
            add("To_plan", Glyph::calendar, [self, surgery] { if (self) (void)self->provider_.surgeryPlan(surgery); });
        // A finished surgery is not cancelled from the list.
        if (surgery->status != "CANCELLED" && surgery->status != "COMPLETED")
            add("Cancel", Glyph::removeCircle, [self, surgery] { if (self) (void)self->openCancel(surgery); });
        return actions;
    };
    return meta;
}

// Rows are filled from getSurgeriesList() but looked up in surgeries(), so a record has to belong
// to a surgery held there to be found.
OTSurgeryListProvider::SurgeryPtr OTPSurgeryListScreen::surgeryOfRow(const void* record) const {
    return surgeryOfRecord(provider_.surgeries(), record);
}

// Searched for at each call instead of being stored, so no pointer is left over when
// renderDetails() replaces the area. Null while no surgery is selected.
OtSurgeryDetailsScreen* OTPSurgeryListScreen::detailsScreen() const {
    return details_ ? details_->findChild<OtSurgeryDetailsScreen*>() : nullptr;
}

// The height comes last because it depends on whether a surgery is selected. The call from the
// constructor sets it without animation, as the screen is not visible yet.
void OTPSurgeryListScreen::render() {
    renderTable();
    renderDetails();
    applyHeight(true);
}

void OTPSurgeryListScreen::renderTable() {
    if (!table_) return;
    table_->setLoading(provider_.isLoading());
    table_->setRows(surgeryRows(provider_.getSurgeriesList()));
    // The optional status is tested before it is read, so a tab without a status hides Confirm.
    const bool planned = provider_.selectedStatus() && *provider_.selectedStatus() == "PLANNED";
    confirm_->setVisible(planned && !provider_.selectedSurgeries().empty());
    tableCard_->setVisible(provider_.isTableShown());
    collapse_->setCodePoint(provider_.isTableShown() ? Glyph::arrowDown : Glyph::chevronRight);
}

void OTPSurgeryListScreen::renderDetails() {
    const auto& selected = provider_.selectedSurgery();
    // This runs at every change of the provider. Returning while the same surgery is shown keeps
    // the open tab and the pages already built. The comparison is by object, so a new object for
    // the same surgery makes the area again.
    if (selected.get() == shownSurgery_ && (selected != nullptr) == (details_ != nullptr)) return;
    if (details_) {
        // Deleted later because the change may come from the area's own close button, whose click
        // is still being handled.
        details_->hide();
        details_->deleteLater();
        details_ = nullptr;
        detailsTabs_ = nullptr;
        detailsPages_ = nullptr;
        closeDetails_ = nullptr;
    }
    // Kept only for the comparison above and never read through; the area itself shares ownership
    // of the surgery.
    shownSurgery_ = selected.get();
    if (selected) {
        details_ = buildDetails(selected);
        detailsHost_->layout()->addWidget(details_);
    }
}

// Makes the tab bar with the close button and a stack of four pages, matched by index to
// kDetailTabs. Only the first page is filled here. The caller puts the returned area into the
// host's layout.
QWidget* OTPSurgeryListScreen::buildDetails(const OTSurgeryListProvider::SurgeryPtr& surgery) {
    auto* area = new QWidget(detailsHost_);
    area->setObjectName(QStringLiteral("otSurgeryDetailsArea"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(area);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    detailsTabs_ = new QTabBar(bar);
    detailsTabs_->setObjectName(QStringLiteral("otSurgeryDetailsTabs"));
    detailsTabs_->setExpanding(false);
    for (const char* tab : HIS_LOCAL::kDetailTabs) detailsTabs_->addTab(translate(tab));
    barLayout->addWidget(detailsTabs_, 1);
    closeDetails_ = new AppIconButton(Glyph::cross, [this] { provider_.clearSelectedSurgery(); }, bar);
    closeDetails_->setObjectName(QStringLiteral("otSurgeryDetailsClose"));
    closeDetails_->setToolTip(translate("Close"));
    barLayout->addWidget(closeDetails_);
    layout->addWidget(bar);

    detailsPages_ = new QStackedWidget(area);
    detailsPages_->setObjectName(QStringLiteral("otSurgeryDetailsPages"));
    // The details screen gets this screen's provider, so a step taken there also redraws the list.
    detailsPages_->addWidget(new OtSurgeryDetailsScreen(surgery, provider_, detailsPages_));
    // The other pages are made when first chosen: each loads its visit's records.
    for (int i = 1; i < 4; ++i) detailsPages_->addWidget(new QWidget(detailsPages_));
    layout->addWidget(detailsPages_, 1);

    const std::string visitId = surgery->visitId.value_or("");
    // The patient's own id comes first, then the surgery's patientId, then an empty string. A
    // patient without an id on a surgery with patientId "7" therefore gives "7".
    const std::string patientId = surgery->patient ? surgery->patient->id.value_or(surgery->patientId.value_or(""))
                                                   : surgery->patientId.value_or("");
    // The handler captures this stack and not detailsPages_, which renderDetails() clears or
    // points at a newer area. The stack is also the connection's context, so the connection ends
    // with it.
    QStackedWidget* pages = detailsPages_;
    connect(detailsTabs_, &QTabBar::currentChanged, pages, [pages, visitId, patientId](int index) {
        QWidget* page = pages->widget(index);
        // The "built" property lets each later page be filled only once; returning to its tab just
        // shows it again. Index 0 is left out because its page is already made.
        if (page && index > 0 && !page->property("built").toBool()) {
            page->setProperty("built", true);
            auto* pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            if (index == 1) {
                OrderTableContext context;
                context.visitId = visitId;
                context.patientId = patientId;
                context.type = emrTypeCode(EMRType::ot);
                // Attached to the page before the table is created, so the visit and patient are
                // in place when the table's constructor runs.
                new ContextScope<OrderTableContext>(page, context);
                auto* orders = new EmrTable(page);
                orders->setObjectName(QStringLiteral("otSurgeryOrders"));
                pageLayout->addWidget(orders);
                pageLayout->addStretch(1);
            } else if (index == 2) {
                EmrScreenInputs inputs;
                inputs.visitId = visitId;
                inputs.patientId = patientId;
                inputs.emrType = EMRType::ot;
                auto* record = new EmrScreen(std::move(inputs), nullptr, {}, page);
                record->setObjectName(QStringLiteral("otSurgeryRecord"));
                pageLayout->addWidget(record);
            } else {
                NursingRouteArgs args;
                args.type = QString::fromStdString(std::string(emrTypeName(EMRType::ot)));
                auto* nursing = new NursingScreen(args, page);
                nursing->setObjectName(QStringLiteral("otSurgeryNursing"));
                pageLayout->addWidget(nursing);
            }
        }
        // The switch comes last, so a new page already has its content when it appears.
        pages->setCurrentIndex(index);
    });
    return area;
}

// With a surgery selected the card gets a quarter of the window, so a window 900 high gives 225.
// Otherwise it gets the window's height less kHeightMargin, but at least 120.
int OTPSurgeryListScreen::targetTableHeight() const {
    const QWidget* shown = window();
    const int height = shown ? shown->height() : this->height();
    return provider_.selectedSurgery() ? height / 4 : std::max(120, height - kHeightMargin);
}

void OTPSurgeryListScreen::applyHeight(bool animated) {
    if (!tableCard_) return;
    const int target = targetTableHeight();
    // shownHeight_ is the goal, not the height of the moment. A second call with the same goal,
    // such as a render() during the animation, returns here and lets it run on.
    if (target == shownHeight_) return;
    // A negative shownHeight_ means that no height was set yet; start and goal are then equal and
    // the height is set at once.
    const int from = shownHeight_ < 0 ? target : shownHeight_;
    shownHeight_ = target;
    heightAnimation_->stop();
    // The direct way sets both limits itself, because no animation step will do it.
    if (!animated || from == target || !isVisible()) {
        tableCard_->setMinimumHeight(target);
        tableCard_->setMaximumHeight(target);
        return;
    }
    heightAnimation_->setStartValue(from);
    heightAnimation_->setEndValue(target);
    heightAnimation_->start();
}

// Follows the window at once, since an animation would lag behind while its edge is dragged.
void OTPSurgeryListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight(false);
}

// Worked out again on showing, because the window and its height may have been different when the
// constructor ran.
void OTPSurgeryListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight(false);
}

// The callback runs only after Save with a reason chosen. It holds the surgery itself, so the
// right one is cancelled even if the list changes while the dialog is open.
QCoro::Task<void> OTPSurgeryListScreen::openCancel(OTSurgeryListProvider::SurgeryPtr surgery) {
    QPointer<OTPSurgeryListScreen> self(this);
    auto* dialog = new OtSurgeryCancelDialog(this, provider_.cancelReasons(), [self, surgery](const QString& code) {
        if (self) (void)self->provider_.cancelSurgery(surgery, code.toStdString());
    });
    (void)co_await showModal(dialog);
}

QCoro::Task<void> OTPSurgeryListScreen::openView(OTSurgeryListProvider::SurgeryPtr surgery) {
    QPointer<OTPSurgeryListScreen> self(this);
    // The surgery is moved into the dialog here and must not be used after this line.
    auto* dialog = new OtSurgeryAddPlanDialog(this, std::move(surgery), [self](const Surgery&) {
        if (!self) return;
        (void)Ports::popup().success(QStringLiteral("Successfully_updated"));
        (void)self->provider_.getSurgeries();
    }, DialogType::view);
    (void)co_await showModal(dialog);
}

} // namespace his

#include "moc_ot_surgery_list_screen.cpp"
