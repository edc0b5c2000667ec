// The visit record, radiology label, admission band, appointment list, filled form and
// hearing-aid prints, read back with poppler: pages, sizes, texts and pictures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "core/base/clock.h"
#include "core/app/dialogs/billing_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/admission_band_print.h"
#include "ui/appointment/appointment_list_print.h"
#include "ui/emr/form_print.h"
#include "ui/billing/hearing_aid_print.h"
#include "ui/radiology/radiology_label_print.h"
#include "ui/emr/visit_record_print.h"
#include "ui/templates/template_print.h"

using namespace his;
using namespace his::print;
using his::test::holds;
using his::test::PdfFile;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Kept as JSON because the tests also nest it in studies, admission entries and order lines, serve
// it as a server reply, and erase fields from a copy.
Json patientJson() {
    return parseJsonOrThrow(R"({"id":"p1","code":"P-000123","name":[{"lastName":"Батсүх","firstName":"Дорж"}],
        "gender":"FEMALE","nationalityId":"УБ99010112","age":7,"birthdate":"2017-01-05T00:00:00",
        "ageDuration":{"years":7,"months":2,"days":3},"contact":[{"phone":"99112233"}],
        "address":[{"city":"Улаанбаатар","district":"Баянзүрх"}]})");
}

Patient patient() { return Patient::fromJson(patientJson()); }

// A plain grey picture of the given pixel size, for tests where only the presence or the size of a
// picture matters.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

// Each line has the same drug but its own quantity, counting up from 10, so two lines carry 10 and
// 11.
Prescription prescription(int lines) {
    Json p = Json::object();
    p["details"] = Json::array();
    for (int i = 0; i < lines; ++i)
        p["details"].push_back(Json{{"drug", Json{{"name", "Парацетамол"}, {"latin_name", "Paracetamolum"}}},
                                    {"quantity", 10 + i}, {"duration", "5"}});
    return Prescription::fromJson(p);
}

// A visit with a value for every text row and as many notes as asked for; a large count is how the
// tests force page breaks.
EmrPrint visit(int notes) {
    EmrPrint record;
    record.patient = patient();
    record.values = Json{{"primary_diagnosis", "J06 Амьсгалын дээд замын халдвар"},
                         {"secondary_diagnosis", "R50 Халууралт"},
                         {"complaint", "Хоолой өвдөнө"},
                         {"descriptions", "Хоолой улайсан"},
                         {"note", Json::array()},
                         {"advices", Json::array({"Дулаан ундаа уух"})}};
    // Notes are numbered from 1, so visit(2) holds "Тэмдэглэл 1" and "Тэмдэглэл 2".
    for (int i = 0; i < notes; ++i) record.values["note"].push_back("Тэмдэглэл " + std::to_string(i + 1));
    record.visitDate = DateTime::local(2024, 3, 5, 9, 30, 15);
    record.practitioner = Practitioner::fromJson(parseJsonOrThrow(R"({"name":[{"lastName":"Ган","firstName":"Оюун"}]})"));
    // Two prescriptions with 2 + 1 drug lines, so a test can tell whether the numbering restarts
    // at the second one.
    record.prescriptions = {prescription(2), prescription(1)};
    return record;
}

} // namespace HIS_LOCAL
} // namespace

class RecordPrintsTest : public test::ServerFixture {
protected:
    // Print jobs go into a temporary folder instead of to a printer, and the test keeps its own
    // pointer to the service to count the jobs and open the files.
    void SetUp() override {
        ServerFixture::SetUp();
        folder = std::make_shared<FolderPrintService>(jobs.path());
        installPrintService(folder);
    }
    void TearDown() override {
        // The installed service is shared by the whole process, so it is removed before the server
        // fixture goes down; otherwise the next test could print into a folder that no longer
        // exists.
        installPrintService(nullptr);
        ServerFixture::TearDown();
    }

    // Declared before the service that writes into it, so that on destruction the fixture lets go
    // of the service first and deletes the directory afterwards.
    QTemporaryDir jobs;
    std::shared_ptr<FolderPrintService> folder;
    test::RecordingNotifier toasts;
    // Freezes the current time for the prints that show it: the visit record's printed time, the
    // band's date and the date on the hearing-aid form.
    ScopedClock clock{DateTime::local(2024, 6, 1, 14, 5, 0)};
};

