// The appointment report export: age bands and sexes, the band sums, the search on the wire, and
// the sheets as written to disk and read back, cell for cell with their merged blocks.
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/lookup/appointment_report_export.h"
#include "core/patient/patient.h"
#include "core/store/env.h"
#include "core/store/option_lists.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/sheet_cells.h"
#include "support/time_zone.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kReportSearch = "/appointment/appointment/search";
constexpr const char* kReportFormResults = "/encounter/encounter/composition/results-many";

// Leaving out the years leaves the whole age unset, and a null gender leaves the gender unset; the
// band test needs both cases.
Patient reportPatient(std::optional<std::int64_t> years, const char* gender) {
    Patient p;
    if (years) {
        p.ageDuration = AgeDuration();
        p.ageDuration->years = years;
    }
    if (gender) p.gender = gender;
    return p;
}

// Looks the band up among the offered ones, so the tests pass the same items a user would choose.
// A value that is not offered gives a default item instead of a failure.
DropdownItem reportBand(const char* value) {
    for (const auto& item : constAges())
        if (item.value == QString::fromLatin1(value)) return item;
    return {};
}

// An appointment of a practitioner, speciality and service, with a patient of that age and sex.
std::string reportAppointment(const std::string& id, const std::string& practitioner, const std::string& service, int age,
                        const char* gender) {
    std::string out = R"({"id":")" + id + R"(","practitionerId":")" + practitioner + R"(","practitioner":{"id":")" +
                      practitioner + R"(","fullName":"Dr )" + practitioner + R"("},"serviceId":")" + service +
                      R"(","service":{"id":")" + service + R"(","name":"Service )" + service + R"("},"specialityId":"sp1",)"
                      R"("speciality":{"id":"sp1","name":"Cardiology"})";
    // A negative age stands for an appointment without a patient, and the gender is then ignored.
    if (age >= 0)
        out += R"(,"patient":{"id":"p)" + id + R"(","gender":")" + gender + R"(","ageDuration":{"years":)" + std::to_string(age) + "}}";
    return out + "}";
}

// totalCount is the number of items given, so the reply describes a single complete page.
std::string reportPage(const std::vector<std::string>& items) {
    std::string out = R"({"data":[)";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + R"(],"totalCount":)" + std::to_string(items.size()) + "}";
}

using test::shownCells;

// Exports through the stub into a temporary directory and reads the workbook back, so the tests
// check the file itself and not the data it was built from.
class AppointmentReportExportTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Most sheets below are counted from these four: d1 has a boy of 4 (a1) and a girl of 3
        // (a3), d2 has a girl of 7 (a2) and an appointment without a patient (a4). Tests that need
        // others register their own reply before exporting.
        stub->on("POST", kReportSearch,
                 StubReply::json(reportPage({reportAppointment("a1", "d1", "s1", 4, "MALE"), reportAppointment("a2", "d2", "s2", 7, "FEMALE"),
                                       reportAppointment("a3", "d1", "s2", 3, "FEMALE"), reportAppointment("a4", "d2", "s1", -1, "")})));
        stub->on("POST", kReportFormResults, StubReply::json("{}"));
    }
    // Exports with the state's choices and reads the file back.
    XlsxSheet exported(AppointmentReportExportState& state) {
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        const std::optional<QString> error = QCoro::waitFor(state.exportTo(path));
        // EXPECT is used because an ASSERT can return only from a void function, and this one
        // returns the sheet.
        EXPECT_EQ(error, std::nullopt);
        const XlsxBook book = readXlsx(path);
        EXPECT_TRUE(book.ok()) << book.error.toStdString();
        // An unreadable file gives an empty sheet, so the caller's comparison fails instead of
        // at(0) throwing.
        return book.ok() ? book.sheets.at(0) : XlsxSheet();
    }

    // Declared before the clock because members are initialised in order, and the clock's local
    // time has to be taken in this zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 5, 2, 11, 0)};
    QTemporaryDir dir;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(AppointmentReportExportTest, AgesFallInTheirBandsAndGendersInTheirColumns) {
    struct Case {
        std::optional<std::int64_t> years;
        const char* gender;
        PatientAgeBand band;
    };
    // Both ends belong to a band: 4 is still in "1-4" and 5 starts "5-9". A patient without an age
    // counts in "0-1", and a gender that is neither male nor female, or is missing, gives a band
    // but no column.
    const Case cases[] = {{0, "MALE", {"0-1", kMenColumn}},     {1, "FEMALE", {"1-4", kWomenColumn}},
                          {4, "MALE", {"1-4", kMenColumn}},     {5, "MALE", {"5-9", kMenColumn}},
                          {64, "FEMALE", {"60-64", kWomenColumn}}, {65, "FEMALE", {"65-200", kWomenColumn}},
                          {std::nullopt, "MALE", {"0-1", kMenColumn}}, {30, "OTHER", {"30-34", std::nullopt}},
                          {30, nullptr, {"30-34", std::nullopt}}};
    for (const Case& c : cases)
        EXPECT_EQ(getAge(reportPatient(c.years, c.gender)), c.band) << (c.years ? *c.years : -1) << " " << (c.gender ? c.gender : "none");
}

