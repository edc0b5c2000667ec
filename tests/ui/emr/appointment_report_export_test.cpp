// The appointment report export dialog on the offscreen platform: the date fields refuse a range
// out of order, the entry lines choose and remove, and Export is disabled while the sheet is made
// and written where the user chose.
#include <memory>

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "support/date_picking.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/emr/appointment_report_export.h"

namespace his {
namespace {

using test::StubReply;

// Opens the export dialog anew for each test, over a window that owns it. Tests change dates
// through the dialog's state or its pickers and entries through the toggles, then check that state
// and widgets agree.
class AppointmentReportExportDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        // The pause is a static setting shared by all solid buttons, so TearDown has to put 1000
        // back for tests that run later in the same process.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QWidget>();
        window_->resize(1600, 900);
        window_->show();
        dialog_ = new AppointmentReportExportDialog(window_.get());
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog_));
        test::settle();
    }
    void TearDown() override {
        // Deletes the dialog too, so dialog_ must not be used after this line.
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    // The toggle of an entry's line in the pane given.
    AppIconButton* toggleOf(const char* pane, const QString& value) {
        QWidget* box = dialog_->findChild<QWidget*>(QLatin1String(pane));
        auto* line = box ? box->findChild<QWidget*>(QStringLiteral("reportExportLine:") + value) : nullptr;
        return line ? line->findChild<AppIconButton*>(QStringLiteral("reportExportToggle")) : nullptr;
    }
    // A null button ends only this helper with a failure; the calling test goes on.
    void press(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }

    // The dialog's first start date follows from this clock: March 2nd 10:00 is 90 days before May
    // 31st 10:00.
    ScopedClock clock_{DateTime::local(2025, 5, 31, 10, 0)};
    std::unique_ptr<QWidget> window_;
    AppointmentReportExportDialog* dialog_ = nullptr;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> answer_;
};

// Each bound is first moved through the state so that the shown month has a day out of order: the
// 10th against a start on the 20th, then the 28th against an end on the 25th. Only the two picks
// raise toasts, each with its own text.
TEST_F(AppointmentReportExportDialogTest, TheDateFieldsRefuseARangeOutOfOrder) {
    test::RecordingNotifier toasts;
    EXPECT_EQ(dialog_->startPicker()->selectedDate(), DateTime::local(2025, 3, 2, 10, 0));
    // The end grid shows May: the 10th is before the start.
    dialog_->state().onStartDateChanged(DateTime::local(2025, 5, 20));
    test::pickDay(dialog_->endPicker(), 10);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "End_date_must_be_after_start_date");
    EXPECT_EQ(dialog_->endPicker()->selectedDate(), DateTime::local(2025, 5, 31, 10, 0));
    // A start after the end is refused too; the field keeps the held date.
    dialog_->state().onEndDateChanged(DateTime::local(2025, 5, 25));
    test::pickDay(dialog_->startPicker(), 28);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[1].description, "Start_date_must_be_before_end_date");
    EXPECT_EQ(dialog_->startPicker()->selectedDate(), DateTime::local(2025, 5, 20));
    // Nothing is asked before Export.
    EXPECT_TRUE(stub->requestsTo("POST", "/appointment/appointment/search").empty());
}

// The chosen list keeps the order of the clicks, so "5-9" stands before "1-4" although it is the
// higher age.
TEST_F(AppointmentReportExportDialogTest, EntriesAreChosenInOrderAndTakenOutAgain) {
    press(toggleOf("reportExportAvailable", QStringLiteral("5-9")));
    press(toggleOf("reportExportAvailable", QStringLiteral("1-4")));
    ASSERT_EQ(dialog_->state().chosenAges().size(), 2u);
    EXPECT_EQ(dialog_->state().chosenAges()[0].value, QString("5-9"));
    // Chosen: a minus on both sides.
    EXPECT_EQ(toggleOf("reportExportAvailable", QStringLiteral("5-9"))->codePoint(), Glyph::minus);
    EXPECT_EQ(toggleOf("reportExportChosen", QStringLiteral("1-4"))->codePoint(), Glyph::minus);
    EXPECT_EQ(toggleOf("reportExportAvailable", QStringLiteral("10-14"))->codePoint(), Glyph::plus);
    // Taking an entry out from the chosen pane removes its line there, so the lookup two lines on
    // gives null.
    press(toggleOf("reportExportChosen", QStringLiteral("5-9")));
    ASSERT_EQ(dialog_->state().chosenAges().size(), 1u);
    EXPECT_EQ(toggleOf("reportExportChosen", QStringLiteral("5-9")), nullptr);

    // Check all, in the offered order, ticks its box.
    ASSERT_NE(dialog_->allTypes(), nullptr);
    press(dialog_->allTypes());
    EXPECT_EQ(dialog_->state().chosenEncounterTypes().size(), reportEncounterTypes().size());
    EXPECT_TRUE(dialog_->allTypes()->value());
    // One age is still chosen at this point, which is not enough to tick the box for all ages.
    EXPECT_FALSE(dialog_->allAges()->value());
}

TEST_F(AppointmentReportExportDialogTest, ExportIsDisabledWhileTheSheetIsMadeAndTheUserIsToldWhereItWent) {
    test::RecordingNotifier toasts;
    test::ScopedFilePicker picker;
    QTemporaryDir dir;
    // The path is given without an extension, and the sheet is expected at counts.xlsx.
    picker->savePaths.push_back(dir.filePath(QStringLiteral("counts")));
    StubReply slow = StubReply::json(R"({"data":[],"totalCount":0})");
    // The delay of 400 ms holds the dialog in its loading state long enough to see the disabled
    // button and the spinner.
    slow.delay = std::chrono::milliseconds(400);
    stub->on("POST", "/appointment/appointment/search", slow);
    EXPECT_FALSE(dialog_->spinner()->isVisible());
    QTest::mouseClick(dialog_->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return dialog_->state().loading(); }, 5000));
    test::settle();
    EXPECT_TRUE(dialog_->exportButton()->isButtonDisabled());
    EXPECT_TRUE(dialog_->spinner()->isVisible());
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog_->state().loading(); }, 5000));
    test::settle();
    EXPECT_FALSE(dialog_->exportButton()->isButtonDisabled());
    const QString written = dir.filePath(QStringLiteral("counts.xlsx"));
    EXPECT_TRUE(QFile::exists(written));
    // The toast is waited for on its own, because the end of loading does not promise that it has
    // been shown yet.
    ASSERT_TRUE(his::test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_TRUE(toasts.entries.back().description.endsWith(written));
}

} // namespace
} // namespace his
