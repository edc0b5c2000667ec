#pragma once

// Field tables of records. Include from .cpp files only: it brings in the whole JSON library.

#include <bit>
#include <concepts>
#include <cstddef>
#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/record.h"
#include "core/base/json_parse.h"
#include "core/base/json_view.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/optional_text.h"
#include "core/base/list_response.h"

namespace his {

// Thrown by a value reader; the table turns it into a RecordReadError naming record and key.
struct JsonTypeMismatch {
    std::string expected;
    std::string actual = {};  // empty: the JSON kind of the value
    std::string below = {};   // where under the key, for a value deeper in it ("[2].name")
};

std::string jsonKindName(const Json& value);

// How a date-time key is read.
enum class DateRead {
    Local,            // zoned text turned into local time; unparsable text fails the record
    LocalLenient,     // as Local, but unparsable text is reported and leaves the field empty
    KeepZone,         // zoned text stays universal time, unzoned is local; unparsable fails
    KeepZoneLenient,  // as KeepZone, but unparsable text leaves the field empty
};

std::optional<DateTime> readDateTime(const Json& value, DateRead mode);
Json writeDateTime(const std::optional<DateTime>& value);

template <class T>
concept JsonRecord = requires(const Json& j) {
    { T::fromJson(j) } -> std::same_as<T>;
};

template <class T>
concept DescribedRecord = requires(Schema<T>& s) { T::describe(s); };

// Value codecs: reading checks the JSON type and throws JsonTypeMismatch.
template <class T, class = void> struct JsonCodec;

template <> struct JsonCodec<std::string> {
    static std::string read(const Json& v) {
        if (!v.is_string()) throw JsonTypeMismatch{"text"};
        return v.get_ref<const std::string&>();
    }
    static Json write(const std::string& v) { return v; }
};

template <class I>
struct JsonCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    // A number the member cannot hold is refused, never wrapped.
    static I read(const Json& v) {
        if (!v.is_number_integer()) throw JsonTypeMismatch{"integer"};
        const bool fits = v.is_number_unsigned() ? std::in_range<I>(v.get<std::uint64_t>())
                                                 : std::in_range<I>(v.get<std::int64_t>());
        if (!fits) throw JsonTypeMismatch{"integer in range", v.dump()};
        return v.get<I>();
    }
    static Json write(I v) { return v; }
};

template <> struct JsonCodec<double> {
    static double read(const Json& v) {
        if (!v.is_number()) throw JsonTypeMismatch{"number"};
        return v.get<double>();
    }
    static Json write(double v) { return v; }
};

// An amount: a JSON number read exactly (Money::read), written back as it came.
template <> struct JsonCodec<Money> {
    static Money read(const Json& v);
    static Json write(const Money& v) { return v.toJson(); }
};

template <> struct JsonCodec<bool> {
    static bool read(const Json& v) {
        if (!v.is_boolean()) throw JsonTypeMismatch{"boolean"};
        return v.get<bool>();
    }
    static Json write(bool v) { return v; }
};

// Any JSON value, kept whole.
template <> struct JsonCodec<Json> {
    static Json read(const Json& v) { return v; }
    static Json write(const Json& v) { return v; }
};

template <class T> struct JsonCodec<std::vector<T>> {
    static std::vector<T> read(const Json& v) {
        if (!v.is_array()) throw JsonTypeMismatch{"list"};
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(JsonCodec<T>::read(e));
        return out;
    }
    static Json write(const std::vector<T>& v) {
        Json out = Json::array();
        out.get_ref<Json::array_t&>().reserve(v.size());
        for (const auto& e : v) out.push_back(JsonCodec<T>::write(e));
        return out;
    }
};

template <class T> struct JsonCodec<std::map<std::string, T>> {
    static std::map<std::string, T> read(const Json& v) {
        if (!v.is_object()) throw JsonTypeMismatch{"map"};
        std::map<std::string, T> out;
        for (auto it = v.begin(); it != v.end(); ++it) out.emplace(it.key(), JsonCodec<T>::read(*it));
        return out;
    }
    static Json write(const std::map<std::string, T>& v) {
        Json out = Json::object();
        for (const auto& [k, e] : v) out[k] = JsonCodec<T>::write(e);
        return out;
    }
};

