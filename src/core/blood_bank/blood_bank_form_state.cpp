/*
 * Turns the texts a blood-bank form holds into typed values and typed values back into texts.
 * Field values stay as strings in one map and are parsed again at each read, so a failed parse
 * shows up as an empty optional and leaves the stored text alone. Choice fields go through
 * codes(), selectedFor() and codeAt(), which swap a code for its list position and back.
 */
#include "core/blood_bank/blood_bank_form_state.h"

#include <cmath>
#include <exception>

#include <QRegularExpression>

#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/blood_bank/blood_bank_endpoints.h"
#include "core/blood_bank/blood_bank_calls.h"

namespace his {

// The shape is tested before parsing, so a date alone or a text with a time zone yields nothing.
// Seconds are optional and may carry three or six decimals: "2024-05-01 08:30:00.000" passes.
std::optional<DateTime> parseFormDateTime(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2}(\.\d{3}(\d{3})?)?)?$)"));
    if (!shape.match(text.trimmed()).hasMatch()) return std::nullopt;
    const std::optional<DateTime> at = DateTime::parseIso(text.trimmed().toStdString());
    if (!at) return std::nullopt;
    return at->isUtc() ? at->toLocal() : *at;
}

QString formDateTimeText(const DateTime& at) {
    return QString::fromStdString(DateTimeFormatting::formatPattern(at.isUtc() ? at.toLocal() : at, "yyyy-MM-dd HH:mm"));
}

QString BloodBankFormState::value(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? QString() : it->second;
}

// Blanks alone count as unfilled here, unlike in textOrNone(), which tests the untrimmed text.
bool BloodBankFormState::isComplete() const {
    for (int id : required_)
        if (value(id).trimmed().isEmpty()) return false;
    return true;
}

std::optional<std::int64_t> BloodBankFormState::wholeNumber(int id) const {
    bool ok = false;
    const qlonglong n = value(id).trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

std::optional<double> BloodBankFormState::oneDecimalNumber(int id) const {
    static const QRegularExpression shape(QStringLiteral(R"(^\d+(\.\d)?$)"));
    const QString text = value(id).trimmed();
    if (!shape.match(text).hasMatch()) return std::nullopt;
    return text.toDouble();
}

std::optional<std::string> BloodBankFormState::textOrNone(int id) const {
    const QString text = value(id);
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

std::vector<std::string> BloodBankFormState::codes(const Enums& enums, Enums::List Enums::*list) {
    const Enums::List& l = enums.*list;
    return l ? *l : std::vector<std::string>{};
}

// With codes {"A", "B"}, "B" gives "1", and codeAt() turns "1" back into "B". The first match wins
// if a code is repeated, and a position holds only for the same list in the same order.
QString BloodBankFormState::selectedFor(const std::vector<std::string>& codes, const std::optional<std::string>& code) {
    if (code)
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == *code) return QString::number(i);
    return QStringLiteral("-1");
}

std::optional<std::string> BloodBankFormState::codeAt(const std::vector<std::string>& codes, const QString& position) {
    bool ok = false;
    const int i = position.toInt(&ok);
    // The sign is tested before the cast to an unsigned index, so the "-1" of selectedFor() ends
    // as no code.
    if (!ok || i < 0 || i >= int(codes.size())) return std::nullopt;
    return codes[std::size_t(i)];
}

QString BloodBankFormState::numberText(const std::optional<std::int64_t>& n) {
    return n ? QString::number(*n) : QString();
}

// 37.0 gives "37" and 36.6 gives "36.6"; oneDecimalNumber() reads both back.
QString BloodBankFormState::numberText(const std::optional<double>& n) {
    if (!n) return {};
    // One decimal at most, as typed; a whole number without its point.
    return std::floor(*n) == *n ? QString::number(qlonglong(*n)) : QString::number(*n, 'f', 1);
}

QString BloodBankFormState::chosenRecordId(const QString& json) {
    if (json.trimmed().isEmpty()) return {};
    const Json record = parseJsonOrDiscarded(json.toStdString());
    // The object test comes before the key lookup, so a text that does not parse to an object
    // gives an empty answer.
    if (!record.is_object() || !record.contains("id")) return {};
    const Json& id = record["id"];
    if (id.is_number_integer()) return QString::number(id.get<qlonglong>());
    if (id.is_string()) return QString::fromStdString(id.get<std::string>());
    return {};
}

QString BloodBankFormState::chosenRecordText(const QString& json, const char* key) {
    if (json.trimmed().isEmpty()) return {};
    const Json record = parseJsonOrDiscarded(json.toStdString());
    if (!record.is_object() || !record.contains(key) || !record[key].is_string()) return {};
    return QString::fromStdString(record[key].get<std::string>());
}

QCoro::Task<std::optional<Enums>> loadBloodBankEnums() {
    const ResponseHelper<Enums> reply = co_await guardedBloodBankCall(PmsApi::getEnums());
    if (!reply.isSuccess) co_return std::nullopt;
    // A successful reply without a result becomes an empty Enums, so nullopt tells the caller only
    // that the call failed.
    co_return reply.result.value_or(Enums{});
}

} // namespace his
