/*
 * Shows a ward's bed bookings and lets the user add one. IPDBedBook owns a provider whose changed
 * signal leads to render(), which refreshes the view switch and room tabs and has content_ rebuilt
 * as a calendar or a table from the provider's current data. In the calendar, the header, bed
 * labels, day strips and booking cards share one grid of row heights and day widths. A right-click
 * on a strip leads through its menu to BedBookDialog; when that closes with true, the beds are
 * searched again, and the provider's next change redraws the view.
 */
#include "ui/inpatient/ipd_bed_book.h"

#include <utility>

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/store/color_tables.h"
#include "core/store/option_lists.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/bed_board_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using namespace bed_book;

// Turns the model's UTF-8 strings into Qt's; an empty string stays empty.
QString text(const std::string& value) { return QString::fromStdString(value); }

// Weekdays count from 1, so 6 and 7 are the weekend. The caller passes local time, because the
// same instant can fall on another weekday in another zone.
bool weekend(const DateTime& day) { return day.weekday() >= 6; }

// A cell's top, right and bottom edges.
void drawCellEdges(QPainter& p, const QRect& cell) {
    // The left edge is left out because the preceding cell draws its right edge directly beside
    // it; a fourth line would double the border between days.
    p.setPen(QColor::fromRgba(theme::bedBoard::bookBorder));
    p.drawLine(cell.topLeft(), cell.topRight());
    p.drawLine(cell.topRight(), cell.bottomRight());
    p.drawLine(cell.bottomLeft(), cell.bottomRight());
}

// The menu deletes itself on closing, so callers hold it only through a QPointer, which then falls
// back to null. Tooltips have to be switched on because QMenu doesn't show those of its actions by
// default; the card's disabled actions rely on them.
QMenu* bookMenu(QWidget* owner) {
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    return menu;
}

// The bed labels of the left column, one 30-px row each.
class BedLabels : public QWidget {
public:
    BedLabels(std::vector<QString> labels, QWidget* parent) : QWidget(parent), labels_(std::move(labels)) {
        setObjectName(QStringLiteral("bedBookBedLabels"));
        // The height follows from the number of labels, so label i lines up with strip i of the
        // calendar body: with rows of 30 px, label 4 starts at y = 120.
        setFixedSize(kBedColumnWidth, static_cast<int>(labels_.size()) * kRowHeight);
    }
    const std::vector<QString>& labels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setFont(theme::fontFor(t, t.bodySmall));
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            const QRect cell(0, static_cast<int>(i) * kRowHeight, kBedColumnWidth, kRowHeight);
            p.setPen(t.border);
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // the rectangle is shrunk by one to keep its right and bottom lines inside the cell.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(t.text);
            const QRect inner = cell.adjusted(6, 0, -6, 0);
            // The text is cut to the padded width, 12 px less than the column, so a long label
            // ends in an ellipsis and doesn't run into the border.
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(labels_[i], Qt::ElideRight, inner.width()));
        }
    }

private:
    std::vector<QString> labels_;
};

// There is no default case, so the compiler can warn when a new tone is added without a colour.
// "other" leaves the switch and shares the final return with a value outside the enum.
std::uint32_t bookingFill(bed_book::BookingTone tone) {
    switch (tone) {
    case BookingTone::pending: return theme::bedBoard::pendingBooking;
    case BookingTone::cancelled: return theme::bedBoard::cancelledBooking;
    case BookingTone::occupied: return theme::bedBoard::occupiedBooking;
    case BookingTone::other: break;
    }
    return theme::bedBoard::otherBooking;
}