template <class T> struct JsonCodec<T, std::enable_if_t<JsonRecord<T>>> {
    static T read(const Json& v) {
        if (!v.is_object()) throw JsonTypeMismatch{"object"};
        return T::fromJson(v);
    }
    static Json write(const T& v) { return v.toJson(); }
};

template <class T> struct JsonCodec<Boxed<T>> {
    static Boxed<T> read(const Json& v) { return Boxed<T>(JsonCodec<T>::read(v)); }
    static Json write(const Boxed<T>& v) { return JsonCodec<T>::write(*v); }
};

// An amount written as numeric text ("12500.5"); reading takes only such text.
Money readMoneyText(const Json& v);
// A text field that servers also send as a JSON number (a code the search index keeps as one):
// text as it stands, a number as its shortest decimal text (20130 gives "20130", 1.5 "1.5").
// Anything else throws JsonTypeMismatch.
std::string readTextOrNumber(const Json& v);

// The value map of a data-driven form, for a table entry assembled from several of its keys.
class FormMap {
public:
    FormMap(const Json& map, const char* record) : map_(map), record_(record) {}
    // The value under the key; nothing when absent or null.
    const Json* at(const std::string& key) const {
        const auto it = map_.find(key);
        return it == map_.end() || it->is_null() ? nullptr : &*it;
    }
    // The value read as T; a value of another type throws RecordReadError naming the key.
    template <class T> std::optional<T> get(const std::string& key) const {
        const Json* v = at(key);
        if (!v) return std::nullopt;
        try {
            return JsonCodec<T>::read(*v);
        } catch (const JsonTypeMismatch& m) {
            throw RecordReadError(record_, key, m.expected, m.actual.empty() ? jsonKindName(*v) : m.actual);
        }
    }

private:
    const Json& map_;
    const char* record_;
};

namespace schema_detail {

// The reading and writing of one member type, shared by every field of that type: a table entry
// is a key, the member's byte offset in the record and one of these.
struct MemberCodec {
    void (*read)(void* member, const Json& value);
    void (*write)(const void* member, Json& out);
    // Straight from a parsed reply; none: the value goes through `read` as a tree.
    void (*readView)(void* member, const JsonView& value) = nullptr;
    // One member's value given to another of the same type (rows that read the same joined tree).
    void (*copy)(void* to, const void* from) = nullptr;
    // Set where reading a text costs more than copying what it gave (a date): a row of a page with
    // the text of an earlier row whose member holds a value (this says whether it does) copies it.
    bool (*holdsValue)(const void* member) = nullptr;
};

// Members read straight from a parsed reply (instantiated in json_view.cpp).
template <class M> void readViewMember(void* member, const JsonView& value);
template <class M>
inline constexpr bool kViewReadable =
    std::is_same_v<M, std::string> || std::is_same_v<M, std::optional<std::string>> ||
    std::is_same_v<M, OptionalText> || std::is_same_v<M, bool> ||
    std::is_same_v<M, std::optional<bool>> || std::is_same_v<M, double> || std::is_same_v<M, std::optional<double>> ||
    std::is_same_v<M, int> || std::is_same_v<M, std::optional<int>> || std::is_same_v<M, std::int64_t> ||
    std::is_same_v<M, std::optional<std::int64_t>>;

template <class M> struct MemberTraits {
    static M read(const Json& v) { return JsonCodec<M>::read(v); }
    static Json write(const M& v) { return JsonCodec<M>::write(v); }
};
template <class T> struct MemberTraits<std::optional<T>> {
    static std::optional<T> read(const Json& v) { return JsonCodec<T>::read(v); }
    static Json write(const std::optional<T>& v) { return v ? JsonCodec<T>::write(*v) : Json(); }
};

template <> struct MemberTraits<OptionalText> {
    static OptionalText read(const Json& v) { return JsonCodec<std::string>::read(v); }
    static Json write(const OptionalText& v) { return v ? Json(*v) : Json(); }
};

template <class T> struct MemberTraits<Shared<T>> {
    static Shared<T> read(const Json& v) { return Shared<T>(JsonCodec<T>::read(v)); }
    static Json write(const Shared<T>& v) { return v ? JsonCodec<T>::write(*v) : Json(); }
};

template <class M> void readMember(void* member, const Json& v) { *static_cast<M*>(member) = MemberTraits<M>::read(v); }
template <class M> void writeMember(const void* member, Json& out) {
    out = MemberTraits<M>::write(*static_cast<const M*>(member));
}
template <class M> constexpr auto viewReaderOf() {
    if constexpr (kViewReadable<M>) return &readViewMember<M>;
    else return static_cast<void (*)(void*, const JsonView&)>(nullptr);
}
template <class M> void copyMember(void* to, const void* from) { *static_cast<M*>(to) = *static_cast<const M*>(from); }
template <class M>
inline constexpr MemberCodec memberCodec{&readMember<M>, &writeMember<M>, viewReaderOf<M>(), &copyMember<M>};

// Codecs of the entries that are not plain members (schema.cpp).
extern const MemberCodec dateCodecs[4];  // by DateRead
extern const MemberCodec objectCodec;    // std::optional<Json> holding a map
extern const MemberCodec sharedObjectCodec; // Shared<Json> holding a map
extern const MemberCodec moneyTextCodec; // std::optional<Money> as numeric text
extern const MemberCodec numberCodec;    // std::optional<Json> holding a number, kept as sent
extern const MemberCodec textOrNumberCodec; // std::optional<std::string> from text or a number
extern const MemberCodec dateValueCodec; // DateTime written as ISO-8601 text

// Reads a value as M and drops it: a key that is type-checked but not kept.
template <class M> void checkMember(void*, const Json& v) {
    M scratch{};
    readMember<M>(&scratch, v);
}
template <class M> inline constexpr MemberCodec checkCodec{&checkMember<M>, nullptr};

// The byte offset of a data member in R (a data-member pointer holds that offset in the ABIs
// g++ and clang build for).
template <class R, class M> std::ptrdiff_t memberOffset(M R::*member) {
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t));
    return std::bit_cast<std::ptrdiff_t>(member);
}

