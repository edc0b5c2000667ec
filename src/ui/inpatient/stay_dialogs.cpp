/*
 * Builds two modal dialogs of an inpatient stay and registers them, together with the insurance
 * dialogs, to be opened by name with JSON arguments. An opener turns its arguments into a date or
 * an Admission, awaits showModal and maps the dialog's answer back to a plain optional. Inside,
 * the dialogs keep their values in state_: input callbacks write there, and the save or send
 * button works from there instead of reading the widgets. The transfer dialog also listens to its
 * state's changed signal, so the text of the current ward follows the state.
 */
#include "ui/inpatient/stay_dialogs.h"

#include <exception>
#include <string>
#include <utility>

#include <QFormLayout>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVariant>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The record under the key; none when it is missing or does not read.
template <class R> std::optional<R> recordAt(const Json& arguments, const char* key) {
    // A missing key, a value that is not an object and a record whose fromJson throws a standard
    // exception all give none, the last with a log line naming the key. The caller picks the
    // fallback, so an unreadable record does not keep the dialog from opening.
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_object()) return std::nullopt;
    try {
        return R::fromJson(arguments[key]);
    } catch (const std::exception& e) {
        diag::print(std::string("stay dialog: ") + key + ": " + e.what());
        return std::nullopt;
    }
}

// An absent value reads as empty text, so callers need no check of their own.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A form field from a loader's description map.
FormDescriptionPtr formField(const Json& field) {
    // Missing keys fall back to defaults: a map holding only "label" becomes an enabled field with
    // an empty type and id 0.
    auto description = FormDescription::make({
        {QStringLiteral("type"), QString::fromStdString(field.value("type", std::string()))},
        {QStringLiteral("label"), QString::fromStdString(field.value("label", std::string()))},
        {QStringLiteral("id"), field.value("id", 0)},
        {QStringLiteral("isEnabled"), field.value("isEnabled", true)},
    });
    // Only a string is passed on as the value; for null, a number or a missing key the property
    // stays unset.
    const Json value = field.value("value", Json());
    if (value.is_string()) description->set(QStringLiteral("value"), QString::fromStdString(value.get<std::string>()));
    return description;
}

QLabel* sectionHeading(QWidget* parent, const char* key) {
    auto* label = new QLabel(translate(key), parent);
    // The object name carries the untranslated key, as in "stayDialogHeading:Details", so a
    // heading can be found whatever the language.
    label->setObjectName(QStringLiteral("stayDialogHeading:") + QString::fromLatin1(key));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    return label;
}

// A suggestion's record; none when its value does not read.
template <class R> std::optional<R> decoded(const QString& value) {
    // The suggestion carries its whole record as JSON text. Both bad JSON and a record that does
    // not fit end in the catch, and the caller then stores none.
    try {
        return R::fromJson(parseJsonOrThrow(value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("stay dialog: the chosen suggestion does not read: ") + e.what());
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

// The discharge-date extension.

ExtendDateDialog::ExtendDateDialog(QWidget* parent, std::optional<DateTime> date)
    : DivavEduvAlertDialog(parent, translate("Extend_date")), state_(date) {
    setObjectName(QStringLiteral("extendDateDialog"));
    setBarrierDismissible(true);
    setBodyWidth(kWidth);
    AppDatePicker::Options options;
    options.selectedDate = state_.selectedDate();
    // Choices go through pick() first, so state_ holds either the date the dialog was opened with
    // or one that passed the check.
    options.onChange = [this](std::optional<DateTime> chosen) { pick(chosen); };
    picker_ = new AppDatePicker(std::move(options), nullptr, body());
    picker_->setObjectName(QStringLiteral("extendDatePicker"));
    addChild(picker_);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("extendDateCancel"));
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        // The date is read when the button is pressed, not when the dialog is built. It travels as
        // ISO text inside the QVariant; with no date selected the dialog leaves without a value,
        // which the opener reports as no answer.
        const auto& date = state_.selectedDate();
        if (date) leave(QVariant(QString::fromStdString(date->toIsoString())));
        else leave();
        co_return;
    });
    save->setObjectName(QStringLiteral("extendDateSave"));
    setActions({cancel, save});
}

