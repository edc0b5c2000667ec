/*
 * Builds the appointment dashboard's widgets once and then refreshes them from its provider. The
 * constructor creates the header and the body, connects the provider's changed signal to render,
 * and calls render once itself so the widgets start from the provider's present state. The day
 * buttons alter just the provider; the new day and figures come back to the screen through
 * changed. A refresh pushes values into the existing cards and tables, while the visits chart is
 * replaced when the day differs. Since render uses the pointers that the build methods set, it
 * must not run before them.
 */
#include "ui/appointment/appointment_dashboard_screen.h"

#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/context_extensions.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/appointment/appointment_dashboard_cards.h"
#include "ui/appointment/stacking_row.h"
#include "ui/common/flow_layout.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kCardGap = 16;
// Used twice for the cancelled table, as its option and as the widget's fixed height, so the two
// cannot drift apart.
constexpr int kTableHeight = 360;

// Describes a plain two-column table with search, paging and toolbar switched off, so that the
// card shows just reasons and counts. The columns read through member pointers of T, so each row
// must wrap that same type, which cancelledRows sees to.
std::shared_ptr<AppTableMeta> cancelledTable() {
    using T = LcAppointmentDashboardCancelledCount;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->hideToolbar = true;
    meta->columns = {
        {1, recordColumn<T>("reason", "Reason", &T::reason)},
        {2, recordColumn<T>("count", "Count", &T::count)},
    };
    return meta;
}

// Wraps the counts in the order the provider gives them; an empty list gives an empty table.
TableRows cancelledRows(const std::vector<LcAppointmentDashboardCancelledCount>& counts) {
    TableRows rows;
    for (const auto& count : counts) rows.push_back(TableRow::of(count));
    return rows;
}

// Turns an absent value into "0", so a card cannot tell a missing figure from a real zero.
QString number(const std::optional<std::int64_t>& value) { return QString::number(value.value_or(0)); }

// The font is set inside the callback given to theme::follow, which reads theme::current() when it
// runs instead of keeping a font worked out earlier.
QLabel* cardTitle(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("dashboardSectionTitle"));
    theme::follow(label, [label] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, {16, 700, 0}));
    });
    return label;
}

} // namespace HIS_LOCAL
} // namespace

AppointmentDashboardScreen::AppointmentDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appointmentDashboardScreen"));
    auto* page = new QVBoxLayout(this);
    const auto& t = theme::current();
    page->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    page->setSpacing(t.space.lg);
    page->addWidget(buildHeader());
    page->addWidget(buildBody(), 1);
    // Connected after both build calls because render reaches every card and table they create.
    // The direct call below fills the widgets without waiting for the first signal.
    connect(&provider_, &AppointmentDashboardProvider::changed, this, &AppointmentDashboardScreen::render);
    render();
}

QWidget* AppointmentDashboardScreen::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("appointmentDashboardHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    // Neither callback touches the filter's own text. The provider steps its date, and render then
    // hands the resulting day back through setDate.
    dateFilter_ = new AppointmentDashboardDateFilter([this] { provider_.subtractDate(); },
                                                     [this] { provider_.addDate(); }, header);
    row->addWidget(dateFilter_);
    row->addStretch(1);
    auto* quick = new AppOutlinedButton(translate("Quick_registration"), [this] {
        // Letting a QCoro::Task go out of scope does not cancel its coroutine, so the popup lives
        // on after this handler returns. The named local just avoids an unused-result warning.
        QCoro::Task<void> shown = PopupFactory::patientQuickRegister(this);
        Q_UNUSED(shown);
    }, header);
    quick->setObjectName(QStringLiteral("dashboardQuickRegistration"));
    row->addWidget(quick);
    auto* full = new AppOutlinedButton(translate("Full_registration"), [] {
        addTab(translate("Register_patient").toStdString(), "/register-patient");
    }, header);
    full->setObjectName(QStringLiteral("dashboardFullRegistration"));
    row->addWidget(full);
    return header;
}

