#pragma once

// One supply line of a service. The server's map is kept whole and given back as it came; the
// keys read are typed.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/directory/service.h"

namespace his {

struct ServiceSupply : JsonRecordBase {
    HIS_RECORD(ServiceSupply, void)
    std::optional<std::string> id;
    std::optional<std::string> serviceId;
    std::optional<std::string> supplyId;
    std::optional<double> quantity;
    std::optional<std::string> size;
    std::optional<std::int64_t> odooId;
    std::optional<Service> service;

    // Edits of the row: the typed field and the kept map change together, so the row is written
    // as edited.
    void setQuantity(double value);
    void setSize(std::string value);
};

} // namespace his