void ExtendDateDialog::pick(std::optional<DateTime> chosen) {
    // A dismissed picker and a refused day leave the selection as it was.
    if (!chosen) {
        // The picker is set back from the state, so what it shows and what "Save" would answer
        // stay the same.
        picker_->setSelectedDate(state_.selectedDate());
        return;
    }
    // The comparison includes the time of day: at 14:00 a pick of today at 00:00 is earlier and
    // refused, while tomorrow at 00:00 passes.
    if (*chosen < Clock::now()) {
        picker_->setSelectedDate(state_.selectedDate());
        (void)PopupFactory::showError(this, translate("Date_must_be_in_future"));
        return;
    }
    state_.setSelectedDate(chosen);
}

// The ward transfer.

IPDTransferWardDialog::IPDTransferWardDialog(QWidget* parent, Admission admission)
    : DivavEduvAlertDialog(parent, translate("Transfer_ward")), state_(std::move(admission)) {
    setObjectName(QStringLiteral("ipdTransferWardDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.6);
    const auto& t = theme::current();
    // An admission without a patient, such as the empty one used when the arguments hold none,
    // gets no card.
    if (state_.admission().patient) addChild(new SimpleProfileCard(state_.admission().patient, {}, body()));
    // Runs before the fields below are built, since they take their starting priority, diagnosis
    // text and details from the state.
    state_.initState();
    addChild(HIS_LOCAL::sectionHeading(body(), "Transfer_ward_info"));

    auto* row = new QWidget(body());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(t.space.m);
    AppDropdown::Options priority;
    priority.label = translate("Priority");
    priority.selectedValue = state_.priority();
    // The labels are translated, but the values handed to the state stay the plain codes, so a
    // change of language does not alter what setPriority receives.
    priority_ = new AppDropdown({DropdownItem(translate("ROUTINE"), QStringLiteral("ROUTINE")),
                                 DropdownItem(translate("EMERGENCY"), QStringLiteral("EMERGENCY"))},
                                [this](const std::optional<QString>& value) { state_.setPriority(value); },
                                std::move(priority), nullptr, row);
    priority_->setObjectName(QStringLiteral("ipdTransferWardPriority"));
    line->addWidget(priority_, 1);
    AppFormField::Options current;
    current.label = translate("Current_ward");
    current.controller = new TextController(QString(), this);
    current.enabled = false;
    // The controller is kept because render() writes the ward's name through it; the field itself
    // is disabled and takes no typing.
    ward_ = current.controller;
    auto* currentField = new AppFormField(std::move(current), nullptr, row);
    currentField->setObjectName(QStringLiteral("ipdTransferWardCurrent"));
    line->addWidget(currentField, 1);
    AppAutoCompleteAsync::Options wards;
    wards.label = translate("Ward");
    wards.search = [](QString text) {
        AutoCompleteFunctions::LocationScope scope;
        // Limits the suggestions to locations of type "WARD", so rooms or other places are not
        // offered as the target.
        scope.type = "WARD";
        return AutoCompleteFunctions::searchLocation(std::move(text), scope);
    };
    wards.onSelected = [this](const AutocompleteItem& item) {
        // A suggestion that does not read stores none, which drops an earlier target ward just as
        // clearing the field does.
        state_.setTargetWard(HIS_LOCAL::decoded<Location>(item.value));
    };
    wards.onClear = [this] { state_.setTargetWard(std::nullopt); };
    wardField_ = new AppAutoCompleteAsync(std::move(wards), nullptr, row);
    wardField_->setObjectName(QStringLiteral("ipdTransferWardTarget"));
    line->addWidget(wardField_, 2);
    AppAutoCompleteAsync::Options diagnosis;
    diagnosis.label = translate("Diagnosis");
    diagnosis.controller = new TextController(state_.startingDiagnosisText(), this);
    diagnosis.search = [](QString text) { return AutoCompleteFunctions::searchICD10(std::move(text)); };
    diagnosis.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* { return new AsyncIcdListTile(value, typed); };
    diagnosis.onSelected = [this](const AutocompleteItem& item) {
        // Only the id is needed here, so the JSON is checked by hand rather than decoded into a
        // record. {"id":"x1"} stores "x1"; {"id":5}, an object without an id or text that is no
        // object stores none, replacing any id chosen before.
        const Json chosen = parseJsonOrDiscarded(item.value.toStdString());
        state_.setDiagnoseId(chosen.is_object() && chosen.contains("id") && chosen["id"].is_string()
                                 ? std::optional<std::string>(chosen["id"].get<std::string>())
                                 : std::nullopt);
    };
    diagnosis.onClear = [this] { state_.setDiagnoseId(std::nullopt); };
    diagnosisField_ = new AppAutoCompleteAsync(std::move(diagnosis), nullptr, row);
    diagnosisField_->setObjectName(QStringLiteral("ipdTransferWardDiagnosis"));
    line->addWidget(diagnosisField_, 2);
    addChild(row);

    addChild(HIS_LOCAL::sectionHeading(body(), "Details"));
    FormDescriptions fields;
    // The details are read from the state once, here. render() does not touch them, so a later
    // change of the state leaves them as built.
    for (const Json& field : state_.detailFields()) fields.push_back(HIS_LOCAL::formField(field));
    details_ = new AppFormGenerator(std::move(fields), {.columnCount = 2}, body());
    details_->setObjectName(QStringLiteral("ipdTransferWardDetails"));
    addChild(details_);
    AppFormField::Options remarks;
    remarks.label = translate("Remarks");
    remarks.maxLines = 3;
    remarks.onChanged = [this](const QString& text) { state_.setRemarks(text); };
    remarks_ = new AppFormField(std::move(remarks), nullptr, body());
    remarks_->setObjectName(QStringLiteral("ipdTransferWardRemarks"));
    addChild(remarks_);
    send_ = new AppSolidButton(translate("Send_request"), [this]() -> QCoro::Task<void> {
        // The dialog can be closed and destroyed while the request is under way, so after the
        // co_await it is reached only through this guarded pointer. When nothing was sent, the
        // dialog stays open with its entries.
        const QPointer<IPDTransferWardDialog> self(this);
        const bool sent = co_await state_.transferPatient();
        // A reply to a closed dialog is dropped.
        if (!self || !sent) co_return;
        // Taken before leave(), so that the success message needs nothing from the closing dialog
        // and appears over the widget that opened it.
        QWidget* opener = self->parentWidget();
        self->leave(QVariant(true));
        (void)PopupFactory::showSuccess(opener, translate("Transfer_request_sent"));
    });
    send_->setObjectName(QStringLiteral("ipdTransferWardSend"));
    setActions({send_});
    connect(&state_, &IPDTransferWardState::changed, this, &IPDTransferWardDialog::render);
    // Changes made by initState() before the connection above were not heard, so the first display
    // is drawn by hand.
    render();
}

QString IPDTransferWardDialog::currentWardText() const { return ward_->text(); }

void IPDTransferWardDialog::render() {
    // Runs on any change of the state, so it must be repeatable. Without a current ward it empties
    // the text instead of leaving an old name.
    const auto& ward = state_.currentWard();
    ward_->setText(ward ? HIS_LOCAL::text(ward->name) : QString());
}

// The registration.

void registerStayDialogs(DialogRegistry& dialogs) {
    registerInsuranceDialogs(dialogs);
    dialogs.add(inpatient_dialogs::kExtendDate, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<std::string>> {
        // A missing or non-text "date" opens the dialog without a selected date.
        std::optional<DateTime> date;
        if (arguments.is_object() && arguments.contains("date") && arguments["date"].is_string())
            date = DateTime::parseIsoToLocal(arguments["date"].get<std::string>());
        const std::optional<QVariant> answer = co_await showModal(new ExtendDateDialog(parent, date));
        // A dialog closed without an answer and one that left without a date both count as
        // nothing, so the caller sees text only for a saved date.
        if (!answer || !answer->isValid()) co_return std::nullopt;
        co_return answer->toString().toStdString();
    });
    dialogs.add(inpatient_dialogs::kTransferWard, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        // An admission that is missing or does not read is replaced by an empty one, so the dialog
        // opens in either case.
        const std::optional<QVariant> answer = co_await showModal(
            new IPDTransferWardDialog(parent, HIS_LOCAL::recordAt<Admission>(arguments, "admission").value_or(Admission())));
        // The caller gets true or nothing, never false: a closed dialog and a false answer are
        // treated alike.
        if (!answer || !answer->toBool()) co_return std::nullopt;
        co_return true;
    });
}

} // namespace his

#include "moc_stay_dialogs.cpp"
