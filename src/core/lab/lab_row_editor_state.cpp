/*
 * Keeps the rows of one analysis while they are edited, as a list of keys with JSON values. Rows
 * come from the list given to open() for ranges, or from the request load() makes for parameters;
 * edits, added rows and imported rows then change only the row list. save() sends what saveBody()
 * builds and then rebuilds the rows from the server's answer or a new fetch, while cancel()
 * rebuilds them from the records last kept. Keys must stay unique, since lookups stop at the first
 * match and the body is a map by key.
 */
#include "core/lab/lab_row_editor_state.h"

#include <algorithm>
#include <regex>

#include "core/base/base_filter.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::size_t kRangePlaceholders = 10;
constexpr std::size_t kParameterPlaceholders = 5;

// The codes of the Mongolian words a range file holds.
const std::pair<const char*, const char*> kGenderWords[] = {{"Эрэгтэй", "MALE"}, {"Эмэгтэй", "FEMALE"}};
const std::pair<const char*, const char*> kAgeTypeWords[] = {{"Цаг", "H"}, {"Өдөр", "D"}, {"Сар", "M"}, {"Жил", "Y"}};

// The record's value under a key; null when missing.
Json valueAt(const Json& record, const char* key) {
    if (!record.is_object()) return Json();
    const auto it = record.find(key);
    return it == record.end() ? Json() : *it;
}

// The file word's code, or null.
template <std::size_t N> Json wordCode(const Json& word, const std::pair<const char*, const char*> (&table)[N]) {
    if (!word.is_string()) return Json();
    // Blanks around the word are dropped, but the rest must match exactly: " Эмэгтэй " gives
    // FEMALE.
    const QString text = QString::fromStdString(word.get<std::string>()).trimmed();
    for (const auto& [file, code] : table)
        if (text == QString::fromUtf8(file)) return Json(code);
    return Json();
}

// A text that is there and not empty.
bool hasText(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }

} // namespace HIS_LOCAL
} // namespace

LabRowEditorState::LabRowEditorState(Kind kind, std::string analyzeId, QObject* parent)
    : QObject(parent), kind_(kind), analyzeId_(std::move(analyzeId)) {}

const LabEditorRow* LabRowEditorState::row(const std::string& key) const {
    // The pointer aims into the row list, so it holds only until a row is added, removed or
    // rebuilt.
    for (const auto& r : rows_)
        if (r.key == key) return &r;
    return nullptr;
}

const std::vector<std::string>& LabRowEditorState::valueKeys(Kind kind) {
    static const std::vector<std::string> ranges{"ageLow", "ageHigh", "gender", "ageType", "low", "high"};
    static const std::vector<std::string> params{"displayNum", "nameMn", "nameEn", "unitId", "referenceText",
                                                 "referenceType", "loincCode", "loincCode2", "active", "examCode"};
    return kind == Kind::ranges ? ranges : params;
}

QString LabRowEditorState::textOf(const Json& values, const std::string& key) {
    if (!values.is_object()) return {};
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return {};
    return QString::fromStdString(textForm(*it));
}

Json LabRowEditorState::emptyValues(bool forNewRow) const {
    Json values = Json::object();
    for (const auto& key : valueKeys(kind_)) values[key] = nullptr;
    // Placeholders are made without this, so an untouched one is null throughout and saveBody()
    // leaves it out.
    if (forNewRow && kind_ == Kind::params) values["active"] = true;
    return values;
}

void LabRowEditorState::setRow(const std::string& key, Json values) {
    for (auto& r : rows_)
        if (r.key == key) {
            r.values = std::move(values);
            return;
        }
    rows_.push_back({key, std::move(values)});
}

void LabRowEditorState::rowsFromSaved() {
    rows_.clear();
    for (const LabAnalyzeReference& range : saved_) {
        const Json json = range.toJson();
        Json values = Json::object();
        for (const auto& key : valueKeys(Kind::ranges)) values[key] = HIS_LOCAL::valueAt(json, key.c_str());
        setRow(range.id.value_or(""), std::move(values));
    }
}

void LabRowEditorState::rowsFromFetched() {
    // The row list is not cleared here: a row under a parameter's id is overwritten in place, and
    // rows under other keys stay.
    for (const LabAnalyze& parameter : fetched_) {
        Json values = Json::object();
        values["displayNum"] = parameter.displayNum ? Json(*parameter.displayNum) : Json();
        values["nameMn"] = parameter.nameMn ? Json(*parameter.nameMn) : Json();
        values["nameEn"] = parameter.nameEn ? Json(*parameter.nameEn) : Json();
        values["unitId"] = parameter.unitId ? Json(*parameter.unitId) : Json();
        values["referenceText"] = parameter.referenceText.value_or(Json());
        values["referenceType"] = parameter.referenceType ? Json(*parameter.referenceType) : Json();
        values["loincCode"] = parameter.loincCode ? Json(*parameter.loincCode) : Json();
        values["loincCode2"] = parameter.loincCode2 ? Json(*parameter.loincCode2) : Json();
        values["active"] = parameter.active ? Json(*parameter.active) : Json();
        values["examCode"] = parameter.examCode ? Json(*parameter.examCode) : Json();
        // unitName is not among the value keys; it comes from the parameter's unit and stays in
        // the row, so saveBody() includes it with the others.
        values["unitName"] = parameter.unit && parameter.unit->name ? Json(*parameter.unit->name) : Json();
        setRow(parameter.id.value_or(""), std::move(values));
    }
}

