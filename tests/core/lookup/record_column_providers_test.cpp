// The holders of the record's side columns against the loopback stub: which reading the
// vital-signs column asks for, the seven observation searches of the history and the rows and
// points made of them, and the walk of the diagnoses column.
#include <algorithm>
#include <map>

#include <QTest>

#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/record_column_providers.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/env.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// The tests cover three holders that request their data when constructed, and the plain functions
// that group observations and grade blood pressure. Settings and stub replies have to be in place
// before a holder is built, because the settings name the reply keys that fill each vital sign. A
// test then waits for the changed signal or for the end of loading, and compares the parsed values
// and the recorded requests. Handing a holder a ready map skips the request.
constexpr const char* kVitalKeys = "VITAL_SIGN_WEIGHT=w:magnitude\nVITAL_SIGN_WEIGHT_UNIT=w|unit\n"
                                   "VITAL_SIGN_PULSE=p|magnitude\n";
constexpr const char* kByPatient = "/encounter/encounter/composition/results-by-patient";
constexpr const char* kByVisit = "/encounter/encounter/composition/results";
constexpr const char* kArchetypeSearch = "/report/tm/archetype-result/search";

// A null date or value leaves that field out, while the unit is written even when empty. The value
// is JSON text, so 72 becomes a number and a quoted word becomes a string.
std::string observation(const char* date, const char* value, const char* unit = "") {
    Json o = Json::object();
    o["resourceType"] = "Observation";
    if (date) o["effectiveDateTime"] = date;
    Json quantity = Json::object();
    if (value) quantity["value"] = parseJsonOrThrow(value);
    quantity["unit"] = unit;
    o["valueQuantity"] = quantity;
    return o.dump();
}

// Before the first item the text is just "[", of size 1, so no comma is added. Two items a and b
// give [a,b], and no items give [].
std::string list(std::initializer_list<std::string> items) {
    std::string out = "[";
    for (const auto& item : items) out += (out.size() > 1 ? "," : "") + item;
    return out + "]";
}

// The text sits under a5, two "value" levels deep. The a1 entry before it holds a plain number, so
// the reader has to move past an entry that has no text.
Json diagnosisResult(const char* archetype, const char* text) {
    return Json{{"archetypeId", archetype},
                {"results", Json::array({Json{{"a1", Json{{"value", 1}}}}, Json{{"a5", Json{{"value", Json{{"value", text}}}}}}})}};
}

// Call this directly after building the holder. It only notices a signal emitted after the
// connection is made, so an earlier one would leave it waiting until the time runs out.
template <class Holder> bool waitChanged(Holder& holder) {
    bool changed = false;
    QObject::connect(&holder, &Holder::changed, [&] { changed = true; });
    return his::test::waitFor([&] { return changed; }, 5000);
}

