// The consent form and the embedded consent view, driven through their widgets against the stub;
// the printed consent read back with poppler.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/default_card.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/patient/consent_print.h"
#include "ui/common/safe_html_view.h"
#include "ui/patient/consent_form.h"

namespace his {
namespace {

using test::StubReply;

// Drives the consent form, its dialog and the embedded view with mouse clicks and controller
// calls, while the stub serves the consent text and takes the uploaded picture. openForm registers
// the search answer first, then builds a form and waits until its text has loaded; the outcome of
// a form comes back through onClose as a stored file name or nothing. The fixture holds the clock
// still, so dates can be compared as whole strings. ConsentPrintTest adds a print service that
// writes into a temporary folder, and its tests read the resulting PDF back. SafeHtmlView is
// tested apart from the fixture, by asking its document for pictures.
QString formsReply(const QString& content) {
    Json form = Json::object();
    form["id"] = "f1";
    form["type"] = "SIGNUP_PATIENT";
    form["content"] = content.toStdString();
    // Carries a time of day on purpose: the card is expected to show the date part alone,
    // 2025-03-01.
    form["dateChanged"] = "2025-03-01T08:00:00";
    Json reply = Json::object();
    reply["data"] = Json::array({form});
    return QString::fromStdString(reply.dump());
}

// Tests compare this listing before and after a save instead of expecting an empty folder, so
// files left there earlier do not disturb them.
QStringList captureFiles() { return QDir(captureFolder()).entryList(QDir::Files); }

class ConsentFormTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        window_.resize(1400, 900);
        // A child widget counts as visible only when its ancestors are shown too, so the
        // isVisible() checks depend on this call.
        window_.show();
    }
    void TearDown() override {
        // Runs before the base class takes its part down, so work still queued by a form is
        // handled while the fixture stands.
        test::settle();
        ServerFixture::TearDown();
    }
    // A form over the stub's consent, loaded.
    ConsentForm* openForm(const QString& content, ConsentClose onClose) {
        // Registered before the form exists, so the search finds its answer however early the form
        // sends it.
        stub->on("POST", "/main/consent-form/search", StubReply::json(formsReply(content).toStdString()));
        // The form belongs to window_, which deletes it with the fixture; a test need not delete
        // it.
        auto* form = new ConsentForm({.onClose = std::move(onClose)}, &window_);
        form->resize(1200, 800);
        form->show();
        // The end of loading is not enough, since a failed load ends too; the content must be
        // there as well. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(his::test::waitFor([&] { return !form->controller().loading() && form->controller().hasContent(); }, 5000));
        return form;
    }
    // Draws one slanting stroke: a press at (20, 20), moves with x from 30 to 190 and y from 27 to
    // 67 (20 + 190 / 4 in whole numbers), and the release at (200, 70).
    static void drag(QWidget* pad) {
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 20));
        for (int x = 30; x < 200; x += 10) QTest::mouseMove(pad, QPoint(x, 20 + x / 4));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(200, 70));
    }

    QWidget window_;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // A day and a month of one digit tell the two date styles apart: "March 7" on the form, "March
    // 07" in the embedded view.
    ScopedClock clock{DateTime::local(2025, 3, 7, 11, 0)};
};

TEST_F(ConsentFormTest, TheCardShowsTheTextTheDatesTheTickTheFieldsAndThePad) {
    ConsentForm* form = openForm(QStringLiteral("<p>Terms of care</p>"), {});
    EXPECT_TRUE(form->content()->isVisible());
    EXPECT_TRUE(form->content()->toPlainText().contains("Terms of care"));
    EXPECT_EQ(form->findChild<QLabel*>("consentDate")->text(), QStringLiteral("March 7, 2025"));  // the English interface
    EXPECT_TRUE(form->findChild<QLabel*>("consentUpdated")->text().endsWith(" : 2025-03-01"));
    // The fixed size belongs to the box around the pad, so the pad's parent is measured.
    EXPECT_EQ(form->pad()->parentWidget()->size(), QSize(400, 200));
    for (const char* field : {"consentRelation", "consentFamilyMember"})
        EXPECT_EQ(form->findChild<QWidget*>(field)->findChild<QWidget*>("inputFrame")->width(), 300) << field;
    ASSERT_TRUE(form->findChild<QWidget*>("consentPrint"));
    ASSERT_TRUE(form->findChild<QWidget*>("consentSave"));
    // Two clicks show that the tick is a switch, and that widget and controller agree after the
    // first.
    QTest::mouseClick(form->tick(), Qt::LeftButton);
    EXPECT_TRUE(form->controller().accepted());
    EXPECT_TRUE(form->tick()->value());
    QTest::mouseClick(form->tick(), Qt::LeftButton);
    EXPECT_FALSE(form->controller().accepted());
}

