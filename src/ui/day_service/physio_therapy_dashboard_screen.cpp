/*
 * Shows a day's physiotherapy overview: a date stepper, two department tabs, three figures and a
 * patient table. The state lives in provider_; the stepper and the tabs only pass their request to
 * it, and its changed signal runs render(), which writes date, tab, figures and rows back into the
 * widgets. The constructor builds everything first and then calls render() once, so the first
 * display takes the same path as each later one.
 */
#include "ui/day_service/physio_therapy_dashboard_screen.h"

#include <cstdint>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/physio_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// All three figure cards share this picture and differ by title and tint.
constexpr const char* kCardPicture = "assets/svg/appointments/calendar-appointment.svg";
// The translation with each word's first letter in upper case and the rest in lower case.
QString capitalised(const char* key) {
    // Only a space separates words, so "post-op CARE" becomes "Post-op Care". Two spaces in a row
    // give an empty word, which is kept so that joining restores the same spacing.
    QStringList words = translate(key).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The texts are translated when the table is made, so a column keeps the language that was current
// at that moment.
TextCodeTable dayStatusLabels() {
    return TextCodeTable({{"DONE", translate("Done")},
                          {"NOT_DONE", translate("Not_done")},
                          {"CANCELLED", translate("Cancelled")}});
}

// These keys are in lower case while those of the labels are in upper case. A new status needs a
// row in both tables, each in the case used there.
ColorTable dayStatusColours() {
    return ColorTable({{"done", std::uint32_t(theme::physio::statusDone)},
                       {"not_done", std::uint32_t(theme::physio::statusNotDone)},
                       {"cancelled", std::uint32_t(theme::physio::statusCancelled)}});
}

AppTableColumnMeta dayStatusColumn(const char* label) {
    AppTableColumnMeta column = recordColumn<LocalPatient>("status", label, &LocalPatient::status,
                                                           EnumTableColumnType::status);
    column.labels = dayStatusLabels();
    column.colors = dayStatusColours();
    return column;
}


} // namespace HIS_LOCAL
} // namespace

// A card around the day stepper. Both arrows go through step() with the same length and opposite
// signs, so one press forward undoes one press back.
PhysioTherapyDateFilter::PhysioTherapyDateFilter(const char* titleKey, const DateTime& date,
                                                 std::function<void(const DateTime&)> onChange, QWidget* parent)
    : AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent), date_(date),
      onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("physioTherapyDateFilter"));
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    change_ = new DateChange([this] { step(-PhysioTherapDashboardProvider::kDaySeconds); },
                             [this] { step(PhysioTherapDashboardProvider::kDaySeconds); }, row);
    change_->setObjectName(QStringLiteral("physioTherapyDateChange"));
    change_->setDate(date_);
    layout->addStretch(1);
    layout->addWidget(change_);
    layout->addStretch(1);
    // The row is handed to the card only when it is complete, with the stretches on both sides
    // that centre the stepper.
    setChild(row);
}

// Only shows the date and does not call onChange_, so render() can use it without setting off
// another change.
void PhysioTherapyDateFilter::setDate(const DateTime& date) {
    date_ = date;
    change_->setDate(date_);
}

// Asks for the new date without storing it: date_ stays as it is until the owner answers through
// setDate(). If the owner keeps the old date, the filter keeps showing it, and the next press
// starts from there again.
void PhysioTherapyDateFilter::step(std::int64_t seconds) {
    if (onChange_) onChange_(date_.addSeconds(seconds));
}

// The tab's position is the value handed to onTap and later read back from the provider as its
// tab, so the order of the two addTab() calls is part of the contract: 0 is rehabilitation, 1
// traditional medicine.
PhysioTherapyTabBar::PhysioTherapyTabBar(std::function<void(int index)> onTap, QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("physioTherapyTabBar"));
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(true);
    addTab(HIS_LOCAL::capitalised("REHABILITATION"));
    addTab(HIS_LOCAL::capitalised("TRADITIONAL_MEDICINE"));
    setCurrentIndex(0);
    connect(this, &QTabBar::tabBarClicked, this, [onTap = std::move(onTap)](int index) {
        // A press on the bar beside the tabs arrives as -1 and is dropped.
        if (index >= 0 && onTap) onTap(index);
    });
}

PhysioTherapyDashboardScreen::PhysioTherapyDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("physioTherapyDashboardScreen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("physioTherapyDashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("physioTherapyDashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.lg);

    dateFilter_ = new PhysioTherapyDateFilter("Appointment_time", provider_.date(),
                                              [this](const DateTime& date) { provider_.onChangeDate(date); }, content);
    column->addWidget(dateFilter_);

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("physioTherapyDashboardCard"));
    auto* body = new QWidget(card);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(t.space.md);
    tabs_ = new PhysioTherapyTabBar([this](int index) { provider_.onTabChange(index); }, body);
    inner->addWidget(tabs_, 0, Qt::AlignLeft);
    // No source feeds the figures or the grid: the numbers show a dash, and the screen says so.
    inner->addWidget(sampleNote(translate("Physio_sample_figures"), "physioTherapySampleData", body));
    inner->addWidget(buildCards(body));
    inner->addWidget(dashboardLabel(translate("Today's_patient_list"), "physioTherapyPatientListTitle",
                                    {16, 700, 0}, body));
    AppTable::Options options;
    table_ = new AppTable(tableMeta(), std::move(options), body);
    table_->setObjectName(QStringLiteral("physioTherapyDashboardGrid"));
    // The page itself scrolls, so the table needs a height of its own; otherwise the layout could
    // squeeze it.
    table_->setMinimumHeight(kGridHeight);
    inner->addWidget(table_);
    card->setChild(body);
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(content);

    // By now the filter, tabs, figure cards and table all exist, as render() uses each of them
    // without a null check.
    connect(&provider_, &PhysioTherapDashboardProvider::changed, this, [this] { render(); });
    render();
}

