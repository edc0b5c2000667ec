/*
 * Shows the theatre plan either as a table of surgeries or as a calendar grid with one column per
 * theatre, and opens the plan dialog from the grid. The provider holds the range, the chosen view,
 * the surgeries and the grid; its changed signal runs render, which fills just the page being
 * shown. Surgeries become widgets on the grid, while free cells are painted and their presses
 * worked out from the position. A press on either can open a context menu whose answer leads to
 * the dialog. Those answers may come late, so callbacks hold guarded pointers and copies.
 */
#include "ui/theatre/ot_plan_calendar_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/frame/main_layout.h"
#include "ui/theatre/ot_surgery_add_details.h"
#include "ui/theatre/surgery_rows.h"
#include "ui/theatre/theatre_row_action.h"
#include "ui/theme/theatre_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// These strings serve twice, as translation keys for the menu labels and as the values the menu
// callbacks compare, so both uses must change together.
constexpr const char* kAddToSchedule = "Add_to_schedule";
constexpr const char* kEdit = "Edit";
constexpr const char* kView = "View";
// Also the right margin inside a slot, which keeps its text off the stripe.
constexpr int kStripeWidth = 4;

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

// A missing code and a code the table doesn't know both give an empty string, so the hover line
// keeps its label with nothing after it.
QString labelOf(const TextCodeTable& table, const std::optional<std::string>& code) {
    if (!code) return {};
    return table.label(*code).value_or(QString());
}

QString line(const char* key, const QString& value) { return translate(key) + QStringLiteral(" : ") + value; }

// An empty result means "paint nothing": it covers both a missing code and a code without a
// colour.
std::optional<QColor> colorOf(const ColorTable& table, const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    const std::optional<Argb> argb = colorOfLowered(table, QString::fromStdString(*code));
    if (!argb) return std::nullopt;
    return QColor::fromRgba(*argb);
}

int px(double value) { return static_cast<int>(std::lround(value)); }

// Where a free cell lies on the grid: its column's width less the rule, its sixtieths of the row.
QRect cellBox(const OtEmptyCell& cell, const CalendarConfig& config) {
    // Both edges are rounded from exact positions, rather than rounding a height, so neighbouring
    // cells meet without a gap or overlap. With a cell height of 50, row 2, offset 15 and height
    // 30, the top is 112.5, rounded to 113, and the bottom 137.5, rounded to 138; a cell starting
    // at offset 45 then begins at 138 too. The height is at least one pixel.
    const double rowTop = static_cast<double>(cell.row) * config.cellHeight;
    const int top = px(rowTop + config.cellHeight * cell.offset / 60.0);
    const int bottom = px(rowTop + config.cellHeight * (cell.offset + cell.height) / 60.0);
    return QRect(cell.column * config.cellWidth, top, config.cellWidth - 1, std::max(1, bottom - top));
}

// A block's one line in white small text: the surgeon taking the free width, then the planned
// hours, each cut with an ellipsis.
class SlotLine : public QWidget {
public:
    SlotLine(QString surgeon, QString hours, QWidget* parent) : QWidget(parent), surgeon_(std::move(surgeon)), hours_(std::move(hours)) {
        setObjectName(QStringLiteral("otCalendarSlotLine"));
        setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
        // The width hint is ignored, so a long name can't widen the column; paintEvent shortens
        // the text to whatever width it gets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().height() + 2 * theme::current().space.hairline + 2);
    }
    const QString& surgeon() const { return surgeon_; }
    const QString& hours() const { return hours_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor::fromRgba(theme::theatre::blockText));
        const QFontMetrics metrics = fontMetrics();
        const int gap = theme::current().space.xs;
        const QRect box = rect().adjusted(gap, 0, -gap, 0);
        // The hours take the width of their text, but at most half the box, so the surgeon keeps
        // some room in a narrow column. In a box of 192 with a gap of 4, hours 70 wide get 72 and
        // the surgeon 192 - 72 - 4 = 116; in a box of 60 the hours are held to 30.
        const int hoursWidth = std::min(metrics.horizontalAdvance(hours_) + 2, box.width() / 2);
        // QRect::right() is the last pixel inside the box, hence the + 1 to end exactly on it.
        const QRect hoursBox(box.right() - hoursWidth + 1, box.top(), hoursWidth, box.height());
        const QRect surgeonBox(box.left(), box.top(), std::max(0, box.width() - hoursWidth - gap), box.height());
        p.drawText(surgeonBox, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(surgeon_, Qt::ElideRight, surgeonBox.width()));
        p.drawText(hoursBox, Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(hours_, Qt::ElideRight, hoursBox.width()));
    }

