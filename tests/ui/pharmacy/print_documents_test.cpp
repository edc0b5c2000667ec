// The printed documents read back by real readers: poppler for the pages and the texts, poppler
// and zbar for the barcodes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/base/json_parse.h"
#include "core/lab/specimen.h"
#include "core/lookup/visit_lookups.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/translator.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "ui/pharmacy/label_prints.h"
#include "ui/lab/lab_result_print.h"
#include "ui/pharmacy/prescription_print.h"
#include "ui/common/print/print_service.h"

using namespace his;
using namespace his::print;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// The patient behind these documents. The last and first name print in full on a prescription
// ("Батсүх Дорж") and shortened on labels ("Б. Дорж"). The 7 years and FEMALE become "7/F" on a
// specimen label. Other tests compare these values as literal text, so changing one here breaks
// them.
Json patientJson() {
    return parseJsonOrThrow(R"({"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}],"gender":"FEMALE",
        "nationalityId":"УБ99010112","ageDuration":{"years":7,"months":2,"days":3},"contact":[{"phone":"99112233"}]})");
}

// Builds one drug line as the server would send it. The type lands second in drug_type_id, after a
// fixed 1, and components sets only the length of the active component list, which is filled with
// its own indexes.
Json drugLine(const std::string& type, int components, double quantity) {
    Json c = Json::array();
    for (int i = 0; i < components; ++i) c.push_back(i);
    Json line = Json::object();
    line["drug"] = Json{{"name", "Парацетамол"}, {"latin_name", "Paracetamolum"}, {"dose", "500мг"},
                        {"drug_type_id", Json::array({1, type})}, {"drug_active_components", c}};
    // The line's dose is in Latin letters and the drug's own dose above is in Cyrillic. That shows
    // which one a document used: the prescription expects "Paracetamolum 500mg", the label
    // "Парацетамол 500мг".
    line["dose"] = "500mg";
    line["quantity"] = quantity;
    // TID is the code whose translation, Three_times_a_day, opens the use line, followed by the
    // duration of 5 and the word for day.
    line["frequency"] = "TID";
    line["duration"] = "5";
    line["routeOfAdministration"] = "Oral";
    line["requestedDate"] = "2024-03-05T08:00:00";
    line["creatorUser"] = Json{{"fullName", "Сараа Болд"}};
    return line;
}

// Builds a prescription through its JSON, so the parsing is exercised too. With lines at 0 the
// details are an empty array rather than a missing key, and visitId decides which diagnosis the
// stub gives.
Prescription prescription(const std::string& type, int lines, const std::string& visitId) {
    Json p = Json::object();
    // Differs from the lines' requested date, so the "2024 оны 1 сарын 5" on the front page can
    // only come from the prescription itself.
    p["dateCreated"] = "2024-01-05T10:00:00";
    p["patient"] = patientJson();
    p["practitioner"] = parseJsonOrThrow(R"({"id":"d1","name":[{"lastName":"Ган","firstName":"Оюун"}]})");
    p["prescriptionType"] = type;
    p["visitId"] = visitId;
    p["details"] = Json::array();
    // Quantities run 20, 21, 22 and so on, so the "D.t.d.N 20" expected on the first page belongs
    // to the first line.
    for (int i = 0; i < lines; ++i) p["details"].push_back(drugLine("шахмал", 0, 20.0 + i));
    return Prescription::fromJson(p);
}

LabMainOrder order(const std::string& barcode, const std::string& tube) {
    Json o = Json::object();
    // An empty barcode leaves the key out of the JSON altogether, which makes an order that has no
    // barcode yet.
    if (!barcode.empty()) o["barcode"] = barcode;
    o["service"] = Json{{"type", Json{{"nameMn", "БИОХИМИ"}}}, {"sample", Json{{"nameMn", "Цус"}}}, {"tube", Json{{"name", tube}}}};
    return LabMainOrder::fromJson(o);
}

} // namespace HIS_LOCAL
} // namespace