// Describes the dialog's three fields from the provider's present values, so a form built again
// shows what the provider holds at that moment. The ids are the provider's own constants:
// updatedValues() receives the form's values under them, so both sides must keep using the same
// ones.
FormDescriptions bookFields(const BedBookDialogProvider& p) {
    using P = BedBookDialogProvider;
    // The length of stay may be absent; the field then starts with an empty text.
    const std::optional<QString> los = p.initialLos();
    return {
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Patient")},
                               {"hint", translate("Patient")},
                               {"id", P::patientField},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchPatient(std::move(text));
                                })},
                               {"value", p.patientName()},
                               {"isEnabled", true},
                               {"asyncWidgetChild", SuggestionLineBuilder([](const QString& value, const QString& typed) -> QWidget* {
                                    return new AsyncPatientListTile(value, typed);
                                })}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("Start_date")},
                               {"value", p.dayText()},
                               {"isEnabled", p.mode() != DialogType::edit},
                               {"id", P::startField}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("LOS")},
                               {"format", QStringLiteral("numbers")},
                               {"id", P::losField},
                               {"value", los.value_or(QString())}}),
    };
}

// The bed's latest booking (the list's "slot"), or null.
const BedPatientAssignmentMap* latest(const BedWithSlots& row) { return row.bookings.empty() ? nullptr : &row.bookings.front(); }

// Adapts a reader of one booking to a column over a whole bed row. A bed without bookings gives an
// empty optional and the reader isn't called, so readers may take the booking as present. The
// reader must itself return an optional string, as both branches need the same type.
template <class F> auto slotField(F read) {
    return [read](const BedWithSlots& row) {
        const BedPatientAssignmentMap* slot = latest(row);
        return slot ? read(*slot) : std::optional<std::string>();
    };
}

// Describes the list view's columns. Dates and patient come from the bed's latest booking through
// slotField(), while code and status come from the bed itself and are therefore filled for a bed
// without bookings too.
TableColumns bookColumns() {
    using K = EnumTableColumnType;
    using R = BedWithSlots;
    // Passes a missing date on as an empty optional, so toDateString() is called only on a date
    // that exists.
    auto day = [](const std::optional<DateTime>& at) { return at ? std::optional(at->toDateString()) : std::nullopt; };
    // The status column is made apart from the others because its colours and labels must be set
    // before it is moved into the list.
    AppTableColumnMeta status = recordColumn<R>("bed/status", "Status", [](const R& r) { return r.bed.status; }, K::status);
    status.colors = bedStatusColor();
    status.labels = statusMap();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {2, recordColumn<R>("bed/code", "Bed", [](const R& r) { return bedLabel(r.bed); })},
        {3, recordColumn<R>("startDate", "Start_date", slotField([day](const BedPatientAssignmentMap& s) { return day(s.startDatetime); }))},
        {4, recordColumn<R>("endDate", "End_date", slotField([day](const BedPatientAssignmentMap& s) { return day(s.endDateTime); }))},
        {5, recordColumn<R>("patient/fullName", "Patient", slotField([](const BedPatientAssignmentMap& s) {
             return s.patient ? std::optional(s.patient->fullName()) : std::nullopt;
         }))},
        {6, recordColumn<R>("reason", "Reason", [](const R&) { return std::optional<std::string>(); })},
        {7, std::move(status)},
    };
}

} // namespace HIS_LOCAL
} // namespace

// Shared by the strips' and the cards' menus so both open with the same offset: a pointer at (640,
// 300) gives (440, 300).
QPoint bedBookMenuPoint(QPoint pointer) { return QPoint(pointer.x() - 200, pointer.y()); }

// The absence of a bed is what makes the row a header: it decides the object name, the height, the
// font and whether a menu opens. The size is fixed from the day count, so 14 days of 70 px give
// 980 px, and header and strips made from the same days line up.
CalendarSlots::CalendarSlots(std::vector<DateTime> days, std::optional<Bed> bed, OnBook onBook, QWidget* parent)
    : QWidget(parent), days_(std::move(days)), bed_(std::move(bed)), onBook_(std::move(onBook)) {
    // The member bed_ is tested here and below, not the parameter, which has already been moved
    // from.
    setObjectName(bed_ ? QStringLiteral("bedBookRowSlots") : QStringLiteral("bedBookDayHeader"));
    setFixedSize(static_cast<int>(days_.size()) * bed_book::kDayWidth, bed_ ? bed_book::kRowHeight : bed_book::kHeaderHeight);
}

