/*
 * Reads the dashboard's count replies and reshapes them for display. The schemas clean values as
 * they come in: stock values given as text become numbers and order statuses are capitalised. From
 * the resulting items pivotBloodStock builds table rows and componentChart builds chart points.
 * The table depends on bloodGroupIndex, which ties a group code to its slot in a row's counts, so
 * the order of kBloodGroupCodes decides what each slot means.
 */
#include "core/blood_bank/blood_bank_dashboard_records.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A number given as text; 0 for text that is no number.
double numberOfText(const std::string& text) {
    // strtod skips leading blanks and stops at the first character it cannot use. If it did not
    // move, there was no number; otherwise only blanks may follow. "12.5 " gives 12.5, but "12 ml"
    // gives 0.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return 0;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0' ? value : 0;
}

} // namespace HIS_LOCAL
} // namespace

void StockCount::describe(Schema<StockCount>& s) {
    s.field("componentType", &StockCount::componentType)
        .field("count", &StockCount::count)
        .field("bloodGroup", &StockCount::bloodGroup)
        .custom(
            "value",
            [](StockCount& r, const Json& v) {
                // A number or a text is accepted, and text that does not parse becomes 0 without
                // an error; any other JSON type that gets here is a mismatch. Writing always gives
                // a number, even when the value was read from text.
                if (v.is_number()) r.value = v.get<double>();
                else if (v.is_string()) r.value = HIS_LOCAL::numberOfText(v.get_ref<const std::string&>());
                else throw JsonTypeMismatch{"text"};
            },
            [](const StockCount& r, Json& out) {
                out = r.value;
                return true;
            });
}
HIS_RECORD_DEFAULTS(StockCount)

void BloodStockCount::describe(Schema<BloodStockCount>& s) {
    s.field("count", &BloodStockCount::count).field("data", &BloodStockCount::data);
}
HIS_RECORD_DEFAULTS(BloodStockCount)

void DashCount::describe(Schema<DashCount>& s) {
    s.custom(
         "status",
         [](DashCount& r, const Json& v) {
             // The text is capitalised on reading, so the server's own spelling is not kept and
             // writing gives the capitalised form.
             if (!v.is_string()) throw JsonTypeMismatch{"text"};
             r.status = capitalizeWords(v.get_ref<const std::string&>());
         },
         [](const DashCount& r, Json& out) {
             out = r.status;
             return true;
         })
        .require("status")
        .field("count", &DashCount::count);
}
HIS_RECORD_DEFAULTS(DashCount)

void BloodOrderDash::describe(Schema<BloodOrderDash>& s) {
    s.field("count", &BloodOrderDash::count).field("data", &BloodOrderDash::data);
}
HIS_RECORD_DEFAULTS(BloodOrderDash)

std::optional<std::size_t> bloodGroupIndex(const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    // The match is exact and case-sensitive: "B_POSITIVE" gives 2, "b_positive" gives none.
    for (std::size_t i = 0; i < kBloodGroupCodes.size(); ++i)
        if (*code == kBloodGroupCodes[i]) return i;
    return std::nullopt;
}

std::int64_t BloodStockConvertToTable::countOf(const char* code) const {
    // An unknown code gives 0, the same as a known group with no stock.
    const auto index = bloodGroupIndex(std::string(code));
    return index ? counts[*index] : 0;
}

Json BloodStockConvertToTable::toJson() const {
    Json out = Json::object();
    out["componentType"] = componentType;
    // These keys stand in another order than kBloodGroupCodes, so each count is looked up by its
    // code and not by its position.
    for (const char* code : {"A_NEGATIVE", "A_POSITIVE", "AB_NEGATIVE", "AB_POSITIVE", "B_NEGATIVE", "B_POSITIVE",
                             "O_NEGATIVE", "O_POSITIVE"})
        out[code] = countOf(code);
    return out;
}

// Only a blank starts a new word: "ON hold" becomes "On Hold", but "IN_STOCK" becomes "In_stock".
// The cast to unsigned char is needed because toupper and tolower are undefined for negative char
// values.
std::string capitalizeWords(const std::string& text) {
    std::string out = text;
    bool first = true;
    for (char& c : out) {
        if (c == ' ') {
            first = true;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(first ? std::toupper(u) : std::tolower(u));
        first = false;
    }
    return out;
}

void pivotBloodStock(std::vector<BloodStockConvertToTable>& rows, const std::vector<StockCount>& items) {
    for (const StockCount& item : items) {
        // Items without a component share one row, whose name is empty.
        const std::string component = item.componentType.value_or(std::string());
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const BloodStockConvertToTable& r) { return r.componentType == component; });
        if (row == rows.end()) {
            BloodStockConvertToTable added;
            added.componentType = component;
            rows.push_back(std::move(added));
            // push_back may move the rows and invalidate the iterator, so it is taken again from
            // the new end.
            row = rows.end() - 1;
        }
        // With two items for the same component and group, counts 3 and then 5, the cell ends at
        // 5. An item of an unknown group still leaves its component's row behind, with its counts
        // untouched.
        if (const auto index = bloodGroupIndex(item.bloodGroup)) row->counts[*index] = item.count;
    }
}

// Takes the part before the first "_" as the group and the part up to the next "_" as the sign.
// "A_POSITIVE" is cut at 1 into "A" and "POSITIVE" and gives "A+". Any sign other than exactly
// "POSITIVE" gives "-".
std::optional<QString> bloodGroupLabel(const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    const std::size_t cut = code->find('_');
    if (cut == std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(*code).substr(cut + 1);
    const std::size_t next = rest.find('_');
    const std::string_view sign = next == std::string_view::npos ? rest : rest.substr(0, next);
    return QString::fromStdString(code->substr(0, cut)) + (sign == "POSITIVE" ? QStringLiteral("+") : QStringLiteral("-"));
}

// Points keep the order of the items and carry each item's value, not its count. Items of the same
// group are not merged, so each gives its own point.
std::vector<ChartData> componentChart(const std::vector<StockCount>& items) {
    std::vector<ChartData> points;
    for (const StockCount& item : items)
        if (auto label = bloodGroupLabel(item.bloodGroup)) points.emplace_back(item.value, 0, std::move(label));
    return points;
}

} // namespace his
