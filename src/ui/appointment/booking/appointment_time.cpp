/*
 * Builds the day strip, the tab pages and the summaries, and keeps them in step with one
 * AppointmentTimeState, which holds the choices. Taps on a day, slot, room or queue number are
 * handed to the state and change no widget directly. When the state emits changed, render() reads
 * it again and redraws the strip, both pages and the summaries. TabsWidget gets the pages as
 * builder callbacks, so a page may not exist yet when a change arrives: its render method then
 * returns early, and its builder ends by rendering once to catch up.
 */
#include "ui/appointment/booking/appointment_time.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/calendar/app_linear_calendar.h"
#include "ui/common/flow_layout.h"
#include "ui/common/tabs_widget.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The tab area keeps this height whatever its content, so long slot or queue lists have to scroll
// inside their page.
constexpr int kTabsHeight = 250;
constexpr int kChipGap = 8;

// Starts hidden; renderSlots() and renderQueue() show it from the state's loading flags.
AppLoadingAnimation* spinner(const char* name, QWidget* parent) {
    auto* shown = new AppLoadingAnimation(24, 24, parent);
    shown->setObjectName(QString::fromLatin1(name));
    shown->hide();
    return shown;
}

} // namespace HIS_LOCAL
} // namespace

// The kind is fixed for the chip's life, so a changed choice needs a new chip. The kind sets only
// looks and cursor here; renderQueue() is what disables a taken chip.
QueueNumberChip::QueueNumberChip(QString text, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setObjectName(QStringLiteral("queueNumberChip"));
    setText(std::move(text));
    setFixedSize(45, 42);
    if (kind_ != Kind::taken) setCursor(Qt::PointingHandCursor);
    // Colours and corner radius are read during painting, so a theme change needs just the new
    // font and a repaint. The size is fixed, so no new layout is requested.
    theme::follow(this, [this] {
        const auto& t = theme::current();
        setFont(theme::fontFor(t, t.bodySmall));
        update();
    });
}

QColor QueueNumberChip::background() const {
    namespace palette = theme::appointment;
    switch (kind_) {
    case Kind::taken: return QColor::fromRgba(palette::queueTakenFill);
    case Kind::chosen: return QColor::fromRgba(palette::queueChosenFill);
    // Leaves the switch for the return below, which gives the function a value on every path.
    case Kind::free: break;
    }
    return QColor::fromRgba(palette::queueFreeFill);
}

QColor QueueNumberChip::foreground() const {
    namespace palette = theme::appointment;
    switch (kind_) {
    case Kind::taken: return QColor::fromRgba(palette::queueTakenText);
    case Kind::chosen: return QColor::fromRgba(palette::onQueueChosen);
    case Kind::free: break;
    }
    return QColor::fromRgba(palette::queueFreeText);
}

// The fill is drawn without a pen so that the box has no outline; the pen is set afterwards
// because the text needs it.
void QueueNumberChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    const int radius = theme::current().radius.lg;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(foreground());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Held in a QPointer, so this also reads as null once the grid has been destroyed.
AppointmentTimeSlots* AppointmentTime::slotGrid() const { return grid_; }

AppLoadingAnimation* AppointmentTime::slotSpinner() const { return slotSpinner_; }

