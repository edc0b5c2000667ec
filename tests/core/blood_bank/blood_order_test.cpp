// Blood orders: the record's map in key order with its derived names, the status colours of the
// list, the list's holder against the stub (server paging, create, update and cancellation, a
// refusal that changes nothing) and the order form's state.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/json.h"
#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_order_form.h"
#include "core/blood_bank/blood_order_provider.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "support/record_keys.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_order_test {

// Checks blood orders from the record through the list holder to the form. One stored order feeds
// the tests: it is parsed into a record, served as the single row of the search reply and handed
// to the form for an edit. Changes travel from the form's build() into a holder coroutine and on
// to the stub server, whose recorded request bodies are then compared. The fixture registers
// accepting replies first, and a test that needs another answer registers the same route again
// before it makes the call. The holder's reloadRequested signal is counted to tell whether the
// list would load again.
constexpr const char* kOrders = "/main/divaveduv/bloodOrder/search";
constexpr const char* kCreate = "/main/divaveduv/bloodOrder/";
// The patient id appears twice in different kinds: the number 112 in patientId and the text "112"
// in the nested patient. The dates carry no milliseconds, while the written map adds them, so the
// tests compare with stored().toJson() and not with this text.
constexpr const char* kStoredOrder = R"({"id":"o7","voided":false,"uuid":"u-7","orderDate":"2026-12-18T09:30:00",
    "patientId":112,"department":"41","hospital":"Central","emrNo":"E-5","weight":"450","diagnosisCode":"D50",
    "requiredOn":"2026-12-21T08:00:00","practitionerId":31,"status":"SENT_TOLAB","cancelReason":null,
    "practitioner":{"id":"31","firstName":"Dorj","lastName":"Bat"},
    "patient":{"id":"112","name":[{"firstName":"Saraa","lastName":"Bold"}],"gender":"FEMALE"}})";

// Parses afresh on each call, so a test can change its copy without touching what later calls
// return.
BloodOrder stored() { return BloodOrder::fromJson(Json::parse(kStoredOrder)); }

TEST(BloodOrderRecord, WritesItsTwentyFiveKeysInOrderAndReadsItsOwnMapBack) {
    const BloodOrder order = stored();
    // The reply has no patientFirstName key; both names are derived from the entry in the nested
    // patient's name list.
    EXPECT_EQ(order.patientFirstName(), "Saraa");
    EXPECT_EQ(order.patientLastName(), "Bold");
    EXPECT_EQ(order.statusCode(), BloodOrderStatus::SentToLab);
    const Json map = order.toJson();
    // Fifteen keys of the order follow the audit keys, which makes ten audit keys in a map of 25.
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(test::keysOf(map),
              test::auditKeysThen({"orderDate", "patientId", "department", "hospital", "emrNo", "weight", "diagnosisCode",
                                   "requiredOn", "practitionerId", "status", "cancelReason", "practitioner", "patient",
                                   "patientFirstName", "patientLastName"}));
    EXPECT_EQ(map["patientId"], 112) << "the server's ids go back as integers";
    EXPECT_EQ(map["practitionerId"], 31);
    // Writing normalises the date: the stored 09:30:00 goes out as 09:30:00.000.
    EXPECT_EQ(map["orderDate"], "2026-12-18T09:30:00.000");
    EXPECT_EQ(map["patient"]["id"], "112");
    EXPECT_EQ(map["patientFirstName"], "Saraa");
    // An absent value is written as null; its key is not left out.
    EXPECT_EQ(map["cancelReason"], nullptr);
    // The first pass already added the milliseconds and the derived names, so a second pass must
    // change nothing. That is why the map is compared with itself and not with the stored text.
    EXPECT_EQ(BloodOrder::fromJson(map).toJson(), map);
}

TEST(BloodOrderRecord, WithoutAPatientOrANameEntryBothNamesAreEmptyAndTextIdsStayText) {
    // Only three keys come in, yet all 25 go out; the derived names become empty text while the
    // missing patient becomes null.
    const BloodOrder bare = BloodOrder::fromJson(Json::parse(R"({"id":"o1","voided":false,"patientId":"pat-001"})"));
    const Json map = bare.toJson();
    EXPECT_EQ(map.size(), 25u);
    EXPECT_EQ(map["patientFirstName"], "");
    EXPECT_EQ(map["patientLastName"], "");
    EXPECT_EQ(map["patient"], nullptr);
    EXPECT_EQ(map["practitionerId"], nullptr);
    EXPECT_EQ(map["patientId"], "pat-001") << "an id that is no number is sent as it came";
    // A patient with an empty name list is a case apart from no patient: there is a record to look
    // into but no first entry to read.
    const BloodOrder noName = BloodOrder::fromJson(Json::parse(R"({"id":"o1","patient":{"id":"p1","name":[]}})"));
    EXPECT_EQ(noName.toJson()["patientFirstName"], "");
    // A bad date costs only that field; the read itself does not fail.
    EXPECT_EQ(BloodOrder::fromJson(Json::parse(R"({"id":"o1","orderDate":"soon"})")).orderDate, std::nullopt)
        << "an unreadable date gives none";
}