TEST_F(AppointmentReportExportTest, TheBandSumsAddTheChosenBandsOnly) {
    // The counts are nested by row key, then band, then the men's or women's column.
    AgeSexCounts counts;
    counts["k"]["1-4"][kMenColumn] = 2;
    counts["k"]["1-4"][kWomenColumn] = 3;
    counts["k"]["5-9"][kWomenColumn] = 4;
    counts["k"]["65-200"][kMenColumn] = 9;
    // Choosing no bands sums to zero; it does not mean all bands.
    EXPECT_EQ(menInBands(counts, "k", {}), 0);
    EXPECT_EQ(womenInBands(counts, "k", {}), 0);
    EXPECT_EQ(everyoneInBands(counts, "k", {}), 0);
    const std::vector<DropdownItem> two = {reportBand("5-9"), reportBand("1-4")};
    // Over "5-9" and "1-4" the men are 0 + 2 and the women 4 + 3, which makes 9 together. The 9
    // men of "65-200" stay out because that band is not chosen.
    EXPECT_EQ(menInBands(counts, "k", two), 2);
    EXPECT_EQ(womenInBands(counts, "k", two), 7);
    EXPECT_EQ(everyoneInBands(counts, "k", two), 9);
    EXPECT_EQ(everyoneInBands(counts, "other", two), 0);
}

TEST_F(AppointmentReportExportTest, TheSearchAsksEveryAppointmentOfTheWholeDays) {
    AppointmentReportExportState state;
    // 7776000 seconds are 90 days, so from 2 May 2025 the default start is 1 February, the first
    // day in the filter below.
    EXPECT_EQ(state.startDate(), Clock::now().addSeconds(-7776000));
    (void)exported(state);
    const auto sent = stub->requestsTo("POST", kReportSearch);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(test::filterLine(Json::parse(sent[0].body)),
              "dateTime BET 2025-02-01 00:00:00 - 2025-05-02 23:59:59 #10000 sort dateTime desc");
    // No encounter type chosen: no counts asked.
    EXPECT_TRUE(stub->requestsTo("POST", kReportFormResults).empty());
    // exportTo() has finished by now, and it must have cleared the loading flag.
    EXPECT_FALSE(state.loading());
}

TEST_F(AppointmentReportExportTest, BandsStandInTheOrderChosenAndCheckAllRestoresTheOfferedOrder) {
    AppointmentReportExportState state;
    state.addAge(reportBand("5-9"));
    state.addAge(reportBand("1-4"));
    // Adding a band a second time changes nothing: "5-9" keeps its first place and is not shown
    // twice.
    state.addAge(reportBand("5-9"));
    const XlsxSheet sheet = exported(state);
    // Each band takes a men's and a women's column. The children of d1, aged 4 and 3, give 1 and 1
    // under "1-4", and the girl of 7 gives d2 its 1 under "5-9". The appointment without a patient
    // is counted in no column, and the last row adds up the columns.
    const Rows expected = {
        {"\"Эмч\"", "\"Үзлэгт хамрагдсан хүний тоо\""},
        {"(empty)", "\"Насны бүлгээр\""},
        {"(empty)", "\"5-9\"", "(empty)", "\"1-4\""},
        {"(empty)", "\"Эрэгтэй\"", "\"Эмэгтэй\"", "\"Эрэгтэй\"", "\"Эмэгтэй\""},
        {"\"Dr d1\"", "0", "0", "1", "1"},
        {"\"Dr d2\"", "0", "1", "0", "0"},
        {"\"Нийт\"", "0", "1", "1", "1"},
    };
    EXPECT_EQ(shownCells(sheet), expected);
    // A merge reads as first row, first column, last row, last column. The name heading covers the
    // four heading rows, and the title and the age heading each cover the four band columns.
    EXPECT_EQ(sheet.merges, (std::vector<XlsxMerge>{{0, 0, 3, 0}, {0, 1, 0, 4}, {1, 1, 1, 4}}));

    // Choosing all replaces the earlier order with that of constAges(), and an unset value clears
    // the choice.
    state.toggleAllAges(true);
    ASSERT_EQ(state.chosenAges().size(), constAges().size());
    EXPECT_EQ(state.chosenAges().front().value, QString("0-1"));
    state.toggleAllAges(std::nullopt);
    EXPECT_TRUE(state.chosenAges().empty());
}

