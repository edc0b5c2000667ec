/*
 * Builds its pages from literals in the code and never asks a provider for data. The dashboard's
 * constructor stacks a note, the counter cards, a chart beside the bed figures, and the alerts
 * beside two staff schedules in one scrolling column. Two things outlive the building: counters_,
 * whose cards fitCounters resizes whenever the page is resized, and the two scroll boxes that
 * scheduleBox hands out. The unit lists share one constructor, in which the kind picks the
 * heading, the frame, the table's columns and its rows. Layouts come from the small helpers column
 * and row.
 */
#include "ui/inpatient/icu_dashboard_screen.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/appointment/appointment.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/flow_layout.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/sideways_scroll.h"
#include "ui/common/table/app_table.h"
#include "ui/inpatient/dashboard_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 16;
constexpr double kCounterShare = 6.1;
constexpr int kCounterMinimum = 180;
constexpr int kPageInsets = 64;
constexpr int kCounterIcon = 28;  // the page margins and the scroll bar
// The number of dates sets the number of schedule columns: the head line takes these texts, and
// the staff lines take as many copies of the working hours.
constexpr const char* kDates[] = {"2024-03-14", "2024-03-15", "2024-03-16", "2024-03-17", "2024-03-18"};

// The layout is constructed on the box, which installs it there and makes the box its owner, so
// callers only add widgets to what they get back.
QVBoxLayout* column(QWidget* box, int spacing) { return inpatient_dashboard::bare(new QVBoxLayout(box), spacing); }
QHBoxLayout* row(QWidget* box, int spacing) { return inpatient_dashboard::bare(new QHBoxLayout(box), spacing); }

// A schedule cell 200 wide; a date cell has a line on its left.
class ScheduleCell : public QLabel {
public:
    // Each schedule line has a layout of its own, so nothing but this common fixed width keeps the
    // cells of one column under each other.
    ScheduleCell(const QString& text, bool dateCell, QWidget* parent) : QLabel(text, parent), dateCell_(dateCell) {
        setFixedWidth(ICUDashboardScreen::kCellWidth);
        setContentsMargins(6, 4, 6, 4);
        setObjectName(dateCell ? QStringLiteral("renderDateCell") : QStringLiteral("renderDoctorCell"));
    }

protected:
    // The label draws its text first and the line goes over its left edge. The name cell stops
    // after the text, so the first column has no line before it.
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!dateCell_) return;
        QPainter p(this);
        p.setPen(QPen(theme::current().border, 1));
        p.drawLine(0, 0, 0, height());
    }

private:
    bool dateCell_;
};

// One schedule line with its bottom line.
class ScheduleRow : public QWidget {
public:
    // Puts the name cell first and then one cell for each text. Five dates give six cells of 200,
    // so a line needs 1200 pixels. The stretch at the end takes the width left over and keeps the
    // cells at the left.
    ScheduleRow(const QString& first, const std::vector<QString>& dates, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("scheduleRow"));
        QHBoxLayout* cells = HIS_LOCAL::row(this, 0);
        cells->addWidget(new ScheduleCell(first, false, this));
        for (const QString& date : dates) cells->addWidget(new ScheduleCell(date, true, this));
        cells->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(theme::current().border, 1));
        // The last pixel row is height() - 1; a line at height() would fall outside the widget and
        // not be seen.
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// Gives a row button that is seen but cannot be pressed: it is disabled and no handler is set on
// it.
AppTableCellActionMeta inertAction(const char* label, uint icon) {
    AppTableCellActionMeta action;
    action.label = label;
    action.icon = icon;
    action.enabled = false;
    action.tooltip = "Not_available";
    return action;
}

