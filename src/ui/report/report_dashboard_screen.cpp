/*
 * Lays out a scrolling page with a filter card, six figure cards and five line charts, all fed by
 * one statistics model. The calendar hands a new period to the model, and the model's changed
 * signal leads to render, which writes the cards in place and raises a revision so that the charts
 * are built anew. The cards must exist before the first render, because it addresses them by
 * position. Charts are replaced on a rebuild, so they are looked up by object name instead of
 * being kept as members.
 */
#include "ui/report/report_dashboard_screen.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kCountCardWidth = 240;
constexpr int kProgressSize = 32;

// Returns the layout it was given, so a caller can create it and strip its margins in one
// expression. The result is typed as QBoxLayout, whichever box layout went in.
QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The lines' colours, taken in turn.
std::uint32_t lineColour(std::size_t index) {
    namespace c = theme::chart;
    // Eight colours: the ninth line has index 8, and 8 % 8 = 0 makes it blue again. Beyond eight
    // lines, two lines of one chart share a colour.
    const theme::ThemedArgb colours[] = {c::blue, c::green, c::coral, c::amber, c::deepPurple, c::cyan, c::brand, c::red};
    return colours[index % (sizeof(colours) / sizeof(colours[0]))];
}

// Null points are allowed and leave the series with a name and a colour but no data. The ward and
// age charts rely on this.
GraphChartSeries line(QString name, std::size_t index, const std::vector<ChartData>* points) {
    GraphChartSeries series{.name = std::move(name), .color = lineColour(index)};
    if (points) series.data = *points;
    series.markerSettings = ChartMarker{};
    return series;
}

std::vector<GraphChartSeries> linesOf(const InsuranceStatsModel::Lines& lines) {
    // The size before each push is the colour index: the first key gets colour 0, the second
    // colour 1, and so on in the order the keys are walked.
    std::vector<GraphChartSeries> out;
    // The claims without the value are one line, named so in the interface language.
    for (const auto& [key, points] : lines)
        out.push_back(line(key == "null" ? translate("Unknown") : QString::fromStdString(key), out.size(), &points));
    return out;
}

QString count(std::int64_t value) { return QString::number(value); }
QString money(const Money& value) { return QString::fromStdString(value.format("₮")); }

} // namespace HIS_LOCAL
} // namespace

ReportDashboardScreen::ReportDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportDashboardScreen"));
    const int gap = theme::current().space.lg;
    ScrollingColumn page(this, QStringLiteral("reportDashboardScroll"), gap);
    QVBoxLayout* column = page.column();
    column->addWidget(buildFilterCard(page.content()));
    column->addWidget(buildTitleCard(translate("Emd statistics"), "reportDashboardTitle", page.content()));
    column->addWidget(buildCards(page.content()));
    progress_ = new AppLoadingAnimation(HIS_LOCAL::kProgressSize, HIS_LOCAL::kProgressSize, page.content());
    progress_->setObjectName(QStringLiteral("reportDashboardProgress"));
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    column->addWidget(buildCharts(page.content()));
    column->addWidget(buildTitleCard(translate("Finance"), "reportDashboardFinance", page.content()));
    // The stretch takes the spare height, so on a tall window the cards stay together at the top.
    column->addStretch(1);
    page.finish();

    // Connected before init, so that a change signalled while the model starts is not missed. The
    // direct call to render afterwards fills the page even if no signal came.
    connect(&model_, &InsuranceStatsModel::changed, this, &ReportDashboardScreen::render);
    model_.init();
    render();
}

QWidget* ReportDashboardScreen::buildFilterCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("reportDashboardFilterCard"));
    auto* body = new QWidget(card);
    auto* row = HIS_LOCAL::bare(new QHBoxLayout(body), theme::current().space.lg);
    // The pointer turns null once the screen is destroyed, so a late call from the calendar does
    // nothing.
    QPointer<ReportDashboardScreen> self(this);
    calendar_ = new AppSimpleCalendar(model_.start(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->model_.onChangeDateRange(start, end);
                                      },
                                      body);
    calendar_->setObjectName(QStringLiteral("reportDashboardCalendar"));
    // Both fields are aligned to the bottom, so their lower edges meet even when one is taller
    // than the other.
    row->addWidget(calendar_, 0, Qt::AlignBottom);

    // The doctor is asked for but filters nothing yet: the field says so.
    AppAutoCompleteAsync::Options doctor;
    doctor.label = translate("Doctor");
    doctor.hintText = doctor.label;
    doctor.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    doctor.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    doctor_ = new AppAutoCompleteAsync(std::move(doctor), nullptr, body);
    doctor_->setObjectName(QStringLiteral("reportDashboardDoctor"));
    doctor_->setToolTip(translate("Not_available"));
    doctor_->setFixedWidth(260);
    row->addWidget(doctor_, 0, Qt::AlignBottom);
    row->addStretch(1);
    card->setChild(body);
    return card;
}

