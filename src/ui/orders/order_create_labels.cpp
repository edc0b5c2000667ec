/*
 * Turns a click on a label into a modal dialog and, once that dialog reports success, into a
 * callback to the owner. The labels share one click handler that starts the virtual tap(), which
 * gathers its input from ids given at construction and from contexts found up the widget tree. Two
 * labels await a JSON answer and run the callback themselves, while the follow-up label hands its
 * callback to the dialog's state. In that dialog the widgets only report to FollowUpState, and its
 * changed signal leads back to render(), which rebuilds just the parts whose identity has changed.
 */
#include "ui/orders/order_create_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_contexts.h"
#include "core/inpatient/inpatient_details_context.h"
#include "core/orders/order_bodies.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/common/context_scope.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The admissionId key is present in both cases: outside an admission it holds JSON null rather
// than being left out.
Json prescriptionArguments(const std::string& patientId, const std::string& visitId, const std::string& baseType,
                           const std::optional<std::string>& admissionId) {
    Json arguments = Json::object();
    arguments["patientId"] = patientId;
    arguments["visitId"] = visitId;
    arguments["dialogType"] = "create";
    arguments["baseType"] = baseType;
    arguments["admissionId"] = admissionId ? Json(*admissionId) : Json();
    return arguments;
}

// Create mode is expressed twice, by dialogType and by a carePlanId that is explicitly null.
Json carePlanArguments(const std::string& visitId, const std::string& patientId, const std::string& episodeId) {
    Json arguments = Json::object();
    arguments["visitId"] = visitId;
    arguments["patientId"] = patientId;
    arguments["dialogType"] = "create";
    arguments["carePlanId"] = nullptr;
    arguments["episodeId"] = episodeId;
    return arguments;
}

// Only a JSON boolean true counts as success. A dialog closed without an answer, null or the
// string "true" all give false, and the type test must come first because get<bool>() throws on a
// value that is not a boolean.
bool answeredTrue(const std::optional<Json>& answer) { return answer && answer->is_boolean() && answer->get<bool>(); }

// Prefers the full practitioner record held by the app providers. Without it the result carries at
// most an id, so callers cannot count on a name or other details.
Practitioner signedInPractitioner() {
    if (AppProviders* providers = AppProviders::current())
        if (const auto& practitioner = providers->app().loggedPractitioner()) return *practitioner;
    Practitioner practitioner;
    const std::string id = loggedUserPractitionerId();
    // An empty id is left unset, so that "no practitioner known" stays distinguishable from an id.
    if (!id.empty()) practitioner.id = id;
    return practitioner;
}

} // namespace HIS_LOCAL
} // namespace

OrderLabel::OrderLabel(const QString& text, uint glyph, QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("orderLinkLabel"));
    row->addWidget(label);
    row->addWidget(new AppGlyph(glyph, 17, &theme::Tokens::mutedText, this));
}

// The release counts as a tap only inside the label, so pressing and then dragging off cancels it.
// The returned task is dropped on purpose: the coroutine starts at once and goes on by itself
// after its first suspension.
void OrderLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) (void)tap();
    QWidget::mouseReleaseEvent(event);
}

PrescriptionOrderCreate::PrescriptionOrderCreate(std::function<void()> onSaved, std::string patientId,
                                                 std::string visitId, QWidget* parent)
    : OrderLabel(translate("Create_prescription"), Glyph::note, parent), onSaved_(std::move(onSaved)),
      patientId_(std::move(patientId)), visitId_(std::move(visitId)) {
    setObjectName(QStringLiteral("prescriptionOrderCreate"));
}

QCoro::Task<void> PrescriptionOrderCreate::tap() {
    // Both contexts are optional and are read before the dialog opens, while the label is
    // certainly still in its widget tree. Without a table the base type is an empty string, and
    // without an inpatient context the admission is null.
    const OrderTableContext* table = findContext<OrderTableContext>(this);
    const InpatientDetailsContext* inpatient = findContext<InpatientDetailsContext>(this);
    const std::optional<std::string> admission =
        inpatient ? std::optional<std::string>(inpatient->admissionId()) : std::nullopt;
    const Json arguments =
        HIS_LOCAL::prescriptionArguments(patientId_, visitId_, table ? table->type : std::string(), admission);
    // The table the label stands in may have been built again meanwhile: its reload still runs.
    const std::function<void()> onSaved = onSaved_;
    const std::optional<Json> answer = co_await openDialogFrom(this, orders_dialogs::kPrescriptionOrder, arguments);
    // Only locals are used after the await, because the label itself may be gone by now. Keep
    // members out of this line.
    if (HIS_LOCAL::answeredTrue(answer) && onSaved) onSaved();
}