QString CalendarSlots::dayText(const DateTime& day) {
    const DateTime local = day.toLocal();
    // Both numbers are padded to two digits: 5 March gives "03.05".
    const QString date = QStringLiteral("%1.%2").arg(local.month(), 2, 10, QChar('0')).arg(local.day(), 2, 10, QChar('0'));
    // Weekdays start at 1 and the key list at 0, so a Wednesday (3) reads entry 2 and a Sunday (7)
    // entry 6. The name is translated on each call, and as the header calls this while painting, a
    // repaint picks up the current language.
    return date + QStringLiteral("\n ") + translate(shortWeekdayKeys()[static_cast<std::size_t>(local.weekday() - 1) % 7]);
}

// Null before the first menu and again once a closed menu has deleted itself.
QMenu* CalendarSlots::menu() const { return menu_; }

// Paints header and bed rows alike; only the font and the day text differ. The layers depend on
// their order: surface, weekend tint, edges, then text, since each fill covers what was drawn
// before it.
void CalendarSlots::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setFont(theme::fontFor(t, isHeader() ? t.titleSmall : t.bodySmall));
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const QRect cell(static_cast<int>(d) * bed_book::kDayWidth, 0, bed_book::kDayWidth, height());
        p.fillRect(cell, t.surface);
        // The day is taken to local time as in dayText(), so the tint and the printed weekday
        // can't disagree near midnight.
        if (HIS_LOCAL::weekend(days_[d].toLocal())) p.fillRect(cell, QColor::fromRgba(theme::bedBoard::weekendDay));
        HIS_LOCAL::drawCellEdges(p, cell);
        if (isHeader()) {
            p.setPen(t.text);
            p.drawText(cell, Qt::AlignCenter, dayText(days_[d]));
        }
    }
}

void CalendarSlots::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons keep the default handling of QWidget, which passes the event on to the parent.
    if (event->button() != Qt::RightButton) return QWidget::mouseReleaseEvent(event);
    openMenu(event->position().toPoint(), event->globalPosition().toPoint());
}

// Depending on the platform, one right-click can bring this event as well as the button release.
// Both end in openMenu(), whose test for a visible menu keeps the second from opening another.
void CalendarSlots::contextMenuEvent(QContextMenuEvent* event) { openMenu(event->pos(), event->globalPos()); }

void CalendarSlots::openMenu(QPoint local, QPoint global) {
    // The header row has no bed to book: it offers nothing. One menu for a press and its release.
    if (!bed_ || (menu_ && menu_->isVisible())) return;
    // The cell under the pointer follows from the fixed day width: x = 150 gives 150 / 70 = 2, the
    // third day.
    const int at = local.x() / bed_book::kDayWidth;
    // The widget that was pressed keeps the mouse until the release, so the point can lie beyond
    // the last day: with 14 days, x = 980 gives 14, which is refused before it is used as an
    // index.
    if (at < 0 || at >= static_cast<int>(days_.size())) return;
    const DateTime day = days_[static_cast<std::size_t>(at)];
    QMenu* menu = HIS_LOCAL::bookMenu(this);
    menu->setObjectName(QStringLiteral("bedBookMenu"));
    QAction* book = menu->addAction(translate("Book"));
    // The untranslated key is kept as data, so the action can be recognised whatever the language
    // of its label.
    book->setData(QStringLiteral("Book"));
    // popup() returns at once and the choice comes later, so the handler carries its own copy of
    // the day and reaches the row through a guarded pointer. An empty onBook_ is tolerated and
    // makes the choice do nothing.
    QPointer<CalendarSlots> self(this);
    connect(book, &QAction::triggered, this, [self, day] {
        if (self && self->onBook_) self->onBook_(*self->bed_, day);
    });
    // Stored before the menu is shown, so that a second event of the same click finds it in the
    // test at the top.
    menu_ = menu;
    menu->popup(bedBookMenuPoint(global));
}