// What differs between the kinds. The texts are pointers to string literals, which live as long as
// the program, so the struct may be copied freely. The surgical flag drives the date text, the
// name widths and the key of the blood group's label in unitListMeta.
struct ListLook {
    const char* heading;
    const char* name;
    EnumTableType type;
    bool surgical;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. The return after it serves a value outside the enumerators.
ListLook lookOf(IcuUnitList::Kind kind) {
    switch (kind) {
    case IcuUnitList::Kind::cardiac:
        return {"Cardiac Intensive Care Unit List", "cardiacIntensiveCUList", EnumTableType::basic, false};
    case IcuUnitList::Kind::pediatric:
        return {"Pediatric Intensive Care Unit List", "pediatricIntensiveList", EnumTableType::basic, false};
    case IcuUnitList::Kind::surgicalTrauma:
        return {"Surgical Trauma Intensive Care Unit List", "surgicalTraumaIntensiveList", EnumTableType::full, true};
    }
    return {"", "", EnumTableType::basic, false};
}

// Builds a fresh table description for each call, so the lists share no state. The columns that
// need more than readOnlyColumn offers are made first and then moved into the list; they must not
// be read after that.
std::shared_ptr<AppTableMeta> unitListMeta(IcuUnitList::Kind kind) {
    using K = EnumTableColumnType;
    const ListLook look = lookOf(kind);
    // The surgical list leaves the two name columns without a set width; the other kinds fix both
    // at 200.
    const std::optional<double> nameWidth = look.surgical ? std::nullopt : std::optional<double>(200);
    AppTableColumnMeta date = readOnlyColumn("", "admissionDate");
    if (look.surgical) {
        // The sample rows are dated the day the page is built.
        const QString today = QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::now()));
        // The text is captured by value because the table calls this after the function has
        // returned. It is formatted once, so all rows show the same date, also when the page stays
        // open past midnight.
        date.cellText = [today](const TableRow&) { return today; };
    }
    AppTableColumnMeta lastName = readOnlyColumn("lastName", "Last_name");
    lastName.width = nameWidth;
    AppTableColumnMeta firstName = readOnlyColumn("firstName", "First_name");
    firstName.width = nameWidth;
    AppTableColumnMeta gender = readOnlyColumn("gender", "Gender", K::string, 80);
    // Only the cardiac list gets the gender labels; the other two leave the column's labels as
    // readOnlyColumn made them.
    if (kind == IcuUnitList::Kind::cardiac) gender.labels = genderMap();
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = look.type;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = true;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->columns = {
        {0, readOnlyColumn("id", "#", K::string, 40)},
        {1, std::move(date)},
        {2, std::move(lastName)},
        {3, std::move(firstName)},
        {6, readOnlyColumn("age", "Age", K::string, 50)},
        {5, std::move(gender)},
        {7, readOnlyColumn("bloodGroup", look.surgical ? "Blood_group" : "blood_group")},
        {13, readOnlyColumn("icuType", "Icu_type")},
        {15, readOnlyColumn("bedNo", "Bed_no")},
        {10, readOnlyColumn("patientPriority", "Patient_priority")},
    };
    // The row is not looked at: each row gets the same four disabled buttons.
    meta->rowActions = [](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{inertAction("Detail", Glyph::visibility), inertAction("Copy", Glyph::note),
                                                   inertAction("Edit", Glyph::editNote), inertAction("Remove", Glyph::bin)};
    };
    return meta;
}

// Only the surgical trauma list has rows: ten records with the ids "1" to "10" and nothing else
// set here. The other two kinds get an empty set.
TableRows unitListRows(IcuUnitList::Kind kind) {
    TableRows rows;
    if (kind != IcuUnitList::Kind::surgicalTrauma) return rows;
    for (int i = 1; i <= 10; ++i) {
        Appointment sample;
        sample.id = std::to_string(i);
        rows.push_back(TableRow::of(std::move(sample)));
    }
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

// The title may wrap, since an item that shares its row with others can become narrower than its
// text. The value label is kept in value_ so that valueLabel can reach it later.
RenderInfoItem::RenderInfoItem(const QString& title, const QString& value, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("renderInfoItem"));
    const auto& t = theme::current();
    QVBoxLayout* lines = HIS_LOCAL::column(this, 10);
    lines->setContentsMargins(16, 8, 16, 8);
    auto* name = dashboardLabel(title, "renderInfoItemTitle", t.bodyMedium, this);
    name->setWordWrap(true);
    lines->addWidget(name);
    value_ = dashboardLabel(value, "renderInfoItemValue", {24, t.headlineLarge.weight, 0}, this);
    lines->addWidget(value_);
}

