// The columns of the FHIR tab's table groups and the lines of the resource cards over fixture
// records.
#include <gtest/gtest.h>

#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_group_table.h"
#include "core/fhir/fhir_record_texts.h"
#include "core/fhir/fhir_resource_card.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_group_cards_test {

// The labels and cell texts of a group's columns for one record.
std::vector<std::pair<std::string, std::string>> cellsOf(const std::string& title, const char* record) {
    // The columns are handed a table row, not a bare record, so the fixture goes in under the
    // row's "data" key.
    const TableRow row(Json{{"data", Json::parse(record)}});
    std::vector<std::pair<std::string, std::string>> out;
    // The cells are gathered in column order and compared as a vector, so a column that moves
    // within its group fails a case just as a wrong text does.
    for (const auto& [number, column] : fhirGroupColumns(title)) {
        // The numbering column shows nothing of the record, so it is left out here and checked by
        // itself on the Flag group. An empty result therefore means that a title has no data
        // columns.
        if (column.type == EnumTableColumnType::rowIndex) continue;
        // A column's own cellText takes precedence and formats from the whole row; without one,
        // the general cellText turns the value from valueOf into text. The expected strings are
        // the texts after that formatting.
        const std::string text = column.cellText ? column.cellText(row).toStdString() : cellText(column.valueOf(row));
        out.emplace_back(column.label, text);
    }
    return out;
}

using Cells = std::vector<std::pair<std::string, std::string>>;

TEST(FhirGroupTableTest, EachGroupTitleHasItsColumns) {
    test::ScopedTimeZone zone("UTC");  // the zones of the dates: DatesShowInTheWorkstationsTime
    struct Case {
        const char* title;
        const char* record;
        Cells cells;
    };
    // The first coding's display is the diagnosis, with no fallback to code.text, so a record with
    // text alone gives an empty cell. Component columns find their entry by its code.text and take
    // the first match: Tea, not Coffee. Performers likewise give their first display, while the
    // notes of PatientSummary are joined as "Stable, Diabetic". A period without an end keeps its
    // separator, "2026-01-02 08:00 - ". Titles are case sensitive: "condition" yields no cells.
    const Case cases[] = {
        {"Condition", R"({"recordedDate":"2026-03-01","code":{"coding":[{"display":"Asthma"},{"display":"Other"}]}})",
         {{"Date", "2026-03-01 00:00"}, {"Diagnose", "Asthma"}}},
        {"Condition", R"({"code":{"text":"no codings"}})", {{"Date", ""}, {"Diagnose", ""}}},
        {"Condition", R"({"code":{"coding":[]}})", {{"Date", ""}, {"Diagnose", ""}}},
        {"SubstanceUse",
         R"({"component":[{"code":{"text":"Substance name"},"valueString":"Tea"},{"code":{"text":"Substance name"},"valueString":"Coffee"},
                          {"code":{"text":"Substance use status"},"valueString":"Current"}]})",
         {{"Date", ""}, {"Substance name", "Tea"}, {"Use status", "Current"}, {"First ever use", ""},
          {"Regular use commenced", ""}, {"Overall quit date", ""}}},
        {"DietType", R"({"code":{"text":"Low salt"}})", {{"Date", ""}, {"Diet", "Low salt"}}},
        {"AlcoholUse", R"({})", {{"Date", ""}, {"Overall status", ""}, {"Overall quit date", ""}}},
        {"SmokingStatus", R"({"performer":[{"display":"Dr. Bat"},{"display":"Dr. Oyun"}],
                              "component":[{"code":{"text":"Overall status"},"valueString":"Never"}]})",
         {{"Date", ""}, {"Practitioner", "Dr. Bat"}, {"Overall status", "Never"}, {"Regular smoking commenced", ""},
          {"Overall quit date", ""}}},
        {"Procedure", R"({"code":{"text":"Appendectomy"},"bodySite":[{"text":"Abdomen"}],"reason":[{"concept":{"text":"Pain"}}],
                          "note":[{"text":"Went well"}],"status":"completed"})",
         {{"Date", ""}, {"Name", "Appendectomy"}, {"BodySite", "Abdomen"}, {"Reason", "Pain"}, {"Note", "Went well"},
          {"Status", "completed"}}},
        {"AllergyIntolerance", R"({"code":{"coding":[{"display":"Penicillin"}]},"criticality":"high",
                                   "clinicalStatus":{"coding":[{"code":"active","display":"Active"}]}})",
         {{"Name", "Penicillin"}, {"Criticality", "high"}, {"Clinical_status", "Active"}}},
        {"Flag", R"({"code":{"text":"Fall risk"},"period":{"start":"2026-01-02T08:00:00Z"},"status":"active"})",
         {{"Name", "Fall risk"}, {"Period", "2026-01-02 08:00 - "}, {"Status", "active"}}},
        {"task", R"({"status":"requested","description":"Call back"})", {{"Status", "requested"}, {"Description", "Call back"}}},
        {"PatientSummary", R"({"note":[{"text":"Stable"},{"text":"Diabetic"}]})", {{"Note", "Stable, Diabetic"}}},
        {"Immunization", R"({"location":{"display":"Clinic 3"},"note":[{"text":"No reaction"}],"status":"completed"})",
         {{"Location", "Clinic 3"}, {"Note", "No reaction"}, {"Status", "completed"}}},
        {"condition", R"({"recordedDate":"2026-03-01"})", {}},
    };
    // Several cases share a title, so the failure message carries the record too.
    for (const Case& c : cases) EXPECT_EQ(cellsOf(c.title, c.record), c.cells) << c.title << " " << c.record;
    const TableColumns columns = fhirGroupColumns("Flag");
    // Calling front() on an empty container is undefined, so the test has to stop here if the
    // group has no columns.
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front().column.label, "#");
    EXPECT_EQ(columns.front().column.type, EnumTableColumnType::rowIndex);
    EXPECT_EQ(columns.front().column.width, 40);
}

