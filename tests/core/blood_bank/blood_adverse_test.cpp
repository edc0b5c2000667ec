// Transfusion adverse reactions and cross-matching: the records' maps in key order, the reaction
// list against the stub, the reaction form (severity codes from the enum reply, the bed look-up
// chain, the observation table, edits that keep what the form does not show, Clear) and the
// cross-match list and form.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_adverse_details_provider.h"
#include "core/blood_bank/blood_adverse_provider.h"
#include "core/blood_bank/blood_cross_match.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "support/record_keys.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_adverse_test {

using D = BloodAdverseDetailsProvider;

// The stub is set up and queried by method and path. Choosing a patient in the form walks three of
// these in turn: assignments, bed positions, then locations.
constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kAdverse = "/main/divaveduv/bloodAdverse/search";
constexpr const char* kAssignments = "/ipd/bed-patient-assignment-map/search";
constexpr const char* kBedPositions = "/main/bed-location-map/search";
constexpr const char* kLocations = "/main/location/search";
// The order of both lists matters. A severity is picked by its index, so "2" means SEVERE, and the
// observation times give the table's columns: 0 is PRE, 1 is POST and 2 is DURING.
constexpr const char* kEnumReply =
    R"({"bloodAdverse":["MILD","MODERATE","SEVERE"],"EBloodAdverseObservationTime":["PRE","POST","DURING"]})";

// Built to exercise the edges: two observations where the form shows three, a null
// otherObservation, an unknown key "extra", and ids that are numbers at the top level but text
// inside the nested objects.
constexpr const char* kStoredReaction = R"({"id":"a7","voided":false,"uuid":"u-7","patientId":112,
    "transfusionDate":"2026-12-18T00:00:00","status":"MODERATE","practitionerId":31,"organizationId":null,
    "locationId":41,"bedId":4301,"procedurName":"Plasma","extra":"kept?",
    "detail":[{"observationTime":"PRE","pulse":80,"respiratoryRate":16,"bodyTemperature":36,"rigor":0,"chills":1,
               "myalgia":0,"urticaria":0,"otherObservation":null,"bloodPressure":120},
              {"observationTime":"POST","pulse":96,"respiratoryRate":18,"bodyTemperature":38,"rigor":1,"chills":1,
               "myalgia":1,"urticaria":0,"otherObservation":2,"bloodPressure":110}],
    "patient":{"id":"112","name":[{"firstName":"Saraa","lastName":"Bold"}],"bloodGroup":"A_POSITIVE"},
    "location":{"id":"41","name":"Ward 3"},"bed":{"id":"4301","code":"301-1"},
    "practitioner":{"id":"31","firstName":"Dorj","lastName":"Bat"}})";

// Lets replies that would arrive come in.
void settleEvents() { (void)test::waitFor([] { return false; }, 150); }

// Parses afresh on each call, so a test can change one copy through a form and compare it with an
// untouched one.
BloodAdverse stored() { return BloodAdverse::fromJson(Json::parse(kStoredReaction)); }

