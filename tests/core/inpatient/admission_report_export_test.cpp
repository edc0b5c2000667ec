// The inpatient admission report: the search on the wire, the groups by doctor, speciality and
// diagnosis, and the sheet as written to disk and read back row by row, under either interface
// language.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/inpatient/admission_report_export.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "core/store/xlsx.h"
#include "support/language_pref.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/sheet_cells.h"
#include "support/time_zone.h"

namespace admission_report_export_test {

using namespace his;
using his::test::StubReply;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kSearch = "/ipd/admission/search";
constexpr const char* kIcd = "/solr/ICDALL/select";

// A value with no match in constAges() gives a default DropdownItem instead of failing here, so a
// misspelt band first shows up as a wrong heading or count in the sheet. The value is not the
// label: "0-1" is headed "1 хүртэлх" and "65-200" is headed "65+".
DropdownItem band(const char* value) {
    for (const auto& item : constAges())
        if (item.value == QString::fromLatin1(value)) return item;
    return {};
}

// An admission of a doctor and speciality, with a patient of that age (none: no age) and gender,
// or without a patient when gender is null; its request names the diagnosis code.
std::string admission(const std::string& id, const std::string& doctor, const std::string& specialty,
                      std::optional<int> age, const char* gender, const std::string& code = "") {
    // The names are derived from the ids, so doctor "d1" becomes "Dr d1" and speciality "s1"
    // becomes "Dept s1" in the expected rows. The outer object stays open here, because the
    // patient may still be appended; the last return closes it.
    std::string out = R"({"id":")" + id + R"(","voided":false,"practitioner":{"id":")" + doctor + R"(","fullName":"Dr )" + doctor +
                      R"("},"specialityId":")" + specialty + R"(","speciality":{"id":")" + specialty + R"(","name":"Dept )" +
                      specialty + R"("},"admissionQueue":{"primaryDiagnosisIcd10":")" + code + R"("})";
    // A null gender leaves out the whole patient, and with it the age: a call with age 40 and no
    // gender writes no 40 anywhere.
    if (gender) {
        out += R"(,"patient":{"id":"p)" + id + R"(","gender":")" + gender + R"(")";
        // An unknown age leaves "ageDuration" out instead of sending 0, which would read as an
        // infant and fall into "0-1".
        if (age) out += R"(,"ageDuration":{"years":)" + std::to_string(*age) + "}";
        out += "}";
    }
    return out + "}";
}

// Wraps the items as one complete search reply. The comma goes before each item but the first, and
// "totalCount" equals the number of items, so the reply does not announce further pages. No items
// give an empty "data" and a count of 0.
std::string page(const std::vector<std::string>& items) {
    std::string out = R"({"data":[)";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + R"(],"totalCount":)" + std::to_string(items.size()) + "}";
}

// One man aged 22 and one infant girl for Dr d1; Dr d2 only an admission without a patient.
std::string smallFixture() {
    return page({admission("a1", "d1", "s1", 22, "MALE", "I10"), admission("a2", "d1", "s1", 0, "FEMALE", "J18"),
                 admission("a3", "d2", "s2", 40, nullptr, "I10")});
}

// A test first registers the server's reply on the stub, then calls exported(), which runs the
// export against it and hands back the written cells. lastSearch() shows what was asked. The sheet
// is checked from the file itself, so the search, the grouping and the writing are tested
// together.
class AdmissionReportExportTest : public test::ServerFixture {
protected:
    // Both ends carry a time of day on purpose: the search has to widen 09:30 and 11:00 to whole
    // days. The bands keep the order given, which is also the order of the columns.
    AdmissionReportChoice choice(AdmissionReportCategory category, std::vector<DropdownItem> bands) const {
        AdmissionReportChoice c;
        c.category = category;
        c.startDate = DateTime::local(2025, 2, 1, 9, 30);
        c.endDate = DateTime::local(2025, 5, 2, 11, 0);
        c.ageBands = std::move(bands);
        return c;
    }
    // Exports and reads the file back.
    Rows exported(const AdmissionReportChoice& c, AdmissionReportOutcome::Kind expected = AdmissionReportOutcome::Kind::Written) {
        const QString path = dir.filePath(QStringLiteral("admissions.xlsx"));
        // Runs the coroutine to its end, so the file is complete before it is read back.
        const AdmissionReportOutcome outcome = QCoro::waitFor(report.exportTo(c, path));
        EXPECT_EQ(outcome.kind, expected) << outcome.message.toStdString();
        const XlsxBook book = readXlsx(path);
        EXPECT_TRUE(book.ok()) << book.error.toStdString();
        // An unreadable file gives no rows. The ASSERT macros cannot be used in a function that
        // returns a value, so callers that index into the rows assert their number first.
        return book.ok() ? test::shownCells(book.sheets.at(0)) : Rows();
    }
    Json lastSearch() const {
        // Gives a null Json when no search was sent, so a comparison with an expected body fails
        // instead of reading past the end.
        const auto sent = stub->requestsTo("POST", kSearch);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }

