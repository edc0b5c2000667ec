// The files tab's widgets over the stub: the column of uploaded and chosen files, what the
// picker may add (sparse fixture files up to the limit), the previews, renaming and the upload
// marks while an upload runs.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/uploaded_files_state.h"
#include "support/dialog_window_fixture.h"
#include "support/one_page_pdf.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/picture_views.h"
#include "ui/emr/uploaded_files_tab.h"

namespace his {
namespace {

using test::StubReply;

// Drives the files tab with real mouse and key events while a stub server answers its requests and
// a scripted picker supplies local files. The tab helper registers the file list, mounts the
// widget and waits for its count callback, and pick then queues a file and presses the attach
// button. Every tab also receives one endoscopy picture from the common setup, so it sits after
// the listed files in uploadedNames. The counts vector is shared state: it shows both that the
// first load ended and that a later one ran, so the helper suits one tab per test.
class UploadedFilesTabTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        showWindow(QSize(1200, 800));
        // The picture travels inside the JSON as base64, so showing it needs no download stub. Its
        // name, "scope", is what the column shows.
        stub->on("GET", "/file/exam/list/base64/v1_endoscopy",
                 StubReply::json(R"([{"name":"scope","mediaType":"txt/plain","base64":")" + pngBase64() + R"("}])"));
    }
    UploadedFilesTab* tab(const std::string& files) {
        // The reply is registered before the widget is made, so a load started by the constructor
        // already finds it.
        stub->on("GET", "/file/exam/list/v1", StubReply::json(files));
        auto* view = new UploadedFilesTab("v1", [this](int n) { counts.push_back(n); });
        window_->setCentralWidget(view);
        // EXPECT is used because a fatal ASSERT needs a function returning void. The wait ends on
        // the first count, so a second call in the same test would return without waiting for its
        // own load.
        EXPECT_TRUE(his::test::waitFor([&] { return !counts.empty(); }, 5000));
        test::settle();
        return view;
    }
    static std::string pngBase64() {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(&buffer, "PNG");
        return png.toBase64().toStdString();
    }
    // A fixture file of `size` bytes, sparse past its content; a real picture when named ".png".
    PickedFile fixture(const QString& folder, const QString& name, qint64 size = 0) {
        // Separate folders let two fixtures share a file name, as the duplicate case needs.
        QDir().mkpath(dir.filePath(folder));
        const QString path = dir.filePath(folder + QLatin1Char('/') + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (name.endsWith(QLatin1String(".png"))) f.write(QByteArray::fromBase64(QByteArray::fromStdString(pngBase64())));
        // The file is only ever grown: size 0 leaves a picture at its encoded length, while a
        // large size extends it without writing that many bytes.
        if (size > f.size()) { EXPECT_TRUE(f.resize(size)); }
        f.close();
        return pickedFileAt(path);
    }
    void pick(UploadedFilesTab* view, PickedFile file) {
        // The answer must be queued before the click, since the click is what asks the picker.
        picker->picks.push_back({{std::move(file)}, {}});
        auto* attach = view->findChild<AppSolidButton*>(QStringLiteral("attachFileButton"));
        // A fatal failure here leaves this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_NE(attach, nullptr);
        QTest::mouseClick(attach, Qt::LeftButton);
        test::settle();
    }
    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        test::settle();
    }
    static QStringList chosenNames(UploadedFilesTab* view) {
        QStringList names;
        // Rows are read from the widget at each call, so the names reflect the column after its
        // latest rebuild.
        for (QWidget* row : view->chosenRows()) names << row->findChild<FileNameWidget*>()->label();
        return names;
    }