// Where the Base part of an R starts, from R's start.
template <class R, class Base> std::ptrdiff_t baseOffset() {
    alignas(R) static std::byte storage[sizeof(R)];
    auto* whole = reinterpret_cast<R*>(storage);
    return reinterpret_cast<std::byte*>(static_cast<Base*>(whole)) - storage;
}

inline void* at(void* record, std::ptrdiff_t offset) { return static_cast<std::byte*>(record) + offset; }
inline const void* at(const void* record, std::ptrdiff_t offset) {
    return static_cast<const std::byte*>(record) + offset;
}

} // namespace schema_detail

namespace schema_detail {

// How one table entry reads a present, non-null value: through a member codec, or through a
// function. `offset` is where what it works on starts in the record: the member for a codec,
// the record (or, for an inherited entry, its base part) for a function.
struct ErasedRead {
    const MemberCodec* codec = nullptr;
    std::function<void(void*, const Json&)> function;
    std::ptrdiff_t offset = 0;

    explicit operator bool() const { return codec || function; }
    void operator()(void* record, const Json& value) const;
    // From a parsed reply: the codec's own view reader, else the value as a tree.
    void view(void* record, const JsonView& value) const;
};

// How one table entry writes its key's value; false leaves the key out. Offsets as ErasedRead.
struct ErasedWrite {
    const MemberCodec* codec = nullptr;
    std::function<bool(const void*, Json&)> function;
    std::ptrdiff_t offset = 0;

    explicit operator bool() const { return codec || function; }
    bool operator()(const void* record, Json& out) const;
};

// A function of the record, given where its record (or base part) starts.
template <class Signature> struct ErasedCall {
    std::function<Signature> function;
    std::ptrdiff_t offset = 0;

    explicit operator bool() const { return static_cast<bool>(function); }
};

struct FieldCore {
    std::string key;
    ErasedRead read;    // empty: the key is written but not read
    ErasedWrite write;  // empty: the key is read but not written
    bool required = false;
    ErasedCall<void(void*)> onMissing;  // absent or null
    // Read from the first of these keys that holds a value; empty: from the key itself.
    std::vector<std::string> readKeys;
    // Read from the whole map instead, whether the key is there or not.
    ErasedCall<void(void*, const FormMap&)> assemble;
};

template <class R> R& record(void* r) { return *static_cast<R*>(r); }
template <class R> const R& record(const void* r) { return *static_cast<const R*>(r); }

} // namespace schema_detail

