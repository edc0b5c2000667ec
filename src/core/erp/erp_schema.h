#pragma once

// The one decoding rule of the ERP records. A record describes its keys once, in reading order,
// in an ErpTable row each {key, form, guarded, elements, lenient}; it holds its values in an
// ErpRow (only the values its reply gave), and its typed accessors read the rows screens need.
// The writer walks the same table.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/record.h"

namespace his {

class TaxTotals;

// A reply record that does not decode: the record, the key whose value was refused, the form it
// has and the kind of value met.
class ErpDecodeError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

// How a record looks up its keys: direct (a guarded key's flag reads as empty), cleaned (every
// false reads as empty) or plain (as received).
enum class ErpStyle : std::uint8_t { direct, cleaned, plain };

enum class ErpForm : std::uint8_t {
    relation,        // a list, copied element by element; empty gives an empty list
    idList,          // a relation whose elements are read as integer from text
    strictIdList,    // as idList, but an element that is not a number fails
    text,
    flag,
    number,          // an integer or a real, as received
    integer,
    real,
    amount,          // a number, held as a real
    requiredAmount,  // an amount that must be there
    amountOrZero,    // an amount; 0 when absent
    date,            // ISO-8601 text; text that is no date gives empty
    localDate,       // as date, turned into local time
    list,            // a list kept as received
    map,             // a map kept as received
    totals,          // a TaxTotals block
    intFromText,     // the value's text read as a decimal number, truncated toward zero; never empty
    idText,          // the value's text form; "null" when empty
    count,           // the value's text form read by StringExtensions::toInt: 0 for no number, never fails
};

// What a relation's elements (or a map's values) may be.
enum class ErpElements : std::uint8_t { any, numbers, integers, texts };

// The marks of a table row, joined with |.
enum ErpMark : unsigned {
    kGuarded = 1,   // direct style: a flag reads as the form's empty value
    kLenient = 2,   // a value the form does not take is kept as received and written back
    kUnwritten = 4, // read and held, but left out of the record's map
    kMoney = 8,     // the amount is one Money can hold (its accessor gives Money)
    kFlagIsEmptyList = 16,  // a flag reads as an empty list
};

struct ErpKey {
    constexpr ErpKey(const char* key, ErpForm form, unsigned marks = 0, ErpElements elements = ErpElements::any)
        : key(key), form(form), elements(elements), guarded(marks & kGuarded), lenient(marks & kLenient),
          written(!(marks & kUnwritten)), money(marks & kMoney), flagIsEmptyList(marks & kFlagIsEmptyList) {}

    const char* key;
    ErpForm form;
    ErpElements elements;
    bool guarded, lenient, written, money, flagIsEmptyList;
};

// One decoded value: empty, a flag, an integer, a real, a text, a date-time, a list or map as
// received, or a tax block.
class ErpValue {
public:
    using Totals = std::shared_ptr<const TaxTotals>;
    using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, DateTime, Json, Totals>;

    ErpValue() = default;
    ErpValue(Variant value) : value_(std::move(value)) {}

    bool empty() const { return std::holds_alternative<std::monostate>(value_); }
    template <class T> const T* get() const { return std::get_if<T>(&value_); }
    const Variant& variant() const { return value_; }
    // The value as the record's map writes it; null when empty.
    Json toJson() const;

private:
    Variant value_;
};

// The values of a record by row. Only the rows its reply gave are held; every other row reads as
// its table's value for an absent key (an empty list for a relation, 0 for a count...), and every
// row of a record that was not read reads as empty.
class ErpRow {
public:
    ErpRow() = default;
    // The rows of a record read by a table; `absent` (the table's, outliving the row) gives the
    // value of each row the reply did not give.
    explicit ErpRow(const std::vector<ErpValue>* absent) : absent_(absent) {}

