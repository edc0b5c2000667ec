/*
 * Checks the file card from picking to preview, using real files in a temporary folder and a
 * scripted picker in place of the system dialog. A test queues a pick, clicks the add button and
 * then compares the card's list, the lists given to its callback and the popup text. The preview
 * tests build the dialog on files whose names and contents agree or disagree.
 */
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "core/base/log.h"
#include "ui/common/app_buttons.h"
#include "ui/common/file_input_card.h"
#include "ui/common/pop_ups.h"
#include "support/scripted_file_picker.h"
#include "support/widget_fixture.h"

namespace his {

namespace {

// 5,242,880 bytes, shown to the user as 5.0 MB. The limit is inclusive: a file of exactly this
// size is taken.
constexpr qint64 kLimit = 5 * 1024 * 1024;

class FileInputCardTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A fatal failure here keeps the test body from running without a folder to write to.
        ASSERT_TRUE(folder_.isValid());
    }
    void TearDown() override {
        // An open popup would otherwise still be there when the window is taken down; with none
        // open this does nothing.
        closeInfo();
        WidgetFixture::TearDown();
    }

    // A file of `size` bytes (sparse) or with `content`.
    PickedFile file(const QString& name, qint64 size, const QByteArray& content = "x") {
        // The content is written first and the file is then stretched to the size asked for.
        // Content longer than that size is not cut. The open is checked with EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        QFile f(folder_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        if (size > content.size()) f.resize(size);
        f.close();
        return pickedFileAt(f.fileName());
    }
    PickedFile pdf(const QString& name) {
        const QString path = folder_.filePath(name);
        {
            // The block ends the painter before the writer, in reverse order of declaration, and
            // so completes the PDF before its path is turned into a picked file.
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("Result sheet"));
        }
        return pickedFileAt(path);
    }
    PickedFile png(const QString& name) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QString path = folder_.filePath(name);
        // The format is given explicitly, so the data is PNG whatever extension the name has.
        EXPECT_TRUE(image.save(path, "PNG"));
        return pickedFileAt(path);
    }
    static FilePick pickOf(QList<PickedFile> files) {
        FilePick pick;
        pick.files = std::move(files);
        return pick;
    }
    MultipleFileInputCard* card(bool allowMultiple = true) {
        // Each call adds one whole list to `told`, so its length counts the notifications and its
        // last entry is the latest state.
        auto* c = new MultipleFileInputCard([this](const QList<PickedFile>& files) { told.append(files); },
                                            allowMultiple, window());
        c->show();
        return c;
    }
    void choose(MultipleFileInputCard* c, QList<PickedFile> files) {
        // The answer has to be queued before the click, which is what makes the card ask the
        // picker.
        picker->picks.push_back(pickOf(std::move(files)));
        QTest::mouseClick(c->findChild<QWidget*>("fileInputAdd"), Qt::LeftButton);
        test::settle();
    }
    // The text of the open information popup, empty when none is open.
    QString infoText() {
        test::settle();
        auto* popup = topLevel<ModalSurface>("customSmallPopUp");
        // Callers cannot tell a missing popup from one without text; both read as empty.
        if (!popup) return {};
        auto* text = popup->findChild<QLabel*>("popupText");
        return text ? text->text() : QString();
    }
    void closeInfo() {
        if (auto* popup = topLevel<ModalSurface>("customSmallPopUp")) popup->leave();
        test::settle();
    }
    static QStringList names(const QList<PickedFile>& files) {
        QStringList out;
        for (const PickedFile& f : files) out << f.name;
        return out;
    }

    QTemporaryDir folder_;
    // Answers from `picks` and notes in `asked` the flag of each request.
    test::ScopedFilePicker picker;
    QList<QList<PickedFile>> told;
};

TEST_F(FileInputCardTest, RefusesDuplicatesAndFilesAboveTheLimitWithThePartMessages) {
    struct Case {
        const char* name;
        qint64 size;
        QString message;  // empty: taken
    };
    auto* c = card();
    const PickedFile first = file("first.txt", 10);
    choose(c, {first});
    ASSERT_EQ(names(c->files()), QStringList{"first.txt"});
    // The three cases are a name already held, a size right at the limit and a size one byte over
    // it.
    for (const Case& k : {Case{"first.txt", 10, "File already chosen"},
                          Case{"exact.bin", kLimit, {}},
                          Case{"over.bin", kLimit + 1, "File size limit is 5.0 MB"}}) {
        const int before = int(c->files().size());
        choose(c, {file(k.name, k.size)});
        EXPECT_EQ(infoText(), k.message) << k.name;
        // An empty expected message stands for an accepted file, so the list must grow by one;
        // otherwise it must stay as it was.
        EXPECT_EQ(int(c->files().size()), before + (k.message.isEmpty() ? 1 : 0)) << k.name;
        closeInfo();
    }
    EXPECT_EQ(names(c->files()), (QStringList{"first.txt", "exact.bin"}));
    // One call for first.txt and one for exact.bin; the refused files cause none.
    EXPECT_EQ(told.size(), 2);
}

