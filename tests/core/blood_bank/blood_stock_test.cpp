// Blood stock: the unit record's keys, the unit dialog's state (codes by position, dates as
// shown, edits that keep the unit's status and links) and the stock list's changes on the stub.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/blood_stock_details_provider.h"
#include "core/blood_bank/blood_stock_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_stock_test {

using F = BloodStockDetailsProvider;

// Checks a blood unit as a record, in its dialog and in the stock list. The form keeps its fields
// as text and its coded choices as positions in the lists fetched by getEnums(); build() turns
// them back into the server's codes and dates, on top of the stored unit in an edit. The holder
// then sends a unit whole, as a new one or as discarded, and asks for a reload only after success.
// Validation and default dates depend on the current time, so the form tests that rely on them fix
// the clock.
constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kSearch = "/main/divaveduv/bloodStock/search";
constexpr const char* kCreate = "/main/divaveduv/bloodStock/";
// The tests refer to these codes by position from zero: component 1 is PLASMA, blood group 2 is
// B_NEGATIVE and Kell group 1 is KELL_POSITIVE.
constexpr const char* kEnumReply = R"({"bloodComponentType":["WHOLE_BLOOD","PLASMA"],
    "bloodGroup":["O_POSITIVE","A_POSITIVE","B_NEGATIVE"],"bloodStockKellGroup":["KELL_NEGATIVE","KELL_POSITIVE"]})";
// The manufactured date has seconds and milliseconds, which the form does not show, so an edit
// that rebuilt the date from its field would be noticed. The status is already DISCARDED, so an
// edit that reset it would be too.
constexpr const char* kStoredUnit = R"({"id":"k4","barCode":"BC-4","barCodeType":"CODE128","componentType":"PLASMA",
    "bloodGroup":"B_NEGATIVE","kellGroup":"KELL_POSITIVE","takeBloodCode":"T-4","sequence":7,"volume":250,"unit":"ml",
    "productionFacility":"Central","hoodCode":3,"manufacturedDate":"2026-12-01T10:15:30.250","expiryDate":"2027-01-10T08:00:00.000",
    "isRecievedFromRequest":true,"addedFrom":"BLOOD_REQUEST","shipmentTemperature":4,"shipmentDate":"2026-12-02T00:00:00.000",
    "bloodOrderId":"o-9","bloodRequestId":"q-3","status":"DISCARDED","manufacturedPersonName":"Tsetseg","storageTemperature":2})";

// The order in which the record writes its keys, with the id near the end instead of in front.
const char* const kKeyOrder[] = {"barCode", "barCodeType", "componentType", "bloodGroup", "kellGroup", "takeBloodCode",
                                 "sequence", "volume", "unit", "productionFacility", "hoodCode", "manufacturedDate",
                                 "expiryDate", "isRecievedFromRequest", "addedFrom", "shipmentTemperature",
                                 "shipmentDate", "bloodOrderId", "bloodRequestId", "status", "id",
                                 "manufacturedPersonName", "storageTemperature"};

BloodStock storedUnit() { return BloodStock::fromJson(Json::parse(kStoredUnit)); }

// Collects the keys in the map's own order, which is the order they were written in, so a
// comparison also notices a moved key.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Fills the typed fields that validate() asks for. The expiry only counts as ahead while the
// test's clock stands before 1 February 2027.
void fillRequired(F& form) {
    form.onChangeForm({{F::barcode, "BC-9"}, {F::takeBloodCode, "T-9"}, {F::serialNo, "12"}, {F::volume, "450"},
                       {F::hoodCode, "5"}, {F::expiry, "2027-02-01 09:30:00.000"}});
}

TEST(BloodStockRecord, WritesItsTwentyThreeKeysInOrderWithTheIdTwentyFirstAndReadsThemBack) {
    // The record's dates are local times, so the zone is fixed for reading and writing alike.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const BloodStock unit = storedUnit();
    const Json map = unit.toJson();
    EXPECT_EQ(keysOf(map), std::vector<std::string>(std::begin(kKeyOrder), std::end(kKeyOrder)));
    EXPECT_EQ(map["id"], "k4");
    EXPECT_EQ(map["manufacturedDate"], "2026-12-01T10:15:30.250");
    // Writing must settle after one pass: reading the written map and writing it again gives the
    // same map.
    EXPECT_EQ(BloodStock::fromJson(map).toJson(), map) << "read back as written";
    EXPECT_EQ(unit.stockStatus(), BloodStockStatus::Discarded);

    // The creation date and uuid are given on purpose: they are not part of this record's map and
    // must not show up among the 23 keys.
    const Json empty = BloodStock::fromJson(Json::parse(R"({"id":"k5","dateCreated":"2026-01-01","uuid":"u"})")).toJson();
    EXPECT_EQ(empty.size(), 23u) << "only the id of the base";
    for (const char* key : kKeyOrder) {
        // The id is the one key that was given a value, so it is left out of the null check.
        if (std::string(key) != "id") {
            EXPECT_TRUE(empty[key].is_null()) << key;
        }
    }
}

