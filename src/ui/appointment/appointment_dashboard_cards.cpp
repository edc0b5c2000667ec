/*
 * Fills the appointment dashboard's cards from count records handed in by the caller. The two list
 * cards follow one pattern: setRows() clears the old rows, builds one widget per record and passes
 * it to addRow(). The chart widget instead takes its visits once, in the constructor, and turns
 * them into chart points. None of the cards keeps the records, so new figures mean another
 * setRows() call or a new chart.
 */
#include "ui/appointment/appointment_dashboard_cards.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kAvatar = 40;

// A missing count is shown as 0, so the reader cannot tell it from a real zero.
QString count(const std::optional<std::int64_t>& value) { return QString::number(value.value_or(0)); }

// A long name breaks into lines rather than widening the card.
QLabel* wrapped(QLabel* label) {
    // Gives back the label it was given, so the call can be wrapped around a new label inside
    // addWidget().
    label->setWordWrap(true);
    return label;
}

} // namespace HIS_LOCAL
} // namespace

AppointmentDashboardDateFilter::AppointmentDashboardDateFilter(std::function<void()> onSubtract,
                                                               std::function<void()> onAdd, QWidget* parent)
    : DateChange(std::move(onSubtract), std::move(onAdd), parent) {
    setObjectName(QStringLiteral("appointmentDashboardDateFilter"));
}

DoctorsCard::DoctorsCard(QWidget* parent)
    : DashboardListCard("doctorsCard", translate("Appointment_by_doctors"), theme::current().space.md, parent) {}

// Replaces the whole list, so it can be called again with new data; an empty vector leaves the
// card without rows. Texts are translated while the rows are built, so a row keeps the wording of
// that moment.
void DoctorsCard::setRows(const std::vector<LcAppointmentDashboardPractitionerCount>& rows) {
    clearRows();
    const auto& t = theme::current();
    for (const auto& entry : rows) {
        // Each row's widgets are made as children of line, so they are destroyed together with it
        // when the row is deleted.
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("doctorsCardRow"));
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(t.space.xs);
        // Made without a parent; addLayout() below hands it to the column, which then owns it. The
        // same goes for the other inner layouts.
        auto* who = new QHBoxLayout;
        AppCircleAvatar::Options avatar;
        avatar.size = HIS_LOCAL::kAvatar;
        auto* picture = new AppCircleAvatar(avatar, line);
        // Without an image path the avatar keeps the look that its options gave it.
        if (entry.practitioner.imagePath) picture->setImage(QString::fromStdString(*entry.practitioner.imagePath));
        who->addWidget(picture);
        auto* names = new QVBoxLayout;
        names->addWidget(HIS_LOCAL::wrapped(dashboardLabel(QString::fromStdString(entry.practitioner.fullName()),
                                                           "doctorsCardName", {14, 700, 0}, line)));
        names->addWidget(HIS_LOCAL::wrapped(dashboardLabel(QString::fromStdString(entry.practitioner.getSpecialityNames()),
                                                           "doctorsCardSpecialities", {12, 500, 0}, line,
                                                           &theme::Tokens::mutedText)));
        // The stretch gives the names all the width beside the picture, which is the room their
        // lines wrap in.
        who->addLayout(names, 1);
        column->addLayout(who);
        auto* appointments = new QHBoxLayout;
        appointments->addWidget(
            HIS_LOCAL::wrapped(dashboardLabel(translate("Appointments"), "doctorsCardAppointments", {12, 600, 0}, line)), 1);
        appointments->addWidget(dashboardFigure("Finished", HIS_LOCAL::count(entry.fulfilled), line));
        appointments->addWidget(dashboardFigure("Ordered", HIS_LOCAL::count(entry.total), line));
        appointments->addWidget(dashboardFigure("Total_slot", HIS_LOCAL::count(entry.slotCount), line));
        column->addLayout(appointments);
        auto* queue = new QHBoxLayout;
        queue->addWidget(HIS_LOCAL::wrapped(dashboardLabel(translate("Queue"), "doctorsCardQueue", {12, 600, 0}, line)), 1);
        queue->addWidget(dashboardFigure("Finished", QStringLiteral("0"), line));
        queue->addWidget(dashboardFigure("Ordered", HIS_LOCAL::count(entry.queueCount), line));
        queue->addWidget(dashboardFigure("Total_slot", HIS_LOCAL::count(entry.queueCapacity), line));
        column->addLayout(queue);
        // Part of the row itself, so the line below a doctor goes away with the row; the last row
        // has one too.
        column->addWidget(new AppDivider(1, line));
        addRow(line);
    }
}

DepartmentsCard::DepartmentsCard(QWidget* parent)
    : DashboardListCard("departmentsCard", translate("Appointments_by_ward"), theme::current().space.sm, parent) {}

// Works like the doctors' list: the old rows go first, then one line per ward is added in the
// order given.
void DepartmentsCard::setRows(const std::vector<LcAppointmentDashboardWardCount>& rows) {
    clearRows();
    for (const auto& ward : rows) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("departmentsCardRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // A count without a ward record, or a ward without a name, still gets its row, with an
        // empty name beside the figure, so no appointments drop out of the list.
        const QString name = ward.ward ? QString::fromStdString(ward.ward->name.value_or(std::string())) : QString();
        row->addWidget(dashboardLabel(name, "departmentsCardName", {14, 500, 0}, line), 1);
        row->addWidget(dashboardLabel(QString::number(ward.count), "departmentsCardCount", {14, 700, 0}, line));
        addRow(line);
    }
}

// Turns each visit record into one point, its count as the height and its date as the position, in
// the order given. Nothing is sorted, merged or filled in for days without a record, and an empty
// list is still passed on as an empty set of points.
RenderChart::RenderChart(const std::vector<PatientVisit>& visits, const DateTime& date, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("renderChart"));
    GraphFactory::Points points;
    for (const PatientVisit& visit : visits) {
        ChartData point;
        point.y = double(visit.count);
        point.dateValue = visit.date;
        points.push_back(std::move(point));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    GraphCard* card = GraphFactory::lastWeekVisits(std::move(points), {}, {}, date);
    // The factory is given no parent, so this call ties the card's lifetime to this widget.
    card->setParent(this);
    column->addWidget(card);
}

} // namespace his

#include "moc_appointment_dashboard_cards.cpp"
