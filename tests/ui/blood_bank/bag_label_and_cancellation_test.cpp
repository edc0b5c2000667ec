// The bag barcode label and the bag cancellation list on the stub: which code the label dialog
// shows and prints, what each Print sends to the folder print service (one page a job, the bag
// code decodable, its own print time), the code that cannot be encoded, and the cancellation
// list that shows no rows and asks nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/blood_bank/donor_records.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_bag_cancellation_screen.h"
#include "ui/blood_bank/blood_donation_list_screen.h"
#include "ui/common/modal_surface.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/print_barcode_dialog.h"

namespace bag_label_and_cancellation_test {

using his::test::StubReply;

constexpr const char* kDonations = "/main/divaveduv/BloodDonation/search";

// Builds the three donations the label code tells apart: a bag with a code, a bag whose code is
// missing, and, with withBag false, no bag at all. In the last case bagCode is ignored.
his::BloodDonation donation(std::optional<std::string> bagCode, bool withBag = true) {
    his::BloodDonation d;
    d.id = "7001";
    if (withBag) {
        d.bloodBags = his::BloodBag{};
        d.bloodBags->code = std::move(bagCode);
    }
    return d;
}

// The print time a label carries (the page's text may show the date's dashes as spaces).
QString printTime(const QString& text) {
    // Each date separator may be a dash or one white space character, so "2026 12 20 09:15:00" and
    // "2026-12-20 09:15:00" both match.
    static const QRegularExpression time(QStringLiteral("(\\d{4})[-\\s](\\d\\d)[-\\s](\\d\\d) (\\d\\d:\\d\\d:\\d\\d)"));
    const QRegularExpressionMatch m = time.match(text);
    // The parts are joined with dashes again, so tests can compare against one fixed form. Text
    // without a time gives an empty string, which fails an equality check and is what the isEmpty
    // check looks for.
    return m.hasMatch() ? QStringLiteral("%1-%2-%3 %4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4)) : QString();
}

class BagLabelTest : public his::test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        // A fatal failure here makes gtest skip the test body, so no test goes on to compare
        // translated text without the languages loaded.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        // The fixture keeps its own reference to the service it installs, so a test can count jobs
        // and read the written files while the dialog prints through the same object.
        folder = std::make_shared<his::print::FolderPrintService>(jobs.path());
        his::print::installPrintService(folder);
        prefs().setToken("token-1");
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        providers_ = std::make_unique<his::AppProviders>();
        providers_->makeCurrent();
        showWindow(QSize(1280, 800));
    }
    void TearDown() override {
        // The base part is torn down while the providers and the print service are still in place.
        // The service is uninstalled last, so the next test does not start with one that points at
        // this test's folder.
        DialogWindowFixture::TearDown();
        providers_.reset();
        his::print::installPrintService(nullptr);
    }
    // Polls for up to three seconds for a shown dialog with this object name. On a timeout the
    // expectation fails but the method still returns, with null, so the caller has to assert on
    // the result.
    his::PrintBarcodeDialog* shownDialog() {
        his::PrintBarcodeDialog* dialog = nullptr;
        EXPECT_TRUE(his::test::waitFor([&] {
            dialog = his::test::shownTopLevel<his::PrintBarcodeDialog>(QStringLiteral("printBarcodeDialog"));
            return dialog != nullptr;
        }, 3000));
        return dialog;
    }
    // Presses Print and waits for the folder to see `jobs` jobs in all; the last job's PDF.
    std::unique_ptr<his::test::PdfFile> print(his::PrintBarcodeDialog* dialog, int jobsAfter) {
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("printBarcodePrint")), Qt::LeftButton);
        // The count is a running total for the test, so the first press waits for 1 and the second
        // for 2. A failed wait does not stop the method, hence the null results below, which
        // callers must check.
        EXPECT_TRUE(his::test::waitFor([&] { return folder->jobsSeen() == jobsAfter; }, 5000));
        if (folder->written().empty()) return nullptr;
        // The last written file belongs to the newest job. It is read into memory as a whole, so
        // the parser does not depend on the open file.
        QFile file(folder->written().back());
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        return std::make_unique<his::test::PdfFile>(file.readAll());
    }

    // Declared before the service, so it is destroyed after the fixture's reference to it; the
    // folder is removed from disk at that point.
    QTemporaryDir jobs;
    std::shared_ptr<his::print::FolderPrintService> folder;
    his::test::RecordingNotifier toasts;
    std::unique_ptr<his::AppProviders> providers_;
};

