// The record print dialog over the stub: its tiles, the chosen count and Save, the preview that
// follows every choice, the answer on Save, and the link that opens it; with a picture.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/emr/emr_provider.h"
#include "core/lookup/emr_print_state.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/emr/emr_print_dialog.h"

namespace his {
namespace {

using test::StubReply;

// Drives the dialog with real clicks against canned server answers, then reads back its labels,
// its PDF bytes and the files it answers with. SetUp loads a record for visit v1, open() starts
// the dialog over it, choose() taps a tile, and answering collects the result after Save. The exam
// list gives a.pdf and p.png and the endoscopy list gives scope, so these are tiles 0, 1 and 2.
class EmrPrintDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        showWindow(QSize(1400, 900));
        // A real PNG is encoded in memory because the same bytes serve twice: as the body of the
        // p.png download and, in base64, inside the endoscopy answer.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(&buffer, "PNG");
        StubReply image;
        image.body = png.toStdString();
        image.contentType = "image/png";
        stub->on("GET", "/file/exam/download/v1/p.png", image);
        stub->on("GET", "/file/exam/list/v1", StubReply::json(R"([{"name":"a.pdf","mediaType":"application/pdf"},
                                                                  {"name":"p.png","mediaType":"image/png"}])"));
        // The picture of scope travels inside the list answer, so no download is stubbed for it.
        stub->on("GET", "/file/exam/list/base64/v1_endoscopy",
                 StubReply::json(R"([{"name":"scope","mediaType":"txt/plain","base64":")" + png.toBase64().toStdString() + R"("}])"));
        stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json("{}"));
        stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1"})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","code":"P-1",
            "name":[{"lastName":"Батсүх","firstName":"Дорж"}],"nationalityId":"УБ99010112"})"));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        record = std::make_unique<EmrProvider>(args);
        // The preview prints the patient's name from this record, so the load has to end before a
        // dialog opens over it.
        ASSERT_TRUE(his::test::waitFor([&] { return !record->isLoading(); }, 5000));
    }
    // The window is torn down first and the record released after it, because the dialog was
    // handed a bare pointer to the record.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        record.reset();
    }
    // Returns the dialog once it is shown, its state has loaded and a first preview exists. With
    // `answer` given, the test must run answering after Save, since that call blocks until the
    // dialog has answered.
    EmrPrintDialog* open(std::vector<FileExamItem>* answer = nullptr) {
        EmrPrintDialog::Inputs inputs{"v1", "p1", {}, std::nullopt};
        auto task = EmrPrintDialog::ask(window_.get(), std::move(inputs), record.get());
        // std::function needs a copyable callable while the task can only be moved, hence the
        // shared_ptr. Running it moves the task out, so it works once per open().
        if (answer) answering = [answer, t = std::make_shared<decltype(task)>(std::move(task))]() mutable {
            *answer = QCoro::waitFor(std::move(*t));
        };
        EmrPrintDialog* dialog = nullptr;
        // EXPECT stands here because ASSERT cannot leave a function that returns a value; the
        // tests check the pointer themselves.
        EXPECT_TRUE(his::test::waitFor([&] {
            dialog = test::shownTopLevel<EmrPrintDialog>(QStringLiteral("emrPrintDialog"));
            return dialog && !dialog->state().isLoading() && dialog->preview();
        }, 5000));
        return dialog;
    }
    // Taps a tile and waits for the preview made after it.
    static void choose(EmrPrintDialog* dialog, std::size_t tile) {
        int previews = 0;
        // Connected before the click, so a preview made during the click itself is counted too.
        // The lambda refers to a local variable, so the connection must end before this function
        // does.
        const auto connection = QObject::connect(dialog, &EmrPrintDialog::previewed, [&] { ++previews; });
        QTest::mouseClick(dialog->tiles()[tile], Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(his::test::waitFor([&] { return previews > 0; }, 5000));
        QObject::disconnect(connection);
        test::settle();
    }

    std::unique_ptr<EmrProvider> record;
    std::function<void()> answering;
    ScopedClock clock{DateTime::local(2024, 6, 1, 14, 5, 0)};
};

