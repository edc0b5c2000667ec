#pragma once

// One supply line of a service: a product used with it, its quantity and size. The pharmacy's
// supplies editor reads them, adds new ones and sends them back in its supplies body.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/directory/service.h"

namespace his {

// Read with the base's audit keys and joined users; written with the ten audit keys only.
struct ServiceSupply : BaseTableVoid {
    HIS_RECORD(ServiceSupply, BaseTableVoid)
    ServiceSupply() = default;
    // A new line for a catalogue product: id "new", not voided, the product's id and record.
    explicit ServiceSupply(const Service& product);

    std::optional<std::string> serviceId;
    std::optional<std::string> supplyId;
    std::optional<double> quantity;
    std::optional<std::string> size;
    std::optional<std::int64_t> odooId;
    std::optional<Service> service;

    // Edits of the row.
    void setQuantity(double value);
    void setSize(std::string value);
};

} // namespace his