// Flattens each card line to one string so that a layout can be compared as a list. Cells become
// label=text joined by " | ", with "~" after the label of a narrow cell, as in "Note=a |
// Date~=2026-01-02 10:00".
std::vector<std::string> texts(const std::vector<FhirCardLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string text;
        for (const auto& cell : line.cells)
            text += (text.empty() ? "" : " | ") + cell.label + (cell.narrow ? "~" : "") + "=" + cell.text;
        // A coded line is shown by its concept alone: this assigns and does not append, so it
        // replaces whatever the cells gave.
        if (line.coded) text = "code:" + fhirConceptText(&*line.coded);
        // Badge groups are appended after a space, as in "Clinical_status:[Active]
        // Verification_status:[odd]".
        for (const auto& group : line.badgeGroups) {
            text += (text.empty() ? "" : " ") + group.labelKey + ":";
            for (const auto& b : group.badges) text += "[" + b.text + "]";
        }
        // A line without content still adds an empty string, so positions in the result match
        // those of the card lines.
        out.push_back(text);
    }
    return out;
}

TEST(FhirResourceCardTest, LayoutsAreReadFromTheRecord) {
    test::ScopedTimeZone zone("UTC");
    struct Case {
        const char* type;
        const char* record;
        std::vector<std::string> lines;
    };
    // Further entries of a list carry an empty label, hence "=Run" and "=b | ~=". An empty
    // CarePlan loses its goal and note lines but keeps title and description; an Observation
    // without a code loses the coded line. Text that is no date shows as empty, the number 7 under
    // valueString shows as 7, and a badge without a display falls back to its code, "odd". Type
    // names are case sensitive: "specimen" has a layout, "Specimen" gives no lines.
    const Case cases[] = {
        {"CarePlan", R"({"title":"Rehab","goal":[{"display":"Walk"},{"display":"Run"}],
                         "note":[{"text":"a","time":"2026-01-02T10:00:00Z"},{"text":"b"},{"text":"c","time":"2026-01-03"}]})",
         {"Title=Rehab", "Description=", "Goal=Walk", "=Run", "Note=a | Date~=2026-01-02 10:00", "=b | ~=",
          "=c | ~=2026-01-03 00:00"}},
        {"CarePlan", R"({})", {"Title=", "Description="}},
        {"diagnostic-report", R"({"performer":[{"reference":"Practitioner/1","display":"Dr. A"},{"display":"Dr. B"}],
                                  "result":[{"display":"Hb"}],"issued":"not a date"})",
         {"Performer=Practitioner/1 | Display=Dr. A", "Performer= | Display=Dr. B", "Result Performer= | Result Display=Hb",
          "Conclusion=", "Issued= | Effective_date_time="}},
        {"Flag", R"({"code":{"text":"Fall risk"},"period":{}})", {"Text=Fall risk", "Period= - ", "Status="}},
        {"Observation", R"({"status":"entered-in-error","valueString":7,"code":{"coding":[{"display":"Hb"}]}})",
         {"code:Hb", "Value=7", "Effective_date_time=", "Period= - ", "Status=Entered-in-error"}},
        {"Observation", R"({"status":"final"})", {"Value=", "Effective_date_time=", "Period= - ", "Status=Final"}},
        {"HeadCircumference", R"({"valueQuantity":{"value":35,"unit":"cm"}})", {"Date=", "Size=35 cm"}},
        {"service-request", R"({"performer":[{"display":"Lab"},{"display":"X-ray"}],"collector":{"duration":{"value":30,"unit":"min"}}})",
         {"Requisition=", "Requester=", "Performer=Lab, X-ray | Type= | Duration=30 min", "Status="}},
        {"SubstanceUse", R"({"component":[{"code":{"text":"Amount"},"value":2},{"value":"x"}]})",
         {"Date=", "Amount=2", "=x"}},
        {"AllergyIntolerance", R"({"clinicalStatus":{"coding":[{"code":"active","display":"Active","system":"http://hl7.org"}]},
                                   "verificationStatus":{"coding":[{"code":"odd"}]}})",
         {"Criticality=", "Clinical_status:[Active] Verification_status:[odd]"}},
        {"specimen", R"({"status":"available"})", {"Received_time=", "Collector= | Date= | Duration=",
                                                   "Quantity= | Procedure= | Body_site=", "Status=available"}},
        {"Specimen", R"({"status":"available"})", {}},
        {"ageOfMenopause", R"({"status":"x"})", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(fhirCardLines(c.type, Json::parse(c.record))), c.lines) << c.type;
}

