/*
 * Exercises special kinds of schema entry: records that keep their whole source object, form
 * fields filled from one of several keys, lists assembled by a function, and audit rows wrapped
 * around a record. Each type's describe() lists its entries in a Schema, and fromJson and toJson
 * work from that list. Valid input is checked through the members or the written JSON. Bad input
 * must throw RecordReadError naming the record and the key at fault.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/base_audit.h"
#include "core/base/json_record.h"
#include "core/base/schema.h"

using namespace his;

namespace {

// A record kept whole, with two typed keys.
struct KeptNote : JsonRecordBase {
    HIS_RECORD(KeptNote, void)
    std::optional<std::string> note;
    std::optional<Money> fee;
};

// A body read from a form's value map.
struct RelativeForm : BaseBody {
    HIS_RECORD_ROOT(RelativeForm)
    std::optional<std::string> relation;
    // Absent when neither source key holds a value, and then written as null.
    std::optional<std::int64_t> age;
    std::vector<std::string> names;
};

} // namespace

// The typed entries check and expose "note" and "fee", but writing gives back the object held in
// raw. Changing a typed member alone is therefore not a way to change the output.
void KeptNote::describe(Schema<KeptNote>& s) {
    s.keepWhole(&KeptNote::raw).field("note", &KeptNote::note).field("fee", &KeptNote::fee);
}
HIS_RECORD_DEFAULTS(KeptNote)

void RelativeForm::describe(Schema<RelativeForm>& s) {
    using F = RelativeForm;
    // Takes the first value that is not null from "relation|LABEL", "relation" and
    // "relation|CONTROLLER", in that order. Age works alike over the two keys given to readFrom.
    s.formChoice("relation", &F::relation)
        .field("age", &F::age)
        .readFrom("age", {"age", "estimatedAge"})
        .field("names", &F::names)
        .assemble("names", [](F& f, const FormMap& form) {
            // The order of this list fixes the order in names, last name first, whatever order the
            // form has. A missing name is skipped, so the list may hold none, one or two entries.
            for (const char* key : {"lastName", "firstName"})
                if (auto name = form.get<std::string>(key)) f.names.push_back(*name);
        });
}
HIS_RECORD_DEFAULTS(RelativeForm)

namespace {

TEST(FieldKinds, KeptWholeRecordsCheckTheirKeysAndGiveTheObjectBack) {
    const Json in = Json::parse(R"({"z":1,"note":"Өглөө","fee":12500.5,"extra":{"a":[1,2]},"a":null})");
    const auto note = KeptNote::fromJson(in);
    EXPECT_EQ(note.note, "Өглөө");
    // The currency has two decimals, so 12500.5 is 1250050 minor units.
    EXPECT_EQ(note.fee, Money::fromMinorUnits(1250050));
    // Keys unknown to the schema, the nested object and the explicit null all have to survive the
    // round trip.
    EXPECT_EQ(note.toJson().dump(), in.dump());
    // A kept record does not add its unset members as nulls: an empty object stays empty.
    EXPECT_EQ(KeptNote::fromJson(Json::object()).toJson().dump(), "{}");
    // A fee of more decimals than the currency's is kept, and the map given back as it came.
    const Json fourth = Json::parse(R"({"fee":0.0015})");
    EXPECT_EQ(KeptNote::fromJson(fourth).fee, Money::read(Json::parse("0.0015")));
    EXPECT_EQ(KeptNote::fromJson(fourth).toJson().dump(), fourth.dump());

    // A wrong type, a number too large for Money, and input that is no object at all. The last has
    // no key to blame, so the key is empty.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"note":5})", "note"}, {R"({"fee":"12500"})", "fee"}, {R"({"fee":1e300})", "fee"}, {"[]", ""}};
    for (const auto& [json, key] : bad) {
        try {
            (void)KeptNote::fromJson(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "KeptNote") << json;
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

TEST(FieldKinds, FormChoicesTakeTheLabelThenTheValueThenTheTypedText) {
    // A row gives the form and the three values expected in the output. A nullptr becomes a Json
    // null, and names holds the expected array as text.
    struct Case {
        const char* form;
        Json relation;
        Json age;
        const char* names;
    };
    // Null counts as missing, so a null label falls through to the plain value. In the row with
    // "names":["x"] the form's own list is ignored, since the assembling function supplies that
    // member.
    const Case cases[] = {
        {R"({"relation|LABEL":"Эхнэр","relation":"WIFE","relation|CONTROLLER":"эх"})", "Эхнэр", nullptr, "[]"},
        {R"({"relation":"WIFE","relation|CONTROLLER":"эх"})", "WIFE", nullptr, "[]"},
        {R"({"relation|CONTROLLER":"эх"})", "эх", nullptr, "[]"},
        {R"({"relation|LABEL":null,"relation":"WIFE"})", "WIFE", nullptr, "[]"},
        {R"({"age":30,"estimatedAge":31})", nullptr, 30, "[]"},
        {R"({"age":null,"estimatedAge":31})", nullptr, 31, "[]"},
        {R"({"firstName":"Бат","lastName":"Дорж","names":["x"]})", nullptr, nullptr, R"(["Дорж","Бат"])"},
        {"{}", nullptr, nullptr, "[]"},
    };
    for (const auto& c : cases) {
        const Json j = RelativeForm::fromJson(Json::parse(c.form)).toJson();
        EXPECT_EQ(j.dump(), Json({{"relation", c.relation}, {"age", c.age}, {"names", Json::parse(c.names)}}).dump())
            << c.form;
    }
    // A type error names the key the value came from.
    const std::pair<const char*, const char*> bad[] = {{R"({"relation|LABEL":5,"relation":"WIFE"})", "relation|LABEL"},
                                                       {R"({"relation|CONTROLLER":[]})", "relation|CONTROLLER"},
                                                       {R"({"estimatedAge":"31"})", "estimatedAge"},
                                                       {R"({"firstName":1})", "firstName"}};
    // The reported key must be the one in the form, such as "estimatedAge", and not the member's
    // own key "age", so the faulty input can be found.
    for (const auto& [json, key] : bad) {
        try {
            (void)RelativeForm::fromJson(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "RelativeForm") << json;
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

TEST(FieldKinds, AuditRowsOfAnyRecord) {
    // An audit row is an array of the record, the revision data and the action, in that order.
    const auto row = Audit<KeptNote>::fromArray(Json::parse(R"([{"note":"n"},{"id":"r1","timestamp":-1500},"MOD"])"));
    EXPECT_EQ(row.record.note, "n");
    EXPECT_EQ(row.id, "r1");
    // Timestamps are milliseconds since 1970 and may be negative: -1500 becomes -1500000
    // microseconds.
    EXPECT_EQ(row.timestamp.toEpochMicros(), -1500000);
    EXPECT_EQ(row.action, "MOD");
    // The key tells where the row failed: empty for an array of the wrong length, "1" or "2" for
    // an element of the wrong type, or the name of the faulty key inside an element. A fractional
    // timestamp is refused, not rounded.
    const std::pair<const char*, const char*> bad[] = {
        {R"([{},{"timestamp":1}])", ""},           {R"([{},{"id":1,"timestamp":1},"X"])", "id"},
        {R"([{},{"timestamp":1.5},"X"])", "timestamp"}, {R"([{"note":1},{"timestamp":1},"X"])", "note"},
        {R"([{},[],"X"])", "1"},                   {R"([{},{"timestamp":1},null])", "2"}};
    for (const auto& [json, key] : bad) {
        try {
            (void)Audit<KeptNote>::fromArray(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            // An error inside the wrapped record keeps that record's name; faults in the row
            // itself carry the name with "Audit" added.
            EXPECT_EQ(e.record(), std::string(key) == "note" ? "KeptNote" : "KeptNoteAudit") << json;
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

} // namespace