// Puts a stub server behind the diagnosis lookup and a folder in place of the printer, so a test
// can read back the very bytes that would have been printed.
class PrintDocumentsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The answer depends on the visit named in the request body: one that contains "v2" in
        // quotes gets J06, any other gets A00. A diagnosis on a page therefore tells which visit
        // was asked for.
        stub->on("POST", "/report/tm/archetype-result/search", test::StubServer::Handler([](const test::RecordedRequest& r) {
            const std::string code = r.body.find("\"v2\"") != std::string::npos ? "J06" : "A00";
            return StubReply::json(std::string(R"([{"archetypeId":")") + Helper::kDiagnosisArchetype +
                                   R"(","results":[{"a5":{"value":{"value":")" + code + R"( - Name"}}}]}])");
        }));
        folder = std::make_shared<FolderPrintService>(jobs.path());
        installPrintService(folder);
    }
    void TearDown() override {
        // The installed service writes into this test's temporary folder, so it is taken out
        // before that folder goes away with the fixture.
        installPrintService(nullptr);
        ServerFixture::TearDown();
    }

    // Declared before the service that writes into it. Members are destroyed in reverse order, so
    // the folder is removed after the fixture's hold on the service has ended.
    QTemporaryDir jobs;
    std::shared_ptr<FolderPrintService> folder;
    test::RecordingNotifier toasts;
};

