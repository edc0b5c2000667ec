/*
 * Shows the open emergency cases as tiles and, once one is chosen, its details beneath them. One
 * provider holds the cases, the selection and the loading flags, and each change it signals runs
 * render, which updates the tiles, the details area and the list's height in that order. Clicks do
 * not touch the widgets directly: closing the details only changes the provider's selection, and
 * the two dialogs end in a reload through it. The dialogs are coroutines the screen may not
 * outlive, so they check a QPointer to it after each wait.
 */
#include "ui/emergency/emergency_queue_screen.h"

#include <set>
#include <string>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialog_key.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/emergency/emergency_details_screen.h"
#include "ui/emergency/emergency_patient_list_tile.h"
#include "ui/emergency/emergency_register_drawer.h"
#include "ui/theme/emergency_queue_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::emergency_queue;

} // namespace HIS_LOCAL
} // namespace

EmergencyQueueScreen::EmergencyQueueScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emergencyQueueScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.md, t.space.md, t.space.md, t.space.md);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addStretch(1);
    quickRegister_ = new AppSolidButton(translate("Quick_registration"),
                                        [this]() -> QCoro::Task<void> { co_await showQuickRegister(); }, bar);
    quickRegister_->setObjectName(QStringLiteral("emergencyQuickRegister"));
    quickRegister_->setColor(QColor::fromRgba(HIS_LOCAL::palette::action));
    barRow->addWidget(quickRegister_);
    auto* card = new AppCard(bar, QString(), nullptr, theme::cardPadding(), this);
    column->addWidget(card);

    busy_ = new AppLoadingAnimation(32, 32, this);
    busy_->setObjectName(QStringLiteral("emergencyQueueBusy"));
    column->addWidget(busy_, 0, Qt::AlignHCenter);
    // Stands in for the busy animation while nothing loads: render shows exactly one of the two,
    // so the tiles keep some distance from the card above.
    gap_ = new QWidget(this);
    gap_->setFixedHeight(8);
    column->addWidget(gap_);

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("emergencyQueueList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    // The tiles take the list's width; the name gives way first.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tiles = new QWidget(list_->viewport());
    tileColumn_ = new QVBoxLayout(tiles);
    tileColumn_->setContentsMargins(0, 0, 0, 0);
    tileColumn_->setSpacing(4);
    // This stretch stays the last item and pushes the tiles to the top; renderTiles relies on it
    // when it works out where to insert.
    tileColumn_->addStretch(1);
    list_->setWidget(tiles);
    column->addWidget(list_, 1);
    list_->setMinimumHeight(0);
    growMax_ = new QPropertyAnimation(list_, "maximumHeight", this);
    growMax_->setDuration(kAnimationMs);

    tabRow_ = new QWidget(this);
    tabRow_->setObjectName(QStringLiteral("emergencyDetailsTabRow"));
    auto* tabLine = new QHBoxLayout(tabRow_);
    tabLine->setContentsMargins(0, t.space.sm, 0, 0);
    tabs_ = new QTabBar(tabRow_);
    tabs_->setObjectName(QStringLiteral("emergencyDetailsTabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    tabs_->addTab(translate("Details"));
    tabs_->addTab(QStringLiteral("Orders"));
    tabs_->addTab(translate("Emr"));
    tabs_->addTab(translate("Nursing"));
    tabLine->addWidget(tabs_, 1, Qt::AlignLeft);
    ticketSpinner_ = new AppLoadingAnimation(20, 20, tabRow_);
    ticketSpinner_->setObjectName(QStringLiteral("emergencyTicketSpinner"));
    tabLine->addWidget(ticketSpinner_);
    // Only the selection is cleared here. Hiding this row and dropping the details is left to
    // renderSelection, so every way of deselecting ends the same.
    close_ = new AppIconButton(Glyph::clear, [this] { provider_.selectTriage(std::nullopt); }, tabRow_);
    close_->setObjectName(QStringLiteral("emergencyDetailsClose"));
    tabLine->addWidget(close_);
    column->addWidget(tabRow_);

    detailsHost_ = new QWidget(this);
    auto* detailsHost = detailsHost_;
    // The details take the height left; what they hold scrolls inside them and never grows the window.
    detailsHost->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    detailsSlot_ = new QVBoxLayout(detailsHost);
    detailsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(detailsHost, 1);

    connect(&provider_, &EmergencyPatientListProvider::changed, this, &EmergencyQueueScreen::render);
    // Without application providers the screen works but receives no handed-over patients. The
    // callback holds a QPointer because it may be called when the screen is gone, and it does not
    // wait for the booking it starts.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<EmergencyQueueScreen> self(this);
        handOver_ = new HandOverWatcher(providers->app(), kPath,
                                        [self](std::vector<Patient> patients) {
                                            if (self) (void)self->showCreateAppointment(std::move(patients));
                                        },
                                        this);
    }
    render();
    resizeList(false);
}

std::vector<EmergencyPatientListTile*> EmergencyQueueScreen::tiles() const { return tiles_; }

// In a window 900 high the list heads for 150 with a case chosen (900 / 6) and for 700 without one
// (900 - 200). A window lower than 200 gives 0 instead of a negative height, which Qt would not
// accept as a maximum.
int EmergencyQueueScreen::listTargetHeight() const {
    const QWidget* host = window();
    const int height = host ? host->height() : 800;
    return provider_.selectedCase() ? height / 6 : std::max(0, height - kListHeightLess);
}

// Moves the list's upper bound to the current target. The last target is remembered, so the
// frequent provider changes that leave it as it was neither restart nor cut short a running
// animation.
void EmergencyQueueScreen::resizeList(bool animate) {
    const int target = listTargetHeight();
    if (target == targetHeight_) return;
    targetHeight_ = target;
    // A running animation must stop first, or its next step would overwrite the bound set directly
    // below.
    growMax_->stop();
    // Only the upper bound: the list never makes the window taller than it is.
    if (!animate) {
        list_->setMaximumHeight(target);
        return;
    }
    // Starts from the height the list really has, not from its old bound, which may lie far above
    // it and would make the first part of the animation invisible.
    growMax_->setStartValue(list_->height());
    growMax_->setEndValue(target);
    growMax_->start();
}

void EmergencyQueueScreen::render() {
    busy_->setVisible(provider_.isLoading());
    gap_->setVisible(!provider_.isLoading());
    renderTiles();
    renderSelection();
    // Animates only when the user can see it; the call from the constructor finds the screen
    // hidden and sets the height at once.
    resizeList(isVisible());
}

void EmergencyQueueScreen::renderTiles() {
    const auto& cases = provider_.cases();
    // The tiles are kept only if the same ids stand in the same order. A change from A, B to B, A
    // therefore rebuilds them all, as does a new or closed case.
    bool same = cases.size() == tiles_.size();
    for (std::size_t i = 0; same && i < cases.size(); ++i) same = cases[i].id == tiles_[i]->emergencyCase().id;
    if (same) {
        // The countdown's ticks and the passes: only the chips are written again.
        for (std::size_t i = 0; i < cases.size(); ++i) tiles_[i]->refresh(cases[i]);
        return;
    }
    // Deletion waits for the event loop, so a tile whose own click led to this render is not
    // destroyed while its handler still runs.
    for (EmergencyPatientListTile* tile : tiles_) tile->deleteLater();
    tiles_.clear();
    QWidget* holder = list_->widget();
    for (const EmergencyCase& c : cases) {
        auto* tile = new EmergencyPatientListTile(c, provider_, holder);
        // The last index belongs to the stretch: with no tiles yet the count is 1 and the tile
        // goes to 0, the next one to 1, which keeps the order of the cases.
        tileColumn_->insertWidget(tileColumn_->count() - 1, tile);
        tiles_.push_back(tile);
    }
}

void EmergencyQueueScreen::renderSelection() {
    const std::optional<EmergencyCase>& selected = provider_.selectedCase();
    tabRow_->setVisible(selected.has_value());
    detailsHost_->setVisible(selected.has_value());
    ticketSpinner_->setVisible(selected && provider_.isQueueEntryLoading());
    const bool ready = selected && !provider_.isQueueEntryLoading() && provider_.selectedQueueEntry();
    // The id of the case whose details should be on screen, or none while nothing is chosen or its
    // queue entry is still loading. If it matches what was last built, the details stay, so a
    // countdown tick does not reset what the user is doing in them. Details that were destroyed
    // elsewhere are built again.
    const std::optional<std::string> wanted = ready ? selected->id : std::nullopt;
    if (wanted == detailsFor_ && (details_ || !wanted)) return;
    if (details_) {
        // Hidden at once because deleteLater leaves the old details in the layout until the event
        // loop runs, beside the new ones.
        details_->hide();
        details_->deleteLater();
        details_ = nullptr;
    }
    detailsFor_ = wanted;
    if (!ready) return;
    details_ = new EmergencyDetailsScreen(*selected, *provider_.selectedQueueEntry(), tabs_, &provider_,
                                          detailsSlot_->parentWidget());
    detailsSlot_->addWidget(details_);
}

QCoro::Task<void> EmergencyQueueScreen::showQuickRegister() {
    const QPointer<EmergencyQueueScreen> self(this);
    const std::optional<bool> registered = co_await showEmergencyRegister(this);
    // Any result reloads the queue; only a dialog closed without one leaves it alone.
    if (self && registered) co_await self->provider_.getResponse();
}

// Takes the list by value, so the patients do not depend on the caller while the coroutine waits.
// An empty list opens nothing.
QCoro::Task<void> EmergencyQueueScreen::showCreateAppointment(std::vector<Patient> patients) {
    if (patients.empty()) co_return;
    Json arguments = Json::object();
    arguments["patient"] = patients.front().toJson();
    arguments["type"] = "EMERGENCY";
    arguments["showTitle"] = true;
    arguments["showPatient"] = true;
    const QPointer<EmergencyQueueScreen> self(this);
    const std::optional<bool> booked = co_await openDialogFrom(this, appointment_dialogs::kCreateAppointment, arguments);
    // Unlike the quick registration, a result of false counts as no booking here and ends without
    // a message or a reload.
    if (!self || !booked || !*booked) co_return;
    co_await Ports::popup().success(QStringLiteral("Successfully"));
    // Checked a second time, since the screen can also go away while the success message is
    // awaited.
    if (self) co_await self->provider_.getResponse();
}

// Follows the height of the window, which this widget's own resize events do not report reliably.
// The event is passed on, so the window still handles its resize.
bool EmergencyQueueScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) resizeList(false);
    return QWidget::eventFilter(watched, event);
}

// The window is only certain once the screen is shown, and it can be another one after a move to a
// new parent; the filter then leaves the old window for the new one.
void EmergencyQueueScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    // No target is ever negative, so -1 makes the next call set the height even if the number has
    // not changed.
    targetHeight_ = -1;
    resizeList(false);
}

EmergencyDetailsScreen* EmergencyQueueScreen::details() const { return details_; }

} // namespace his

#include "moc_emergency_queue_screen.cpp"