// The part of a field table that does not depend on the record's type: the entries, and the
// reading and writing that walk them. Schema<R> is its typed face.
class SchemaCore {
public:
    using Field = schema_detail::FieldCore;

    const char* name() const { return name_; }
    const std::vector<Field>& fields() const { return fields_; }
    bool keepsWhole() const { return keepWholeAt_.has_value(); }

protected:
    explicit SchemaCore(const char* name) : name_(name) {}

    // The base's keys, in its order, ahead of this record's; the base part starts at baseAt.
    void extendFrom(const SchemaCore& base, std::ptrdiff_t baseAt);
    void addMember(const char* key, const schema_detail::MemberCodec* codec, std::ptrdiff_t offset);
    // A key that is already in the table (a base's) is replaced where it stands.
    void add(Field f);
    Field* find(std::string_view key);
    // The entry of the key, added without reader or writer when it is not in the table yet.
    Field& entry(const char* key);
    void removeKey(const char* key);
    void moveKeysToEnd(std::initializer_list<const char*> keys);
    // A key read by a codec that keeps nothing of it; never written.
    void addCheck(const char* key, const schema_detail::MemberCodec* codec);

public:
    // What rows of one page read from the same joined tree: the first row's member is copied.
    struct JoinedMemo {
        // Per field, by the tree's number in the page (JoinedObject::Set::tree): the record that
        // read it.
        std::vector<std::vector<const void*>> byField;
        // The field each key the join sets is read into (-1: none), found once per key (the
        // join's keys are texts of the program: known by where they are).
        std::vector<std::pair<const char*, int>> fieldOfSetKey;
        // Per field whose codec copies same texts: the last text read and the record it went into.
        std::vector<std::pair<std::string_view, const void*>> lastText;
    };
    // Reads every key of the table from a joined object of a parsed reply, as `read` does from
    // its tree. A type error surfaces as JsonTypeMismatch (read the tree then, for the error).
    // `memo` may hold the record's members, which then must stay where they are.
    void readJoined(const JoinedObject& json, void* r, JoinedMemo& memo) const;

protected:
    void readInto(const Json& json, void* r) const;
    void readViewInto(const JsonView& json, void* r, const JoinedObject* joined = nullptr,
                      JoinedMemo* memo = nullptr) const;
    // The field a key the join sets is read into, -1 for none (remembered in the memo).
    int fieldOfSetKey(const char* key, JoinedMemo* memo) const;
    void writeFrom(const void* r, Json& out) const;

    const char* name_;
    std::vector<Field> fields_;
    // Where the kept whole object (a Json member) is, for a table that keeps it.
    std::optional<std::ptrdiff_t> keepWholeAt_;
};

// How a table entry reads a present, non-null value into the record: a function, or nothing.
template <class R> class FieldReader {
public:
    FieldReader() = default;
    FieldReader(std::nullptr_t) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, FieldReader> && std::is_invocable_v<F&, R&, const Json&>)
    FieldReader(F f) {
        erased_.function = [f = std::move(f)](void* r, const Json& v) mutable { f(schema_detail::record<R>(r), v); };
    }

    explicit operator bool() const { return static_cast<bool>(erased_); }

private:
    schema_detail::ErasedRead erased_;

    template <class> friend class Schema;
    template <class> friend class FieldEdit;
};

// How a table entry writes its key's value; returning false leaves the key out. A function, a
// value computed from the record, or nothing.
template <class R> class FieldWriter {
public:
    FieldWriter() = default;
    FieldWriter(std::nullptr_t) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, FieldWriter> && std::is_invocable_r_v<bool, F&, const R&, Json&>)
    FieldWriter(F f) {
        erased_.function = [f = std::move(f)](const void* r, Json& out) mutable {
            return f(schema_detail::record<R>(r), out);
        };
    }
    template <class F> static FieldWriter computed(F compute) {
        FieldWriter w;
        w.erased_.function = [compute = std::move(compute)](const void* r, Json& out) mutable {
            out = compute(schema_detail::record<R>(r));
            return true;
        };
        return w;
    }

    explicit operator bool() const { return static_cast<bool>(erased_); }

