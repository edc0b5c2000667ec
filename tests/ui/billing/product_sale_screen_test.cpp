// The product sales on the stub with a fixed clock: the grid's first search and its terms in
// order, a new start's new grid, "Create"; the row's "Print" through the real patient-type
// dialog: its defaults, a picked picture in the printed photo box (never uploaded), the stored
// photo, and "Cancel" or a line without a patient printing nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/zarn_patient_type_state.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_ports.h"
#include "support/scripted_pictures.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/key_typing.h"
#include "support/wait_for.h"
#include "ui/billing/input_coupon_code_dialog.h"
#include "ui/billing/product_sale_screen.h"
#include "ui/billing/zarn_patient_type_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/print/print_service.h"
#include "ui/common/profile_image_upload.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace product_sale_screen_test {

using print::FolderPrintService;
using print::installPrintService;
using test::holds;
using test::PdfFile;
using test::StubReply;

// Runs the screen in a real window against a stub server, with the print service, picture source
// and dialog port replaced by ones the tests can inspect. A print goes from the row menu to the
// dialog, from its "Done" button to a PDF in a temporary folder, and the tests read that PDF's
// text and pixels back. Two plain colours trace the photo: blue is the picture stored on the
// server, red the one picked by hand. The fixture installs its ports before it builds the screen
// and removes them before the base fixture is torn down.
constexpr const char* kSearch = "/main/order-detail/search";

// A sold hearing aid with its patient, and a line without one.
constexpr const char* kPage = R"({"data":[
    {"id":"od1","dateCreated":"2024-05-01T09:10:00","serviceName":"Сонсголын аппарат Signia","unitPrice":1250000,
     "quantity":1,"totalAmount":1250000,"paymentStatus":"PAID","service":{"name":"Сонсголын аппарат Signia"},
     "patient":{"id":"p1","imagePath":"p1.png","name":[{"lastName":"Батсүх","firstName":"Дорж"}]}},
    {"id":"od2","dateCreated":"2024-05-01T08:00:00","serviceName":"Батерей","unitPrice":5000,"quantity":2,
     "totalAmount":10000,"paymentStatus":"UNPAID"}
  ],"totalCount":2,"totalPage":1})";

// Makes a small picture of one flat colour, so a single pixel of the printed page is enough to
// tell which picture was used.
QByteArray pngOf(Qt::GlobalColor colour) {
    QImage image(12, 14, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks through the children of the top-level windows for a visible widget of the type. It returns
// null when there is none, which the tests also use to check that a dialog has closed or never
// opened.
template <class T> T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = w->findChild<T*>(); found && found->isVisible()) return found;
    return nullptr;
}

class ProductSaleScreenTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        // The patient's imagePath in the first row is p1.png, so this blue picture answers the
        // dialog's photo download.
        StubReply stored;
        stored.body = pngOf(Qt::blue).toStdString();
        stored.contentType = "image/png";
        stub->on("GET", "/file/file/p1.png", stored);
        showWindow(QSize(1280, 800));
        registerBillingDialogs(dialogs);
        Ports::install(&dialogs);
        // Jobs land in a temporary directory that belongs to the fixture, and the shared pointer
        // is kept so the tests can count them and find their files.
        folder = std::make_shared<FolderPrintService>(jobs.path());
        installPrintService(folder);
        const QString picked = files.filePath(QStringLiteral("picked.png"));
        // The picked picture has to be a real file, closed and so flushed to disk before the
        // dialog reads it by its path.
        QFile out(picked);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pngOf(Qt::red));
        out.close();
        pictures.file = PickedFile{picked, QStringLiteral("picked.png")};
        PictureSources::install(&pictures);
        screen = new ProductSaleScreen(window_.get());
        window_->setCentralWidget(screen);
        // The grid is checked for null first, then for having finished loading with both rows, so
        // that no test acts on a half-filled grid.
        ASSERT_TRUE(test::waitFor([&] { return table() && !table()->holder().isLoading() && rows() == 2; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    void TearDown() override {
        // The installed ports point at members of this fixture, so they are taken out while those
        // members still exist.
        PictureSources::install(nullptr);
        installPrintService(nullptr);
        // The cast picks the overload of install for the dialog port, which a bare nullptr would
        // not name.
        Ports::install(static_cast<IDialogPort*>(nullptr));
        DialogWindowFixture::TearDown();
    }
    AppTable* table() const { return screen->table(); }
    int rows() const { return table()->model().rowCount(); }
    QString cell(int row, const std::string& key) const { return test::cellOf(table()->model(), row, key).toString(); }
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
    // Presses the row's "Print" and waits for the dialog.
    ZarnPatientTypeDialog* printRow(int row) {
        table()->handleRowMenuChoice(row, QStringLiteral("Print"));
        ZarnPatientTypeDialog* dialog = nullptr;
        // An EXPECT is used because ASSERT macros cannot return from a function with a result. On
        // a timeout the callers get null and stop at their own ASSERT_TRUE.
        EXPECT_TRUE(test::waitFor([&] { return (dialog = shown<ZarnPatientTypeDialog>()) != nullptr; }, 5000));
        test::settle();
        return dialog;
    }
    // The printed page's colour inside the photo box (60 × 70 at the page's 2 cm margins).
    QColor photoBoxColour() const {
        // Reads the job written last, so a test must wait for its print before it calls this.
        QFile file(folder->written().back());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QImage page = PdfFile(file.readAll()).render(1, 72);
        // At 72 pixels to the inch, 2 cm is 2 / 2.54 × 72 = 56.7, rounded to 57. Adding half of 60
        // and half of 70 gives the middle of the box, well away from its border.
        return page.pixelColor(57 + 30, 57 + 35);
    }

    // The period of the first search, 1 May from midnight to 23:59:59, follows from this time.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    DialogRegistry dialogs;
    QTemporaryDir jobs, files;
    std::shared_ptr<FolderPrintService> folder;
    test::ScriptedPictures pictures;
    test::RecordingTabPort tabs;
    ProductSaleScreen* screen = nullptr;
};

TEST_F(ProductSaleScreenTest, TheFirstSearchCarriesTheTermsInOrderAndANewStartRebuildsTheGrid) {
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // The whole filter is compared at once, so the order of the three terms counts as well as
    // their content.
    EXPECT_EQ(sent[0]["filter"], Json::parse(R"([[
        {"key":"serviceBaseType","operation":"EQ","value":"OUTPATIENT","obj":null},
        {"key":"productType","operation":"EQ","value":"product","obj":"appointmentService"},
        {"key":"dateCreated","operation":"BET","value":"2024-05-01 00:00:00 - 2024-05-01 23:59:59","obj":null}]])"));
    EXPECT_EQ(sent[0]["range"], Json({{"count", 16}, {"page", 0}}));
    EXPECT_EQ(sent[0]["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    // The row-number column has an empty key, and its numbering starts at 1.
    EXPECT_EQ(cell(0, ""), "1");
    EXPECT_EQ(cell(0, "serviceName"), QStringLiteral("Сонсголын аппарат Signia"));
    EXPECT_EQ(cell(1, "quantity"), "2");
    EXPECT_EQ(cell(0, "dateCreated"), "2024-05-01 09:10");

    // The same start with a later end keeps the grid and its filter.
    AppTable* first = table();
    // Only the end moves, to 4 May. The grid must stay the same object and the count of searches
    // must stay at 1.
    screen->holder().onChangeDateValue(screen->holder().startDate(), DateTime::local(2024, 5, 4));
    test::settle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(table(), first);
    EXPECT_EQ(searches().size(), 1u);

    // The calendar's next day: a new start, a new grid searching from its first page.
    screen->calendar()->stepForward();
    // The old grid is compared by address alone and never read, since it may be gone by now. The
    // null check covers a moment without a grid during the rebuild.
    ASSERT_TRUE(test::waitFor([&] { return table() != first && table() && !table()->holder().isLoading() && searches().size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // The end was moved to 4 May above, yet the new search covers just 2 May: the step sets both
    // ends of the period.
    EXPECT_EQ(searches()[1]["filter"][0][2]["value"], "2024-05-02 00:00:00 - 2024-05-02 23:59:59");
    EXPECT_EQ(searches()[1]["range"], Json({{"count", 16}, {"page", 0}}));
}

TEST_F(ProductSaleScreenTest, CreateOpensTheVisitCreationTab) {
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    // The tab may open after the click has returned, so the test waits for it.
    ASSERT_TRUE(test::waitFor([&] { return !tabs.opened.empty(); }));
    EXPECT_EQ(tabs.opened[0].title, translate("Visit_create").toStdString());
    EXPECT_EQ(tabs.opened[0].path, "/visit-create");
}

TEST_F(ProductSaleScreenTest, DoneWithoutTouchingAnythingPrintsTheDefaultsWithTheStoredPhoto) {
    ZarnPatientTypeDialog* dialog = printRow(0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->title().isEmpty());
    ASSERT_EQ(dialog->categoryTiles().size(), 3u);
    // With nothing touched, the third category and the first battery are already chosen; the
    // printed text below names them.
    EXPECT_TRUE(dialog->categoryTiles()[2]->box()->value());
    EXPECT_TRUE(dialog->batteryTiles()[0]->box()->value());
    for (AppCheckTile* tile : dialog->accessoryTiles()) EXPECT_FALSE(tile->box()->value());
    // The stored photo arrives by a separate download. Pressing "Done" before it is there could
    // print the page without it.
    ASSERT_TRUE(test::waitFor([&] { return dialog->state().photo().has_value(); }, 5000));
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    QFile file(folder->written().back());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = PdfFile(file.readAll()).text(1);
    EXPECT_TRUE(holds(text, QStringLiteral("Ангилал: Бусад иргэн"))) << text.toStdString();
    // The two spaces are intended: the battery count was left empty, so nothing stands between
    // them. The next test types 6 and finds it there.
    EXPECT_TRUE(holds(text, QStringLiteral("Мөн 1 сар хэрэглэх. №10-ийн  ширхэг"))) << text.toStdString();
    EXPECT_TRUE(holds(text, QStringLiteral("Төхөөрөмж: Сонсголын аппарат Signia")));
    const QColor box = photoBoxColour();
    // Wide limits leave room for small colour shifts on the way through the PDF while still
    // telling blue from red.
    EXPECT_GT(box.blue(), 200);
    EXPECT_LT(box.red(), 60);
    const auto photo = stub->requestsTo("GET", "/file/file/p1.png");
    ASSERT_EQ(photo.size(), 1u);
    // The photo is requested once, and without the session's authorization header.
    EXPECT_FALSE(photo[0].hasHeader("authorization"));
}

TEST_F(ProductSaleScreenTest, APickedPictureAndTheChoicesArePrintedAndNothingIsUploaded) {
    ZarnPatientTypeDialog* dialog = printRow(0);
    ASSERT_TRUE(dialog);
    // The scripted picture source answers with the red file, so no file chooser opens, and the
    // pick is complete before the next click.
    QCoro::waitFor(dialog->photo()->choose());
    QTest::mouseClick(dialog->categoryTiles()[1], Qt::LeftButton);
    // Categories act as a single choice: a second click on the checked one leaves it checked, and
    // the default third one is cleared.
    QTest::mouseClick(dialog->categoryTiles()[1], Qt::LeftButton);  // the checked one again
    // This click lands on the box itself, the others on the tile; both ways must choose.
    QTest::mouseClick(dialog->batteryTiles()[2]->box(), Qt::LeftButton);
    QTest::mouseClick(dialog->accessoryTiles()[2], Qt::LeftButton);
    // Accessories are independent switches, so here the second click does clear the tile, unlike
    // with the categories.
    QTest::mouseClick(dialog->accessoryTiles()[2], Qt::LeftButton);  // "Зай" twice: off
    QTest::mouseClick(dialog->accessoryTiles()[0], Qt::LeftButton);
    test::typeKeys(dialog->batteryCountField()->editor()->lineEdit(), QStringLiteral("6"));
    test::typeKeys(dialog->agencyAmountField()->editor()->lineEdit(), QStringLiteral("300000"));
    test::settle();
    EXPECT_TRUE(dialog->categoryTiles()[1]->box()->value());
    EXPECT_FALSE(dialog->categoryTiles()[2]->box()->value());
    EXPECT_TRUE(dialog->batteryTiles()[2]->box()->value());
    EXPECT_FALSE(dialog->accessoryTiles()[2]->box()->value());
    EXPECT_TRUE(dialog->accessoryTiles()[0]->box()->value());
    // Wait for the stored photo's download: the picked picture stays.
    ASSERT_TRUE(waitForReplies());
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    QFile file(folder->written().back());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = PdfFile(file.readAll()).text(1);
    EXPECT_TRUE(holds(text, QStringLiteral("Ангилал: Ахмад настан"))) << text.toStdString();
    // The third battery tile supplies №312, and the typed 6 fills the gap that the defaults leave
    // blank.
    EXPECT_TRUE(holds(text, QStringLiteral("№312-ийн 6 ширхэг"))) << text.toStdString();
    EXPECT_TRUE(holds(text, QStringLiteral("ХХҮГ-ын гэрээгээр 300000 төгрөг"))) << text.toStdString();
    const QColor box = photoBoxColour();
    // Red shows that the late download of the blue picture did not replace the picked one.
    EXPECT_GT(box.red(), 200);
    EXPECT_LT(box.blue(), 60);
    EXPECT_TRUE(stub->requestsTo("POST", "/file/file/upload").empty());
}

TEST_F(ProductSaleScreenTest, CancelOrALineWithoutPatientPrintsNothing) {
    ZarnPatientTypeDialog* dialog = printRow(0);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The closing is waited for before the jobs are counted, so a print started by "Cancel" would
    // have had time to show up.
    ASSERT_TRUE(test::waitFor([&] { return shown<ZarnPatientTypeDialog>() == nullptr; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(folder->jobsSeen(), 0);

    // The menu is called directly because printRow would wait for a dialog and fail, and here none
    // may appear.
    table()->handleRowMenuChoice(1, QStringLiteral("Print"));
    test::settle();
    EXPECT_EQ(shown<ZarnPatientTypeDialog>(), nullptr);
    EXPECT_EQ(folder->jobsSeen(), 0);
}

} // namespace product_sale_screen_test
} // namespace his