class RecordColumnProvidersTest : public test::ServerFixture {
protected:
    // The settings are loaded again for each test, so a test that adds a setting starts from the
    // same base as the others.
    void SetUp() override {
        ServerFixture::SetUp();
        useKeys(kVitalKeys);
    }
    // The stub's address is written together with the keys, so that requests still reach the stub
    // after the settings change.
    void useKeys(const std::string& keys) { Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n" + keys); }
    // Expects exactly one request on the path, so a test that loads repeatedly has to clear the
    // recorded ones between loads. It uses EXPECT because ASSERT can't be used in a function that
    // returns a value; with no request it returns a null Json and doesn't read an empty list.
    Json bodyOf(const char* path) const {
        const auto seen = stub->requestsTo("POST", path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? Json() : parseJsonOrThrow(seen.back().body);
    }
    // Each profile gets an answer: those not named in the map reply with an empty list. A test
    // thus lists only the profiles it cares about, and the history can still finish loading.
    void answerProfiles(const std::map<std::string, StubReply>& replies, const std::string& patient = "pa1") {
        for (const auto& profile : vitalSignProfiles()) {
            const auto it = replies.find(profile);
            stub->on("GET", "/report/" + profile + "/patient/" + patient, it == replies.end() ? StubReply::json("[]") : it->second);
        }
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::RecordColumnProvidersTest;

TEST_F(RecordColumnProvidersTest, TheColumnReadsAHandedMapWithoutAsking) {
    // The weight setting is written w:magnitude while the map holds w|magnitude, and the value
    // must still be found.
    PatientVitalSignProvider holder("pa1", Json::parse(R"({"w|magnitude":"72","w|unit":"kg"})"), std::string("v1"));
    ASSERT_TRUE(holder.vitalSign());
    // The text "72" is shown with one decimal, followed by the unit from its own key.
    EXPECT_EQ(holder.vitalSign()->weightFull, "72.0 kg");
    // Pending events are run before counting, so a request sent with a delay would be seen too.
    // The visit id given above must not cause one either.
    test::settle();
    EXPECT_EQ(stub->requestCount(), 0u);

    // Handed data that is not a map gives no reading.
    PatientVitalSignProvider notAMap("pa1", Json::array({1}), std::nullopt);
    EXPECT_FALSE(notAMap.vitalSign());
}

TEST_F(RecordColumnProvidersTest, ThePatientsLastReadingUsesTheTemplateSetting) {
    // The first turn has no template setting and must fall back to the built-in id; the second
    // must use vsX both in the request and when reading the reply.
    for (const std::string& setting : {std::string(), std::string("VITAL_SIGN_ID=vsX\n")}) {
        useKeys(std::string(HIS_LOCAL::kVitalKeys) + setting);
        const std::string templateId = setting.empty() ? kVitalSignTemplateId : "vsX";
        EXPECT_EQ(PatientVitalSignProvider::templateId(), templateId);
        // bodyOf() accepts a single request, so the one from the previous turn has to go.
        stub->clearRequests();
        stub->on("POST", HIS_LOCAL::kByPatient,
                 StubReply::json(R"({")" + templateId + R"(":[{"p|magnitude":"64.9"},{"p|magnitude":"99"}]})"));
        PatientVitalSignProvider holder("pa1", std::nullopt, std::nullopt);
        ASSERT_TRUE(HIS_LOCAL::waitChanged(holder));
        // The decimals are cut and not rounded: 64.9 gives 64.
        EXPECT_EQ(holder.vitalSign()->pulse, "64");  // the first result
        const Json body = bodyOf(HIS_LOCAL::kByPatient);
        EXPECT_EQ(body, Json::parse(R"({"templateIds":[")" + templateId + R"("],"patientId":"pa1"})"));
    }
}

// With a visit id the holder uses the other address and takes the last entry, so 80.2 wins over 60
// and is shown as 80. Without a visit the first entry is taken.
TEST_F(RecordColumnProvidersTest, TheVisitSourceTakesTheVisitsLastComposition) {
    stub->on("POST", HIS_LOCAL::kByVisit,
             StubReply::json(std::string(R"({")") + kVitalSignTemplateId +
                             R"(":[{"p|magnitude":"60"},{"p|magnitude":"80.2"}]})"));
    PatientVitalSignProvider holder("pa1", std::nullopt, std::string("v1"));
    ASSERT_TRUE(HIS_LOCAL::waitChanged(holder));
    EXPECT_EQ(holder.vitalSign()->pulse, "80");
    // The visit id replaces the patient id in the body; the two are not sent together.
    EXPECT_EQ(bodyOf(HIS_LOCAL::kByVisit),
              Json::parse(std::string(R"({"templateIds":[")") + kVitalSignTemplateId + R"("],"encounterId":"v1"})"));

    // A failed reply, an empty list, a null entry or another template leave the column empty.
    for (const auto& reply : std::vector<StubReply>{StubReply::json(R"({"message":"x"})", 500),
                              StubReply::json(std::string(R"({")") + kVitalSignTemplateId + R"(":[]})"),
                              StubReply::json(std::string(R"({")") + kVitalSignTemplateId + R"(":null})"),
                              StubReply::json(std::string(R"({")") + kVitalSignTemplateId + R"(":"x"})"),
                              StubReply::json(R"({"other":[{"p|magnitude":"60"}]})")}) {
        stub->on("POST", HIS_LOCAL::kByVisit, reply);
        PatientVitalSignProvider empty("pa1", std::nullopt, std::string("v1"));
        // The wait is for the replies and not for the changed signal, so this check holds whether
        // or not a useless reply is announced.
        ASSERT_TRUE(waitForReplies());
        test::settle();
        EXPECT_FALSE(empty.vitalSign());
    }
}

// Covers two ways for a reply to come too late: its holder has been destroyed, or newer data has
// been set in the meantime.
TEST_F(RecordColumnProvidersTest, AReplyForAColumnNoLongerShownIsDropped) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    const std::string reply = std::string(R"({")") + kVitalSignTemplateId + R"(":[{"p|magnitude":"60"}]})";
    // Both replies are the same, since only the delay of the first one matters here.
    stub->on("POST", HIS_LOCAL::kByPatient, test::slowFirstReply(reply, reply, calls));
    auto holder = std::make_unique<PatientVitalSignProvider>("pa1", std::nullopt, std::nullopt);
    auto diagnose = std::make_unique<PatientDiagnoseProvider>("pa1", "v1");
    auto history = std::make_unique<PatientVitalSignHistoryProvider>("pa1");
    // The request must have reached the server before the holders go; otherwise there would be no
    // reply on its way to drop.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    holder.reset();
    diagnose.reset();
    history.reset();
    // The replies now arrive with their holders gone. A callback that still used a holder would
    // touch freed memory at this point.
    EXPECT_TRUE(waitForReplies());
    test::settle();

    // A map handed in after a load started wins over the late reply.
    PatientVitalSignProvider overtaken("pa1", std::nullopt, std::nullopt);
    // This runs before events are processed again, so the map is set while the load is still open.
    // The loaded 60 must not replace 99.
    overtaken.setData(Json::parse(R"({"p|magnitude":"99"})"));
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(overtaken.vitalSign()->pulse, "99");
}

TEST_F(RecordColumnProvidersTest, TheHistorySearchesSevenProfilesAndGroupsByTheDateText) {
    using HIS_LOCAL::observation;
    // Four distinct date texts give rows: 08:00:00Z, 08:00:00.000Z, 2025-03-08 and
    // 2025-03-09T10:00:00Z. The observation without a date adds none. The remaining entries cover
    // a repeated text, a word as value, a failed search and a missing value.
    answerProfiles({
        {"HeartRate", StubReply::json(HIS_LOCAL::list({observation("2025-03-07T08:00:00Z", "72", "bpm"),
                                                       observation("2025-03-07T08:00:00Z", "90", "bpm"),
                                                       observation("2025-03-07T08:00:00.000Z", "75", "bpm"),
                                                       observation(nullptr, "1", "bpm")}))},
        {"BodyTemperature", StubReply::json(HIS_LOCAL::list({observation("2025-03-07T08:00:00Z", "37.2", "°C"),
                                                             observation("2025-03-08", "\"warm\"", "°C")}))},
        {"BloodPressure", StubReply::json(HIS_LOCAL::list({observation("2025-03-09T10:00:00Z", "120"),
                                                           observation("not a date", "120")}))},
        {"BodyWeight", StubReply::json(R"({"message":"down"})", 500)},
        {"BMI", StubReply::json(HIS_LOCAL::list({observation("2025-03-08", nullptr, "kg/m2")}))},
    });
    PatientVitalSignHistoryProvider history("pa1");
    // Loading has to be on as soon as the constructor returns, or the wait below could pass before
    // anything was loaded.
    EXPECT_TRUE(history.isLoading());
    ASSERT_TRUE(his::test::waitFor([&] { return !history.isLoading(); }, 5000));

    for (const auto& profile : vitalSignProfiles())
        EXPECT_EQ(stub->requestsTo("GET", "/report/" + profile + "/patient/pa1").size(), 1u) << profile;
    // The four that remain are heart rate, temperature, blood pressure and BMI.
    EXPECT_EQ(history.observations().size(), 4u);  // the failed and the empty searches are left out

    // Rows in the order the texts were first met, whichever profile answered first.
    std::map<std::string, const LcOpenEhrVitalSign*> byDate;
    // The two rows of the same instant share one key here, so the map keeps the later of them. The
    // number of rows is therefore checked on the list and not on the map.
    for (const auto& row : history.rows()) byDate[row.date->toIsoString()] = &row;
    ASSERT_EQ(history.rows().size(), 4u);  // "not a date" gives no row
    const LcOpenEhrVitalSign* first = byDate.at("2025-03-07T08:00:00.000Z");
    // One instant written two ways: two rows of the same time.
    EXPECT_EQ(std::count_if(history.rows().begin(), history.rows().end(),
                            [&](const auto& r) { return *r.date == *first->date; }),
              2);
    // Collects one column over all rows, so the checks count texts and don't depend on a row's
    // position.
    const auto textsOf = [&](const std::string& profileText) {
        std::vector<std::string> out;
        for (const auto& row : history.rows()) out.push_back(profileText == "pulse" ? row.pulse : row.temp);
        return out;
    };
    const auto pulses = textsOf("pulse");
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "72 bpm"), 1);  // the first of the same text wins
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "75 bpm"), 1);
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "90 bpm"), 0);
    const auto temps = textsOf("temp");
    EXPECT_EQ(std::count(temps.begin(), temps.end(), "37.2 °C"), 1);
    EXPECT_EQ(std::count(temps.begin(), temps.end(), "warm °C"), 1);
    for (const auto& row : history.rows()) {
        // The blood pressure observation had the value 120, yet it fills neither the text nor the
        // upper value.
        EXPECT_EQ(row.bpFull, "");
        EXPECT_FALSE(row.bpMax);
        EXPECT_EQ(row.bmi, "");  // an observation without a value gives its date only
    }

    const VitalSignSeries& s = history.series();
    ASSERT_EQ(s.temperature.size(), 2u);
    // The points are sorted before comparing, so the check doesn't depend on which date came
    // first.
    std::vector<double> temperatures{s.temperature[0].y, s.temperature[1].y};
    std::sort(temperatures.begin(), temperatures.end());
    EXPECT_EQ(temperatures, (std::vector<double>{0, 37.2}));  // a word gives 0
    // The heart rate profile feeds both the heart rate and the pulse series. Each has two points,
    // for 72 and 75, because 90 lost to the first value of the same date text.
    EXPECT_EQ(s.heartRate.size(), 2u);
    EXPECT_EQ(s.pulse.size(), 2u);
    EXPECT_TRUE(s.bpMax.empty());
    EXPECT_TRUE(s.bpMin.empty());
    // The weight search failed and the height search was empty; both leave their series without
    // points.
    EXPECT_TRUE(s.weight.empty());
    EXPECT_TRUE(s.height.empty());
    for (const auto& point : s.temperature) EXPECT_TRUE(point.dateValue);
}

TEST_F(RecordColumnProvidersTest, TheHistoryRowsFollowTheOrderTheDatesWereFirstMet) {
    // The grouping is called directly with a fixed order of profiles, so row positions can be
    // checked exactly. Height brings 2 January and then 1 January, blood pressure adds 3 January,
    // and weight joins the existing row of 1 January.
    ProfileObservations observations{
        {"BodyHeight", {Json::parse(HIS_LOCAL::observation("2025-01-02", "170", "cm")),
                        Json::parse(HIS_LOCAL::observation("2025-01-01", "169", "cm"))}},
        {"BloodPressure", {Json::parse(HIS_LOCAL::observation("2025-01-03", "120"))}},
        {"BodyWeight", {Json::parse(HIS_LOCAL::observation("2025-01-01", "70.5", "kg"))}},
    };
    const VitalSignHistory history = readVitalSignHistory(observations);
    ASSERT_EQ(history.rows.size(), 3u);
    EXPECT_EQ(history.rows[0].date->toDateString(), "2025-01-02");
    EXPECT_EQ(history.rows[1].date->toDateString(), "2025-01-01");
    EXPECT_EQ(history.rows[1].weightFull, "70.5 kg");
    // Height and weight of the same date text meet in one row, and a whole number stays without
    // decimals.
    EXPECT_EQ(history.rows[1].heightFull, "169 cm");
    EXPECT_EQ(history.rows[2].date->toDateString(), "2025-01-03");  // blood pressure: a date and nothing else
    EXPECT_EQ(history.rows[2].toJson()["weightFull"], "");
    ASSERT_EQ(history.series.weight.size(), 1u);
    EXPECT_EQ(history.series.weight[0].y, 70.5);
    EXPECT_EQ(history.series.height.size(), 2u);
}

TEST_F(RecordColumnProvidersTest, ProfileAndPatientGoIntoTheAddressEncoded) {
    // The id holds a space and a slash, which would alter the address if sent as they are. The
    // stub is given the plain form because it matches the decoded path.
    answerProfiles({}, "p 1/x");
    PatientVitalSignHistoryProvider history("p 1/x");
    ASSERT_TRUE(his::test::waitFor([&] { return !history.isLoading(); }, 5000));
    for (const auto& profile : vitalSignProfiles())
        EXPECT_EQ(stub->requestsTo("GET", "/report/" + profile + "/patient/p 1/x").size(), 1u) << profile;
    EXPECT_TRUE(history.rows().empty());
}

TEST_F(RecordColumnProvidersTest, TheDiagnosesWalkEndsAtTheDiagnosisArchetype) {
    using Helper::kDiagnosisArchetype;
    using Helper::kOtherDiagnosisArchetype;
    // An empty shown value means the column must stay empty.
    struct Case {
        Json results;
        std::optional<std::string> shown;
    };
    // In the first case the diagnosis archetype comes first and ends the walk. In the second it
    // replaces the text found before it. In the third it has no text, so B00 stays, but it still
    // ends the walk and C00 is not reached. In the last case the archetype is not one of the two.
    const Case cases[] = {
        {Json::array({HIS_LOCAL::diagnosisResult(kDiagnosisArchetype, "A00 - First"),
                      HIS_LOCAL::diagnosisResult(kOtherDiagnosisArchetype, "B00 - Second")}),
         "A00 - First"},
        {Json::array({HIS_LOCAL::diagnosisResult(kOtherDiagnosisArchetype, "B00 - First"),
                      HIS_LOCAL::diagnosisResult(kDiagnosisArchetype, "A00 - Second")}),
         "A00 - Second"},
        {Json::array({HIS_LOCAL::diagnosisResult(kOtherDiagnosisArchetype, "B00 - First"),
                      Json{{"archetypeId", kDiagnosisArchetype}, {"results", Json::array({Json{{"a1", Json{{"value", 1}}}}})}},
                      HIS_LOCAL::diagnosisResult(kOtherDiagnosisArchetype, "C00 - Late")}),
         "B00 - First"},
        {Json::array({HIS_LOCAL::diagnosisResult("elsewhere", "X")}), std::nullopt},
    };
    for (const auto& c : cases) {
        stub->clearRequests();
        stub->on("POST", HIS_LOCAL::kArchetypeSearch, StubReply::json(c.results.dump()));
        PatientDiagnoseProvider holder("pa1", "v1");
        // The signal is expected even when no diagnosis is found, so a view can stop waiting.
        ASSERT_TRUE(HIS_LOCAL::waitChanged(holder));
        EXPECT_EQ(holder.value(), c.shown) << c.results.dump();
        EXPECT_EQ(bodyOf(HIS_LOCAL::kArchetypeSearch),
                  Json::parse(std::string(R"({"archetypeIds":[")") + kOtherDiagnosisArchetype + R"(",")" +
                              kDiagnosisArchetype + R"("],"visitIds":["v1"]})"));
    }
    stub->on("POST", HIS_LOCAL::kArchetypeSearch, StubReply::json(R"({"message":"down"})", 500));
    PatientDiagnoseProvider failed("pa1", "v1");
    // A failed search is announced as well, and leaves no value.
    ASSERT_TRUE(HIS_LOCAL::waitChanged(failed));
    EXPECT_FALSE(failed.value());
}

TEST(BloodPressureLevels, ByTheUpperAndLowerValues) {
    struct Case {
        std::optional<double> upper, lower;
        BloodPressureLevel level;
    };
    // An upper value from 140 or a lower value from 90 is high; otherwise an upper value below 90
    // or a lower value below 60 is low. High is decided first: 150 with no lower value would also
    // count as low, because the missing one is 0, but the result is high.
    const Case cases[] = {
        {140, 80, BloodPressureLevel::high},   {139, 90, BloodPressureLevel::high},
        {139, 89, BloodPressureLevel::normal}, {90, 60, BloodPressureLevel::normal},
        {120, 59, BloodPressureLevel::low},    {89, 70, BloodPressureLevel::low},
        // One missing value counts as 0; nothing measured is no level.
        {150, std::nullopt, BloodPressureLevel::high}, {120, std::nullopt, BloodPressureLevel::low},
        {std::nullopt, std::nullopt, BloodPressureLevel::notMeasured},
    };
    // A missing value is printed as -1 in a failure message, which keeps it apart from a measured
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(bloodPressureLevel(c.upper, c.lower), c.level) << c.upper.value_or(-1) << "/" << c.lower.value_or(-1);
}

} // namespace