QWidget* AppointmentDashboardScreen::buildBody() {
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("appointmentDashboardBody"));
    // The order of the two addWidget calls is fixed by render, which picks page 0 for loading and
    // page 1 for the scrolled content.
    stack_->addWidget(new DashboardLoading(stack_));
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(QStringLiteral("appointmentDashboardScroll"));
    // Lets the content widget take the viewport's width, so the cards are laid out anew as the
    // window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("appointmentDashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kCardGap);
    column->addWidget(buildNumberRow(content));
    column->addWidget(buildCharts(content));
    // Takes up spare height below the charts, which keeps the rows at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(content);
    stack_->addWidget(scroll);
    return stack_;
}

// The cards start at "0" and are kept in members, so render can change their values in place. The
// three small cards share one column widget and therefore move through the flow layout as a single
// item.
QWidget* AppointmentDashboardScreen::buildNumberRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("appointmentDashboardNumbers"));
    auto* flow = new FlowLayout(box, HIS_LOCAL::kCardGap, HIS_LOCAL::kCardGap);
    flow->setContentsMargins(0, 0, 0, 0);
    appointments_ = new InfoCard(translate("Appointments"), QStringLiteral("assets/svg/booking_appointment_icon.svg"),
                                 QStringLiteral("0"), QString(), box);
    appointments_->setObjectName(QStringLiteral("dashboardAppointments"));
    flow->addWidget(appointments_);
    auto* little = new QWidget(box);
    auto* littleColumn = new QVBoxLayout(little);
    littleColumn->setContentsMargins(0, 0, 0, 0);
    littleColumn->setSpacing(theme::current().space.sm);
    booked_ = new InfoCardLittle(translate("Booked_appointments"), QStringLiteral("assets/svg/appointment_list.svg"),
                                 QStringLiteral("0"), little);
    booked_->setObjectName(QStringLiteral("dashboardBooked"));
    confirmed_ = new InfoCardLittle(translate("Баталгаажуулсан"), QStringLiteral("assets/svg/finished_icon.svg"),
                                    QStringLiteral("0"), little);
    confirmed_->setObjectName(QStringLiteral("dashboardConfirmed"));
    cancelledCount_ = new InfoCardLittle(translate("Цуцалсан"), QStringLiteral("assets/svg/discharged_icon.svg"),
                                         QStringLiteral("0"), little);
    cancelledCount_->setObjectName(QStringLiteral("dashboardCancelled"));
    littleColumn->addWidget(booked_);
    littleColumn->addWidget(confirmed_);
    littleColumn->addWidget(cancelledCount_);
    flow->addWidget(little);
    totalPatients_ = new InfoCard(translate("Total_patients"), QStringLiteral("assets/svg/patientmanagement.svg"),
                                  QStringLiteral("0"), QString(), box);
    totalPatients_->setObjectName(QStringLiteral("dashboardTotalPatients"));
    flow->addWidget(totalPatients_);
    newPatients_ = new InfoCard(translate("New_patients"), QStringLiteral("assets/svg/doctor_active.svg"),
                                QStringLiteral("0"), QString(), box);
    newPatients_->setObjectName(QStringLiteral("dashboardNewPatients"));
    flow->addWidget(newPatients_);
    return box;
}