// The date is written in the interface language and follows a switch made while the form is open.
TEST_F(ConsentFormTest, TheDateFollowsTheInterfaceLanguage) {
    AppProviders providers;
    // Made current before either widget is built; the language is later changed through this same
    // object, and both widgets must follow it.
    providers.makeCurrent();
    ConsentForm* form = openForm(QStringLiteral("<p>Terms of care</p>"), {});
    stub->on("GET", "/main/consent-form/c9", StubReply::json(R"({"id":"c9","content":"<p>Embedded terms</p>"})"));
    // The view's date is checked below without waiting for its consent to load, so the label may
    // not depend on the reply.
    PatientConsent view(std::string("c9"), {}, &window_);
    auto* date = form->findChild<QLabel*>("consentDate");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), QStringLiteral("March 7, 2025"));
    providers.app().changeLanguage(QStringLiteral("mn"));
    // The form writes month and day without leading zeros, the embedded view pads both to two
    // digits, in either language.
    EXPECT_EQ(date->text(), QStringLiteral("2025 оны 3-р сарын 7"));
    EXPECT_EQ(view.dateLabel()->text(), QStringLiteral("2025 оны 03-р сарын 07"));
    providers.app().changeLanguage(QStringLiteral("en"));
    EXPECT_EQ(date->text(), QStringLiteral("March 7, 2025"));
    EXPECT_EQ(view.dateLabel()->text(), QStringLiteral("March 07, 2025"));
    // Left to window_, the form would outlive providers, which ends with this test. The view is a
    // local declared after providers, so it goes first by itself.
    delete form;
    // Nothing above waits for the request the view sends for c9; it is finished here and not left
    // open for the teardown.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(ConsentFormTest, ASavedFormUploadsTheCardAsPngClosesWithTheNameAndLeavesNoCapture) {
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"consent-1.png"})"));
    const QStringList before = captureFiles();
    // Keeps every call, so the test can tell one close from two, and a close with a name from one
    // without (an empty optional).
    std::vector<std::optional<std::string>> closed;
    ConsentForm* form = openForm(QStringLiteral("<p>Terms</p>"), [&](const std::optional<std::string>& name) { closed.push_back(name); });
    drag(form->pad());
    EXPECT_FALSE(form->pad()->points().empty());
    QTest::mouseClick(form->tick(), Qt::LeftButton);
    // Runs the event loop until the save task has ended, so the upload and the close callback can
    // be checked directly afterwards.
    QCoro::waitFor(form->controller().save());

    const auto sent = stub->requestsTo("POST", "/file/file/upload");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].filename, "signature.png");
    const QByteArray bytes = QByteArray::fromStdString(sent[0].parts[0].content);
    // The escape ends before P, which is no hex digit, so this compares four bytes: 0x89 and the
    // letters PNG, the start of the PNG signature.
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    const QImage picture = QImage::fromData(bytes, "PNG");
    ASSERT_FALSE(picture.isNull());
    // The upload is a picture of the whole card with its text and fields, not of the pad alone.
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), form->card()->size());
    ASSERT_EQ(closed.size(), 1u);
    // The name handed on is the one in the server's reply, not the "signature.png" sent with the
    // upload.
    EXPECT_EQ(closed[0], std::optional<std::string>("consent-1.png"));
    EXPECT_TRUE(form->captures().isEmpty());
    EXPECT_EQ(captureFiles(), before);
}

