/*
 * Lays out a physiotherapy plan as two rows that scroll sideways: one card per day with the
 * appointments placed on it, and one slot grid per day under the service tabs. The callbacks of
 * the slots, tabs and cancel buttons only call the provider; its changed signal then runs
 * render(), which hands the new entries and chosen times back to the cards. Cards and grids are
 * matched by day index, so both are built from the same list of days. Without a plan there is no
 * provider and none of these widgets exist.
 */
#include "ui/day_service/physio_therapy_appointment_screen.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/app/ui_ports.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/sideways_scroll.h"
#include "ui/theme/physio_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 16;
constexpr int kRadius = 8;
constexpr int kSlotSize = 40;

QString formatted(const DateTime& value, const char* pattern) {
    return QString::fromStdString(DateTimeFormatting::formatPattern(value, pattern));
}

// A service without a name gives an empty text, so its row still appears with its cancel button.
QString nameOf(const Service& service) { return QString::fromStdString(service.name.value_or(std::string())); }

// The card and border of the day and slot boxes.
void paintBox(QWidget* box) {
    // The theme is read at each paint, so a changed theme shows with the next repaint; fonts are
    // set once, when a widget is made.
    const auto& t = theme::current();
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel border whole: on a box 240 wide the path runs from
    // 0.5 to 239.5, and the pen, half a pixel to each side, covers 0 to 240. Without it the outer
    // half of the line would be clipped.
    path.addRoundedRect(QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, t.card);
    painter.setPen(QPen(t.cardBorder, 1));
    painter.drawPath(path);
}

QLabel* heading(const char* key, const char* name, QWidget* parent) {
    return dashboardLabel(translate(key), name, {14, 700, 0}, parent, &theme::Tokens::heading);
}

AppIconButton* cancelButton(std::function<void()> onPressed, QWidget* parent) {
    AppIconButton::Options options;
    options.iconSize = 14;
    options.width = 22;
    options.height = 22;
    options.colorRole = &theme::Tokens::danger;
    auto* button = new AppIconButton(Glyph::clear, std::move(onPressed), options, parent);
    button->setObjectName(QStringLiteral("physioRemoveEntry"));
    return button;
}

// A service's name on one line that gives way to the buttons beside it; the whole name in its
// tooltip.
QLabel* serviceLabel(const QString& name, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(name, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setToolTip(name);
    // With the Ignored policy the layout disregards the text's width, so a long name is cut off
    // instead of pushing the row wider than its fixed-width card.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    label->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    return label;
}

// Empties a layout for a refill. Each item is taken out first, then its widget and the item itself
// are deleted, since a layout item does not own its widget. The widgets die at once, not through
// deleteLater(), so this must not run inside a signal handler of one of them.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// A vertical list of fixed height inside a box; its rows go into the returned layout.
QVBoxLayout* fixedList(QVBoxLayout* column, int height, const char* name, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    // The card shows through the list.
    scroll->viewport()->setAutoFillBackground(false);
    // The rows' parent. Callers get only the layout back and reach this widget through its
    // parentWidget().
    auto* inner = new QWidget(scroll->viewport());
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    // The scroll area stretches the inner widget to the height of the view; top alignment keeps a
    // few rows together there instead of spreading them out.
    list->setAlignment(Qt::AlignTop);
    // The layout has to be on the inner widget before this call, as QScrollArea requires; rows may
    // be added later.
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget turned it on
    column->addWidget(scroll);
    return list;
}

} // namespace HIS_LOCAL
} // namespace

Separator::Separator(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("physioSeparator"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Separator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::current().border);
}