    QTemporaryDir dir;
    std::vector<int> counts;
    test::ScopedFilePicker picker;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(UploadedFilesTabTest, TheColumnNamesEachFileAndThePickerIsHeldToItsRules) {
    auto* view = tab(R"([{"name":"a.pdf","description":"Шинжилгээ","creatorUser":{"fullName":"Б. Дорж"}},
                        {"name":"b.pdf","description":""}])");
    // One callback carrying the total: two listed files plus the endoscopy picture make 3.
    EXPECT_EQ(counts, std::vector<int>{3});
    const auto names = view->uploadedNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]->label(), QStringLiteral("Шинжилгээ"));
    EXPECT_EQ(names[0]->toolTip(), QStringLiteral("Б. Дорж"));
    EXPECT_EQ(names[1]->label(), QStringLiteral("b.pdf"));  // no description: its name
    EXPECT_EQ(names[2]->label(), QStringLiteral("scope"));
    // The heading over the chosen files does not exist until one has been taken.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("attachedHeading")), nullptr);

    // 200 * 1024 * 1024 is 209715200 bytes. A file of exactly that size is accepted and one byte
    // more is refused, so the limit is inclusive.
    const qint64 limit = qint64(200) * 1024 * 1024;
    pick(view, fixture("one", "exact.bin", limit));
    pick(view, fixture("one", "over.bin", limit + 1));
    pick(view, fixture("one", "notes.pdf", 10));
    // Same name as the previous pick but from another folder: it is refused, so chosen files are
    // told apart by name and not by path.
    pick(view, fixture("two", "notes.pdf", 10));
    EXPECT_EQ(chosenNames(view), (QStringList{"exact.bin", "notes.pdf"}));
    // Four picks give two refusals in pick order: first over.bin for its size, then the second
    // notes.pdf as a duplicate.
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].text, "File size limit is 200.0 MB");
    EXPECT_EQ(popups.shown[1].text, "File already chosen");
    EXPECT_NE(view->findChild<QLabel*>(QStringLiteral("attachedHeading")), nullptr);
    // The last one taken is the selected one, marked in its row.
    EXPECT_EQ(view->state().selected(), QStringLiteral("notes.pdf"));
    EXPECT_TRUE(view->chosenRows()[1]->property("selected").toBool());
    EXPECT_FALSE(view->chosenRows()[0]->property("selected").toBool());

    // The close mark takes a file out again.
    QTest::mouseClick(view->chosenRows()[0]->findChild<AppIconButton*>(QStringLiteral("chosenFileRemove")), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(chosenNames(view), QStringList{"notes.pdf"});
}

TEST_F(UploadedFilesTabTest, PreviewsFollowTheExactExtensionAndTheMediaType) {
    const QByteArray pdf = test::onePagePdf(QStringLiteral("remote"));
    // The content type is set by hand because this body is PDF bytes rather than JSON.
    StubReply document;
    document.body = pdf.toStdString();
    document.contentType = "application/pdf";
    stub->on("GET", "/file/exam/download/v1/r 1.pdf", document);
    auto* view = tab(R"([{"name":"r 1.pdf","mediaType":"application/pdf"},{"name":"x.doc","mediaType":"application/msword"}])");

    // This fixture holds real PNG bytes, so the preview has a picture to decode.
    pick(view, fixture("f", "scan.png"));
    ASSERT_NE(view->preview(), nullptr);
    EXPECT_EQ(view->preview()->objectName(), QStringLiteral("fileImageView"));
    // The widget's address is kept so that the next check can tell an untouched preview from a new
    // one of the same kind.
    const QWidget* picture = view->preview();
    // The upper-case extension is the point of this pick: the file is taken and selected, but the
    // match on the extension is case-sensitive, so the preview stays as it was.
    pick(view, fixture("f", "scan.PDF", 10));
    EXPECT_EQ(chosenNames(view), (QStringList{"scan.png", "scan.PDF"}));
    EXPECT_EQ(view->preview(), picture);  // listed, not previewed
    EXPECT_EQ(view->state().selected(), QStringLiteral("scan.PDF"));

    // The endoscopy picture, decoded and fitted; an uploaded file clears the selection.
    tap(view->uploadedNames()[2]);
    ASSERT_NE(view->preview(), nullptr);
    EXPECT_EQ(view->preview()->objectName(), QStringLiteral("fittedPicture"));
    EXPECT_FALSE(view->state().selected().has_value());
    // A type without a preview keeps the one shown.
    const QWidget* fitted = view->preview();
    tap(view->uploadedNames()[1]);
    EXPECT_EQ(view->preview(), fitted);
    // The remote PDF is downloaded into a viewer.
    tap(view->uploadedNames()[0]);
    // The download is asynchronous and the old preview stays meanwhile, so the wait is for the
    // viewer's object name and not just for a preview to exist.
    ASSERT_TRUE(his::test::waitFor([&] { return view->preview() && view->preview()->objectName() == "bytesPdfView"; }, 5000));
    // The name with its space arrives as one path, and one click makes one download.
    EXPECT_EQ(stub->requestsTo("GET", "/file/exam/download/v1/r 1.pdf").size(), 1u);
}

