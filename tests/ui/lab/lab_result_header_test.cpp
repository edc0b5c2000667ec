// The identification header of the laboratory result document read back from the PDF: the
// hospital and patient lines, the order lines, the fixed clock's print time, the first address
// only, and the organization's logo fetched from the stub (or left out when it cannot be).
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "ui/lab/lab_result_print.h"
#include "ui/common/print/print_service.h"

using namespace his;
using namespace his::print;
using his::test::StubReply;

namespace lab_result_header_test {

// Produces laboratory result PDFs and reads the text or pixels of page 1 back, so the checks cover
// what is really printed. Small builders turn JSON into a result, a patient and an organization,
// and most tests pass these through headerText to labResultPdf. The logo test instead goes through
// printLabResult, which gets the organization from the preferences and fetches its picture from
// the stub. The specimen built here carries a date in 2020, far from the visit's, so a mix-up of
// the two would show.
LabOrderResult resultWith(const Json& visit) {
    Json r = Json::object();
    r["visit"] = visit;
    r["specimens"] = parseJsonOrThrow(R"([{"id":"s1","type":{"nameMn":"БИОХИМИ"},"detail":[{"nameMn":"Глюкоз","result":"5"}],
      "dateCreated":"2020-01-01T01:02:03"}])");
    return LabOrderResult::fromJson(r, std::make_shared<IdsMapResponse>());
}

// A null gender leaves the key out of the JSON altogether, which is a different input from an
// unknown value such as "OTHER".
Patient patientWith(const char* gender) {
    Json p = parseJsonOrThrow(R"({"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}],"nationalityId":"УБ99010112",
      "ageDuration":{"years":34,"months":2,"days":5},"contact":[{"phone":"99112233"}]})");
    if (gender) p["gender"] = gender;
    return Patient::fromJson(p);
}

// Takes the address list as JSON text, so a test can vary both the number of entries and their
// fields.
Organization organization(const char* addresses) {
    Json o = parseJsonOrThrow(R"({"id":"o1","name":"Qorvane Clinic"})");
    o["address"] = parseJsonOrThrow(addresses);
    return Organization::fromJson(o);
}

// The default logo is a null image, which prints no picture. Failure is reported with EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
QString headerText(const LabOrderResult& result, const std::optional<Patient>& patient, const std::optional<Organization>& org,
                   const QImage& logo = {}) {
    const PdfOutcome outcome = labResultPdf(result, patient, logo, org);
    EXPECT_TRUE(outcome.ok());
    return test::PdfFile(outcome.bytes).text(1);
}

// True when some line has nothing but spaces or tabs after the label, meaning its value is blank:
// "Gender" matches, "Gender Male" does not. The multiline option lets $ match at every line end,
// and excluding line breaks from the class keeps the match on one line.
bool lineEndsAfter(const QString& text, const QString& label) {
    return text.contains(QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("[ \\t]*$"),
                                            QRegularExpression::MultilineOption));
}

Json visitJson() { return parseJsonOrThrow(R"({"id":"vis-9","saleOrderName":"S00042","dateCreated":"2026-03-01T08:05:09"})"); }

class LabResultHeaderTest : public test::ServerFixture {
protected:
    // Fixes the printed time to the second, and at a moment different from the visit's creation.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30, 15)};
};