TEST(FhirResourceCardTest, BadgesCarryTheirDescriptionsAndLinks) {
    const auto lines = fhirCardLines("AllergyIntolerance", Json::parse(R"({
        "clinicalStatus":{"coding":[{"code":"active","display":"Active","system":"http://terminology.hl7.org/cs"},
                                    {"code":"custom","display":"Custom"}]}})"));
    ASSERT_EQ(lines.size(), 2u);
    const auto& clinical = lines[1].badgeGroups.at(0).badges;
    ASSERT_EQ(clinical.size(), 2u);
    // A known status code takes its tooltip from the description table; the unknown code "custom"
    // below falls back to its display.
    EXPECT_EQ(clinical[0].tooltip, fhirClinicalStatusDescriptions().at("active"));
    EXPECT_EQ(clinical[0].link, "http://terminology.hl7.org/cs");
    EXPECT_EQ(clinical[1].tooltip, "Custom");
    // The second coding names no system, so its badge has no link at all rather than an empty one.
    EXPECT_EQ(clinical[1].link, std::nullopt);
}

// A date-time with a zone shows in the workstation's time and the record keeps its instant; one
// without a zone and a date alone show as they stand.
TEST(FhirDateTextTest, DatesShowInTheWorkstationsTime) {
    test::ScopedTimeZone zone("Asia/Tokyo");  // nine hours ahead of universal time all year
    struct Case {
        const char* text;
        const char* shown;
    };
    // The first case is 02:00 universal, plus nine hours 11:00. The third crosses midnight: 20:30
    // at -05:00 is 01:30 universal on the next day, shown as 10:30 on 2 March.
    const Case cases[] = {
        {"2026-03-01T10:00:00+08:00", "2026-03-01 11:00"},
        {"2026-03-01T10:00:00Z", "2026-03-01 19:00"},
        {"2026-03-01T20:30:00-05:00", "2026-03-02 10:30"},
        {"2026-03-01T10:00:00", "2026-03-01 10:00"},
        {"2026-03-01", "2026-03-01 00:00"},
        {"not a date", ""},
    };
    for (const Case& c : cases) {
        const Json text = c.text;
        // The same text is taken through the bare function, two group tables and a resource card,
        // so that the four cannot drift apart.
        EXPECT_EQ(fhirDateValueText(&text), c.shown) << c.text;
        const Json condition{{"recordedDate", c.text}};
        // Index 0 is the date because cellsOf has left out the numbering column.
        EXPECT_EQ(cellsOf("Condition", condition.dump().c_str()).at(0), (std::pair<std::string, std::string>{"Date", c.shown}))
            << c.text;
        const Json flag{{"period", {{"start", c.text}}}};
        // Index 1 is the period, after the name; with no end given, the separator is left trailing
        // even when the start shows as empty.
        EXPECT_EQ(cellsOf("Flag", flag.dump().c_str()).at(1).second, std::string(c.shown) + " - ") << c.text;
        const Json plan{{"note", Json::array({{{"text", "a"}, {"time", c.text}}})}};
        EXPECT_EQ(texts(fhirCardLines("CarePlan", plan)).at(2), std::string("Note=a | Date~=") + c.shown) << c.text;
    }
    const FhirEncounter encounter = FhirEncounter::fromJson(Json{{"plannedStartDate", "2026-03-01T10:00:00+08:00"}});
    ASSERT_TRUE(encounter.plannedStartDate);
    // 10:00 at +08:00 is 02:00 universal. Comparing epoch microseconds checks the instant itself,
    // whatever zone the workstation is in.
    EXPECT_EQ(encounter.plannedStartDate->toEpochMicros(), DateTime::utc(2026, 3, 1, 2).toEpochMicros());
}

} // namespace fhir_group_cards_test
