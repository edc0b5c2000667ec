/*
 * Builds the emergency dashboard's two columns once and afterwards pours new data into them. The
 * constructor creates the cards and blocks, then subscribes to the provider's change signal and to
 * language switches; both lead to render(), which reads the provider and pushes figures and rows
 * into the blocks. The widgets must exist before the first render(), since it uses the block
 * pointers unchecked. The beds are the one part whose number of widgets changes later, so
 * renderBeds() grows or shrinks them to match the statistics.
 */
#include "ui/emergency/emergency_dashboard_screen.h"

#include <string>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/emergency/emergency_dashboard_widgets.h"
#include "ui/theme/emergency_dashboard_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::emergency_dashboard;

// Serves record types with an optional patient and a dateCreated, here cases and specimens. Rows
// keep the order of the records, and a record without a patient still gets a row, with an empty
// name, so the rows agree with the count shown above them.
template <class Row> std::vector<QString> waitingRows(const std::vector<Row>& records, const DateTime& now) {
    std::vector<QString> rows;
    rows.reserve(records.size());
    for (const Row& record : records) {
        const std::string name = record.patient ? record.patient->fullName() : std::string();
        rows.push_back(emergency_dashboard_text::waitingRow(name, emergency_dashboard::wholeMinutesSince(record.dateCreated, now)));
    }
    return rows;
}

// Margins are zero because the outer row already puts kGap around and between the columns.
// Constructing the layout with `column` installs it there, which block() relies on to find the
// parent for its card.
QVBoxLayout* stack(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(EmergencyDashboardScreen::kGap);
    return layout;
}

} // namespace HIS_LOCAL
} // namespace

EmergencyDashboardScreen::EmergencyDashboardScreen(QWidget* parent, bool load)
    : QWidget(parent), provider_(nullptr, load) {
    setObjectName(QStringLiteral("emergencyDashboardScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("emergencyDashboardScroll"));
    // The content follows the viewport's width, and with the horizontal bar off the dashboard
    // scrolls vertically only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("emergencyDashboardContent"));
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(kGap, kGap, kGap, kGap);
    columns->setSpacing(kGap);

    using Rows = PatientsWaiting::Rows;
    auto* left = new QWidget(content);
    QVBoxLayout* leftStack = HIS_LOCAL::stack(left);
    leftStack->addWidget(buildTriageCard(left));
    // Rows::none gives the block no list, so render() sends it figures but no rows.
    triage_ = block("Triage", HIS_LOCAL::palette::badgeRed, true, Rows::none, "emergencyTriageBlock", leftStack);
    admitted_ = block("Admitted", HIS_LOCAL::palette::badgeRed, true, Rows::alarm, "emergencyAdmittedBlock", leftStack);
    leftStack->addStretch(1);

    auto* right = new QWidget(content);
    QVBoxLayout* rightStack = HIS_LOCAL::stack(right);
    rightStack->addWidget(buildBedCard(right));
    // The blocks in this column are built without waiting time, so the 0 hours that render()
    // passes them are not shown anywhere.
    laboratory_ = block("Laboratory", HIS_LOCAL::palette::badgeTeal, false, Rows::alarm, "emergencyLaboratoryBlock",
                        rightStack);
    observation_ = block("Observation", HIS_LOCAL::palette::badgeTeal, false, Rows::lines, "emergencyObservationBlock",
                         rightStack);
    radiology_ = block("Radiology", HIS_LOCAL::palette::badgeTeal, false, Rows::none, "emergencyRadiologyBlock",
                       rightStack);
    rightStack->addStretch(1);

    // Equal stretch shares the width evenly, and top alignment keeps the shorter column at its own
    // height instead of spreading it to match the taller one.
    columns->addWidget(left, 1, Qt::AlignTop);
    columns->addWidget(right, 1, Qt::AlignTop);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&provider_, &EmergencyDashboardProvider::changed, this, &EmergencyDashboardScreen::render);
    // Titles and captions of the blocks and beds are translated each time their figures are set,
    // so rendering again brings them into the new language.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
    // Shows what the provider holds already, without waiting for its next signal.
    render();
}

PatientsWaiting* EmergencyDashboardScreen::block(const char* titleKey, theme::ThemedArgb badge, bool withWaitingTime,
                                                 PatientsWaiting::Rows rows, const char* objectName, QVBoxLayout* stack) {
    // The card's parent is the widget the stack is installed on, so `stack` must already belong to
    // a column.
    QWidget* column = stack->parentWidget();
    // The card gets no title of its own because PatientsWaiting draws one next to its badge.
    auto* shown = new AppCard(nullptr, QString(), nullptr, theme::cardPadding(), column);
    shown->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Card"));
    auto* waiting = new PatientsWaiting(titleKey, badge, withWaitingTime, rows, shown);
    // Replaces the general name set by the PatientsWaiting constructor, so that each block can be
    // found by its own name; the card has the same name with "Card" appended.
    waiting->setObjectName(QString::fromLatin1(objectName));
    shown->setChild(waiting);
    stack->addWidget(shown);
    return waiting;
}

QWidget* EmergencyDashboardScreen::buildTriageCard(QWidget* parent) {
    auto* shown = new AppCard(nullptr, translate("Triage"), nullptr, theme::cardPadding(), parent);
    shown->setObjectName(QStringLiteral("emergencyTriageCard"));
    auto* body = new QWidget(shown);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppDivider(1, body));
    auto* boxes = new QWidget(body);
    auto* flow = new FlowLayout(boxes, 8, 8);
    const DashBlockModel& counts = provider_.triageCounts();
    // value_or() returns a copy that lives for the whole loop. Without data it is an empty vector
    // and the card gets no boxes.
    for (const Datum& datum : counts.data.value_or(std::vector<Datum>())) {
        std::optional<std::int64_t> count;
        // Until counts are there a category still gets its box, but with an empty optional, which
        // the box shows as a dash rather than as a false 0.
        if (provider_.hasTriageCounts()) count = datum.count;
        auto* box = new TriageBox(QString::fromStdString(datum.triageCategory.value_or("")), count, boxes);
        flow->addWidget(box);
        triageBoxes_.push_back(box);
    }
    column->addWidget(boxes);
    shown->setChild(body);
    return shown;
}

