// The e-receipt on the 80 mm roll read back from the PDF: the page, the texts in order, the
// lottery of a person's receipt only, both QR codes decoded at 600 dpi, the feedback code only
// with an address, a long invoice on a longer page; and the print over the stub: the visit's
// first appointment, the named printer, a missing one, and a receipt without its code.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoroTask>

#include "core/base/json_parse.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"
#include "support/barcode_reader.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "ui/billing/ebarimt_print.h"
#include "ui/common/print/print_service.h"

namespace ebarimt_print_test {

using namespace his;
using namespace his::print;
using test::StubReply;

// Builds a complete set of receipt inputs in memory, renders them to PDF and reads the result back
// as text and as scanned codes, so the checks cover what is on the paper. personReceipt() and
// inputs() give a valid default, and each test changes the one part it is about. The plain tests
// call ebarimtPdf() directly; the job fixture runs printEbarimt() with a print service that writes
// to a folder, which adds the appointment search and the choice of printer. This constant is the
// code expected back from the scan, digit for digit.
constexpr const char* kCode = "502611112345678901234567890123456789012345678901234567890123456789012345678901234567";

EBarimt receiptOf(const char* json) { return EBarimt::fromJson(parseJsonOrThrow(json)); }

// Without a merchantRegno the receipt counts as a person's. The code is set after parsing, so that
// the scan is compared with the very same constant, and invoiceId 77 matches the invoice in
// inputs().
EBarimt personReceipt() {
    Json r = parseJsonOrThrow(R"({"id":"e1","ddtd":"0001234","lottery":"L42","invoiceId":77})");
    r["qrData"] = kCode;
    return EBarimt::fromJson(r);
}

// The amounts agree for the default of two lines: 2 × 6,250 gives the total of 12,500, and the
// payments of 10,000 and 2,500 add up to it. The total is fixed in the invoice and does not follow
// the number of lines.
EBarimtPrintInputs inputs(EBarimt receipt, int lines = 2) {
    EBarimtPrintInputs in;
    in.receipt = std::move(receipt);
    in.invoice = AccountMove::fromJson(parseJsonOrThrow(R"({"id":77,"name":"INV/77","amount_total":12500,
        "invoice_payments_widget":{"content":[{"journal_name":"Cash","amount":10000},{"journal_name":"Bank","amount":2500}]}})"));
    for (int i = 0; i < lines; ++i) {
        Json line = parseJsonOrThrow(R"({"id":1,"price_subtotal":6250})");
        line["id"] = 100 + i;
        line["product_id"] = Json::array({5 + i, i == 0 ? "X-ray chest" : "Blood test " + std::to_string(i)});
        in.invoiceLines.push_back(AccountMoveLine::fromJson(line));
    }
    in.patient = Patient::fromJson(parseJsonOrThrow(R"({"id":"p1","code":"PC-0001","gender":"FEMALE",
        "name":[{"lastName":"Батсүх","firstName":"Дорж"}],"contact":[{"phone":"99112233"}]})"));
    in.cashier = Practitioner::fromJson(parseJsonOrThrow(R"({"id":"c1","name":[{"lastName":"Cashier","firstName":"Saruul"}]})"));
    in.diagnosis = QStringLiteral("J06.9 - Acute upper respiratory infection");
    in.appointment = Appointment::fromJson(parseJsonOrThrow(R"({"id":"a1","appointmentSlot":{"id":"s1",
        "startDateTime":"2024-05-01T10:30:00"},"practitioner":{"id":"d1","name":[{"lastName":"Эмч","firstName":"Болд"}]}})"));
    // The uneven letter case is deliberate input: the page must show "Qorvane Central Hospital".
    in.organization = Organization::fromJson(parseJsonOrThrow(R"({"id":"o1","name":"QORVANE central HOSPITAL"})"));
    return in;
}

// A failure is recorded with its error text, but the bytes are returned all the same, so the
// caller's own checks still run.
QByteArray pdfOf(const EBarimtPrintInputs& in) {
    QString error;
    const PdfOutcome outcome = ebarimtPdf(in, &error);
    EXPECT_TRUE(outcome.ok()) << error.toStdString();
    return outcome.bytes;
}

// The positions of the words in the text, -1 for one that is missing or out of order.
std::vector<qsizetype> inOrder(const QString& text, const QStringList& words) {
    std::vector<qsizetype> at;
    qsizetype from = 0;
    for (const QString& word : words) {
        const qsizetype found = text.indexOf(word, from);
        at.push_back(found);
        // A word that is not found leaves the start where it was, so one gap does not hide the
        // words after it: "A", "B", "C" in the text "A C" give 0, -1, 2.
        if (found >= 0) from = found + word.size();
    }
    return at;
}

// Reads the first page only. Several codes come back in one string separated by line breaks, so
// comparing it with a single code also proves that there is no second one.
QString codesAt600(const QByteArray& pdf) { return test::readBarcodes(test::PdfFile(pdf).render(1, 600), 200); }