QWidget* ReportDashboardScreen::buildTitleCard(const QString& text, const char* name, QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QString::fromLatin1(name));
    // Each title card gives its label this same object name, so a label has to be found through
    // its card, whose name differs.
    card->setChild(dashboardLabel(text, "reportDashboardTitleText", theme::current().titleLarge, card));
    return card;
}

// Creates the cards in the order in which render fills them by index. A card inserted in the
// middle shifts the ones after it, so render and kCards must change along with this list.
QWidget* ReportDashboardScreen::buildCards(QWidget* parent) {
    const int gap = theme::current().space.lg;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reportDashboardCards"));
    auto* flow = new FlowLayout(box, gap, gap);
    // Count cards get a set width and keep the default value style. Amount cards do the reverse:
    // the default width, with values in the title style.
    InfoCardStyle counts;
    counts.width = HIS_LOCAL::kCountCardWidth;
    counts.iconTint = &theme::Tokens::primaryTone;
    InfoCardStyle amounts;
    amounts.valueStyle = theme::current().titleLarge;
    amounts.iconTint = &theme::Tokens::primaryTone;
    const auto add = [&](const QString& title, const char* picture, const InfoCardStyle& style, const QString& value) {
        auto* card = new InfoCard(title, QString::fromLatin1(picture), value, QString(), style, box);
        // The name is made before the card is pushed, so the names run from reportDashboardCard0
        // to reportDashboardCard5 and match the indexes of card().
        card->setObjectName(QStringLiteral("reportDashboardCard%1").arg(cards_.size()));
        flow->addWidget(card);
        cards_.push_back(card);
    };
    const QString zero = QStringLiteral("0");
    // Formatted by the same helper that render uses, so the placeholder has the form of the
    // amounts that replace it.
    const QString noMoney = HIS_LOCAL::money(Money());
    add(translate("Нийт битүүмж"), "assets/svg/emd.svg", counts, zero);
    add(translate("Цуцлагдсан"), "assets/svg/appointments/emergency.svg", counts, zero);
    add(translate("Completed"), "assets/svg/appointments/emergency.svg", counts, zero);
    add(translate("Даатгалаас авах дүн"), "assets/svg/billing_active.svg", amounts, noMoney);
    add(translate("Иргэнээс авах дүн"), "assets/svg/billing_normal.svg", amounts, noMoney);
    add(translate("Total"), "assets/svg/appointments/emergency.svg", amounts, noMoney);
    return box;
}

// Makes a new card on each call and takes over the lines. The fixed height is the larger of
// kChartHeight and the card's own minimum: a minimum of 250 gives 300, one of 340 gives 340. The
// axis pattern is settled here from the model's current period, so a card has to be rebuilt when
// the period changes.
GraphCard* ReportDashboardScreen::graph(const QString& heading, std::vector<GraphChartSeries> lines, const char* name,
                                        QWidget* parent) {
    GraphCardModel::Options options;
    options.type = ChartType::line;
    // A period of at most a day is labelled by the hour (with its day, as the points are days); a
    // longer one as the card's axis chooses.
    if (model_.hourlyAxis()) options.datePattern = QStringLiteral("MM-dd HH:mm");
    options.defaultLegend = KitLegend{.position = KitLegendPosition::bottom, .overflow = KitLegendOverflow::wrap};
    auto* chart = new GraphCard(GraphCardModel(std::move(lines), heading, ChartXAxisType::date, std::move(options)), parent);
    chart->setObjectName(QString::fromLatin1(name));
    // Never below what its title, plot and legend line need.
    chart->setFixedHeight(std::max(kChartHeight, chart->minimumSizeHint().height()));
    return chart;
}

