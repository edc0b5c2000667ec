/*
 * Builds the preventive report page: a header with a period chooser and three tabs over a stack of
 * three scrolling pages. The constructor makes the header first, then one page per tab, and links
 * the two by index alone. Every page ends in a PreventiveReportsCard, which turns the provider's
 * report names into buttons that open the report dialog; the first page also has number cards and
 * the exclusion-reason chart, the second number cards only. The provider is read while the widgets
 * are built, and cards() and reportsCard() later find them again through the widget tree.
 */
#include "ui/preventive/preventive_report_screen.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kGap = 16;
constexpr int kButtonGap = 8;
constexpr int kCardWidth = 310;
constexpr int kChartHeight = 200;
const QString kNoFigure = QStringLiteral("—");
const QString kCardIcon = QStringLiteral("assets/svg/appointments/emergency.svg");

// The titles are UTF-8 literals that also serve as translation keys, so an edited title needs its
// key edited too. buildPage() makes one card per entry, in this order.
const std::vector<const char*>& screeningTitles() {
    static const std::vector<const char*> titles{
        "Эрт илрүүлэгт хамрагдах хүний тоо",       "Эрт илрүүлэгт хамрагдсан хүний тоо",
        "Эрсдэлийн үнэлгээ хийлгэсэн хүний тоо",   "Онош тодруулахаар илгээсэн хүний тоо",
        "Илрүүлсэн өвчин эмгэгийн тохиолдлын тоо", "Нэхэмжилсэн дүн",
        "Олгосон дүн",                             "Эрсдэлийн үнэлгээ хийлгэсэн хүний тоо",
        "Хассан дүн",
    };
    return titles;
}

const std::vector<const char*>& checkUpTitles() {
    static const std::vector<const char*> titles{"Байгууллагаар хамрагдсан хүний тоо",
                                                 "Хувь хүнээр хамрагдсан хүний тоо"};
    return titles;
}

const char* const kTabKeys[] = {"Public_health_screening_package", "Private_health_check-up_package",
                                "Occupational_health"};

} // namespace HIS_LOCAL
} // namespace

