/*
 * Shows one emergency case's assessments as figure cards, a chart and a paged table, below a
 * header with the triage level and the patient. The tab's provider holds the assessments and
 * signals twice: on changed the table is written again, on loaded the figures and the chart are.
 * New assessments come from the score popup and go into the provider, not straight into the
 * widgets. The queue's provider is optional; it supplies the countdown for the popup and is passed
 * along with a discharge. Both coroutines check that the tab still exists after they wait.
 */
#include "ui/emergency/emergency_triage_history_tab.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/tew_score.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emergency/tew_score_popup.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kHeaderHeight = 60;
// The temperature card gets 25 pixels more than the other figures.
constexpr int kTemperatureWidth = 210;
constexpr int kFigureWidth = 185;
constexpr int kFigureIcon = 24;
constexpr const char* kPicture = "assets/svg/appointments/emergency.svg";
constexpr const char* kPatients = "assets/svg/appointments/patients.svg";

// What a figure card shows apart from its value: the translation key of its title and its picture.
// The array is indexed by Figure, so a new figure needs its entry at the same position.
struct FigureCard {
    const char* title;
    const char* picture;
};
// In the order of EmergencyTriageHistoryTab::Figure.
constexpr std::array<FigureCard, EmergencyTriageHistoryTab::kFigures> kFigureCards{{
    {"Temperature", "assets/svg/appointments/calendar-appointment.svg"},
    {"Heart_rate", kPatients},
    {"Respiratory_rate", kPatients},
    {"AVPU", kPicture},
    {"Blood_pressure", kPicture},
    {"Fi O2", kPicture},
    {"O2_saturation", kPicture},
    {"Pain", kPicture},
}};

