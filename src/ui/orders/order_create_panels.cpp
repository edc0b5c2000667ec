/*
 * Takes a visit from a service search to a created order. Picking an item parses its JSON value
 * into a service, remembers it and opens a form whose save handler calls createOrder(). That
 * method collects the parties, lets the subclass build and send its own request, and then either
 * resets the panel or shows the error. The base class owns the whole sequence, and the subclasses
 * supply only the dialog, the request and whether emptying the field drops the choice.
 */
#include "ui/orders/order_create_panels.h"

#include <QBoxLayout>
#include <QLoggingCategory>

#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/emr/emr_provider.h"
#include "core/lab/lab_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/radiology/radiology_records.h"
#include "core/radiology/radiology_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/orders/order_create_dialogs.h"

Q_LOGGING_CATEGORY(orderPanelLog, "his.orders.panel", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

// Returns null both for text that is not acceptable JSON and for JSON that does not read as a
// service; only the second case is logged.
std::shared_ptr<const Service> serviceOf(const QString& value) {
    const JsonParsed parsed = parseJsonLimited(value.toStdString());
    if (!parsed.ok()) return nullptr;
    try {
        return std::make_shared<Service>(Service::fromJson(parsed.value));
    } catch (const RecordReadError& e) {
        qCWarning(orderPanelLog) << "The chosen service does not read:" << e.what();
        return nullptr;
    }
}

} // namespace HIS_LOCAL
} // namespace

ServiceOrderPanel::ServiceOrderPanel(OrderPanelInputs inputs, std::string baseType, bool forgetOnEmpty, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), baseType_(std::move(baseType)), forgetOnEmpty_(forgetOnEmpty) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Comes after the layout is created, because buildField() adds the field to layout().
    buildField();
}

// A new empty field in place of the old one; the old one's pending searches go with it.
void ServiceOrderPanel::buildField() {
    delete field_.data();
    AppAutoCompleteAsync::Options o;
    o.hintText = translate("Search_service");
    o.required = true;
    // The base type is captured by value, so a search does not reach back into the panel for it.
    o.search = [baseType = baseType_](QString text) {
        return AutoCompleteFunctions::searchService(std::move(text), baseType);
    };
    o.onSelected = [this](const AutocompleteItem& item) { choose(item); };
    if (forgetOnEmpty_) {
        o.onClear = [this] { forget(); };
        o.onSearched = [this](const QString& text) {
            if (text.isEmpty()) forget();
        };
    }
    field_ = new AppAutoCompleteAsync(std::move(o), nullptr, this);
    field_->setObjectName(QStringLiteral("orderServiceSearch"));
    layout()->addWidget(field_);
}

void ServiceOrderPanel::forget() { chosen_.reset(); }

// An unreadable item changes nothing: an earlier choice stays and no dialog opens. The choice is
// stored before the dialog is shown because createOrder() takes the service from chosen_, not from
// the form.
void ServiceOrderPanel::choose(const AutocompleteItem& item) {
    std::shared_ptr<const Service> service = HIS_LOCAL::serviceOf(item.value);
    if (!service) return;
    chosen_ = service;
    (void)showOrderDialog(makeDialog(std::move(service)), true);
}

QCoro::Task<void> ServiceOrderPanel::createOrder(FormValues values) {
    if (!chosen_) co_return;
    const std::string practitionerId = loggedUserPractitionerId();
    if (practitionerId.empty()) co_return;
    OrderEntryParties parties;
    parties.visitId = inputs_.visitId;
    parties.patientId = inputs_.patientId;
    parties.practitionerId = practitionerId;
    // The panel may be destroyed while the request is under way, so it is tested before any member
    // is used again.
    const QPointer<ServiceOrderPanel> self(this);
    // The id is copied into the call, so a different choice made during the request does not
    // affect the order being sent. A service without an id sends an empty string.
    const Outcome outcome = co_await send(std::move(parties), std::move(values), chosen_->id.value_or(""));
    if (!self) co_return;
    if (outcome.ok) {
        if (inputs_.onCreated) inputs_.onCreated();
        // Tested a second time because the owner's callback may rebuild its view and delete this
        // panel.
        if (!self) co_return;
        chosen_.reset();
        ++resetCounter_;
        buildField();
        Notifier::success(translate("Order_created"));
        co_return;
    }
    // A failed order keeps the choice and the field as they are. If the panel is no longer
    // visible, the error is dropped instead of popping up over another view.
    if (!isVisible()) co_return;
    const QString message = messageOr(outcome.message, QStringLiteral("Error"));
    co_await Ports::popup().error(message);
}

// --- LabOrderCreate

LabOrderCreate::LabOrderCreate(OrderPanelInputs inputs, QWidget* parent)
    : ServiceOrderPanel(std::move(inputs), "LABORATORY", true, parent) {
    setObjectName(QStringLiteral("labOrderCreate"));
}

// The dialog is given the top-level window, not this panel, so it may outlast the panel. The
// guarded pointer then turns a late save into a no-op.
ServiceOrderDialog* LabOrderCreate::makeDialog(std::shared_ptr<const Service> service) {
    OrderDialogInputs in;
    in.service = std::move(service);
    in.onSave = [self = QPointer<LabOrderCreate>(this)](const FormValues& values) {
        if (self) (void)self->createOrder(values);
    };
    return new LaboratoryOrderCreateDialog(window(), std::move(in));
}

// The arguments are taken by value so that the coroutine owns them across its await. The reply is
// reduced to the success flag and message that createOrder() acts on.
QCoro::Task<ServiceOrderPanel::Outcome> LabOrderCreate::send(OrderEntryParties parties, FormValues values,
                                                             std::string serviceId) {
    const CreateBodyLabOrder body = OrderEntryBuilder::labOrder(parties, values, serviceId);
    const auto reply = co_await LabRepoImpl::instance().createLabOrder(body);
    Outcome outcome;
    outcome.ok = reply.isSuccess;
    outcome.message = reply.ownMessage();
    co_return outcome;
}

// --- RadiologyOrderCreate

RadiologyOrderCreate::RadiologyOrderCreate(OrderPanelInputs inputs, QWidget* parent)
    : ServiceOrderPanel(std::move(inputs), "RADIOLOGY", false, parent) {
    setObjectName(QStringLiteral("radiologyOrderCreate"));
}

// Same guard as in the laboratory panel: saving after this panel is gone does nothing.
ServiceOrderDialog* RadiologyOrderCreate::makeDialog(std::shared_ptr<const Service> service) {
    OrderDialogInputs in;
    in.service = std::move(service);
    in.onSave = [self = QPointer<RadiologyOrderCreate>(this)](const FormValues& values) {
        if (self) (void)self->createOrder(values);
    };
    return new RadiologyOrderCreateDialog(window(), std::move(in));
}

QCoro::Task<ServiceOrderPanel::Outcome> RadiologyOrderCreate::send(OrderEntryParties parties, FormValues values,
                                                                   std::string serviceId) {
    // Differs from the laboratory request in the body builder and the repository; the outcome has
    // the same form, so the base class treats both alike.
    const CreateBodyRadiologyOrder body = OrderEntryBuilder::radiologyOrder(parties, values, serviceId);
    const auto reply = co_await RadiologyRepoImpl::instance().createRadiologyOrder(body);
    Outcome outcome;
    outcome.ok = reply.isSuccess;
    outcome.message = reply.ownMessage();
    co_return outcome;
}

} // namespace his

#include "moc_order_create_panels.cpp"