PreventiveReportsCard::PreventiveReportsCard(const PreventiveReportProvider& provider, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("preventiveReportsCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("preventiveReportButtons"));
    auto* flow = new FlowLayout(box, HIS_LOCAL::kButtonGap, HIS_LOCAL::kButtonGap);
    for (const QString& name : provider.reportNames()) {
        auto* button = new AppOutlinedButton(translate(name), {}, box);
        button->setObjectName(QStringLiteral("preventiveReportButton"));
        // The handler is set after construction since it needs a pointer to the button itself,
        // from which the dialog is opened. It copies the title, so a click does not depend on the
        // provider or on this loop's reference.
        QPointer<AppOutlinedButton> self(button);
        // The report dialog is keyed by the untranslated title.
        button->setOnPressed([self, name] {
            if (!self) return;
            (void)openDialogFrom(self.data(), preventive_dialogs::kPreventiveReport,
                                 Json{{"name", name.toStdString()}});
        });
        flow->addWidget(button);
        buttons_.push_back(button);
    }
    outer->addWidget(new AppCard(box, translate("Reports"), nullptr, theme::cardPadding(), this));
}

PreventiveReportScreen::PreventiveReportScreen(QWidget* parent) : QWidget(parent), provider_(this) {
    setObjectName(QStringLiteral("preventiveReportScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("preventiveReportPages"));
    // The order must match kTabKeys, since the tab index is used directly as the page index. The
    // empty list leaves the third page with just the report buttons.
    pages_->addWidget(buildPage(HIS_LOCAL::screeningTitles(), true));
    pages_->addWidget(buildPage(HIS_LOCAL::checkUpTitles(), false));
    pages_->addWidget(buildPage({}, false));
    column->addWidget(pages_, 1);
    // Needs tabs_, which buildHeader() sets. No first call is necessary: a tab bar and a stacked
    // widget both select index 0 when their first entry is added.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

QWidget* PreventiveReportScreen::buildHeader() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("preventiveReportHeader"));
    auto* lines = new QVBoxLayout(bar);
    lines->setContentsMargins(HIS_LOCAL::kButtonGap, HIS_LOCAL::kButtonGap / 2, HIS_LOCAL::kButtonGap,
                              HIS_LOCAL::kButtonGap / 2);
    lines->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kGap);
    lines->addLayout(row);

    // No figure follows the period yet; the chooser says so rather than seem to filter.
    period_ = new AppSimpleCalendar(Clock::now(), std::vector<CalendarOption>{CalendarOption::month, CalendarOption::year},
                                    {}, bar);
    period_->setObjectName(QStringLiteral("preventiveReportPeriod"));
    period_->setToolTip(translate("Report_period_changes_nothing"));
    row->addWidget(period_);
    row->addStretch(1);

    tabs_ = new QTabBar(bar);
    tabs_->setObjectName(QStringLiteral("preventiveReportTabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    for (const char* key : HIS_LOCAL::kTabKeys) tabs_->addTab(translate(key));
    row->addWidget(tabs_, 0, Qt::AlignBottom);

    const auto& t = theme::current();
    QLabel* note = dashboardLabel(translate("Report_period_changes_nothing"), "preventiveReportPeriodNote", t.bodySmall,
                                  bar, &theme::Tokens::mutedText);
    lines->addWidget(note);

    auto* holder = new QWidget(this);
    auto* padding = new QVBoxLayout(holder);
    padding->setContentsMargins(0, 0, 0, 0);
    padding->addWidget(new AppCard(bar, {}, nullptr, QMargins(0, 0, 0, 0), holder));
    return holder;
}

// Returns one of two different widgets, and only the placeholder gets the given parent and the
// object name set here. The caller therefore sets the parent again itself, and chart_ is the way
// to reach the block in both cases.
QWidget* PreventiveReportScreen::buildChart(QWidget* parent) {
    if (provider_.hasFigures()) return GraphFactory::exclusionReason(provider_.exclusionReasons());
    // Until the reasons come from the programme's data the sample points are not drawn.
    auto* empty = new QLabel(translate("No_data"));
    empty->setObjectName(QStringLiteral("preventiveReportNoData"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(HIS_LOCAL::kChartHeight);
    auto* card = new AppCard(empty, translate("Exclusion_reason"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("preventiveReportChart"));
    return card;
}

// Each block brings its own gap of 16 on top and the layout's spacing stays 0, so a page without
// cards or chart has no doubled gap. Pass withChart as true for one page only, because each such
// call overwrites chart_.
QWidget* PreventiveReportScreen::buildPage(const std::vector<const char*>& cardTitles, bool withChart) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("preventiveReportPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the sideways bar off, content wider than the viewport is cut off, so the cards have to
    // break into rows: three abreast need 3 × 310 + 2 × 16 = 962.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("preventiveReportContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, HIS_LOCAL::kGap);
    column->setSpacing(0);
    if (!cardTitles.empty()) {
        column->addSpacing(HIS_LOCAL::kGap);
        auto* cards = new QWidget(content);
        cards->setObjectName(QStringLiteral("preventiveReportCards"));
        auto* flow = new FlowLayout(cards, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
        InfoCardStyle style;
        style.width = HIS_LOCAL::kCardWidth;
        style.wrapTitle = true;
        for (const char* title : cardTitles) {
            // A dash while there are no figures, so that an unknown number is not read as a count
            // of nothing.
            const QString figure = provider_.hasFigures() ? QStringLiteral("0") : HIS_LOCAL::kNoFigure;
            auto* card = new InfoCard(translate(QString::fromUtf8(title)), HIS_LOCAL::kCardIcon, figure, QString(),
                                      style, cards);
            card->setObjectName(QStringLiteral("preventiveReportFigure"));
            flow->addWidget(card);
        }
        column->addWidget(cards);
    }
    if (withChart) {
        column->addSpacing(HIS_LOCAL::kGap);
        chart_ = buildChart(content);
        chart_->setParent(content);
        column->addWidget(chart_);
    }
    column->addSpacing(HIS_LOCAL::kGap);
    column->addWidget(new PreventiveReportsCard(provider_, content));
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Tab 0 gives nine cards, tab 1 two and tab 2 an empty list. For an index with no page, such as 3
// or -1, widget() returns null and the list is empty as well. The search goes by the object name
// set in buildPage(), so the two strings must stay equal.
std::vector<InfoCard*> PreventiveReportScreen::cards(int tab) const {
    QWidget* page = pages_->widget(tab);
    if (!page) return {};
    std::vector<InfoCard*> out;
    for (InfoCard* card : page->findChildren<InfoCard*>(QStringLiteral("preventiveReportFigure"))) out.push_back(card);
    return out;
}

// Each page holds exactly one such card, so a search by type is enough; a tab that does not exist
// gives null.
PreventiveReportsCard* PreventiveReportScreen::reportsCard(int tab) const {
    QWidget* page = pages_->widget(tab);
    return page ? page->findChild<PreventiveReportsCard*>() : nullptr;
}

} // namespace his

#include "moc_preventive_report_screen.cpp"