ListTileTime::ListTileTime(const DateTime& time, const QString& serviceName, std::function<void()> onRemove,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("listTileTime"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    row->addWidget(new TimeSlot(HIS_LOCAL::formatted(time, "HH:mm"), QString(), {}, this));
    // The name has the row's only stretch, so the cancel button stays at the right edge whatever
    // the name's length.
    row->addWidget(HIS_LOCAL::serviceLabel(serviceName, "listTileTimeService", this), 1);
    row->addWidget(HIS_LOCAL::cancelButton(std::move(onRemove), this));
}

// Builds the fixed frame of the card once; only the rows of the two lists change later. fill()
// comes last because it writes into timeList_ and queueList_, which must both be set by then.
ListTileDay::ListTileDay(const DateTime& date, const QString& title, std::vector<TherapyDemoModel> entries,
                         std::function<void(int entryIndex)> onRemove, QWidget* parent)
    : QFrame(parent), entries_(std::move(entries)), onRemove_(std::move(onRemove)) {
    setObjectName(QStringLiteral("listTileDay"));
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(dashboardLabel(title, "listTileDayTitle", {16, 700, 0}, this));
    column->addWidget(dashboardLabel(HIS_LOCAL::formatted(date, "yyyy/MM/dd"), "listTileDayDate", {12, 500, 0}, this,
                                     &theme::Tokens::mutedText));
    column->addWidget(new Separator(this));
    column->addWidget(HIS_LOCAL::heading("By_time", "listTileDayByTime", this));
    column->addWidget(new Separator(this));
    timeList_ = HIS_LOCAL::fixedList(column, kTimeListHeight, "listTileDayTimes", this);
    column->addWidget(new Separator(this));
    column->addWidget(HIS_LOCAL::heading("By_queue", "listTileDayByQueue", this));
    column->addWidget(new Separator(this));
    queueList_ = HIS_LOCAL::fixedList(column, kQueueListHeight, "listTileDayQueues", this);
    column->addStretch(1);
    fill();
}

// Replaces the whole day and rebuilds both lists, deleting the old rows with their buttons. It
// does not call onRemove_, so the screen can call it in answer to a removal without starting
// another.
void ListTileDay::setEntries(std::vector<TherapyDemoModel> entries) {
    entries_ = std::move(entries);
    fill();
}

QStringList ListTileDay::timeLines() const { return timeLines_; }

QStringList ListTileDay::queueLines() const { return queueLines_; }

void ListTileDay::paintEvent(QPaintEvent*) { HIS_LOCAL::paintBox(this); }

// Goes over the entries twice, once for each list. An entry with both a time and a queue appears
// in both lists, and one with neither appears in none but still counts in the positions handed to
// onRemove_. The string lists are filled in step with the rows.
void ListTileDay::fill() {
    HIS_LOCAL::clearLayout(timeList_);
    HIS_LOCAL::clearLayout(queueList_);
    timeLines_.clear();
    queueLines_.clear();
    QWidget* timeHost = timeList_->parentWidget();
    QWidget* queueHost = queueList_->parentWidget();
    for (const TherapyDemoModel& entry : entries_) {
        if (!entry.time) continue;
        // The string list doubles as the test for a first row, so it must be appended to after
        // this check: three timed entries give three rows and two separators.
        if (!timeLines_.isEmpty()) timeList_->addWidget(new Separator(timeHost));
        const QString name = HIS_LOCAL::nameOf(entry.service);
        // The lambda holds its own copy of the entry; a reference into entries_ would dangle once
        // setEntries() replaces the vector.
        timeList_->addWidget(new ListTileTime(*entry.time, name, [this, entry] { remove(entry); }, timeHost));
        timeLines_ << HIS_LOCAL::formatted(*entry.time, "HH:mm") + QLatin1Char(' ') + name;
    }
    for (const TherapyDemoModel& entry : entries_) {
        if (!entry.queue) continue;
        if (!queueLines_.isEmpty()) queueList_->addWidget(new Separator(queueHost));
        const QString name = HIS_LOCAL::nameOf(entry.service);
        const QString queue = QString::fromStdString(*entry.queue);
        auto* line = new QWidget(queueHost);
        line->setObjectName(QStringLiteral("listTileQueue"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(6);
        row->addWidget(HIS_LOCAL::cancelButton([this, entry] { remove(entry); }, line));
        row->addWidget(HIS_LOCAL::serviceLabel(name, "listTileQueueService", line), 1);
        // The dark chip with the queue text.
        auto* chip = new PhysioTherapySlot(true, queue, line);
        // The chip reuses the slot button for its look only. It is disabled so that it takes no
        // clicks, and its painting ignores the enabled state, so it does not turn grey. The fixed
        // policy replaces the Ignored one set by the slot's constructor; beside the stretching
        // label the chip would otherwise get no width of its own.
        chip->setObjectName(QStringLiteral("listTileQueueChip"));
        chip->setEnabled(false);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(chip);
        queueList_->addWidget(line);
        queueLines_ << name + QLatin1Char(' ') + queue;
    }
}

// Turns the pressed row back into a position among all entries of the day, not among the rows of
// one list. With a queued entry A followed by timed entries B and C, all of different services,
// the button of C reports 2 although C is the second timed row.
void ListTileDay::remove(const TherapyDemoModel& entry) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TherapyDemoModel& held) {
        return held.service.id == entry.service.id;
    });
    // An entry no longer held, or a card made without a callback, makes the press do nothing.
    if (it == entries_.end() || !onRemove_) return;
    // The removal rebuilds this card's lines, the pressed button among them: after the press.
    const int index = int(it - entries_.begin());
    // The card is the context of the queued call, so the call is dropped if the card is destroyed
    // before the event loop gets to it. The index is fixed at the press and refers to the entries
    // as they were then.
    QMetaObject::invokeMethod(
        this, [this, index] { onRemove_(index); }, Qt::QueuedConnection);
}