// Gives the parsed bodies of the matching requests, so tests can both count the calls and look
// inside them. A body that is not JSON makes the parse throw and the test fail.
std::vector<Json> sentTo(const test::StubServer& stub, const char* method, const char* path) {
    std::vector<Json> bodies;
    for (const auto& r : stub.requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
    return bodies;
}

TEST(BloodAdverseRecord, WritesItsTwentyThreeKeysInOrderAndReadsItsOwnMapBack) {
    const BloodAdverse a = stored();
    const Json map = a.toJson();
    // The whole key list is compared, so the unknown "extra" must be gone after reading. Thirteen
    // keys of the record's own follow the shared audit keys.
    EXPECT_EQ(test::keysOf(map),
              test::auditKeysThen({"patientId", "transfusionDate", "status", "practitionerId", "organizationId", "locationId",
                                   "bedId", "procedurName", "detail", "patient", "location", "bed", "practitioner"}));
    EXPECT_EQ(map["patientId"], 112);
    EXPECT_EQ(map["bedId"], 4301);
    EXPECT_EQ(map["locationId"], 41);
    EXPECT_EQ(map["organizationId"], nullptr);
    EXPECT_EQ(map["bed"], Json::parse(R"({"id":"4301","code":"301-1"})")) << "the nested bed is kept as read";
    // Stops here if the size is wrong, because the checks below index into the list.
    ASSERT_EQ(map["detail"].size(), 2u);
    EXPECT_EQ(test::keysOf(map["detail"][0]),
              (std::vector<std::string>{"observationTime", "pulse", "respiratoryRate", "bodyTemperature", "rigor", "chills",
                                        "myalgia", "urticaria", "otherObservation", "bloodPressure"}));
    EXPECT_EQ(map["detail"][0]["otherObservation"], nullptr) << "every key is written, absent as null";
    // The round trip starts from the written map, not from the stored text, because the first read
    // already drops "extra" and fills absent keys with null.
    EXPECT_EQ(BloodAdverse::fromJson(map).toJson(), map);
    // Even a record with nothing but id and voided writes the full set of 23 keys, so the server
    // gets the same shape whatever was filled in.
    const Json bare = BloodAdverse::fromJson(Json::parse(R"({"id":"a1","voided":false})")).toJson();
    EXPECT_EQ(bare.size(), 23u);
    EXPECT_EQ(bare["detail"], Json::array()) << "a missing detail gives an empty list";
}

// Every form test needs the enums and the location search, so those replies are set here.
// Assignment and bed position replies differ from test to test and are set there.
class BloodAdverseFormTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", kEnums, StubReply::json(kEnumReply));
        stub->on("POST", kLocations, StubReply::json(R"({"data":[{"id":"41","name":"Ward 3","voided":false}],"count":1})"));
    }
    // The enum reply arrives later than the call that asks for it, and severities cannot be
    // checked or picked by index before that. A failed ASSERT in a helper leaves just the helper,
    // not the calling test.
    void settle(D& form) {
        ASSERT_TRUE(test::waitFor([&] { return !form.severities().empty(); }, 5000));
    }
    // Fixes "now" at 20 December 2026, 09:30. The default transfusion day and the choice of the
    // current bed assignment both depend on it. As a member it is in place before the test body
    // builds a form.
    const ScopedClock clock{DateTime::local(2026, 12, 20, 9, 30)};
};

TEST_F(BloodAdverseFormTest, ANewReactionStartsAtZeroOnTheFirstSeverityAndTodayAndSendsThreeObservations) {
    D form(std::nullopt, DialogType::create);
    (void)form.getEnums();
    settle(form);
    // Rows are the measured values and columns the observation times.
    for (const auto& row : form.table())
        for (const QString& cell : row) EXPECT_EQ(cell, "0");
    // The state holds the severity's code, while selectedSeverity gives its index as text for the
    // same choice.
    EXPECT_EQ(form.state().value(D::severity), "MILD");
    EXPECT_EQ(form.selectedSeverity(), "0");
    // The clock says 09:30, but a new form takes the day alone and sets it to midnight.
    EXPECT_EQ(form.state().value(D::transfusionDay), "2026-12-20 00:00");
    EXPECT_FALSE(form.validate()) << "no patient, bed or doctor";
    EXPECT_EQ(form.build().toJson()["procedurName"], "") << "an empty procedure goes as \"\", not null";

    // Choices come in as the widgets give them: the doctor as the picked item's JSON text, the
    // severity as an index and the procedure as plain text. The form turns them into
    // practitionerId 31 and status SEVERE below.
    form.onChangeValues({{D::doctor, R"({"id":31,"fullName":"Bat Dorj"})"}, {D::severity, "2"}, {D::procedure, "Plasma"}});
    form.onChangeTableCeil(0, 1, "104");  // Pulse, POST
    form.onChangeTableCeil(2, 2, "");     // BP, DURING emptied
    const Json body = form.build().toJson();
    // A record that does not exist yet goes out with an empty id, not null.
    EXPECT_EQ(body["id"], "");
    EXPECT_EQ(body["status"], "SEVERE");
    EXPECT_EQ(body["practitionerId"], 31);
    EXPECT_EQ(body["procedurName"], "Plasma");
    EXPECT_EQ(body["transfusionDate"], "2026-12-20T00:00:00.000");
    // One observation is sent per column, in column order, even for columns the user left
    // untouched.
    ASSERT_EQ(body["detail"].size(), 3u);
    EXPECT_EQ(body["detail"][0]["observationTime"], "PRE");
    EXPECT_EQ(body["detail"][1]["observationTime"], "POST");
    EXPECT_EQ(body["detail"][2]["observationTime"], "DURING");
    EXPECT_EQ(body["detail"][1]["pulse"], 104);
    // An untouched cell goes out as the number 0, unlike an emptied one, which becomes null below.
    EXPECT_EQ(body["detail"][0]["pulse"], 0);
    EXPECT_EQ(body["detail"][2]["bloodPressure"], nullptr) << "an emptied cell sends null";
}

