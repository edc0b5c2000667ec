/*
 * Shows the inpatient dashboard: count cards, a sideways strip of discharge days beside today's
 * admissions, and three tables of built-in examples. The constructor builds the empty frame once;
 * after that each change of holder_ runs render(), which clears and refills the cards, days and
 * today's list. The tables are filled during construction and take no part in render(). Each
 * refilled part tells a failed load from an empty result by a dash. TitleWithPatientList serves
 * both the day tiles and today's list, and a click on one of its entries opens that stay.
 */
#include "ui/inpatient/ipd_dashboard_screen.h"

#include <memory>
#include <utility>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/lookup/ipd_admitted_list_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/sideways_scroll.h"
#include "ui/common/table/app_table.h"
#include "ui/inpatient/dashboard_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Turns records of one type into table rows in the same order; no records give no rows.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

// Stands for a missing card value and for a part that failed to load. It is held as UTF-8, so it
// has to be read with fromUtf8, not fromLatin1.
constexpr const char* kDash = "\u2014";

// A box with the theme's outline.
QFrame* outlined(const char* name, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFrameShape(QFrame::StyledPanel);
    return box;
}

// The layout is created on the box and so becomes its layout; LazyProfile later reaches it through
// layout().
QVBoxLayout* bareColumn(QWidget* box, int spacing) { return inpatient_dashboard::bare(new QVBoxLayout(box), spacing); }

// The sign of a failed part, shared by the cards, the days and today's list, each under its own
// object name.
QLabel* dashLabel(const char* name, QWidget* parent) {
    return dashboardLabel(QString::fromUtf8(kDash), name, theme::current().titleMedium, parent,
                          &theme::Tokens::mutedText);
}

// The patient card of a hover, made the first time the hover opens.
class LazyProfile : public QWidget {
public:
    // Keeps its own copy of the patient because the card may be made long after the entry. The
    // width is fixed now, so it doesn't depend on a card that doesn't exist yet.
    LazyProfile(std::optional<Patient> patient, QWidget* parent = nullptr)
        : QWidget(parent), patient_(std::move(patient)) {
        setObjectName(QStringLiteral("ipdDashboardProfileHover"));
        setFixedWidth(TitleWithPatientList::kProfileWidth);
        bareColumn(this, 0);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // A show event comes each time the hover opens; the flag lets only the first one build the
        // card, and later ones show it again. Lists can be long, so entries that are never hovered
        // over cost no card.
        if (!made_) {
            made_ = true;
            auto* card = new SimpleProfileCard(patient_, {}, this);
            layout()->addWidget(card);
        }
        QWidget::showEvent(event);
    }

private:
    std::optional<Patient> patient_;
    bool made_ = false;
};

// One stay's entry: a click opens its details.
class StayEntry : public QFrame {
public:
    // Holds a copy of the stay, so a click still has its data after the provider has replaced its
    // lists.
    StayEntry(Admission admission, QWidget* parent) : QFrame(parent), admission_(std::move(admission)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the entry, so a user can press, drag away and let go
        // without opening anything.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            IPDAdmittedListProvider::openDetails(admission_);
        QFrame::mouseReleaseEvent(event);
    }

private:
    Admission admission_;
};

// Returns a new description on each call, so the example tables don't share one. Paging, search
// and summary are off.
std::shared_ptr<AppTableMeta> sampleMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->columns = {
        {0, readOnlyColumn("code", "Date")},
        {1, readOnlyColumn("name", "Name")},
        {2, readOnlyColumn("diagnosis", "Diagnosis")},
    };
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