PhysioTherapySlot::PhysioTherapySlot(bool marked, const QString& text, QWidget* parent)
    : QAbstractButton(parent), marked_(marked) {
    setObjectName(QStringLiteral("physioTherapySlot"));
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    // The four slots of a grid row share its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PhysioTherapySlot::setMarked(bool marked) {
    // An unchanged state asks for no repaint, which matters as mark() calls this for each slot of
    // a grid.
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

// At least a 40-pixel square, wider if the text needs it: a text 20 pixels wide gives 40, one of
// 50 gives 62. The grid ignores the width and uses the height; the queue chip, with its fixed
// policy, uses both.
QSize PhysioTherapySlot::sizeHint() const {
    const int width = std::max(HIS_LOCAL::kSlotSize, fontMetrics().horizontalAdvance(text()) + 12);
    return {width, HIS_LOCAL::kSlotSize};
}

// Draws the whole button, with no separate look for hover, press, focus or disabled.
void PhysioTherapySlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // fromRgba() keeps the alpha of the palette value, which the QColor constructor taking a QRgb
    // would drop.
    const QColor fill = QColor::fromRgba(marked_ ? theme::physio::slotMarked : theme::physio::slotFree);
    const QColor ink = QColor::fromRgba(marked_ ? theme::physio::onSlotMarked : theme::physio::onSlotFree);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    painter.fillPath(path, fill);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Creates the slots once; later changes only mark or unmark them. A tap does not mark its slot
// here: it is reported through onTap, and the mark follows when the owner calls setChosen().
PhysioTherapyAppointmentQueueListTile::PhysioTherapyAppointmentQueueListTile(
    const DateTime& date, const QString& title, int count, QStringList reserved, const QString& chosen,
    std::function<void(const QString&)> onTap, QWidget* parent)
    : QFrame(parent), date_(date), reserved_(std::move(reserved)), chosen_(chosen), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("physioTherapyQueueListTile"));
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(dashboardLabel(title, "queueListTileTitle", {16, 700, 0}, this));
    column->addWidget(dashboardLabel(HIS_LOCAL::formatted(date_, "yyyy//MM/dd"), "queueListTileDate", {12, 500, 0}, this,
                                     &theme::Tokens::mutedText));
    column->addWidget(new Separator(this));
    // The grid is usually taller than its card, so it scrolls. The 30 slots the screen asks for
    // make 8 rows, which at 40 pixels each with 7 gaps of 4 need 348 pixels, while the whole card
    // is 280 high.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("queueListTileSlots"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll->viewport());
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int k = 0; k < count; ++k) {
        // Slot 4 starts 4 * 20 * 60 = 4800 seconds after the date: a day starting at 09:00 labels
        // it 10:20 and puts it first in the second row. The factor is widened to 64 bits before
        // the multiplication.
        const DateTime at = date_.addSeconds(std::int64_t(k) * kSlotMinutes * 60);
        auto* slot = new PhysioTherapySlot(false, HIS_LOCAL::formatted(at, "HH:mm"), inner);
        connect(slot, &QAbstractButton::clicked, this, [this, slot, at] {
            // Marked slots stay enabled and are refused here. The state is read at the tap, not
            // when the grid is made, so a slot marked later is refused too.
            if (slot->isMarked() || !onTap_) return;
            const auto onTap = onTap_;  // the callback may rebuild this tile
            onTap(QString::fromStdString(at.toPlainString()));
        });
        grid->addWidget(slot, k / kPerRow, k % kPerRow);
        slots_.push_back(slot);
    }
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // The first marking needs all slots in place, and runs here because they were all made
    // unmarked.
    mark();
}

// Replaces the earlier choice, so a day has one chosen text at a time: going from "09:20" to
// "10:00" clears the first unless it is also reserved.
void PhysioTherapyAppointmentQueueListTile::setChosen(const QString& chosen) {
    chosen_ = chosen;
    mark();
}

