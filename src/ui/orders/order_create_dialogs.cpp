/*
 * Turns a JSON argument object, or inputs from a caller, into a modal order form and passes the
 * entered values to a callback. The base class merges the starting values, then the derived
 * constructor adds form, service card and buttons from top to bottom. values_ is the state they
 * share: it seeds the form, is replaced on each change and is read on Save. The base constructor
 * depends on inputs_ being declared before editable_ and values_, because both are initialised
 * from it.
 */
#include "ui/orders/order_create_dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLoggingCategory>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/url_opener.h"
#include "core/base/json_parse.h"
#include "core/lab/lab_references.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/lookup/order_entry.h"
#include "core/radiology/radiology_records.h"
#include "core/radiology/radiology_viewer.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/form/app_form.h"
#include "ui/lab/lab_result_screen.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

Q_LOGGING_CATEGORY(orderDialogLog, "his.orders.dialog", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

// The label is translated but the stored value stays the key itself, so a saved order does not
// depend on the user's language.
std::vector<DropdownItem> keyItems(std::initializer_list<const char*> keys) {
    std::vector<DropdownItem> items;
    for (const char* key : keys) items.emplace_back(translate(key), QString::fromUtf8(key));
    return items;
}

std::vector<DropdownItem> transportModes() {
    return keyItems({"Outpatient/Self", "Ambulance", "Other"});
}

AppFormColumn column(AppFormColumnType type, const char* label, const char* key, bool editable) {
    return AppFormColumn{.type = type, .label = translate(label), .key = key, .enabled = editable};
}

AppFormColumn dropdown(const char* label, const char* key, std::vector<DropdownItem> options, bool editable) {
    AppFormColumn c = column(AppFormColumnType::dropdown, label, key, editable);
    c.options = std::move(options);
    return c;
}

// Ties a column to the value under "isPregnant" being JSON true. The link is by text, so renaming
// the checkbox's key means changing it here too.
AppFormColumn whilePregnant(AppFormColumn c) {
    c.condition = FormCondition{"isPregnant", EnumOperation::eq, Json(true)};
    return c;
}

// Practitioners by the typed text; the chosen one's id is stored.
AppFormColumn sendTo(bool editable) {
    AppFormColumn c = column(AppFormColumnType::autoComplete, "Send_notification_to", "sendTo", editable);
    c.search = [](QString text, const FormValues&) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    return c;
}

// The defaults, the service in its real kind, then the initial values.
FormValues startValues(FormValues defaults, const OrderDialogInputs& inputs) {
    // Later writes replace earlier ones. For imaging, initial values of {"priority": "ASAP"} turn
    // the default "Routine" into "ASAP", while "transportMode" keeps "Outpatient/Self". Without a
    // service, JSON null is stored under "service"; a "service" among the initial values replaces
    // either.
    FormValues values = std::move(defaults);
    values.set("service", inputs.service ? inputs.service->toJson() : Json());
    const FormValues initial = FormValues::fromJson(inputs.initialValues);
    for (const auto& [key, value] : initial.entries()) values.set(key, value);
    return values;
}

// The default is an item's stored key from transportModes(), not its translated label; the two
// texts have to stay equal.
FormValues labDefaults() { return FormValues{{"transportMode", "Outpatient/Self"}}; }
// "service" first: its place is kept when the service is set.
FormValues radiologyDefaults() {
    return FormValues{{"service", Json()}, {"priority", "Routine"}, {"transportMode", "Outpatient/Self"}};
}

// A key holding null counts as absent, as does a value that is not an object.
bool carries(const Json& values, const char* key) {
    if (!values.is_object()) return false;
    const auto it = values.find(key);
    return it != values.end() && !it->is_null();
}

// A value of another type, such as a number, gives nullopt instead of a JSON type error.
std::optional<std::string> textOf(const Json& values, const char* key) {
    if (!values.is_object()) return std::nullopt;
    const auto it = values.find(key);
    if (it == values.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The comparison is exact and everything unmatched falls back to create: a missing entry, a
// number, or "View" with a capital letter all open an editable form.
DialogType modeOf(const Json& arguments) {
    const std::string mode = textOf(arguments, "dialogType").value_or("create");
    if (mode == "view") return DialogType::view;
    if (mode == "edit") return DialogType::edit;
    return DialogType::create;
}

// S decides which record type reads the JSON. A service that fails to read is logged and becomes
// null, so the dialog still opens, only without a service; exceptions of other types pass through.
template <class S> std::shared_ptr<const Service> serviceOf(const Json& arguments) {
    if (!arguments.is_object()) return nullptr;
    const auto it = arguments.find("service");
    if (it == arguments.end() || !it->is_object()) return nullptr;
    try {
        return std::make_shared<S>(S::fromJson(*it));
    } catch (const RecordReadError& e) {
        qCWarning(orderDialogLog) << "The order dialog's service does not read:" << e.what();
        return nullptr;
    }
}

// Pairs a dialog type with the record type of its service. All reads of `arguments` come before
// the co_await, because the referenced JSON may be gone once the coroutine has suspended.
template <class D, class S> DialogRegistry::Opener opener() {
    return [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        OrderDialogInputs inputs;
        inputs.service = serviceOf<S>(arguments);
        inputs.onSave = [](const FormValues&) {};
        // Anything but an object under "order" is ignored, which leaves the initial values as the
        // empty object.
        if (arguments.is_object() && arguments.contains("order") && arguments["order"].is_object())
            inputs.initialValues = arguments["order"];
        inputs.mode = modeOf(arguments);
        auto* dialog = new D(parent, std::move(inputs));
        co_await showOrderDialog(dialog, false);
        co_return std::nullopt;
    };
}

} // namespace HIS_LOCAL
} // namespace

// --- ServiceOrderDialog

ServiceOrderDialog::ServiceOrderDialog(QWidget* parent, OrderDialogInputs inputs, FormValues defaults)
    : DivavEduvAlertDialog(parent), inputs_(std::move(inputs)), editable_(inputs_.mode == DialogType::create),
      values_(HIS_LOCAL::startValues(std::move(defaults), inputs_)) {}

void ServiceOrderDialog::addForm(AppFormModel model) {
    AppForm::Options options;
    options.initialValues = values_;
    // Each change replaces values_ as a whole. If the user changes nothing, Save sends the merged
    // starting values.
    options.onChanged = [this](const FormValues& values) { values_ = values; };
    form_ = new AppForm(std::move(model), std::move(options), body());
    form_->setObjectName(QStringLiteral("orderDialogForm"));
    addChild(form_);
}

void ServiceOrderDialog::addHeading(const char* key, const char* name) {
    auto* heading = new QLabel(translate(key), body());
    heading->setObjectName(QString::fromLatin1(name));
    // The font is looked up inside the callback and not captured, so each call reads the theme
    // that is current then.
    theme::follow(heading, [heading] { heading->setFont(theme::fontFor(theme::current(), theme::current().titleMedium)); });
    addChild(heading);
}

void ServiceOrderDialog::addServiceCard() {
    addChild(new AppDivider(1, body()));
    addHeading("Selected_service", "orderSelectedServiceHeading");
    SelectedServiceInfo::Options card;
    // Without a service the card is still added, with its default options.
    if (inputs_.service) card.service = *inputs_.service;
    addChild(new SelectedServiceInfo(std::move(card), body()));
}

AppSolidButton* ServiceOrderDialog::saveButton() {
    // The coroutine has no co_await, so nothing in it resumes after createOrder has closed the
    // dialog.
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        createOrder();
        co_return;
    }, this);
    save->setObjectName(QStringLiteral("orderDialogSave"));
    return save;
}

