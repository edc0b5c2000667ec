/*
 * Takes one surgery through its times: buttons start and end surgery and anesthesia, and date
 * pickers correct a time already recorded. Both paths first check that an end does not come before
 * its start, then call the holder with the shared surgery. The holder's changed signal runs
 * render(), which makes the action row again and refills the pickers from surgery_. The coroutines
 * hold the screen in a QPointer where they need it after a wait, since it can be destroyed while a
 * dialog or a request is open.
 */
#include "ui/theatre/ot_surgery_details_screen.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/net/reply_message.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_counter.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/scrolling_column.h"
#include "ui/theatre/ot_surgery_add_details.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kSurgeryAudit = "ot/surgery-audit/entity/audit/";

// The pickers of the times card: label key and correction kind, in display order.
struct TimePicker {
    const char* label;
    const char* kind;
};
// The kind strings are the keys of pickers_ and go unchanged to recordedTime(),
// correctionEndsBeforeStart() and updateSurgeryTime(), so a kind changed here must be changed
// there as well.
constexpr TimePicker kTimePickers[] = {
    {"Start_time", "actualStart"},
    {"End_time", "actualEnd"},
    {"Anesthesia_start_time", "anesthesiaStart"},
    {"Anesthesia_end_time", "anesthesiaEnd"},
};

// Picks the button type in renderActions(): true gives a solid button whose handler is a
// coroutine, false an outlined one with a plain callback.
bool isFilled(SurgeryDetailsAction action) {
    return action == SurgeryDetailsAction::endAnesthesia || action == SurgeryDetailsAction::endSurgery ||
           action == SurgeryDetailsAction::history;
}

// Underscores are removed from the action's key, so a key of the form "A_b" gives the object name
// "otDetailsAb".
QString objectNameOf(SurgeryDetailsAction action) {
    return QStringLiteral("otDetails") + QString::fromLatin1(surgeryDetailsActionKey(action)).remove(QLatin1Char('_'));
}

QLabel* counterTitle(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key) + QStringLiteral(":"), parent);
    theme::TextStyle style = theme::current().titleLarge;
    style.size = 14;
    label->setFont(theme::fontFor(theme::current(), style));
    return label;
}

QString failureOf(const std::optional<std::string>& message) { return messageOr(message, QString()); }

} // namespace HIS_LOCAL
} // namespace

// choice_ has a value from the start, either the initial time or now, so Save without touching the
// picker hands on that value.
OtTimeInputDialog::OtTimeInputDialog(QWidget* parent, const QString& title, std::optional<DateTime> initial, OnSave onSave)
    : DivavEduvAlertDialog(parent, translate(title)), choice_(initial.value_or(Clock::now())), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("otTimeInputDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.25);
    AppDateTimePicker::Options options;
    options.label = translate(title);
    options.selectedDate = choice_;
    QPointer<OtTimeInputDialog> self(this);
    options.onChange = [self](std::optional<DateTime> value) {
        // A change without a value is ignored: choice_ keeps the last date-time, and save() hands
        // that one on.
        if (self && value) self->choice_ = *value;
    };
    picker_ = new AppDateTimePicker(std::move(options), nullptr, body());
    picker_->setObjectName(QStringLiteral("otTimeInputPicker"));
    addChild(picker_);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [self] { if (self) self->leave(); }, this);
    cancel->setObjectName(QStringLiteral("otTimeInputCancel"));
    auto* save = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) self->save();
        co_return;
    }, this);
    save->setObjectName(QStringLiteral("otTimeInputSave"));
    setActions({cancel, save});
    // One field: the body never needs to scroll.
    scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs from the event loop, once the constructor has finished and the field and buttons are in
    // place.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

// Sets the stored choice as well as the picker, because save() reads choice_ and never asks the
// picker.
void OtTimeInputDialog::setChoice(DateTime choice) {
    choice_ = choice;
    picker_->setSelectedDate(choice);
}

void OtTimeInputDialog::save() {
    // Choice and handler are copied before leave(true), so the handler gets its value without
    // reading the closed dialog.
    const DateTime chosen = choice_;
    OnSave onSave = onSave_;
    leave(true);
    if (onSave) onSave(chosen);
}