TEST_F(RecordPrintsTest, VisitRecordPrintsEveryRowUnderTheHospitalHeader) {
    EmrPrint record = HIS_LOCAL::visit(2);
    // A null image stands next to a real one, and below a string that is no picture stands next to
    // a valid PNG; neither may make the print fail.
    record.images = {HIS_LOCAL::picture(40, 30), QImage()};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded straight into the byte array through the buffer, so no file is needed to
    // get valid base64.
    HIS_LOCAL::picture(20, 20).save(&buffer, "PNG");
    record.base64Images = {QString::fromLatin1(png.toBase64()), QStringLiteral("not a picture")};
    const PdfOutcome out = visitRecordPdf(record, std::nullopt, QImage());
    ASSERT_TRUE(out.ok()) << out.errorKey.toStdString();
    const PdfFile pdf(out.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    // A4 in points: 210 mm / 25.4 × 72 = 595.28, and 297 mm gives 841.89. The tolerance allows for
    // rounding in the file.
    EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
    EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
    const QString text = pdf.text(1);
    for (const char* words : {"Hospital name:", "РД УБ99010112", "ID P-000123", "Date: 2024.03.05 09:30:15",
                              "Last name: Батсүх", "First name: Дорж", "Age: 7", "Doctor: Оюун Ган", "Printed time:",
                              "2024.06.01 14:05:00", "Diagnosis: J06 Амьсгалын дээд замын халдвар",
                              "Secondary diagnosis: R50 Халууралт", "Зовиур: Хоолой өвдөнө", "Бодит үзлэг: Хоолой улайсан",
                              "notes: Тэмдэглэл 1", "notes: Тэмдэглэл 2", "Advice: Дулаан ундаа уух",
                              "Эмийн эмчилгээ", "1. Paracetamolum", "3. Paracetamolum"})
        EXPECT_TRUE(holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    // The drug numbers run on across both prescriptions, 2 + 1 = 3 lines, so no line of the page
    // may begin with "4.". The (?m) flag lets ^ match at each line start.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("(?m)^\\s*4\\.")).match(text).hasMatch());
}

TEST_F(RecordPrintsTest, VisitRecordWithoutFilesOrDrugsKeepsTheBoxAndTheHeading) {
    EmrPrint bare;
    bare.patient = HIS_LOCAL::patient();
    // The count adds up as 3 + 4 + 1 + 1 + 1 = 10. It is asserted on the blocks because an empty
    // box and a gap leave no text to look for in the PDF.
    const Els blocks = bare.blocks();
    // Three identity rows, four single rows, the picture box, a gap and the heading.
    ASSERT_EQ(blocks.size(), 10u);
    const PdfFile pdf(visitRecordPdf(bare, std::nullopt, QImage()).bytes);
    const QString text = pdf.text(1);
    EXPECT_TRUE(holds(text, "Diagnosis:")) << text.toStdString();
    EXPECT_TRUE(holds(text, "Эмийн эмчилгээ"));
    // The advice row disappears when there is no advice, unlike the diagnosis row, whose label
    // prints without a value.
    EXPECT_FALSE(holds(text, "Advice:"));
    // The heading for the drugs stays, but no numbered line may follow it.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("(?m)^\\s*1\\.")).match(text).hasMatch());
}

namespace {
namespace HIS_LOCAL {

// Rows of pixels that are dark across most of the page: the horizontal rules of the rows.
int ruleRows(const QImage& page) {
    int rows = 0;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 160;
        // A pixel is dark below grey 160, and a row counts when more than three quarters of it is
        // dark: on a page 1200 pixels wide, at least 901 pixels.
        rows += dark > page.width() * 3 / 4;
    }
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(RecordPrintsTest, NoteAndAdviceRowsCloseWithARuleOnlyWithoutPictures) {
    EmrPrint plain = HIS_LOCAL::visit(2);  // two notes and one advice
    EmrPrint withPictures = plain;
    withPictures.images = {QImage()};  // a picture that could not be loaded: the list is not empty
    // Both records differ only in the picture list, so subtracting the two counts cancels the
    // rules they share and leaves those of the two notes and the advice. The tolerance of 1 allows
    // for a rule that falls between pixel rows.
    const QImage ruled = PdfFile(visitRecordPdf(plain, std::nullopt, QImage()).bytes).render(1, 144);
    const QImage open = PdfFile(visitRecordPdf(withPictures, std::nullopt, QImage()).bytes).render(1, 144);
    ASSERT_FALSE(ruled.isNull());
    // Three rules of 1 pt more, 2 px each at 144 dpi.
    EXPECT_NEAR(HIS_LOCAL::ruleRows(ruled) - HIS_LOCAL::ruleRows(open), 6, 1)
        << HIS_LOCAL::ruleRows(ruled) << " " << HIS_LOCAL::ruleRows(open);
}

// Ninety notes must spill over but stay within the limit, while a thousand must go past it.
TEST_F(RecordPrintsTest, VisitRecordRunsOverPagesWithTheHeaderOnEachAndStopsAtTen) {
    const PdfOutcome three = visitRecordPdf(HIS_LOCAL::visit(90), std::nullopt, QImage());
    ASSERT_TRUE(three.ok());
    const PdfFile pdf(three.bytes);
    ASSERT_GT(pdf.pages(), 1);
    // Page numbers in the PDF reader start at 1, so the loop includes the last page.
    for (int page = 1; page <= pdf.pages(); ++page) EXPECT_TRUE(holds(pdf.text(page), "Hospital name:")) << page;

    const PdfOutcome over = visitRecordPdf(HIS_LOCAL::visit(1000), std::nullopt, QImage());
    EXPECT_FALSE(over.ok());
    EXPECT_EQ(over.errorKey, QStringLiteral("Print_page_limit"));
    // A refused print hands back no bytes, so a caller cannot send a shortened record to the
    // printer by mistake.
    EXPECT_TRUE(over.bytes.isEmpty());
}

namespace {
namespace HIS_LOCAL {

// An imaging form for the shared patient with a given number of pictures; the count decides
// whether it fits one page, spills over or is refused.
ImagingReportPrint imagingForm(int pictures) {
    ImagingReportPrint form;
    form.patient = patient();
    form.study = RadiologyStudy::fromJson(Json{
        {"order", Json{{"dateCreated", "2024-03-05T09:30:00"}, {"service", Json{{"name", "Цээжний рентген"}}}}}});
    // There are two dashes in the text on purpose: the code is what stands before the first one,
    // here "A09".
    form.diagnosisCode = diagnosisCodeOf(QStringLiteral("A09 - Gastroenteritis - acute"));
    for (int i = 0; i < pictures; ++i) form.images.push_back(picture(300, 200));
    return form;
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(RecordPrintsTest, TheImagingFormPrintsTheCodeBeforeTheDashAndTheRadiologyFooter) {
    // Text without a dash is returned whole.
    EXPECT_EQ(diagnosisCodeOf(QStringLiteral("J06")), QStringLiteral("J06"));
    // The print is a coroutine; waitFor runs the event loop until it finishes, so the folder can
    // be examined right after.
    const PrintAttempt attempt =
        QCoro::waitFor(printDocument(QStringLiteral("imaging"), imagingReportPdf(HIS_LOCAL::imagingForm(2), std::nullopt, QImage())));
    ASSERT_TRUE(attempt.printed());
    ASSERT_EQ(folder->written().size(), 1u);
    // The check reads the file the service wrote, not the bytes in memory, so it covers the whole
    // way from the form to the print job.
    QFile written(folder->written().front());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const PdfFile pdf(written.readAll());
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    for (const char* words : {"Цээжний рентген", "Иргэний мэдээлэл", "Илгээсэн", "Оношилгоонд", "Б. Дорж",
                              "УБ99010112", "2024.03.05 09:30", "A09", "Printed date:"})
        EXPECT_TRUE(holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Gastroenteritis")));
    // This word opens the edition note, which must stay off the page under the fixture's own
    // server address.
    EXPECT_FALSE(text.contains(QStringLiteral("Жич:")));
}

TEST_F(RecordPrintsTest, AZarnAddressPutsTheEditionFooterAboveTheRadiologyFooter) {
    // The footers look at the address while a PDF is being built, so both documents are made
    // between this load and the one that puts the stub server's address back.
    Env::loadFromText("BASE_URL=https://his.zarn.example\n");
    const PdfOutcome withStudy = imagingReportPdf(HIS_LOCAL::imagingForm(0), std::nullopt, QImage());
    const PdfOutcome visit = visitRecordPdf(HIS_LOCAL::visit(1), std::nullopt, QImage());
    // Restored before the first assertion, because a failing ASSERT returns at once and would skip
    // it.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
    ASSERT_TRUE(withStudy.ok());
    const QString both = PdfFile(withStudy.bytes).text(1);
    const qsizetype edition = both.indexOf(QStringLiteral("Жич:"));
    const qsizetype radiology = both.indexOf(QStringLiteral("Performed"));
    ASSERT_GE(edition, 0) << both.toStdString();
    ASSERT_GE(radiology, 0) << both.toStdString();
    EXPECT_LT(edition, radiology);
    const QString plain = PdfFile(visit.bytes).text(1);
    EXPECT_TRUE(plain.contains(QStringLiteral("Жич:")));
    // The visit record carries the edition note but not the radiology dates, so the two footers
    // are chosen independently.
    EXPECT_FALSE(plain.contains(QStringLiteral("Performed")));
}

TEST_F(RecordPrintsTest, AnImagingFormOverTenPagesIsRefused) {
    // The 240 pictures of 300 × 200 pixels are there only to push the form past its page limit.
    const PdfOutcome over = imagingReportPdf(HIS_LOCAL::imagingForm(240), std::nullopt, QImage());
    EXPECT_FALSE(over.ok());
    EXPECT_EQ(over.errorKey, QStringLiteral("Print_page_limit"));
}

TEST_F(RecordPrintsTest, VisitRecordLabelsFollowTheLanguage) {
    // Labels are looked up while the PDF is built, so the language only has to be switched around
    // that one call. It goes back to English at once because the other tests expect English
    // labels.
    Translator::instance().setLanguage(QStringLiteral("mn"));
    const PdfOutcome out = visitRecordPdf(HIS_LOCAL::visit(1), std::nullopt, QImage());
    Translator::instance().setLanguage(QStringLiteral("en"));
    const QString text = PdfFile(out.bytes).text(1);
    EXPECT_TRUE(holds(text, "Эмч: Оюун Ган")) << text.toStdString();
    EXPECT_TRUE(holds(text, "Онош: J06"));
    EXPECT_TRUE(holds(text, "Эмчийн тэмдэглэл: Тэмдэглэл 1"));
    EXPECT_TRUE(holds(text, "Зөвлөгөө: Дулаан ундаа уух"));
}

TEST_F(RecordPrintsTest, RadiologyLabelShowsThePatientTheExaminationAndTheTime) {
    // The study holds the patient and the examination as nested JSON, so the second half of the
    // test can erase parts of it and build a poorer study.
    Json study = Json{{"dateCreated", "2024-03-05T09:30:00"}, {"patient", HIS_LOCAL::patientJson()},
                      {"order", Json{{"service", Json{{"name", "Цээжний рентген"}}}}}};
    const PrintAttempt attempt = QCoro::waitFor(printRadiologyLabel(RadiologyStudy::fromJson(study)));
    ASSERT_TRUE(attempt.printed());
    const PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    // The page is the size of a label, not A4: 200 pt is about 71 mm and 60 pt about 21 mm.
    EXPECT_LT(pdf.pageSize(1).width(), 200);
    EXPECT_LT(pdf.pageSize(1).height(), 60);
    const QString text = pdf.text(1);
    // The line is made of the last name's initial, the first name, the age and the gender's
    // initial: 7 and FEMALE give "7/F".
    EXPECT_TRUE(holds(text, "Б. Дорж 7/F")) << text.toStdString();
    EXPECT_TRUE(holds(text, "Цээжний рентген"));
    EXPECT_TRUE(holds(text, "2024-03-05 09:30:00"));

    study.erase("order");
    // Without a gender the slash stays and nothing follows it.
    study["patient"].erase("gender");
    const QString bare = PdfFile(radiologyLabelPdf(RadiologyStudy::fromJson(study)).bytes).text(1);
    EXPECT_TRUE(holds(bare, "Б. Дорж 7/")) << bare.toStdString();
    EXPECT_FALSE(holds(bare, "7/F"));
    // The examination's line keeps its height when it has no name: the pattern wants an empty line
    // between the age and the date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("7/\\s*\\n\\s*\\n\\s*2024")).match(bare).hasMatch()) << bare.toStdString();
}

TEST_F(RecordPrintsTest, AdmissionBandShowsNameRegisterDateAndWardWithOrWithoutLogo) {
    // The entry itself has no date, so the one expected on the band below can only come from the
    // frozen clock.
    const AdmissionQueue entry = AdmissionQueue::fromJson(
        Json{{"id", "q1"}, {"patient", HIS_LOCAL::patientJson()}, {"location", Json{{"id", "l1"}, {"name", "Хүүхдийн тасаг 204"}}}});
    const PrintAttempt attempt = QCoro::waitFor(printAdmissionBand(entry));
    ASSERT_TRUE(attempt.printed());
    const PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    const QSizeF plain = pdf.pageSize(1);
    EXPECT_LT(plain.height(), 90);
    const QString text = pdf.text(1);
    for (const char* words : {"Дорж Батсүх", "УБ99010112", "2024-06-01", "Хүүхдийн тасаг 204"})
        EXPECT_TRUE(holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();

    // A square logo widens the band by 50 pt. The plain width, measured above, is the base, so the
    // check holds whatever that width is.
    const PdfFile withLogo(admissionBandPdf(entry, HIS_LOCAL::picture(100, 100)).bytes);
    EXPECT_NEAR(withLogo.pageSize(1).width(), plain.width() + 50, 1);

    // An entry without patient or ward must still give a readable page with the date on it.
    const QString empty = PdfFile(admissionBandPdf(AdmissionQueue::fromJson(Json::object()), QImage()).bytes).text(1);
    EXPECT_TRUE(holds(empty, "2024-06-01"));
}

namespace {
namespace HIS_LOCAL {

// The day also makes the id, so appointments on different days are distinct. It must be a valid
// day of March.
Appointment appointment(int day, const char* organization, std::vector<std::string> notes) {
    // One-digit days get a leading zero because the date has to be in ISO form: 5 becomes
    // "2024-03-05T09:30:00" and 12 stays "2024-03-12T09:30:00".
    Json a = Json{{"id", "a" + std::to_string(day)}, {"appointmentSlot", Json{{"startDateTime", "2024-03-" + std::string(day < 10 ? "0" : "") +
                                                                 std::to_string(day) + "T09:30:00"}}},
                  {"organization", Json{{"name", organization}}}};
    // With no notes the key is left out altogether, so the print also meets an appointment that
    // has no such field.
    if (!notes.empty()) {
        a["notes"] = Json::array();
        for (const auto& n : notes) a["notes"].push_back(Json{{"note", n}});
    }
    return Appointment::fromJson(a);
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(RecordPrintsTest, AppointmentListPrintsTheHeaderAndOneRowPerAppointment) {
    // One appointment with two notes and one with none, to cover both forms of the remarks cell.
    const PdfOutcome out = appointmentListPdf(HIS_LOCAL::patient(),
                                              {HIS_LOCAL::appointment(5, "Дотрын кабинет", {"Өлөн үед", "Шинжилгээтэй"}),
                                               HIS_LOCAL::appointment(12, "ENT", {})});
    ASSERT_TRUE(out.ok());
    const PdfFile pdf(out.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
    const QString text = pdf.text(1);
    // One start time feeds two columns, "05 March 2024" and "09:30". The title "Mrs." follows from
    // the gender, and the age from the years, months and days 7, 2 and 3.
    for (const char* words : {"Appointment list", "HN", "Mrs. Дорж Батсүх", "DOB 05 Jan 2017", "Age 7Y 2M 3D", "Date",
                              "Time", "Care provider /", "Resource", "Remarks", "05 March 2024", "09:30", "Дотрын кабинет",
                              "Өлөн үед", "Шинжилгээтэй", "12 March 2024", "ENT"})
        EXPECT_TRUE(holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    // The notes stand on lines of their own.
    EXPECT_FALSE(text.contains(QStringLiteral("үедШинж")));

    Patient young = HIS_LOCAL::patient();
    // With age, birth date and appointments gone, the labels and the column heads must remain. The
    // age then shows only its unit letters, "Age Y M D".
    young.ageDuration.reset();
    young.birthdate.reset();
    young.gender = "MALE";
    const QString bare = PdfFile(appointmentListPdf(young, {}).bytes).text(1);
    EXPECT_TRUE(holds(bare, "Mr. Дорж Батсүх")) << bare.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Age Y M D")).match(bare).hasMatch()) << bare.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("DOB\\s")).match(bare).hasMatch());
    EXPECT_TRUE(holds(bare, "Remarks"));

    // Two hundred rows with two notes each need more than one page but are still accepted.
    std::vector<Appointment> many(200, HIS_LOCAL::appointment(7, "ENT", {"a", "b"}));
    const PdfOutcome longer = appointmentListPdf(HIS_LOCAL::patient(), many);
    ASSERT_TRUE(longer.ok());
    EXPECT_GT(PdfFile(longer.bytes).pages(), 1);
    // Grows the list to ten times its length by appending copies of the first row, which takes it
    // past the page limit.
    many.resize(2000, many.front());
    EXPECT_EQ(appointmentListPdf(HIS_LOCAL::patient(), many).errorKey, QStringLiteral("Print_page_limit"));
}

TEST_F(RecordPrintsTest, AppointmentListFetchesThePatientAndPrintsTheRowsWithoutIt) {
    // Two patients on the stub server: one is found and the other answers 404, so the same call
    // can be followed down both paths.
    stub->on("GET", "/main/patient/p1", StubReply::json(HIS_LOCAL::patientJson().dump()));
    stub->on("GET", "/main/patient/gone", StubReply::json(R"({"message":"not found"})", 404));
    const PrintAttempt printed =
        QCoro::waitFor(printAppointmentList("p1", {HIS_LOCAL::appointment(5, "ENT", {})}));
    ASSERT_TRUE(printed.printed());
    // The patient is fetched once for the whole list.
    EXPECT_EQ(stub->requestsTo("GET", "/main/patient/p1").size(), 1u);
    EXPECT_TRUE(holds(PdfFile(printed.document.bytes).text(1), "Mrs. Дорж Батсүх"));

    // A patient that cannot be fetched does not stop the print: the title and the appointment rows
    // come out and only the patient's details are missing.
    const PrintAttempt missing = QCoro::waitFor(printAppointmentList("gone", {HIS_LOCAL::appointment(12, "Дотрын кабинет", {})}));
    ASSERT_TRUE(missing.printed());
    const QString text = PdfFile(missing.document.bytes).text(1);
    EXPECT_TRUE(holds(text, "Appointment list")) << text.toStdString();
    EXPECT_TRUE(holds(text, "12 March 2024")) << text.toStdString();
    EXPECT_TRUE(holds(text, QString::fromUtf8("Дотрын кабинет"))) << text.toStdString();
    EXPECT_FALSE(holds(text, QString::fromUtf8("Дорж")));
    // Both calls count as jobs, including the one whose patient was not found.
    EXPECT_EQ(folder->jobsSeen(), 2);
}

namespace {
namespace HIS_LOCAL {

// A form with the given number of text elements and an answer for each. A null name leaves the
// title out of the template instead of setting it to an empty string.
FormPrint form(const char* name, int children) {
    FormPrint f;
    if (name) f.templateRoot["name"] = name;
    f.templateRoot["childs"] = Json::array();
    for (int i = 0; i < children; ++i) {
        const std::string abv = "e" + std::to_string(i);
        f.templateRoot["childs"].push_back(
            Json{{"abv", abv}, {"name", abv}, {"localizedName", "Талбар " + std::to_string(i)}});
        // Answers are keyed by a slash and the element's short name, so element e0 finds its value
        // under "/e0"; a different key would leave the label without an answer.
        f.values["/" + abv] = "утга " + std::to_string(i);
    }
    return f;
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(RecordPrintsTest, FilledFormPrintsItsTitleAndItsElementsOnOnePage) {
    tmplprint::installTemplatePrint();
    // A shared pointer runs its deleter even when it holds null, so the renderer is removed when
    // the test ends, also when an ASSERT returns early.
    const std::shared_ptr<void> restore(nullptr, [](void*) { installTemplatePrintRenderer({}); });
    const PrintAttempt attempt = QCoro::waitFor(printFilledForm(HIS_LOCAL::form("Үзлэгийн маягт", 2)));
    ASSERT_TRUE(attempt.printed());
    const PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
    const QString text = pdf.text(1);
    EXPECT_TRUE(holds(text, "Үзлэгийн маягт")) << text.toStdString();
    // The label comes from localizedName, not from name, which is "e0" here.
    EXPECT_TRUE(holds(text, "Талбар 0 : утга 0"));
    EXPECT_TRUE(holds(text, "Талбар 1 : утга 1"));

    // A template without a name still prints its elements.
    const QString untitled = PdfFile(filledFormPdf(HIS_LOCAL::form(nullptr, 1)).bytes).text(1);
    EXPECT_TRUE(holds(untitled, "Талбар 0 : утга 0"));

    // With no form there is nothing to print: the status stays empty, the job count stays at 1 and
    // the user gets no message.
    const PrintAttempt none = QCoro::waitFor(printFilledForm(std::nullopt));
    EXPECT_FALSE(none.status);
    EXPECT_EQ(folder->jobsSeen(), 1);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(RecordPrintsTest, ChosenFormsFollowEachOtherInOneFlowWithAnInstalledRenderer) {
    // Counts how often the renderer is asked for a body, which must be once per form.
    int calls = 0;
    installTemplatePrintRenderer([&calls](const Json& children, const Json&, const Json&, const TextStyle& font) {
        ++calls;
        return text(QStringLiteral("Хүүхэд %1").arg(children.size()), font);
    });
    const PdfOutcome three =
        chosenFormsPdf({HIS_LOCAL::form("Нэгдүгээр", 1), HIS_LOCAL::form("Хоёрдугаар", 2), HIS_LOCAL::form("Гуравдугаар", 3)});
    // Removed before the first assertion, because the lambda refers to the local counter and must
    // not stay installed after an early return.
    installTemplatePrintRenderer({});
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(calls, 3);
    const PdfFile pdf(three.bytes);
    // Three short forms share one page; a new form does not start a new page.
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    const auto first = text.indexOf(QStringLiteral("Нэгдүгээр"));
    const auto second = text.indexOf(QStringLiteral("Хоёрдугаар"));
    const auto third = text.indexOf(QStringLiteral("Гуравдугаар"));
    ASSERT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The last form has three children, which shows that each call gets the children of its own
    // form.
    EXPECT_TRUE(holds(text, "Хүүхэд 3"));

    // The real renderer goes back in for the page limit, since 400 forms with full bodies have to
    // exceed it.
    tmplprint::installTemplatePrint();
    std::vector<FormPrint> many(400, HIS_LOCAL::form("Маягт", 3));
    EXPECT_EQ(chosenFormsPdf(many).errorKey, QStringLiteral("Print_page_limit"));
    installTemplatePrintRenderer({});
}

namespace {
namespace HIS_LOCAL {

// One sold device with its price and the patient inside the line, which is where the hearing-aid
// print finds whom to ask about and what to fill in.
OrderDetails soldLine() {
    return OrderDetails::fromJson(Json{{"service", Json{{"name", "Сонсголын аппарат Signia"}}},
                                       {"quantity", 1},
                                       {"totalAmount", 1250000},
                                       {"patient", patientJson()}});
}

// The dark pixels where two renders of a page differ, as their bounding boxes left to right.
std::vector<QRect> differences(const QImage& a, const QImage& b) {
    std::vector<QRect> boxes;
    for (int x = 0; x < a.width(); ++x) {
        bool any = false;
        // Starting values outside the image, so the first differing pixel replaces both.
        int top = a.height(), bottom = -1;
        for (int y = 0; y < a.height(); ++y) {
            if (qGray(a.pixel(x, y)) == qGray(b.pixel(x, y))) continue;
            any = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (!any) continue;
        // A column joins the last box if at most one equal column lies between them: with a box
        // ending at 10, columns 11 and 12 extend it and 13 starts a new one. This keeps a thin
        // stroke with a gap from counting as two marks.
        if (!boxes.empty() && boxes.back().right() >= x - 2) {
            boxes.back() = boxes.back().united(QRect(x, top, 1, bottom - top + 1));
        } else {
            boxes.push_back(QRect(x, top, 1, bottom - top + 1));
        }
    }
    return boxes;
}

} // namespace HIS_LOCAL
} // namespace

TEST_F(RecordPrintsTest, HearingAidFormFillsOnePageWithTheDialogsAnswers) {
    test::ScriptedDialogPort dialogs;
    // The scripted answer is stored under the dialog's name, so the print gets it as if the user
    // had filled in the dialog.
    dialogs.results[billing_dialogs::kPatientType.name] = Json{{"patientCategory", "Ахмад настан"}, {"batteryType", "312"},
                                               {"accessories", Json::array({true, false, true, false})},
                                               {"batteryCount", "6"}, {"insuranceAmount", "300000"}};
    const PrintAttempt attempt = QCoro::waitFor(printHearingAidSale(HIS_LOCAL::soldLine()));
    ASSERT_TRUE(attempt.printed());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // The dialog receives the patient taken from the sold line.
    EXPECT_EQ(dialogs.opened[0].arguments["patient"]["id"], "p1");
    const PdfFile pdf(attempt.document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
    EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
    const QString text = pdf.text(1);
    // The words mix three sources: the patient and the price from the order line, the category,
    // battery and insurance amounts from the dialog, and the date from the frozen clock. Battery
    // type 312 and count 6 meet in one sentence.
    for (const char* words : {"\"ЗАРН\" ХХК", "Дугаар №:", "2024 оны 6-дугаар сарын 1", "Овог: Батсүх", "Нэр: Дорж",
                              "Нас: 7", "РД УБ99010112", "Хүйс: Female", "Утас/холбоо барих хүн: 99112233",
                              "Ангилал: Ахмад настан", "Хаяг: Улаанбаатар, Баянзүрх", "Төхөөрөмж: Сонсголын аппарат Signia",
                              "Тоо ширхэг: 1", "Заавар ном", "Хайрцаг", "Зай", "Хяналтын карт",
                              "Мөн 1 сар хэрэглэх. №312-ийн 6 ширхэг батерейг аппарат дагалдуулсан болно.",
                              "Баталгаат хугацаанд хамаарагдах нөхцөл", "Үүнд:", "* Сонсголын аппаратны тохируулга.",
                              "Сонсголын аппаратыг бэлэн мөнгөөр 1250000 төгрөг", "ХХҮГ-ын гэрээгээр 300000 төгрөг",
                              "Хүлээн авсан: ..................................."})
        EXPECT_TRUE(holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    // The flexible spaces take what the rows leave: the closing box ends near the page's foot.
    const QImage page = pdf.render(1, 72);
    // At 72 dpi a pixel is one point, so the last dark row can be compared with page measures: it
    // must lie below 700 and above the bottom margin, 842 - 56 = 786.
    int lastInk = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) lastInk = y;
    EXPECT_GT(lastInk, 700) << lastInk;
    EXPECT_LT(lastInk, 842 - 56);

    // With no scripted answer left the dialog yields nothing, so the sale is not printed and the
    // job count stays at 1.
    dialogs.results.clear();
    EXPECT_FALSE(QCoro::waitFor(printHearingAidSale(HIS_LOCAL::soldLine())).status);
    EXPECT_EQ(folder->jobsSeen(), 1);
}

TEST_F(RecordPrintsTest, HearingAidTicksAreDrawnInTheTickedBoxesOnly) {
    const Patient who = HIS_LOCAL::patient();
    // A default answer is complete enough to print: it has a category and a battery type, and no
    // accessory is ticked.
    const PatientTypeAnswer none;
    EXPECT_EQ(none.patientCategory, QStringLiteral("Бусад иргэн"));
    EXPECT_EQ(none.batteryType, QStringLiteral("10"));
    PatientTypeAnswer two;
    two.accessories = {true, false, false, true};
    PatientTypeAnswer all;
    all.accessories = {true, true, true, true};
    // The three prints share patient, order line and logo, so the ticks are the only thing that
    // can differ between their pixels.
    const QImage blank = PdfFile(hearingAidPdf(who, HIS_LOCAL::soldLine(), none, QImage()).bytes).render(1, 72);
    const QImage ticked = PdfFile(hearingAidPdf(who, HIS_LOCAL::soldLine(), two, QImage()).bytes).render(1, 72);
    const QImage full = PdfFile(hearingAidPdf(who, HIS_LOCAL::soldLine(), all, QImage()).bytes).render(1, 72);
    ASSERT_FALSE(blank.isNull());
    ASSERT_EQ(blank.size(), ticked.size());

    // Comparing no ticks with all ticks gives the place of each of the four marks, from left to
    // right, as a reference for the partial answer below.
    const auto marks = HIS_LOCAL::differences(blank, full);
    ASSERT_EQ(marks.size(), 4u);
    for (const QRect& mark : marks) {
        EXPECT_LE(mark.width(), 12);  // a 10 pt mark in a 30 × 14 pt box, at 72 dpi
        EXPECT_LE(mark.height(), 12);
        // Dividing by 4 compares bands of four pixels instead of exact rows, so centres at 401 and
        // 403 count as level.
        EXPECT_EQ(mark.center().y() / 4, marks.front().center().y() / 4);  // one row
    }
    const auto some = HIS_LOCAL::differences(blank, ticked);
    ASSERT_EQ(some.size(), 2u);
    // The answer ticks the first and last accessory, so its two marks must sit where marks 0 and 3
    // sit; a shifted order would show here.
    EXPECT_EQ(some[0].center().x(), marks[0].center().x());
    EXPECT_EQ(some[1].center().x(), marks[3].center().x());

    const QString text = PdfFile(hearingAidPdf(who, HIS_LOCAL::soldLine(), none, QImage()).bytes).text(1);
    EXPECT_TRUE(holds(text, "Ангилал: Бусад иргэн"));
    EXPECT_TRUE(holds(text, "№10-ийн"));
}

// A field of the wrong type is ignored and not converted: the number 13 leaves the battery type at
// "10", and the text "yes" leaves its box without a tick.
TEST(PatientTypeAnswer, ReadsTheDialogsAnswerAndKeepsDefaultsForTheRest) {
    const PatientTypeAnswer read = PatientTypeAnswer::fromJson(
        Json{{"photo", QByteArray("png").toBase64().toStdString()}, {"batteryType", 13}, {"accessories", Json::array({true, "yes"})}});
    ASSERT_TRUE(read.photo);
    // The photo arrives as base64 and is held decoded, ready to be read as an image file.
    EXPECT_EQ(*read.photo, QByteArray("png"));
    EXPECT_EQ(read.batteryType, QStringLiteral("10"));
    EXPECT_EQ(read.patientCategory, QStringLiteral("Бусад иргэн"));
    EXPECT_TRUE(read.accessories[0]);
    EXPECT_FALSE(read.accessories[1]);
    // An answer that is not an object gives the defaults, without a photo.
    EXPECT_FALSE(PatientTypeAnswer::fromJson(Json::array()).photo);
}

TEST(PrintWrap, PlacesChildrenInLinesOfTheWidthGiven) {
    // Layout needs a paint device to measure against; nothing is drawn on it, so a tiny image will
    // do.
    QImage device(10, 10, QImage::Format_RGB32);
    const LayoutContext context{&device};
    const struct {
        qreal width;
        QSizeF size;
    } cases[] = {{464, QSizeF(464, 410)}, {463.9, QSizeF(227, 620)}, {kUnbounded, QSizeF(701, 200)}};
    // Two boxes and a gap take 227 + 10 + 227 = 464, so that width holds two a line and the height
    // is 200 + 10 + 200 = 410. At 463.9 each box gets its own line: 3 × 200 + 2 × 10 = 620.
    // Without a limit all three stand in one line, 3 × 227 + 2 × 10 = 701 wide.
    for (const auto& c : cases) {
        const El pictures = wrap({sizedBox(227, 200), sizedBox(227, 200), sizedBox(227, 200)}, 10, 10);
        EXPECT_EQ(pictures->layout(context, Limits{c.width, kUnbounded}), c.size) << c.width;
    }
    // No children means no size and no spacing either.
    EXPECT_EQ(wrap({}, 10, 10)->layout(context, Limits{100, kUnbounded}), QSizeF(0, 0));

    // The visit's picture box takes two pictures a line on A4.
    EmrPrint record;
    record.images = {HIS_LOCAL::picture(10, 10), HIS_LOCAL::picture(10, 10), HIS_LOCAL::picture(10, 10)};
    const Els blocks = record.blocks();
    // The box is followed by the gap and the heading, so it is third from the end. This holds only
    // because the record has no prescriptions.
    const El& pictureBox = blocks[blocks.size() - 3];
    // The width is A4 less both margins, 595.28 - 113.38 = 481.9. Three pictures need two lines, 2
    // × 200 + 10, and the box adds 16 more, 426 in all.
    EXPECT_NEAR(pictureBox->layout(context, Limits{595.28 - 2 * 56.69, kUnbounded}).height(), 2 * 200 + 10 + 16, 0.01);
}

TEST_F(RecordPrintsTest, HearingAidPhotoCoversItsBoxAndStaysInside) {
    // Much taller than the box in proportion: to cover 60 × 70 it is scaled by 6 to 60 × 240 and
    // loses 170 in height. Fitted inside instead, it would be only 17.5 wide and leave the corners
    // white.
    QImage tall(10, 40, QImage::Format_RGB32);
    tall.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tall.save(&buffer, "PNG");
    PatientTypeAnswer withPhoto;
    withPhoto.photo = png;
    const QImage shown =
        PdfFile(hearingAidPdf(HIS_LOCAL::patient(), HIS_LOCAL::soldLine(), withPhoto, QImage()).bytes).render(1, 72);
    const QImage empty =
        PdfFile(hearingAidPdf(HIS_LOCAL::patient(), HIS_LOCAL::soldLine(), PatientTypeAnswer(), QImage()).bytes).render(1, 72);
    ASSERT_FALSE(shown.isNull());
    // The box: 60 × 70 pt at the page's top-left margin (56.69 pt).
    const QPoint inside(57 + 10, 57 + 35);
    const QPoint corner(57 + 3, 57 + 3);
    // The box ends at 57 + 70 = 127, so this point lies 5 pt under it, where a picture that was
    // not clipped would show black.
    const QPoint below(57 + 30, 57 + 75);
    EXPECT_LT(qGray(shown.pixel(inside)), 60);
    EXPECT_LT(qGray(shown.pixel(corner)), 60);  // covered to the edges, not fitted
    EXPECT_GT(qGray(shown.pixel(below)), 200);  // the overflow is cut off
    // The same point is pale without a photo, so the dark pixels above come from the picture and
    // not from the form.
    EXPECT_GT(qGray(empty.pixel(inside)), 200);
}