TEST_F(AppointmentReportExportTest, TypesAndBandsByServiceCountUnderTheirKeys) {
    stub->on("POST", kReportFormResults,
             StubReply::json(R"({"v1":{"cc":[{"cw39/cw44/cw56:0/cw60|value|code":"at0010"}]}})"));
    stub->on("POST", kReportSearch,
             StubReply::json(reportPage({R"({"id":"a1","visitId":"v1","serviceId":"s1","service":{"id":"s1","name":"ECG"},)"
                                   R"("patient":{"id":"p1","gender":"MALE","ageDuration":{"years":40}}})",
                                   R"({"id":"a2","serviceId":"s2","service":{"id":"s2","name":"Echo"}})"})));
    // The setting has to name "cc", the key of the form in the reply above, or the consultation
    // code would not be found.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nCHIEF_COMPLAINT_ID=cc\n");
    AppointmentReportExportState state;
    state.onCategoryChanged(QStringLiteral("service"));
    // The first type matches the code "at0010" of v1, so ECG gets a 1 under it; the other chosen
    // type has no visits and still gets its column of zeros.
    state.addEncounterType(reportEncounterTypes()[0]);
    state.addEncounterType(reportEncounterTypes()[4]);
    state.addAge(reportBand("40-44"));
    const XlsxSheet sheet = exported(state);
    // A type takes one column and a band two, with the types placed first. Echo has neither a
    // visit nor a patient, but it keeps its row, filled with zeros.
    const Rows expected = {
        {"\"Тасгийн нэр\"", "\"Үзлэгт хамрагдсан хүний тоо\""},
        {"(empty)", "\"Үзлэгийн төрөл\"", "(empty)", "\"Насны бүлгээр\""},
        {"(empty)", "\"Анхан\"", "\"Тандалт\"", "\"40-44\""},
        {"(empty)", "(empty)", "(empty)", "\"Эрэгтэй\"", "\"Эмэгтэй\""},
        {"\"ECG\"", "1", "0", "1", "0"},
        {"\"Echo\"", "0", "0", "0", "0"},
        {"\"Нийт\"", "1", "0", "1", "0"},
    };
    EXPECT_EQ(shownCells(sheet), expected);
    // Counts are numbers.
    EXPECT_NE(sheet.cell(4, 1).integer(), nullptr);
    // The type heading is merged over its two columns, while the age heading over the single band
    // has no merge.
    EXPECT_EQ(sheet.merges, (std::vector<XlsxMerge>{{0, 0, 3, 0}, {0, 1, 0, 4}, {1, 1, 1, 2}}));
    EXPECT_EQ(stub->requestsTo("POST", kReportFormResults).size(), 1u);
}

TEST_F(AppointmentReportExportTest, NothingChosenGivesTheNamesAndOnlyTheFirstColumnsMerge) {
    AppointmentReportExportState state;
    // An unset category falls back to grouping by practitioner.
    state.onCategoryChanged(std::nullopt);
    EXPECT_EQ(state.category(), "practitioner");
    const XlsxSheet sheet = exported(state);
    // Appointments without a patient still give their practitioner's row.
    const Rows expected = {{"\"Эмч\"", "\"Үзлэгт хамрагдсан хүний тоо\""}, {}, {}, {"\"Dr d1\""}, {"\"Dr d2\""}, {"\"Нийт\""}};
    EXPECT_EQ(shownCells(sheet), expected);
    // With no types or bands the heading takes three rows instead of four, two of them blank, and
    // the names start at row index 3.
    EXPECT_EQ(sheet.merges, (std::vector<XlsxMerge>{{0, 0, 2, 0}}));
}

TEST_F(AppointmentReportExportTest, AFailedSearchGivesTheHeadingsAndTheTotal) {
    // Replaces the reply from SetUp. exported() also checks that exportTo() gives no error, so a
    // failed search counts as a search without appointments and the file is still written.
    stub->on("POST", kReportSearch, StubReply::json(R"({"message":"down"})", 500));
    AppointmentReportExportState state;
    state.addAge(reportBand("1-4"));
    const XlsxSheet sheet = exported(state);
    const Rows expected = {{"\"Эмч\"", "\"Үзлэгт хамрагдсан хүний тоо\""},
                           {"(empty)", "\"Насны бүлгээр\""},
                           {"(empty)", "\"1-4\""},
                           {"(empty)", "\"Эрэгтэй\"", "\"Эмэгтэй\""},
                           {"\"Нийт\"", "0", "0"}};
    EXPECT_EQ(shownCells(sheet), expected);
}

TEST_F(AppointmentReportExportTest, AWriteThatCannotFinishSaysSoAndLeavesNoFile) {
    AppointmentReportExportState state;
    // The directory "missing" is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/report.xlsx"));
    // Called directly because exported() expects an export without an error.
    const std::optional<QString> error = QCoro::waitFor(state.exportTo(path));
    EXPECT_TRUE(error.has_value());
    EXPECT_FALSE(QFile::exists(path));
    // The loading flag has to be cleared on the failing path as well.
    EXPECT_FALSE(state.loading());
}

} // namespace
} // namespace his