// The cards are made once, in display order; after that render() changes only the action row and
// the pickers. The surgery must not be null, as the profile card reads it at once. The holder is
// not owned: holder_ is a QPointer and becomes null if the provider goes first.
OtSurgeryDetailsScreen::OtSurgeryDetailsScreen(std::shared_ptr<Surgery> surgery, OTSurgeryListProvider& holder,
                                               QWidget* parent)
    : QWidget(parent), surgery_(std::move(surgery)), holder_(&holder) {
    setObjectName(QStringLiteral("otSurgeryDetailsScreen"));
    ScrollingColumn page(this, QStringLiteral("otSurgeryDetailsScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();
    column->setSpacing(8);

    auto* profile = new SimpleProfileCard(surgery_->patient ? std::optional<Patient>(*surgery_->patient) : std::nullopt,
                                          {}, content);
    profile->setObjectName(QStringLiteral("otDetailsProfile"));
    column->addWidget(profile);

    auto* actionCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    actionCard->setObjectName(QStringLiteral("otDetailsActionCard"));
    actionRow_ = new QWidget(actionCard);
    actionRow_->setObjectName(QStringLiteral("otDetailsActionRow"));
    actionLayout_ = new QHBoxLayout(actionRow_);
    actionLayout_->setContentsMargins(0, 0, 0, 0);
    actionLayout_->setSpacing(8);
    actionCard->setChild(actionRow_);
    column->addWidget(actionCard);

    auto* planCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    planCard->setObjectName(QStringLiteral("otDetailsPlanCard"));
    // The callback can stay empty because the form in view mode has no Save button.
    auto* plan = new OtSurgeryAddDetails(surgery_, [](const Surgery&) {}, DialogType::view, {}, planCard);
    plan->setObjectName(QStringLiteral("otDetailsPlan"));
    planCard->setChild(plan);
    column->addWidget(planCard);

    auto* timesCard = new AppCard(nullptr, translate("Surgery_times"), nullptr, theme::cardPadding(), content);
    timesCard->setObjectName(QStringLiteral("otDetailsTimesCard"));
    buildTimes(timesCard);
    column->addWidget(timesCard);
    column->addStretch(1);
    page.finish();

    // Connected only after the action row and the pickers exist, since render() uses both.
    connect(&holder, &OTSurgeryListProvider::changed, this, &OtSurgeryDetailsScreen::render);
    render();
}

// Each picker gets its own copy of the kind, both in its callback and as its key in pickers_. So
// timePicker("actualEnd") finds the very picker whose change calls correctTime("actualEnd", ...).
void OtSurgeryDetailsScreen::buildTimes(QWidget* card) {
    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("otDetailsTimes"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const QPointer<OtSurgeryDetailsScreen> self(this);
    for (const auto& entry : HIS_LOCAL::kTimePickers) {
        AppFullDatePicker::Options options;
        options.label = translate(entry.label);
        const std::string kind = entry.kind;
        options.onChange = [self, kind](std::optional<DateTime> value) {
            if (self) (void)self->correctTime(kind, value);
        };
        auto* picker = new AppFullDatePicker(std::move(options), nullptr, row);
        picker->setObjectName(QStringLiteral("otDetailsTime_") + QString::fromLatin1(entry.kind));
        layout->addWidget(picker, 1);
        pickers_.emplace(kind, picker);
    }
    // The caller must pass an AppCard, as the constructor does, because the cast relies on it.
    static_cast<AppCard*>(card)->setChild(row);
}

// The pointer holds only until the next renderActions(), which replaces all buttons, so do not
// keep it across a change of the provider.
QWidget* OtSurgeryDetailsScreen::actionButton(SurgeryDetailsAction action) const {
    const auto found = buttons_.find(action);
    return found == buttons_.end() ? nullptr : found->second;
}

AppFullDatePicker* OtSurgeryDetailsScreen::timePicker(const std::string& kind) const {
    const auto found = pickers_.find(kind);
    return found == pickers_.end() ? nullptr : found->second;
}

void OtSurgeryDetailsScreen::render() {
    renderActions();
    renderTimes();
}

void OtSurgeryDetailsScreen::renderActions() {
    // The row is made again: its buttons and counters follow the surgery's state.
    while (QLayoutItem* item = actionLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once but deleted later, because the redraw can start while a handler of
            // one of these buttons is still running.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the layout item, so it is deleted here; spacings and
        // stretches have no widget but still need this.
        delete item;
    }
    // Lookups and counter pointers are dropped together with their widgets. A counter whose start
    // time is missing is not made again below, and its accessor must then return null.
    buttons_.clear();
    surgeryCounter_ = nullptr;
    anesthesiaCounter_ = nullptr;
    const QPointer<OtSurgeryDetailsScreen> self(this);
    for (SurgeryDetailsAction action : surgeryDetailsActions(*surgery_)) {
        const QString label = translate(surgeryDetailsActionKey(action));
        QWidget* button = nullptr;
        if (HIS_LOCAL::isFilled(action)) {
            auto* solid = new AppSolidButton(label, [self, action]() -> QCoro::Task<void> {
                if (!self) co_return;
                // History has its own dialog; another action goes on only if timeEntryOf() gives
                // an entry for it, and otherwise the click does nothing.
                if (action == SurgeryDetailsAction::history) co_await self->showHistory();
                else if (const auto entry = timeEntryOf(action)) co_await self->enterTime(*entry);
            }, actionRow_);
            solid->setBox(std::nullopt, 24);
            button = solid;
        } else {
            auto* outlined = new AppOutlinedButton(label, [self, action] {
                if (!self) return;
                if (action == SurgeryDetailsAction::changePlan) (void)self->changePlan();
                else if (const auto entry = timeEntryOf(action)) (void)self->enterTime(*entry);
            }, actionRow_);
            outlined->setFixedHeight(24);
            if (action == SurgeryDetailsAction::transferWard) {
                // No transfer is defined for a finished surgery yet.
                outlined->setEnabled(false);
                outlined->setToolTip(translate("Transfer_ward_not_available"));
            }
            button = outlined;
        }
        button->setObjectName(HIS_LOCAL::objectNameOf(action));
        actionLayout_->addWidget(button);
        buttons_.emplace(action, button);
    }
    actionLayout_->addStretch(1);
    // The counter is made only once a start is recorded. It gets the duration worked out at this
    // moment as its first value, and the flag after it is true when the surgery's clock no longer
    // runs.
    if (surgery_->actualStartDateTime) {
        actionLayout_->addWidget(HIS_LOCAL::counterTitle("Surgery_time", actionRow_));
        surgeryCounter_ = new AppCounter(static_cast<int>(surgery_->getSurgeryDuration()),
                                         !surgeryCounterRunning(*surgery_), actionRow_);
        surgeryCounter_->setObjectName(QStringLiteral("otDetailsSurgeryCounter"));
        actionLayout_->addWidget(surgeryCounter_);
    }
    actionLayout_->addSpacing(10);
    // Same rule as for the surgery counter, but judged by the anesthesia's own start, so either
    // counter can be shown without the other.
    if (surgery_->anesthesiaStartDateTime) {
        actionLayout_->addWidget(HIS_LOCAL::counterTitle("Anesthesia_time", actionRow_));
        anesthesiaCounter_ = new AppCounter(static_cast<int>(surgery_->getAnesthesiaDuration()),
                                            !anesthesiaCounterRunning(*surgery_), actionRow_);
        anesthesiaCounter_->setObjectName(QStringLiteral("otDetailsAnesthesiaCounter"));
        actionLayout_->addWidget(anesthesiaCounter_);
    }
}

// Also used to undo: correctTime() calls it to put the recorded time back into a picker the user
// has changed.
void OtSurgeryDetailsScreen::renderTimes() {
    for (const auto& [kind, picker] : pickers_) {
        const std::optional<DateTime> recorded = recordedTime(*surgery_, kind);
        picker->setSelectedDate(recorded);
        // Corrects a recorded time; never sets a missing one.
        picker->setEnabled(recorded.has_value());
    }
}

// Waits only for the dialog to close. The chosen time comes through the callback, which starts
// saveTime() without waiting for it; Cancel closes the dialog without running the callback, so
// nothing is saved.
QCoro::Task<void> OtSurgeryDetailsScreen::enterTime(SurgeryTimeEntry entry) {
    const QPointer<OtSurgeryDetailsScreen> self(this);
    auto* dialog = new OtTimeInputDialog(this, QString::fromLatin1(timeEntryTitleKey(entry)),
                                         proposedEntryTime(*surgery_, entry), [self, entry](DateTime at) {
                                             if (self) (void)self->saveTime(entry, at);
                                         });
    (void)co_await showModal(dialog);
}

QCoro::Task<void> OtSurgeryDetailsScreen::saveTime(SurgeryTimeEntry entry, DateTime at) {
    if (!holder_) co_return;
    // Checked before a request is made: with a start recorded at 10:00, an end of 09:30 stops here
    // with an error.
    if (entryEndsBeforeStart(*surgery_, entry, at)) {
        co_await Ports::popup().error(QStringLiteral("End_time_cannot_be_before_start_time"));
        co_return;
    }
    const QPointer<OtSurgeryDetailsScreen> self(this);
    bool done = false;
    std::optional<std::string> message;
    // The entry's two flags choose one of four steps. A start with anesthesia set calls
    // startAnesthesia(), a start without it startSurgery(), an end with it endAnesthesia(), and an
    // end without it completeSurgery(). Each branch reduces its reply to done and message, so a
    // single line below reports a failure. Success shows no message; the page follows the holder's
    // changed signal.
    if (!entry.end && entry.anesthesia) {
        const auto reply = co_await holder_->startAnesthesia(surgery_, at);
        done = reply.isSuccess;
        message = reply.ownMessage();
    } else if (!entry.end) {
        const auto reply = co_await holder_->startSurgery(surgery_, at);
        done = reply.isSuccess;
        message = reply.ownMessage();
    } else if (entry.anesthesia) {
        const auto reply = co_await holder_->endAnesthesia(surgery_, at);
        done = reply.isSuccess;
        message = reply.ownMessage();
    } else {
        const auto reply = co_await holder_->completeSurgery(surgery_, at);
        done = reply.isSuccess;
        message = reply.ownMessage();
    }
    // A refused step keeps what is shown; the server's message says why.
    if (self && !done) co_await Ports::popup().error(HIS_LOCAL::failureOf(message));
}

// The picker already shows the new date when this starts. So a "no", an end before its start and a
// failed request each call renderTimes() to bring back the recorded time. The kind is taken by
// value because the coroutine goes on after the picker's callback has returned.
QCoro::Task<void> OtSurgeryDetailsScreen::correctTime(std::string kind, std::optional<DateTime> value) {
    if (!value || !holder_) co_return;
    const QPointer<OtSurgeryDetailsScreen> self(this);
    const std::optional<bool> sure =
        co_await Ports::popup().confirmation(QStringLiteral("Are_you_sure"), QStringLiteral("Do_you_want_to_update_the_time"));
    // The screen may have been closed while the question was open, and the lines below read its
    // members.
    if (!self) co_return;
    // An answer without a value counts as "no".
    if (!sure.value_or(false)) {
        renderTimes();
        co_return;
    }
    if (correctionEndsBeforeStart(*surgery_, kind, *value)) {
        // The recorded time is put back before the error opens, so the refused one is not left
        // standing behind the message.
        renderTimes();
        co_await Ports::popup().error(QStringLiteral("End_time_cannot_be_before_start_time"));
        co_return;
    }
    // The holder gets the same kind string the picker was made with, and that string decides which
    // of the four times is changed.
    const auto reply = co_await holder_->updateSurgeryTime(surgery_, kind, *value);
    if (!self) co_return;
    if (reply.isSuccess) {
        Ports::popup().info(QStringLiteral("Updated"));
        co_return;
    }
    // The server refused the correction, so the picker returns to the time still recorded.
    renderTimes();
    co_await Ports::popup().error(HIS_LOCAL::failureOf(reply.ownMessage()));
}

QCoro::Task<void> OtSurgeryDetailsScreen::changePlan() {
    const QPointer<OtSurgeryDetailsScreen> self(this);
    // The callback below needs only the holder, to reload the list after a save, and so does not
    // depend on this screen still existing.
    const QPointer<OTSurgeryListProvider> holder = holder_;
    auto* dialog = new OtSurgeryAddPlanDialog(this, surgery_, [holder](const Surgery&) {
        if (!holder) return;
        (void)Ports::popup().success(QStringLiteral("Successfully_updated"));
        (void)holder->getSurgeries();
    }, DialogType::edit);
    (void)co_await showModal(dialog);
}

QCoro::Task<void> OtSurgeryDetailsScreen::showHistory() {
    // The id is appended to a path that already ends in a slash: id "42" gives
    // "ot/surgery-audit/entity/audit/42".
    co_await PopupFactory::showAuditHistoryDialog(this, HIS_LOCAL::kSurgeryAudit + surgery_->id.value_or(""));
}

} // namespace his

#include "moc_ot_surgery_details_screen.cpp"
