// The specimen, its history steps and analysis lines: flags, colours, entry rule, key order.
#include <cstdint>
#include <functional>
#include <tuple>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/lab/specimen.h"
#include "support/language_pref.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// A null pointer must become an absent value here, because building a std::string from null is
// undefined.
std::optional<std::string> text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Runs one table through the printed result and the specimen line, so the two records cannot drift
// apart in how they flag a value.
TEST(SpecimenFlag, BothRecordsFlagAlike) {
    struct Case {
        const char* reference;
        const char* result;
        const char* serverFlag;
        const char* flag;
    };
    // With a usable range the flag is worked out from the result and the server's flag is ignored:
    // 3.5 in 3.5-5.0 gives "" although the server says H. Both bounds belong to the range, so 3.4
    // is L, 5.0 is normal and 5.01 is H. A result that is no plain number gives "", so 1e3 is not
    // H and 0x1 is not L. The server's flag counts only when the reference does not split into two
    // bounds.
    const Case cases[] = {
        {"3.5-5.0", "3.4", nullptr, "L"},
        {"3.5-5.0", "3.5", "H", ""},
        {"3.5-5.0", "5.0", nullptr, ""},
        {"3.5-5.0", "5.01", nullptr, "H"},
        {"3.5-5.0", " 6 ", nullptr, "H"},
        {"3.5-5.0", "high", "H", ""},
        {"3.5-5.0", "", "H", ""},
        {"3.5-5.0", nullptr, "H", ""},
        {"-5-5", "9", "N", "N"},   // three dash-separated values: the server's flag
        {"7", "9", "H", "H"},      // a single value
        {nullptr, "9", nullptr, ""},
        {"x-10", "-1", nullptr, "L"},  // a low bound that is no number is 0
        {"3.5-5.0", "1e3", nullptr, ""},
        {"3.5-5.0", "0x1", nullptr, ""},
        {"3.5-5.0", "inf", nullptr, ""},
        {"3.5-5.0", "nan", nullptr, ""},
        {"1e0-5", "0.5", nullptr, ""},  // "1e0" is no plain number: the low bound is 0
        {".5-1.", "0.4", nullptr, "L"},
    };
    for (const auto& c : cases) {
        // Names the failing row by its reference and result, with a stand-by text for null, which
        // must not be put into a std::string.
        SCOPED_TRACE(std::string(c.reference ? c.reference : "(none)") + " / " + (c.result ? c.result : "(none)"));
        LabResultDetail printed;
        printed.reference = text(c.reference);
        printed.result = text(c.result);
        printed.flag = text(c.serverFlag);
        SpecimenDetail line;
        line.reference = printed.reference;
        line.result = printed.result;
        line.flag = printed.flag;
        EXPECT_EQ(printed.localFlag(), c.flag);
        EXPECT_EQ(line.localFlag(), c.flag);
    }
}