// Takes all it needs from the booking here and keeps no reference to it, so the card doesn't
// depend on the provider's list afterwards. The width comes from the caller, who has worked out
// the booking's place in the window.
SlotPatientCard::SlotPatientCard(const BedPatientAssignmentMap& booking, int width, QWidget* parent)
    : QWidget(parent), tone_(bed_book::bookingTone(booking.status)) {
    setObjectName(QStringLiteral("slotPatientCard"));
    setProperty("bookingId", HIS_LOCAL::text(booking.id.value_or("")));
    const std::string name = booking.patient ? booking.patient->fullName() : std::string();
    // The day count needs both ends of the stay; if either is missing, the card counts one day.
    const int days = booking.startDatetime && booking.endDateTime ? bed_book::slotDays(*booking.startDatetime, *booking.endDateTime) : 1;
    text_ = HIS_LOCAL::text(bed_book::slotText(name, days));
    // The painted text may be cut short on a narrow card, so the tooltip gives the full name.
    // Without a patient it is empty.
    setToolTip(HIS_LOCAL::text(name));
    // The height leaves kCardTop free above and below; buildCalendar() moves the card down by the
    // same amount, which centres it in its row.
    setFixedSize(width, bed_book::kRowHeight - 2 * bed_book::kCardTop);
}

QMenu* SlotPatientCard::menu() const { return menu_; }

void SlotPatientCard::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(theme::bedBoard::bookBorder), 1));
    p.setBrush(QColor::fromRgba(HIS_LOCAL::bookingFill(tone_)));
    // A one-pixel pen is centred on its path, so the half-pixel inset places the line on whole
    // pixels and inside the widget; without it the smoothed outline would blur and be clipped at
    // the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The text colour has to be chosen along with the fill: "other" has a text colour of its own,
    // the remaining tones share one.
    p.setPen(QColor::fromRgba(tone_ == bed_book::BookingTone::other ? theme::bedBoard::onOtherBooking : theme::bedBoard::onBooking));
    p.setFont(theme::fontFor(t, t.labelSmall));
    const QRect inner = rect().adjusted(4, 0, -4, 0);
    p.drawText(inner, Qt::AlignCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, inner.width()));
}

// Cards and strips are siblings under the same body, so a right-click on a card doesn't reach the
// strip beneath it and "Book" isn't offered there.
void SlotPatientCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return QWidget::mouseReleaseEvent(event);
    openMenu(event->globalPosition().toPoint());
}

void SlotPatientCard::contextMenuEvent(QContextMenuEvent* event) { openMenu(event->globalPos()); }

void SlotPatientCard::openMenu(QPoint global) {
    if (menu_ && menu_->isVisible()) return;
    // The server has no way yet to confirm, change or cancel a booking.
    QMenu* menu = HIS_LOCAL::bookMenu(this);
    menu->setObjectName(QStringLiteral("slotPatientMenu"));
    // The entries are disabled and have no handler; the tooltip tells why. Each keeps its
    // untranslated key as data, like the strips' "Book".
    for (const char* key : {"Confirm", "Edit", "Cancel"}) {
        QAction* action = menu->addAction(translate(key));
        action->setData(QString::fromLatin1(key));
        action->setEnabled(false);
        action->setToolTip(translate("Not_available"));
    }
    menu_ = menu;
    menu->popup(bedBookMenuPoint(global));
}

