/*
 * Moves records to and from JSON by walking a table of type-erased entries, each with a key and
 * either a codec at a byte offset or a function. The building methods fill the table; after that
 * readInto walks it over a Json tree, readViewInto over a parsed reply, and writeFrom emits the
 * keys in table order. Value readers throw JsonTypeMismatch: readInto adds the record and key to
 * it, while readViewInto lets it pass so that the caller can read the tree instead. Rows of one
 * page may share a JoinedMemo, which points at earlier records so that their members can be
 * copied.
 */
#include "core/base/schema.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "core/base/json_text.h"
#include "core/base/log.h"

namespace his {

// The base class is initialised first, so the message is put together while the four texts are
// still intact; only then are they moved into the members.
RecordReadError::RecordReadError(std::string record, std::string key, std::string expected,
                                 std::string actual)
    : std::runtime_error(record + ": \"" + key + "\" expected " + expected + ", got " + actual),
      record_(std::move(record)), key_(std::move(key)), expected_(std::move(expected)),
      actual_(std::move(actual)) {}

// Gives the word used as the "got" part of an error. Signed and unsigned integers share one word,
// since the difference is only in how the parser stored them.
std::string jsonKindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "list";
    case Json::value_t::string: return "text";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "decimal";
    case Json::value_t::binary: return "binary";
    case Json::value_t::discarded: return "discarded";
    }
    return "unknown";
}

namespace {
namespace HIS_LOCAL {

// Shared by the tree and the view readers, so a date follows the same rules on both paths.
std::optional<DateTime> dateFromText(std::string_view text, DateRead mode) {
    const bool lenient = mode == DateRead::LocalLenient || mode == DateRead::KeepZoneLenient;
    auto parsed = DateTime::parseIso(text);
    if (!parsed) {
        if (lenient) {
            diag::print("Invalid date format: " + std::string(text));
            // The caller assigns this empty result, so a lenient read also clears a date the
            // member held before.
            return std::nullopt;
        }
        // The offending text itself goes into the error, in quotes; otherwise readInto would fill
        // in just the kind, "text".
        throw JsonTypeMismatch{"date-time", "\"" + std::string(text) + "\""};
    }
    if (mode == DateRead::Local || mode == DateRead::LocalLenient) return parsed->toLocal();
    return parsed;
}

} // namespace HIS_LOCAL
} // namespace

// Leniency covers unparsable text only: a number or a list under a date key fails in all four
// modes, and null gives an empty date in all four.
std::optional<DateTime> readDateTime(const Json& value, DateRead mode) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw JsonTypeMismatch{"date-time text"};
    return HIS_LOCAL::dateFromText(value.get_ref<const std::string&>(), mode);
}

Money JsonCodec<Money>::read(const Json& v) {
    if (!v.is_number()) throw JsonTypeMismatch{"amount"};
    try {
        return Money::read(v);
    } catch (const MoneyError& e) {
        // readInto catches JsonTypeMismatch alone, so a MoneyError has to be converted here to
        // reach the user with its record and key.
        throw JsonTypeMismatch{e.expected(), e.actual()};
    }
}

std::string readTextOrNumber(const Json& v) {
    if (v.is_string()) return v.get_ref<const std::string&>();
    if (v.is_number()) return shortestNumberText(v);
    throw JsonTypeMismatch{"text or number"};
}

Money readMoneyText(const Json& v) {
    if (!v.is_string()) throw JsonTypeMismatch{"amount text"};
    try {
        return Money::parse(v.get_ref<const std::string&>());
    } catch (const MoneyError& e) {
        throw JsonTypeMismatch{e.expected(), e.actual()};
    }
}

// An empty date becomes JSON null, so its key is still written.
Json writeDateTime(const std::optional<DateTime>& value) {
    return value ? Json(value->toIsoString()) : Json();
}