QWidget* EmergencyDashboardScreen::buildBedCard(QWidget* parent) {
    auto* shown = new AppCard(nullptr, translate("Bed"), nullptr, theme::cardPadding(), parent);
    shown->setObjectName(QStringLiteral("emergencyBedCard"));
    bedHolder_ = new QWidget(shown);
    bedColumn_ = new QVBoxLayout(bedHolder_);
    bedColumn_->setContentsMargins(0, 0, 0, 0);
    // The divider stays on top: boxes are appended below it and tracked in bedBoxes_, so shrinking
    // that list never takes the divider away.
    bedColumn_->addWidget(new AppDivider(1, bedHolder_));
    shown->setChild(bedHolder_);
    return shown;
}

void EmergencyDashboardScreen::render() {
    // One clock reading serves both lists, so their waiting minutes are measured from the same
    // moment.
    const DateTime now = Clock::now();
    // The same total of hours goes to the triage and the admitted block; their figures differ only
    // through the number of records.
    const std::int64_t hours = provider_.totalWaitingHours();
    triage_->setFigures(static_cast<std::int64_t>(provider_.triageQueues().size()), hours);
    admitted_->setFigures(static_cast<std::int64_t>(provider_.cases().size()), hours);
    admitted_->setRows(HIS_LOCAL::waitingRows(provider_.cases(), now));
    laboratory_->setFigures(static_cast<std::int64_t>(provider_.specimens().size()), 0);
    laboratory_->setRows(HIS_LOCAL::waitingRows(provider_.specimens(), now));
    // Appointments come first, then queue entries, in one list whose length is also the figure: 3
    // appointments and 2 queue entries show 5.
    std::vector<QString> lines;
    for (const Appointment& appointment : provider_.appointments())
        lines.push_back(emergency_dashboard_text::observationLine(appointment));
    for (const QueueEntry& entry : provider_.queueEntries()) lines.push_back(emergency_dashboard_text::observationLine(entry));
    observation_->setFigures(static_cast<std::int64_t>(lines.size()), 0);
    observation_->setRows(lines);
    radiology_->setFigures(static_cast<std::int64_t>(provider_.radiologyOrders().size()), 0);
    renderBeds();
}

// Existing boxes are reused by position, not by location: box i takes whatever statistics stand at
// index i, name included.
void EmergencyDashboardScreen::renderBeds() {
    const std::vector<BedStats>& stats = provider_.bedStats();
    // Surplus boxes go from the end. Each pointer leaves the vector together with its deletion, so
    // bedBoxes_ holds no box that is about to disappear.
    while (bedBoxes_.size() > stats.size()) {
        bedBoxes_.back()->deleteLater();
        bedBoxes_.pop_back();
    }
    while (bedBoxes_.size() < stats.size()) {
        auto* box = new BedBox(bedHolder_);
        bedColumn_->addWidget(box);
        bedBoxes_.push_back(box);
    }
    // Both sizes are equal here, whichever loop ran, so the index is valid for both vectors.
    for (std::size_t i = 0; i < stats.size(); ++i) bedBoxes_[i]->setStats(stats[i]);
}

} // namespace his

#include "moc_emergency_dashboard_screen.cpp"