// Draws the whole card itself and does not call QFrame, so a frame style set on this widget would
// not show.
void RenderInfoItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel. For a
    // widget 100 wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100; without the inset
    // half of the border would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

// The sections appear in the order they are added. Each is built with the scrolled content as its
// parent, so the widgets belong to the page and not to the local helper. The stretch comes last
// and keeps the sections at the top of a tall window.
ICUDashboardScreen::ICUDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("icuDashboardScreen"));
    ScrollingColumn page(this, QStringLiteral("icuDashboardScroll"), HIS_LOCAL::kGap);
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();
    column->addWidget(inpatient_dashboard::sampleNote("icuDashboardSampleNote", content));
    column->addWidget(buildCounters(content));
    column->addWidget(buildChartRow(content));
    column->addWidget(buildLowerRow(content));
    column->addStretch(1);
    page.finish();
}

// Makes one card for each entry and files it twice: in the flow layout, which places it, and in
// counters_, through which fitCounters sets its width. The box owns the cards, and counters_ only
// points to them. The value "0" is fixed text.
QWidget* ICUDashboardScreen::buildCounters(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("icuDashboardCounters"));
    // The cards keep their width and wrap to a second line where the window is too narrow.
    auto* spread = new FlowLayout(box, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    spread->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* title;
        const char* icon;
    } counters[] = {
        {"Total_patients", "assets/svg/appointments/calendar-appointment.svg"},
        {"New_patients", "assets/svg/appointments/patients.svg"},
        {"Average LOS (Days)", "assets/svg/appointments/patients.svg"},
        {"NONE", "assets/svg/appointments/emergency.svg"},
        {"Discharge", "assets/svg/appointments/calendar-appointment.svg"},
    };
    for (std::size_t i = 0; i < std::size(counters); ++i) {
        // The tint set below is a pointer to a member of the theme's tokens: it names which colour
        // to use and does not hold a colour.
        InfoCardStyle style;
        style.wrapTitle = true;
        // The pictures are one-colour line drawings.
        style.iconTint = &theme::Tokens::accent;
        style.iconSize = HIS_LOCAL::kCounterIcon;
        auto* card = new InfoCard(translate(counters[i].title), QString::fromLatin1(counters[i].icon), QStringLiteral("0"),
                                  QString(), style, box);
        card->setObjectName(QStringLiteral("icuDashboardCounter"));
        spread->addWidget(card);
        counters_.push_back(card);
    }
    return box;
}

// Shares the width 3 to 2 between the chart and the bed figures. With 1016 pixels and a gap of 16,
// 1000 are left, about 600 and 400, as long as neither part needs more. Both are aligned to the
// top, so the lower one is not stretched.
QWidget* ICUDashboardScreen::buildChartRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("icuDashboardChartRow"));
    QHBoxLayout* parts = HIS_LOCAL::row(box, HIS_LOCAL::kGap);
    // The series are passed empty, so the chart has no visits to draw. The factory is given no
    // parent, and setParent then makes the box the owner.
    GraphCard* chart = GraphFactory::lastWeekVisits({}, {}, {}, std::nullopt);
    chart->setParent(box);
    chart->setObjectName(QStringLiteral("icuDashboardChart"));
    parts->addWidget(chart, 3, Qt::AlignTop);

    auto* side = new QWidget(box);
    side->setObjectName(QStringLiteral("icuDashboardBedFigures"));
    QVBoxLayout* lines = HIS_LOCAL::column(side, 0);
    auto* hypo = new QWidget(side);
    QHBoxLayout* hypoRow = HIS_LOCAL::row(hypo, 8);
    // Both items have the same title and an empty value. The stretch of 1 gives them equal halves,
    // as it gives the three bed items below equal thirds.
    for (int i = 0; i < 2; ++i) hypoRow->addWidget(new RenderInfoItem(translate("Patients with Hypoglycemia"), QString(), hypo), 1);
    lines->addWidget(hypo);
    lines->addSpacing(16);
    lines->addWidget(dashboardLabel(translate("Bed status"), "icuDashboardBedStatus", theme::current().titleMedium, side));
    lines->addSpacing(4);
    auto* beds = new QWidget(side);
    QHBoxLayout* bedRow = HIS_LOCAL::row(beds, 8);
    bedRow->addWidget(new RenderInfoItem(translate("Available"), QStringLiteral("2"), beds), 1);
    bedRow->addWidget(new RenderInfoItem(translate("Occupied"), QStringLiteral("5"), beds), 1);
    bedRow->addWidget(new RenderInfoItem(translate("Temporary"), QStringLiteral("1"), beds), 1);
    lines->addWidget(beds);
    parts->addWidget(side, 2, Qt::AlignTop);
    return box;
}