TEST_F(FileInputCardTest, APickStopsAtARefusedFileAndStillReportsTheFilesBeforeIt) {
    auto* c = card();
    // c.txt is small enough, but it comes after the refused file and is therefore never reached.
    choose(c, {file("a.txt", 3), file("big.bin", kLimit + 1), file("c.txt", 3)});
    EXPECT_EQ(infoText(), MultipleFileInputCard::sizeLimitMessage());
    EXPECT_EQ(names(c->files()), QStringList{"a.txt"});
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(names(told.back()), QStringList{"a.txt"});
    // The card shows what it holds.
    EXPECT_EQ(c->findChildren<QWidget*>("fileInputEntry").size(), 1);
}

TEST_F(FileInputCardTest, UnreadableFilesCancelAndPickerErrorsLeaveTheListAsItWas) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so it is reset below before the test can return through
    // a failed ASSERT.
    diag::setSink([&](diag::Stream, std::string_view line) { lines.emplace_back(line); });
    auto* c = card();
    choose(c, {file("kept.txt", 3)});
    // The path was never created; only the record claims a size of 3.
    choose(c, {PickedFile{folder_.filePath("gone.txt"), "gone.txt", 3}});
    // An empty pick without an error is how a cancelled dialog looks.
    choose(c, {});
    FilePick failed;
    failed.error = "picker failed";
    picker->picks.push_back(failed);
    c->chooseFile();
    test::settle();
    EXPECT_EQ(infoText(), QString());
    diag::setSink({});
    EXPECT_EQ(names(c->files()), QStringList{"kept.txt"});
    // The one call came from kept.txt.
    EXPECT_EQ(told.size(), 1);
    // The picker's error goes to the console.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "picker failed");
}

TEST_F(FileInputCardTest, RemovingTheSecondOfThreeKeepsTheOthersInOrder) {
    auto* c = card();
    choose(c, {file("1.txt", 1), file("2.txt", 1), file("3.txt", 1)});
    const auto removes = c->findChildren<QWidget*>("fileInputRemove");
    ASSERT_EQ(removes.size(), 3);
    // Index 1 is the middle file, so removing the wrong end or reordering the rest would show.
    QTest::mouseClick(removes[1], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(names(c->files()), (QStringList{"1.txt", "3.txt"}));
    EXPECT_EQ(names(told.back()), (QStringList{"1.txt", "3.txt"}));
    EXPECT_EQ(c->findChildren<QWidget*>("fileInputEntry").size(), 2);
}

TEST_F(FileInputCardTest, ThePickerIsToldWhetherSeveralFilesMayBeChosen) {
    // Nothing is picked, because only the flag passed to the picker matters here.
    choose(card(false), {});
    choose(card(true), {});
    EXPECT_EQ(picker->asked, (std::vector<bool>{false, true}));
}

TEST_F(FileInputCardTest, PreviewFollowsTheExactExtensionAndShowsNothingForWhatDoesNotDecode) {
    struct Case {
        PickedFile file;
        const char* preview;  // nullptr: none
    };
    // Both PDFs are valid, yet the capital extension gets no preview, as the match is
    // case-sensitive. photo.jpeg holds PNG data and still shows, so the name selects the viewer
    // while the content decides how to decode. The broken files have a known extension but cannot
    // be read.
    const Case cases[] = {
        {pdf("scan.pdf"), "filePdfView"},
        {pdf("scan2.PDF"), nullptr},
        {png("photo.png"), "fileImageView"},
        {png("photo.jpeg"), "fileImageView"},
        {file("broken.png", 64, "not a picture"), nullptr},
        {file("broken.pdf", 64, "not a pdf"), nullptr},
        {file("notes.txt", 5), nullptr},
    };
    for (const Case& k : cases) {
        FileViewDialog dialog(window(), k.file);
        EXPECT_EQ(dialog.title(), k.file.name);
        EXPECT_FALSE(dialog.barrierDismissible());
        if (!k.preview) {
            EXPECT_EQ(dialog.preview(), nullptr) << k.file.name.toStdString();
            continue;
        }
        ASSERT_NE(dialog.preview(), nullptr) << k.file.name.toStdString();
        EXPECT_EQ(dialog.preview()->objectName(), QString::fromLatin1(k.preview));
    }
    // A view of the right type could still be blank, so the page count proves that the document
    // was loaded.
    FileViewDialog sheet(window(), cases[0].file);
    auto* view = qobject_cast<QPdfView*>(sheet.preview());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->document()->pageCount(), 1);
}

TEST_F(FileInputCardTest, TappingANameOpensItsPreviewWhichAPressOutsideLeavesOpen) {
    auto* c = card();
    choose(c, {png("photo.png")});
    QTest::mouseClick(c->findChild<QWidget*>("fileInputName"), Qt::LeftButton);
    test::settle();
    auto* dialog = topLevel<FileViewDialog>("fileViewDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "photo.png");
    // A point in the dialog's corner, outside its panel, where a dismissible dialog would close.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    test::settle();
    ASSERT_EQ(topLevel<FileViewDialog>("fileViewDialog"), dialog);
    QTest::mouseClick(dialog->findChild<QWidget*>("dialogClose"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(topLevel<FileViewDialog>("fileViewDialog"), nullptr);
}

} // namespace

} // namespace his
