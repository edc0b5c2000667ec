// The readers of vital-sign and diagnosis compositions: the text forms of the values, the
// settings' paths and the repeat indices of the diagnosis keys.
#include <gtest/gtest.h>

#include "core/base/record.h"
#include "core/emr/emr_records.h"
#include "core/store/env.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Feeds JSON compositions to the two readers and compares the records they build, field by field
// or as dumped text. Readers can be called in two ways: fromComposition is handed its paths, while
// fromJson takes them from the loaded settings. Most vital-sign checks go through read() with the
// fixed paths built here, so they do not depend on the settings. Tests that load settings reset
// them at the end, because that state is shared by the whole process.
VitalSignPaths paths() {
    VitalSignPaths p;
    p.weight = "w|magnitude";
    p.weightUnit = "w|unit";
    p.height = "h|magnitude";
    p.heightUnit = "h|unit";
    p.systolic = "bp/sys|magnitude";
    p.diastolic = "bp/dia|magnitude";
    p.bmi = "bmi|magnitude";
    p.pulse = "pulse|magnitude";
    p.temperature = "t|magnitude";
    p.temperatureUnit = "t|unit";
    p.respiratoryRate = "rr|magnitude";
    return p;
}

LcOpenEhrVitalSign read(const char* composition) {
    return LcOpenEhrVitalSign::fromComposition(Json::parse(composition), paths());
}

} // namespace HIS_LOCAL
} // namespace

TEST(CompositionReaders, VitalSignTextForms) {
    struct Case {
        const char* composition;
        // A pointer to member lets each row name the one text field it checks; the other fields of
        // that record go unchecked.
        std::string LcOpenEhrVitalSign::*field;
        const char* expected;
    };
    using V = LcOpenEhrVitalSign;
    // Weight, height and pressure take only text numbers and write them as decimals: "72" gives
    // "72.0", while a JSON 72 gives nothing. The joining space or slash stays even when a part is
    // missing, hence " kg" and " ", and a missing pressure counts as 0.0. Pulse takes a number or
    // a text and drops the fraction towards zero, so 72.6 gives 72 and -3.9 gives -3. The bmi,
    // temperature and respiratory rate keep the number as it was given: "24" stays "24" and 37
    // gives "37 ".
    const Case cases[] = {
        {R"({"w|magnitude":"72","w|unit":"kg"})", &V::weightFull, "72.0 kg"},
        {R"({"w|magnitude":"72.25","w|unit":"kg"})", &V::weightFull, "72.25 kg"},
        {R"({"w|magnitude":" 0.1 ","w|unit":"kg"})", &V::weightFull, "0.1 kg"},
        {R"({"w|unit":"kg"})", &V::weightFull, " kg"},
        {R"({"w|magnitude":72,"w|unit":"kg"})", &V::weightFull, " kg"},  // a number path holds text
        {R"({"w|magnitude":"heavy","w|unit":"kg"})", &V::weightFull, " kg"},
        {R"({})", &V::weightFull, " "},
        {R"({"h|magnitude":"170","h|unit":"cm"})", &V::heightFull, "170.0 cm"},
        {R"({})", &V::bpFull, "0.0/0.0"},
        {R"({"bp/sys|magnitude":"120","bp/dia|magnitude":"80.5"})", &V::bpFull, "120.0/80.5"},
        {R"({"bp/sys|magnitude":"120","bp/dia|magnitude":[80]})", &V::bpFull, "120.0/0.0"},
        {R"({"pulse|magnitude":72.6})", &V::pulse, "72"},
        {R"({"pulse|magnitude":"72.6"})", &V::pulse, "72"},
        {R"({"pulse|magnitude":-3.9})", &V::pulse, "-3"},
        {R"({"pulse|magnitude":64})", &V::pulse, "64"},
        {R"({"pulse|magnitude":"fast"})", &V::pulse, ""},
        {R"({"pulse|magnitude":null})", &V::pulse, ""},
        {R"({"bmi|magnitude":22.5})", &V::bmi, "22.5"},
        {R"({"bmi|magnitude":"24"})", &V::bmi, "24"},
        {R"({})", &V::bmi, ""},
        {R"({"t|magnitude":"36.6","t|unit":"°C"})", &V::temp, "36.6 °C"},
        {R"({"t|magnitude":37})", &V::temp, "37 "},
        {R"({"rr|magnitude":"18"})", &V::respiratoryRate, "18"},
        {R"({})", &V::respiratoryRate, ""},
    };
    // The composition is printed on failure because the rows share this one assertion and its line
    // number would not tell them apart.
    for (const auto& c : cases) EXPECT_EQ(HIS_LOCAL::read(c.composition).*c.field, c.expected) << c.composition;
}