private:
    QString surgeon_;
    QString hours_;
};

} // namespace HIS_LOCAL
} // namespace

// ---- SurgeryHover

SurgeryHover::SurgeryHover(std::shared_ptr<Surgery> surgery, QWidget* parent)
    : QWidget(parent), surgery_(std::move(surgery)) {
    setObjectName(QStringLiteral("surgeryHover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("surgeryHoverText"));
    text_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    // One role is changed on a copy of the label's palette, so its other colours stay as they
    // were.
    theme::follow(text_, [label = text_] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().onHoverCard);
        label->setPalette(palette);
    });
    column->addWidget(text_);
    // Gives the label content before the first showing; showEvent builds the text again.
    text_->setText(lines().join(QLatin1Char('\n')));
}

// Builds the same fourteen lines whatever is missing: an absent value leaves its label with
// nothing after the colon. That keeps the card's shape steady between surgeries.
QStringList SurgeryHover::lines() const {
    using HIS_LOCAL::line;
    using HIS_LOCAL::text;
    // Stands in for a null surgery, so the code below needs no further test. It has to live as
    // long as s, which may refer to it.
    const Surgery empty;
    const Surgery& s = surgery_ ? *surgery_ : empty;
    QString patient, age, gender;
    if (s.patient) {
        patient = QString::fromStdString(s.patient->abvName());
        age = QString::fromStdString(s.patient->ageDuration ? s.patient->ageDuration->getFullAge() : std::string());
        gender = HIS_LOCAL::labelOf(genderMap(), s.patient->gender);
    }
    const QString hours = QString::fromStdString(s.getStartEndHour());
    // Without a duration the brackets stay, so the value ends in " ()".
    const QString duration = hours + QStringLiteral(" (") + (s.durationMin ? translatePlural("Minutes_long", *s.durationMin) : QString()) +
                             QStringLiteral(")");
    return {
        line("Priority", HIS_LOCAL::labelOf(priorityMap(), s.priority)),
        line("Patient", patient),
        line("Age", age),
        line("Gender", gender),
        line("ICD 9", text(s.diagnosisIcd9Id)),
        line("ICD 10", text(s.diagnosisIcd10Id)),
        line("Procedure", s.procedure ? text(s.procedure->name) : QString()),
        // The surgery record carries no anaesthesia type.
        line("Anesthesia_type", QString()),
        line("Duration", duration),
        line("Surgeons", QString::fromStdString(s.getPractitionerNames("surgeon"))),
        line("Anesthesiologists", QString::fromStdString(s.getPractitionerNames("anesthesiologist"))),
        line("Surgery nurses", QString::fromStdString(s.getPractitionerNames("surgeryNurse"))),
        line("Anesthesia nurses", QString::fromStdString(s.getPractitionerNames("anesthesiaNurse"))),
        line("Status", HIS_LOCAL::labelOf(statusMap(), s.status)),
    };
}

void SurgeryHover::showEvent(QShowEvent* event) {
    // The team look-up fills the lists in the background: the card reads them when it opens.
    text_->setText(lines().join(QLatin1Char('\n')));
    // Names that arrived since the last showing can make the text wider or narrower, so the card
    // is sized after the new text is set.
    adjustSize();
    QWidget::showEvent(event);
}

