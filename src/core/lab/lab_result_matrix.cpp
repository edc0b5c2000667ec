/*
 * Arranges a patient's flat list of laboratory results as a table, with a row for each test id and
 * a column for each confirmation instant. Cells hold indices into the list that was grouped, not
 * copies, so a matrix has meaning only beside that same list. The holder fetches the list, keeps
 * it whole and regroups it when the chosen type changes, without a new request. Two free functions
 * turn result texts into numbers and chart points.
 */
#include "core/lab/lab_result_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/app/ui_ports.h"
#include "core/base/log.h"
#include "core/lab/lab_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A result waiting for its column, which is unknown until all instants have been collected and
// sorted. Both row and result are indices.
struct Entry {
    std::size_t row;
    std::optional<std::int64_t> date;  // none: no confirmation time
    std::size_t result;
};

// Returns a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string datesLine(const std::vector<DateTime>& dates) {
    std::string line = "Grouped Results: [";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (i) line += ", ";
        line += dates[i].toPlainString();
    }
    return line + "]";
}

// A confirmation time by its fields, so that results confirmed at one time share one conversion
// to an instant (a local time asks the process zone).
struct DateFields {
    std::uint64_t date;  // year, month, day, hour, minute
    std::uint64_t time;  // second, microsecond, zone kind
    bool operator==(const DateFields&) const = default;
};
// Each field gets its own bit range, so different times cannot share a key: 14:30 fills the low 16
// bits of date with 0x0E1E. Microseconds go up to 999999 and fit the 23 bits above the zone bit.
DateFields fieldsOf(const DateTime& d) {
    // Each field kept whole, in the bits a date holds it in.
    const auto bits = [](int value, int width) { return std::uint64_t(value) & ((std::uint64_t(1) << width) - 1); };
    return {bits(d.year(), 32) << 32 | bits(d.month(), 8) << 24 | bits(d.day(), 8) << 16 | bits(d.hour(), 8) << 8 |
                bits(d.minute(), 8),
            bits(d.second(), 8) << 32 | bits(d.microsecond(), 23) << 1 | std::uint64_t(d.isUtc())};
}
// The unsigned product wraps by definition and spreads the date bits before the time is mixed in.
// Equality still compares the fields, so a collision costs only time.
struct DateFieldsHash {
    std::size_t operator()(const DateFields& f) const {
        return std::hash<std::uint64_t>()(f.date * 0x9E3779B97F4A7C15ull ^ f.time);
    }
};

QString failureText(const std::optional<std::string>& message) {
    if (message && !message->empty()) return QString::fromStdString(*message);
    return QStringLiteral("Failed to fetch lab results.");
}

} // namespace HIS_LOCAL
} // namespace

// Works in two passes: the first finds rows, types and instants, the second places results into
// columns. For results A at t2, B at t1, A at t2 and A undated, the columns are t1, t2 and
// undated. Row A ends with cells (1, 2) and (2, 3), row B with (0, 1), each pair being column and
// result index.
LabResultMatrix LabResultMatrix::group(const std::vector<LabResultSimple>& results,
                                       const std::optional<std::string>& typeId) {
    LabResultMatrix out;
    std::unordered_map<std::string, std::size_t> rowOf;
    std::unordered_map<std::string, std::size_t> typeOf;
    std::vector<HIS_LOCAL::Entry> entries;
    std::vector<std::int64_t> micros;  // each instant once
    std::unordered_map<HIS_LOCAL::DateFields, std::int64_t, HIS_LOCAL::DateFieldsHash> instantOf;
    entries.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const LabResultSimple& r = results[i];
        // Without a typeId everything passes. With one, results lacking a type are skipped too,
        // and the types listed below shrink to the chosen one.
        if (typeId && r.typeId != typeId) continue;
        const std::string& key = r.id ? *r.id : std::string();
        // The candidate index equals the current row count, so it is right only because the new
        // row is appended immediately.
        auto [it, added] = rowOf.try_emplace(key, out.rows_.size());
        if (added) out.rows_.push_back(Row{key, {}, i});
        // Ends as the row's last result in input order, dated or not.
        out.rows_[it->second].last = i;
        const std::string type = r.typeId.value_or("");
        // The first result of a type supplies its name; results without a type share the key "".
        if (typeOf.try_emplace(type, out.types_.size()).second) out.types_.emplace_back(type, r.type.value_or(""));
        if (!r.confirmedDate) {
            entries.push_back({it->second, std::nullopt, i});
            continue;
        }
        auto [instant, fresh] = instantOf.try_emplace(HIS_LOCAL::fieldsOf(*r.confirmedDate));
        if (fresh) {
            instant->second = r.confirmedDate->toEpochMicros();
            micros.push_back(instant->second);
        }
        entries.push_back({it->second, instant->second, i});
    }
    std::sort(micros.begin(), micros.end());
    // Different fields can still mean one instant, such as a UTC time and its local equivalent, so
    // duplicates remain to be removed after the cache.
    micros.erase(std::unique(micros.begin(), micros.end()), micros.end());
    // One date per column: the first result met at that instant names it.
    out.dates_.resize(micros.size());
    std::vector<bool> named(micros.size(), false);
    for (const auto& e : entries) {
        // Results without a confirmation time go into the last column.
        if (!e.date) {
            out.undated_ = true;
            // The undated column's index is the number of dates: with three dates it is column 3.
            out.rows_[e.row].cells.emplace_back(micros.size(), e.result);
            continue;
        }
        // The instant is known to be in the sorted list, so lower_bound lands exactly on it.
        const auto column = std::size_t(std::lower_bound(micros.begin(), micros.end(), *e.date) - micros.begin());
        if (!named[column]) {
            out.dates_[column] = *results[e.result].confirmedDate;
            named[column] = true;
        }
        out.rows_[e.row].cells.emplace_back(column, e.result);
    }
    for (Row& row : out.rows_) {
        auto& cells = row.cells;
        // Later results of the same column replace earlier ones: keep the last of each column.
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Compacts in place: (0, 4), (2, 1), (2, 5) becomes (0, 4), (2, 5). The stable sort kept
        // input order within a column, which is what makes the last one the latest in the list.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (kept && cells[kept - 1].first == cells[i].first) cells[kept - 1] = cells[i];
            else cells[kept++] = cells[i];
        }
        cells.resize(kept);
    }
    return out;
}