    // Members are built in the order declared: the zone is set before the clock's local time is
    // worked out, and the report comes last, when zone, clock and notifier are in place.
    // Reordering them would change what the report sees.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 5, 2, 11, 0)};
    QTemporaryDir dir;
    test::RecordingNotifier notes;
    AdmissionReportExport report;
};

// Text cells are shown in quotes, numbers bare. After the title and the headings each doctor takes
// three rows: men, women, both. For Dr d1 the man of 22 gives 1, 1, 0, the infant girl 1, 0, 1,
// and their sum is 2, 1, 1. Dr d2's admission has no patient, so the group appears but counts 0
// throughout.
const Rows kByDoctor = {
    {"\"Эмч\""},
    {"(empty)", "\"Хүйс\"", "\"Бүгд\"", "\"20-24\"", "\"1 хүртэлх\""},
    {"\"Dr d1\"", "\"Эрэгтэй\"", "1", "1", "0"},
    {"(empty)", "\"Эмэгтэй\"", "1", "0", "1"},
    {"(empty)", "\"Бүгд\"", "2", "1", "1"},
    {"\"Dr d2\"", "\"Эрэгтэй\"", "0", "0", "0"},
    {"(empty)", "\"Эмэгтэй\"", "0", "0", "0"},
    {"(empty)", "\"Бүгд\"", "0", "0", "0"},
};

// The sheet's sexes follow the gender codes, not the interface language's labels.
class AdmissionReportLanguageTest : public AdmissionReportExportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AdmissionReportLanguageTest, CountsEachDoctorsAdmissionsBySexInTheChosenBandOrder) {
    // The translations differ from the sheet's words, "Эр" against "Эрэгтэй" for instance, so a
    // sheet that took its sexes from the interface labels would fail here.
    test::ScopedLanguage language(GetParam(), {{"mn", {{"Male", "Эр"}, {"Female", "Эм"}}}, {"en", {{"Male", "Male"}, {"Female", "Female"}}}});
    stub->on("POST", kSearch, StubReply::json(smallFixture()));
    // The bands are passed out of age order, which shows that the columns follow the choice and
    // are not sorted.
    EXPECT_EQ(exported(choice(AdmissionReportCategory::Practitioner, {band("20-24"), band("0-1")})), kByDoctor);
    // The start's 09:30 has become 00:00:00 and the end's 11:00 has become 23:59:59, so admissions
    // later on the last day are included.
    EXPECT_EQ(lastSearch(), Json::parse(R"({"filter":[[{"key":"dateCreated","operation":"BET",
        "value":"2025-02-01 00:00:00 - 2025-05-02 23:59:59","obj":null}]],
        "range":{"count":10000,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
    EXPECT_FALSE(report.busy());
}

// Both languages are held to the same expected rows.
INSTANTIATE_TEST_SUITE_P(Languages, AdmissionReportLanguageTest, ::testing::Values("mn", "en"));

TEST_F(AdmissionReportExportTest, GroupsBySpecialityUnderItsTitle) {
    stub->on("POST", kSearch, StubReply::json(smallFixture()));
    const Rows rows = exported(choice(AdmissionReportCategory::Specialty, {band("0-1")}));
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"\"Тасаг\""}));
    // The man of 22 belongs to s1 but lies outside the one chosen band, so he is missing from the
    // sum column as well as from the band.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"\"Dept s1\"", "\"Эрэгтэй\"", "0", "0"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"(empty)", "\"Бүгд\"", "1", "1"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"\"Dept s2\"", "\"Эрэгтэй\"", "0", "0"}));
}

// Without a chosen band each group still has its three rows, with 0 in the sum column.
TEST_F(AdmissionReportExportTest, WithoutBandsEachGroupKeepsItsThreeRows) {
    stub->on("POST", kSearch, StubReply::json(smallFixture()));
    const Rows rows = exported(choice(AdmissionReportCategory::Practitioner, {}));
    // Title, headings and two groups of three rows make 8.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"(empty)", "\"Хүйс\"", "\"Бүгд\""}));
    // Dr d1 has two admissions, but both ages are known and fall in no chosen band, so the sum is
    // 0.
    EXPECT_EQ(rows[4], (std::vector<std::string>{"(empty)", "\"Бүгд\"", "0"}));
}