private:
    schema_detail::ErasedWrite erased_;

    template <class> friend class Schema;
    template <class> friend class FieldEdit;
};

// An entry of a Schema<R> opened for change: `s.fieldFor(key)->write = ...`.
template <class R> class FieldEdit {
    struct ReadSlot {
        SchemaCore::Field* field;
        void operator=(FieldReader<R> r) { field->read = std::move(r.erased_); }
    };
    struct WriteSlot {
        SchemaCore::Field* field;
        void operator=(FieldWriter<R> w) { field->write = std::move(w.erased_); }
    };
    struct MissingSlot {
        SchemaCore::Field* field;
        template <class F> void operator=(F fill) {
            field->onMissing = {[fill = std::move(fill)](void* r) mutable { fill(schema_detail::record<R>(r)); }, 0};
        }
    };

public:
    explicit FieldEdit(SchemaCore::Field* field) : read{field}, write{field}, onMissing{field}, field_(field) {}
    explicit operator bool() const { return field_ != nullptr; }
    FieldEdit* operator->() { return this; }

    ReadSlot read;
    WriteSlot write;
    MissingSlot onMissing;

private:
    SchemaCore::Field* field_;
};

template <class R> class Schema : public SchemaCore {
public:
    // Reads a present, non-null value into the record.
    using Reader = FieldReader<R>;
    // Writes the value of the key; returns false to leave the key out.
    using Writer = FieldWriter<R>;

    explicit Schema(const char* name) : SchemaCore(name) {}

    // The base record's keys, in its order, ahead of this record's.
    template <class Base> void extend(const Schema<Base>& base) {
        static_assert(std::is_base_of_v<Base, R>);
        extendFrom(base, schema_detail::baseOffset<R, Base>());
    }

    // A field whose reading and writing follow from the member's type. std::optional members are
    // empty when absent or null; other members keep their default then.
    template <class M, class Owner> Schema& field(const char* key, M Owner::*member) {
        return member_(key, &schema_detail::memberCodec<M>, member);
    }

    // A field that must be present and not null.
    template <class M, class Owner> Schema& required(const char* key, M Owner::*member) {
        field(key, member);
        entry(key).required = true;
        return *this;
    }

    // An entry already in the table made required: absent or null fails the record.
    Schema& require(const char* key) {
        entry(key).required = true;
        return *this;
    }

    template <class Owner>
    Schema& date(const char* key, std::optional<DateTime> Owner::*member, DateRead mode = DateRead::Local) {
        return member_(key, &schema_detail::dateCodecs[static_cast<int>(mode)], member);
    }

    // A JSON object kept whole ("map from text to value").
    template <class Owner> Schema& object(const char* key, std::optional<Json> Owner::*member) {
        return member_(key, &schema_detail::objectCodec, member);
    }
    // The same, held shared (a joined record that rows of a page hold once).
    template <class Owner> Schema& object(const char* key, Shared<Json> Owner::*member) {
        return member_(key, &schema_detail::sharedObjectCodec, member);
    }

    // An enumeration written by name.
    template <class E, class Owner>
    Schema& enumeration(const char* key, std::optional<E> Owner::*member,
                        std::string_view (*toName)(E), std::optional<E> (*fromName)(std::string_view)) {
        return custom(
            key,
            [member, fromName](R& r, const Json& v) {
                if (!v.is_string()) throw JsonTypeMismatch{"text"};
                auto e = fromName(v.get_ref<const std::string&>());
                if (!e) throw JsonTypeMismatch{"known name"};
                r.*member = e;
            },
            [member, toName](const R& r, Json& out) {
                out = r.*member ? Json(std::string(toName(*(r.*member)))) : Json();
                return true;
            });
    }

    // A key computed from the record: written, never read.
    template <class F> Schema& derived(const char* key, F compute) {
        return custom(key, nullptr, Writer::computed(std::move(compute)));
    }

    // Free-form reader and writer for what the typed entries cannot say.
    Schema& custom(const char* key, Reader read, Writer write) {
        Field f;
        f.key = key;
        f.read = std::move(read.erased_);
        f.write = std::move(write.erased_);
        add(std::move(f));
        return *this;
    }

    // A JSON number kept as sent: an integer stays an integer, a decimal a decimal.
    template <class Owner> Schema& number(const char* key, std::optional<Json> Owner::*member) {
        return member_(key, &schema_detail::numberCodec, member);
    }

    // Read and type-checked as V (absent or null passes), neither kept nor written.
    template <class V> Schema& checked(const char* key) {
        addCheck(key, &schema_detail::checkCodec<V>);
        return *this;
    }
    // The same with a reader of its own, whose member argument is no storage: it keeps nothing.
    Schema& checked(const char* key, const schema_detail::MemberCodec* codec) {
        addCheck(key, codec);
        return *this;
    }

    // A text that may come as a JSON number: the number is read as its shortest decimal text
    // (readTextOrNumber); written as text.
    template <class Owner> Schema& textOrNumber(const char* key, std::optional<std::string> Owner::*member) {
        return member_(key, &schema_detail::textOrNumberCodec, member);
    }

    // An amount written as numeric text; read from such text only.
    template <class Owner> Schema& moneyText(const char* key, std::optional<Money> Owner::*member) {
        return member_(key, &schema_detail::moneyTextCodec, member);
    }

    // An entry read and written by the given codec; written only when `reads` is false.
    template <class M, class Owner>
    Schema& codec(const char* key, const schema_detail::MemberCodec* codec, M Owner::*member, bool reads = true) {
        member_(key, codec, member);
        if (!reads) entry(key).read = {};
        return *this;
    }

    // The record's whole JSON object, kept as it came: the typed keys of the table are read and
    // checked, and the writer gives the kept object back instead of writing them.
    template <class Owner> Schema& keepWhole(Json Owner::*member) {
        keepWholeAt_ = schema_detail::memberOffset<R, Json>(member);
        return *this;
    }

    // The key's value is read from the first of `keys` that holds one (a form's "estimatedAge",
    // else its "age"); a type error names the key it came from.
    Schema& readFrom(const char* key, std::vector<std::string> keys) {
        entry(key).readKeys = std::move(keys);
        return *this;
    }

    // A choice of a data-driven form: its label under key + "|LABEL" first, then the chosen value
    // under the key, then the typed text under key + "|CONTROLLER". Written under the key.
    template <class M, class Owner> Schema& formChoice(const char* key, M Owner::*member) {
        field(key, member);
        const std::string k = key;
        return readFrom(key, {k + "|LABEL", k, k + "|CONTROLLER"});
    }

    // The key's value is made from several keys of the map; its writer stays as it is (none for a
    // key that is not in the table yet).
    template <class F> Schema& assemble(const char* key, F read) {
        Field& f = entry(key);
        f.read = {};
        f.assemble = {[read = std::move(read)](void* r, const FormMap& map) mutable {
                          read(schema_detail::record<R>(r), map);
                      },
                      0};
        return *this;
    }

    // The key is read as V (type-checked) and handed to `apply`; its writer stays as it is (none
    // for a key that is not in the table yet).
    template <class V> Schema& readAs(const char* key, std::function<void(R&, V)> apply) {
        entry(key).read =
            Reader([apply = std::move(apply)](R& r, const Json& v) { apply(r, JsonCodec<V>::read(v)); }).erased_;
        return *this;
    }

    // Read (and type-checked) but never written.
    template <class M, class Owner> Schema& readOnly(const char* key, M Owner::*member) {
        field(key, member);
        entry(key).write = {};
        return *this;
    }

    // Leaves a base key out of both reading and writing.
    Schema& remove(const char* key) {
        removeKey(key);
        return *this;
    }

    // Moves the named keys, in the given order, to the end of the table.
    Schema& moveToEnd(std::initializer_list<const char*> keys) {
        moveKeysToEnd(keys);
        return *this;
    }

    // The key's entry, to change its reader, writer or what an absent value leaves; false when
    // the key is not in the table.
    FieldEdit<R> fieldFor(std::string_view key) { return FieldEdit<R>(find(key)); }

    // Reads every key of the table from a JSON object.
    void read(const Json& json, R& r) const { readInto(json, std::addressof(r)); }

    // Reads every key of the table from a parsed reply, as `read` does from a tree. A type error
    // surfaces as JsonTypeMismatch: readRecordView reads the record again as a tree for the error.
    void readView(const JsonView& json, R& r) const { readViewInto(json, std::addressof(r)); }

    // Writes every key of the table, in table order, empty fields as null.
    void write(const R& r, Json& out) const { writeFrom(std::addressof(r), out); }

private:
    // An entry read and written through a member codec.
    template <class M, class Owner>
    Schema& member_(const char* key, const schema_detail::MemberCodec* codec, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, R> || std::is_same_v<Owner, R>);
        addMember(key, codec, schema_detail::memberOffset<R, M>(member));
        return *this;
    }
};