TEST_F(EmrPrintDialogTest, ChoosingFollowsThePreviewAndSaveAnswersTheChoiceInOrder) {
    std::vector<FileExamItem> answer;
    EmrPrintDialog* dialog = open(&answer);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->tiles().size(), 3u);
    EXPECT_EQ(dialog->chosenCount()->text(), QStringLiteral("Chosen: 0 / 3"));
    EXPECT_TRUE(dialog->saveButton()->isHidden());
    ASSERT_TRUE(dialog->preview()->ok());
    EXPECT_TRUE(test::holds(test::PdfFile(dialog->preview()->bytes).text(1), QStringLiteral("Батсүх")));
    // Tile 1 fetches its picture on its own. Waiting for it here keeps that download from arriving
    // late and upsetting the count taken below.
    ASSERT_TRUE(his::test::waitFor([&] {
        return dialog->tiles()[1]->findChild<QWidget*>(QStringLiteral("networkPictureImage")) != nullptr;
    }, 5000));

    choose(dialog, 1);
    EXPECT_EQ(dialog->chosenCount()->text(), QStringLiteral("Chosen: 1 / 3"));
    EXPECT_FALSE(dialog->saveButton()->isHidden());
    EXPECT_TRUE(dialog->tiles()[1]->property("chosen").toBool());
    // Taken after the tile and the first preview with p.png are done. Later previews must leave
    // this number unchanged.
    const int downloads = int(stub->requestsTo("GET", "/file/exam/download/v1/p.png").size());
    choose(dialog, 1);
    EXPECT_EQ(dialog->chosenCount()->text(), QStringLiteral("Chosen: 0 / 3"));
    EXPECT_TRUE(dialog->saveButton()->isHidden());
    EXPECT_FALSE(dialog->tiles()[1]->property("chosen").toBool());

    // The picture goes into the print once, however often the preview is made.
    choose(dialog, 1);
    choose(dialog, 2);
    EXPECT_EQ(int(stub->requestsTo("GET", "/file/exam/download/v1/p.png").size()), downloads);
    ASSERT_TRUE(dialog->preview()->ok());
    EXPECT_FALSE(test::PdfFile(dialog->preview()->bytes).render(1, 36).isNull());

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    answering();
    // p.png was tapped three times and so ends chosen, scope once, and a.pdf not at all: two
    // files, in the order of their tiles.
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].name, "p.png");
    EXPECT_EQ(answer[1].name, "scope");
}

TEST_F(EmrPrintDialogTest, APictureOfTheDialogWithAChosenPicture) {
    test::usePictureTexts();
    EmrPrintDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] {
        return dialog->tiles()[1]->findChild<QWidget*>(QStringLiteral("networkPictureImage")) != nullptr;
    }, 5000));
    choose(dialog, 1);
    EXPECT_FALSE(dialog->saveButton()->isHidden());
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The picture is written just when HIS_SNAPSHOT_DIR is set; otherwise the test still checks
    // the choice and the Save button.
    if (!dir.isEmpty()) { EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/record-print-dialog.png"))); }
    // The translator is one shared instance, so the language is put back for the tests that
    // compare English texts.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(EmrPrintDialogTest, WithoutTheRecordsPatientThePreviewReportsTheFailure) {
    EmrPrintDialog::Inputs inputs{"v1", "p1", {}, std::nullopt};
    // A null record leaves the preview without a patient. A preview object still arrives, with
    // ok() false and an error key, and the dialog shows a label for it.
    auto task = EmrPrintDialog::ask(window_.get(), std::move(inputs), nullptr);
    EmrPrintDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        dialog = test::shownTopLevel<EmrPrintDialog>(QStringLiteral("emrPrintDialog"));
        return dialog && dialog->preview();
    }, 5000));
    EXPECT_FALSE(dialog->preview()->ok());
    EXPECT_EQ(dialog->preview()->errorKey, QStringLiteral("Print_no_patient"));
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("emrPrintPreviewError")), nullptr);
    // Leaving without Save answers with an empty list. It has to come before the wait below, which
    // would otherwise have no answer to wait for.
    dialog->leave();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)).empty());
}

TEST_F(EmrPrintDialogTest, TheLinkOpensNothingBeforeTheVisitIsKnown) {
    auto* link = new EmrPrintWidget("p1", [] { return std::vector<Prescription>{}; }, window_.get());
    // With no visit set the task ends at once with an empty list; the settle after it gives a
    // wrongly opened dialog time to show up.
    EXPECT_TRUE(QCoro::waitFor(link->printExamination()).empty());
    test::settle();
    EXPECT_EQ(test::shownTopLevel<EmrPrintDialog>(QStringLiteral("emrPrintDialog")), nullptr);
    link->setVisit(Visit::fromJson(Json{{"id", "v1"}}));
    auto task = link->printExamination();
    ASSERT_TRUE(his::test::waitFor([&] { return test::shownTopLevel<EmrPrintDialog>(QStringLiteral("emrPrintDialog")); }, 5000));
    test::shownTopLevel<EmrPrintDialog>(QStringLiteral("emrPrintDialog"))->leave();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)).empty());
}

} // namespace
} // namespace his