TEST_F(ConsentFormTest, AFailedUploadKeepsTheTickTheDrawingAndNoCaptureOnDisk) {
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"message":"Storage full"})", 507));
    const QStringList before = captureFiles();
    bool closed = false;
    ConsentForm* form = openForm(QStringLiteral("<p>Terms</p>"), [&](const std::optional<std::string>&) { closed = true; });
    drag(form->pad());
    // auto takes a copy, so the stroke as it was before the save can be compared with the pad
    // afterwards.
    const auto points = form->pad()->points();
    QTest::mouseClick(form->tick(), Qt::LeftButton);
    QCoro::waitFor(form->controller().save());
    ASSERT_EQ(popups.shown.size(), 1u);
    // The server's own message reaches the user, taken from the body of the 507 reply.
    EXPECT_EQ(popups.shown[0].text, "Storage full");
    // After a refused upload the form stays open with tick and stroke intact, so the user can save
    // again without signing anew.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->tick()->value());
    EXPECT_EQ(form->pad()->points(), points);
    EXPECT_EQ(captureFiles(), before);
}

TEST_F(ConsentFormTest, TheCloseButtonLeavesWithoutAName) {
    std::vector<std::optional<std::string>> closed;
    ConsentForm* form = openForm(QStringLiteral("x"), [&](const std::optional<std::string>& name) { closed.push_back(name); });
    QTest::mouseClick(form->findChild<QWidget*>("consentClose"), Qt::LeftButton);
    ASSERT_EQ(closed.size(), 1u);
    // Checks the optional itself: leaving hands over no name at all, which differs from an empty
    // name.
    EXPECT_FALSE(closed[0]);
}

TEST_F(ConsentFormTest, TheDialogAnswersTheStoredNameOrNothing) {
    stub->on("POST", "/main/consent-form/search", StubReply::json(formsReply("<p>T</p>").toStdString()));
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"d.png"})"));
    for (const bool save : {true, false}) {
        // The outer optional says whether the dialog has answered yet, the inner one whether the
        // answer holds a name. A close without saving therefore gives a filled outer and an empty
        // inner value.
        std::optional<std::optional<std::string>> answer;
        // A coroutine lambda reads its captures from the closure object, so run must be a named
        // variable that lives until the answer is in; a temporary would be gone at the first
        // suspension.
        auto run = [&]() -> QCoro::Task<void> { answer = co_await ConsentFormDialog::ask(&window_, false); };
        run();
        ConsentFormDialog* dialog = nullptr;
        // The lookup assigns dialog inside the condition, so the pointer is set once the wait
        // succeeds; it stays null until ask() has created the dialog.
        ASSERT_TRUE(his::test::waitFor([&] { return (dialog = window_.findChild<ConsentFormDialog*>()) && dialog->isVisible(); }, 5000));
        ConsentForm* form = dialog->form();
        ASSERT_TRUE(his::test::waitFor([&] { return form->controller().hasContent(); }, 5000));
        if (save) {
            // Accepted through the controller and with nothing drawn on the pad: the save still
            // answers with the stored name.
            form->controller().setAccepted(true);
            QCoro::waitFor(form->controller().save());
        } else {
            QTest::mouseClick(form->findChild<QWidget*>("consentClose"), Qt::LeftButton);
        }
        ASSERT_TRUE(his::test::waitFor([&] { return answer.has_value(); }, 5000)) << save;
        EXPECT_EQ(*answer, save ? std::optional<std::string>("d.png") : std::nullopt);
        // Gives the closed dialog time to go; findChild in the second pass would otherwise meet
        // the first dialog before the new one.
        test::settle();
    }
}