// Builds a titled box with an optional scrolling list. Without stays only the title is shown and
// no scroll area is made, so an empty box has no blank area of kListHeight. The admissions are
// used during construction; each entry copies what it needs.
TitleWithPatientList::TitleWithPatientList(const QString& title, std::vector<Admission> admissions, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("titleWithPatientList"));
    const auto& t = theme::current();
    QVBoxLayout* column = HIS_LOCAL::bareColumn(this, t.space.sm);
    QFrame* header = HIS_LOCAL::outlined("titleWithPatientHeader", this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
    title_ = dashboardLabel(title, "titleWithPatientTitle", t.titleSmall, header);
    headerRow->addWidget(title_);
    column->addWidget(header);
    if (!admissions.empty()) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("titleWithPatientScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // With no sideways bar the entries have to fit the width; the name label wraps for that
        // reason.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(kListHeight);
        auto* list = new QWidget(scroll->viewport());
        list->setObjectName(QStringLiteral("titleWithPatientEntries"));
        QVBoxLayout* entries = HIS_LOCAL::bareColumn(list, t.space.xs);
        for (const Admission& admission : admissions) {
            QWidget* entry = buildEntry(admission, list);
            // The entries are also kept in entries_, in the order of the admissions.
            entries_.push_back(entry);
            entries->addWidget(entry);
        }
        // Takes up the spare height, so a few entries stay together at the top and aren't spread
        // over the list.
        entries->addStretch(1);
        // The list already has its layout and entries here; QScrollArea expects the layout to be
        // set before it receives the widget.
        scroll->setWidget(list);
        column->addWidget(scroll);
    }
    column->addStretch(1);
}

// Builds one clickable stay: the name with a hover icon, and the bed below. A stay without a
// patient gets an empty name but still opens its details.
QWidget* TitleWithPatientList::buildEntry(const Admission& admission, QWidget* parent) {
    const auto& t = theme::current();
    auto* entry = new HIS_LOCAL::StayEntry(admission, parent);
    entry->setObjectName(QStringLiteral("titleWithPatientEntry:") + QString::fromStdString(admission.id.value_or("")));
    QVBoxLayout* lines = HIS_LOCAL::bareColumn(entry, 0);
    // Replaces the margins bareColumn() has set, so that the text doesn't touch the entry's edge.
    lines->setContentsMargins(t.space.xs, t.space.xs, t.space.xs, t.space.xs);
    auto* first = new QHBoxLayout;
    first->setSpacing(t.space.xs);
    const QString name = QString::fromStdString(admission.patient ? admission.patient->fullName() : std::string());
    auto* nameLabel = dashboardLabel(name, "titleWithPatientName", t.bodyMedium, entry);
    nameLabel->setWordWrap(true);
    // The name takes all spare width, which keeps the icon at the right; the icon is aligned to
    // the top so it stays beside the first line when the name wraps.
    first->addWidget(nameLabel, 1);
    auto* icon = new AppGlyph(Glyph::help, 14, &theme::Tokens::mutedText, entry);
    // Only the empty LazyProfile is made here; its card follows when the hover first opens.
    auto* hover = new AppHover(icon, new HIS_LOCAL::LazyProfile(admission.patient), entry);
    hover->setObjectName(QStringLiteral("titleWithPatientHover"));
    first->addWidget(hover, 0, Qt::AlignTop);
    lines->addLayout(first);
    auto* bed = dashboardLabel(QString::fromStdString(admission.fullBed()), "titleWithPatientBed", t.bodySmall,
                               entry, &theme::Tokens::mutedText);
    lines->addWidget(bed);
    return entry;
}

// Builds all three sections before connecting to the provider and calling render(), because the
// render methods write into cardFlow_, dayRow_ and todayColumn_, which the build methods create.
IPDDashboardScreen::IPDDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipdDashboardScreen"));
    ScrollingColumn page(this, QStringLiteral("ipdDashboardScroll"), kGap);
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();
    column->addWidget(buildCards(content));
    column->addWidget(buildStrip(content));
    column->addWidget(buildTables(content));
    column->addStretch(1);
    page.finish();

    connect(&holder_, &IPDDashboardProvider::changed, this, &IPDDashboardScreen::render);
    // The tiles' titles are composed with the day of the month.
    followLanguage(this, [this](const QString&, const QString&) { renderDays(); });
    // The signal reports only later changes, so the present state is drawn once by hand.
    render();
}

IPDDashboardScreen::~IPDDashboardScreen() = default;