TEST_F(LabResultHeaderTest, TheLinesShowThePatientTheOrderAndTheTimes) {
    const QString text = headerText(resultWith(visitJson()), patientWith("MALE"), organization(R"([{"text":"Baga toiruu 1"}])"));
    // Finds the first line that is not blank; without a logo, the hospital line must be the top of
    // the page.
    QString first;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) {
            first = line.trimmed();
            break;
        }
    EXPECT_TRUE(first.startsWith(translate("Hospital_name"))) << "no logo: " << first.toStdString();
    EXPECT_TRUE(test::holds(text, translate("Hospital_name") + QStringLiteral(" Qorvane Clinic")));
    EXPECT_TRUE(test::holds(text, translate("Phone") + QStringLiteral(" 99112233")));
    EXPECT_TRUE(test::holds(text, QStringLiteral("УБ99010112")));
    EXPECT_TRUE(test::holds(text, translate("Gender") + QLatin1Char(' ') + translate("Male")));
    // Each number is followed by its translated unit, for years 34, months 2 and days 5.
    const QString age = QStringLiteral("34 %1 2 %2 5 %3").arg(translate("Age"), translate("Months"), translate("Days"));
    EXPECT_TRUE(test::holds(text, age)) << text.toStdString();
    EXPECT_TRUE(test::holds(text, translate("Order_id") + QStringLiteral(" S00042")));
    EXPECT_TRUE(test::holds(text, translate("Ordered_date") + QStringLiteral(" 2026-03-01 08:05:09"))) << "the visit's creation";
    EXPECT_TRUE(test::holds(text, translate("Printed_time") + QStringLiteral(" 2026-03-04 10:30:15")));
    EXPECT_TRUE(test::holds(text, translate("Address") + QStringLiteral(": Baga toiruu 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("2020-01-01"))) << "the order line's date is not the ordered date";
}

TEST_F(LabResultHeaderTest, AGenderOtherThanMaleOrFemaleIsEmpty) {
    // "male" shows that the match is case-sensitive. The cast gives the list a single element
    // type, without which it would not compile.
    for (const char* gender : {"OTHER", "male", static_cast<const char*>(nullptr)}) {
        const QString text = headerText(resultWith(visitJson()), patientWith(gender), std::nullopt);
        EXPECT_TRUE(lineEndsAfter(text, translate("Gender"))) << (gender ? gender : "none") << "\n" << text.toStdString();
    }
    // The counter-check: a known gender does fill the line, so the blank results above are not
    // merely the helper matching everything.
    EXPECT_FALSE(lineEndsAfter(headerText(resultWith(visitJson()), patientWith("FEMALE"), std::nullopt), translate("Gender")));
}

TEST_F(LabResultHeaderTest, OrderIdFallsBackToTheVisitIdAndIsCutAfterTwoLines) {
    // A visit with only an id: the id stands in for the missing order name, and the ordered date
    // stays blank.
    const QString bare = headerText(resultWith(parseJsonOrThrow(R"({"id":"vis-77"})")), std::nullopt, std::nullopt);
    EXPECT_TRUE(test::holds(bare, translate("Order_id") + QStringLiteral(" vis-77"))) << bare.toStdString();
    EXPECT_TRUE(lineEndsAfter(bare, translate("Ordered_date")));
    Json visit = visitJson();
    // Twenty numbered words, 79 characters in all, make the cut visible: W01 must survive and W20
    // must not.
    visit["saleOrderName"] = "W01 W02 W03 W04 W05 W06 W07 W08 W09 W10 W11 W12 W13 W14 W15 W16 W17 W18 W19 W20";
    const QString longName = headerText(resultWith(visit), std::nullopt, std::nullopt);
    EXPECT_TRUE(longName.contains(QStringLiteral("W01")));
    EXPECT_FALSE(longName.contains(QStringLiteral("W20"))) << longName.toStdString();
}

TEST_F(LabResultHeaderTest, OnlyTheFirstAddressIsShown) {
    const QString both = headerText(resultWith(visitJson()), std::nullopt, organization(R"([{"text":"First st"},{"text":"Second st"}])"));
    EXPECT_TRUE(both.contains(QStringLiteral("First st")));
    EXPECT_FALSE(both.contains(QStringLiteral("Second st")));
    // The first entry exists but has no text. The second is not used in its place, and the label
    // stays with nothing after its colon.
    const QString blank = headerText(resultWith(visitJson()), std::nullopt, organization(R"([{"name":"x"},{"text":"Second st"}])"));
    EXPECT_FALSE(blank.contains(QStringLiteral("Second st")));
    EXPECT_TRUE(test::holds(blank, translate("Address") + QLatin1Char(':')));
}

TEST_F(LabResultHeaderTest, TheLogoTheServerServesIsPrintedAndAFailedFetchStillPrints) {
    QTemporaryDir jobs;
    auto folder = std::make_shared<FolderPrintService>(jobs.path());
    installPrintService(folder);
    test::RecordingNotifier toasts;
    // A solid red square, since nothing else on the page is red and its pixels can simply be
    // counted.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    {
        // The inner scope closes the buffer before the bytes are used, while the array it writes
        // to lives on outside.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    // The json helper only carries the bytes here; the content type is corrected on the next line.
    StubReply logo = StubReply::json(png.toStdString());
    logo.contentType = "image/png";
    stub->on("GET", "/file/file/logo.png", logo);
    // printLabResult is given neither organization nor logo, so both must be in the preferences
    // before it is called.
    prefs().setLoggedOrganization(Json{{"id", "o1"}, {"name", "Qorvane Clinic"}, {"imagePath", "logo.png"}});

    // The limits leave room for colours softened by scaling, so edge pixels close to pure red
    // still count.
    const auto redPixels = [](const QImage& page) {
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++count;
            }
        return count;
    };
    // Runs the event loop until the coroutine finishes, which the fetch from the stub needs in
    // order to complete.
    const PrintAttempt served = QCoro::waitFor(printLabResult(resultWith(visitJson()), patientWith("MALE")));
    ASSERT_TRUE(served.printed());
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/logo.png").size(), 1u);
    EXPECT_GT(redPixels(test::PdfFile(served.document.bytes).render(1, 72)), 400) << "the logo is on the page";

    // No reply is registered for this picture, so its fetch fails while the rest of the
    // organization stays the same.
    prefs().setLoggedOrganization(Json{{"id", "o1"}, {"name", "Qorvane Clinic"}, {"imagePath", "missing.png"}});
    const PrintAttempt failed = QCoro::waitFor(printLabResult(resultWith(visitJson()), patientWith("MALE")));
    ASSERT_TRUE(failed.printed());
    const test::PdfFile pdf(failed.document.bytes);
    // Zero also shows that the header itself contains no red, so the pixels counted earlier were
    // the logo's.
    EXPECT_EQ(redPixels(pdf.render(1, 72)), 0);
    EXPECT_TRUE(test::holds(pdf.text(1), translate("Hospital_name") + QStringLiteral(" Qorvane Clinic")));
    // Both attempts reached the print service, the one without a logo included.
    EXPECT_EQ(folder->written().size(), 2u);
    installPrintService(nullptr);
}

} // namespace lab_result_header_test