TEST_F(ConsentFormTest, TheEmbeddedViewShowsThePadOnlyWhileTickedAndDatesWithLeadingZeros) {
    stub->on("GET", "/main/consent-form/c9", StubReply::json(R"({"id":"c9","content":"<p>Embedded terms</p>"})"));
    // Built with an id, the view fetches that one consent by GET, where the form searches by POST.
    PatientConsent view(std::string("c9"), {}, &window_);
    view.show();
    ASSERT_TRUE(his::test::waitFor([&] { return view.controller().consent().has_value(); }, 5000));
    EXPECT_TRUE(view.content()->toPlainText().contains("Embedded terms"));
    EXPECT_EQ(view.dateLabel()->text(), QStringLiteral("March 07, 2025"));
    EXPECT_FALSE(view.padBox()->isVisible());
    QTest::mouseClick(view.tick(), Qt::LeftButton);
    EXPECT_TRUE(view.padBox()->isVisible());
    EXPECT_EQ(view.padBox()->size(), QSize(400, 200));
    QTest::mouseClick(view.tick(), Qt::LeftButton);
    EXPECT_FALSE(view.padBox()->isVisible());
}

TEST(SafeHtmlView, NeitherFilesNorRemoteAddressesAreReadOnlyInlinePictures) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    QImage secret(4, 4, QImage::Format_ARGB32);
    secret.fill(Qt::red);
    // The file must be a real, readable picture: a null result below then means that it was
    // refused, not that there was nothing to load.
    ASSERT_TRUE(secret.save(path, "PNG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same bytes as an inline address, the one route on which the picture is expected to come
    // through.
    const QByteArray inlined = "data:image/png;base64," + file.readAll().toBase64();

    SafeHtmlView view;
    view.setContent(QStringLiteral("<p>Text</p>"));
    QTextDocument* doc = view.document();
    // A document may hand a picture back decoded or as raw bytes. Both are turned into an image,
    // so file content returned as bytes would be noticed too; anything else counts as no picture.
    const auto picture = [doc](const QUrl& url) {
        const QVariant v = doc->resource(QTextDocument::ImageResource, url);
        if (v.typeId() == QMetaType::QImage) return v.value<QImage>();
        if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
        return QImage();
    };
    EXPECT_TRUE(picture(QUrl::fromLocalFile(path)).isNull());
    EXPECT_TRUE(picture(QUrl(QStringLiteral("secret.png"))).isNull());
    EXPECT_TRUE(picture(QUrl(QStringLiteral("http://127.0.0.1:9/x.png"))).isNull());
    EXPECT_EQ(picture(QUrl(QString::fromLatin1(inlined))).size(), QSize(4, 4));
    // With this folder as a search path the relative name points at a file that exists, and it
    // must still yield nothing.
    view.setSearchPaths({dir.path()});
    EXPECT_TRUE(picture(QUrl(QStringLiteral("secret.png"))).isNull());
    EXPECT_EQ(view.toPlainText(), "Text");
}

class ConsentPrintTest : public ConsentFormTest {
protected:
    void SetUp() override {
        ConsentFormTest::SetUp();
        folder = std::make_shared<print::FolderPrintService>(jobs.path());
        print::installPrintService(folder);
    }
    void TearDown() override {
        // Uninstalled first, before the base teardown and before jobs removes its folder, so
        // nothing prints into a folder that is gone.
        print::installPrintService(nullptr);
        ConsentFormTest::TearDown();
    }
    // Clicks the print button and returns the bytes of the newest job; a rising number of written
    // files is the sign that the job is finished.
    QByteArray printed(ConsentForm* form) {
        const std::size_t before = folder->written().size();
        QTest::mouseClick(form->findChild<QWidget*>("consentPrint"), Qt::LeftButton);
        EXPECT_TRUE(his::test::waitFor([&] { return folder->written().size() > before; }, 10000));
        // A failed EXPECT does not leave the function, so this keeps an older job, or back() on an
        // empty list, from being used.
        if (folder->written().size() <= before) return {};
        QFile file(folder->written().back());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static QString allText(const test::PdfFile& pdf) {
        QString out;
        for (int page = 1; page <= pdf.pages(); ++page) out += pdf.text(page);
        return out;
    }
    // Declared before folder and so destroyed after it: the fixture lets go of the service before
    // the directory is deleted.
    QTemporaryDir jobs;
    std::shared_ptr<print::FolderPrintService> folder;
};

TEST_F(ConsentPrintTest, TwoParagraphsPrintOnLinesOfTheirOwnOnA4) {
    ConsentForm* form = openForm(QStringLiteral("<p>Alpha words</p><p>Beta words</p>"), {});
    const test::PdfFile pdf(printed(form));
    ASSERT_EQ(pdf.pages(), 1);
    const QSizeF a4 = pdf.pageSize(1);
    // A4 in PDF points of 1/72 inch: 210 mm / 25.4 * 72 = 595.3 and 297 mm gives 841.9; the
    // tolerance allows for rounding.
    EXPECT_NEAR(a4.width(), 595.3, 0.6);
    EXPECT_NEAR(a4.height(), 841.9, 0.6);
    const QStringList lines = pdf.text(1).split(u'\n');
    qsizetype alpha = -1, beta = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("Alpha words")) alpha = i;
        if (lines[i].contains("Beta words")) beta = i;
    }
    ASSERT_GE(alpha, 0);
    ASSERT_GT(beta, alpha + 1);  // the two breaks between the paragraphs leave an empty line
    EXPECT_FALSE(lines[alpha].contains("Beta"));
}

