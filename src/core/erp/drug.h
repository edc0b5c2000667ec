#pragma once

// A drug: one product of the ERP's product catalogue ("product.template"). Read leniently, as the
// ERP sends it (its false for "no value" counts as absent, a missing text as ""); the map is kept
// whole and given back as it came.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"

namespace his {

struct Drug : BaseTableId {
    HIS_RECORD(Drug, BaseTableId)
    Json raw = Json::object();
    // The product id in text form (the ERP's 12 becomes "12"); nothing when the map has none.
    // id: from the base.
    std::optional<std::string> name;
    std::optional<Json> qtyAvailable;  // a number as sent
    std::string nameEn;
    std::string nameMn;
    std::string drugStorageCondition;
    std::string drugSellCondition;  // the kind of prescription the drug needs
    std::vector<Json> drugOtherComponents;
    std::string drugOtcCategory;
    std::string drugDoseUnitText;
    Json drugDoseUnit = 0;  // a number as sent, else 0
    std::vector<std::string> drugActiveComponentsNames;  // the text cut at every comma
    std::vector<Json> drugActiveComponents;
    std::string dose;
    std::string atcCode;
    std::string packageTypeText;
    std::string packageSize;  // the text form of what the key holds
    std::vector<Json> drugTypeId;  // the ERP reference [id, name]; empty when none
    std::string serviceCode;
    std::vector<Json> categId;  // the ERP reference [id, name] of the category; empty when none
    std::string latinName;
    Json virtualAvailable = 0;  // a number as sent, else 0
    double dosePercent = 0;
    std::optional<std::string> usageName;  // the name of the "drug_usage" reference
    std::optional<std::string> unitName;   // the name of the "drug_unit" reference
    std::string drugTypeName;              // the name of the "drug_type_id" reference
    std::optional<std::vector<Json>> drugUsage;
    std::optional<std::vector<Json>> drugUnit;
    std::string rp;  // a ready-written Rp text

    // The product id as an integer; nothing when the id is not a whole number.
    std::optional<std::int64_t> productId() const;
    // The 25 ERP fields every drug search asks for; the ERP sends "id" unasked.
    static const std::vector<std::string>& getFields();
};

} // namespace his