// Checks three rules of a line that depend only on its own fields: the colour, whether a result
// may be typed in, and the tooltip.
TEST(SpecimenDetail, ColourEntryRuleAndTooltip) {
    // Without a result, or with an empty one, the colour is 0 whatever the flag says. With a
    // result, an unknown flag such as X gets the same colour as no flag at all.
    const std::tuple<const char*, const char*, std::uint32_t> colours[] = {
        {nullptr, "H", 0x00000000u}, {"", "H", 0x00000000u}, {"4", nullptr, 0xFF4CAF50u}, {"4", "H", 0xFFF44336u},
        {"4", "L", 0xFF2196F3u},     {"4", "N", 0xFFFFC107u}, {"4", "X", 0xFF4CAF50u},
    };
    for (const auto& [result, flag, colour] : colours) {
        SpecimenDetail line;
        line.result = text(result);
        line.flag = text(flag);
        EXPECT_EQ(line.refColor(), colour) << (result ? result : "(none)") << " " << (flag ? flag : "(none)");
    }

    // Results may be entered once the specimen is received, and also after it is analyzed or
    // retested. Before that, from the start of confirming on, and without a status, entry is
    // closed.
    const std::pair<const char*, bool> statuses[] = {
        {"$collected", false}, {"$confirmbegin", false}, {"$confirmed", false}, {"$ordered", false},
        {"$received", true},   {"$analyzed", true},      {"$retested", true},   {nullptr, false},
    };
    for (const auto& [id, may] : statuses) {
        SpecimenDetail line;
        if (id) line.status = Sample::fromJson(Json{{"id", id}});
        EXPECT_EQ(line.canInputResult(), may) << (id ? id : "no status");
    }
    EXPECT_FALSE(SpecimenDetail().canInputResult());

    // The labels in the tooltip are translated, so the language and its two words are fixed here
    // to make the text predictable.
    test::ScopedLanguage english("en", {{"en", {{"Reference", "Reference"}, {"Units", "Units"}}}});
    SpecimenDetail line = SpecimenDetail::fromJson(
        Json::parse(R"({"reference":"3.5-5.0","referenceText":"negative","unit":"g/L"})"));
    EXPECT_EQ(line.tooltip(), "Reference: 3.5-5.0\n Units: g/L");
    // The type TEXT switches the reference from the range to the worded one. Other lines keep the
    // range even when a worded reference is present, as the check above shows.
    line.rtype = "TEXT";
    EXPECT_EQ(line.tooltip(), "Reference: negative\n Units: g/L");
    // Absent values leave their labels standing with nothing after them, so the tooltip keeps its
    // two lines.
    line.referenceText.reset();
    line.unit.reset();
    EXPECT_EQ(line.tooltip(), "Reference: \n Units: ");
}

TEST(SpecimenRecords, WriteTheirKeysInOrder) {
    // The zone is fixed because dates are written in local time: 02:00 UTC becomes 10:00 in
    // Ulaanbaatar.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The input mixes fields that are read with some that are ignored. The date "soon" is text but
    // no date, and it leaves the field empty instead of failing the whole record, unlike a value
    // of the wrong kind.
    const auto specimen = Specimen::fromJson(Json::parse(
        R"({"id":"s1","uuid":"u","voided":true,"creatorUser":{"id":"x"},"dateCreated":"2024-03-05T02:00:00Z",)"
        R"("dateChanged":"soon","bacteriaNumber":3,"isCalibration":true,"barcode":"B1","urgent":true,)"
        R"("status":{"id":"$received","nameMn":"Хүлээн Авсан","nameEn":"Received"},)"
        R"("processes":[{"type":"$collected","userId":"u1","dateCreated":"2024-03-05T02:00:00Z","note":"n"}]})"));
    EXPECT_FALSE(specimen.dateChanged);
    EXPECT_FALSE(specimen.uuid);
    EXPECT_FALSE(specimen.voided);  // of the base, only the id, dates and user ids are read
    const Json out = specimen.toJson();
    // The keys are written in this fixed order, including those with no value. The calibration
    // mark is read from the input but is not among them, so it does not survive a write.
    EXPECT_EQ(keysOf(out),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "barcode",
                                        "visitId", "patientId", "patientType", "statusId", "method", "volume",
                                        "priority", "typeId", "deviceId", "tubeId", "sampleId", "pregnancyStatus",
                                        "pregnancyPriod", "notes", "mainType", "processes", "status", "detail",
                                        "collectedUser", "collectedDate", "analyzedUser", "analyzedDate",
                                        "confirmedUser", "confirmedDate", "collectedUserId", "analyzedUserId",
                                        "confirmedUserId", "urgent", "cdiRead"}));
    EXPECT_EQ(out["dateCreated"], DateTime::local(2024, 3, 5, 10, 0).toIsoString());
    // The status name goes out in lower case, "Received" as "received", since the names change
    // case between reading and writing.
    EXPECT_EQ(out["status"]["nameEn"], "received");
    EXPECT_EQ(out["detail"], Json::array());
    EXPECT_EQ(keysOf(out["processes"][0]),
              (std::vector<std::string>{"id", "dateCreated", "specimenId", "type", "note", "userId"}));
    // Reading the written form and writing it again must change nothing, so saving a specimen
    // repeatedly is stable.
    EXPECT_EQ(Specimen::fromJson(out).toJson(), out);

    // An empty object is a valid specimen. Its id is written as "" and its two lists as empty
    // arrays, not as null.
    const Json bare = Specimen::fromJson(Json::object()).toJson();
    EXPECT_EQ(bare["id"], "");
    EXPECT_EQ(bare["processes"], Json::array());
    EXPECT_EQ(bare["detail"], Json::array());

    const auto line = SpecimenDetail::fromJson(Json::parse(
        R"({"code":"GLU","result":"7.5","low":3.9,"high":6,"voided":false,"id":"d1","uuid":"x","status":null})"));
    const Json written = line.toJson();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"id", "code", "typeId", "type", "nameMn", "nameEn", "reference", "referenceText",
                                        "result", "flag", "unit", "istest", "hasparameter", "parent", "paid", "danger",
                                        "specimen", "deviceName", "collectedTechnicianId", "colledtedDate",
                                        "performedTechnicianId", "performedDate", "confirmedDoctorId", "confirmedDate",
                                        "status", "rtype", "low", "high", "dangerLow", "dangerHigh", "barcode",
                                        "specimenId"}));
    // The numbers keep the form they came in: 6 is written as 6 and not as 6.0, which a plain
    // floating-point field would give.
    EXPECT_EQ(written["low"].dump(), "3.9");
    EXPECT_EQ(written["high"].dump(), "6");
    EXPECT_TRUE(written["status"].is_null());

    // A missing data list is written as an empty array, and dump() also fixes the order of the two
    // keys.
    const auto details = SpecimenDetails::fromJson(Json::parse(R"({"visitId":"v1"})"));
    EXPECT_EQ(details.toJson().dump(), R"({"visitId":"v1","data":[]})");

    // The visit was not given, yet its key is still written ahead of the specimens.
    LabOrderResult result = LabOrderResult::fromJson(Json::parse(R"({"specimens":[{"id":"s1"}]})"));
    EXPECT_EQ(keysOf(result.toJson()), (std::vector<std::string>{"visit", "specimens"}));
    EXPECT_EQ(result.toJson()["specimens"][0]["id"], "s1");
}