// The field table of a record, built once: the base's keys, then the record's own.
template <class R> const Schema<R>& schemaOf() {
    static const Schema<R> schema = [] {
        Schema<R> s(R::kRecordName);
        using Base = typename R::BaseRecord;
        if constexpr (!std::is_void_v<Base>) {
            if constexpr (DescribedRecord<Base>) s.extend(schemaOf<Base>());
        }
        R::describe(s);
        return s;
    }();
    return schema;
}

// Records whose reader is their table's (HIS_RECORD_DEFAULTS), so a page can be read into them
// from its parsed reply: their table, none for the others.
const SchemaCore* tableReaderOf(const std::type_info& record);
bool markTableReader(const std::type_info& record, const SchemaCore& (*table)());
template <class R> const SchemaCore& tableOf() { return schemaOf<R>(); }

template <class R> void readFields(const Json& json, R& r) { schemaOf<R>().read(json, r); }

template <class R> R readRecord(const Json& json) {
    R r;
    readFields(json, r);
    return r;
}

// A record whose reader is its table's (HIS_RECORD_DEFAULTS), read from a parsed reply: the same
// record, and the same RecordReadError, as readRecord gives for the value as a tree.
template <class R> R readRecordView(const JsonView& json) {
    R r;
    try {
        schemaOf<R>().readView(json, r);
    } catch (const JsonTypeMismatch&) {
        return readRecord<R>(json.toJson());
    }
    return r;
}