TEST(BloodOrderRecord, ReferenceIdsAreIntegersOnlyForTextsOfDigits) {
    // Only plain digits turn into a number, so "007" is sent as 7 and loses its zeros, while "-3"
    // stays text because of its sign. An empty text stays an empty text, and only a missing id
    // becomes null.
    const struct {
        std::optional<std::string> id;
        Json sent;
    } cases[] = {{"42", Json(42)}, {"007", Json(7)}, {"pat-001", Json("pat-001")}, {"-3", Json("-3")},
                 {"", Json("")},   {std::nullopt, Json()}};
    for (const auto& c : cases) EXPECT_EQ(bloodBankReferenceJson(c.id), c.sent) << c.id.value_or("(none)");
}

TEST(BloodOrderRecord, TheStatusColumnColoursEachKnownStatusAndLeavesTheRestUncoloured) {
    BloodOrderProvider holder;
    // The column pointer found below points into this meta's columns, so the meta has to stay
    // alive for the whole test.
    const auto meta = holder.gridMeta();
    const AppTableColumnMeta* status = findColumnByKey(meta->columns, "status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, EnumTableColumnType::status);
    // Statuses share colours in pairs, such as MATCHED with IN_MATCHED. CANCELLED is a status the
    // holder itself writes, yet it has no colour, just like the unknown LOST and the empty code.
    const struct {
        const char* code;
        std::optional<Argb> color;
    } cases[] = {{"ORDERED", material::kBlue},    {"SENT_TOLAB", material::kBlue}, {"MATCHED", 0xFF4262D5u},
                 {"IN_MATCHED", 0xFF4262D5u},     {"DELIVERED", 0xFF15757Fu},      {"TRANSFUSED", 0xFF15757Fu},
                 {"RETURNED", material::kRed},    {"CANCELLED", std::nullopt},     {"LOST", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(colorOfLowered(status->colors, QString::fromLatin1(c.code)), c.color) << c.code;
}

// Gives each test a stub that accepts searches, creations and updates of order o7, so a test
// states only the replies that differ.
class BloodOrderListTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // An empty map means that no department name is found unless a test registers a reply with
        // names.
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // The total of 23 differs on purpose from the single row, so a total counted from the rows
        // would be noticed.
        stub->on("POST", kOrders, StubReply::json(std::string(R"({"data":[)") + kStoredOrder +
                                                  R"(],"totalCount":23,"totalPage":3})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"o9","voided":false})"));
        stub->on("PUT", "/main/divaveduv/bloodOrder/o7", StubReply::json(R"({"id":"o7","voided":false})"));
    }
    // Returns the parsed bodies of the calls to one route, oldest first: its size is the number of
    // calls and back() is the latest one.
    std::vector<Json> sent(const char* method, const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    test::RecordingNotifier notes;
};

TEST_F(BloodOrderListTest, TheOrdersPageFromTheServerTenAtATimeWithTheirDepartmentsNamed) {
    // Replaces the fixture's empty reply, and has to do so before the table exists, because the
    // table starts its first load without being asked.
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"organizations":{"41":{"id":"41","name":"Surgery"}}})"));
    BloodOrderProvider holder;
    AppTableProvider table(holder.gridMeta());
    // Both conditions are needed: the table may not be loading yet when the wait begins, and the
    // request is recorded before its reply has reached the rows.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kOrders).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_order_list");
    EXPECT_EQ(table.meta().columns.size(), 14u);
    EXPECT_EQ(sent("POST", kOrders)[0]["range"], Json::parse(R"({"count":10,"page":0})"));
    EXPECT_EQ(table.totalCount(), 23) << "no cut at the first sixteen";
    ASSERT_EQ(table.rows().size(), 1u);
    EXPECT_EQ(findColumnByKey(table.meta().columns, "patientFirstName")->valueOf(table.rows()[0]), "Saraa");
    // The slash in the key leads into the nested practitioner. The expected text comes from
    // fullName(), so this test does not fix the order of the names.
    EXPECT_EQ(findColumnByKey(table.meta().columns, "practitioner/fullName")->valueOf(table.rows()[0]),
              stored().practitioner->fullName());
    EXPECT_EQ(findColumnByKey(table.meta().columns, "department")->valueOf(table.rows()[0]), "Surgery");
    // A freshly parsed order gets the name too, so the holder finds it by the department id and
    // not by the row it loaded.
    EXPECT_EQ(holder.departmentName(stored()), "Surgery");
    BloodOrder named = stored();
    named.department = "Ward 3";
    EXPECT_EQ(holder.departmentName(named), "Ward 3") << "a name stored before shows as it is";
    // The name is passed in for display only; the form's state keeps the id, which is what build()
    // sends.
    BloodOrderDetailsProvider form(stored(), DialogType::edit, holder.departmentName(stored()));
    EXPECT_EQ(form.departmentName(), "Surgery");
    EXPECT_EQ(form.state().value(BloodOrderDetailsProvider::department), "41") << "the id is kept";

    // Pages count from zero, so page 2 is the last one: 23 orders at ten a page fill pages 0, 1
    // and 2.
    table.onChangePage(2);
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kOrders).size() == 2; }, 5000));
    EXPECT_EQ(sent("POST", kOrders).back()["range"], Json::parse(R"({"count":10,"page":2})"));
    std::size_t organizationLookups = 0;
    // Other lookups may use the same route, so only bodies asking for exactly department 41 are
    // counted; a body without the key yields null and does not match.
    for (const Json& body : sent("POST", "/main/app/entity-map"))
        if (body.value("organizationIds", Json()) == Json::parse(R"(["41"])")) ++organizationLookups;
    EXPECT_EQ(organizationLookups, 1u) << "a known name is not asked again";
}

