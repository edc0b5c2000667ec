#pragma once

// The address master data offered by the address dialog: provinces and cities, their districts
// and the districts' khoroos, each fetched whole for its parents and narrowed to the typed text.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/value_label_items.h"

namespace his {

struct City;

namespace AddressLocations {

// The entries whose lower-cased name holds the lower-cased text, in the server's order; label the
// name, value the code.
std::vector<AutocompleteItem> matchingLocations(const std::vector<City>& entries, const QString& typed);

// Each answers nothing when the request fails. An absent parent code is left out of the body.
QCoro::Task<std::vector<AutocompleteItem>> searchCities(QString typed);
QCoro::Task<std::vector<AutocompleteItem>> searchDistricts(QString typed, std::optional<std::string> cityCode);
QCoro::Task<std::vector<AutocompleteItem>> searchKhoroos(QString typed, std::optional<std::string> cityCode,
                                                         std::optional<std::string> districtCode);

} // namespace AddressLocations
} // namespace his