// ---- OtCalendarSlot

OtCalendarSlot::OtCalendarSlot(std::shared_ptr<Surgery> surgery, int minutes, OnTap onTap, QWidget* parent)
    : QWidget(parent), surgery_(std::move(surgery)), minutes_(minutes), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("otCalendarSlot"));
    // The slot fills whatever area the calendar gives it, so its height can stand for the length
    // of the surgery.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, HIS_LOCAL::kStripeWidth, 0);
    column->setSpacing(0);

    // Either pointer may be null; the line then shows the "Surgeon" label with no name.
    const QString surgeon = surgery_ && surgery_->mainPractitioner
                                ? QString::fromStdString(surgery_->mainPractitioner->fullName())
                                : QString();
    auto* row = new HIS_LOCAL::SlotLine(translate("Surgeon") + QStringLiteral(" : ") + surgeon,
                                        surgery_ ? QString::fromStdString(surgery_->getStartEndHour()) : QString(), this);
    // The hover card is tied to the text line, not to the whole block; the stretch below keeps
    // that line at the top of a tall block.
    hover_ = new AppHover(row, new SurgeryHover(surgery_), this);
    column->addWidget(hover_, 0, Qt::AlignTop);
    column->addStretch(1);
}

// Colour by status for the whole block; stripeColor does the same by priority for the right edge.
// Without a surgery, or a colour for its code, paintEvent leaves that part unpainted.
std::optional<QColor> OtCalendarSlot::fillColor() const {
    return surgery_ ? HIS_LOCAL::colorOf(otSurgeryStatusColor(), surgery_->status) : std::nullopt;
}

std::optional<QColor> OtCalendarSlot::stripeColor() const {
    return surgery_ ? HIS_LOCAL::colorOf(priorityColorMap(), surgery_->priority) : std::nullopt;
}

QString OtCalendarSlot::lineText() const {
    const auto* line = findChild<HIS_LOCAL::SlotLine*>();
    return line ? line->surgeon() + QLatin1Char(' ') + line->hours() : QString();
}

void OtCalendarSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The dark theme moves the status colour away from the white text until it reads.
    if (const auto fill = fillColor()) p.fillRect(rect(), theme::readableFill(theme::current(), *fill, QColor::fromRgba(theme::theatre::blockText)));
    // Painted after the fill, which covers the whole rectangle and would hide it. In a slot 200
    // wide the stripe takes x from 196 to 199.
    if (const auto stripe = stripeColor())
        p.fillRect(QRect(width() - HIS_LOCAL::kStripeWidth, 0, HIS_LOCAL::kStripeWidth, height()), *stripe);
}

// Accepting the event stops it from travelling on to the parent, where it could be taken for a
// press on the grid beneath. The button isn't checked, so a press of any button counts as a tap.
void OtCalendarSlot::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (onTap_) onTap_(this);
}

// ---- SubHeader2

SubHeader2::SubHeader2(QWidget* left, QWidget* right, QWidget* parent) : QWidget(parent) {
    // Adding left and right to the layout makes them children of this widget, whatever parent they
    // were created with.
    setObjectName(QStringLiteral("subHeader2"));
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme::current().space.sm, 0, theme::current().space.sm, 0);
    row->addWidget(left, 0, Qt::AlignVCenter);
    // Pushes the rule and the right widget to the far edge.
    row->addStretch(1);
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("subHeader2Rule"));
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedWidth(theme::current().space.hairline);
    rule->setProperty("role", QStringLiteral("rule"));
    row->addWidget(rule);
    row->addWidget(right, 0, Qt::AlignVCenter);
}

// ---- OtPlanSurgeryList