TEST_F(BloodOrderListTest, ACreatedOrderIsSentAsOrderedWithAnEmptyIdAndTheListLoadsAgain) {
    BloodOrderProvider holder;
    int reloads = 0;
    // No table is attached here, so the signal alone stands for the list loading again.
    QObject::connect(&holder, &BloodOrderProvider::reloadRequested, [&] { ++reloads; });
    BloodOrderDetailsProvider form(std::nullopt, DialogType::create);
    // Picked entries arrive as JSON text and typed fields as plain text. The patient's id is a
    // text and the doctor's a number, yet both are sent as integers.
    form.onChangePatientValues({{BloodOrderDetailsProvider::patient, R"({"id":"112","fullName":"Bold Saraa"})"},
                                {BloodOrderDetailsProvider::doctor, R"({"id":31})"},
                                {BloodOrderDetailsProvider::department, R"({"id":"41","name":"Surgery"})"},
                                {BloodOrderDetailsProvider::diagnosisCode, "D50"},
                                {BloodOrderDetailsProvider::emrNo, "E-9"},
                                {BloodOrderDetailsProvider::volume, "350"}});
    ASSERT_TRUE(form.validate());
    EXPECT_EQ(form.departmentName(), "Surgery");
    EXPECT_TRUE(QCoro::waitFor(holder.createBloodOrder(form.build())));
    const auto posted = sent("POST", kCreate);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["status"], "ORDERED");
    EXPECT_EQ(posted[0]["id"], "");
    EXPECT_EQ(posted[0]["patientId"], 112);
    EXPECT_EQ(posted[0]["practitionerId"], 31);
    EXPECT_EQ(posted[0]["department"], "41") << "the organisation's id";
    EXPECT_EQ(posted[0]["diagnosisCode"], "D50");
    EXPECT_EQ(posted[0]["emrNo"], "E-9");
    // The form's volume field is sent under the key weight, and as text.
    EXPECT_EQ(posted[0]["weight"], "350");
    // The form sets no order date of its own; the key still goes out, as null.
    EXPECT_EQ(posted[0]["orderDate"], nullptr);
    EXPECT_EQ(posted[0].size(), 25u);
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodOrderListTest, AnUntouchedEditPutsTheStoredOrderUnderItsId) {
    BloodOrderProvider holder;
    // Without a department name as third argument the form falls back to the stored value, here
    // the id 41.
    BloodOrderDetailsProvider form(stored(), DialogType::edit);
    EXPECT_EQ(form.patientName(), QString::fromStdString(stored().patient->fullName()));
    EXPECT_EQ(form.doctorName(), QString::fromStdString(stored().practitioner->fullName()));
    EXPECT_EQ(form.departmentName(), "41");
    ASSERT_TRUE(form.validate());
    EXPECT_TRUE(QCoro::waitFor(holder.updateBloodOrder(QStringLiteral("o7"), form.build())));
    const auto puts = sent("PUT", "/main/divaveduv/bloodOrder/o7");
    ASSERT_EQ(puts.size(), 1u);
    // The form shows only part of the record, so the fields it does not show must come from the
    // order it was opened with.
    EXPECT_EQ(puts[0], stored().toJson()) << "every key as loaded, the status and dates included";
    EXPECT_EQ(puts[0]["id"], "o7");
    EXPECT_EQ(puts[0]["status"], "SENT_TOLAB");
    EXPECT_EQ(puts[0]["hospital"], "Central");
    EXPECT_EQ(puts[0]["requiredOn"], "2026-12-21T08:00:00.000");
}

