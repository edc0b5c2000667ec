/*
 * Fetches the list of places for the chosen parents and filters it here by the typed text. The
 * three searches differ only in the repository call and the parent codes in its body; matchReply
 * awaits the reply and passes its entries to matchingLocations. The typed text is not sent to the
 * server.
 */
#include "core/patient/address_locations.h"

#include "core/directory/reference_records.h"
#include "core/patient/patient_repo.h"

namespace his {
namespace AddressLocations {

namespace {
namespace HIS_LOCAL {

// Both parameters are taken by value so that they live in the coroutine and outlast the caller's
// own variables while the reply is awaited.
QCoro::Task<std::vector<AutocompleteItem>> matchReply(QCoro::Task<ResponseHelper<ListResponse<City>>> request,
                                                      QString typed) {
    const auto reply = co_await std::move(request);
    // A failed request and a search without matches both give an empty list, so the caller cannot
    // tell them apart.
    if (!reply.isSuccess || !reply.result) co_return std::vector<AutocompleteItem>();
    co_return matchingLocations(reply.result->data, typed);
}

// An absent code becomes a JSON null, so the key is still set in the body built here.
Json codeOrNull(const std::optional<std::string>& code) { return code ? Json(*code) : Json(); }

} // namespace HIS_LOCAL
} // namespace

// Empty text matches every entry, which offers the whole list. An entry without a name is treated
// as having an empty one, so other text never finds it.
std::vector<AutocompleteItem> matchingLocations(const std::vector<City>& entries, const QString& typed) {
    const QString wanted = typed.toLower();
    std::vector<AutocompleteItem> out;
    for (const City& entry : entries) {
        const QString name = QString::fromStdString(entry.name.value_or(""));
        if (!name.toLower().contains(wanted)) continue;
        out.push_back({name, QString::fromStdString(entry.code.value_or(""))});
    }
    return out;
}

QCoro::Task<std::vector<AutocompleteItem>> searchCities(QString typed) {
    return HIS_LOCAL::matchReply(PatientRepoImpl::instance().fetchCity(), std::move(typed));
}

QCoro::Task<std::vector<AutocompleteItem>> searchDistricts(QString typed, std::optional<std::string> cityCode) {
    Json body = Json::object();
    body["cityCode"] = HIS_LOCAL::codeOrNull(cityCode);
    return HIS_LOCAL::matchReply(PatientRepoImpl::instance().fetchDistrict(std::move(body)), std::move(typed));
}

// Both parent codes go into the body, each null when not chosen.
QCoro::Task<std::vector<AutocompleteItem>> searchKhoroos(QString typed, std::optional<std::string> cityCode,
                                                         std::optional<std::string> districtCode) {
    Json body = Json::object();
    body["cityCode"] = HIS_LOCAL::codeOrNull(cityCode);
    body["districtCode"] = HIS_LOCAL::codeOrNull(districtCode);
    return HIS_LOCAL::matchReply(PatientRepoImpl::instance().fetchKhoroo(std::move(body)), std::move(typed));
}

} // namespace AddressLocations
} // namespace his
