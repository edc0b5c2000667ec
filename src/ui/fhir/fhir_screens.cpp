/*
 * Connects the exchange dialogs and the FHIR tab to callers that know only a dialog key or a page
 * maker. Each registered entry reads its JSON arguments, opens the dialog, waits for it and turns
 * the chosen hospital back into JSON. Arguments that are missing or of the wrong type do not stop
 * a dialog from opening.
 */
#include "ui/fhir/fhir_screens.h"

#include "core/app/dialogs/fhir_dialogs.h"
#include "core/base/log.h"
#include "ui/common/screen_ports.h"
#include "ui/emr/record_explorer.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/fhir/fhir_dialogs.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::optional<Json> answerOf(const std::optional<FhirHospital>& hospital) {
    // No hospital stays an empty optional, not a JSON null.
    if (!hospital) return std::nullopt;
    return hospital->toJson();
}

// The patient the list is opened for; none when absent or unreadable.
std::optional<FhirPatient> patientArgument(const Json& arguments) {
    if (!arguments.is_object() || !arguments.contains("patient") || !arguments["patient"].is_object()) return std::nullopt;
    try {
        return FhirPatient::fromJson(arguments["patient"]);
    } catch (const RecordReadError& e) {
        // An unreadable patient is logged, while a missing one returns silently above. Exceptions
        // other than RecordReadError pass on to the caller.
        diag::printError(std::string("FhirBatchListDialog: the patient argument does not read: ") + e.what());
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

void registerFhirDialogs(DialogRegistry& dialogs) {
    dialogs.add(fhir_dialogs::kChooseHospital,
                [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                    // Stays empty unless a string is given. It is copied out before the co_await,
                    // since a coroutine keeps only the reference to its arguments.
                    std::string nationalityId;
                    if (arguments.is_object() && arguments.contains("nationalityId") &&
                        arguments["nationalityId"].is_string())
                        nationalityId = arguments["nationalityId"].get<std::string>();
                    co_return HIS_LOCAL::answerOf(co_await FhirChooseHospitalDialog::open(parent, nationalityId));
                });
    dialogs.add(fhir_dialogs::kBatchList,
                [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                    co_return HIS_LOCAL::answerOf(
                        co_await FhirBatchListDialog::open(parent, HIS_LOCAL::patientArgument(arguments)));
                });
}

void installFhirViews() {
    // The tab is created when the maker runs, not here.
    installFhirPageMaker([](QWidget* page) -> QWidget* { return new EmrFhirTab(std::nullopt, std::nullopt, page); });
}

} // namespace his