// Makes only the empty flow; renderCards() puts the cards in and replaces them.
QWidget* IPDDashboardScreen::buildCards(QWidget* parent) {
    cards_ = new QWidget(parent);
    cards_->setObjectName(QStringLiteral("ipdDashboardCards"));
    cardFlow_ = new FlowLayout(cards_, kGap, kGap);
    cardFlow_->setContentsMargins(0, 0, 0, 0);
    return cards_;
}

// Lays out the strip at a fixed height: the scrolling days take the remaining width, today's list
// keeps kTodayWidth. Both boxes stay empty until renderDays() and renderToday() fill them.
QWidget* IPDDashboardScreen::buildStrip(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ipdDashboardStrip"));
    row->setFixedHeight(kStripHeight);
    auto* halves = new QHBoxLayout(row);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(24);

    QFrame* box = HIS_LOCAL::outlined("ipdDashboardDaysFrame", row);
    QVBoxLayout* boxColumn = HIS_LOCAL::bareColumn(box, 0);
    // One pixel is left free on each side so that the scroll area doesn't cover the box's outline.
    boxColumn->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("ipdDashboardDaysScroll"));
    markScrollsSideways(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    days_ = new QWidget(scroll->viewport());
    days_->setObjectName(QStringLiteral("ipdDashboardDays"));
    // The row gets its layout before setWidget() is called, while the tiles are added to it later,
    // on each renderDays().
    dayRow_ = new QHBoxLayout(days_);
    dayRow_->setContentsMargins(theme::current().space.sm, theme::current().space.sm, theme::current().space.sm,
                                theme::current().space.sm);
    dayRow_->setSpacing(theme::current().space.sm);
    scroll->setWidget(days_);
    boxColumn->addWidget(scroll);
    halves->addWidget(box, 1);

    today_ = HIS_LOCAL::outlined("ipdDashboardToday", row);
    today_->setFixedWidth(kTodayWidth);
    todayColumn_ = HIS_LOCAL::bareColumn(today_, 0);
    todayColumn_->setContentsMargins(theme::current().space.sm, theme::current().space.sm, theme::current().space.sm,
                                     theme::current().space.sm);
    halves->addWidget(today_);
    return row;
}

// Runs once, from the constructor, so later changes of the provider don't alter these tables. Each
// pass of the loop makes a card holding a note and a table.
QWidget* IPDDashboardScreen::buildTables(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ipdDashboardTables"));
    auto* thirds = new QHBoxLayout(row);
    thirds->setContentsMargins(0, 0, 0, 0);
    thirds->setSpacing(kGap);
    const struct {
        const char* title;
        const char* name;
        TableRows rows;
    } tables[] = {
        {"New_patient", "ipdDashboardNewPatients", HIS_LOCAL::rowsOf(holder_.codeRows())},
        {"Discharged_patients", "ipdDashboardDischarged", HIS_LOCAL::rowsOf(holder_.doctorRows())},
        {"Heavily_injured_patient", "ipdDashboardHeavilyInjured", HIS_LOCAL::rowsOf(holder_.dischargedRows())},
    };
    for (const auto& table : tables) {
        auto* card = new AppCard(nullptr, translate(table.title), nullptr, theme::cardPadding(), row);
        card->setObjectName(QString::fromLatin1(table.name) + QStringLiteral("Card"));
        auto* body = new QWidget(card);
        QVBoxLayout* column = HIS_LOCAL::bareColumn(body, theme::current().space.xs);
        // The rows are built-in examples: the card says so.
        column->addWidget(inpatient_dashboard::sampleNote("ipdDashboardSampleNote", body));
        auto meta = HIS_LOCAL::sampleMeta();
        AppTable::Options options;
        options.rows = table.rows;
        options.height = kTableHeight;
        auto* grid = new AppTable(meta, std::move(options), body);
        grid->setObjectName(QString::fromLatin1(table.name));
        column->addWidget(grid);
        card->setChild(body);
        tables_.push_back(grid);
        // The description is stored after the table has been given it; tables_ and metas_ grow
        // together, so the same index belongs to the same table.
        metas_.push_back(std::move(meta));
        // Equal stretch factors share the row's width evenly between the cards.
        thirds->addWidget(card, 1);
    }
    return row;
}

