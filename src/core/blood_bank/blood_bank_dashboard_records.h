#pragma once

// The blood-bank dashboard's replies (stock counts by component and blood group, order counts by
// status), the stock table's rows and the pure steps that turn the replies into rows and chart
// points.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/record.h"
#include "core/base/value_label_items.h"

namespace his {

// One count of a component in one blood group. "value" comes as text and is read as a number
// (a number is taken as it is; absent or unreadable text is 0).
struct StockCount : BaseBody {
    HIS_RECORD_ROOT(StockCount)
    std::optional<std::string> componentType;
    std::int64_t count = 0;
    std::optional<std::string> bloodGroup;
    double value = 0;
};

// Empty data when "data" is absent.
struct BloodStockCount : BaseBody {
    HIS_RECORD_ROOT(BloodStockCount)
    std::optional<std::int64_t> count;
    std::vector<StockCount> data;
};

// One order status with its count. The status is required and kept capitalised word by word
// ("ORDERED" is "Ordered").
struct DashCount : BaseBody {
    HIS_RECORD_ROOT(DashCount)
    std::string status;
    std::optional<std::int64_t> count;
};

struct BloodOrderDash : BaseBody {
    HIS_RECORD_ROOT(BloodOrderDash)
    std::optional<std::int64_t> count;
    std::vector<DashCount> data;
};

// The eight ABO/Rh group codes, in the stock table's column order.
inline constexpr std::array<const char*, 8> kBloodGroupCodes = {"A_POSITIVE", "A_NEGATIVE", "B_POSITIVE",
                                                               "B_NEGATIVE", "AB_POSITIVE", "AB_NEGATIVE",
                                                               "O_POSITIVE", "O_NEGATIVE"};
// The position of a code among kBloodGroupCodes; none for any other text.
std::optional<std::size_t> bloodGroupIndex(const std::optional<std::string>& code);

// One row of the stock table: a component and its count in each group (by kBloodGroupCodes).
struct BloodStockConvertToTable : BaseBody {
    std::string componentType;
    std::array<std::int64_t, 8> counts{};
    std::int64_t countOf(const char* code) const;
    // {"componentType", "A_NEGATIVE", "A_POSITIVE", "AB_NEGATIVE", "AB_POSITIVE", "B_NEGATIVE",
    // "B_POSITIVE", "O_NEGATIVE", "O_POSITIVE"}.
    Json toJson() const override;
};

// Every word (split at blanks) with an upper-case first letter and the rest lower-case.
std::string capitalizeWords(const std::string& text);

// The stock counts put into rows: a row per component in the order the components first occur,
// appended to `rows`; an item sets (not adds) its group's count; an item of any other group
// changes no count.
void pivotBloodStock(std::vector<BloodStockConvertToTable>& rows, const std::vector<StockCount>& items);

// "A_POSITIVE" as "A+", "AB_NEGATIVE" as "AB-"; none without a "_".
std::optional<QString> bloodGroupLabel(const std::optional<std::string>& code);

// One column per item, its value under its group's label; an item without a readable group is
// left out.
std::vector<ChartData> componentChart(const std::vector<StockCount>& items);

} // namespace his