// Answer and callback are copied to locals before leave(), so that nothing after the closing reads
// the dialog's members. An empty callback is skipped.
void ServiceOrderDialog::createOrder() {
    const FormValues answer = OrderEntryBuilder::datesAsText(values_);
    const auto onSave = inputs_.onSave;
    leave();
    if (onSave) onSave(answer);
}

// --- LaboratoryOrderCreateDialog

LaboratoryOrderCreateDialog::LaboratoryOrderCreateDialog(QWidget* parent, OrderDialogInputs inputs)
    : ServiceOrderDialog(parent, std::move(inputs), HIS_LOCAL::labDefaults()) {
    setObjectName(QStringLiteral("laboratoryOrderCreateDialog"));
    setTitle(translate("Create_order"));
    setBodyWidthFactor(0.6);
    const bool e = editable();
    using T = AppFormColumnType;
    // The service name is disabled in every mode; the other fields follow `e`. An existing order
    // fills the fields through the same keys, so a renamed key no longer finds its value.
    addForm(AppFormModel{.rows = {
                             AppFormRow{{HIS_LOCAL::column(T::autoComplete, "Service", "service.name", false),
                                         HIS_LOCAL::column(T::appSwitch, "Urgent", "urgent", e),
                                         HIS_LOCAL::column(T::text, "Reason_for_exam", "note", e)}},
                             AppFormRow{{HIS_LOCAL::dropdown("Transport_mode", "transportMode", HIS_LOCAL::transportModes(), e),
                                         HIS_LOCAL::column(T::checkbox, "Pregnant", "isPregnant", e),
                                         HIS_LOCAL::whilePregnant(HIS_LOCAL::column(T::text, "Pregnancy_week", "pregnancyWeek", e)),
                                         HIS_LOCAL::whilePregnant(HIS_LOCAL::column(T::date, "Last_period", "lastPeriod", e))}},
                             AppFormRow{{HIS_LOCAL::sendTo(e)}},
                         }});
    addServiceCard();
    // The parameter `inputs` hides the method of that name and has already been moved into the
    // base, hence `this->inputs()`. The results section appears in any mode, as long as the visit
    // id is present and not null.
    if (const Json& initial = this->inputs().initialValues; HIS_LOCAL::carries(initial, "visitId")) {
        addHeading("Results", "orderResultsHeading");
        addChild(new AppDivider(1, body()));
        const Json& visit = initial["visitId"];
        // A text id is taken as it is, because dump() would put quotes around it; a numeric id
        // such as 42 becomes "42".
        addChild(new LabResultScreen(visit.is_string() ? visit.get<std::string>() : visit.dump(), std::nullopt, std::nullopt, body()));
    }
    auto* close = new AppOutlinedButton(translate(e ? "Cancel" : "Close"), [this] { leave(); }, this);
    close->setObjectName(QStringLiteral("orderDialogClose"));
    if (e)
        setActions({close, saveButton()});
    else
        setActions({close});
}