void LabRowEditorState::open(std::vector<LabAnalyzeReference> saved) {
    saved_ = std::move(saved);
    rowsFromSaved();
    // Placeholders get the keys new_0 to new_9, and only while there is no saved range; cancel()
    // does not bring them back.
    if (rows_.empty())
        for (std::size_t n = 0; n < HIS_LOCAL::kRangePlaceholders; ++n) rows_.push_back({"new_" + std::to_string(n), emptyValues(false)});
    emit changed();
}

QCoro::Task<void> LabRowEditorState::load() {
    const LoadSlot::Ticket ticket = loading_.begin();
    BaseFilter filter;
    filter.setFilterAnd("parentId", "EQ", Json(analyzeId_));
    filter.setRange(1000, 0);
    filter.setSort(true, "displayNum");
    auto reply = co_await LabRepoImpl::instance().searchLabTestAnalyze(filter);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        fetched_ = reply.result ? std::move(reply.result->data) : std::vector<LabAnalyze>();
        rowsFromFetched();
        if (rows_.empty())
            for (std::size_t n = 0; n < HIS_LOCAL::kParameterPlaceholders; ++n)
                rows_.push_back({"new_" + std::to_string(n), emptyValues(false)});
        loaded_ = true;
    }
    emit changed();
}

const LabAnalyze* LabRowEditorState::fetchedParameter(const std::string& key) const {
    for (const auto& parameter : fetched_)
        if (parameter.id && *parameter.id == key) return &parameter;
    return nullptr;
}

void LabRowEditorState::startEditing() {
    editing_ = true;
    emit changed();
}

void LabRowEditorState::cancel() {
    if (kind_ == Kind::ranges) {
        rowsFromSaved();
    } else {
        rows_.clear();
        rowsFromFetched();
        saving_ = false;
    }
    editing_ = false;
    emit changed();
}

std::string LabRowEditorState::nextKey(const std::string& prefix, std::size_t from, const std::vector<std::string>& taken) const {
    // Counting goes on past held keys. After new_4 is removed from new_0 to new_9, addRow() starts
    // at 9, finds new_9 held and returns new_10.
    for (std::size_t n = from;; ++n) {
        const std::string key = prefix + std::to_string(n);
        if (!row(key) && std::find(taken.begin(), taken.end(), key) == taken.end()) return key;
    }
}

std::string LabRowEditorState::addRow() {
    std::string key = nextKey("new_", rows_.size());
    rows_.push_back({key, emptyValues(true)});
    emit changed();
    return key;
}

void LabRowEditorState::removeRow(const std::string& key) {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const LabEditorRow& r) { return r.key == key; });
    if (it == rows_.end()) return;
    rows_.erase(it);
    emit changed();
}

void LabRowEditorState::change(const std::string& key, const std::string& field, const QString& text) {
    for (auto& r : rows_)
        if (r.key == key) {
            if (!r.values.is_object()) r.values = Json::object();
            r.values[field] = text.toStdString();
            return;
        }
    // An edit under a key without a row creates one holding just that field; changed() is not
    // emitted in either case.
    Json values = Json::object();
    values[field] = text.toStdString();
    rows_.push_back({key, std::move(values)});
}

Json LabRowEditorState::saveBody() const {
    Json rows = Json::object();
    for (const auto& r : rows_) {
        // One value with a non-empty text form is enough to send the row, and it then goes whole,
        // nulls included, so emptied fields are in the body too.
        bool holds = false;
        if (r.values.is_object())
            for (const auto& [k, v] : r.values.items())
                if (!v.is_null() && !textForm(v).empty()) holds = true;
        if (holds) rows[r.key] = r.values;
    }
    Json body = Json::object();
    body["analyzeId"] = analyzeId_;
    body[kind_ == Kind::ranges ? "references" : "params"] = std::move(rows);
    return body;
}