// Binary search, relying on the column order group leaves in each row. The undated column can be
// asked for as well; an empty cell or an index out of range gives none.
std::optional<std::size_t> LabResultMatrix::cell(std::size_t row, std::size_t column) const {
    if (row >= rows_.size()) return std::nullopt;
    const auto& cells = rows_[row].cells;
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const auto& c, std::size_t col) { return c.first < col; });
    if (it == cells.end() || it->first != column) return std::nullopt;
    return it->second;
}

// The whole trimmed text must be a number: " +5.2 " gives 5.2, while "5 mg" and "<5" give none.
// from_chars ignores the locale and does not accept a leading plus, so that is removed first. It
// does accept "inf" and "nan", which the finite check rejects.
std::optional<double> labResultNumber(const std::optional<std::string>& text) {
    const std::string_view t = HIS_LOCAL::trimmed(text ? std::string_view(*text) : std::string_view());
    if (t.empty()) return std::nullopt;
    std::string_view digits = t;
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Keeps the input order and leaves out results that are not numeric or have no confirmation time.
std::vector<ChartData> labTrendPoints(const std::vector<LabResultSimple>& results) {
    std::vector<ChartData> points;
    for (const auto& r : results) {
        const auto number = labResultNumber(r.result);
        if (number && r.confirmedDate) points.emplace_back(*number, 0, std::nullopt, *r.confirmedDate);
    }
    return points;
}

// No initial type means results of all types are shown. Nothing is requested until load is called.
TestResultsHolder::TestResultsHolder(std::string patientId, std::optional<std::string> initialTypeId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), selectedTypeId_(std::move(initialTypeId)) {}

QCoro::Task<void> TestResultsHolder::load() {
    const LoadSlot::Ticket ticket = fetch_.begin();
    loading_ = true;
    emit changed();
    auto reply = co_await LabRepoImpl::instance().getLabPatientMatrix(patientId_);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // A success without a body counts as an empty list. processData then rebuilds the matrix,
        // whose indices must match the new list, and ends the loading.
        results_ = reply.result ? std::move(reply.result->data) : std::vector<LabResultSimple>();
        processData();
        co_return;
    }
    results_.clear();
    matrix_ = LabResultMatrix();
    loading_ = false;
    // Loading ends before the popup is awaited, so the view does not stay busy while the message
    // is open.
    emit changed();
    co_await Ports::popup().error(HIS_LOCAL::failureText(reply.ownMessage()));
}

void TestResultsHolder::selectType(std::optional<std::string> typeId) {
    selectedTypeId_ = std::move(typeId);
    processData();
}

void TestResultsHolder::processData() {
    loading_ = true;
    emit changed();
    matrix_ = LabResultMatrix::group(results_, selectedTypeId_);
    // Types are gathered over successive groupings, because a filtered matrix lists just the
    // selected type and the others would vanish from the choice.
    for (const auto& type : matrix_.types()) {
        const bool known = std::any_of(types_.begin(), types_.end(), [&](const auto& t) { return t.first == type.first; });
        if (!known) types_.push_back(type);
    }
    diag::print(HIS_LOCAL::datesLine(matrix_.dates()));
    loading_ = false;
    // Raised before the signal, so a listener already reads the new number.
    ++revision_;
    emit changed();
}

// Copies the row's results in column order: oldest confirmation first, the undated one last.
// Results replaced within a column are not included.
std::vector<LabResultSimple> TestResultsHolder::rowResults(std::size_t row) const {
    std::vector<LabResultSimple> out;
    if (row >= matrix_.rows().size()) return out;
    for (const auto& [column, index] : matrix_.rows()[row].cells) out.push_back(results_[index]);
    return out;
}

} // namespace his

#include "moc_lab_result_matrix.cpp"
