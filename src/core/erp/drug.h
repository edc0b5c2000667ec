#pragma once

// A drug: one product of the ERP's product catalogue ("product.template"), read leniently as the
// ERP sends it. Every entry whose value is the ERP's false is dropped first, so it counts as
// absent; texts and numbers of another kind read as "" and 0. The writer gives the 28 keys the
// screens and the order lines read, from which fromJson builds the same drug again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"

namespace his {

struct Drug : BaseTableId {
    HIS_RECORD(Drug, BaseTableId)
    // id: from the base; the text form of the product id (the ERP's 12 becomes "12").
    std::optional<std::string> name;
    std::optional<Json> qtyAvailable;  // stock on hand, a number as sent
    std::string nameEn;
    std::string nameMn;
    std::string drugStorageCondition;
    std::string drugSellCondition;  // the kind of prescription the drug needs
    std::vector<Json> drugOtherComponents;
    std::string drugOtcCategory;
    std::string drugDoseUnitText;
    Json drugDoseUnit = 0;  // a number as sent, else 0
    // A list gives its elements' texts; a text is cut at every comma, the parts untrimmed.
    std::vector<std::string> drugActiveComponentsNames;
    std::vector<Json> drugActiveComponents;  // numbers
    std::string dose;
    std::string atcCode;
    std::string packageTypeText;
    std::string packageSize;  // the text form of what the key holds
    std::vector<Json> drugTypeId;  // the ERP reference [id, name]; empty when none
    std::string serviceCode;
    std::vector<Json> categId;  // the ERP reference [id, name] of the category; empty when none
    std::string latinName;
    Json virtualAvailable = 0;  // forecast stock, a number as sent, else 0
    double dosePercent = 0;     // strength in per cent
    std::optional<std::string> usageName;  // the name of the "drug_usage" reference: the route
    std::optional<std::string> unitName;   // the name of the "drug_unit" reference
    std::string drugTypeName;              // the name of the "drug_type_id" reference
    std::optional<std::vector<Json>> drugUsage;
    std::optional<std::vector<Json>> drugUnit;
    std::string rp;  // a ready-written Rp text

    // The display name of the prescription screens: the Mongolian name, the strength ("5%",
    // "12.50%") when above 0, the dose unless SHORT_DRUG_NAMES is "true" (read at each call), and
    // " - ", the dose and the unit when the unit has a name.
    std::string uiName() const;
    // The category's display name ("categ_id"); empty when it has none.
    std::string category() const;
    // The product id as an integer; nothing when the id is not a whole number.
    std::optional<std::int64_t> productId() const;
    // The 25 ERP fields every drug search asks for; the ERP sends "id" unasked.
    static const std::vector<std::string>& getFields();
};

} // namespace his