TEST_F(PrintDocumentsTest, EachPrescriptionTypePrintsItsFormsWithTheirOwnRule) {
    struct Case {
        std::string type;
        int lines;
        int pages;  // front and back per form of at most the type's lines
        const char* rule;
        const char* title;
    };
    // Pages are twice the number of forms, and forms are the lines divided by the type's limit,
    // rounded up. Five PRESCRIPTION lines at 3 per form make 2 forms and 4 pages; two NARCOTICS
    // lines at 1 per form also make 4. An unknown type falls back to the non-prescription title
    // and its rule.
    const std::vector<Case> cases = {
        {"PRESCRIPTION", 5, 4, "3-аас илүүгүй", "Prescription"},
        {"NON_PRESCRIPTION", 3, 2, "3-аас илүүгүй", "Non-prescription"},
        {"NARCOTICS", 2, 4, "1 эм бичих", "Narcotics"},
        {"PSYCHOTROPIC", 3, 4, "2-оос илүүгүй", "Psychotropic"},
        {"IN_CONTROL", 1, 2, "3-аас илүүгүй", "Controlled"},
        {"UNKNOWN", 1, 2, "3-аас илүүгүй", "Non-prescription"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The PDF is built by a coroutine that asks the server for the diagnosis. QCoro::waitFor
        // runs an event loop until it finishes, which lets the stub's reply arrive.
        const PdfOutcome out = QCoro::waitFor(getPrescriptionPdf({HIS_LOCAL::prescription(c.type, c.lines, "v1")}));
        ASSERT_TRUE(out.ok()) << out.errorKey.toStdString();
        const test::PdfFile pdf(out.bytes);
        ASSERT_EQ(pdf.pages(), c.pages);
        const QSizeF size = pdf.pageSize(1);
        // Sizes are in points, 72 to the inch: 240.94 by 609.45 is a form of 85 by 215 mm. The
        // tolerance absorbs rounding.
        EXPECT_NEAR(size.width(), 240.94, 0.6);
        EXPECT_NEAR(size.height(), 609.45, 0.6);
        const QString front = pdf.text(1);
        EXPECT_TRUE(test::holds(front, c.title)) << front.toStdString();
        EXPECT_TRUE(test::holds(front, "2024 оны 1 сарын 5"));
        EXPECT_TRUE(test::holds(front, "Өвчтөний овог,нэр: Батсүх Дорж"));
        EXPECT_TRUE(test::holds(front, "Diagnosis: A00"));
        EXPECT_TRUE(test::holds(front, "Регистрийн №: УБ99010112"));
        EXPECT_TRUE(test::holds(front, "Rp: Paracetamolum 500mg"));
        EXPECT_TRUE(test::holds(front, "D.t.d.N 20 in tab"));
        EXPECT_TRUE(test::holds(front, "Оюун Ган")) << front.toStdString();
        const QString back = pdf.text(2);
        EXPECT_TRUE(test::holds(back, c.rule)) << back.toStdString();
        EXPECT_TRUE(test::holds(back, "Олгосон"));
        // Drug lines per form: never more than the back page allows.
        const int perForm = PrescriptionPrint::formLineLimit(c.type);
        // The first form is filled before a second one starts. PRESCRIPTION has 5 lines and a
        // limit of 3, so page 1 shows 3; IN_CONTROL has 1 line and shows 1.
        EXPECT_EQ(front.count(QStringLiteral("Rp:")), std::min(perForm, c.lines));
    }
}

TEST_F(PrintDocumentsTest, EveryPrescriptionCarriesItsOwnVisitsDiagnosisAskedOncePerVisit) {
    // Drops whatever was recorded earlier, so the count at the end covers this one call.
    stub->clearRequests();
    // Four cases in one call: a visit with a line, the same visit without lines, a second visit,
    // and no visit. The three with a line give a front and a back each, so the fronts are pages 1,
    // 3 and 5.
    const PdfOutcome out = QCoro::waitFor(getPrescriptionPdf({HIS_LOCAL::prescription("PRESCRIPTION", 1, "v1"),
                                                              HIS_LOCAL::prescription("PRESCRIPTION", 0, "v1"),
                                                              HIS_LOCAL::prescription("PRESCRIPTION", 1, "v2"),
                                                              HIS_LOCAL::prescription("PRESCRIPTION", 1, "")}));
    ASSERT_TRUE(out.ok());
    const test::PdfFile pdf(out.bytes);
    ASSERT_EQ(pdf.pages(), 6);  // the prescription without lines adds none
    EXPECT_TRUE(test::holds(pdf.text(1), "Diagnosis: A00"));
    EXPECT_TRUE(test::holds(pdf.text(3), "Diagnosis: J06"));
    // Page 5 belongs to the prescription without a visit. Neither diagnosis may appear, which
    // shows that nothing carries over from the prescriptions before it.
    EXPECT_FALSE(test::holds(pdf.text(5), "Diagnosis: A00"));
    EXPECT_FALSE(test::holds(pdf.text(5), "Diagnosis: J06"));
    EXPECT_EQ(stub->requestCount(), 2u);  // v1 and v2; no visit asks nothing

    // An empty list is answered with a failed outcome, not with a PDF of no pages.
    EXPECT_FALSE(QCoro::waitFor(getPrescriptionPdf({})).ok());
}

TEST_F(PrintDocumentsTest, TheUseLineOfADrugWithoutARouteLeavesTheRouteOut) {
    // Built from the same translation keys the document uses, so the expectation holds in
    // whichever language is current.
    const QString use = translate("Three_times_a_day") + " 5 " + translate("Day").toLower();
    const QString oral = translate("Drug_Oral").toLower();
    const struct {
        const char* name;
        std::optional<std::string> route;
    } cases[] = {{"route", "Oral"}, {"no route", std::nullopt}, {"empty route", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prescription rx = HIS_LOCAL::prescription("PRESCRIPTION", 1, "v1");
        // Set on the parsed prescription because drugLine gives every line the route Oral. This
        // way an absent route and an empty one can be tried apart.
        rx.details->front().routeOfAdministration = c.route;
        const PdfOutcome out = QCoro::waitFor(getPrescriptionPdf({rx}));
        ASSERT_TRUE(out.ok()) << out.errorKey.toStdString();
        const QString front = test::PdfFile(out.bytes).text(1);
        if (c.route && !c.route->empty()) {
            EXPECT_TRUE(test::holds(front, use + " " + oral)) << front.toStdString();
        } else {
            EXPECT_TRUE(test::holds(front, use)) << front.toStdString();
            // Route names are looked up under keys such as Drug_Oral. Finding "drug_" in the text
            // would mean that a key was built from a missing route and printed untranslated.
            EXPECT_FALSE(front.contains(QStringLiteral("drug_"), Qt::CaseInsensitive)) << front.toStdString();
        }
    }
}

TEST_F(PrintDocumentsTest, DrugLabelPrintsOnAPageOfItsOwnSize) {
    Person printer;
    printer.name.push_back(PersonName());
    printer.name.back().lastName = "Цэцэг";
    printer.name.back().firstName = "Нараа";
    // The same line is printed twice, once with a stop date and once without. The second label
    // keeps the sentence but leaves the end date blank: "03.05 өдрөөс хүртэл".
    Json withStop = HIS_LOCAL::drugLine("шахмал", 0, 10);
    withStop["stopDate"] = "2024-03-12T08:00:00";
    const auto patient = Patient::fromJson(HIS_LOCAL::patientJson());
    const PrintAttempt attempt = QCoro::waitFor(printDrugLabels(
        patient, {PrescriptionDetails::fromJson(withStop), PrescriptionDetails::fromJson(HIS_LOCAL::drugLine("шахмал", 0, 10))},
        printer));
    ASSERT_TRUE(attempt.printed());
    // Both labels go to the printer as one job, so there is one file with two pages.
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    ASSERT_EQ(pdf.pages(), 2);
    const QSizeF size = pdf.pageSize(1);
    // Bounds in points rather than an exact size: enough to prove that the label did not come out
    // on the prescription form, which is wider and about 609 points high.
    EXPECT_GT(size.width(), 60);
    EXPECT_LT(size.width(), 240);
    EXPECT_LT(size.height(), 120);
    const QString first = pdf.text(1);
    EXPECT_TRUE(test::holds(first, "Б. Дорж УБ99010112 Female")) << first.toStdString();
    EXPECT_TRUE(test::holds(first, "Парацетамол 500мг"));
    EXPECT_TRUE(test::holds(first, "03.05 өдрөөс 03.12 хүртэл"));
    EXPECT_TRUE(test::holds(first, "Жор бичсэн Сараа Болд"));
    EXPECT_TRUE(test::holds(first, "Хэвлэсэн"));
    EXPECT_TRUE(test::holds(pdf.text(2), "03.05 өдрөөс хүртэл"));
}

// Here each label travels with its own patient, and a line may have none. The labels must not
// borrow a patient from the one before.
TEST_F(PrintDocumentsTest, AnOrderCollectionsLabelsEachNameTheirLinesPatient) {
    Person printer;
    printer.name.push_back(PersonName());
    printer.name.back().lastName = "Цэцэг";
    printer.name.back().firstName = "Нараа";
    DrugLabelLines labels;
    // The empty name stands for a line without a patient: the optional stays unset, yet its label
    // is still made.
    for (const char* first : {"Дорж", "Болд", ""}) {
        Json line = HIS_LOCAL::drugLine("шахмал", 0, 2);
        line["requestedDate"] = "2024-03-01T08:00:00";
        line["stopDate"] = "2024-03-05T20:00:00";
        std::optional<Patient> patient;
        if (*first) {
            Json p = HIS_LOCAL::patientJson();
            // Both patients keep the same last name and registration number, so only the first
            // name tells whether a page got the right one.
            p["name"][0]["firstName"] = first;
            patient = Patient::fromJson(p);
        }
        labels.emplace_back(patient, PrescriptionDetails::fromJson(line));
    }
    // The bytes are taken straight from the builder, without a print job.
    const test::PdfFile pdf(drugLabelsPdf(labels, printer).bytes);
    ASSERT_EQ(pdf.pages(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdf.text(page);
        EXPECT_TRUE(test::holds(text, "03.01 өдрөөс 03.05 хүртэл")) << text.toStdString();
        EXPECT_TRUE(test::holds(text, "Жор бичсэн Сараа Болд")) << text.toStdString();
        EXPECT_TRUE(test::holds(text, "Хэвлэсэн")) << text.toStdString();
    }
    EXPECT_TRUE(test::holds(pdf.text(1), "Б. Дорж УБ99010112")) << pdf.text(1).toStdString();
    EXPECT_TRUE(test::holds(pdf.text(2), "Б. Болд УБ99010112")) << pdf.text(2).toStdString();
    EXPECT_FALSE(pdf.text(3).contains(QStringLiteral("УБ99010112")));
}

TEST_F(PrintDocumentsTest, SpecimenSheetHasOneDecodableLabelPerSpecimen) {
    const auto patient = Patient::fromJson(HIS_LOCAL::patientJson());
    // Orders are grouped by barcode and tube. The two "240305001" with "Улаан" share a label, the
    // same barcode with "Ягаан" gets its own, the order without a barcode gets none, and "LAB-77"
    // makes the third.
    const std::vector<LabMainOrder> lines = {HIS_LOCAL::order("240305001", "Улаан"), HIS_LOCAL::order("240305001", "Улаан"),
                                             HIS_LOCAL::order("240305001", "Ягаан"), HIS_LOCAL::order("", "Улаан"),
                                             HIS_LOCAL::order("LAB-77", "Улаан")};
    const PrintAttempt attempt = QCoro::waitFor(printSpecimenLabels(lines, patient));
    ASSERT_TRUE(attempt.printed());
    const test::PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 3);
    // Labels follow the order in which specimens first appear. Pages count from 1 and the list
    // from 0, hence the page - 1 below.
    const QStringList expected = {"240305001", "240305001", "LAB-77"};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pdf.barcodes(page), expected[page - 1]);
        const QString text = pdf.text(page);
        EXPECT_TRUE(test::holds(text, "биохими"));
        EXPECT_TRUE(test::holds(text, "УБ99010112 7/F Б. Дорж")) << text.toStdString();
        // Only the shape of the date and time is checked, not its value. The date parts may be
        // split by a hyphen or by white space.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d{4}[-\\s]\\d\\d[-\\s]\\d\\d \\d\\d:\\d\\d:\\d\\d")).match(text).hasMatch());
    }
    EXPECT_GE(pdf.pageSize(1).width(), 100);
}