PhysioTherapyDashboardScreen::~PhysioTherapyDashboardScreen() = default;

// Fills cards_ in a fixed order that render() relies on: total, new, discharged. The flow layout
// wraps the cards onto further lines when the page is narrow.
QWidget* PhysioTherapyDashboardScreen::buildCards(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("physioTherapyCards"));
    auto* flow = new FlowLayout(box, 16, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Card {
        const char* titleKey;
        // Names a colour role of the theme by pointer to member instead of a fixed colour; null
        // leaves the first card without a tint of its own.
        QColor theme::Tokens::* tint;
    };
    const Card cards[] = {
        {"Enrolled_total_patients", nullptr},
        {"New_patient", &theme::Tokens::gaugeDone},        // green
        {"Discharged_patient", &theme::Tokens::gaugePointer}, // cyan
    };
    // The loop is bounded by cards_, not by the local list, so both must grow together: a longer
    // cards_ would read past the end of the list.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        InfoCardStyle style;
        style.iconTint = cards[i].tint;
        auto* info = new InfoCard(translate(cards[i].titleKey), QString::fromLatin1(HIS_LOCAL::kCardPicture),
                                  QStringLiteral("—"), QString(), style, box);
        info->setObjectName(QStringLiteral("physioTherapyCard%1").arg(i));
        flow->addWidget(info);
        cards_[i] = info;
    }
    return box;
}

// Describes the table once; the rows come later from render(). A record may lack its patient, so
// the name column checks for one before calling fullName() and gives no value otherwise.
std::shared_ptr<AppTableMeta> PhysioTherapyDashboardScreen::tableMeta() const {
    using R = LocalPatient;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->itemCount = kRowsPerPage;
    // Made outside the column list because its labels are set after creation. It is moved into the
    // list below and must not be used after that.
    AppTableColumnMeta gender = recordColumn<R>(
        "patient/gender", "Gender", [](const R& r) { return nested(r.patient, &Patient::gender); });
    gender.labels = genderMap();
    meta->columns = {
        {0, recordColumn<R>("appointment/dateTime", "Booking_time", &R::appointmentTime, K::datetime)},
        {1, recordColumn<R>("patient/rdNumber", "National_id", [](const R& r) { return nested(r.patient, &Patient::rdNumber); })},
        {2, recordColumn<R>("patient/fullName", "Patient",
                            [](const R& r) { return r.patient ? std::optional(r.patient->fullName()) : std::nullopt; })},
        {3, recordColumn<R>("patient/age", "Age", [](const R& r) { return nested(r.patient, &Patient::age); }, K::string, 50)},
        {4, std::move(gender)},
        {5, HIS_LOCAL::dayStatusColumn("Status")},
        {6, HIS_LOCAL::dayStatusColumn("Todays's_status")},
    };
    // Called with the row, which it ignores, so all rows get the same single action.
    meta->rowActions = [](const TableRow&) {
        AppTableCellActionMeta edit;
        edit.label = "Edit";
        edit.icon = Glyph::editNote;
        edit.width = 40;
        edit.height = 40;
        edit.iconSize = 20;
        edit.onTap = [](const TableRow&) {};  // no episode can be edited from here yet
        return std::vector<AppTableCellActionMeta>{edit};
    };
    return meta;
}

// Copies the provider's whole state into the widgets, whatever the change was. It must not change
// the provider itself, or the changed signal would call it again.
void PhysioTherapyDashboardScreen::render() {
    dateFilter_->setDate(provider_.date());
    {
        // Keeps currentChanged silent while the index is set from code; the braces end the silence
        // right after that one call.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(provider_.tab());
    }
    const auto& counts = provider_.counts();
    // A figure no source gives shows a dash, never a made-up number.
    const auto shown = [](const std::optional<std::int64_t>& figure) {
        // Only a missing figure gives the dash; a known zero is shown as "0".
        return figure ? QString::number(*figure) : QStringLiteral("—");
    };
    cards_[0]->setValue(shown(counts.enrolledTotal));
    cards_[1]->setValue(shown(counts.newPatients));
    cards_[2]->setValue(shown(counts.discharged));
    // The rows are built anew each time and replace the old ones as a whole, so patients of the
    // day shown before do not linger.
    TableRows rows;
    for (const LocalPatient& patient : provider_.patients()) rows.push_back(TableRow::of(patient));
    table_->setRows(std::move(rows));
}

} // namespace his

#include "moc_physio_therapy_dashboard_screen.cpp"