// The records of a reply that is a list of them. Text the fast parser refuses is parsed as a
// tree (std::runtime_error with the reason when it is no JSON); a reply that is not a list is a
// RecordReadError.
template <class R> std::vector<R> readRecordList(std::string_view text) {
    std::vector<R> out;
    const ParsedReply reply(text);
    if (!reply.ok()) {
        const Json tree = parseJsonOrThrow(text);
        if (!tree.is_array()) throw RecordReadError(R::kRecordName, "", "list", jsonKindName(tree));
        out.reserve(tree.size());
        for (const auto& row : tree) out.push_back(readRecord<R>(row));
        return out;
    }
    const JsonView root = reply.root();
    if (!root.isArray()) throw RecordReadError(R::kRecordName, "", "list", jsonKindName(root.toJson()));
    const auto rows = root.items();
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(readRecordView<R>(row));
    return out;
}

// A page of records from its reply text, for a record whose reader is its table's: the page, the
// items left out and the error that ListResponse<R>::fromJson gives for the parsed text. Text the
// fast parser refuses, and a page whose frame it would complain about, is read as a tree.
template <class R> ListResponse<R> readListPageText(std::string_view text) {
    {
        const ParsedReply reply(text);
        if (reply.ok()) {
            ListResponse<R> out;
            if (list_detail::readListPageView(
                    reply.root(), out, [&](std::size_t n) { out.data.reserve(n); },
                    [&](const JsonView& e) { out.data.push_back(readRecordView<R>(e)); }))
                return out;
        }
    }
    return ListResponse<R>::fromJson(parseJsonOrThrow(text));
}

template <class R> Json writeFields(const R& r) {
    Json out = Json::object();
    schemaOf<R>().write(r, out);
    return out;
}

template <class R> Json writeRecord(const R& r) { return writeFields(r); }

} // namespace his