// A patient of unknown age is in the group's sum but in no band (not in "0-1"); 64 and 65 fall
// on either side of "65+".
TEST_F(AdmissionReportExportTest, AnUnknownAgeCountsInTheSumButInNoBand) {
    stub->on("POST", kSearch, StubReply::json(page({admission("a1", "d1", "s1", std::nullopt, "MALE"),
                                                      admission("a2", "d1", "s1", 64, "MALE"),
                                                      admission("a3", "d1", "s1", 65, "FEMALE")})));
    const Rows rows = exported(choice(AdmissionReportCategory::Practitioner, {band("0-1"), band("60-64"), band("65-200")}));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"(empty)", "\"Хүйс\"", "\"Бүгд\"", "\"1 хүртэлх\"", "\"60-64\"", "\"65+\""}));
    // The two men are the one of unknown age and the one of 64. The sum is 2 while the band cells
    // add up to 1, so the sum cannot be checked by adding the bands.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"\"Dr d1\"", "\"Эрэгтэй\"", "2", "0", "1", "0"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"(empty)", "\"Эмэгтэй\"", "1", "0", "0", "1"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"(empty)", "\"Бүгд\"", "3", "0", "1", "1"}));
}

// By diagnosis: one lookup of the distinct codes; "total" stands second, two admissions of one
// code count in one group, and codes without a diagnosis or not found count nowhere.
TEST_F(AdmissionReportExportTest, GroupsByDiagnosisWithTheTotalSecond) {
    // I10 collects a1 and a3, J18 collects a2. The admission without a code and the one with X99,
    // which the lookup below does not return, are left out of the groups and of the total.
    stub->on("POST", kSearch, StubReply::json(page({admission("a1", "d1", "s1", 22, "MALE", "I10"),
                                                      admission("a2", "d1", "s1", 0, "FEMALE", "J18"),
                                                      admission("a3", "d2", "s2", 23, "FEMALE", "I10"),
                                                      admission("a4", "d2", "s2", 23, "FEMALE", ""),
                                                      admission("a5", "d2", "s2", 23, "FEMALE", "X99")})));
    stub->on("GET", kIcd, StubReply::json(R"({"response":{"numFound":2,"start":0,"docs":[
        {"id":"I10","_CODE":["I10"],"NAMEL":"Гипертензи","NAMEF":"Hypertension"},
        {"id":"J18","_CODE":["J18"],"NAMEL":"Хатгаа","NAMEF":"Pneumonia"}]}})"));
    const Rows rows = exported(choice(AdmissionReportCategory::Diagnoses, {band("20-24"), band("0-1")}));
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"\"Өвчний нэршил\""}));
    // The label joins the code with NAMEF, not NAMEL.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"\"I10 - Hypertension\"", "\"Эрэгтэй\"", "1", "1", "0"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"(empty)", "\"Эмэгтэй\"", "1", "1", "0"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"\"total\"", "\"Эрэгтэй\"", "1", "1", "0"}));
    // The total adds both diagnoses: a1 and a3 in "20-24" and a2 in "0-1" give 3, 2, 1.
    EXPECT_EQ(rows[7], (std::vector<std::string>{"(empty)", "\"Бүгд\"", "3", "2", "1"}));
    EXPECT_EQ(rows[8], (std::vector<std::string>{"\"J18 - Pneumonia\"", "\"Эрэгтэй\"", "0", "0", "0"}));
    // Five admissions with three distinct codes still cause a single request.
    const auto lookups = stub->requestsTo("GET", kIcd);
    ASSERT_EQ(lookups.size(), 1u);
}

TEST_F(AdmissionReportExportTest, AnEmptyPeriodWritesTheHeadingsAndSaysSo) {
    stub->on("POST", kSearch, StubReply::json(page({})));
    // A period without admissions still writes a readable file with title and headings, without
    // even a "total" group. The outcome differs from Written so that the caller can tell.
    const Rows rows = exported(choice(AdmissionReportCategory::Diagnoses, {band("0-1")}), AdmissionReportOutcome::Kind::NoData);
    EXPECT_EQ(rows.size(), 2u);
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "info");
    EXPECT_EQ(notes.entries.back().description, translate("No_data"));
    // With no codes to resolve, the diagnosis lookup is skipped.
    EXPECT_TRUE(stub->requestsTo("GET", kIcd).empty());
}

TEST_F(AdmissionReportExportTest, AFailedSearchWritesNoFileAndShowsItsMessage) {
    stub->on("POST", kSearch, StubReply::json(R"({"message":"Search is down"})", 500));
    // The export is called directly because exported() reads the file back, and here there must be
    // none.
    const QString path = dir.filePath(QStringLiteral("admissions.xlsx"));
    const AdmissionReportOutcome outcome = QCoro::waitFor(report.exportTo(choice(AdmissionReportCategory::Practitioner, {}), path));
    EXPECT_EQ(outcome.kind, AdmissionReportOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, QStringLiteral("Search is down"));
    EXPECT_FALSE(QFile::exists(path));
    // The busy state has to end after a failure too, or the next export could look as if one were
    // still running.
    EXPECT_FALSE(report.busy());
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "error");
}

} // namespace admission_report_export_test
