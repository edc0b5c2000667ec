/*
 * Connects the patient screens and dialogs to the registries that open them by key. Screens are
 * built from route arguments or query values, dialogs from a JSON map or typed id arguments. Each
 * dialog opener is a coroutine that reads its arguments leniently, awaits the dialog and turns the
 * outcome into JSON or text, where an empty optional means no answer. Registering the screens also
 * registers the dialogs with the shared dialog registry.
 */
#include "ui/patient/patient_screens.h"

#include "core/app/dialogs/patient_dialogs.h"
#include "core/patient/patient.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/screen_ports.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/patient/consent_form.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/patient/get_info_from_hur_dialog.h"
#include "ui/patient/patient_management.h"
#include "ui/patient/patient_list_drawer.h"
#include "ui/patient/patient_payment_info.h"
#include "ui/patient/patient_popups.h"
#include "ui/patient/patient_profile.h"
#include "ui/patient/patient_search.h"
#include "ui/patient/quick_registration_drawer.h"
#include "ui/patient/patient_create_with_appointment_screen.h"
#include "ui/patient/patient_search_order.h"
#include "ui/patient/patient_summary_dialog.h"
#include "ui/patient/patient_wallet_screen.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A missing key, a value of another type and arguments that are no object all give nothing instead
// of an error. An empty text is still a value and is returned as such.
std::optional<QString> textArgument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return std::nullopt;
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Dismissible unless the arguments say false.
bool dismissibleArgument(const Json& arguments) {
    // The type is tested before the value is read, so only a real boolean false turns dismissing
    // off; the text "false" leaves the dialog dismissible.
    if (!arguments.is_object()) return true;
    const auto it = arguments.find("dismissible");
    return it == arguments.end() || !it->is_boolean() || it->get<bool>();
}

// Keeps "no patient" apart from a patient's map, so a dialog closed without a result reaches the
// caller as an empty optional and not as an empty object.
std::optional<Json> patientMap(const std::optional<Patient>& patient) {
    if (!patient) return std::nullopt;
    return patient->toJson();
}

// The arguments are taken by value, here and in the other openers, because a coroutine parameter
// held by reference could dangle once the caller has gone on during the wait.
QCoro::Task<std::optional<Json>> openQuickRegistration(QWidget* parent, Json arguments) {
    const bool dismissible = dismissibleArgument(arguments);
    const std::optional<Patient> created = co_await QuickRegistrationDrawer::open(parent, dismissible);
    co_return patientMap(created);
}

QCoro::Task<std::optional<Json>> openCitizenData(QWidget* parent, Json arguments) {
    // No callback is passed, since the fetched patient comes back as the awaited result. Either
    // number may be absent and is then handed on as an empty optional.
    const std::optional<Patient> fetched = co_await GetInfoFromHurDialog::open(
        parent, CitizenDataController::Fetched(), textArgument(arguments, "nationalityId"), textArgument(arguments, "civilId"));
    co_return patientMap(fetched);
}

// The default is the reverse of dismissibleArgument: anything but a boolean true counts as false.
bool flagArgument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return false;
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<std::optional<Json>> openPatientProfile(QWidget* parent, Json arguments) {
    PatientProfile::Options options;
    // A missing id becomes the empty string, with which the profile loads nothing.
    options.id = textArgument(arguments, "id").value_or(QString());
    options.startEditing = flagArgument(arguments, "startEditing");
    const std::optional<Patient> saved = co_await PatientProfileDialog::open(parent, std::move(options));
    co_return patientMap(saved);
}

// The registration panel in a side drawer over the arguments' "body" map; a "queuedRequestId"
// names the offline queue's entry the body came from.
QCoro::Task<std::optional<Json>> openRegistration(QWidget* parent, Json arguments) {
    CreateProfileDrawer::Options options;
    // The presence test comes before the indexing because arguments is not const here, and
    // indexing a missing key would insert a null entry. A body that is no object is ignored and
    // the panel opens with its default one.
    if (arguments.is_object() && arguments.contains("body") && arguments["body"].is_object())
        options.registration.body = arguments["body"];
    // Set only when the key holds a text, so an ordinary registration is not tied to a queue
    // entry.
    if (const std::optional<QString> queued = textArgument(arguments, "queuedRequestId"))
        options.registration.queuedRequestId = queued->toStdString();
    const std::optional<Patient> created = co_await CreateProfileDrawer::openInDrawer(parent, std::move(options));
    co_return patientMap(created);
}

// The summary dialog of the arguments' "patient" map, closed without an answer.
QCoro::Task<std::optional<Json>> openPatientSummary(QWidget* parent, Json arguments) {
    Patient patient;
    if (arguments.is_object() && arguments.contains("patient") && arguments["patient"].is_object()) {
        // If the map cannot be read, the assignment never happens and patient keeps its default
        // state, so the dialog opens all the same.
        try {
            patient = Patient::fromJson(arguments["patient"]);
        } catch (const std::exception&) {
            // the dialog does not read its patient
        }
    }
    co_await PatientSummaryDialog::open(parent, std::move(patient));
    co_return std::nullopt;
}