void PhysioTherapyAppointmentQueueListTile::paintEvent(QPaintEvent*) { HIS_LOCAL::paintBox(this); }

// Recomputes the state of each slot from reserved_ and chosen_, so nothing has to be unmarked by
// hand before a change.
void PhysioTherapyAppointmentQueueListTile::mark() {
    for (PhysioTherapySlot* slot : slots_) {
        // Slots are compared by their "HH:mm" text, without the date. That is unambiguous while
        // the grid covers less than a day; from 72 slots of 20 minutes on, the labels would start
        // to repeat.
        const bool marked = reserved_.contains(slot->text()) || slot->text() == chosen_;
        slot->setMarked(marked);
        slot->setCursor(marked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
}

PhysioTherapyServiceTabBar::PhysioTherapyServiceTabBar(std::function<void(const std::string& id)> onTap,
                                                       const std::vector<Service>& services, QWidget* parent)
    : QTabBar(parent) {
    setObjectName(QStringLiteral("physioTherapyServiceTabBar"));
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(true);
    for (const Service& service : services) {
        addTab(HIS_LOCAL::nameOf(service));
        // ids_ runs parallel to the tabs, one id for each tab in the same order; a service without
        // an id still adds an empty one to keep the positions aligned. Adding, removing or moving
        // tabs elsewhere would break the lookups below.
        ids_.push_back(service.id.value_or(std::string()));
    }
    if (count() > 0) setCurrentIndex(0);
    // tabBarClicked comes from the mouse only, so setting the current tab in code never reaches
    // onTap.
    connect(this, &QTabBar::tabBarClicked, this, [this, onTap = std::move(onTap)](int index) {
        // Qt reports -1 for a press beside the tabs.
        if (index < 0 || index >= int(ids_.size()) || !onTap) return;
        onTap(ids_[std::size_t(index)]);
    });
}

void PhysioTherapyServiceTabBar::select(const std::string& id) {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return;
    // Keeps currentChanged from being emitted, so a tab shown in answer to the provider does not
    // look like a new choice to a listener.
    const QSignalBlocker quiet(this);
    setCurrentIndex(int(it - ids_.begin()));
}

PhysioTherapyAppointmentScreen::PhysioTherapyAppointmentScreen(std::optional<PhysioTherapyModelDemoModel> plan,
                                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("physioTherapyAppointmentScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // On this path provider_, save_ and serviceTabs_ stay null and the card lists empty; users of
    // the accessors have to allow for that.
    if (!plan) {
        outer->addWidget(new AppNotfound(translate("Page_could_not_be_opened"), this));
        return;
    }
    // Has to exist before build(), which reads the plan, days and chosen times from it.
    provider_ = std::make_unique<PhysioTherapyAppointmentProvider>(std::move(*plan));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("physioTherapyAppointmentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("physioTherapyAppointmentContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    column->setSpacing(12);
    build(column, content);
    column->addStretch(1);
    scroll->setWidget(content);
    // Connected after build(), so render() never meets half-built rows. No first render() is
    // needed, as build() gives the cards their starting entries and times.
    connect(provider_.get(), &PhysioTherapyAppointmentProvider::changed, this, [this] { render(); });
}

// provider_ is destroyed before the child widgets, which the QWidget base deletes afterwards, so
// nothing may call the provider while those widgets are being torn down.
PhysioTherapyAppointmentScreen::~PhysioTherapyAppointmentScreen() = default;

// Makes an empty row and returns its scroll area for the column; the layout for the cards comes
// back through `row`, and that layout's parentWidget() is the parent the cards need.
QScrollArea* PhysioTherapyAppointmentScreen::sidewaysRow(const char* name, int height, QWidget* parent,
                                                         QHBoxLayout** row) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markScrollsSideways(scroll);
    // The bar is always shown, so its height is added to that of the cards: a 650-pixel day card
    // gets 650 plus the bar plus 4. With the card height alone the bar would cut off the bottom of
    // the cards.
    scroll->setFixedHeight(height + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    auto* inner = new QWidget(scroll->viewport());
    *row = new QHBoxLayout(inner);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(HIS_LOCAL::kGap);
    scroll->setWidget(inner);
    return scroll;
}

// Builds the page from top to bottom and fills dayCards_ and slotCards_ in day order. The
// callbacks capture the zero-based day index by value, while the titles count from one, so index 0
// is "Day 1".
void PhysioTherapyAppointmentScreen::build(QVBoxLayout* column, QWidget* content) {
    PhysioTherapyAppointmentProvider& planner = *provider_;
    const PhysioTherapyModelDemoModel& plan = planner.plan();

    auto* top = new QHBoxLayout;
    top->setSpacing(HIS_LOCAL::kGap);
    auto* card = new SimpleProfileCard(plan.patient, {}, content);
    card->setObjectName(QStringLiteral("physioTherapyProfileCard"));
    top->addWidget(card, 1);
    // Leaving the screen runs after the press, not inside the button's own handler.
    save_ = new AppSolidButton(
        translate("Save"),
        []() -> QCoro::Task<void> {
            // The application, not the screen, is the context of the timer, so the call still runs
            // if the screen is gone by then. That works because save() is static and the lambda
            // captures nothing.
            QTimer::singleShot(0, QCoreApplication::instance(), [] { save(); });
            co_return;
        },
        content);
    save_->setObjectName(QStringLiteral("physioTherapyAppointmentSave"));
    save_->setFixedHeight(55);
    top->addWidget(save_, 0, Qt::AlignVCenter);
    column->addLayout(top);

    column->addWidget(HIS_LOCAL::heading("Patient_time", "physioTherapyPatientTime", content));
    QHBoxLayout* days = nullptr;
    column->addWidget(sidewaysRow("physioTherapyDays", ListTileDay::kHeight, content, &days));
    QWidget* dayHost = days->parentWidget();
    for (int i = 0; i < int(planner.days().size()); ++i) {
        const QString title = QStringLiteral("Day %1").arg(i + 1);
        auto* day = new ListTileDay(planner.dayDate(i), title, planner.days()[std::size_t(i)].entries,
                                    [this, i](int entry) { provider_->removeSlotItem(i, entry); }, dayHost);
        days->addWidget(day);
        dayCards_.push_back(day);
    }
    days->addStretch(1);

    column->addWidget(HIS_LOCAL::heading("Appointment_time", "physioTherapyAppointmentTime", content));
    // The tab bar wants plain services, so they are taken out of the plan's models in plan order,
    // which becomes the tab order.
    std::vector<Service> services;
    for (const PhysioTherapyServiceModel& service : plan.services) services.push_back(service.service);
    serviceTabs_ = new PhysioTherapyServiceTabBar([this](const std::string& id) { provider_->onChangeService(id); },
                                                  services, content);
    column->addWidget(serviceTabs_, 0, Qt::AlignLeft);
    QHBoxLayout* grids = nullptr;
    column->addWidget(sidewaysRow("physioTherapySlotGrids", PhysioTherapyAppointmentQueueListTile::kHeight, content,
                                  &grids));
    QWidget* gridHost = grids->parentWidget();
    for (int i = 0; i < int(planner.days().size()); ++i) {
        const QString title = QStringLiteral("Day %1").arg(i + 1);
        // Thirty slots of 20 minutes cover ten hours from the day's date, the last one starting 9
        // hours 40 minutes after it.
        auto* grid = new PhysioTherapyAppointmentQueueListTile(
            planner.dayDate(i), title, kSlotCount, QStringList{QStringLiteral("10")},
            QString::fromStdString(planner.chosenTime(i)),
            [this, i](const QString& text) { provider_->onChangeSlot(i, text.toStdString(), true); }, gridHost);
        grids->addWidget(grid);
        slotCards_.push_back(grid);
    }
    grids->addStretch(1);
}

// Brings the widgets in line with the provider after any change. All days are refreshed, since one
// chosen slot can place entries on several days.
void PhysioTherapyAppointmentScreen::render() {
    serviceTabs_->select(provider_->selectedServiceId());
    // One index serves both card lists and the provider's days, so the provider must keep at least
    // as many days as it had when build() ran.
    for (int i = 0; i < int(dayCards_.size()); ++i) {
        dayCards_[std::size_t(i)]->setEntries(provider_->days()[std::size_t(i)].entries);
        slotCards_[std::size_t(i)]->setChosen(QString::fromStdString(provider_->chosenTime(i)));
    }
}

// Static, so it can run without a screen. Without current providers the navigation is skipped and
// the message still appears.
void PhysioTherapyAppointmentScreen::save() {
    // Going to the list may close this screen: nothing of it is touched afterwards.
    if (AppProviders* providers = AppProviders::current()) providers->app().router().go(QString::fromLatin1(kListPath));
    Ports::popup().info(QStringLiteral("Kept_on_this_screen_only"));
}

} // namespace his

#include "moc_physio_therapy_appointment_screen.cpp"