// The strip, the tabs and the summary layout must exist before render() runs, since it uses the
// strip without a null check.
AppointmentTime::AppointmentTime(AppointmentTimeState::Options options, bool showService, QWidget* parent)
    : QWidget(parent), state_(std::move(options)), showService_(showService) {
    setObjectName(QStringLiteral("appointmentTime"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    column->addWidget(new AppDivider(1, this));
    calendar_ = new AppLinearCalendar(state_.date(), [this](const DateTime& day) { state_.onSelectedDate(day); }, this);
    column->addWidget(calendar_);

    std::vector<TabPage> pages;
    if (state_.options().showSlot)
        pages.push_back({QStringLiteral("Slot"), [this](QWidget* holder) { return buildSlotPage(holder); }});
    // The queue's index depends on what was added before it: 1 after the slot page, 0 when it is
    // alone, and -1 when there is no queue page.
    if (state_.options().showQueue) {
        queueTab_ = int(pages.size());
        pages.push_back({QStringLiteral("Queue"), [this](QWidget* holder) { return buildQueuePage(holder); }});
    }
    tabs_ = new TabsWidget(std::move(pages), this);
    tabs_->setObjectName(QStringLiteral("appointmentTimeTabs"));
    tabs_->setFixedHeight(HIS_LOCAL::kTabsHeight);
    column->addWidget(tabs_);
    connect(tabs_, &TabsWidget::currentChanged, this, &AppointmentTime::onTabChanged);

    summaries_ = new QVBoxLayout;
    column->addLayout(summaries_);
    column->addStretch(1);

    // Connected before start(), so that changes it causes are drawn. The render() in between shows
    // the initial state.
    connect(&state_, &AppointmentTimeState::changed, this, &AppointmentTime::render);
    render();
    state_.start();
}

// Redraws nothing itself; the summaries follow when the state emits changed.
void AppointmentTime::setOwner(AppointmentTimeOwner owner) { state_.setOwner(std::move(owner)); }

// Without a queue page queueTab_ is -1, and an index of -1 from an empty tab widget would match
// it; the first test rules that out.
void AppointmentTime::onTabChanged(int index) { state_.setQueueVisible(queueTab_ >= 0 && index == queueTab_); }

// The grid starts empty and is filled by renderSlots() at the end, because the state may have
// loaded its slots before this page was built.
QWidget* AppointmentTime::buildSlotPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("appointmentTimeSlotPage"));
    auto* column = new QVBoxLayout(page);
    slotSpinner_ = HIS_LOCAL::spinner("slotSpinner", page);
    column->addWidget(slotSpinner_, 0, Qt::AlignHCenter);
    auto* box = new QFrame(page);
    box->setObjectName(QStringLiteral("appointmentTimeSlotBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* inBox = new QVBoxLayout(box);
    AppointmentTimeSlots::Options look;
    look.spacing = HIS_LOCAL::kChipGap;
    look.runSpacing = HIS_LOCAL::kChipGap;
    look.centred = true;
    look.onTap = [this](const AppointmentSlot& slot) { state_.onSelectedSlot(slot); };
    grid_ = new AppointmentTimeSlots({}, std::move(look), std::nullopt, box);
    inBox->addWidget(grid_);
    column->addWidget(box, 1);
    renderSlots();
    return page;
}

// The room list, spinner and chip layout must all be in place before renderQueue(), which tests
// only rooms_ and then uses the others unchecked.
QWidget* AppointmentTime::buildQueuePage(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("appointmentTimeQueuePage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(content);
    queueSpinner_ = HIS_LOCAL::spinner("queueSpinner", content);
    column->addWidget(queueSpinner_, 0, Qt::AlignHCenter);
    AppDropdown::Options look;
    look.hideLabel = true;
    look.hintText = translate("Search_room");
    look.width = 240;
    rooms_ = new AppDropdown({}, [this](const std::optional<QString>& value) { state_.onChangeRoom(value); },
                             std::move(look), nullptr, content);
    rooms_->setObjectName(QStringLiteral("queueRoomDropdown"));
    column->addWidget(rooms_);
    auto* title = new QLabel(translate("Queue"), content);
    title->setObjectName(QStringLiteral("queueTitle"));
    column->addWidget(title);
    chipBox_ = new QWidget(content);
    chipBox_->setObjectName(QStringLiteral("queueChips"));
    chipFlow_ = new FlowLayout(chipBox_, HIS_LOCAL::kChipGap, HIS_LOCAL::kChipGap);
    column->addWidget(chipBox_);
    column->addStretch(1);
    // QScrollArea expects the content to have its layout before it is set, so this comes after the
    // column is filled.
    scroll->setWidget(content);
    renderQueue();
    return scroll;
}

// Walks the layout rather than the children of chipBox_: chips replaced by renderQueue() stay
// children until their deferred deletion but have already left the layout. The order is taken
// numbers first, then the "+N" chip.
std::vector<QueueNumberChip*> AppointmentTime::queueChips() const {
    std::vector<QueueNumberChip*> chips;
    if (!chipFlow_) return chips;
    for (int i = 0; i < chipFlow_->count(); ++i)
        if (auto* chip = qobject_cast<QueueNumberChip*>(chipFlow_->itemAt(i)->widget())) chips.push_back(chip);
    return chips;
}

void AppointmentTime::render() {
    calendar_->sync(state_.date());
    renderSlots();
    renderQueue();
    renderSummaries();
}

void AppointmentTime::renderSlots() {
    // The builder makes the spinner before the grid, so a grid that exists implies a spinner to
    // use below.
    if (!grid_) return;
    slotSpinner_->setVisible(state_.slotsLoading());
    std::optional<std::string> selected;
    if (state_.selectedSlot()) selected = state_.selectedSlot()->id.value_or("");
    grid_->setSlots(state_.daySlots(), selected);
}

void AppointmentTime::renderQueue() {
    if (!rooms_) return;
    queueSpinner_->setVisible(state_.entriesLoading());
    std::vector<DropdownItem> items;
    for (const QueueRoom& room : state_.rooms())
        items.emplace_back(QString::fromStdString(room.name.value_or("")), queueRoomValue(room));
    // The items are replaced before the value is set, and both use queueRoomValue(), so the
    // selected room can be matched to its entry.
    rooms_->setItems(std::move(items));
    rooms_->setCallerValue(state_.selectedRoom() ? std::optional<QString>(queueRoomValue(*state_.selectedRoom()))
                                                 : std::nullopt);
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget goes through deleteLater() because this rebuild may be running inside that chip's
    // own clicked signal.
    while (QLayoutItem* item = chipFlow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Only the number of entries counts: three entries give the disabled chips 1, 2 and 3,
    // whatever the entries contain.
    const int taken = int(state_.queueEntries().size());
    for (int number = 1; number <= taken; ++number) {
        auto* chip = new QueueNumberChip(QString::number(number), QueueNumberChip::Kind::taken, chipBox_);
        chip->setEnabled(false);
        chipFlow_->addWidget(chip);
    }
    // No chip is added when the state offers no next number. With next at 4 the chip reads "+4",
    // and it is drawn as chosen when queueNumber() is also 4.
    if (const std::optional<int> next = state_.nextQueueNumber()) {
        const auto kind = state_.queueNumber() == next ? QueueNumberChip::Kind::chosen : QueueNumberChip::Kind::free;
        auto* chip = new QueueNumberChip(QStringLiteral("+") + QString::number(*next), kind, chipBox_);
        connect(chip, &QAbstractButton::clicked, this, [this] { state_.onSelectedQueuePriority(); });
        chipFlow_->addWidget(chip);
    }
}

void AppointmentTime::renderSummaries() {
    // Deleting a widget takes it out of its layout and clears the QPointer. If the conditions
    // below then fail, the accessors return null and the next delete does nothing.
    delete deviceInfo_;
    delete serviceInfo_;
    const auto& slot = state_.selectedSlot();
    const auto& owner = state_.owner();
    if (slot && owner.equipment) {
        deviceInfo_ = new SelectedDeviceInfo(owner.equipment, Qt::AlignCenter, std::nullopt, this);
        summaries_->addWidget(deviceInfo_, 0, Qt::AlignHCenter);
    }
    // The device line needs only a slot and equipment; this one also needs a practitioner, the
    // constructor's flag and a service on the slot itself.
    if (slot && owner.practitioner && showService_ && slot->service) {
        SelectedServiceInfo::Options look;
        look.icon = QStringLiteral("assets/svg/appointments/mri.svg");
        look.service = slot->service;
        serviceInfo_ = new SelectedServiceInfo(std::move(look), this);
        summaries_->addWidget(serviceInfo_);
    }
}

} // namespace his

#include "moc_appointment_time.cpp"