QWidget* ReportDashboardScreen::buildCharts(QWidget* parent) {
    // The builder reads the model each time it runs, so a rebuild picks up the current sub-types,
    // wards and points. Everything it creates hangs below the given host, and nothing from an
    // earlier run is reused.
    charts_ = new RebuildHost(
        [this](QWidget* host) -> QWidget* {
            const int gap = theme::current().space.lg;
            auto* box = new QWidget(host);
            auto* column = HIS_LOCAL::bare(new QVBoxLayout(box), gap);

            std::vector<GraphChartSeries> subTypes;
            // A sub-type for which the model returns no points still gets its named, empty line.
            // Colours follow the position in the list, so a sub-type keeps its colour across
            // rebuilds as long as the list stays the same.
            for (const HsSubType& subType : model_.subTypes())
                subTypes.push_back(HIS_LOCAL::line(
                    InsuranceStatsModel::subTypeLegend(subType), subTypes.size(),
                    model_.points(InsuranceStatsModel::kBySubType, subType.hsTypeSubTypeCode)));
            column->addWidget(graph(translate("Тусламж үйлчилгээний төрөл"), std::move(subTypes),
                                    "reportDashboardSubTypeChart", box));

            // Nothing counts the claims by ward or by age yet: their charts say so.
            const auto unfed = [this](QWidget* within, const QString& heading, std::vector<GraphChartSeries> lines,
                                      const char* name) {
                // The holder stands in the layout in place of the chart, with the notice above it.
                // The chart's own object name still finds it, as findChild searches nested
                // children too.
                auto* holder = new QWidget(within);
                auto* stack = HIS_LOCAL::bare(new QVBoxLayout(holder), theme::current().space.xs);
                stack->addWidget(dashboardLabel(translate("No_data"), "reportDashboardNoData",
                                                theme::current().bodySmall, holder, &theme::Tokens::mutedText));
                stack->addWidget(graph(heading, std::move(lines), name, holder));
                return holder;
            };
            std::vector<GraphChartSeries> wards;
            // A ward without a name gets an empty series name, not a skipped line, so later wards
            // keep their colours.
            for (const Location& ward : model_.wards())
                wards.push_back(HIS_LOCAL::line(QString::fromStdString(ward.name.value_or(std::string())), wards.size(),
                                                nullptr));
            column->addWidget(unfed(box, translate("Ward"), std::move(wards), "reportDashboardWardChart"));

            auto* row = new QWidget(box);
            auto* thirds = HIS_LOCAL::bare(new QHBoxLayout(row), gap);
            std::vector<GraphChartSeries> ages;
            for (const QString& band : InsuranceStatsModel::ageBands())
                ages.push_back(HIS_LOCAL::line(band, ages.size(), nullptr));
            // The notice makes this holder taller than a bare chart. The two charts beside it are
            // therefore aligned to the bottom, which brings all three plots level when their
            // heights are equal.
            thirds->addWidget(unfed(row, translate("Нас"), std::move(ages), "reportDashboardAgeChart"), 1, Qt::AlignTop);
            thirds->addWidget(graph(translate("Drg"), HIS_LOCAL::linesOf(model_.lines(InsuranceStatsModel::kByDrg)),
                                    "reportDashboardDrgChart", row),
                              1, Qt::AlignBottom);
            thirds->addWidget(graph(translate("ICD"), HIS_LOCAL::linesOf(model_.lines(InsuranceStatsModel::kByIcd)),
                                    "reportDashboardIcdChart", row),
                              1, Qt::AlignBottom);
            column->addWidget(row);
            return box;
        },
        chartRevision_, parent);
    charts_->setObjectName(QStringLiteral("reportDashboardCharts"));
    return charts_;
}

// Searches on each call and returns null before the charts host exists. A returned pointer must
// not be kept across a model change, because render has the charts rebuilt.
GraphCard* ReportDashboardScreen::chartNamed(const char* name) const {
    return charts_ ? charts_->findChild<GraphCard*>(QString::fromLatin1(name)) : nullptr;
}
GraphCard* ReportDashboardScreen::subTypeChart() const { return chartNamed("reportDashboardSubTypeChart"); }
GraphCard* ReportDashboardScreen::wardChart() const { return chartNamed("reportDashboardWardChart"); }
GraphCard* ReportDashboardScreen::ageChart() const { return chartNamed("reportDashboardAgeChart"); }
GraphCard* ReportDashboardScreen::drgChart() const { return chartNamed("reportDashboardDrgChart"); }
GraphCard* ReportDashboardScreen::icdChart() const { return chartNamed("reportDashboardIcdChart"); }

void ReportDashboardScreen::render() {
    const InsuranceStatsModel::Figures& f = model_.figures();
    // The indexes follow the order of the add calls in buildCards: three counts first, then three
    // amounts.
    cards_[0]->setValue(HIS_LOCAL::count(f.total));
    cards_[1]->setValue(HIS_LOCAL::count(f.cancelled));
    cards_[2]->setValue(HIS_LOCAL::count(f.completed));
    cards_[3]->setValue(HIS_LOCAL::money(f.insurance));
    cards_[4]->setValue(HIS_LOCAL::money(f.citizen));
    cards_[5]->setValue(HIS_LOCAL::money(f.totalAmount));
    progress_->setVisible(model_.loading());
    // Raised on each render without comparing what changed, so the charts are rebuilt even when
    // only the loading state moved. The host was created with revision 0 and the first render
    // passes 1, so each value it receives is new.
    charts_->setRevision(++chartRevision_);
}

} // namespace his

#include "moc_report_dashboard_screen.cpp"