// Needs no fixture, because the choice of the code is a static function that works without a
// dialog or a window.
TEST(BagLabelCode, TheBagCodeWinsThenTheTextThenNothing) {
    struct Case {
        const char* what;
        std::optional<his::BloodDonation> donation;
        std::optional<QString> text;
        QString code;
    };
    // The order of preference, row by row: BB2401 beats LAB-1; with neither source the result is
    // empty; a bag whose code is missing falls through to LAB-1; and with no donation at all the
    // text is used.
    const std::vector<Case> cases = {
        {"bag code and text", donation("BB2401"), QStringLiteral("LAB-1"), QStringLiteral("BB2401")},
        {"no bag, no text", donation(std::nullopt, false), std::nullopt, QString()},
        {"a bag without a code", donation(std::nullopt), QStringLiteral("LAB-1"), QStringLiteral("LAB-1")},
        {"text only", std::nullopt, QStringLiteral("B1-2026"), QStringLiteral("B1-2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(his::PrintBarcodeDialog::codeOf(c.donation, c.text), c.code);
    }
}

TEST_F(BagLabelTest, TheDonationListsBarcodeShowsTheBagCodeAndEachPrintIsAJobWithItsOwnTime) {
    // The replies are set before the screen is built, so its first search already finds them.
    stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    stub->on("POST", kDonations, StubReply::json(R"({"data":[{"id":"7001","voided":false,"donationStatus":"REGISTERED",
        "bloodBags":{"id":"b-1","voided":false,"code":"BB2401-07"}}],"totalCount":1,"totalPage":1})"));
    auto* screen = new his::BloodDonationListScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return screen->table()->model().rowCount() == 1; }, 5000));
    his::test::settle();
    his::DateTime now = his::DateTime::local(2026, 12, 20, 9, 15);
    // The lambda holds now by reference, so assigning a new value to now later moves the clock
    // without installing another one.
    his::ScopedClock clock([&now] { return now; });
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Barcode"));
    his::PrintBarcodeDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("printBarcodeText"))->text(), QStringLiteral("BB2401-07"));
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("printBarcodeBars"))->pixmap().isNull());

    const auto first = print(dialog, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pages(), 1);
    // Pages are counted from 1. The bars are read back from the PDF itself, so this proves more
    // than the label text in the dialog does.
    EXPECT_EQ(first->barcodes(1), QStringLiteral("BB2401-07"));
    EXPECT_EQ(printTime(first->text(1)), QStringLiteral("2026-12-20 09:15:00"));
    // The same dialog stays open while the clock moves on a minute. The second label must say
    // 09:16:00, which holds only if the time is taken at each Print and not once when the dialog
    // opens.
    now = his::DateTime::local(2026, 12, 20, 9, 16);
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // a second press, not a double click
    const auto second = print(dialog, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pages(), 1);
    EXPECT_EQ(printTime(second->text(1)), QStringLiteral("2026-12-20 09:16:00"));
    // Two files remain, so the second job did not replace the first.
    EXPECT_EQ(folder->written().size(), 2u);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(BagLabelTest, AnEmptyCodePrintsItsTimeAndACodeZintCannotEncodeIsToldNotPrinted) {
    // A donation without a bag and no text: a label with no bars, the empty code and the time.
    auto* empty = new his::PrintBarcodeDialog(window_.get(), donation(std::nullopt, false), std::nullopt);
    (void)his::showModal(empty);
    his::test::settle();
    EXPECT_TRUE(empty->barcode().isEmpty());
    const auto label = print(empty, 1);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->pages(), 1);
    EXPECT_TRUE(label->barcodes(1).isEmpty());
    // No clock is fixed in this test, so only the presence of a time can be checked, not its
    // value.
    EXPECT_FALSE(printTime(label->text(1)).isEmpty());
    empty->leave();
    his::test::settle();

    auto* cyrillic = new his::PrintBarcodeDialog(window_.get(), donation("Уут-1"), std::nullopt);
    (void)his::showModal(cyrillic);
    his::test::settle();
    // The dialog accepts the code unchanged; the refusal comes only when Print is pressed.
    EXPECT_EQ(cyrillic->barcode(), QStringLiteral("Уут-1"));
    // Clicks directly instead of calling print(), which waits for a job count. One job has been
    // seen already, so print() with 1 would return at once with the earlier label.
    QTest::mouseClick(cyrillic->findChild<QWidget*>(QStringLiteral("printBarcodePrint")), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
    EXPECT_EQ(toasts.entries[0].kind, QStringLiteral("error"));
    EXPECT_EQ(toasts.entries[0].description, his::translate("Print_barcode_invalid"));
    // The one job is the empty label from the first half, so the refused code added none.
    EXPECT_EQ(folder->jobsSeen(), 1);
    EXPECT_TRUE(cyrillic->isVisible());
}

TEST_F(BagLabelTest, TheCancellationListShowsNoRowsAsksNothingAndItsButtonsAreDisabled) {
    auto* screen = new his::BloodBagCancellationScreen(window_.get());
    window_->setCentralWidget(screen);
    his::test::settleLayout(window_.get());
    // The absence of a request cannot be waited for, so the event loop runs a little longer to let
    // a late one show up before the checks.
    QTest::qWait(50);
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    // Looks at the requests to every path, so a call from the providers made in SetUp would fail
    // this too.
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_TRUE(screen->notice()->isVisible());
    EXPECT_EQ(screen->notice()->text(), his::translate("Not_available"));
    // The 800 is the window height given in SetUp; the table takes what is left after the screen's
    // fixed reserve. Change both places together.
    EXPECT_EQ(screen->table()->height(), 800 - his::BloodBagCancellationScreen::kHeightReserve);
    EXPECT_EQ(window_->size(), QSize(1280, 800));

    const his::AppTableMeta& meta = screen->table()->holder().meta();
    std::vector<std::string> labels;
    for (const auto& numbered : meta.columns) labels.push_back(numbered.column.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"№", "Date", "Blood_order_id", "Age", "Gender", "Blood_group",
                                                "Procedure", "Department", "Action"}));
    const auto& buttons = *meta.columns.back().column.actions;
    // Asserted before the loop, because an empty list would pass the loop without checking
    // anything.
    ASSERT_EQ(buttons.size(), 2u);
    for (const auto& button : buttons) {
        EXPECT_FALSE(button.enabled);
        EXPECT_EQ(button.tooltip, "Not_available");
        EXPECT_EQ(button.width, 35);
        EXPECT_EQ(button.iconSize, 15);
    }
    // There is no row to ask about, so a default one is passed; the per-row path must offer the
    // two buttons as well.
    EXPECT_EQ(meta.rowActions(his::TableRow()).size(), 2u);
}

} // namespace bag_label_and_cancellation_test
