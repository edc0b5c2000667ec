/*
 * Turns a choice in the patient search field into a patient handed to the caller or to the
 * application. choose reads the suggestion's JSON with patientOfSuggestion, passes the patient
 * through handOn and then, if the options ask for it, starts the read notice without waiting for
 * it. chooseFromList takes the separate path of the ticked list.
 */
#include "core/lookup/patient_field_provider.h"

#include <exception>
#include <memory>
#include <string>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/registry/patient_list_controller.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/patient/patient_repo.h"

namespace his {

namespace patient_field_detail {
// Runs on its own: it holds its arguments by value and touches no holder.
QCoro::Task<void> giveReadNotice(PatientFieldProvider::ReadNotice notice, Practitioner practitioner,
                                 std::string registerNumber) {
    // The caller drops the task, so nobody would receive an exception from it; it is logged here
    // instead.
    try {
        co_await notice(std::move(practitioner), std::move(registerNumber));
    } catch (const std::exception& e) {
        diag::printError(std::string("Read notice failed: ") + e.what());
    }
}
} // namespace patient_field_detail

std::optional<Patient> patientOfSuggestion(const QString& value) {
    const JsonParsed parsed = parseJsonLimited(value.toStdString());
    // Text that parses but is not a map, such as "[]", is turned down quietly; only a map that
    // Patient cannot read is logged.
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    try {
        return Patient::fromJson(parsed.value);
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable patient suggestion: ") + e.what());
        return std::nullopt;
    }
}

PatientFieldProvider::PatientFieldProvider(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), readNotice_([](Practitioner practitioner, std::string registerNumber) {
          return PatientRepoImpl::instance().readNotify(practitioner, std::move(registerNumber));
      }) {}

AutoCompleteFunctions::Suggestions PatientFieldProvider::search(QString text) {
    return AutoCompleteFunctions::searchPatientByAnyField(std::move(text));
}

bool PatientFieldProvider::choose(const AutocompleteItem& item) {
    if (item.value.isEmpty()) return false;
    const std::optional<Patient> patient = patientOfSuggestion(item.value);
    if (!patient) return false;
    // The patient is handed on before the notice is considered, so the choice does not depend on
    // the notice succeeding or on anyone being logged in.
    handOn(*patient);
    if (!options_.notifyRead) return true;
    AppProviders* providers = AppProviders::current();
    const std::shared_ptr<const Practitioner> practitioner =
        providers ? providers->app().loggedPractitioner() : std::shared_ptr<const Practitioner>();
    // The practitioner is copied into the task, which may still be running after this call
    // returns. The register number is taken from nationalityId and is empty when the patient has
    // none.
    if (practitioner && readNotice_)
        (void)patient_field_detail::giveReadNotice(readNotice_, *practitioner, patient->nationalityId.value_or(""));
    return true;
}

void PatientFieldProvider::chooseFromList(const std::vector<Patient>& ticked) {
    applyPatientChoice(ticked, options_.onChanged);
}

void PatientFieldProvider::handOn(const Patient& patient) {
    // The callback takes precedence and leaves the application's patients untouched. Without it,
    // the current patients are replaced by a list of just this one; without AppProviders nothing
    // is set, though choose still returns true.
    if (options_.onChanged) {
        options_.onChanged(patient);
        return;
    }
    if (AppProviders* providers = AppProviders::current()) providers->app().setPatients({patient});
}

} // namespace his

#include "moc_patient_field_provider.cpp"