QCoro::Task<bool> LabRowEditorState::save() {
    const LoadSlot::Ticket ticket = savingSlot_.begin();
    saving_ = true;
    emit changed();
    // Built before the wait, so edits made while the request runs are not part of what is sent.
    const Json body = saveBody();
    if (kind_ == Kind::ranges) {
        auto reply = co_await LabRepoImpl::instance().referenceBulkUpdateReply(body);
        // The caller still learns the outcome, but the members are left alone once the ticket has
        // lapsed.
        if (!ticket) co_return reply.isSuccess;
        saving_ = false;
        // The answered ranges become the new saved list, so a success without them is handled as a
        // failure.
        if (!reply.isSuccess || !reply.result) {
            Notifier::error(translate("Failed"));
            emit changed();
            co_return false;
        }
        Notifier::success(translate("Saved"));
        editing_ = false;
        saved_ = std::move(*reply.result);
        rowsFromSaved();
        emit changed();
        if (onSaved_) onSaved_(saved_);
        co_return true;
    }
    auto reply = co_await LabRepoImpl::instance().paramsBulkUpdateReply(body);
    if (!ticket) co_return reply.isSuccess;
    saving_ = false;
    if (!reply.isSuccess) {
        Notifier::error(replyMessageOr(reply, translate("Failed")));
        emit changed();
        co_return false;
    }
    // Both lists are emptied first, because load() overwrites by id and would keep the new_ rows
    // beside their stored records.
    fetched_.clear();
    rows_.clear();
    editing_ = false;
    emit changed();
    co_await load();
    co_return true;
}

ImportFields LabRowEditorState::importFields(Kind kind) {
    if (kind == Kind::ranges)
        return {{"ageLow", QStringLiteral("Age Low")},        {"ageHigh", QStringLiteral("Age High")},
                {"gender", QStringLiteral("Gender")},         {"ageType", QStringLiteral("Age Type")},
                {"low", QStringLiteral("Reference_low")},     {"high", QStringLiteral("Reference_high")}};
    return {{"displayNum", QStringLiteral("№")}, {"nameMn", QStringLiteral("Mongolian_name")},
            {"nameEn", QStringLiteral("English_name")}};
}

Json LabRowEditorState::rangeFromFile(const Json& record) {
    Json values = Json::object();
    values["ageLow"] = HIS_LOCAL::valueAt(record, "ageLow");
    values["ageHigh"] = HIS_LOCAL::valueAt(record, "ageHigh");
    values["gender"] = HIS_LOCAL::wordCode(HIS_LOCAL::valueAt(record, "gender"), HIS_LOCAL::kGenderWords);
    values["ageType"] = HIS_LOCAL::wordCode(HIS_LOCAL::valueAt(record, "ageType"), HIS_LOCAL::kAgeTypeWords);
    values["low"] = HIS_LOCAL::valueAt(record, "low");
    values["high"] = HIS_LOCAL::valueAt(record, "high");
    return values;
}

std::string LabRowEditorState::parenthesisedCode(const std::string& name) {
    // At least one character is needed between the parentheses: "Glucose (GLU)" gives GLU, and "A
    // () (B)" gives B because the empty pair is passed over.
    static const std::regex pattern(R"(\(([^)]+)\))");
    std::smatch match;
    if (std::regex_search(name, match, pattern)) return match[1].str();
    return "";
}

Json LabRowEditorState::parameterFromFile(const Json& record, std::size_t position) {
    const Json nameMn = HIS_LOCAL::valueAt(record, "nameMn");
    const Json nameEn = HIS_LOCAL::valueAt(record, "nameEn");
    Json values = Json::object();
    for (const auto& key : valueKeys(Kind::params)) values[key] = nullptr;
    // The number follows the place in the file, position 0 giving 1, and not the record's own
    // displayNum.
    values["displayNum"] = std::int64_t(position + 1);
    values["nameMn"] = nameMn;
    // A missing, empty or non-text English name falls back to the Mongolian one, whatever that
    // holds.
    values["nameEn"] = HIS_LOCAL::hasText(nameEn) ? nameEn : nameMn;
    // loincCode stays null when the name is not text, but becomes an empty string when the name
    // has no filled parentheses.
    if (nameMn.is_string()) values["loincCode"] = parenthesisedCode(nameMn.get<std::string>());
    values["referenceType"] = "DETAIL";
    return values;
}

std::vector<LabEditorRow> LabRowEditorState::importedRows(const std::vector<Json>& records) const {
    std::vector<LabEditorRow> out;
    std::vector<std::string> taken;
    for (std::size_t position = 0; position < records.size(); ++position) {
        // Keys in taken count as held because the new rows are not in the list yet. With
        // new_imported_0 already present, two records get new_imported_1 and new_imported_2: the
        // second starts at 1, which the first has just taken.
        std::string key = nextKey("new_imported_", position, taken);
        taken.push_back(key);
        out.push_back({std::move(key), kind_ == Kind::ranges ? rangeFromFile(records[position])
                                                             : parameterFromFile(records[position], position)});
    }
    return out;
}

void LabRowEditorState::addImported(std::vector<LabEditorRow> imported, bool dropPrevious) {
    if (dropPrevious) rows_.clear();
    // The keys are not checked again here, so importedRows() has to have made them against the
    // rows as they stand.
    for (auto& r : imported) rows_.push_back(std::move(r));
    emit changed();
}

} // namespace his

#include "moc_lab_row_editor_state.cpp"