CarePlanOrderCreate::CarePlanOrderCreate(std::function<void()> onCreated, std::string visitId, std::string patientId,
                                         std::function<std::optional<std::string>()> episodeId, QWidget* parent)
    : OrderLabel(translate("Эмчилгээ төлөвлөх"), Glyph::checkCircle, parent), onCreated_(std::move(onCreated)),
      visitId_(std::move(visitId)), patientId_(std::move(patientId)), episodeId_(std::move(episodeId)) {
    setObjectName(QStringLiteral("carePlanOrderCreate"));
}

QCoro::Task<void> CarePlanOrderCreate::tap() {
    // The episode is asked for at each tap rather than stored at construction, so one created
    // after the label was built is found.
    const std::optional<std::string> episode = episodeId_ ? episodeId_() : std::nullopt;
    if (!episode || episode->empty()) {
        Notifier::info(translate("Эхлээд episode үүсгэнэ үү?"));
        co_return;
    }
    const Json arguments = HIS_LOCAL::carePlanArguments(visitId_, patientId_, *episode);
    // Unlike the prescription label, this one reads its callback from the member after the await,
    // so a label destroyed meanwhile drops the notification. The pointer has to be tested first in
    // the condition below.
    const QPointer<CarePlanOrderCreate> self(this);
    const std::optional<Json> answer = co_await openDialogFrom(this, nursing_dialogs::kCarePlan, arguments);
    if (self && HIS_LOCAL::answeredTrue(answer) && onCreated_) onCreated_();
}

CreateFollowUp::CreateFollowUp(std::function<void()> onCreated, QWidget* parent)
    : OrderLabel(translate("Create_follow_up_examination"), Glyph::dateTime, parent), onCreated_(std::move(onCreated)) {
    setObjectName(QStringLiteral("createFollowUp"));
}

QCoro::Task<void> CreateFollowUp::tap() {
    FollowUpState::Inputs inputs;
    if (const OrderTableContext* table = findContext<OrderTableContext>(this)) {
        inputs.patientId = table->patientId;
        inputs.specialityId = table->specialityId;
        inputs.emd = table->emd;
    }
    // The context stores a pointer, so the lookup yields a pointer to that pointer: null when no
    // holder is found, otherwise dereferenced once to get the provider.
    if (EmrProvider* const* record = findContext<EmrProvider*>(this)) inputs.record = *record;
    // The callback travels with the inputs, which is why the dialog's answer is not looked at
    // here.
    inputs.onCreated = onCreated_;
    auto* dialog = new FollowUpDialog(this, std::move(inputs));
    co_await showModal(dialog);
}

// Builds the fixed frame: an empty service box, the tabs, an empty picker box and the buttons. The
// two boxes hold the places in the layout, so render() can replace their contents without
// disturbing the order.
FollowUpDialog::FollowUpDialog(QWidget* parent, FollowUpState::Inputs inputs)
    : DivavEduvAlertDialog(parent, translate("Choose_date_time")), state_(std::move(inputs), this) {
    setObjectName(QStringLiteral("followUpDialog"));
    const auto& t = theme::current();
    serviceBox_ = new QWidget(body());
    serviceBox_->setObjectName(QStringLiteral("followUpServiceBox"));
    auto* serviceRow = new QVBoxLayout(serviceBox_);
    serviceRow->setContentsMargins(0, 0, 0, 0);
    addChild(serviceBox_);
    bodyLayout()->addSpacing(t.space.sm);

    tabs_ = new QTabBar(body());
    tabs_->setObjectName(QStringLiteral("followUpTabs"));
    tabs_->addTab(translate("Location"));
    tabs_->addTab(translate("Doctor"));
    tabs_->setFixedHeight(40);
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    // Connected after the tabs are added, because QTabBar already emits currentChanged when its
    // first tab goes in.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { state_.setTab(index); });
    addChild(tabs_);

    pickerBox_ = new QWidget(body());
    pickerBox_->setObjectName(QStringLiteral("followUpPickerBox"));
    auto* pickerLayout = new QVBoxLayout(pickerBox_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    addChild(pickerBox_);

    const QPointer<FollowUpDialog> self(this);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [self] {
        if (self) self->leave();
    }, this);
    cancel->setObjectName(QStringLiteral("followUpCancel"));
    cancel_ = cancel;
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->state_.save();
    }, this);
    save_->setObjectName(QStringLiteral("followUpSave"));
    setActions({cancel, save_});

    // The connection precedes loading, so that a change signalled during loadServices() is drawn.
    // render() needs the boxes, tabs and Save button, hence its place after all of them.
    connect(&state_, &FollowUpState::changed, this, &FollowUpDialog::render);
    render();
    (void)state_.loadServices();
}