// The patients the drawer applied as a list of maps; nothing when it applied none of its roads.
QCoro::Task<std::optional<Json>> openPatientList(QWidget* parent, Json arguments) {
    const std::optional<std::vector<Patient>> applied =
        co_await PatientListDrawer::open(parent, flagArgument(arguments, "hasCallback"));
    // Nothing and an empty list are different answers: an empty optional says that nothing was
    // applied, while an applied list without patients goes back as [].
    if (!applied) co_return std::nullopt;
    // Started as an explicit array, because a default Json is null and would stay null if the loop
    // added nothing.
    Json patients = Json::array();
    for (const Patient& patient : *applied) patients.push_back(patient.toJson());
    co_return patients;
}

// The patient's black-list dialog; it answers nothing.
QCoro::Task<std::optional<Json>> openBlackList(QWidget* parent, PatientIdArgs arguments) {
    // Awaited although there is no result, so the caller's task finishes only after the dialog's
    // own task has.
    co_await PopupFactory::showBlackListDialog(parent, arguments.patientId);
    co_return std::nullopt;
}

// The black-list reason note: the saved text, nothing when the dialog closed without one.
QCoro::Task<std::optional<std::string>> openBlackListReason(QWidget* parent, PatientIdArgs arguments) {
    std::function<void(const QString&)> onSaved;  // the card keeps nothing of the text
    const PopupFactory::NoteOutcome out =
        co_await PopupFactory::showInputBlackListReason(parent, arguments.patientId, std::move(onSaved));
    // The test is for a missing text, not an empty one: a note saved as "" is returned as "".
    if (!out.text) co_return std::nullopt;
    co_return out.text->toStdString();
}

} // namespace HIS_LOCAL
} // namespace

// Fills the given screen registry, while the dialogs go to the shared DialogRegistry instance
// whichever screen registry is passed.
void registerPatientScreens(ScreenRegistry& screens) {
    screens.add(Screen::ConsentForm, [](const PageSpec&, const RouterState& state, QWidget* parent) -> QWidget* {
        // Counterpart of PatientProfileHeader::consentRoute. Only the exact text "true" marks the
        // form as filled; a missing or different value opens it unfilled.
        return new ConsentForm({.isFilled = state.queryValue(QStringLiteral("isFilled")) == QStringLiteral("true")},
                               parent);
    });
    screens.addRouted<RegisterPatientArgs>(Screen::CreateProfileDrawer,
                                           [](const RegisterPatientArgs& args, QWidget* parent) {
                                               CreateProfileDrawer::Options options;
                                               // Only this flag comes from the route; the body and
                                               // the queue entry are set by the dialog opener
                                               // openRegistration.
                                               options.registration.setToAppProvider = args.setToAppProvider;
                                               return new CreateProfileDrawer(std::move(options), parent);
                                           });
    registerPatientDialogs(DialogRegistry::instance());
    screens.addRouted<OptionalRecordIdArgs>(Screen::PatientPaymentInfo,
                                            [](const OptionalRecordIdArgs& args, QWidget* parent) {
                                                // The id is optional on this route, and a missing
                                                // one is passed as an empty string.
                                                return new PatientPaymentInfo(args.id.value_or(QString()), parent);
                                            });
    screens.addPlain<PatientSearch>(Screen::PatientSearch);
    screens.addRouted<RecordIdArgs>(Screen::PatientProfile, [](const RecordIdArgs& args, QWidget* parent) {
        // As a page the profile gets only its id. The other options keep their defaults, so it
        // starts without editing and not in dialog mode.
        PatientProfile::Options options;
        options.id = args.id;
        return new PatientProfile(std::move(options), parent);
    });
    screens.addPlain<PatientManagement>(Screen::PatientManagement);
    screens.addPlain<PatientCreateWithAppointmentScreen>(Screen::PatientCreateWithAppointmentScreen);
    screens.addPlain<PatientSearchOrder>(Screen::PatientSearchOrder);
    screens.addPlain<WalletTabScreen>(Screen::WalletTabScreen);
}

// The lambdas are plain functions that start the coroutine and return its task; its by-value
// parameters copy the JSON before the first wait. Most entries take a JSON map, but the two
// black-list ones take PatientIdArgs, so callers must pass the matching argument type for the key.
void registerPatientDialogs(DialogRegistry& dialogs) {
    dialogs.add(patient_dialogs::kQuickRegistration,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openQuickRegistration(parent, arguments); });
    dialogs.add(patient_dialogs::kRegistration,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openRegistration(parent, arguments); });
    dialogs.add(patient_dialogs::kCitizenData,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openCitizenData(parent, arguments); });
    dialogs.add(patient_dialogs::kProfile,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openPatientProfile(parent, arguments); });
    dialogs.add(patient_dialogs::kSummary,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openPatientSummary(parent, arguments); });
    dialogs.add(patient_dialogs::kPatientList,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openPatientList(parent, arguments); });
    dialogs.add(patient_dialogs::kBlackList,
                [](QWidget* parent, PatientIdArgs arguments) { return HIS_LOCAL::openBlackList(parent, std::move(arguments)); });
    // Unlike the other entries this one answers with text instead of JSON, so its result type
    // differs as well.
    dialogs.add(patient_dialogs::kBlackListReason,
                [](QWidget* parent, PatientIdArgs arguments) {
                    return HIS_LOCAL::openBlackListReason(parent, std::move(arguments));
                });
}

} // namespace his