TEST_F(PrintDocumentsTest, ABarcodeZintCannotEncodeIsReportedNotPrinted) {
    const PrintAttempt bad = QCoro::waitFor(printBarcodeLabel(QStringLiteral("Дээж-№1")));
    // The status stays empty because the job never reached the print service. An empty status
    // means "not tried", unlike failed or cancelled.
    EXPECT_FALSE(bad.status);
    EXPECT_EQ(bad.document.errorKey, QStringLiteral("Print_barcode_invalid"));
    EXPECT_EQ(folder->jobsSeen(), 0);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, QStringLiteral("error"));

    // A valid code printed right afterwards shows that the refusal leaves nothing behind that
    // blocks the next job.
    const PrintAttempt good = QCoro::waitFor(printBarcodeLabel(QStringLiteral("BD-2024-0042")));
    ASSERT_TRUE(good.printed());
    const test::PdfFile pdf(good.document.bytes);
    EXPECT_EQ(pdf.barcodes(1), QStringLiteral("BD-2024-0042"));
    EXPECT_TRUE(test::holds(pdf.text(1), "/"));
}

TEST_F(PrintDocumentsTest, APrinterThatFailsOrIsCancelledIsReportedAndTheDocumentKept) {
    for (const PrintStatus answer : {PrintStatus::cancelled, PrintStatus::failed}) {
        // Each pass expects exactly one message, so the one from the pass before must go first.
        toasts.entries.clear();
        folder->answer = answer;
        const PrintAttempt attempt = QCoro::waitFor(printBarcodeLabel(QStringLiteral("X1")));
        EXPECT_EQ(attempt.status, answer);
        ASSERT_EQ(toasts.entries.size(), 1u);
        // Cancelling is the user's own choice and gives a warning; a failure gives an error.
        EXPECT_EQ(toasts.entries[0].kind, answer == PrintStatus::failed ? QStringLiteral("error") : QStringLiteral("warning"));
        ASSERT_FALSE(attempt.document.bytes.isEmpty());
        // The folder now accepts jobs again, so the kept bytes can be printed without building the
        // document a second time.
        folder->answer = PrintStatus::printed;
        PrintJob again{QStringLiteral("again"), attempt.document.bytes};
        EXPECT_EQ(QCoro::waitFor(printPdf(again)), PrintStatus::printed);
    }
    // One file per pass, both from the repeated jobs: the cancelled and the failed attempt wrote
    // nothing.
    EXPECT_EQ(folder->written().size(), 2u);
}