namespace schema_detail {
namespace {

using OptionalDate = std::optional<DateTime>;

// The mode is a template argument because MemberCodec holds plain function pointers, which have no
// room for state.
template <DateRead mode> void readDate(void* member, const Json& v) {
    *static_cast<OptionalDate*>(member) = readDateTime(v, mode);
}
template <DateRead mode> void readDateView(void* member, const JsonView& v) {
    *static_cast<OptionalDate*>(member) = HIS_LOCAL::dateFromText(v.text(), mode);
}
// Lets readViewInto decide whether an earlier row's date may be copied for the same text.
bool holdsDate(const void* member) { return static_cast<const OptionalDate*>(member)->has_value(); }
void writeDate(const void* member, Json& out) { out = writeDateTime(*static_cast<const OptionalDate*>(member)); }

void readObject(void* member, const Json& v) {
    if (!v.is_object()) throw JsonTypeMismatch{"map"};
    *static_cast<std::optional<Json>*>(member) = v;
}
void readSharedObject(void* member, const Json& v) {
    if (!v.is_object()) throw JsonTypeMismatch{"map"};
    *static_cast<Shared<Json>*>(member) = Shared<Json>(v);
}
void writeShared(const void* member, Json& out) {
    const auto& kept = *static_cast<const Shared<Json>*>(member);
    out = kept ? *kept : Json();
}
// Serves both objectCodec and numberCodec, as each keeps its value in a std::optional<Json>.
void writeKept(const void* member, Json& out) {
    const auto& kept = *static_cast<const std::optional<Json>*>(member);
    out = kept ? *kept : Json();
}

void readMoneyTextMember(void* member, const Json& v) { *static_cast<std::optional<Money>*>(member) = readMoneyText(v); }
void writeMoneyText(const void* member, Json& out) {
    const auto& amount = *static_cast<const std::optional<Money>*>(member);
    out = amount ? Json(amount->text()) : Json();
}

void readNumber(void* member, const Json& v) {
    if (!v.is_number()) throw JsonTypeMismatch{"number"};
    *static_cast<std::optional<Json>*>(member) = v;
}

void readTextOrNumberMember(void* member, const Json& v) {
    *static_cast<std::optional<std::string>*>(member) = readTextOrNumber(v);
}
void readTextOrNumberView(void* member, const JsonView& v) {
    // Only text has a direct route; a number goes through the tree because its shortest form is
    // worked out from a Json value.
    if (!v.isString()) return readTextOrNumberMember(member, v.toJson());
    *static_cast<std::optional<std::string>*>(member) = std::string(v.text());
}

// The member is a plain DateTime, not an optional, so there is no empty case to write as null.
void writeDateValue(const void* member, Json& out) { out = static_cast<const DateTime*>(member)->toIsoString(); }
// ErasedRead calls a codec's read without testing the pointer, so a codec meant for writing still
// needs a function here.
void readNothing(void*, const Json&) {}

} // namespace

// Schema::date indexes this array with the numeric value of DateRead, so the rows must stay in the
// order of the enumerators. The last slot, holdsDate, is what switches on the copying of repeated
// texts in readViewInto.
const MemberCodec dateCodecs[4] = {
    {&readDate<DateRead::Local>, &writeDate, &readDateView<DateRead::Local>, &copyMember<std::optional<DateTime>>,
     &holdsDate},
    {&readDate<DateRead::LocalLenient>, &writeDate, &readDateView<DateRead::LocalLenient>,
     &copyMember<std::optional<DateTime>>, &holdsDate},
    {&readDate<DateRead::KeepZone>, &writeDate, &readDateView<DateRead::KeepZone>, &copyMember<std::optional<DateTime>>,
     &holdsDate},
    {&readDate<DateRead::KeepZoneLenient>, &writeDate, &readDateView<DateRead::KeepZoneLenient>,
     &copyMember<std::optional<DateTime>>, &holdsDate},
};
// With no view reader, ErasedRead::view builds a Json from the parsed value and calls the ordinary
// reader.
const MemberCodec objectCodec{&readObject, &writeKept, nullptr, &copyMember<std::optional<Json>>};
const MemberCodec sharedObjectCodec{&readSharedObject, &writeShared, nullptr, &copyMember<Shared<Json>>};
const MemberCodec moneyTextCodec{&readMoneyTextMember, &writeMoneyText, nullptr, &copyMember<std::optional<Money>>};
const MemberCodec numberCodec{&readNumber, &writeKept, nullptr, &copyMember<std::optional<Json>>};
const MemberCodec textOrNumberCodec{&readTextOrNumberMember, &writeMember<std::optional<std::string>>,
                                    &readTextOrNumberView, &copyMember<std::optional<std::string>>};
const MemberCodec dateValueCodec{&readNothing, &writeDateValue};

} // namespace schema_detail