// Sets up the form, the two buttons and the link to the provider. The order matters: the form host
// reads provider_ from the start, and render() uses both form_ and book_, so it is connected and
// first called only when these exist.
BedBookDialog::BedBookDialog(QWidget* parent, DialogType mode, std::optional<BedPatientAssignmentMap> booking, Bed bed,
                             DateTime day)
    : DivavEduvAlertDialog(parent, translate("Book")), provider_(std::move(booking), mode, std::move(bed), day) {
    setObjectName(QStringLiteral("bedBookDialog"));
    setBodyWidthFactor(1.0 / 1.9);
    form_ = new RebuildHost([this](QWidget* host) { return buildForm(host); }, provider_.formKey(), body());
    form_->setObjectName(QStringLiteral("bedBookFormHost"));
    addChild(form_);
    // The form's height is known once it has its width: the body takes it in then.
    connect(form_, &RebuildHost::rebuilt, this, [this] { fitBodyToContent(); });
    // Runs once control is back in the event loop. It also covers a form the host may have built
    // before the connection above existed, whose signal would have gone unheard.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_.clear(); });
    clear_->setObjectName(QStringLiteral("bedBookClear"));
    // The mode changes only the label; in either case the button runs book().
    book_ = new AppSolidButton(translate(mode == DialogType::edit ? "Save" : "Book"), [this] { return book(); });
    book_->setObjectName(QStringLiteral("bedBookButton"));
    setActions({clear_, book_});
    connect(&provider_, &BedBookDialogProvider::changed, this, &BedBookDialog::render);
    render();
}

// Called by the form host whenever it needs its content. Each edit goes straight to the provider
// through onChanged, so the provider and not the form is the source for validate() and save().
QWidget* BedBookDialog::buildForm(QWidget* parent) {
    auto* form = new AppFormGenerator(HIS_LOCAL::bookFields(provider_),
                                      {.columnCount = 3,
                                       .required = false,
                                       .onChanged = [this](const FormValueMap& values) { provider_.updatedValues(values); }},
                                      parent);
    form->setObjectName(QStringLiteral("bedBookForm"));
    return form;
}

// Looked up on each call because a rebuild replaces the form; don't keep the pointer. It is null
// while the host has no child.
AppFormGenerator* BedBookDialog::form() const { return form_ ? qobject_cast<AppFormGenerator*>(form_->child()) : nullptr; }

// Runs on each change of the provider. The form host gets the provider's form key as its revision,
// while the button and the loading state follow isSaving(), so a running save can't be started
// again from the button.
void BedBookDialog::render() {
    form_->setRevision(provider_.formKey());
    book_->setButtonEnabled(!provider_.isSaving());
    setLoading(provider_.isSaving());
}

QCoro::Task<void> BedBookDialog::book() {
    // A second call during a save ends here, so one booking isn't sent twice even when the call
    // doesn't come from the button.
    if (provider_.isSaving()) co_return;
    // Edits the form still holds back must reach the provider before validate() and save() read
    // it.
    if (AppFormGenerator* f = form()) f->flush();
    if (!provider_.validate()) {
        Ports::popup().info(QStringLiteral("Please_fill_all_fields"));
        co_return;
    }
    // The dialog can be destroyed while the reply is awaited, so no member may be touched after
    // the wait until self has been tested.
    QPointer<BedBookDialog> self(this);
    const auto reply = co_await provider_.save();
    if (!self) co_return;
    if (reply.isSuccess) {
        // Only a success closes the dialog, with true as the sign to search again. After an error
        // it stays open with the entered values, so the user can correct them and retry.
        leave(QVariant(true));
        (void)Ports::popup().success(QStringLiteral("Successfully_booked"));
    } else {
        (void)Ports::popup().error(replyMessageOr(reply, QString()));
    }
}

// The result may be empty as well as true or false; IPDBedBook::book() treats an empty one as
// nothing stored.
QCoro::Task<std::optional<bool>> BedBookDialog::open(QWidget* parent, DialogType mode, std::optional<BedPatientAssignmentMap> booking,
                                                     Bed bed, DateTime day) {
    return showModalBool(new BedBookDialog(parent, mode, std::move(booking), std::move(bed), day));
}

BedRoomTabBar::BedRoomTabBar(std::function<void(std::string)> onChange, QWidget* parent)
    : QTabBar(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("bedRoomTabBar"));
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    // tabBarClicked comes only from a user's click, unlike currentChanged, which adding tabs and
    // setCurrentIndex() would also raise. Filling the bar therefore doesn't call onChange_.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click beside the tabs reports index -1, which the range test drops.
        if (index >= 0 && index < static_cast<int>(ids_.size()) && onChange_) onChange_(ids_[static_cast<std::size_t>(index)]);
    });
}

