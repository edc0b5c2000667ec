#pragma once

// The FHIR profile of the field tables. Include from .cpp files only (it brings in schema.h).
//
// FHIR records are read strictly: text is text or null, a flag a boolean, a nested record an
// object, a list a list of objects or of texts; a missing or null single value is absent, a
// missing or null list empty. A value of another kind fails the whole record with a
// RecordReadError naming the record and the key path ("contact[0].name.given[1]"). Date-times
// follow FhirDateTime: text that does not parse leaves the field absent. Writers emit every key
// of the table in order, absent values as null and lists as lists.
//
// Lists of date-times must hold dates only: an entry that gives none fails the record.
//
// Where an R4 server sends an element in another form than the table's (a list of texts for one
// text, one value for a list), the table names the key with `textOrList` or `oneOrList`: the R4
// form is read too, and the record is written in the table's form.
//
//   void FhirPeriod::describe(Schema<FhirPeriod>& s) {
//       fhir::Table(s).field("start", &FhirPeriod::start).field("end", &FhirPeriod::end);
//   }

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/schema.h"
#include "core/fhir/fhir_date_time.h"
#include "core/fhir/fhir_types.h"

namespace his::fhir {

using schema_detail::MemberCodec;

// Reads a nested record; its error gains the place `at` under the key.
template <class T> T readNested(const Json& v, const std::string& at) {
    if (!v.is_object()) throw JsonTypeMismatch{"object", jsonKindName(v), at};
    try {
        return T::fromJson(v);
    } catch (const RecordReadError& e) {
        throw JsonTypeMismatch{e.expected(), e.actual(), e.key().empty() ? at : at + "." + e.key()};
    }
}

template <class T> void readRecordMember(void* member, const Json& v) {
    *static_cast<std::optional<T>*>(member) = readNested<T>(v, {});
}
template <class T> void writeRecordMember(const void* member, Json& out) {
    const auto& value = *static_cast<const std::optional<T>*>(member);
    out = value ? value->toJson() : Json();
}

template <class T> void readListMember(void* member, const Json& v) {
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(readNested<T>(v[i], "[" + std::to_string(i) + "]"));
    *static_cast<std::vector<T>*>(member) = std::move(out);
}
template <class T> void writeListMember(const void* member, Json& out) {
    const auto& list = *static_cast<const std::vector<T>*>(member);
    out = Json::array();
    for (const auto& e : list) out.push_back(e.toJson());
}

void readTextList(void* member, const Json& v);
// One text, or a list of texts read as its entries joined by ", " (lines) or " " (words).
void readTextOrLines(void* member, const Json& v);
void readTextOrWords(void* member, const Json& v);
// A contact point's period: one text, or an R4 Period object read as "start/end" (the one
// present alone).
void readPeriodText(void* member, const Json& v);
void writeTextList(const void* member, Json& out);
void readDate(void* member, const Json& v);
void writeDate(const void* member, Json& out);
void readLocalDate(void* member, const Json& v);
void readDateList(void* member, const Json& v);
void writeDateList(const void* member, Json& out);
void readNumberList(void* member, const Json& v);
void writeNumberList(const void* member, Json& out);
void readDecimal(void* member, const Json& v);
void writeDecimal(const void* member, Json& out);

// A list of records, or one record read as a list of that one.
template <class T> void readOneOrList(void* member, const Json& v) {
    if (!v.is_object()) return readListMember<T>(member, v);
    std::vector<T> one;
    one.push_back(readNested<T>(v, {}));
    *static_cast<std::vector<T>*>(member) = std::move(one);
}

// A list of records, or a text read as one entry holding it in `Text`.
template <class E, std::optional<std::string> E::*Text> void readTextOrRecords(void* member, const Json& v) {
    if (!v.is_string()) return readListMember<E>(member, v);
    std::vector<E> one(1);
    one.front().*Text = v.get<std::string>();
    *static_cast<std::vector<E>*>(member) = std::move(one);
}

template <class T> inline constexpr MemberCodec recordCodec{&readRecordMember<T>, &writeRecordMember<T>};
template <class T> inline constexpr MemberCodec listCodec{&readListMember<T>, &writeListMember<T>};
inline constexpr MemberCodec textListCodec{&readTextList, &writeTextList};
template <class T> inline constexpr MemberCodec oneOrListCodec{&readOneOrList<T>, &writeListMember<T>};
template <class E, std::optional<std::string> E::*Text>
inline constexpr MemberCodec textOrRecordsCodec{&readTextOrRecords<E, Text>, &writeListMember<E>};
inline constexpr MemberCodec periodTextCodec{&readPeriodText, schema_detail::memberCodec<std::optional<std::string>>.write};
inline constexpr MemberCodec textOrLinesCodec{&readTextOrLines, schema_detail::memberCodec<std::optional<std::string>>.write};
inline constexpr MemberCodec textOrWordsCodec{&readTextOrWords, schema_detail::memberCodec<std::optional<std::string>>.write};
inline constexpr MemberCodec dateCodec{&readDate, &writeDate};
inline constexpr MemberCodec localDateCodec{&readLocalDate, &writeDate};
inline constexpr MemberCodec dateListCodec{&readDateList, &writeDateList};
inline constexpr MemberCodec numberListCodec{&readNumberList, &writeNumberList};
inline constexpr MemberCodec decimalCodec{&readDecimal, &writeDecimal};

template <class M> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};
template <class M> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {
    using Value = T;
};

