#pragma once

// What every blood-bank form dialog shares: its values as text under fixed integer field ids, the
// ids that must be filled, the option codes of the server's one enum reply and the reading of
// the texts the form engine reports (codes by position, numbers, date-times).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/date_time.h"
#include "core/blood_bank/blood_bank_bodies.h"

namespace his {

using FormFieldValues = std::map<int, QString>;

// "yyyy-MM-dd HH:mm" (a default) and the engine's "yyyy-MM-dd HH:mm:ss.mmm" (a choice), read as
// local time; nothing for any other text.
std::optional<DateTime> parseFormDateTime(const QString& text);
// "yyyy-MM-dd HH:mm" in local time.
QString formDateTimeText(const DateTime& at);

// What keeps a blood-bank form from being sent; `fieldKey` names the field (its label's key).
struct BloodBankFormProblem {
    enum Kind { none, incomplete, unreadable, expiryNotAfterNow };
    Kind kind = none;
    const char* fieldKey = nullptr;
};

class BloodBankFormState {
public:
    explicit BloodBankFormState(std::vector<int> requiredIds) : required_(std::move(requiredIds)) {}

    const FormFieldValues& values() const { return values_; }
    // "" for an id without a value.
    QString value(int id) const;
    void set(int id, QString text) { values_[id] = std::move(text); }
    void reset(FormFieldValues values) { values_ = std::move(values); }
    const std::vector<int>& requiredIds() const { return required_; }
    // Every required id holds a text that is not empty.
    bool isComplete() const;

    // The whole number of a field; none when empty or not a number.
    std::optional<std::int64_t> wholeNumber(int id) const;
    // A number with at most one decimal ("36.6"); none when empty or not such a number.
    std::optional<double> oneDecimalNumber(int id) const;
    // The field's date-time (parseFormDateTime); none when empty or unreadable.
    std::optional<DateTime> dateTime(int id) const { return parseFormDateTime(value(id)); }
    // Filled, but not a whole number / not a date-time.
    bool holdsUnreadableNumber(int id) const { return !value(id).trimmed().isEmpty() && !wholeNumber(id); }
    bool holdsUnreadableDate(int id) const { return !value(id).trimmed().isEmpty() && !dateTime(id); }
    // The field's text, none when it is empty.
    std::optional<std::string> textOrNone(int id) const;
    // The field's text as it stands, "" when it is empty (forms whose body writes empty values as "").
    std::string text(int id) const { return value(id).toStdString(); }

    // The options of one list of the enum reply, as codes (empty for an absent list).
    static std::vector<std::string> codes(const Enums& enums, Enums::List Enums::*list);
    // The position of a code in a list, written in decimal; "-1" when it is not there.
    static QString selectedFor(const std::vector<std::string>& codes, const std::optional<std::string>& code);
    // The code at a position the engine reported; none when it is not a position of the list.
    static std::optional<std::string> codeAt(const std::vector<std::string>& codes, const QString& position);
    // A field's text for a stored text: "" for none.
    static QString textOf(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); }
    // A number's text for a field: decimal, "" for none.
    static QString numberText(const std::optional<std::int64_t>& n);
    static QString numberText(const std::optional<double>& n);
    // The "id" of the record a suggestion reports as its JSON text (a number in decimal); "" for a
    // cleared field or a text that names none.
    static QString chosenRecordId(const QString& json);
    // A text member of that record; "" when it has none.
    static QString chosenRecordText(const QString& json, const char* key);

private:
    std::vector<int> required_;
    FormFieldValues values_;
};

// The server's option lists (one call without a name); none when the call failed.
QCoro::Task<std::optional<Enums>> loadBloodBankEnums();

} // namespace his