TEST_F(BloodAdverseFormTest, ChoosingAPatientLooksUpTheCurrentAssignmentThenTheBedPositionThenTheLocation) {
    // Against the fixed clock, b3 starts two days ahead, b2 runs from 18 to 24 December and b1
    // ended on the 5th. The list is newest first, so simply taking the first row would give bed
    // 4999 instead of 4301.
    stub->on("POST", kAssignments, StubReply::json(R"({"data":[
        {"id":"b3","voided":false,"patientId":"112","bedId":"4999","startDatetime":"2026-12-22T10:00:00"},
        {"id":"b2","voided":false,"patientId":"112","bedId":"4301","startDatetime":"2026-12-18T10:00:00","endDateTime":"2026-12-24T10:00:00"},
        {"id":"b1","voided":false,"patientId":"112","bedId":"4100","startDatetime":"2026-12-01T10:00:00","endDateTime":"2026-12-05T10:00:00"}],"count":3})"));
    stub->on("POST", kBedPositions, StubReply::json(R"({"data":[{"id":"m1","voided":false,"locationId":41,"bedId":4301}],"count":1})"));
    D form(std::nullopt, DialogType::create);
    // Setting the patient is the one action here; the three look-ups follow from it without
    // further calls by the test.
    form.onChangeValues({{D::patient, R"({"id":"112","bloodGroup":"A_POSITIVE","name":[{"firstName":"Saraa","lastName":"Bold"}]})"}});
    EXPECT_EQ(form.state().value(D::patient), "112");
    EXPECT_EQ(form.bloodGroup(), "A_POSITIVE");
    // The department name is the last link of the chain. Once it shows, all three requests have
    // been sent and their bodies can be read below.
    ASSERT_TRUE(test::waitFor([&] { return form.departmentName() == "Ward 3"; }, 5000));
    EXPECT_EQ(form.state().value(D::bed), "4301") << "the assignment going on now, not the booking ahead or the one ended";
    EXPECT_EQ(form.state().value(D::department), "41");
    const Json assignment = sentTo(*stub, "POST", kAssignments).at(0);
    EXPECT_EQ(assignment["filter"][0][0]["key"], "patientId");
    // Each id is searched as the searched record holds it: the assignment's patient and the
    // location's id as text, the bed position's bed as a number.
    EXPECT_EQ(assignment["filter"][0][0]["value"], "112");
    EXPECT_EQ(assignment["sort"][0]["name"], "startDatetime");
    EXPECT_EQ(assignment["sort"][0]["ascending"], false);
    const Json position = sentTo(*stub, "POST", kBedPositions).at(0);
    EXPECT_EQ(position["filter"][0][0]["key"], "bedId");
    EXPECT_EQ(position["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(position["filter"][0][0]["value"], 4301);
    // One row is enough, as the look-up needs a single location for the bed.
    EXPECT_EQ(position["range"], Json::parse(R"({"count":1,"page":0})"));
    // The location id comes from the bed position found before, 41 there and "41" here.
    const Json location = sentTo(*stub, "POST", kLocations).at(0);
    EXPECT_EQ(location["filter"][0][0]["key"], "id");
    EXPECT_EQ(location["filter"][0][0]["value"], "41");
}

TEST_F(BloodAdverseFormTest, APatientWithoutABedLeavesBedAndDepartmentEmptyAndAFailedLookUpChangesNothing) {
    stub->on("POST", kAssignments, StubReply::json(R"({"data":[],"count":0})"));
    D form(std::nullopt, DialogType::create);
    // The doctor is filled in as well, so that the missing bed is what keeps the form from
    // validating.
    form.onChangeValues({{D::patient, R"({"id":"113"})"}, {D::doctor, R"({"id":31})"}});
    // An empty reply changes nothing visible that could be waited for. The test therefore waits
    // for the request and then gives the reply time to be handled.
    ASSERT_TRUE(test::waitFor([&] { return sentTo(*stub, "POST", kAssignments).size() == 1; }, 5000));
    settleEvents();
    EXPECT_EQ(form.state().value(D::bed), "");
    EXPECT_FALSE(form.validate()) << "no bed blocks Save";
    // With no assignment there is no bed to search for, so the chain stops after its first step.
    EXPECT_TRUE(stub->requestsTo("POST", kBedPositions).empty());

    test::RecordingNotifier notes;
    // Replaces the earlier reply for this path. The stub's record of requests goes on, so the
    // second form's look-up is request number two.
    stub->on("POST", kAssignments, StubReply::json(R"({"message":"down"})", 500));
    D edit(stored(), DialogType::edit);
    // Waits until the stored department shows, so that the patient is changed on a fully opened
    // form.
    ASSERT_TRUE(test::waitFor([&] { return edit.departmentName() == "Ward 3"; }, 5000));
    edit.onChangeValues({{D::patient, R"({"id":"120"})"}});
    ASSERT_TRUE(test::waitFor([&] { return sentTo(*stub, "POST", kAssignments).size() == 2; }, 5000));
    settleEvents();
    // Bed 4301 belongs to patient 112. If it stayed after the failed look-up, saving would put
    // patient 120 in that bed.
    EXPECT_EQ(edit.state().value(D::bed), "") << "the earlier patient's bed does not stay";
    EXPECT_EQ(edit.state().value(D::patient), "120");
}

TEST_F(BloodAdverseFormTest, AnEditOpensWithZeroInTheMissingColumnAndSavedAtOnceSendsTheSameRecord) {
    D form(stored(), DialogType::edit);
    (void)form.getEnums();
    settle(form);
    // MODERATE is the second of the three severities, hence index 1.
    EXPECT_EQ(form.selectedSeverity(), "1");
    EXPECT_EQ(form.table()[0][0], "80");
    EXPECT_EQ(form.table()[0][1], "96");
    EXPECT_EQ(form.table()[0][2], "0") << "two observations: the third column is 0";
    // Of the PRE values only otherObservation is null in the stored record, so this row is that
    // one.
    EXPECT_EQ(form.table()[8][0], "0") << "an absent value shows 0";
    EXPECT_EQ(form.patientName().isEmpty(), false);
    // Unlike a new form, an opened record already has its patient, bed and doctor, so it can be
    // saved at once.
    EXPECT_TRUE(form.validate());
    const Json before = stored().toJson();
    const Json body = form.build().toJson();
    // Lists the fields an untouched save must return exactly as read, nested objects included. The
    // date and the observations are left out because the form writes them in its own shape, and
    // they are checked below.
    for (const char* key : {"id", "uuid", "patientId", "practitionerId", "bedId", "locationId", "procedurName", "status",
                            "patient", "location", "bed", "practitioner"})
        EXPECT_EQ(body[key], before[key]) << key;
    EXPECT_EQ(body["transfusionDate"], "2026-12-18T00:00:00.000") << "the day's local midnight";
    EXPECT_EQ(body["detail"][1]["pulse"], 96);
    // The stored record had two observations. Saving adds the third, DURING, with the zeros the
    // table showed.
    EXPECT_EQ(body["detail"][2]["pulse"], 0);
    EXPECT_EQ(body["detail"][0]["otherObservation"], 0) << "a shown 0 goes back as 0";

    // Changes one cell and one field first, so that Clear has something to undo in both places.
    form.onChangeTableCeil(0, 0, "120");
    form.onChangeValues({{D::procedure, "Whole blood"}});
    // Read before clearing, because the check is on the step of one and not on a fixed starting
    // value.
    const int key = form.formKey();
    form.clear();
    EXPECT_EQ(form.formKey(), key + 1);
    EXPECT_EQ(form.state().value(D::procedure), "Plasma") << "Clear restores the record's fields";
    // Clear treats the two parts differently. The fields go back to the stored record, but the
    // table does not go back to 80 and 96: the POST pulse, never edited here, turns to 0 as well.
    EXPECT_EQ(form.table()[0][0], "0") << "and zeroes the table";
    EXPECT_EQ(form.table()[0][1], "0");
}

// Sets up replies for the list and its three changes. Create posts to the path that ends in a
// slash, while update and delete put the record's id there.
class BloodAdverseListTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // The list reply wraps the same stored record the form tests use, so cells can be compared
        // with stored().
        stub->on("POST", kAdverse, StubReply::json(std::string(R"({"data":[)") + kStoredReaction + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("POST", "/main/divaveduv/bloodAdverse/", StubReply::json(R"({"id":"a9","voided":false})"));
        stub->on("PUT", "/main/divaveduv/bloodAdverse/a7", StubReply::json(R"({"id":"a7","voided":false})"));
        stub->on("DELETE", "/main/divaveduv/bloodAdverse/a7", StubReply::json("{}"));
    }
    test::RecordingNotifier notes;
};

TEST_F(BloodAdverseListTest, TheListReadsItsColumnsAndEachChangeSendsItsCallAndReloads) {
    // The holder supplies the grid's description and makes the changes, while the table provider
    // loads the rows. They meet in the reload signal connected further down.
    BloodAdverseReactionProvider holder;
    AppTableProvider table(holder.gridMeta());
    // Both conditions are needed: a table that has not begun to load is not loading either, so the
    // request count shows that the first load really took place.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && stub->requestsTo("POST", kAdverse).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_adverse_list");
    EXPECT_EQ(table.meta().type, EnumTableType::full);
    ASSERT_EQ(table.rows().size(), 1u);
    // Reads a cell as the grid would, through the column's own valueOf on the first row. The key
    // must exist in the grid, since the found column is used without a check.
    const auto cell = [&](const char* key) { return findColumnByKey(table.meta().columns, key)->valueOf(table.rows()[0]); };
    // A slash in a column key stands for a step into a nested object, here the location's name.
    EXPECT_EQ(cell("location/name"), "Ward 3");
    EXPECT_EQ(cell("patient/fullName"), stored().patient->fullName());
    const AppTableColumnMeta* status = findColumnByKey(table.meta().columns, "status");
    // The status is found whatever the case of its letters in the colour table, and a code without
    // an entry gives no colour rather than a default one.
    EXPECT_EQ(colorOfLowered(status->colors, "SEVERE"), std::optional<Argb>(0xFF15757Fu));
    EXPECT_EQ(colorOfLowered(status->colors, "FATAL"), std::nullopt);
    EXPECT_TRUE(status->labels.label("SEVERE").has_value());

    // The holder just signals that the list is out of date; fetching is up to the listener.
    // Without this connection the search count below would stay at 1.
    QObject::connect(&holder, &BloodAdverseReactionProvider::reloadRequested, &holder, [&] { (void)table.fetchData(); });
    EXPECT_TRUE(QCoro::waitFor(holder.createBloodAdverse(stored())));
    // The record passed in has id "a7", but creating sends an empty id. The update below keeps it.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodAdverse/").at(0).body)["id"], "");
    EXPECT_TRUE(QCoro::waitFor(holder.updateBloodAdverse("a7", stored())));
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/main/divaveduv/bloodAdverse/a7").at(0).body)["id"], "a7");
    EXPECT_TRUE(QCoro::waitFor(holder.deleteAdverse("a7", "")));
    // The reason is sent in the body even when it is empty.
    EXPECT_EQ(Json::parse(stub->requestsTo("DELETE", "/main/divaveduv/bloodAdverse/a7").at(0).body), Json::parse(R"({"reason":""})"));
    // One search on opening plus one after each of the three successful changes makes four.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kAdverse).size() == 4; }, 5000));

    // From here the same update is refused, which shows that the reload depends on the outcome and
    // not on the call.
    stub->on("PUT", "/main/divaveduv/bloodAdverse/a7", StubReply::json(R"({"message":"Locked"})", 409));
    EXPECT_FALSE(QCoro::waitFor(holder.updateBloodAdverse("a7", stored())));
    // Leaves time for a reload to reach the stub. Without the wait the count could still be 4
    // simply because it was read too early.
    settleEvents();
    EXPECT_EQ(stub->requestsTo("POST", kAdverse).size(), 4u) << "a refusal does not reload";
    // The user sees the server's own message, taken from the refused reply.
    EXPECT_EQ(notes.entries.back().description, "Locked");
}

TEST_F(BloodAdverseListTest, CrossMatchStatusesHaveTheirOwnLabelsAndColoursAndTheFormKeepsTheOrder) {
    BloodCrossMatchProvider holder;
    const auto meta = holder.gridMeta();
    EXPECT_EQ(meta->tableKey, "blood_cross_match");
    const AppTableColumnMeta* status = findColumnByKey(meta->columns, "status");
    ASSERT_TRUE(status);
    // The last two codes expect neither label nor colour: the grid gives those to the two match
    // results and leaves the order's other stages plain.
    const struct {
        const char* code;
        std::optional<QString> label;
        std::optional<Argb> color;
    } cases[] = {{"COMPATIBLE", QStringLiteral("Compatible"), material::kGreen},
                 {"INCOMPATIBLE", QStringLiteral("Incompatible"), material::kRed},
                 {"ORDERED", std::nullopt, std::nullopt},
                 {"CANCELLED", std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(status->labels.label(c.code).has_value(), c.label.has_value()) << c.code;
        EXPECT_EQ(colorOfLowered(status->colors, QString::fromLatin1(c.code)), c.color) << c.code;
    }

    // The order carries fields the cross-match form does not show, such as weight and
    // diagnosisCode, so the save below can prove that they survive.
    const BloodOrder order = BloodOrder::fromJson(Json::parse(R"({"id":"o7","voided":false,"patientId":112,
        "department":"41","emrNo":"E-5","weight":"450","diagnosisCode":"D50","practitionerId":31,"status":"SENT_TOLAB",
        "patient":{"id":"112","rdNumber":"УБ90010101","bloodGroup":"O_POSITIVE"}})"));
    BloodCrossMatchDialogProvider form(order, DialogType::edit);
    EXPECT_EQ(form.nationalId(), "УБ90010101");
    // The patient is already known from the order, so the blood unit is what still has to be
    // chosen.
    EXPECT_FALSE(form.validate()) << "no unit chosen";
    // The shown texts follow the picked item at once: its rdNumber becomes the national id and its
    // blood group replaces the order's.
    form.onChangePatientValues({{BloodCrossMatchDialogProvider::patient, R"({"id":"140","rdNumber":"ИО09321701","bloodGroup":"B_NEGATIVE"})"}});
    EXPECT_EQ(form.nationalId(), "ИО09321701");
    EXPECT_EQ(form.bloodGroup(), "B_NEGATIVE");
    form.onChangePatientValues({{BloodCrossMatchDialogProvider::bloodBag, R"({"id":"k1","barCode":"BB-1","componentType":"PLASMA"})"}});
    EXPECT_TRUE(form.validate());
    const Json body = form.build().toJson();
    // The order keeps its id although its patient changed, and the picked patient's id, text
    // "140", is sent as the number 140.
    EXPECT_EQ(body["id"], "o7");
    EXPECT_EQ(body["patientId"], 140);
    // The nested object still describes patient 112 and would contradict patientId 140 if it were
    // sent.
    EXPECT_EQ(body["patient"], nullptr) << "another patient: the nested one goes";
    // Compared with the order itself, so whatever was read for these fields must go back
    // unchanged.
    for (const char* key : {"department", "emrNo", "weight", "diagnosisCode", "practitionerId", "status"})
        EXPECT_EQ(body[key], order.toJson()[key]) << key;
    // An empty value is how the picker reports that the choice was removed.
    form.onChangePatientValues({{BloodCrossMatchDialogProvider::patient, ""}});
    EXPECT_EQ(form.nationalId(), "") << "a cleared patient empties the shown texts";

    stub->on("POST", "/main/divaveduv/bloodStock/search",
             StubReply::json(R"({"data":[{"id":"k1","barCode":"BB-1","componentType":"PLASMA","bloodGroup":"A_POSITIVE"}],"count":1})"));
    // The unit search belongs to the class, not to one form, so it needs no open dialog. Waiting
    // on it runs the event loop until the stub's reply has been turned into options.
    const auto units = QCoro::waitFor(BloodCrossMatchDialogProvider::searchBloodBag("BB"));
    ASSERT_EQ(units.size(), 1u);
    // The bar code leads the label, as that is what the user typed to find the unit.
    EXPECT_TRUE(units[0].label.startsWith("BB-1"));
    const Json search = Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodStock/search").at(0).body);
    // Stock status and bar code sit in the same inner filter group, so the typed text is searched
    // together with the IN_STOCK condition.
    EXPECT_EQ(search["filter"][0][0]["key"], "status");
    EXPECT_EQ(search["filter"][0][0]["value"], "IN_STOCK");
    EXPECT_EQ(search["filter"][0][1]["key"], "barCode");
}

} // namespace blood_adverse_test