TEST(BloodStockRecord, ReadsDatesLenientlyAndRefusesWrongKinds) {
    // Dates are the lenient part: text that is no date reads as none, and the unit is still
    // usable.
    const BloodStock lenient = BloodStock::fromJson(
        Json::parse(R"({"id":"k1","manufacturedDate":"soon","expiryDate":null,"shipmentDate":"not a date"})"));
    EXPECT_FALSE(lenient.manufacturedDate);
    EXPECT_FALSE(lenient.expiryDate);
    EXPECT_FALSE(lenient.shipmentDate);
    EXPECT_FALSE(lenient.storageTemperature);
    // Other kinds are strict: the id is required and must be text, and "7" is not taken for the
    // number 7, unlike the digits in a blood request's patient id.
    for (const char* text : {R"({})", R"({"id":4})", R"({"id":"k","sequence":"7"})", R"({"id":"k","barCode":12})",
                             R"({"id":"k","isRecievedFromRequest":"yes"})"})
        EXPECT_THROW(BloodStock::fromJson(Json::parse(text)), RecordReadError) << text;
}

// Serves the code lists, one stored unit and accepting replies for a creation and for an update of
// unit k4.
class BloodStockTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("GET", kEnums, StubReply::json(kEnumReply));
        // The total of 40 against a single row shows whether the table takes the server's count;
        // at sixteen a page it makes three pages.
        stub->on("POST", kSearch, StubReply::json(std::string(R"({"data":[)") + kStoredUnit + R"(],"totalCount":40,"totalPage":3})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"k9"})"));
        stub->on("PUT", "/main/divaveduv/bloodStock/k4", StubReply::json(R"({"id":"k4"})"));
    }
    // Parses the recorded bodies of one route in the order they were sent; the number of entries
    // is the number of calls.
    std::vector<Json> sent(const char* method, const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    test::RecordingNotifier notes;
};

TEST_F(BloodStockTest, ANewUnitUntouchedSendsTheFirstCodesAsTheServerSpellsThemAndTheDatesAsShown) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The 42 seconds are there to be lost: the field shows 14:05, and the unit must carry
    // 14:05:00.
    ScopedClock clock(DateTime::local(2026, 12, 20, 14, 5, 42));
    F form(DialogType::create, std::nullopt);
    // The choice is a position in a list that has not arrived yet, so there is no code to show
    // until getEnums() has finished.
    EXPECT_EQ(form.stock().value(F::componentType), "") << "no option before the reply";
    QCoro::waitFor(form.getEnums());
    // Once the lists are there an untouched choice stands on the first entry, position "0".
    EXPECT_EQ(form.selected(F::componentType), "0");
    EXPECT_EQ(form.stock().value(F::manufactured), "2026-12-20 14:05");
    EXPECT_EQ(form.stock().value(F::expiry), "") << "no default expiry";
    // Touches none of the coded choices or the manufactured and shipment dates, so the values
    // checked below are the form's defaults.
    fillRequired(form);
    ASSERT_EQ(form.validate().kind, F::Problem::none);
    const Json unit = form.build().toJson();
    EXPECT_EQ(unit["componentType"], "WHOLE_BLOOD");
    EXPECT_EQ(unit["bloodGroup"], "O_POSITIVE");
    EXPECT_EQ(unit["kellGroup"], "KELL_NEGATIVE");
    EXPECT_EQ(unit["status"], "IN_STOCK");
    EXPECT_EQ(unit["id"], "");
    EXPECT_EQ(unit["sequence"], 12);
    EXPECT_EQ(unit["manufacturedDate"], "2026-12-20T14:05:00.000") << "the shown minute";
    EXPECT_EQ(unit["shipmentDate"], "2026-12-20T00:00:00.000") << "the shown day";
    EXPECT_EQ(unit["expiryDate"], "2027-02-01T09:30:00.000");
    EXPECT_TRUE(unit["shipmentTemperature"].is_null());
    EXPECT_TRUE(unit["storageTemperature"].is_null()) << "an empty number field sends null";
    EXPECT_TRUE(unit["addedFrom"].is_null()) << "the opener sets the origin";

    // Positions are turned into codes by build(): "1" gives PLASMA, the second component, and "2"
    // gives B_NEGATIVE, the third group.
    form.onChangeForm({{F::componentType, "1"}, {F::bloodGroup, "2"}, {F::kellGroup, "1"}});
    const BloodStock chosen = form.build();
    EXPECT_EQ(chosen.componentType, "PLASMA");
    EXPECT_EQ(chosen.bloodGroup, "B_NEGATIVE");
    EXPECT_EQ(chosen.kellGroup, "KELL_POSITIVE");
}

