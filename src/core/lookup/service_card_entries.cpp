/*
 * Builds the cart entry for a laboratory test by joining the stored test definition with the
 * catalogue service. The definition is read first, because its main type decides whether a
 * pathology form must be filled before anything is added. The two maps are then merged into one
 * LabAnalyze, or the plain service is used when the merged map does not read.
 */
#include "core/lookup/service_card_entries.h"

#include <exception>

#include <QObject>
#include <QPointer>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const char* modeText(DialogType mode) {
    switch (mode) {
    case DialogType::view: return "view";
    case DialogType::edit: return "edit";
    case DialogType::create: break;
    }
    return "create";
}

void logUnread(const std::string& what) { diag::print("Laboratory cart entry: " + what); }

} // namespace HIS_LOCAL
} // namespace

namespace ServiceCardEntries {

// An absent visit is passed as empty text, while an absent ordering area leaves "encounterType"
// out altogether.
Json pathologyFormArguments(DialogType mode, const Place& place, const std::string& serviceId) {
    Json arguments = Json::object();
    arguments["mode"] = HIS_LOCAL::modeText(mode);
    arguments["archetypeId"] = kPathologyArchetype;
    arguments["patientId"] = place.patientId;
    arguments["visitId"] = place.visitId.value_or(std::string());
    arguments["serviceId"] = serviceId;
    if (place.fromBaseType) arguments["encounterType"] = *place.fromBaseType;
    // A view has nothing to save.
    if (mode == DialogType::view) arguments["showButtons"] = false;
    return arguments;
}

// A plain Service is never pathology, whatever it holds: the main type exists only on LabAnalyze.
bool isPathology(const Service& service) {
    const auto* analyze = dynamic_cast<const LabAnalyze*>(&service);
    return analyze && analyze->mainType == std::optional<std::string>(kPathologyType);
}

// A null in the service does not erase the definition's value: {"name": "A", "price": 5} under
// {"name": "B", "price": null} gives {"name": "B", "price": 5}.
Json laidOverDefinition(const Json& definition, const Json& service) {
    Json out = definition.is_object() ? definition : Json::object();
    if (!service.is_object()) return out;
    for (auto it = service.begin(); it != service.end(); ++it)
        if (!it->is_null()) out[it.key()] = *it;
    return out;
}

QCoro::Task<std::optional<LcAddedService>> laboratoryEntry(Service service, Place place, QObject* opener) {
    // The opener may be destroyed during an await, so the guard is tested after each one, before
    // the opener is used again. A null opener counts as gone too.
    const QPointer<QObject> guard(opener);
    const std::string serviceId = service.id.value_or(std::string());
    const auto reply = co_await LabRepoImpl::instance().getLabTestAnalyze(serviceId);
    if (!guard) co_return std::nullopt;
    Json definition = Json::object();
    if (reply.isSuccess && reply.result) definition = reply.result->toJson();
    if (reply.result && reply.result->mainType == std::optional<std::string>(kPathologyType)) {
        const Json arguments = pathologyFormArguments(DialogType::create, place, serviceId);
        const std::optional<Json> answer = co_await openDialogFrom(opener, templates_dialogs::kArchTypeForm, arguments);
        if (!guard) co_return std::nullopt;
        if (!answer || answer->is_null() || *answer == Json(false)) co_return std::nullopt;
    }
    // When the merged map does not read, the entry carries the catalogue service as a plain
    // Service, and isPathology() is then false for it.
    std::shared_ptr<const Service> entryService;
    try {
        entryService = std::make_shared<const LabAnalyze>(LabAnalyze::fromJson(laidOverDefinition(definition, service.toJson())));
    } catch (const std::exception& e) {
        HIS_LOCAL::logUnread(e.what());
        entryService = std::make_shared<const Service>(service);
    }
    // The time is taken after the form has closed, so it is the moment of adding. An absent area
    // is not urgent.
    FormValues body{{"urgent", Json(place.fromBaseType == std::optional<std::string>("EMERGENCY"))},
                    {"scheduledDate", Clock::now()}};
    co_return LcAddedService(std::move(entryService), std::move(body));
}

} // namespace ServiceCardEntries

} // namespace his