TEST(EBarimtPrint, APersonsReceiptOnOnePageOfTheRoll) {
    const QByteArray bytes = pdfOf(inputs(personReceipt()));
    test::PdfFile pdf(bytes);
    ASSERT_EQ(pdf.pages(), 1);
    // Sizes are in points of 1/72 inch: 80 mm is 226.77 and the 200 mm height is 566.93. The
    // tolerance absorbs rounding.
    EXPECT_NEAR(pdf.pageSize(1).width(), 226.772, 0.6);
    EXPECT_NEAR(pdf.pageSize(1).height(), 566.93, 0.6);
    const QString text = pdf.text(1);
    // The doctor's name is taken from the same inputs through fullName(), so the order of its
    // parts is not fixed here.
    const Practitioner doctor = *inputs(personReceipt()).appointment->practitioner;
    // Listed from top to bottom. "12,500₮" occurs in two entries, under the total and in the
    // closing line, and since each search starts behind the last hit, both have to be on the page.
    const QStringList words{QStringLiteral("Qorvane Central Hospital"), QStringLiteral("ДДТД"), QStringLiteral("0001234"),
                            QStringLiteral("Үзлэгийн цаг"), QStringLiteral("2024/05/01 10:30"), QStringLiteral("Үзлэгийн №"),
                            QStringLiteral("PC-0001"), QStringLiteral("Батсүх"), QStringLiteral("Дорж"),
                            QStringLiteral("99112233"), translate("Female"), QString::fromStdString(doctor.fullName()),
                            QStringLiteral("J06.9"), QStringLiteral("Үйлчилгээний нэр"), QStringLiteral("X-ray chest"),
                            QStringLiteral("6,250₮"), QStringLiteral("Blood test 1"), QStringLiteral("Нийт дүн"),
                            QStringLiteral("12,500₮"), QStringLiteral("Cash"), QStringLiteral("10,000₮"), QStringLiteral("Bank"),
                            QStringLiteral("2,500₮"), QStringLiteral("Kacc: Saruul Cashier"), QStringLiteral("L42"),
                            QStringLiteral("Дүн: 12,500₮")};
    const std::vector<qsizetype> at = inOrder(text, words);
    // Not stopped at the first gap: each absent word is reported together with the page's text.
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << words[int(i)].toStdString() << "\n" << text.toStdString();
    // The inputs carry no feedback address, so its heading must be absent too, not just its code.
    EXPECT_FALSE(text.contains(QStringLiteral("Санал хүсэлт")));
    EXPECT_EQ(codesAt600(bytes), QString::fromLatin1(kCode));
}

TEST(EBarimtPrint, AnOrganisationsReceiptHasNoLottery) {
    EBarimt receipt = personReceipt();
    // The receipt keeps its lottery "L42"; the registration number alone must be enough to leave
    // it off the page.
    receipt.merchantRegno = "1234567";
    receipt.merchantName = "ACME";
    const QString text = test::PdfFile(pdfOf(inputs(receipt))).text(1);
    EXPECT_FALSE(text.contains(QStringLiteral("L42")));
    EXPECT_TRUE(test::holds(text, QStringLiteral("Дүн: 12,500₮")));
}

TEST(EBarimtPrint, TheFeedbackCodeComesOnlyWithItsAddress) {
    EBarimtPrintInputs in = inputs(personReceipt());
    in.feedbackUrl = QStringLiteral("https://feedback.example/hospital?id=7");
    const QByteArray bytes = pdfOf(in);
    EXPECT_TRUE(test::PdfFile(bytes).text(1).contains(QStringLiteral("Санал хүсэлт")));
    QStringList codes = codesAt600(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The reader's order depends on where the codes lie on the page, so both lists are sorted
    // before they are compared.
    codes.sort();
    QStringList expected{QString::fromLatin1(kCode), in.feedbackUrl};
    expected.sort();
    EXPECT_EQ(codes, expected);
}

TEST(EBarimtPrint, AVisitWithoutAppointmentLeavesTimeAndDoctorEmpty) {
    EBarimtPrintInputs in = inputs(personReceipt());
    in.appointment.reset();
    const QString text = test::PdfFile(pdfOf(in)).text(1);
    // The label stays and just its value is gone, so the layout is the same with and without an
    // appointment.
    EXPECT_TRUE(text.contains(QStringLiteral("Үзлэгийн цаг")));
    EXPECT_FALSE(text.contains(QStringLiteral("2024/05/01")));
    EXPECT_FALSE(text.contains(QStringLiteral("Болд")));
}

// Fifty services do not fit 200 mm: the roll page grows and the total and the code stay on it.
TEST(EBarimtPrint, ALongInvoiceLengthensThePage) {
    const QByteArray bytes = pdfOf(inputs(personReceipt(), 50));
    test::PdfFile pdf(bytes);
    // Still one page: the roll must grow in length, not break onto a second sheet or widen.
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.pageSize(1).width(), 226.772, 0.6);
    EXPECT_GT(pdf.pageSize(1).height(), 566.93);
    // The total is read from the invoice and not summed from the lines; fifty lines of 6,250 would
    // give 312,500.
    EXPECT_TRUE(test::holds(pdf.text(1), QStringLiteral("Дүн: 12,500₮")));
    EXPECT_EQ(codesAt600(bytes), QString::fromLatin1(kCode));
}