namespace {
namespace HIS_LOCAL {

// Builds a result with the given number of specimens, each with linesEach lines, plus one more
// specimen that has no lines and must not be printed.
LabOrderResult labResult(int specimens, int linesEach) {
    Json r = Json::object();
    r["visit"] = Json{{"id", "v1"}, {"saleOrderName", "S00042"}, {"dateCreated", "2024-03-05T09:30:00"}};
    r["specimens"] = Json::array();
    for (int s = 0; s < specimens; ++s) {
        Json sp = Json::object();
        sp["id"] = "s" + std::to_string(s);
        sp["type"] = Json{{"nameMn", "БИОХИМИ"}};
        sp["equipment"] = Json{{"name", "Cobas c311"}};
        sp["sample"] = Json{{"nameMn", "Ийлдэс"}};
        sp["collectedUserId"] = "u1";
        sp["collectedDate"] = "2024-03-05T10:00:00";
        sp["detail"] = Json::array();
        for (int l = 0; l < linesEach; ++l)
            sp["detail"].push_back(Json{{"nameMn", "Глюкоз " + std::to_string(l)}, {"result", l % 2 ? "7.5" : "4.2"},
                                        {"unit", "ммоль/л"}, {"reference", "3.9-6.1"}});
        r["specimens"].push_back(sp);
    }
    r["specimens"].push_back(Json{{"id", "empty"}, {"type", Json{{"nameMn", "ШЭЭС"}}}});
    // A specimen holds only the collector's id, u1. The name printed for it comes from this
    // separate map of ids.
    auto ids = std::make_shared<IdsMapResponse>();
    ids->practitioners["u1"] = Json{{"fullName", "Ариунаа"}};
    return LabOrderResult::fromJson(r, ids);
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(PrintDocumentsTest, LabResultFlowsOverPagesAndRefusesMoreThanItsLimit) {
    const auto patient = Patient::fromJson(HIS_LOCAL::patientJson());
    const PrintAttempt attempt = QCoro::waitFor(printLabResult(HIS_LOCAL::labResult(2, 3), patient));
    ASSERT_TRUE(attempt.printed());
    const test::PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    // 595.28 points is the width of an A4 page, 210 mm.
    EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
    const QString text = pdf.text(1);
    EXPECT_TRUE(test::holds(text, "S00042"));
    EXPECT_TRUE(test::holds(text, "Глюкоз 1 7.5 ммоль/л 3.9-6.1 H")) << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Ариунаа"));
    EXPECT_TRUE(test::holds(text, "2024-03-05 10:00:00"));
    EXPECT_FALSE(test::holds(text, "ШЭЭС"));  // a specimen without result lines is left out

    // 3 specimens of 400 lines make 1200 lines: enough to run over more than ten pages while still
    // within the limit. The builder is called directly, so nothing is printed.
    const PdfOutcome many = labResultPdf(HIS_LOCAL::labResult(3, 400), patient, {}, std::nullopt);
    ASSERT_TRUE(many.ok());
    EXPECT_GT(test::PdfFile(many.bytes).pages(), 10);

    toasts.entries.clear();
    // 40 specimens of 200 lines make 8000 lines, which is past the page limit. The whole document
    // is refused with a message, not cut short.
    const PrintAttempt over = QCoro::waitFor(printLabResult(HIS_LOCAL::labResult(40, 200), patient));
    EXPECT_FALSE(over.status);
    EXPECT_EQ(over.document.errorKey, QStringLiteral("Print_page_limit"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, QStringLiteral("error"));
}

TEST(LabResultFlag, ComesFromTheReferenceRange) {
    const struct {
        const char* line;
        const char* flag;
    } cases[] = {
        {R"({"result":"7","reference":"3.9-6.1"})", "H"},  {R"({"result":"3","reference":"3.9-6.1"})", "L"},
        {R"({"result":"6.1","reference":"3.9-6.1"})", ""}, {R"({"result":"","reference":"3.9-6.1","flag":"H"})", ""},
        {R"({"result":"x","reference":"1-2"})", ""},       {R"({"result":"5","reference":"<5","flag":"N"})", "N"},
        {R"({"result":"5","reference":"a-9"})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LabResultDetail::fromJson(parseJsonOrThrow(c.line)).localFlag(), c.flag) << c.line;
}