// Both halves have a stretch of 1 and are aligned to the top, so the short list of alerts is not
// drawn out to the height of the two schedule cards next to it.
QWidget* ICUDashboardScreen::buildLowerRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("icuDashboardLowerRow"));
    QHBoxLayout* halves = HIS_LOCAL::row(box, HIS_LOCAL::kGap);

    auto* alerts = new QWidget(box);
    alerts->setObjectName(QStringLiteral("icuDashboardAlerts"));
    QVBoxLayout* alertColumn = HIS_LOCAL::column(alerts, 8);
    alertColumn->addWidget(dashboardLabel(translate("Alerts"), "icuDashboardAlertsTitle", theme::current().titleMedium, alerts));
    auto* list = new QWidget(alerts);
    QVBoxLayout* listColumn = HIS_LOCAL::column(list, 4);
    for (const char* key : {"Vital signs", "Adverse reaction", "Drug stock low"}) {
        QLabel* alert = dashboardLabel(translate(key), "icuDashboardAlert", theme::current().bodyMedium, list,
                                       &theme::Tokens::danger);
        listColumn->addWidget(alert);
    }
    auto* card = new AppCard(nullptr, {}, nullptr, QMargins(16, 8, 16, 8), alerts);
    card->setObjectName(QStringLiteral("icuDashboardAlertCard"));
    // The list was made under the alerts box before the card existed, so it is moved under the
    // card before the card takes it as its child.
    list->setParent(card);
    card->setChild(list);
    alertColumn->addWidget(card);
    alertColumn->addStretch(1);
    halves->addWidget(alerts, 1, Qt::AlignTop);

    auto* schedules = new QWidget(box);
    QVBoxLayout* scheduleColumn = HIS_LOCAL::column(schedules, HIS_LOCAL::kGap);
    scheduleColumn->addWidget(buildScheduleCard("Doctor Schedules", true, schedules));
    scheduleColumn->addWidget(buildScheduleCard("Nurse Schedules", false, schedules));
    halves->addWidget(schedules, 1, Qt::AlignTop);
    return box;
}