QWidget* AppointmentDashboardScreen::buildCharts(QWidget* parent) {
    // The doctors and wards go under the charts where the page cannot hold both side by side.
    auto* box = new StackingRow(parent);
    box->setObjectName(QStringLiteral("appointmentDashboardCharts"));
    QBoxLayout* row = box->row();
    row->setSpacing(HIS_LOCAL::kCardGap);
    auto* left = new QWidget(box);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(HIS_LOCAL::kCardGap);
    // An otherwise empty layout that holds the chart's place at the top of the left column. It
    // lets rebuildChart swap the chart without disturbing what stands below it.
    chartSlot_ = new QVBoxLayout;
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    leftColumn->addLayout(chartSlot_);
    auto* under = new QHBoxLayout;
    under->setSpacing(HIS_LOCAL::kCardGap);
    GraphCard* reasons = GraphFactory::dashboardConnectedReason(provider_.chartData());
    // The factory takes no parent, and the layout it joins next belongs to no widget yet, so the
    // parent is set by hand.
    reasons->setParent(left);
    under->addWidget(reasons, 1);
    auto* cancelledCard = new QWidget(left);
    cancelledCard->setObjectName(QStringLiteral("dashboardCancelledCard"));
    auto* cancelledColumn = new QVBoxLayout(cancelledCard);
    cancelledColumn->setContentsMargins(0, 0, 0, 0);
    cancelledColumn->addWidget(HIS_LOCAL::cardTitle("Cancelled_appointments", cancelledCard));
    AppTable::Options options;
    options.height = HIS_LOCAL::kTableHeight;
    cancelled_ = new AppTable(HIS_LOCAL::cancelledTable(), std::move(options), cancelledCard);
    cancelled_->setObjectName(QStringLiteral("dashboardCancelledTable"));
    cancelled_->setFixedHeight(HIS_LOCAL::kTableHeight);
    cancelledColumn->addWidget(cancelled_);
    under->addWidget(cancelledCard, 1);
    leftColumn->addLayout(under);
    // Stretch 2 here against 1 for the right column: side by side in 916 pixels with the 16 gap,
    // they aim at 600 and 300.
    row->addWidget(left, 2);
    auto* right = new QWidget(box);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(HIS_LOCAL::kCardGap);
    doctors_ = new DoctorsCard(right);
    departments_ = new DepartmentsCard(right);
    rightColumn->addWidget(doctors_);
    rightColumn->addWidget(departments_);
    rightColumn->addStretch(1);
    row->addWidget(right, 1);
    return box;
}

// RenderChart receives its visits and day in its constructor, so another day means another widget.
// chartDate_ holds the day the present chart was built for, and a render for that same day returns
// at once.
void AppointmentDashboardScreen::rebuildChart() {
    if (chart_ && chartDate_ == provider_.currentDate()) return;
    if (chart_) {
        chartSlot_->removeWidget(chart_);
        // Deleted at once, not later, so the old and new chart never share the slot; chart_ is
        // assigned again just below.
        delete chart_;
    }
    chartDate_ = provider_.currentDate();
    chart_ = new RenderChart(provider_.patientVisit(), chartDate_, chartSlot_->parentWidget());
    chartSlot_->addWidget(chart_);
}

// Runs in full on each change, also while the loading page is in front, so the content page is
// already filled when it is shown.
void AppointmentDashboardScreen::render() {
    stack_->setCurrentIndex(provider_.loading() ? 0 : 1);
    dateFilter_->setDate(provider_.currentDate());
    const auto& counts = provider_.counts();
    // Gives both branches of the conditionals below one type. confirmed and cancelled are wrapped
    // in an optional for the same reason. With no counts at all each card reads "0", as does one
    // whose own figure is absent.
    const std::optional<std::int64_t> none;
    appointments_->setValue(HIS_LOCAL::number(counts ? counts->appointments : none));
    booked_->setValue(HIS_LOCAL::number(counts ? counts->appointments : none));
    confirmed_->setValue(HIS_LOCAL::number(counts ? std::optional<std::int64_t>(counts->confirmed) : none));
    cancelledCount_->setValue(HIS_LOCAL::number(counts ? std::optional<std::int64_t>(counts->cancelled) : none));
    totalPatients_->setValue(HIS_LOCAL::number(counts ? counts->totalPatients : none));
    newPatients_->setValue(HIS_LOCAL::number(counts ? counts->newPatients : none));
    rebuildChart();
    cancelled_->setRows(HIS_LOCAL::cancelledRows(provider_.cancelledCounts()));
    doctors_->setRows(provider_.practitionerCounts());
    departments_->setRows(provider_.wardCounts());
}

} // namespace his

#include "moc_appointment_dashboard_screen.cpp"