TEST_F(BloodStockTest, AnEditOpensOnTheUnitsOwnCodesAndKeepsItsStatusOriginAndLinks) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2026, 12, 20, 14, 5));
    F form(DialogType::edit, storedUnit());
    QCoro::waitFor(form.getEnums());
    // The state gives the unit's code, while selected() gives its position in the loaded list;
    // B_NEGATIVE stands at 2.
    EXPECT_EQ(form.stock().value(F::bloodGroup), "B_NEGATIVE");
    EXPECT_EQ(form.selected(F::bloodGroup), "2");
    EXPECT_EQ(form.selected(F::componentType), "1");
    EXPECT_EQ(form.selected(F::kellGroup), "1");
    EXPECT_NE(int(F::kellGroup), 3) << "id 3 is the engine's gender choice";
    form.onChangeForm({{F::volume, "300"}});
    ASSERT_EQ(form.validate().kind, F::Problem::none);
    const Json sent = form.build().toJson();
    // Only the volume is changed in the expected unit. The manufactured date must keep its
    // 10:15:30.250, so build() may not rebuild an untouched date from the shown minute.
    Json expected = Json::parse(kStoredUnit);
    expected["volume"] = 300;
    EXPECT_EQ(sent, BloodStock::fromJson(expected).toJson()) << "status, origin, links and dates go back as they came";
}

TEST_F(BloodStockTest, RequiredFieldsUnreadableValuesAndThePastExpiryKeepTheFormFromSaving) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2026, 12, 20, 14, 5));
    F form(DialogType::create, std::nullopt);
    EXPECT_EQ(form.validate().kind, F::Problem::incomplete);
    fillRequired(form);
    // Clears one field of an otherwise complete form, so the expiry alone is what makes it
    // incomplete.
    form.onChangeForm({{F::expiry, ""}});
    EXPECT_EQ(form.validate().kind, F::Problem::incomplete) << "expiry is required";
    struct Case {
        int id;
        const char* text;
        F::Problem::Kind kind;
        const char* field;
    };
    // The first row sits on the boundary: an expiry equal to the clock's 14:05 is not after now
    // and is refused. The volume consists of digits but is too large for an integer, so it counts
    // as unreadable, not as missing.
    const Case cases[] = {
        {F::expiry, "2026-12-20 14:05:00.000", F::Problem::expiryNotAfterNow, "Expiry_date"},
        {F::expiry, "2026-12-19 09:00", F::Problem::expiryNotAfterNow, "Expiry_date"},
        {F::expiry, "next week", F::Problem::unreadable, "Expiry_date"},
        {F::volume, "99999999999999999999999", F::Problem::unreadable, "Volume"},
        {F::storageTemperature, "cold", F::Problem::unreadable, "Storage_temperature"},
        {F::manufactured, "yesterday", F::Problem::unreadable, "Manufactured_date"},
    };
    for (const Case& c : cases) {
        // Each case gets a new form with one bad value, so an earlier failure cannot hide a later
        // one.
        F probe(DialogType::create, std::nullopt);
        fillRequired(probe);
        probe.onChangeForm({{c.id, c.text}});
        const F::Problem problem = probe.validate();
        EXPECT_EQ(problem.kind, c.kind) << c.text;
        EXPECT_STREQ(problem.fieldKey, c.field) << c.text;
    }
    // Shipping fields come in through their own change method, yet validate() covers them together
    // with the rest.
    F shipping(DialogType::create, std::nullopt);
    fillRequired(shipping);
    shipping.onChangeShippingForm({{F::shippingTemperature, "warm"}});
    EXPECT_STREQ(shipping.validate().fieldKey, "Shipping_temperature");

    F expired(DialogType::edit, storedUnit());
    // Takes over from the earlier clock. On 1 March 2027 the stored expiry of 10 January has
    // passed, but an untouched date is not held against an edit.
    ScopedClock later(DateTime::local(2027, 3, 1));
    EXPECT_EQ(expired.validate().kind, F::Problem::none) << "an edit may keep the stored expiry";
    // Once changed, the expiry is judged like a new one: 1 February lies before the clock's 1
    // March.
    expired.onChangeForm({{F::expiry, "2027-02-01 09:00:00.000"}});
    EXPECT_EQ(expired.validate().kind, F::Problem::expiryNotAfterNow) << "a new expiry must lie ahead";
}