TEST_F(ConsentPrintTest, ALongTextPrintsWholeInPiecesAndMongolianReadsBack) {
    QString words;
    for (int i = 0; words.size() < 2500; ++i) words += QStringLiteral("үг%1 ").arg(i);
    // The loop stops at the first word that reaches 2500 characters or passes it, so the text is
    // cut to exactly 2500, possibly inside a word.
    words.truncate(2500);
    ConsentForm* form = openForm(QStringLiteral("<p>Монгол хэл</p>") + words.toHtmlEscaped(), {});
    const QStringList pieces = form->controller().printChunks();
    ASSERT_EQ(pieces.size(), 3);  // the heading and its two breaks make 2512 characters
    const test::PdfFile pdf(printed(form));
    ASSERT_GE(pdf.pages(), 1);
    const QString text = allText(pdf);
    EXPECT_TRUE(test::holds(text, QStringLiteral("Монгол хэл")));
    // Wrapping and page ends put white space at places the source text does not have, so it is
    // taken out of both sides before comparing.
    QString flat = text;
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    QString expected = words;
    expected.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(flat.contains(expected));
}

TEST_F(ConsentPrintTest, PiecesOfTheDocumentAreThoseOfTheText) {
    // A different letter for each piece lets a lost, repeated or swapped piece show up in the
    // comparison.
    const QStringList pieces{QString(1000, u'a'), QString(1000, u'b'), QString(500, u'c')};
    const print::PdfOutcome outcome = print::consentPdf(pieces);
    ASSERT_TRUE(outcome.ok());
    const test::PdfFile pdf(outcome.bytes);
    QString flat;
    for (int page = 1; page <= pdf.pages(); ++page) flat += pdf.text(page);
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    // Equality, not containment: a page number or heading added to the document would fail here.
    EXPECT_EQ(flat, pieces.join(QString()));
    // No pieces at all still make a readable document whose first page is blank.
    const print::PdfOutcome empty = print::consentPdf({});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(test::PdfFile(empty.bytes).text(1).trimmed(), "");
}

TEST_F(ConsentPrintTest, WithoutAConsentPrintDoesNothing) {
    // The server error ends the load without a consent. The form is built by hand because openForm
    // expects content to arrive.
    stub->on("POST", "/main/consent-form/search", StubReply::json("{}", 500));
    ConsentForm form({}, &window_);
    form.show();
    ASSERT_TRUE(his::test::waitFor([&] { return !form.controller().loading(); }, 5000));
    EXPECT_FALSE(form.content()->isVisible());
    QCoro::waitFor(form.print());
    test::settle();
    // print() has been awaited to its end, so zero jobs means that it returned without handing
    // anything to the service.
    EXPECT_EQ(folder->jobsSeen(), 0);
}

} // namespace
} // namespace his
