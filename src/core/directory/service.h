#pragma once

// The catalogue service, its type and prices, and the service package of a practitioner.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/money.h"
#include "core/directory/location.h"
#include "core/directory/reference_records.h"

namespace his {

// The type a service belongs to.
struct ServiceType : BaseTableVoid {
    HIS_RECORD(ServiceType, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> parentId;
    std::optional<std::string> baseType;
};

// One price of a service by price type; "price" is required.
struct ServicePrice : BaseTableVoid {
    HIS_RECORD(ServicePrice, BaseTableVoid)
    std::optional<Money> price;
    std::optional<std::string> priceType;
    std::optional<std::string> serviceId;
};

// One orderable service of the catalogue. The laboratory and radiology services derive from it
// and write forms of their own: a Service held by pointer writes the form of its real kind.
struct Service : BaseTableVoid {
    HIS_RECORD(Service, BaseTableVoid)
    Service() = default;
    // A service made in memory; its lists stay absent and are written as null.
    Service(std::optional<std::string> id, std::optional<std::string> name);
    virtual std::unique_ptr<Service> clone() const;

    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::int64_t> durationMin;
    std::optional<std::string> organizationId;
    std::optional<std::string> baseType;
    std::optional<std::vector<Specialty>> specialities;    // empty when the map has none
    std::optional<std::vector<ServicePrice>> servicePrices;  // empty when the map has none
    std::optional<Money> price;
    std::optional<std::string> code;
    std::optional<bool> isVat;
    std::optional<std::string> locationId;
    std::optional<std::string> parentId;
    std::optional<std::string> serviceTypeId;
    std::optional<std::string> generalType;
    std::optional<Money> basePrice;
    std::optional<Money> advancePrice;
    std::optional<Money> repeatPrice;
    std::optional<bool> emd;
    std::optional<std::string> productType;
    std::optional<std::string> examCode;
    std::optional<ServiceType> serviceType;
    std::optional<Json> productJson;  // the product data, decoded from its JSON text
    std::optional<Location> location;
    std::optional<std::int64_t> duration;

    // The product data's "dose", null without one.
    Json dose() const;

protected:
    // The shorter form a derived kind writes, taken from its whole table's map: the ten audit
    // keys, "name", "description", the kind's own keys, "examCode".
    static Json shortForm(const Json& all, std::initializer_list<const char*> own);
};

// A practitioner's named service package. Its services are read, never written.
struct PractitionerPackageService : BaseTableVoid {
    HIS_RECORD(PractitionerPackageService, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> practitionerId;
    std::vector<std::string> serviceIds;  // empty when absent; a number is taken as its text
    std::vector<Service> services;        // empty when absent
};

} // namespace his