OtPlanSurgeryList::OtPlanSurgeryList(OTPlanCalendarProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    // The provider is kept by reference and read in render, so this widget has to be gone before
    // the provider is; the screen's destructor sees to that.
    setObjectName(QStringLiteral("otPlanSurgeryList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("otPlanSurgeryListCard"));

    using T = Surgery;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = "ot_plan_surgery_table";
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    // "EMERGENCY" in red, every other priority as plain text.
    AppTableColumnMeta priority = recordColumn<T>("priority", "Priority", &T::priority, K::statusText, 100);
    priority.colors = ColorTable(std::vector<ColorTable::Row>{{"emergency", material::kRed}});
    AppTableColumnMeta roomStatus = recordColumn<T>(
        "operationTheatre/status", "Room_status",
        [](const T& s) { return s.operationTheatre ? s.operationTheatre->status : std::nullopt; }, K::status);
    roomStatus.colors = otStatusColor();
    // The columns that reach through the theatre, the patient or the main practitioner test the
    // pointer first, so a surgery without one gives an empty value instead of a null access.
    meta->columns = {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, std::move(priority)},
        {5, recordColumn<T>("operationTheatre/name", "OT_room",
                            [](const T& s) { return s.operationTheatre ? s.operationTheatre->name : std::nullopt; })},
        {6, std::move(roomStatus)},
        {3, recordColumn<T>("plannedStartDateTime", "Start_time", &T::plannedStartDateTime, K::datetime, 140)},
        {4, recordColumn<T>("durationMin", "Duration", &T::durationMin, K::string, 80)},
        {8, recordColumn<T>("patient/fullName", "Patient",
                            [](const T& s) { return s.patient ? std::optional(s.patient->fullName()) : std::nullopt; })},
        {7, recordColumn<T>("mainPractitioner/fullName", "Surgeon", [](const T& s) {
             return s.mainPractitioner ? std::optional(s.mainPractitioner->fullName()) : std::nullopt;
         })},
        {9, recordColumn<T>("notes", "Note", &T::notes)},
    };
    // Works out the actions from the row's own record; a row that doesn't hold a Surgery gets
    // none.
    meta->rowActions = [](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* surgery = row.as<T>();
        if (!surgery) return actions;
        // "View" leads nowhere; "Add_details" only tells an unconfirmed surgery to be confirmed.
        AppTableCellActionMeta view = theatreRowAction("View", Glyph::viewOrder, [] {});
        view.enabled = false;
        actions.push_back(std::move(view));
        // The status is optional, and an absent one compares unequal, so it counts as not
        // confirmed.
        const bool confirmed = surgery->status == "CONFIRMED";
        AppTableCellActionMeta details = theatreRowAction("Add_details", Glyph::addDetails, [confirmed] {
            if (!confirmed) Ports::popup().info(QStringLiteral("Surgery_should_be_confirmed_first"));
        });
        details.enabled = !confirmed;
        actions.push_back(std::move(details));
        return actions;
    };
    table_ = new AppTable(meta, {}, card);
    table_->setObjectName(QStringLiteral("otPlanSurgeryTable"));
    card->setChild(table_);
    column->addWidget(card);
    column->addStretch(1);
    render();
}

// Clears the pointer without deleting: the table is a child of the card and goes with the widget
// tree. A render call from here on stops at its null test.
OtPlanSurgeryList::~OtPlanSurgeryList() { table_ = nullptr; }

// Replaces the rows with the provider's present surgeries. The screen calls this just while the
// list is the page shown, so a hidden list may hold older rows until the view is switched back.
void OtPlanSurgeryList::render() {
    if (!table_) return;
    table_->setRows(surgeryRows(provider_.surgeries()));
}

// ---- OTPlanCalendarScreen

OTPlanCalendarScreen::OTPlanCalendarScreen(std::optional<std::string> surgeryId, QWidget* parent)
    : QWidget(parent), provider_(std::move(surgeryId)) {
    setObjectName(QStringLiteral("otPlanCalendarScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);

    const QPointer<OTPlanCalendarScreen> self(this);
    auto* bar = new QWidget(this);
    range_ = new AppSimpleCalendar(provider_.rangeStart(),
                                   std::vector<CalendarOption>{CalendarOption::day, CalendarOption::week, CalendarOption::month},
                                   [self](const DateTime& start, const DateTime& end) {
                                       if (self) self->provider_.onChangeDate(start, end);
                                   },
                                   bar);
    range_->setObjectName(QStringLiteral("otPlanCalendarRange"));
    // Created without text because render sets the label, which depends on the current view.
    switch_ = new AppOutlinedButton(QString(), [self] {
        if (self) self->provider_.changeIsListView();
    }, bar);
    switch_->setObjectName(QStringLiteral("otPlanCalendarSwitch"));
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new SubHeader2(range_, switch_, bar));
    auto* header = new SubHeader(bar, this);
    header->setObjectName(QStringLiteral("otPlanCalendarHeader"));
    column->addWidget(header);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("otPlanCalendarPages"));
    list_ = new OtPlanSurgeryList(provider_, pages_);
    pages_->addWidget(list_);
    // Holds both the "not found" notice and the calendar. The calendar isn't made here:
    // renderCalendar creates it the first time there are theatres to show.
    calendarHost_ = new QWidget(pages_);
    calendarHost_->setObjectName(QStringLiteral("otPlanCalendarHost"));
    auto* hostLayout = new QVBoxLayout(calendarHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    notFound_ = new AppNotfound(translate("No_surgery_found"), calendarHost_);
    notFound_->setObjectName(QStringLiteral("otPlanCalendarNotFound"));
    hostLayout->addWidget(notFound_);
    pages_->addWidget(calendarHost_);
    column->addWidget(pages_, 1);

    // Connected once the pages exist, since render uses them straight away; the call below shows
    // the provider's starting state.
    connect(&provider_, &OTPlanCalendarProvider::changed, this, &OTPlanCalendarScreen::render);
    render();
}

// Members are destroyed before the QWidget base deletes its children, so left to Qt the list would
// outlive provider_ while still referring to it. Disconnecting first keeps a late signal from
// running render on half-removed views.
OTPlanCalendarScreen::~OTPlanCalendarScreen() {
    // The views' callbacks reach the holder: they go while it is still there.
    disconnect(&provider_, nullptr, this, nullptr);
    calendar_ = nullptr;
    list_ = nullptr;
    // Direct children are enough, as each one deletes its own descendants. A recursive list would
    // go on to delete pointers already freed with their parents.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void OTPlanCalendarScreen::render() {
    // The label names the view a press leads to, not the one on screen: the list shows
    // "View_calendar".
    switch_->setText(translate(provider_.isListView() ? "View_calendar" : "View_list"));
    // The new text can have another width, so the layout is told to ask for the size hint again.
    switch_->updateGeometry();
    if (provider_.isListView()) {
        pages_->setCurrentWidget(list_);
        list_->render();
    } else {
        pages_->setCurrentWidget(calendarHost_);
        renderCalendar();
    }
    // Comes last because renderCalendar may have just created the calendar, which needs its height
    // limit.
    applyHeights();
}

void OTPlanCalendarScreen::renderCalendar() {
    const bool hasTheatres = !provider_.theatres().empty();
    notFound_->setVisible(!hasTheatres);
    if (!hasTheatres) {
        // Hidden and kept rather than deleted, so that it can be rebuilt in place later.
        if (calendar_) calendar_->hide();
        return;
    }
    const int version = provider_.slotsVersion();
    // builtSlots_ is the version the calendar was last built from. A change that leaves the slots
    // alone keeps the existing widgets, and with them the user's scroll position.
    if (calendar_ && version == builtSlots_) return;
    builtSlots_ = version;

    CalendarLayoutData data;
    data.startHour = 0;
    data.endHour = 23;
    for (const std::string& name : provider_.headers()) data.headers.push_back(CalendarHeader{QString::fromStdString(name), {}});
    for (const std::string& label : provider_.rowLabels()) data.rowLabels.push_back(QString::fromStdString(label));
    data.style.cellHeight = kRowHeight;
    data.style.color = theme::current().card;
    data.style.borderRadius = 8;
    data.style.border = CalendarBorder{theme::current().border, 1};
    const QPointer<OTPlanCalendarScreen> self(this);
    for (const OtSurgeryBlock& block : provider_.blocks()) {
        CalendarSlot slot;
        slot.duration = block.height;
        slot.position = CalendarDateTimeModel{block.column, block.row, block.offset};
        slot.isAvailable = true;
        // Copied out of the block because the factory below is stored with the slot and may run
        // after the provider has replaced its blocks. The shared pointer keeps the surgery alive
        // for the widget.
        const auto surgery = block.surgery;
        const int minutes = block.minutes;
        slot.child = [self, surgery, minutes](QWidget* parent) -> QWidget* {
            return new OtCalendarSlot(surgery, minutes, [self](OtCalendarSlot* tapped) {
                if (self) self->tapBlock(tapped);
            }, parent);
        };
        data.items.push_back(std::move(slot));
    }
    // Free cells have no widgets of their own, so painting them and resolving presses on them are
    // both routed back to the screen.
    data.paintCells = [self](QPainter& painter, const QRect& exposed, const CalendarConfig& config) {
        if (self) self->paintCells(painter, exposed, config);
    };
    data.onGridPress = [self](QPoint at, QPoint, const CalendarConfig&) {
        if (self) self->pressGrid(at);
    };
    // An existing calendar gets the new data; the first build creates one and adds it to the
    // host's layout, which otherwise holds just the notice.
    if (calendar_) {
        calendar_->rebuild(std::move(data));
        calendar_->show();
    } else {
        calendar_ = new CalendarLayout(std::move(data), calendarHost_);
        calendarHost_->layout()->addWidget(calendar_);
    }
    // A day opens at its first surgery (08:00 without one) rather than at midnight.
    if (!provider_.rows().singleDay) return;
    // Row 8 is the latest row the grid opens at: a first surgery in row 6 opens it at 6, while one
    // in row 10 still opens it at 8. Blocks with a negative row are left out, as there is nothing
    // to scroll to above the grid.
    int firstRow = 8;
    for (const OtSurgeryBlock& block : provider_.blocks())
        if (block.row >= 0) firstRow = std::min(firstRow, block.row);
    const QPointer<QScrollArea> grid = calendar_->gridArea();
    const int top = firstRow * kRowHeight;
    // Deferred to the next turn of the event loop because a scroll bar clamps its value to the
    // current range, which may not be right until the new content is laid out. The calendar as
    // context drops the call if it is destroyed, and the guarded pointer covers a grid area
    // replaced on its own.
    QTimer::singleShot(0, calendar_, [grid, top] {
        if (grid) grid->verticalScrollBar()->setValue(top);
    });
}

// Gives the cell's place in the grid's coordinates, from the same cellBox the painting uses, so a
// menu opens where the cell was drawn. Empty until a calendar exists.
QRect OTPlanCalendarScreen::cellRect(const OtEmptyCell& cell) const {
    if (!calendar_) return {};
    return HIS_LOCAL::cellBox(cell, calendar_->provider().config());
}

// Paints the free cells that touch the exposed rectangle. It relies on cells being sorted by
// column, then row, then part of the row, with the same number of parts in each row, because it
// computes positions in the vector instead of searching it.
void paintOtEmptyCells(QPainter& painter, const QRect& exposed, const CalendarConfig& config,
                       const std::vector<OtEmptyCell>& cells, const OtCalendarRows& rows, std::size_t theatreCount) {
    // The cell sizes are divisors below, so a grid without a size yet has to stop here.
    if (cells.empty() || config.cellWidth <= 0 || config.cellHeight <= 0) return;
    const QColor fill = QColor::fromRgba(theme::theatre::emptyCell);
    const QColor rule = theme::current().border;
    const int perRow = OtCalendarModel::cellsPerRow(rows);
    const int columns = static_cast<int>(theatreCount);
    const int rowCount = static_cast<int>(rows.labels.size());
    // Pixel edges become column and row numbers, held within the grid. With columns 200 wide, an
    // exposed span from 250 to 520 gives columns 1 to 2. The clamp on rows matters most: a row
    // past the last would compute an index belonging to the next column.
    const int firstColumn = std::max(0, exposed.left() / config.cellWidth);
    const int lastColumn = std::min(columns - 1, exposed.right() / config.cellWidth);
    const int firstRow = std::max(0, exposed.top() / config.cellHeight);
    const int lastRow = std::min(rowCount - 1, exposed.bottom() / config.cellHeight);
    // Only the cells of the exposed part: a month of ten theatres holds thousands.
    for (int c = firstColumn; c <= lastColumn; ++c)
        for (int r = firstRow; r <= lastRow; ++r)
            for (int k = 0; k < perRow; ++k) {
                // With 24 rows of 2 parts, column 1, row 3, part 1 is at (1 * 24 + 3) * 2 + 1 =
                // 55.
                const std::size_t index =
                    (static_cast<std::size_t>(c) * static_cast<std::size_t>(rowCount) + static_cast<std::size_t>(r)) *
                        static_cast<std::size_t>(perRow) + static_cast<std::size_t>(k);
                // The index grows with each step of the three loops, so once it is past the end no
                // later cell can exist either.
                if (index >= cells.size()) return;
                const OtEmptyCell& cell = cells[index];
                const QRect box = HIS_LOCAL::cellBox(cell, config);
                // The row range is coarse: in a tall row, some parts may lie wholly outside the
                // exposed strip.
                if (!box.intersects(exposed)) continue;
                painter.fillRect(box, fill);
                // The rule covers the last pixel row of the box, so it has to follow the fill.
                if (cell.bottomBorder) painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), rule);
            }
}