// A value that was not recorded becomes an empty text, so callers need no check of their own.
QString textOf(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Wraps each assessment whole in a table row; the columns get it back by its type and read their
// field from it.
TableRows tableRows(const std::vector<EmergencyTriageQueue>& queues) {
    TableRows rows;
    rows.reserve(queues.size());
    for (const EmergencyTriageQueue& queue : queues) rows.push_back(TableRow::of(queue));
    return rows;
}

// A column of the card's saved choices, shown in the interface language.
AppTableColumnMeta choiceColumn(AppTableColumnMeta column, std::optional<std::string> EmergencyTriageQueue::*field) {
    // Replaces only the text of the cell; the rest of the column stays as it was given. The member
    // pointer is captured, so one function serves every choice field, and a row that holds another
    // type shows an empty cell.
    column.cellText = [field](const TableRow& row) {
        const EmergencyTriageQueue* queue = row.as<EmergencyTriageQueue>();
        return queue ? tew_score::shownChoice(textOf(queue->*field)) : QString();
    };
    return column;
}

TableColumns historyColumns() {
    using T = EmergencyTriageQueue;
    // The columns from mobility to trauma hold saved choices and go through choiceColumn. The row
    // number and the creation date are not choices, so they keep their plain text.
    return {
        {1, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {2, choiceColumn(recordColumn<T>("mobility", "Mobility", &T::mobility), &T::mobility)},
        {3, choiceColumn(recordColumn<T>("respiratoryRate", "RR", &T::respiratoryRate), &T::respiratoryRate)},
        {4, choiceColumn(recordColumn<T>("hearthRate", "Heart_rate", &T::hearthRate, EnumTableColumnType::string, 150),
                         &T::hearthRate)},
        {5, choiceColumn(recordColumn<T>("bodyTemperature", "Temperature", &T::bodyTemperature), &T::bodyTemperature)},
        {6, choiceColumn(recordColumn<T>("responsivenessAVPU", "AVPU", &T::responsivenessAVPU), &T::responsivenessAVPU)},
        {7, choiceColumn(recordColumn<T>("trauma", "Trauma", &T::trauma), &T::trauma)},
        {8, recordColumn<T>("dateCreated", "Date_created", &T::dateCreated, EnumTableColumnType::datetime)},
    };
}

// The case's countdown as the queue holds it, when it does.
std::optional<std::int64_t> nextTriageOf(const EmergencyPatientListProvider* queue, const EmergencyCase& emergencyCase) {
    // Gives nothing without a queue, without a visit id, or when the queue holds no extras for
    // that visit; the popup is then opened without a countdown.
    if (!queue || !emergencyCase.visitId) return std::nullopt;
    const EmergencyVisitExtras* extras = queue->extrasOf(*emergencyCase.visitId);
    return extras ? extras->nextTriageSeconds : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

TriageLevelChip::TriageLevelChip(QString level, QWidget* parent) : QWidget(parent), level_(std::move(level)) {
    setObjectName(QStringLiteral("triageLevelChip"));
    setFixedSize(kWidth, kHeight);
}

// A level missing from the colour table gets a white chip, so an unknown or empty level still
// draws.
QColor TriageLevelChip::fill() const {
    const std::optional<Argb> color = triageColorNumber().find(level_.toStdString());
    return QColor::fromRgba(color.value_or(material::kWhite));
}

void TriageLevelChip::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ground = fill();
    QPainterPath path;
    // The half-pixel inset puts the middle of the one-pixel border on pixel centres: an edge at 0
    // moves to 0.5, so the line covers one pixel row sharply and is not cut off at the widget's
    // rim.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.sm, t.radius.sm);
    painter.fillPath(path, ground);
    painter.setPen(t.border);
    painter.drawPath(path);
    // The level in whichever of the light and the dark ink reads better on its colour.
    const QColor opaque = theme::over(ground, t.card);
    const QColor ink = theme::contrastRatio(t.onPrimary, opaque) >= theme::contrastRatio(t.ink, opaque) ? t.onPrimary : t.ink;
    QFont font = theme::fontFor(t, t.titleLarge);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, level_);
}

// Builds the page from top to bottom, then connects the provider and draws once. The order
// matters: render needs the table, and renderChart needs the figure cards and the chart's slot,
// none of which they check for.
EmergencyTriageHistoryTab::EmergencyTriageHistoryTab(EmergencyCase emergencyCase, EmergencyPatientListProvider* queue,
                                                     QWidget* parent)
    : QWidget(parent), provider_(std::move(emergencyCase)), queue_(queue) {
    setObjectName(QStringLiteral("emergencyTriageHistoryTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("triageHistoryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("triageHistoryContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    column->addWidget(buildHeader(content));
    column->addWidget(buildButtons(content));
    column->addWidget(buildFigures(content));
    // An own layout holds the chart's place between the figures and the table, so renderChart can
    // swap the chart without knowing its position in the column.
    chartSlot_ = new QVBoxLayout;
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(chartSlot_);
    column->addWidget(buildTable(content), 1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Paging and new assessments need only the table, so the costlier chart is tied to the
    // separate loaded signal.
    connect(&provider_, &EmergencyTriageHistoryTabProvider::changed, this, &EmergencyTriageHistoryTab::render);
    connect(&provider_, &EmergencyTriageHistoryTabProvider::loaded, this, &EmergencyTriageHistoryTab::renderChart);
    renderChart();
    render();
}

// Reads the case once; neither render nor renderChart writes the header again, so it shows the
// case as it was when the tab was opened.
QWidget* EmergencyTriageHistoryTab::buildHeader(QWidget* parent) {
    const auto& t = theme::current();
    const EmergencyCase& c = provider_.emergencyCase();
    auto* card = new AppCard(nullptr, {}, nullptr, QMargins(t.space.sm, 0, t.space.sm, 0), parent);
    card->setObjectName(QStringLiteral("triageHistoryHeader"));
    card->setFixedHeight(HIS_LOCAL::kHeaderHeight);
    auto* row = new QWidget(card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.sm);
    level_ = new TriageLevelChip(QString::fromStdString(c.triageLevel()), row);
    layout->addWidget(level_, 0, Qt::AlignVCenter);
    SimpleProfileCard::Options options;
    options.visitId = c.visitId;
    // A case without a location and a location without a name both end as an empty room text.
    const std::optional<std::string> room = c.location ? c.location->name : std::nullopt;
    options.extraInfo = {{QStringLiteral("Room"), QString::fromStdString(room.value_or(""))}, {QStringLiteral("Bed"), QString()}};
    std::optional<Patient> patient;
    if (c.patient) patient = *c.patient;
    auto* profile = new SimpleProfileCard(std::move(patient), std::move(options), row);
    profile->setObjectName(QStringLiteral("triageHistoryProfile"));
    layout->addWidget(profile, 1);
    card->setChild(row);
    return card;
}

QWidget* EmergencyTriageHistoryTab::buildButtons(QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("triageHistoryActions"));
    auto* row = new QWidget(card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.md);
    // The click starts the coroutine and returns at once; the result comes back through the
    // provider.
    triage_ = new AppOutlinedButton(translate("Triage"), [this] { (void)openTewScore(); }, row);
    triage_->setObjectName(QStringLiteral("triageHistoryTriage"));
    layout->addWidget(triage_);
    // Decided once, while the row is built: a case that is already discharged gets no discharge
    // button at all.
    if (!provider_.isDischarged()) {
        discharge_ = new AppOutlinedButton(translate("Discharge"), [this] { (void)confirmDischarge(); }, row);
        discharge_->setObjectName(QStringLiteral("triageHistoryDischarge"));
        layout->addWidget(discharge_);
    }
    layout->addStretch(1);
    card->setChild(row);
    return card;
}

// Creates the cards with empty values, in the order of Figure. The cards are stored in that same
// order, which lets renderChart pair value and card by index alone.
QWidget* EmergencyTriageHistoryTab::buildFigures(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("triageHistoryFigures"));
    const int gap = theme::current().space.lg;
    auto* flow = new FlowLayout(box, gap, gap);
    InfoCardStyle style;
    // The pictures are white line drawings: drawn in the brand's accent, at a size that leaves
    // the titles their room; a title longer than its card takes a second line.
    style.iconSize = HIS_LOCAL::kFigureIcon;
    style.iconTint = &theme::Tokens::accent;
    style.wrapTitle = true;
    style.valueStyle = theme::TextStyle{14, theme::current().titleLarge.weight, theme::current().titleLarge.spacing};
    for (int i = 0; i < kFigures; ++i) {
        // The style is shared by all cards, so the width is set anew on each pass; otherwise the
        // temperature's width would carry over to the cards after it.
        style.width = i == temperature ? HIS_LOCAL::kTemperatureWidth : HIS_LOCAL::kFigureWidth;
        const HIS_LOCAL::FigureCard& figure = HIS_LOCAL::kFigureCards[std::size_t(i)];
        auto* card = new InfoCard(translate(figure.title), QString::fromLatin1(figure.picture), QString(), QString(), style, box);
        card->setObjectName(QStringLiteral("triageHistoryFigure"));
        flow->addWidget(card);
        figures_.push_back(card);
    }
    return box;
}

QWidget* EmergencyTriageHistoryTab::buildTable(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("triageHistoryTableCard"));
    // Shared because the table keeps it: render later reaches it through the table's holder and
    // changes the page numbers there, without building a new table.
    auto meta = std::make_shared<AppTableMeta>();
    meta->columns = HIS_LOCAL::historyColumns();
    meta->rowHeight = 34;
    meta->showSearch = false;
    // The emergency area's blue, as the score card's parameter names.
    meta->headerFill = theme::tew_score::nameFill.light;
    meta->itemCount = EmergencyTriageHistoryTabProvider::count;
    meta->page = provider_.currentPage();
    meta->totalCount = provider_.totalCount();
    meta->totalPage = provider_.totalPage();
    // Only asks the provider for the page. The rows and the page shown change when the provider
    // signals, so the table does not run ahead of the data.
    meta->onChangePage = [this](int page) { (void)provider_.onChangePage(page); };
    AppTable::Options options;
    options.rows = HIS_LOCAL::tableRows(provider_.queues());
    table_ = new AppTable(std::move(meta), std::move(options), card);
    table_->setObjectName(QStringLiteral("triageHistoryTable"));
    card->setChild(table_);
    return card;
}

// Gives one text per figure, indexed by Figure and always kFigures long, so it can be matched with
// the cards. Only the first assessment in the list counts; with an empty list all values stay
// empty except the dash for pain.
std::vector<QString> EmergencyTriageHistoryTab::figureValues(const std::vector<EmergencyTriageQueue>& queues) {
    std::vector<QString> values(kFigures);
    // No pain score is recorded with an assessment.
    values[pain] = QStringLiteral("—");
    if (queues.empty()) return values;
    const EmergencyTriageQueue& first = queues.front();
    values[temperature] = tew_score::shownChoice(HIS_LOCAL::textOf(first.bodyTemperature));
    values[heartRate] = tew_score::shownChoice(HIS_LOCAL::textOf(first.hearthRate));
    values[respiratoryRate] = tew_score::shownChoice(HIS_LOCAL::textOf(first.respiratoryRate));
    values[avpu] = tew_score::shownChoice(HIS_LOCAL::textOf(first.responsivenessAVPU));
    // Blood pressure, fio2 and spo2 are shown as they were saved; the four values above are saved
    // choices and are turned into their display text first.
    values[bloodPressure] = HIS_LOCAL::textOf(first.sbp);
    values[fio2] = HIS_LOCAL::textOf(first.fio2);
    values[spo2] = HIS_LOCAL::textOf(first.spo2);
    return values;
}

// Brings the table in line with the provider. The page numbers are written before the rows are
// set, and the pagination is refreshed last, so it reads the new numbers; a table without
// pagination skips that step.
void EmergencyTriageHistoryTab::render() {
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.page = provider_.currentPage();
    meta.totalCount = provider_.totalCount();
    meta.totalPage = provider_.totalPage();
    table_->setRows(HIS_LOCAL::tableRows(provider_.queues()));
    if (table_->pagination()) table_->pagination()->refresh();
}

void EmergencyTriageHistoryTab::renderChart() {
    // The figures and the chart follow a load; an assessment saved since waits for the next one.
    const std::vector<QString> values = figureValues(provider_.queues());
    // Both lists have kFigures entries in the same order, which is what makes the shared index
    // valid.
    for (std::size_t i = 0; i < figures_.size(); ++i) figures_[i]->setValue(values[i]);
    if (chart_) {
        // The old chart stays in the layout until the event loop deletes it; hidden, it takes no
        // room beside its replacement.
        chart_->hide();
        chart_->deleteLater();
    }
    chart_ = GraphFactory::triageHistory(provider_.respiratoryRateSeries(), provider_.heartRateSeries(),
                                         provider_.temperatureSeries(), provider_.lowestBloodPressureSeries(),
                                         provider_.highestBloodPressureSeries());
    chart_->setObjectName(QStringLiteral("triageHistoryChart"));
    // Adding it to the slot also gives the chart its parent, which then deletes it with the tab.
    chartSlot_->addWidget(chart_);
}

// Opens the score popup and takes over the assessment it returns. The countdown is read before the
// wait, so the popup starts with the value the queue holds at the click.
QCoro::Task<void> EmergencyTriageHistoryTab::openTewScore() {
    const QPointer<EmergencyTriageHistoryTab> self(this);
    const std::optional<std::int64_t> nextTriage = HIS_LOCAL::nextTriageOf(queue_.data(), provider_.emergencyCase());
    std::optional<EmergencyTriageQueue> created = co_await showTewScorePopup(window(), provider_.emergencyCase(), nextTriage);
    // Nothing comes back when the popup is closed without an assessment, and the tab may be gone
    // by then; in both cases the provider is left alone.
    if (!self || !created) co_return;
    provider_.addQueue(std::move(*created));
}

QCoro::Task<void> EmergencyTriageHistoryTab::confirmDischarge() {
    // One discharge at a time: a press while one is asked or sent does nothing.
    if (discharging_) co_return;
    // Set before the first wait, because the question leaves the event loop running and the button
    // can be pressed again while it is open.
    discharging_ = true;
    const QPointer<EmergencyTriageHistoryTab> self(this);
    const QString title = QStringLiteral("Confirmation");
    const QString question = QStringLiteral("Are_you_sure_you_want_to_discharge_this_patient");
    const std::optional<bool> answer = co_await Ports::popup().confirmation(title, question);
    // Only a clear yes discharges; a no and a question closed without an answer both compare
    // unequal to true.
    if (self && answer == true) (void)co_await provider_.discharge(queue_.data());
    // Released after a refusal as well as after an attempt, so the button works again. The flag
    // belongs to the tab and is written only if the tab still exists.
    if (self) discharging_ = false;
}

} // namespace his

#include "moc_emergency_triage_history_tab.cpp"