namespace schema_detail {

// A codec wins over a function. With neither set, the empty std::function would throw
// std::bad_function_call, so the table walks test the entry first.
void ErasedRead::operator()(void* record, const Json& value) const {
    if (codec) codec->read(at(record, offset), value);
    else function(at(record, offset), value);
}

void ErasedRead::view(void* record, const JsonView& value) const {
    if (codec && codec->readView) codec->readView(at(record, offset), value);
    else (*this)(record, value.toJson());
}

// A codec entry always yields its key, with null for an empty member; only a function can leave
// the key out by returning false.
bool ErasedWrite::operator()(const void* record, Json& out) const {
    if (codec) {
        codec->write(at(record, offset), out);
        return true;
    }
    return function(at(record, offset), out);
}

} // namespace schema_detail

// Appends without looking for equal keys, so it belongs before the record's own entries; schemaOf
// calls it ahead of describe.
void SchemaCore::extendFrom(const SchemaCore& base, std::ptrdiff_t baseAt) {
    fields_.reserve(fields_.size() + base.fields_.size());
    for (const Field& f : base.fields_) {
        Field g = f;
        // Base offsets count from the base part. If that part starts at 16, a member at 8 moves to
        // 24, and a function at 0 moves to 16, where it still receives the base it was written
        // for.
        g.read.offset += baseAt;
        g.write.offset += baseAt;
        g.onMissing.offset += baseAt;
        g.assemble.offset += baseAt;
        fields_.push_back(std::move(g));
    }
    // A base that keeps its whole object passes this on, so the extended table also writes the
    // kept object back.
    if (base.keepWholeAt_) keepWholeAt_ = *base.keepWholeAt_ + baseAt;
}

void SchemaCore::addMember(const char* key, const schema_detail::MemberCodec* codec, std::ptrdiff_t offset) {
    Field f;
    f.key = key;
    f.read = {codec, nullptr, offset};
    f.write = {codec, nullptr, offset};
    add(std::move(f));
}

// Offset 0 hands the codec the start of the record as its member argument, so the codec must not
// store anything through it.
void SchemaCore::addCheck(const char* key, const schema_detail::MemberCodec* codec) {
    Field f;
    f.key = key;
    f.read = {codec, nullptr, 0};
    add(std::move(f));
}

// The whole entry is replaced, not merged: a required flag, fallback keys or a missing-value
// function set on the old one are lost.
void SchemaCore::add(Field f) {
    if (Field* existing = find(f.key)) *existing = std::move(f);
    else fields_.push_back(std::move(f));
}

// The pointer leads into the vector, so adding, removing or moving entries can invalidate it.
SchemaCore::Field* SchemaCore::find(std::string_view key) {
    for (auto& f : fields_)
        if (f.key == key) return &f;
    return nullptr;
}

// A new entry has neither reader nor writer, yet it can still be marked required, since readInto
// checks for presence before it looks for a reader.
SchemaCore::Field& SchemaCore::entry(const char* key) {
    if (Field* f = find(key)) return *f;
    Field g;
    g.key = key;
    fields_.push_back(std::move(g));
    return fields_.back();
}

void SchemaCore::removeKey(const char* key) {
    std::erase_if(fields_, [&](const Field& f) { return f.key == key; });
}

// Keys are moved one at a time, which gives the order asked for: a, b, c, d with {b, a} becomes c,
// d, b, a. Unknown keys are skipped.
void SchemaCore::moveKeysToEnd(std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.key == k; });
        if (it == fields_.end()) continue;
        // The entry is taken out before the erase, which shifts later entries over its place.
        Field f = std::move(*it);
        fields_.erase(it);
        fields_.push_back(std::move(f));
    }
}