void OTPlanCalendarScreen::paintCells(QPainter& painter, const QRect& exposed, const CalendarConfig& config) const {
    paintOtEmptyCells(painter, exposed, config, provider_.emptyCells(), provider_.rows(), provider_.theatres().size());
}

// Finds the free cell under a press and opens its menu. The position becomes a column, a row and a
// sixtieth of that row: with cells 200 by 80, the point (450, 190) is column 2, row 2, and the 30
// pixels left over give 30 * 60 / 80 = 22, rounded down. A press where the provider has no free
// cell does nothing.
void OTPlanCalendarScreen::pressGrid(QPoint at) {
    if (!calendar_ || !calendar_->surface()) return;
    const CalendarConfig& config = calendar_->provider().config();
    // Negative positions are refused because integer division rounds towards zero, which would put
    // -5 in column 0.
    if (config.cellWidth <= 0 || config.cellHeight <= 0 || at.x() < 0 || at.y() < 0) return;
    const int column = at.x() / config.cellWidth;
    const int row = at.y() / config.cellHeight;
    const int sixtieth = (at.y() - row * config.cellHeight) * 60 / config.cellHeight;
    const OtEmptyCell* found = provider_.emptyCellAt(column, row, sixtieth);
    if (!found) return;
    // A copy, since the menu answers later and the provider may have rebuilt its cells by then.
    const OtEmptyCell cell = *found;
    std::vector<DropdownItem> items;
    // The entry is offered while the provider carries a surgery to plan whose status is "QUEUED";
    // otherwise the list of items stays empty.
    const auto& carried = provider_.planSurgery();
    if (carried && carried->status == "QUEUED")
        items.emplace_back(translate(HIS_LOCAL::kAddToSchedule), QString::fromLatin1(HIS_LOCAL::kAddToSchedule), QString());
    QWidget* surface = calendar_->surface();
    // The menu opens a little inside the cell, 1 pixel right and 10 down from its corner, turned
    // into screen coordinates.
    const QPoint anchor = surface->mapToGlobal(cellRect(cell).topLeft() + QPoint(1, 10));
    const QPointer<OTPlanCalendarScreen> self(this);
    ContextMenuPort::current().open(surface, items, anchor, [self, cell](const QString& value) {
        if (self && value == QLatin1String(HIS_LOCAL::kAddToSchedule)) (void)self->planFromCell(cell);
    });
}