// --- RadiologyOrderCreateDialog

RadiologyOrderCreateDialog::RadiologyOrderCreateDialog(QWidget* parent, OrderDialogInputs inputs)
    : ServiceOrderDialog(parent, std::move(inputs), HIS_LOCAL::radiologyDefaults()) {
    setObjectName(QStringLiteral("radiologyOrderCreateDialog"));
    const bool view = this->inputs().mode == DialogType::view;
    setTitle(translate(view ? "Order" : "Create_order"));
    const bool e = editable();
    using T = AppFormColumnType;
    addForm(AppFormModel{.rows = {
                             AppFormRow{{HIS_LOCAL::column(T::dateTime, "Requested_date_time", "requestedDate", e),
                                         HIS_LOCAL::dropdown("Priority", "priority", HIS_LOCAL::keyItems({"Routine", "ASAP"}), e),
                                         HIS_LOCAL::column(T::text, "Reason_for_exam", "note", e)}},
                             AppFormRow{{HIS_LOCAL::column(T::checkbox, "Pregnant", "isPregnant", e),
                                         HIS_LOCAL::whilePregnant(HIS_LOCAL::column(T::text, "Pregnancy_week", "pregnancyWeek", e)),
                                         HIS_LOCAL::whilePregnant(HIS_LOCAL::column(T::date, "Last_period", "lastPeriod", e))}},
                             AppFormRow{{HIS_LOCAL::dropdown("Transport_mode", "transportMode", HIS_LOCAL::transportModes(), e),
                                         HIS_LOCAL::sendTo(e)}},
                         }});
    addServiceCard();
    QList<QWidget*> actions;
    if (!view) {
        auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
        cancel->setObjectName(QStringLiteral("orderDialogClose"));
        actions << cancel << saveButton();
    }
    // The image button depends on the initial values and not on the mode; where Cancel and Save
    // exist, it comes after them.
    if (studyInstanceUidOf(this->inputs().initialValues)) {
        auto* image = new AppSolidButton(translate("View_image"), [this]() -> QCoro::Task<void> {
            viewImage();
            co_return;
        }, this);
        image->setObjectName(QStringLiteral("orderDialogViewImage"));
        actions << image;
    }
    setActions(actions);
}

// Looks the UID up again, since this public method can also be called when no image button was
// made. Without a UID or a viewer address it does nothing.
void RadiologyOrderCreateDialog::viewImage() {
    const std::optional<std::string> uid = studyInstanceUidOf(inputs().initialValues);
    if (!uid) return;
    if (const std::optional<QUrl> url = radiologyViewerUrl(*uid)) urlOpener().open(*url);
}

// The barrier setting has to come before showModal, which is awaited. The dialog pointer is not
// used after that, as closing may have destroyed it.
QCoro::Task<void> showOrderDialog(ServiceOrderDialog* dialog, bool dismissible) {
    dialog->setBarrierDismissible(dismissible);
    co_await showModal(dialog);
}

// Each dialog must be registered with the service type it orders: the compiler does not check the
// pair, and a wrong one would read "service" as the wrong record.
void registerOrderDialogs(DialogRegistry& dialogs) {
    dialogs.add(orders_dialogs::kLaboratoryOrder, HIS_LOCAL::opener<LaboratoryOrderCreateDialog, LabService>());
    dialogs.add(orders_dialogs::kRadiologyOrder, HIS_LOCAL::opener<RadiologyOrderCreateDialog, RadiologyService>());
}

} // namespace his

#include "moc_order_create_dialogs.cpp"