// Names are turned to upper case on reading and to lower case on writing. The sample is Cyrillic,
// so a conversion of ASCII letters alone would leave it unchanged and fail. The original mixed
// case is lost, but reading again gives the same upper-case name.
TEST(SpecimenRecords, TypeNamesStayUpperCaseAcrossAWrite) {
    const Type type = Type::fromJson(Json::parse(R"({"id":"t1","nameMn":"Сорьц Авсан"})"));
    EXPECT_EQ(type.nameMn, "СОРЬЦ АВСАН");
    EXPECT_FALSE(type.nameEn);  // an absent name stays absent
    EXPECT_EQ(type.toJson().dump(), R"({"id":"t1","nameMn":"сорьц авсан","nameEn":null})");
    EXPECT_EQ(Type::fromJson(type.toJson()).nameMn, "СОРЬЦ АВСАН");
}

TEST(SpecimenRecords, AWrongKindFailsNamingItsKey) {
    // Each row breaks one field with a near miss, such as 1 for a flag, "3.9" for a number or {}
    // for a list. Nothing may be converted silently, and the error must name the key that was
    // wrong.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { Specimen::fromJson(Json::parse(R"({"barcode":12})")); }, "barcode"},
        {[] { Specimen::fromJson(Json::parse(R"({"urgent":"yes"})")); }, "urgent"},
        {[] { Specimen::fromJson(Json::parse(R"({"isCalibration":1})")); }, "isCalibration"},
        {[] { SpecimenDetail::fromJson(Json::parse(R"({"low":"3.9"})")); }, "low"},
        {[] { SpecimenDetail::fromJson(Json::parse(R"({"istest":"no"})")); }, "istest"},
        {[] { SpecimenDetail::fromJson(Json::parse(R"({"status":"$received"})")); }, "status"},
        {[] { SpecimenDetails::fromJson(Json::parse(R"({"data":{}})")); }, "data"},
        {[] { LabSpecimenProcess::fromJson(Json::parse(R"({"practitioner":"p1"})")); }, "practitioner"},
    };
    for (const auto& [read, key] : cases) {
        try {
            read();
            // Reached only when the read did not throw. It records the failure and lets the loop
            // go on, so one run reports every field that accepts a wrong kind.
            ADD_FAILURE() << "read a wrong kind under " << key;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key);
        }
    }
}

} // namespace