TEST_F(BloodOrderListTest, AnotherPatientInAnEditDropsTheNestedOneAndAClearedChoiceFailsTheForm) {
    BloodOrderDetailsProvider form(stored(), DialogType::edit);
    // The pick replaces patient 112. Keeping the nested record would send one patient's id
    // together with another's details, so build() drops it.
    form.onChangePatientValues({{BloodOrderDetailsProvider::patient, R"({"id":"pat-004"})"}});
    const BloodOrder changed = form.build();
    EXPECT_EQ(changed.patientId, "pat-004");
    EXPECT_FALSE(changed.patient);
    EXPECT_TRUE(changed.practitioner) << "the doctor did not change";
    // Empty text is how a choice is cleared, and validate() then treats the doctor as missing.
    form.onChangePatientValues({{BloodOrderDetailsProvider::doctor, ""}});
    EXPECT_FALSE(form.validate());
    BloodOrderDetailsProvider blank(std::nullopt, DialogType::create);
    EXPECT_FALSE(blank.validate());
    // The department text is no picked entry and so carries no id; having some text in the field
    // is not enough.
    blank.onChangePatientValues({{BloodOrderDetailsProvider::patient, R"({"id":"1"})"},
                                 {BloodOrderDetailsProvider::doctor, R"({"id":"2"})"},
                                 {BloodOrderDetailsProvider::department, "typed but not chosen"}});
    EXPECT_FALSE(blank.validate()) << "a department must be chosen";
}

TEST_F(BloodOrderListTest, ACancellationPutsTheWholeRowAsCancelledWithItsReason) {
    BloodOrderProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodOrderProvider::reloadRequested, [&] { ++reloads; });
    // A null QString as the reason still goes out as an empty text, not as null, and the
    // cancellation is accepted without one.
    EXPECT_TRUE(QCoro::waitFor(holder.cancelBloodOrder(stored(), QString())));
    const auto puts = sent("PUT", "/main/divaveduv/bloodOrder/o7");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["status"], "CANCELLED");
    EXPECT_EQ(puts[0]["cancelReason"], "");
    EXPECT_EQ(puts[0]["patient"]["id"], "112") << "nested records included";
    EXPECT_EQ(puts[0]["id"], "o7");
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodOrderListTest, ARefusedChangeShowsTheServersMessageAndDoesNotReload) {
    // Registering the route again replaces the fixture's accepting reply; the same is done for the
    // creation below.
    stub->on("PUT", "/main/divaveduv/bloodOrder/o7", StubReply::json(R"({"message":"Order already matched"})", 409));
    stub->on("POST", kCreate, StubReply::json(R"({"message":"No such patient"})", 400));
    BloodOrderProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodOrderProvider::reloadRequested, [&] { ++reloads; });
    EXPECT_FALSE(QCoro::waitFor(holder.cancelBloodOrder(stored(), QStringLiteral("duplicate"))));
    // Stops the test here when nothing was reported, since back() on an empty list is undefined.
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().description, "Order already matched");
    EXPECT_FALSE(QCoro::waitFor(holder.createBloodOrder(stored())));
    EXPECT_EQ(notes.entries.back().description, "No such patient");
    // The order itself has the id o7, but the holder goes by the id argument alone. The count
    // below stays at the one PUT of the refused cancellation.
    EXPECT_FALSE(QCoro::waitFor(holder.updateBloodOrder(QString(), stored()))) << "no id, nothing sent";
    EXPECT_EQ(sent("PUT", "/main/divaveduv/bloodOrder/o7").size(), 1u);
    EXPECT_EQ(reloads, 0);
}

} // namespace blood_order_test
