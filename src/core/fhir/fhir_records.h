#pragma once

// Records of the health-record exchange: the record store's query answer and the hospitals of
// the exchange network.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/net/response_helper.h"

namespace his {

// One page of the record store's query answer; the documents are kept as they came.
struct FhirQueryResponse : BaseBody {
    HIS_RECORD(FhirQueryResponse, BaseBody)
    std::optional<std::int64_t> page, count, totalRecords, totalPages;
    std::vector<Json> data;  // empty when absent
};

// A hospital of the exchange network. Its client secret and API key are never logged.
struct FhirHospital : BaseBody {
    HIS_RECORD(FhirHospital, BaseBody)
    std::optional<std::string> id, name, code, logo, address, phone, email, fhirLink, authType, clientId,
        clientSecret, apiKey;
    std::optional<bool> active;
};

// The id of the first resource of a FHIR search Bundle ("entry"[0]."resource"."id"); nothing
// for a failed call, a reply that is not a Bundle, or a Bundle without entries.
std::optional<std::string> fhirFirstResourceId(const ResponseHelper<>& reply);

} // namespace his