void SchemaCore::readInto(const Json& json, void* r) const {
    using schema_detail::at;
    if (!json.is_object()) throw RecordReadError(name_, "", "object", jsonKindName(json));
    for (const auto& f : fields_) {
        // An assembled entry gets the whole map and skips the rest of the loop, so neither its
        // required flag nor its missing-value function has any effect.
        if (f.assemble) {
            f.assemble.function(at(r, f.assemble.offset), FormMap(json, name_));
            continue;
        }
        // Tracks the key the value really came from, so that an error names the fallback key and
        // not the entry's own.
        const std::string* from = &f.key;
        auto it = json.end();
        if (f.readKeys.empty()) {
            it = json.find(f.key);
        } else {
            for (const auto& k : f.readKeys) {
                const auto candidate = json.find(k);
                // Null counts as absent here. With keys x|LABEL, x and x|CONTROLLER, a null label
                // and "7" under x, the value read is "7".
                if (candidate == json.end() || candidate->is_null()) continue;
                it = candidate;
                from = &k;
                break;
            }
        }
        if (it == json.end() || it->is_null()) {
            if (f.required) throw RecordReadError(name_, f.key, "value", "nothing");
            // Without such a function the member keeps what it held before the read, normally its
            // default.
            if (f.onMissing) f.onMissing.function(at(r, f.onMissing.offset));
            continue;
        }
        // Comes after the presence check, so a key that is not read can still be required.
        if (!f.read) continue;
        try {
            f.read(r, *it);
        } catch (const JsonTypeMismatch& m) {
            // The path below the key is appended: "items" with "[2].name" is reported as
            // "items[2].name". An empty actual is replaced by the kind of the value.
            throw RecordReadError(name_, *from + m.below, m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
        }
    }
    // Runs after the loop, so the object is kept only once the typed keys have passed their
    // checks.
    if (keepWholeAt_) *static_cast<Json*>(at(r, *keepWholeAt_)) = json;
}

// The memo compares key pointers and the table compares text, so equal texts at two addresses
// merely take two memo entries. A result of -1 is remembered as well. Fields with fallback keys
// are left out, because readViewInto looks those keys up one by one.
int SchemaCore::fieldOfSetKey(const char* key, JoinedMemo* memo) const {
    if (memo)
        for (const auto& [k, i] : memo->fieldOfSetKey)
            if (k == key) return i;
    int found = -1;
    for (std::size_t i = 0; i < fields_.size() && found < 0; ++i)
        if (fields_[i].readKeys.empty() && fields_[i].key == key) found = static_cast<int>(i);
    if (memo) memo->fieldOfSetKey.emplace_back(key, found);
    return found;
}

// The memo is indexed by field position and by tree number, so one memo fits one table and one
// page only.
void SchemaCore::readJoined(const JoinedObject& json, void* r, JoinedMemo& memo) const {
    readViewInto(json.object, r, &json, &memo);
}

void SchemaCore::readViewInto(const JsonView& json, void* r, const JoinedObject* joined, JoinedMemo* memo) const {
    using schema_detail::at;
    // A kept whole object and an assembled entry both need a real Json. A value that is no object
    // also goes this way, so that readInto raises its usual error.
    bool asTree = keepWholeAt_ || !json.isObject();
    for (const auto& f : fields_) asTree = asTree || f.assemble;
    if (asTree) {
        readInto(joined ? joined->toJson() : json.toJson(), r);
        return;
    }
    // The row's members are walked once and matched to the table's keys, which they mostly
    // follow in order; a row or table too large for the stack is searched key by key.
    constexpr std::size_t kOnStack = 64;
    // A union does not construct its array, which spares each row the set-up of 64 members. This
    // compiles only while Member has a trivial destructor.
    union Members {
        Members() {}  // left unset: filled by json.members
        JsonView::Member at[kOnStack];
    } buffer;
    JsonView::Member* members = buffer.at;
    int memberOf[kOnStack];
    const std::size_t count = json.members(members, kOnStack);
    // Both arrays have 64 slots, so a row or a table with 65 entries goes without the index and
    // uses json.find.
    const bool matched = count <= kOnStack && fields_.size() <= kOnStack;
    if (matched) {
        // -1 marks a field for which the row has no member.
        std::fill_n(memberOf, fields_.size(), -1);
        std::size_t next = 0;
        const std::size_t n = fields_.size();
        // The test of n keeps an empty table from being indexed at field 0.
        for (std::size_t m = 0; m < count && n; ++m) {
            const std::string_view key = members[m].key;
            // The key after the last one matched, else the rest of the table from there on.
            std::size_t f = next < n ? next : 0;
            if (fields_[f].key != key) {
                // The search goes on from the expected field and wraps round. For fields a, b, c,
                // d and a row a, c, d: a matches field 0, c is found one step past b, and d then
                // matches at once.
                const std::size_t from = f;
                f = n;
                for (std::size_t step = 1; step < n; ++step)
                    if (const std::size_t g = (from + step) % n; fields_[g].key == key) {
                        f = g;
                        break;
                    }
                if (f == n) continue;  // a key the table does not read
            }
            // A repeated key: the tree keeps its last value in the first one's place.
            if (memberOf[f] >= 0) throw JsonTypeMismatch{"one value per key"};
            memberOf[f] = static_cast<int>(m);
            // After the last field this equals n, and the next key starts again at field 0.
            next = f + 1;
        }
    }
    // A key the join set reads its tree; the rest read the parsed reply.
    const JoinedObject::Set* setAt = nullptr;
    const auto setOf = [&](std::string_view key) -> const JoinedObject::Set* {
        return joined && !joined->set.empty() ? joined->setFor(key) : nullptr;
    };
    // Sized by the first row that uses the memo; later rows of the same table find it ready.
    if (memo && memo->byField.size() < fields_.size()) memo->byField.resize(fields_.size());
    // The set keys matched to the fields once per row (and to the table once per page), not
    // searched for every field.
    const bool setByField = joined && !joined->set.empty() && fields_.size() <= kOnStack;
    const JoinedObject::Set* setOfField[kOnStack];
    if (setByField) {
        std::fill_n(setOfField, fields_.size(), nullptr);
        for (const auto& s : joined->set) {
            // A key the join sets but the table does not read gives -1 and is ignored.
            const int i = fieldOfSetKey(s.key, memo);
            if (i >= 0 && !setOfField[i]) setOfField[i] = &s;  // the first, as setFor finds it
        }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = fields_[i];
        std::optional<JsonView> value;
        setAt = nullptr;
        if (f.readKeys.empty()) {
            setAt = setByField ? setOfField[i] : setOf(f.key);
            // The empty branch is deliberate in effect: a key set by the join hides the row's own
            // member of that name, even when the join set it to null.
            if (setAt) {
            } else if (!matched) value = json.find(f.key);
            else if (memberOf[i] >= 0) value = members[memberOf[i]].value;
        } else {
            for (const auto& k : f.readKeys) {
                setAt = setOf(k);
                if (setAt) {
                    // A null from the join moves on to the next fallback key, without trying the
                    // row's own member under the same key.
                    if (!setAt->value->is_null()) break;
                    continue;
                }
                value = json.find(k);
                if (value && !value->isNull()) break;
            }
            if (value && !value->isNull()) setAt = nullptr;
        }
        // Once the join has set the key, only its own null flag counts; otherwise an absent and a
        // null member are treated alike.
        if (setAt ? setAt->null : (!value || value->isNull())) {
            if (f.required) throw RecordReadError(name_, f.key, "value", "nothing");
            if (f.onMissing) f.onMissing.function(at(r, f.onMissing.offset));
            continue;
        }
        if (!f.read) continue;
        if (!setAt) {
            // A text an earlier row of the page read into this field (a date) is copied from it;
            // one that read into nothing (a lenient date's unreadable text) is read again.
            const bool copiesText = memo && f.read.codec && f.read.codec->holdsValue && f.read.codec->copy &&
                                    f.read.codec->readView && value->isString();
            if (!copiesText) {
                f.read.view(r, *value);
                continue;
            }
            if (memo->lastText.size() < fields_.size()) memo->lastText.resize(fields_.size());
            auto& [lastText, lastRecord] = memo->lastText[i];
            const std::string_view text = value->text();
            // Only the latest text of each field is remembered. For rows A, A, B, A the second is
            // copied, while the last is parsed again because B took the slot.
            if (lastRecord && lastText == text) {
                f.read.codec->copy(at(r, f.read.offset), at(lastRecord, f.read.offset));
                continue;
            }
            f.read.view(r, *value);
            // A text that gave no date is not remembered, so the lenient reader prints its message
            // for each row that has it.
            if (f.read.codec->holdsValue(at(r, f.read.offset))) {
                lastText = text;
                lastRecord = r;
            }
            continue;
        }
        // A tree that other rows hold too is read once per page, then copied.
        const std::uint32_t tree = setAt->shared ? setAt->tree : 0;
        const bool copied = memo && tree && f.read.codec && f.read.codec->copy;
        if (copied) {
            const auto& seen = memo->byField[i];
            // A null slot means that no earlier row has read this tree into this field.
            if (tree < seen.size() && seen[tree]) {
                f.read.codec->copy(at(r, f.read.offset), at(seen[tree], f.read.offset));
                continue;
            }
        }
        f.read(r, *setAt->value);
        if (copied) {
            auto& seen = memo->byField[i];
            // Trees need not arrive in number order: if number 3 comes first, the list grows to
            // four slots and 0 to 2 stay null.
            if (seen.size() <= tree) seen.resize(std::size_t(tree) + 1);
            // Stored only after the read went through, so a value that threw is not offered for
            // copying. The record's address is kept, and the field's offset is added when copying.
            seen[tree] = r;
        }
    }
}

namespace {
namespace HIS_LOCAL {
// The map is built on the first call, so a registration during static initialisation finds it
// ready whatever the order of the source files.
std::unordered_map<std::type_index, const SchemaCore& (*)()>& tableReaders() {
    static std::unordered_map<std::type_index, const SchemaCore& (*)()> readers;
    return readers;
}
} // namespace HIS_LOCAL
} // namespace

// Stores the function without calling it, so registering a record does not build its table. A
// second registration of the same type leaves the first in place.
bool markTableReader(const std::type_info& record, const SchemaCore& (*table)()) {
    HIS_LOCAL::tableReaders().emplace(std::type_index(record), table);
    return true;
}

const SchemaCore* tableReaderOf(const std::type_info& record) {
    const auto& readers = HIS_LOCAL::tableReaders();
    const auto it = readers.find(std::type_index(record));
    // Calling the stored function here is what builds the table, if nothing has used it yet.
    return it == readers.end() ? nullptr : &it->second();
}

void SchemaCore::writeFrom(const void* r, Json& out) const {
    if (keepWholeAt_) {
        // Replaces everything in out, and changes made to typed members after reading do not show
        // in the result.
        out = *static_cast<const Json*>(schema_detail::at(r, *keepWholeAt_));
        return;
    }
    // An object passed in keeps its entries and gains the table's keys; anything else is replaced
    // by an empty object.
    if (!out.is_object()) out = Json::object();
    // Keys are unique within a table: append without the map's linear key search.
    auto& entries = objectEntries(out);
    // Decided once, before the loop: after the first append the object is no longer empty, yet
    // appending stays right because the table's keys are unique.
    const bool fresh = entries.empty();
    if (fresh) entries.reserve(fields_.size());
    for (const auto& f : fields_) {
        if (!f.write) continue;
        Json value;
        // A writer that returns false leaves no trace, not even a null under its key.
        if (!f.write(r, value)) continue;
        if (fresh) entries.emplace_back(f.key, std::move(value));
        else out[f.key] = std::move(value);
    }
}

} // namespace his