TEST(CompositionReaders, VitalSignNumbersDateAndKeyOrder) {
    const auto bare = HIS_LOCAL::read("{}");
    EXPECT_EQ(bare.bpMax, 0.0);
    EXPECT_EQ(bare.bpMin, 0.0);
    // The fields stay for their other readers; the set says that nothing was measured.
    EXPECT_EQ(bare.pressureLevel(), BloodPressureLevel::notMeasured);
    // One half of the pressure is enough for a level: the systolic value is missing and reads as
    // 0.0, yet a diastolic 95 gives high and not notMeasured.
    EXPECT_EQ(HIS_LOCAL::read(R"({"bp/dia|magnitude":"95"})").pressureLevel(), BloodPressureLevel::high);
    EXPECT_FALSE(bare.date);
    // A date of the wrong type or an unreadable date text leaves the date empty; neither throws.
    EXPECT_FALSE(HIS_LOCAL::read(R"({"dateCreated":5})").date);
    EXPECT_FALSE(HIS_LOCAL::read(R"({"dateCreated":"yesterday"})").date);

    const auto v = HIS_LOCAL::read(R"({"bp/sys|magnitude":"141","bp/dia|magnitude":"91","rr|magnitude":"18",
                                       "dateCreated":"2025-03-07T08:30:00Z"})");
    EXPECT_EQ(v.bpMax, 141.0);
    EXPECT_EQ(v.bpMin, 91.0);
    // Stops the test if the date is missing, since the next line dereferences it.
    ASSERT_TRUE(v.date);
    EXPECT_EQ(*v.date, DateTime::utc(2025, 3, 7, 8, 30));
    // The dump pins the order of the keys as well as their values. The date gains milliseconds,
    // the two pressures are written as numbers beside the joined text, and the respiratory rate
    // from the input has no key here.
    EXPECT_EQ(v.toJson().dump(),
              R"({"weightFull":" ","heightFull":" ","bmi":"","bpFull":"141.0/91.0","pulse":"","temp":" ",)"
              R"("date":"2025-03-07T08:30:00.000Z","bpMax":141.0,"bpMin":91.0})");
    // A composition that is not an object is refused, unlike an empty one, which gives a bare
    // record.
    EXPECT_THROW(HIS_LOCAL::read("[1]"), RecordReadError);
}

TEST(CompositionReaders, VitalSignPathsComeFromTheSettings) {
    // The settings write ":magnitude" where the composition keys have "|magnitude", and the reader
    // has to match the two. The unit path already has the bar and works as it stands.
    Env::loadFromText("VITAL_SIGN_WEIGHT=obs/weight:magnitude\nVITAL_SIGN_WEIGHT_UNIT=obs/weight|unit\n"
                      "VITAL_SIGN_PULSE=obs/pulse:magnitude\n");
    const auto v = LcOpenEhrVitalSign::fromJson(
        Json::parse(R"({"obs/weight|magnitude":"70","obs/weight|unit":"kg","obs/pulse|magnitude":"61.2","":"x"})"));
    EXPECT_EQ(v.weightFull, "70.0 kg");
    EXPECT_EQ(v.pulse, "61");
    EXPECT_EQ(v.bmi, "");  // no setting: the empty path finds nothing, not the "" key
    // With the settings gone, the same weight key is no longer found and only the joining space is
    // left.
    Env::reset();
    EXPECT_EQ(LcOpenEhrVitalSign::fromJson(Json::parse(R"({"obs/weight|magnitude":"70"})")).weightFull, " ");
}

