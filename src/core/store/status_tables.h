#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>

namespace his {

// An ordered, read-only table of code → value.
template <class Code, class Value> class LookupTable {
public:
    using Row = std::pair<Code, Value>;
    explicit LookupTable(std::vector<Row> rows) : rows_(std::move(rows)) {
        for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i].first, i);
    }
    const std::vector<Row>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    // Nothing for a code that is not in the table (compared exactly, case included).
    std::optional<Value> find(const Code& code) const {
        const auto it = index_.find(code);
        if (it == index_.end()) return std::nullopt;
        return rows_[it->second].second;
    }

private:
    std::vector<Row> rows_;
    std::unordered_map<Code, std::size_t> index_;
};

// An ordered, read-only table of code → label.
template <class Code> class CodeTable : public LookupTable<Code, QString> {
public:
    using LookupTable<Code, QString>::LookupTable;
    std::optional<QString> label(const Code& code) const { return this->find(code); }
};

using TextCodeTable = CodeTable<std::string>;

// Each piece between blanks as its first character in upper case and the rest in lower case;
// an empty or blank-only text stays as it is. "IN_PROGRESS" → "In_progress".
QString capitalizeCode(const QString& code);

// The tables below are built at their first use, with labels translated in the language of
// that moment, and never change afterwards.
//
// Forgets the tables built so far: each is built again at its next use. For tests, which start
// every test as a fresh workstation; a table reference taken earlier is then no longer valid.
void resetStatusTables();

// Counts the calls of resetStatusTables(); a table built under an older count is built again.
std::uint64_t& constantTablesGenerationCounter();

// A constant table built by `build` at its first use and kept until resetStatusTables().
template <class Table> class FrozenTable {
public:
    template <class Build> const Table& get(Build build) {
        if (!table_ || builtAt_ != constantTablesGenerationCounter()) {
            table_.emplace(build());
            builtAt_ = constantTablesGenerationCounter();
        }
        return *table_;
    }

private:
    std::optional<Table> table_;
    std::uint64_t builtAt_ = 0;
};

const CodeTable<int>& statusCodeMap();
const TextCodeTable& statusMap();
const TextCodeTable& prescriptionTypeMap();
const TextCodeTable& frequencyMap();
const TextCodeTable& genderMap();
// The blood bank's codes: blood components, Kell groups and ABO/Rh groups ("WHOLE_BLOOD",
// "KELL_NEGATIVE", "A_POSITIVE" → "Whole blood", "Kell negative", "A+" in the interface language).
const TextCodeTable& bloodBankCodeMap();
const TextCodeTable& priorityLabMap();
const TextCodeTable& priorityMap();
const TextCodeTable& otSurgeryStatus();
const TextCodeTable& episodeStatus();
const TextCodeTable& episodeTypes();
const TextCodeTable& ipdStatus();
const TextCodeTable& nursingActivityStatus();
const TextCodeTable& labStatus();
const TextCodeTable& labSettingsPages();
const TextCodeTable& dietSettingsPages();
const TextCodeTable& auditAction();
const TextCodeTable& invoiceMap();
// An ERP move's type: "out_invoice" an invoice, "out_refund" a credit note.
const TextCodeTable& moveTypeMap();
// Contact and address uses: the wire codes ("HOME", "mobile") and the stored phone use "Гар утас"
// → their labels.
const TextCodeTable& contactUseMap();
// The label of a use: from contactUseMap, else the use translated as a key (the choices of the
// forms are keys: "Home_ad", "Mobile_phone"), else the use as it stands.
QString contactUseLabel(const std::string& use);
// Search-operator symbols, shown untranslated.
const TextCodeTable& conditionMap();

} // namespace his