TEST(EBarimtPrint, NoCodeNoPage) {
    QString error;
    // This record has a lottery but no qrData. The caller must get a reason along with the failed
    // outcome.
    EXPECT_FALSE(ebarimtPdf(inputs(receiptOf(R"({"id":"e1","lottery":"L42"})")), &error).ok());
    EXPECT_FALSE(error.isEmpty());
}

// Runs whole print jobs against the stub and a folder in place of printers. The print service is
// installed globally, so it is set in SetUp() and taken out in TearDown().
class EBarimtPrintJobTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        folder = std::make_shared<FolderPrintService>(jobs.path());
        // The one printer known to the service; any other name counts as not found.
        folder->printers = {QStringLiteral("RCPT")};
        installPrintService(folder);
        stub->on("POST", "/appointment/appointment/search",
                 StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","appointmentSlot":{"id":"s1","startDateTime":"2024-05-01T10:30:00"}}],
                     "totalCount":1,"totalPage":1})"));
    }
    void TearDown() override {
        // Removed before the members go, as the service writes into this test's temporary folder.
        installPrintService(nullptr);
        ServerFixture::TearDown();
    }
    // Starts from the default settings and replaces just the receipt printer, so the other
    // settings cannot affect the result.
    void useReceiptPrinter(const char* name) {
        Json settings = defaultWorkstationSettings();
        settings["EBARIMT_PRINTER"] = name;
        ASSERT_TRUE(saveWorkstationSettings(prefs(), settings));
    }
    std::optional<PrintAttempt> print(EBarimt receipt) {
        EBarimtPrintInputs in = inputs(std::move(receipt));
        // Drops the ready-made appointment, so the time on the page has to come from the search by
        // visit "v1".
        in.appointment.reset();
        // Runs the event loop until the coroutine is done, which lets the stub answer in the
        // meantime. An empty result means that no print was attempted.
        return QCoro::waitFor(printEbarimt(std::move(in), "v1"));
    }

    // Declared before the service, so the folder is deleted after it.
    QTemporaryDir jobs;
    std::shared_ptr<FolderPrintService> folder;
    test::RecordingNotifier toasts;
};

TEST_F(EBarimtPrintJobTest, TheVisitsFirstAppointmentAndTheNamedPrinter) {
    useReceiptPrinter("RCPT");
    const std::optional<PrintAttempt> attempt = print(personReceipt());
    ASSERT_TRUE(attempt && attempt->printed());
    const auto searched = stub->requestsTo("POST", "/appointment/appointment/search");
    ASSERT_EQ(searched.size(), 1u);
    // Compared as parsed JSON, so the order of keys and the spacing in the body do not matter.
    EXPECT_EQ(Json::parse(searched[0].body),
              Json::parse(R"({"filter":[[{"key":"visitId","operation":"EQ","value":"v1","obj":null}]],"range":{"count":100,"page":0},
                          "sort":[]})"));
    EXPECT_EQ(folder->targets(), (std::vector<QString>{QStringLiteral("RCPT")}));
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stub's appointment is the source of this time, as print() removed the one in the inputs.
    EXPECT_TRUE(test::PdfFile(file.readAll()).text(1).contains(QStringLiteral("2024/05/01 10:30")));
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(EBarimtPrintJobTest, WithoutAPrinterOfThatNameTheDialogTakesTheJob) {
    // Two ways to have no printer: a name that the service does not know, and no name at all. Both
    // hand the job to the dialog, but just the first is reported to the user.
    for (const char* name : {"GHOST", ""}) {
        SCOPED_TRACE(name);
        // The notifier and the folder outlive one round, so the toasts are cleared here and the
        // newest target is read with back().
        toasts.entries.clear();
        useReceiptPrinter(name);
        const std::optional<PrintAttempt> attempt = print(personReceipt());
        ASSERT_TRUE(attempt && attempt->printed());
        // An empty target stands for the dialog, as no printer was named for the job.
        EXPECT_EQ(folder->targets().back(), QString());
        if (*name) {
            ASSERT_EQ(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "error");
            EXPECT_EQ(toasts.entries[0].description, translate("Printer_not_found"));
        } else {
            EXPECT_TRUE(toasts.entries.empty());
        }
    }
}

TEST_F(EBarimtPrintJobTest, AReceiptWithoutItsCodePrintsNothing) {
    EXPECT_FALSE(print(receiptOf(R"({"id":"e1","lottery":"L42","invoiceId":77})")));
    EXPECT_EQ(folder->jobsSeen(), 0);
    EXPECT_TRUE(printed("Error processing image: "));
    // The code is checked before the appointment search, so a receipt that cannot be printed costs
    // no request.
    EXPECT_TRUE(stub->requests().empty());
}

} // namespace ebarimt_print_test