TEST(CompositionReaders, DiagnosesReadEachKeysOwnEntry) {
    // The first two keys fit the primary template with 0 and 1 in place of replaceIndex. The
    // secondary and complication keys carry their own repeat index after gb565 and gb665, and the
    // differential one after gb279. The last two diagnosis keys end like a secondary key but do
    // not have the groups before it, so they must appear in no list.
    const Json composition = Json::parse(R"({
        "gb1:0/gb2:0/gb7|value": "A00 - Cholera",
        "gb1:0/gb2:1/gb7|value": "A01 - Typhoid",
        "gb1:0/gb565:0/gb590/gb636/gb639|value": "B00 - Herpes",
        "gb1:0/gb565:1/gb590/gb636/gb639|value": "B01 - Varicella",
        "gb1:1/gb665:2/gb673/gb725/gb728|value": "K1 - Complication",
        "gb1/gb248/gb271/gb279:0/gb299/gb301|value": "D1 - Differential",
        "other/gb590/gb636/gb639|value": "no index",
        "gb9:0/gb2:0/gb590/gb636/gb639|value": "another group",
        "creatorUserId": "u1",
        "dateCreated": "2025-03-07 10:00"
    })");
    const auto d = LcDiagnose::fromComposition(composition, std::string("gb1:0/gb2:replaceIndex/gb7"));
    EXPECT_EQ(d.primaryDiagnoses, (std::vector<std::string>{"A00 - Cholera", "A01 - Typhoid"}));
    EXPECT_EQ(d.secondaryDiagnoses, (std::vector<std::string>{"B00 - Herpes", "B01 - Varicella"}));
    EXPECT_EQ(d.complication, std::vector<std::string>{"K1 - Complication"});
    EXPECT_EQ(d.differentialDiagnosis, std::vector<std::string>{"D1 - Differential"});
    EXPECT_EQ(d.toJson().dump(),
              R"({"primaryDiagnoses":["A00 - Cholera","A01 - Typhoid"],"secondaryDiagnoses":["B00 - Herpes",)"
              R"("B01 - Varicella"],"complication":["K1 - Complication"],"differentialDiagnosis":["D1 - Differential"],)"
              R"("creatorUserId":"u1","dateCreated":"2025-03-07 10:00"})");

    // Without the primary setting the primary test is skipped; the other kinds still read.
    const auto withoutPrimary = LcDiagnose::fromComposition(composition, std::nullopt);
    EXPECT_TRUE(withoutPrimary.primaryDiagnoses.empty());
    EXPECT_EQ(withoutPrimary.secondaryDiagnoses.size(), 2u);
    // Settings without the primary key act like the std::nullopt above: no primary diagnoses and
    // no error.
    Env::loadFromText("");
    EXPECT_TRUE(LcDiagnose::fromJson(composition).primaryDiagnoses.empty());
    Env::loadFromText("DIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\n");
    EXPECT_EQ(LcDiagnose::fromJson(composition).primaryDiagnoses.size(), 2u);
    Env::reset();
}

TEST(CompositionReaders, DiagnosisValuesMustBeTexts) {
    // A diagnosis that is a number fails the whole read instead of being skipped; the creator's id
    // below is held to the same rule.
    EXPECT_THROW(LcDiagnose::fromComposition(Json::parse(R"({"gb1:0/gb565:0/gb590/gb636/gb639|value":5})"), std::nullopt),
                 RecordReadError);
    EXPECT_THROW(LcDiagnose::fromComposition(Json::parse(R"({"creatorUserId":1})"), std::nullopt), RecordReadError);
    EXPECT_THROW(LcDiagnose::fromComposition(Json::parse("[]"), std::nullopt), RecordReadError);
    // Null counts as absent, so it neither throws nor leaves an empty text in the list.
    const auto empty =
        LcDiagnose::fromComposition(Json::parse(R"({"gb1:0/gb565:0/gb590/gb636/gb639|value":null})"), std::nullopt);
    EXPECT_TRUE(empty.secondaryDiagnoses.empty());
    EXPECT_FALSE(empty.creatorUserId);
}