    std::size_t size() const { return absent_ ? absent_->size() : 0; }
    // The value of the row; empty past the end.
    const ErpValue& operator[](std::size_t row) const;
    void set(std::size_t row, ErpValue value);

private:
    friend class ErpTable;
    const std::vector<ErpValue>* absent_ = nullptr;
    // by row
    std::vector<std::pair<std::uint32_t, ErpValue>> held_;
};

class ErpTable {
public:
    ErpTable(const char* record, ErpStyle style, std::vector<ErpKey> keys);
    // Rows read by the table point at its values of absent keys.
    ErpTable(const ErpTable&) = delete;
    ErpTable& operator=(const ErpTable&) = delete;

    const char* record() const { return record_; }
    ErpStyle style() const { return style_; }
    const std::vector<ErpKey>& keys() const { return keys_; }
    // The row of the key; a key the table does not name is a fault of the code (std::logic_error).
    std::size_t indexOf(std::string_view key) const;

    // The values of a reply record, one per row; ErpDecodeError at the first bad value in the
    // table's order. Keys the table does not name are ignored.
    ErpRow read(const Json& json) const;
    // Appends the written rows to the map, in the table's order.
    void write(const ErpRow& values, Json& out) const;
    // The same of the rows [from, to), for a writer that puts derived keys between them.
    void write(const ErpRow& values, Json& out, std::size_t from, std::size_t to) const;

private:
    const char* record_;
    ErpStyle style_;
    std::vector<ErpKey> keys_;
    std::unordered_map<std::string_view, std::uint32_t> rows_;
    // Each row's value when its key is absent.
    std::vector<ErpValue> absent_;
};

namespace ErpRead {
// "integer from text": the text as a decimal number (sign, digits, fraction, exponent, blanks
// around) truncated toward zero; 0 when it is no number. Nothing for "NaN", "Infinity" and values
// beyond the 64-bit range.
std::optional<std::int64_t> integerFromText(std::string_view text);
// The same of a JSON value's text form (an empty value is "null", so 0).
std::optional<std::int64_t> integerOf(const Json* value);
} // namespace ErpRead

// The row of a key in the table of the record whose member uses it, looked up once.
#define HIS_ERP_ROW(key)                                                    \
    ([] {                                                                   \
        static const std::size_t row = table().indexOf(key);                \
        return row;                                                         \
    }())

// A record read by an ErpTable: its values by row and the typed readings of them.
class ErpValues {
public:
    const ErpRow& values() const { return values_; }
    // The display name of a reference [id, name]: its second element; "" when there is none.
    static std::string displayName(const Json& reference);

protected:
    // The value of the row; empty for a record that was not read.
    const ErpValue& valueAt(std::size_t row) const;
    std::optional<std::string> textAt(std::size_t row) const;
    std::optional<std::int64_t> integerAt(std::size_t row) const;
    // An integer or a real as a real; none for any other value.
    std::optional<double> numberAt(std::size_t row) const;
    std::optional<Money> moneyAt(std::size_t row) const;
    std::optional<bool> flagAt(std::size_t row) const;
    std::optional<DateTime> dateAt(std::size_t row) const;
    // The held list; an empty one when the row holds none.
    const Json& listAt(std::size_t row) const;
    std::string displayNameAt(std::size_t row) const { return displayName(listAt(row)); }
    // A list of ids (an id list, or a relation of numbers, reals truncated).
    std::vector<std::int64_t> idsAt(std::size_t row) const;

    // The plain reader of a record: every row of its table.
    template <class Record> static Record readRows(const Json& json) {
        Record r;
        r.values_ = Record::table().read(json);
        return r;
    }
    // The same, with the record's id taken from its "id" row.
    template <class Record> static Record readRowsWithId(const Json& json) {
        Record r = readRows<Record>(json);
        static const std::size_t idRow = Record::table().indexOf("id");
        r.id = r.textAt(idRow);
        return r;
    }
    // Every row of the table, in its order.
    Json writeRows(const ErpTable& table) const {
        Json out = Json::object();
        table.write(values_, out);
        return out;
    }

    ErpRow values_;
};

} // namespace his