TEST_F(UploadedFilesTabTest, RenamingRefusesAnEmptyNameAndSendsAnUploadedFilesDescription) {
    stub->on("PUT", "/file/exam/info/v1/a.pdf", StubReply::json("{}"));
    auto* view = tab(R"([{"name":"a.pdf"}])");
    FileNameWidget* name = view->uploadedNames()[0];
    QTest::mouseDClick(name, Qt::LeftButton);
    ASSERT_TRUE(name->isEditing());
    EXPECT_EQ(name->field()->text(), QStringLiteral("a.pdf"));
    name->field()->clear();
    QTest::keyClick(name->field(), Qt::Key_Return);
    test::settle();
    // The refusal leaves the editor open, raises one error toast and sends no PUT, so the user can
    // go on typing.
    EXPECT_TRUE(name->isEditing());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_TRUE(stub->requestsTo("PUT", "/file/exam/info/v1/a.pdf").empty());

    // The same editing session continues: the field is empty, so the inserted text is the whole
    // new name.
    name->field()->insert(QStringLiteral("Хэвлий"));
    QTest::mouseClick(name->findChild<AppIconButton*>(QStringLiteral("fileNameSave")), Qt::LeftButton);
    // Editing ends some time after the press, so the request is inspected once the editor has
    // closed.
    ASSERT_TRUE(his::test::waitFor([&] { return !name->isEditing(); }, 5000));
    const auto sent = stub->requestsTo("PUT", "/file/exam/info/v1/a.pdf");
    ASSERT_EQ(sent.size(), 1u);
    // The new name travels as the "description" parameter, while the path still addresses the file
    // by "a.pdf".
    EXPECT_EQ(sent[0].params.find("description")->second, "Хэвлий");
    // Not loaded again: the label keeps the name until the next load.
    EXPECT_EQ(name->label(), QStringLiteral("a.pdf"));
}

TEST_F(UploadedFilesTabTest, WhileOneUploadRunsNoRowOffersAnUpload) {
    StubReply slow = StubReply::json("{}");
    // The delay holds the upload open long enough to look at the rows while it runs; an immediate
    // reply could finish before the checks.
    slow.delay = std::chrono::milliseconds(400);
    stub->on("POST", "/file/exam/upload/v1", slow);
    auto* view = tab("[]");
    pick(view, fixture("f", "a.png"));
    pick(view, fixture("f", "b.png"));
    ASSERT_EQ(view->chosenRows().size(), 2u);
    QTest::mouseClick(view->chosenRows()[0]->findChild<AppIconButton*>(QStringLiteral("chosenFileUpload")), Qt::LeftButton);
    ASSERT_TRUE(view->state().isUploading());
    test::settle();
    // Both rows are checked, although only the first file was sent: b.png loses its upload button
    // and shows the uploading mark too.
    for (QWidget* row : view->chosenRows()) {
        EXPECT_EQ(row->findChild<AppIconButton*>(QStringLiteral("chosenFileUpload")), nullptr);
        EXPECT_NE(row->findChild<QWidget*>(QStringLiteral("chosenFileUploading")), nullptr);
    }
    // The first count came from the initial load and the second comes after the upload, so waiting
    // for two also covers the refresh that follows it.
    ASSERT_TRUE(his::test::waitFor([&] { return !view->state().isUploading() && counts.size() == 2; }, 5000));
    test::settle();
    // The uploaded file has left the chosen list, and the remaining row gets its upload button
    // back.
    EXPECT_EQ(chosenNames(view), QStringList{"b.png"});
    EXPECT_NE(view->chosenRows()[0]->findChild<AppIconButton*>(QStringLiteral("chosenFileUpload")), nullptr);
}

} // namespace
} // namespace his
