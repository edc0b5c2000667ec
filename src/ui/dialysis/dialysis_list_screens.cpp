/*
 * Builds the dialysis dashboard and the appointment, patient and session screens, all of them
 * layouts without loaded data. The dashboard keeps one date: a tap on the stepper goes through
 * subtractDate or addDate to step, which moves the date, shows it and calls refresh. Its counters
 * are fixed at "0", and its tables are the same patient and session widgets that the separate
 * screens show. The appointment screen describes its own columns in a table meta and builds its
 * grid from that.
 */
#include "ui/dialysis/dialysis_list_screens.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/day_service/dialysis_records.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/table/app_table.h"
#include "ui/dialysis/dialysis_tables.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kGap = 16;

// A page that scrolls vertically around `content`, made inside the scroll area.
QScrollArea* scrollPage(QWidget* owner, const char* name) {
    // The caller creates its content under this area's viewport and passes it to setWidget once
    // the content is laid out.
    auto* scroll = new QScrollArea(owner);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This installs the owner's top-level layout, so the owner must not have a layout yet.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return scroll;
}

QMargins cardPadding() { return QMargins(16, 8, 16, 8); }

} // namespace HIS_LOCAL
} // namespace

// Starts at the current time and builds the page from top to bottom: date bar, counters, two
// session panels, patient table.
DialysisDashboardScreen::DialysisDashboardScreen(QWidget* parent) : QWidget(parent), date_(Clock::now()) {
    setObjectName(QStringLiteral("dialysisDashboardScreen"));
    QScrollArea* scroll = HIS_LOCAL::scrollPage(this, "dialysisDashboardScroll");
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("dialysisDashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    column->setSpacing(HIS_LOCAL::kGap);

    auto* bar = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    bar->setObjectName(QStringLiteral("dialysisDateBar"));
    auto* stepper = new QWidget(bar);
    auto* stepperRow = new QHBoxLayout(stepper);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    // The callbacks capture this directly. The stepper is a descendant of this screen and is
    // destroyed with it.
    dateChange_ = new DateChange([this] { subtractDate(); }, [this] { addDate(); }, stepper);
    dateChange_->setObjectName(QStringLiteral("dialysisDateChange"));
    dateChange_->setDate(date_);
    // Equal stretches on both sides keep the stepper in the middle of the bar.
    stepperRow->addStretch(1);
    stepperRow->addWidget(dateChange_);
    stepperRow->addStretch(1);
    bar->setChild(stepper);
    column->addWidget(bar);

    auto* counters = new QWidget(content);
    counters->setObjectName(QStringLiteral("dialysisCounters"));
    auto* flow = new FlowLayout(counters, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Counter {
        const char* titleKey;
        const char* picture;
        std::optional<int> width;
    };
    // The last counter has a set width of 300; the other three pass no width and leave it to the
    // card.
    const Counter figures[] = {
        {"Hemodialysis_machines", "assets/svg/heart-rate.svg", std::nullopt},
        {"Todays_new_patients", "assets/svg/appointments/patients.svg", std::nullopt},
        {"Total_admitted_patients", "assets/svg/appointments/patients.svg", std::nullopt},
        {"Hemodialysis_session_held_patients", "assets/svg/appointments/patients.svg", 300},
    };
    for (const Counter& figure : figures) {
        InfoCardStyle style;
        style.width = figure.width;
        style.iconSize = InfoCard::kIconSize;
        style.wrapTitle = true;
        auto* card = new InfoCard(translate(figure.titleKey), QString::fromLatin1(figure.picture), QStringLiteral("0"),
                                  QString(), style, counters);
        // All four cards get the same object name, so the order of counters_, which is the order
        // of the figures above, is what tells them apart.
        card->setObjectName(QStringLiteral("dialysisCounter"));
        flow->addWidget(card);
        counters_.push_back(card);
    }
    column->addWidget(counters);

    auto* sessions = new QWidget(content);
    auto* sessionRow = new QHBoxLayout(sessions);
    sessionRow->setContentsMargins(0, 0, 0, 0);
    sessionRow->setSpacing(HIS_LOCAL::kGap);
    // The two panels differ only in title and object name and share the width equally. The shown
    // date is not passed to them.
    sessionRow->addWidget(buildSessionPanel("Session_for_today", "dialysisTodaySessions", sessions), 1);
    sessionRow->addWidget(buildSessionPanel("Upcoming_sessions", "dialysisUpcomingSessions", sessions), 1);
    column->addWidget(sessions);

    auto* patients = new DialysisPatientTable(content);
    // The minimum height keeps the table usable inside the page: when the window is too low, the
    // page scrolls and the table is not squeezed below 360.
    patients->setMinimumHeight(360);
    column->addWidget(patients);
    column->addStretch(1);
    // The scroll area takes the content only after its layout has been set, as QScrollArea
    // requires.
    scroll->setWidget(content);
    refresh();
}

// Puts a new session table into a titled card and returns the card, owned by the given parent. The
// name goes to the card; the table sets its own object name, which is the same in both panels.
QWidget* DialysisDashboardScreen::buildSessionPanel(const char* titleKey, const char* name, QWidget* parent) {
    auto* panel = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* table = new DialysisSessionTable(panel);
    table->setMinimumHeight(300);
    panel->setChild(table);
    return panel;
}

// Both directions share step and differ only in sign, so two taps back move the date by 2 x 86400
// = 172800 seconds.
void DialysisDashboardScreen::subtractDate() { step(-kStepSeconds); }

void DialysisDashboardScreen::addDate() { step(kStepSeconds); }

// The date changes first, so that the stepper and refresh both work from the new value. There is
// no lower or upper limit here.
void DialysisDashboardScreen::step(qint64 seconds) {
    date_ = date_.addSeconds(seconds);
    dateChange_->setDate(date_);
    refresh();
}

// Fills the table meta and builds the grid from it. No fetch source, table key or row menu is set.
DialysisAppointment::DialysisAppointment(QWidget* parent) : QWidget(parent), meta_(std::make_shared<AppTableMeta>()) {
    setObjectName(QStringLiteral("dialysisAppointment"));
    using R = DialysisAppointmentModel;
    using K = EnumTableColumnType;
    meta_->type = EnumTableType::basic;
    meta_->showSearch = true;
    meta_->showPagination = true;
    meta_->showSummary = false;
    meta_->itemCount = 10;
    meta_->rowHeight = 34;
    // The ids are written out and need not match the position: 4 is left out, so the age column
    // has id 5 although it is fifth in the list. The three icon columns are given no tap callback.
    meta_->columns = {
        {0, recordColumn<R>("id", "#", &R::id)},
        {1, recordColumn<R>("date", "Date", &R::date, K::date)},
        {2, recordColumn<R>("name", "Patient_name", &R::name)},
        {3, recordColumn<R>("patientId", "Patient_Id", &R::patientId)},
        {5, recordColumn<R>("age", "Age", &R::age, K::string, 50)},
        {6, recordColumn<R>("gender", "Gender", &R::gender, K::string, 80)},
        {7, recordColumn<R>("dialysisType", "Dialysis_type", &R::dialysisType)},
        {8, recordColumn<R>("sessionType", "Session_type", &R::sessionType)},
        {9, dialysisIconColumn(dialysis_glyph::kView, &theme::Tokens::primaryTone, 20)},
        {10, dialysisIconColumn(dialysis_glyph::kCalendar, &theme::Tokens::danger, 20)},
        {11, dialysisIconColumn(dialysis_glyph::kAdd, &theme::Tokens::primaryTone, 20)},
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    table_ = new AppTable(meta_, AppTable::Options{}, this);
    table_->setObjectName(QStringLiteral("dialysisAppointmentGrid"));
    // The only stretch factor in the column, so the grid takes the full height inside the margins.
    column->addWidget(table_, 1);
}

// Shows the shared patient table inside a card that fills the screen. The row menu and columns
// come from the table itself, so a change there also reaches the dashboard.
DialysisPatient::DialysisPatient(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dialysisPatient"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    auto* card = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::cardPadding(), this);
    card->setObjectName(QStringLiteral("dialysisPatientCard"));
    table_ = new DialysisPatientTable(card);
    card->setChild(table_);
    column->addWidget(card, 1);
}

// Shows the shared session table directly, without a card around it. The dashboard's two session
// panels use the same class, so its columns and row menu are common to all three places.
DialysisSession::DialysisSession(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dialysisSession"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    table_ = new DialysisSessionTable(this);
    column->addWidget(table_, 1);
}

} // namespace his

#include "moc_dialysis_list_screens.cpp"