AppointmentTime* FollowUpDialog::picker() const { return picker_.data(); }

void FollowUpDialog::closeCreated() { leave(QVariant(true)); }

// Brings the widgets in line with the state and may run any number of times. The dropdown is
// rebuilt only when its fingerprint changes: services "a" and "b" with "b" chosen give "a", "b",
// each followed by the \x1f separator, then "|b". A tab change alone leaves that string, and so
// the dropdown, as it was.
void FollowUpDialog::render() {
    std::string shown;
    for (const Service& s : state_.services()) shown += s.id.value_or("") + "\x1f";
    const std::optional<Service>& chosen = state_.selectedService();
    shown += "|" + (chosen ? chosen->id.value_or("") : std::string());
    if (!services_ || shown != servicesShown_) {
        servicesShown_ = shown;
        // This can be reached from the dropdown's own callback through chooseService(), so the old
        // widget is deleted later, not at once. Hiding it keeps two dropdowns from showing
        // together until then.
        if (services_) {
            services_->hide();
            services_->deleteLater();
        }
        std::vector<DropdownItem> items;
        for (const Service& s : state_.services())
            items.emplace_back(QString::fromStdString(s.name.value_or("")), QString::fromStdString(s.toJson().dump()));
        AppDropdown::Options o;
        o.label = translate("Service");
        o.required = true;
        o.enabled = !state_.services().empty();
        // Forty less than the body but at least 200: a body of 600 gives 560, one of 220 gives
        // 200.
        o.width = std::max(200, bodyWidth() - 40);
        // Items use the dumped service JSON as their value, so the selection must be produced by
        // the same dump to match one of them.
        if (chosen) o.selectedValue = QString::fromStdString(chosen->toJson().dump());
        services_ = new AppDropdown(std::move(items), [this](const std::optional<QString>& value) {
            state_.chooseService(value);
        }, o, nullptr, serviceBox_);
        services_->setObjectName(QStringLiteral("followUpService"));
        services_->setEnabled(o.enabled);
        serviceBox_->layout()->addWidget(services_);
    }
    if (tabs_->currentIndex() != state_.tab()) {
        // The state already has this tab; without the blocker the change would be sent back to
        // setTab().
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(state_.tab());
    }
    if (!pickerFor_ || *pickerFor_ != state_.pickerIdentity()) buildPicker();
    save_->setButtonEnabled(!state_.isSaving());
}

void FollowUpDialog::buildPicker() {
    // Stored before clearTime(), so that a render() triggered from there sees the new identity and
    // does not enter buildPicker() again.
    pickerFor_ = state_.pickerIdentity();
    // The picker restarts: what it showed is no longer chosen.
    state_.clearTime();
    if (picker_) {
        picker_->hide();
        picker_->deleteLater();
    }
    AppointmentTimeState::Options o;
    const std::optional<Service>& service = state_.selectedService();
    // The Doctor tab offers the signed-in practitioner's times together with the queue. The other
    // tab uses the chosen service's location, and without one the owner stays empty.
    if (state_.tab() == FollowUpState::doctor) {
        o.owner.practitioner = HIS_LOCAL::signedInPractitioner();
        o.showQueue = true;
    } else if (service && service->location) {
        o.owner.location = *service->location;
    }
    o.showSlot = true;
    o.queueBaseType = "OUTPATIENT";
    // The picker is a child widget and is destroyed after the member state_, so its callbacks hold
    // a guarded pointer instead of relying on this.
    const QPointer<FollowUpState> state(&state_);
    o.onSelectedSlot = [state](const AppointmentSlot& slot) {
        if (state) state->chooseSlot(slot.toJson());
    };
    o.onSelectedQueue = [state](const DateTime& date, const QueueRoom& room) {
        if (state) state->chooseQueue(date, room.toJson());
    };
    o.onCleared = [state](AppointmentTimeState::Choice) {
        if (state) state->clearTime();
    };
    picker_ = new AppointmentTime(std::move(o), true, pickerBox_);
    picker_->setObjectName(QStringLiteral("followUpPicker"));
    pickerBox_->layout()->addWidget(picker_);
}

} // namespace his

#include "moc_order_create_labels.cpp"