void BedRoomTabBar::setRooms(const std::vector<Location>& rooms) {
    // render() calls this on every change, often with the same rooms. An empty list doesn't count
    // as the first one, so calls made before the rooms are loaded leave the bar ready to be
    // filled.
    if (made_ || rooms.empty()) return;
    made_ = true;
    for (const Location& room : rooms) {
        addTab(QString::fromStdString(room.name.value_or("")));
        // One id is added per tab, an empty one where the room has none, so a tab's index remains
        // valid as an index into ids_.
        ids_.push_back(room.id.value_or(""));
    }
    setCurrentIndex(0);
}

// Builds the fixed frame once: the bar with period and view switch, the room tabs and the host for
// the changing content. The controls only call the provider; what they alter on screen comes back
// through its changed signal.
IPDBedBook::IPDBedBook(std::optional<Location> ward, QWidget* parent) : QWidget(parent), provider_(std::move(ward)) {
    setObjectName(QStringLiteral("ipdBedBook"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    auto* bar = new QWidget(card);
    bar->setObjectName(QStringLiteral("bedBookBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* period = new AppSimpleCalendar(provider_.startDate(), std::nullopt, [this](const DateTime& start, const DateTime& end) {
        provider_.onChangeDateRange(start, end);
    }, bar);
    period->setObjectName(QStringLiteral("bedBookPeriod"));
    row->addWidget(period);
    row->addStretch(1);
    // Starts without a label; render() at the end of the constructor supplies it.
    switch_ = new AppOutlinedButton(QString(), [this] { provider_.changeIsListView(); }, bar);
    switch_->setObjectName(QStringLiteral("bedBookViewSwitch"));
    switch_->setFixedSize(200, 35);
    row->addWidget(switch_);
    card->setChild(bar);
    column->addWidget(card);

    roomTabs_ = new BedRoomTabBar([this](std::string roomId) { provider_.onChangeRoom(std::move(roomId)); }, this);
    column->addWidget(roomTabs_);

    // The host starts at revision 0 and render() passes 1 and upwards, so even the first call
    // brings a new number.
    content_ = new RebuildHost([this](QWidget* parent) { return buildContent(parent); }, 0, this);
    column->addWidget(content_, 1);

    connect(&provider_, &IPDBedBookProvider::changed, this, &IPDBedBook::render);
    render();
}

IPDBedBook::~IPDBedBook() {
    // The table's callbacks reach the holder: the content goes first.
    delete content_;
    // Qt would delete the child widgets only in the QWidget destructor, after provider_ is gone,
    // hence the early delete. The null pointer then makes render(), calendar() and table() stop
    // short if they are still called.
    content_ = nullptr;
}

void IPDBedBook::render() {
    if (!content_) return;
    // The label names the view a click leads to, not the one now shown.
    switch_->setText(translate(provider_.isListView() ? "View_calendar" : "View_list"));
    roomTabs_->setRooms(provider_.rooms());
    roomTabs_->setVisible(!provider_.rooms().empty());
    // The revision goes up on every change, not only on a change of view, because new bookings or
    // days need new widgets too.
    content_->setRevision(++revision_);
}

// In list view the content is a card, so the cast fails and the result is null.
FrozenGridView* IPDBedBook::calendar() const { return content_ ? qobject_cast<FrozenGridView*>(content_->child()) : nullptr; }

// The table sits inside its card, so it is searched for among the descendants of the content.
AppTable* IPDBedBook::table() const {
    return content_ && content_->child() ? content_->child()->findChild<AppTable*>() : nullptr;
}

// Bed and day are taken by value because the coroutine outlives the call: the strip that reported
// them may be replaced by a rebuild while the dialog is open. The dialog's parent is the window
// for the same reason, not a widget of the content.
QCoro::Task<void> IPDBedBook::book(Bed bed, DateTime day) {
    QPointer<IPDBedBook> self(this);
    const std::optional<bool> stored = co_await BedBookDialog::open(window(), DialogType::create, std::nullopt, std::move(bed), day);
    if (self && stored.value_or(false)) co_await provider_.searchBeds();
}

QWidget* IPDBedBook::buildContent(QWidget* parent) { return provider_.isListView() ? buildTable(parent) : buildCalendar(parent); }

// Lays out the calendar by plain arithmetic: row r starts at r * kRowHeight and day d at d *
// kDayWidth. Labels, strips and cards all go through the same rows in the same order, which is
// what keeps a booking on its bed.
QWidget* IPDBedBook::buildCalendar(QWidget* parent) {
    using namespace bed_book;
    auto* view = new FrozenGridView(kBedColumnWidth, kHeaderHeight, parent);
    const auto& rows = provider_.bedsWithSlots();
    const std::vector<DateTime>& days = provider_.days();
    const int dayCount = static_cast<int>(days.size());
    std::vector<QString> labels;
    for (const BedWithSlots& row : rows) labels.push_back(HIS_LOCAL::text(bedLabel(row.bed)));
    // Without a bed and a callback this becomes the header row.
    auto* header = new CalendarSlots(days, std::nullopt, {}, view->headerHost());
    auto* left = new HIS_LOCAL::BedLabels(std::move(labels), view->leftHost());
    auto* body = new QWidget(view->bodyHost());
    body->setObjectName(QStringLiteral("bedBookDays"));
    body->setFixedSize(dayCount * kDayWidth, static_cast<int>(rows.size()) * kRowHeight);
    const DateTime windowStart = provider_.startDate();
    // Starts the coroutine without waiting for it, as the strip's callback can't wait; book()
    // guards itself against the widget going away.
    auto onBook = [this](const Bed& bed, const DateTime& day) { (void)book(bed, day); };
    // Widgets made later lie above their earlier siblings, so the strips are made before the cards
    // that must cover them.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto* strip = new CalendarSlots(days, rows[r].bed, onBook, body);
        strip->move(0, static_cast<int>(r) * kRowHeight);
    }
    // The cards over the strips; a later booking of the row lies on top.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const BedPatientAssignmentMap& booking : rows[r].bookings) {
            const std::optional<SlotPlace> place = placeSlot(booking, windowStart);
            // A booking for which placeSlot() gives no place gets no card.
            if (!place) continue;
            auto* card = new SlotPatientCard(booking, place->width, body);
            card->setProperty("slotX", place->x);
            // placeSlot() counts x from the calendar's left edge, bed column included, while the
            // body begins after that column. A booking at kBedColumnWidth + 140 thus lands at 140,
            // the start of the third day. In the third row, y is 60 + kCardTop.
            card->move(place->x - kBedColumnWidth, static_cast<int>(r) * kRowHeight + kCardTop);
        }
    }
    view->setParts(header, left, body);
    view->setProperty("calendarWidth", calendarWidth(dayCount));
    return view;
}

// Makes a new table description and new rows from the provider's present data at each rebuild;
// nothing is carried over from the previous table.
QWidget* IPDBedBook::buildTable(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = "ipd_bed_book";
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showPagination = true;
    meta->showSearch = false;
    meta->showSummary = false;
    TableRows rows;
    for (const BedWithSlots& row : provider_.bedsWithSlots()) rows.push_back(TableRow::of(row));
    // The rows are already in memory, so the table gets its pages from this list and not from a
    // request.
    meta->fetch = localPageSource(std::move(rows));
    meta->columns = HIS_LOCAL::bookColumns();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("bedBookTableCard"));
    auto* table = new AppTable(meta, {}, card);
    table->setObjectName(QStringLiteral("bedBookTable"));
    // Read once, at building time. When loading ends, the provider's change leads to render() and
    // to a new table with the new state.
    table->setLoading(provider_.isLoading());
    card->setChild(table);
    return card;
}

} // namespace his

#include "moc_ipd_bed_book.cpp"