// Reads the tiles back from the layout, so the result always matches the last renderDays(). The
// closing stretch has no widget and the failure dash is another type, so the cast drops both. The
// pointers are good only until the next refill.
std::vector<TitleWithPatientList*> IPDDashboardScreen::dayTiles() const {
    std::vector<TitleWithPatientList*> tiles;
    for (int i = 0; i < dayRow_->count(); ++i)
        if (auto* tile = qobject_cast<TitleWithPatientList*>(dayRow_->itemAt(i)->widget())) tiles.push_back(tile);
    return tiles;
}

// Searched for on each call because renderToday() replaces the list; null if there is none.
TitleWithPatientList* IPDDashboardScreen::todayList() const { return today_->findChild<TitleWithPatientList*>(); }

// One signal covers all parts, so each change redraws the three of them.
void IPDDashboardScreen::render() {
    renderCards();
    renderDays();
    renderToday();
}

// Existing cards are shown whatever the state; the state matters only when there are none. Then a
// failed load shows a dash, while any other state leaves the area blank.
void IPDDashboardScreen::renderCards() {
    inpatient_dashboard::clear(cardFlow_);
    using S = IPDDashboardProvider::PartState;
    const S state = holder_.state(IPDDashboardProvider::Part::counts);
    if (holder_.cards().empty()) {
        if (state == S::failed) cardFlow_->addWidget(HIS_LOCAL::dashLabel("ipdDashboardCardsFailed", cards_));
        return;
    }
    for (const DashboardStats& stats : holder_.cards()) {
        // A missing value becomes a dash, so it can't be mistaken for a real count of zero, which
        // shows as "0".
        const QString value = stats.value ? QString::number(*stats.value) : QString::fromUtf8(HIS_LOCAL::kDash);
        auto* card = new InfoCard(translate(stats.title), QString::fromStdString(stats.icon), value, QString(), cards_);
        card->setObjectName(QStringLiteral("ipdDashboardCard:") + QString::fromStdString(stats.title));
        cardFlow_->addWidget(card);
    }
}

// Also called on a change of language, because the titles are composed here and not translated
// later. As with the cards, days already held are shown even if the state is failed.
void IPDDashboardScreen::renderDays() {
    inpatient_dashboard::clear(dayRow_);
    if (holder_.days().empty()) {
        if (holder_.state(IPDDashboardProvider::Part::discharges) == IPDDashboardProvider::PartState::failed)
            dayRow_->addWidget(HIS_LOCAL::dashLabel("ipdDashboardDaysFailed", days_), 0, Qt::AlignTop);
        dayRow_->addStretch(1);
        return;
    }
    for (const TitleWithPatient& day : holder_.days()) {
        auto* tile = new TitleWithPatientList(day.title(), day.admissions, days_);
        // The date in the name tells the tiles apart, whatever the language of their titles.
        tile->setObjectName(QStringLiteral("ipdDashboardDay:") + QString::fromStdString(day.day.toDateString()));
        tile->setFixedWidth(kTileWidth);
        dayRow_->addWidget(tile);
    }
    // Keeps the fixed-width tiles together at the left when they don't fill the strip.
    dayRow_->addStretch(1);
}

// The list is made even without admissions, so its title remains visible. A day with no admissions
// shows the title alone; a failed load adds the dash below it.
void IPDDashboardScreen::renderToday() {
    inpatient_dashboard::clear(todayColumn_);
    auto* list = new TitleWithPatientList(translate("Today's_admitted"), holder_.todayAdmissions(), today_);
    list->setObjectName(QStringLiteral("ipdDashboardTodayList"));
    todayColumn_->addWidget(list);
    if (holder_.todayAdmissions().empty() &&
        holder_.state(IPDDashboardProvider::Part::todayAdmissions) == IPDDashboardProvider::PartState::failed)
        todayColumn_->addWidget(HIS_LOCAL::dashLabel("ipdDashboardTodayFailed", today_));
}

} // namespace his

#include "moc_ipd_dashboard_screen.cpp"