// The codec of a FHIR member type; none for text and flags, which the table's own are.
template <class M> constexpr const MemberCodec* codecOf() {
    if constexpr (std::is_same_v<M, std::optional<std::string>> || std::is_same_v<M, std::optional<bool>>) {
        return &schema_detail::memberCodec<M>;
    } else if constexpr (std::is_same_v<M, std::optional<DateTime>>) {
        return &dateCodec;
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        return &textListCodec;
    } else if constexpr (std::is_same_v<M, std::vector<DateTime>>) {
        return &dateListCodec;
    } else if constexpr (IsVector<M>::value) {
        return &listCodec<typename IsVector<M>::Value>;
    } else if constexpr (IsOptional<M>::value) {
        static_assert(JsonRecord<typename IsOptional<M>::Value>, "a FHIR field is text, flag, date, record or list");
        return &recordCodec<typename IsOptional<M>::Value>;
    } else {
        static_assert(!sizeof(M), "a FHIR field is text, flag, date, record or list");
    }
}

// Reads as M and keeps nothing.
template <class M> void checkAs(void*, const Json& v) {
    M scratch{};
    codecOf<M>()->read(&scratch, v);
}
template <class M> inline constexpr MemberCodec checkCodec{&checkAs<M>, nullptr};

enum class TextJoin { lines, words };