// Builds one card for either kind of staff; the flag picks the object name, the role text and the
// member that keeps the scroll box for scheduleBox. The table is filled before it is handed to the
// scroll area, because QScrollArea expects the widget's layout to be in place by then.
QWidget* ICUDashboardScreen::buildScheduleCard(const char* titleKey, bool doctors, QWidget* parent) {
    auto* card = new AppCard(nullptr, translate(titleKey), nullptr, QMargins(16, 8, 16, 8), parent);
    card->setObjectName(doctors ? QStringLiteral("icuDoctorSchedules") : QStringLiteral("icuNurseSchedules"));
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("icuScheduleBox"));
    markScrollsSideways(scroll);
    scroll->setFixedHeight(kScheduleHeight);
    // A resizable content widget grows with the viewport but does not shrink below its minimum.
    // The fixed cells need 1200 pixels, so a narrower box scrolls sideways and the cells are not
    // squeezed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::Box);
    auto* table = new QWidget(scroll->viewport());
    table->setObjectName(QStringLiteral("icuScheduleRows"));
    QVBoxLayout* rows = HIS_LOCAL::column(table, 0);
    std::vector<QString> dates;
    for (const char* date : HIS_LOCAL::kDates) dates.push_back(QString::fromLatin1(date));
    rows->addWidget(new HIS_LOCAL::ScheduleRow(translate("Name"), dates, table));
    // Sized from kDates, so the staff lines keep as many cells as the head line when a date is
    // added or removed.
    const std::vector<QString> hours(std::size(HIS_LOCAL::kDates), QStringLiteral("09:00 - 18:00"));
    const QString role = translate(doctors ? "Doctor name" : "Nurse name");
    // Gives "#1 " to "#16 " followed by the role. The role is appended after arg has run, so a
    // percent sign in a translation is not taken for a place marker.
    for (int n = 1; n <= kStaffRows; ++n)
        rows->addWidget(new HIS_LOCAL::ScheduleRow(QStringLiteral("#%1 ").arg(n) + role, hours, table));
    rows->addStretch(1);
    scroll->setWidget(table);
    card->setChild(scroll);
    (doctors ? doctorBox_ : nurseBox_) = scroll;
    return card;
}

// The counters have fixed widths that no layout adapts, so they are computed again on each resize.
void ICUDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCounters();
}

void ICUDashboardScreen::fitCounters() {
    // A share of the page, never so narrow that a title is cut nor so wide that the row overflows.
    const int fit = (this->width() - HIS_LOCAL::kPageInsets) / int(counters_.size() ? counters_.size() : 1);
    // The larger of 180 and the window's share is taken first, and then the fit caps it. A page of
    // 1800 in a window of 1900 gives a fit of 347 and a share of 311, so 311. A page of 1100 in a
    // window of 1300 gives 207 and 213, so 207. With 980 in 1000 the share of 163 is raised to
    // 180, below the fit of 183.
    const int width = std::min(fit, std::max(HIS_LOCAL::kCounterMinimum, int(window()->width() / HIS_LOCAL::kCounterShare)));
    for (InfoCard* card : counters_) card->setFixedWidth(width);
}

// The kind is used only here and is not stored, so a list cannot change its kind later. The
// subclasses do no more than pass their kind. The options with the rows are moved into the table
// and must not be used after that.
IcuUnitList::IcuUnitList(Kind kind, QWidget* parent) : QWidget(parent) {
    const HIS_LOCAL::ListLook look = HIS_LOCAL::lookOf(kind);
    setObjectName(QString::fromLatin1(look.name));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::margins(2));
    AppTable::Options options;
    options.rows = HIS_LOCAL::unitListRows(kind);
    // The cardiac list's heading is its card's title; the others head a plain white box.
    const bool titled = kind == Kind::cardiac;
    auto* frame = new AppCard(nullptr, titled ? translate(look.heading) : QString(), nullptr,
                              titled ? QMargins(16, 8, 16, 8) : QMargins(8, 8, 8, 8), this);
    frame->setObjectName(titled ? QStringLiteral("icuUnitListCard") : QStringLiteral("icuUnitListBox"));
    auto* body = new QWidget(frame);
    QVBoxLayout* column = HIS_LOCAL::column(body, 8);
    if (!titled)
        column->addWidget(dashboardLabel(translate(look.heading), "icuUnitListHeading", theme::current().titleLarge, body));
    column->addWidget(inpatient_dashboard::sampleNote("icuUnitListSampleNote", body));
    table_ = new AppTable(HIS_LOCAL::unitListMeta(kind), std::move(options), body);
    // The table has the only stretch in this column, so it takes the height that the note and the
    // heading leave.
    column->addWidget(table_, 1);
    frame->setChild(body);
    outer->addWidget(frame, 1);
    table_->setObjectName(QStringLiteral("icuUnitListTable"));
}

} // namespace his

#include "moc_icu_dashboard_screen.cpp"