TEST_F(BloodStockTest, AUnitWithoutStorageTemperatureOrSerialOpensThoseFieldsEmpty) {
    // Missing numbers must open as empty fields; a 0 in the temperature or serial would be saved
    // as a real value.
    F form(DialogType::edit, BloodStock::fromJson(Json::parse(R"({"id":"k2","barCode":"B"})")));
    EXPECT_EQ(form.stock().value(F::storageTemperature), "");
    EXPECT_EQ(form.stock().value(F::serialNo), "");
    EXPECT_EQ(form.stock().value(F::barcode), "B");
}

TEST_F(BloodStockTest, TheListPagesSixteenUnitsFromTheServer) {
    BloodStockProvider holder;
    AppTableProvider table(holder.gridMeta());
    // The table loads by itself once made. The count shows that the request went out, and the
    // loading flag that its reply has been taken in.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kSearch).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_stock_list");
    EXPECT_EQ(table.meta().columns.size(), 12u);
    EXPECT_EQ(sent("POST", kSearch)[0]["range"], Json::parse(R"({"count":16,"page":0})"));
    // The stub delivers one row, so 40 can only come from the reply's totalCount.
    EXPECT_EQ(table.totalCount(), 40) << "every unit is reachable page by page";
    ASSERT_EQ(table.rows().size(), 1u);
    const AppTableColumnMeta* status = findColumnByKey(table.meta().columns, "status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, EnumTableColumnType::status);
}

TEST_F(BloodStockTest, ANewUnitComesFromADonationAndReloadsTheList) {
    BloodStockProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodStockProvider::reloadRequested, [&] { ++reloads; });
    // The origin is left unset, since the holder adds it: a unit created from the stock list
    // counts as a donation, while one booked from a request is marked BLOOD_REQUEST.
    BloodStock unit;
    unit.id = "";
    unit.barCode = "BC-1";
    EXPECT_TRUE(QCoro::waitFor(holder.createBloodStock(unit)));
    ASSERT_EQ(sent("POST", kCreate).size(), 1u);
    EXPECT_EQ(sent("POST", kCreate)[0]["addedFrom"], "BLOOD_DONATION");
    // Fields never set still go out as null keys, so the body has the full 23.
    EXPECT_EQ(sent("POST", kCreate)[0].size(), 23u) << "the body goes whole";
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodStockTest, DiscardSendsTheListedUnitWholeAsDiscardedAndARefusalChangesNothing) {
    BloodStockProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodStockProvider::reloadRequested, [&] { ++reloads; });
    Json listed = Json::parse(kStoredUnit);
    // The stored unit is already discarded; it is put back in stock first so that the change of
    // status can be seen.
    listed["status"] = "IN_STOCK";
    const BloodStock row = BloodStock::fromJson(listed);
    EXPECT_TRUE(QCoro::waitFor(holder.discardBloodStock(row)));
    ASSERT_EQ(sent("PUT", "/main/divaveduv/bloodStock/k4").size(), 1u);
    // Nothing but the status may differ from the listed row, so the expected body is derived from
    // the row itself.
    Json expected = row.toJson();
    expected["status"] = "DISCARDED";
    EXPECT_EQ(sent("PUT", "/main/divaveduv/bloodStock/k4")[0], expected);
    EXPECT_EQ(row.status, "IN_STOCK") << "the listed row changes only with the reload";
    EXPECT_EQ(reloads, 1);

    // The same route now refuses. The holder returns false and passes the server's message on as
    // an error, and the reload count stays at the one from the first discard.
    stub->on("PUT", "/main/divaveduv/bloodStock/k4", StubReply::json(R"({"message":"Unit is cross-matched"})", 409));
    EXPECT_FALSE(QCoro::waitFor(holder.discardBloodStock(row)));
    EXPECT_EQ(reloads, 1) << "no reload after a refusal";
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, "Unit is cross-matched");
}

} // namespace blood_stock_test