// The FHIR face of a record's field table.
template <class R> class Table {
public:
    explicit Table(Schema<R>& s) : s_(s) {}

    // A key read and written by the member's FHIR kind (numbers: `number`).
    template <class M, class Owner> Table& field(const char* key, M Owner::*member) {
        s_.codec(key, codecOf<M>(), member);
        return *this;
    }
    // One text that an R4 server sends as a list of texts: the entries joined by ", " (lines of
    // an address) or " " (words: a name's prefixes).
    template <class Owner> Table& textOrList(const char* key, std::optional<std::string> Owner::*member, TextJoin join) {
        s_.codec(key, join == TextJoin::lines ? &textOrLinesCodec : &textOrWordsCodec, member);
        return *this;
    }
    // A text that an R4 server sends as a Period object: its start and end joined by "/".
    template <class Owner> Table& periodText(const char* key, std::optional<std::string> Owner::*member) {
        s_.codec(key, &periodTextCodec, member);
        return *this;
    }
    // A list that an R4 server sends as one value: that value is the list's one entry.
    template <class T, class Owner> Table& oneOrList(const char* key, std::vector<T> Owner::*member) {
        s_.codec(key, &oneOrListCodec<T>, member);
        return *this;
    }
    // A list of records that an R4 server sends as one text: one entry holding it in `Text`.
    template <auto Text, class E, class Owner> Table& textOrRecords(const char* key, std::vector<E> Owner::*member) {
        s_.codec(key, &textOrRecordsCodec<E, Text>, member);
        return *this;
    }
    // The key already in the table read from the first of `keys` that holds a value.
    Table& readFrom(const char* key, std::vector<std::string> keys) {
        s_.readFrom(key, std::move(keys));
        return *this;
    }
    // A number kept as sent: an integer stays an integer, a decimal a decimal.
    template <class Owner> Table& number(const char* key, std::optional<Json> Owner::*member) {
        s_.number(key, member);
        return *this;
    }
    // Numbers kept as sent; every entry must be a number.
    template <class Owner> Table& numbers(const char* key, std::vector<Json> Owner::*member) {
        s_.codec(key, &numberListCodec, member);
        return *this;
    }
    // A date-time turned into local time once parsed; written without a zone.
    template <class Owner> Table& localTime(const char* key, std::optional<DateTime> Owner::*member) {
        s_.codec(key, &localDateCodec, member);
        return *this;
    }
    // A required decimal: a JSON number, or text holding one (blanks around allowed); missing,
    // null, a flag or other text fail the record. Written as a JSON real.
    template <class Owner> Table& decimal(const char* key, std::optional<Money> Owner::*member) {
        s_.codec(key, &decimalCodec, member);
        s_.fieldFor(key)->onMissing = [key](R&) {
            throw RecordReadError(R::kRecordName, key, "decimal number", "nothing");
        };
        return *this;
    }
    // Read by the member's FHIR kind and kept, never written.
    template <class M, class Owner> Table& readOnly(const char* key, M Owner::*member) {
        s_.codec(key, codecOf<M>(), member);
        s_.fieldFor(key)->write = nullptr;
        return *this;
    }
    // Read and type-checked as M, neither kept nor written.
    template <class M> Table& checked(const char* key) {
        s_.checked(key, &checkCodec<M>);
        return *this;
    }
    // The record's id, from "_id" when that holds a value, else "id"; not written.
    template <class Owner> Table& idReadOnly(std::optional<std::string> Owner::*member) {
        s_.readOnly("id", member).readFrom("id", {"_id", "id"});
        return *this;
    }

    // The keys of FhirBase, read here (after the record's own keys, as every resource reads
    // them): "_id" else "id", the checked meta, narrative and extensions, "identifier", "status"
    // and the checked "external" and "externalCompanyInfo". Their entries write nothing: a
    // record writes the base fields it sends with writeBase.
    Table& readBase() {
        static_assert(std::is_base_of_v<FhirBase, R>);
        baseRead("FhirBase.id", {"_id", "id"}, codecOf<std::optional<std::string>>(), &FhirBase::id);
        baseCheck<std::optional<FhirBaseMeta>>("meta");
        baseCheck<std::optional<std::string>>("implicitRules");
        baseCheck<std::optional<std::string>>("language");
        baseCheck<std::optional<FhirBaseText>>("text");
        baseCheck<std::vector<Contained>>("contained");
        baseCheck<std::vector<Contained>>("extension");
        baseCheck<std::vector<Contained>>("modifierExtension");
        baseRead("FhirBase.identifier", {"identifier"}, codecOf<std::vector<FhirBaseIdentifier>>(),
                 &FhirBase::identifier);
        baseRead("FhirBase.status", {"status"}, codecOf<std::optional<std::string>>(), &FhirBase::status);
        baseCheck<std::optional<bool>>("external");
        baseCheck<std::optional<std::string>>("externalCompanyInfo");
        return *this;
    }
    // A base field written under its key where this entry stands; read by readBase.
    template <class M> Table& writeBase(const char* key, M FhirBase::*member) {
        s_.codec(key, codecOf<M>(), member, false);
        return *this;
    }
    // A text computed at each writing, never read: the `text` of each entry of the list, in list
    // order, joined by ", "; an entry without one stands as the empty text.
    template <class E, class Owner>
    Table& group(const char* key, std::vector<E> Owner::*list, std::optional<std::string> E::*text) {
        s_.derived(key, [list, text](const R& r) { return Json(joinedTexts(r.*list, text)); });
        return *this;
    }

    Schema<R>& schema() { return s_; }

private:
    template <class M>
    void baseRead(const char* entry, std::vector<std::string> keys, const MemberCodec* codec, M FhirBase::*member) {
        s_.codec(entry, codec, member);
        s_.fieldFor(entry)->write = nullptr;
        s_.readFrom(entry, std::move(keys));
    }
    template <class M> void baseCheck(const char* key) {
        const std::string entry = std::string("FhirBase.") + key;
        s_.checked(entry.c_str(), &checkCodec<M>).readFrom(entry.c_str(), {key});
    }

    Schema<R>& s_;
};

} // namespace his::fhir