// The cell comes by value because a coroutine can outlive its caller's variables. If the provider
// refuses the placement, no dialog opens. It asks openPlan to reload, so that the grid is searched
// again after saving.
QCoro::Task<void> OTPlanCalendarScreen::planFromCell(OtEmptyCell cell) {
    if (!provider_.placePlanSurgery(cell)) co_return;
    co_await openPlan(provider_.planSurgery(), DialogType::edit, true);
}

// Just surgeries with status "PLANNED" get a menu; a tap on another block, or on one without a
// surgery, is ignored.
void OTPlanCalendarScreen::tapBlock(OtCalendarSlot* slot) {
    if (!slot || !slot->surgery() || slot->surgery()->status != "PLANNED") return;
    std::vector<DropdownItem> items;
    for (const char* key : {HIS_LOCAL::kEdit, HIS_LOCAL::kView})
        items.emplace_back(translate(key), QString::fromLatin1(key), QString());
    const QPointer<OTPlanCalendarScreen> self(this);
    // The callback keeps the surgery and not the slot, because a rebuild can delete the slot while
    // the menu is open.
    const SurgeryPtr surgery = slot->surgery();
    ContextMenuPort::current().open(slot, items, slot->mapToGlobal(QPoint(1, 10)), [self, surgery](const QString& value) {
        if (!self) return;
        const DialogType mode = value == QLatin1String(HIS_LOCAL::kView) ? DialogType::view : DialogType::edit;
        (void)self->openPlan(surgery, mode, false);
    });
}

// Opens the plan dialog and waits for it to close; a null surgery ends at once. The reload flag
// matters when the dialog reports back: planFromCell passes true and gets a new search, tapBlock
// passes false and gets just the success message. The callback tests the screen first, since it
// may be gone by then.
QCoro::Task<void> OTPlanCalendarScreen::openPlan(SurgeryPtr surgery, DialogType mode, bool reload) {
    if (!surgery) co_return;
    const QPointer<OTPlanCalendarScreen> self(this);
    auto* dialog = new OtSurgeryAddPlanDialog(this, std::move(surgery), [self, reload](const Surgery&) {
        if (!self) return;
        if (reload) (void)self->provider_.searchSurgeries();
        (void)Ports::popup().success(QStringLiteral("Successfully_updated"));
    }, mode);
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

// Both heights derive from the window rather than from this widget, less a fixed margin, with
// floors of 200 and 160 for small windows. The calendar gets a maximum and may be shorter, while
// the table gets exactly this height. Either view may be null, so each is tested.
void OTPlanCalendarScreen::applyHeights() {
    const QWidget* shown = window();
    const int height = shown ? shown->height() : this->height();
    // Never taller than the window allows; less when the page has less room.
    if (calendar_) calendar_->setMaximumHeight(std::max(200, height - kCalendarMargin));
    if (list_ && list_->table()) list_->table()->setFixedHeight(std::max(160, height - kListMargin));
}

void OTPlanCalendarScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeights();
}

// Heights set during construction may rest on a different window, as the screen can be placed in
// its final one afterwards, so they are worked out again on showing.
void OTPlanCalendarScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeights();
}

} // namespace his

#include "moc_ot_plan_calendar_screen.cpp"
