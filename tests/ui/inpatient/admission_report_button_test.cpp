// The admission report: the button opens its dialog; the age bands, "Check_all" and the refused
// and accepted dates of the dialog; an export writes the chosen bands in the order chosen where
// the user picked, and a cancelled pick sends nothing.
#include <chrono>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/store/option_lists.h"
#include "core/store/xlsx.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_loading.h"
#include "ui/inpatient/admission_report_button.h"

namespace admission_report_button_test {

using his::test::StubReply;

// Opens the report dialog from its button in a bare window and drives it through its state and its
// buttons, with the clock, the time zone, the file picker and the notifications replaced by
// scripted ones. The dialog's state keeps the category, the dates and the chosen age bands. An
// export first asks the picker for a path, then searches the admissions on the stub, then writes a
// workbook and notifies. Since that path is asynchronous, the tests wait for the request, the
// notification or the picker call before they check anything that depends on it.
constexpr const char* kSearch = "/ipd/admission/search";

class AdmissionReportButtonTest : public his::test::ServerFixture {
protected:
    // Declared before the clock, so the zone is in force when the clock's local time is worked
    // out.
    his::test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    his::ScopedClock clock{his::DateTime::local(2025, 5, 2, 11, 0)};
    his::test::ScopedFilePicker picker;
    his::test::RecordingNotifier notes;
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    his::IpdAdmissionReportExport* button = nullptr;

    void SetUp() override {
        ServerFixture::SetUp();
        his::AppSolidButton::setPauseMs(0);
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        // The window owns the button, so this pointer is dead once TearDown resets the window.
        button = new his::IpdAdmissionReportExport(window.get());
        window->setCentralWidget(button);
        window->show();
        his::test::settle();
    }
    void TearDown() override {
        // The dialog is left while its button and window still exist.
        if (button->dialog()) button->dialog()->leave();
        his::test::settle();
        window.reset();
        his::test::settle();
        // The pause is shared by all such buttons, so it is put back for the tests that follow.
        his::AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    his::AdmissionReportDialog* open() {
        button->button()->click();
        his::test::settle();
        return button->dialog();
    }
};

TEST_F(AdmissionReportButtonTest, CheckAllFollowsTheChosenBandsAndABandIsChosenOnce) {
    his::AdmissionReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->state().category(), QStringLiteral("practitioner"));
    // The default start is the first day of the month three months back, with the time of day
    // kept: 2 May 11:00 gives 1 February 11:00.
    EXPECT_EQ(dialog->state().startDate(), his::DateTime::local(2025, 2, 1, 11, 0));
    const his::DropdownItems& ages = his::constAges();
    ASSERT_EQ(ages.size(), 15u);
    for (std::size_t i = 0; i < ages.size(); ++i) {
        // Checked before each band is added, so the box is seen off with 0 to 14 bands chosen;
        // only the fifteenth turns it on.
        EXPECT_FALSE(dialog->allAges()->value()) << i;
        dialog->state().addAge(ages[i]);
        his::test::settle();
    }
    EXPECT_TRUE(dialog->allAges()->value());
    dialog->state().addAge(ages[3]);
    EXPECT_EQ(dialog->state().chosenAges().size(), 15u) << "a band added twice is kept once";
    dialog->state().removeAge(ages[3]);
    his::test::settle();
    EXPECT_FALSE(dialog->allAges()->value());
    // "Check_all" chooses every band in the table's order, and clears them all.
    dialog->allAges()->click();
    his::test::settle();
    // Before the click only the fourth band was missing. Had it just been appended it would stand
    // last, so equality with the table shows that the order is the table's.
    EXPECT_EQ(dialog->state().chosenAges(), ages);
    dialog->allAges()->click();
    his::test::settle();
    EXPECT_TRUE(dialog->state().chosenAges().empty());
}

TEST_F(AdmissionReportButtonTest, AStartAfterTheEndIsRefusedAndEqualDatesAreTaken) {
    his::AdmissionReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const his::DateTime end = his::DateTime::local(2025, 4, 10);
    // Moves the end from its default to 10 April, still after the start of 1 February, so it is
    // taken.
    EXPECT_TRUE(dialog->state().onEndDateChanged(end));
    EXPECT_FALSE(dialog->state().onStartDateChanged(his::DateTime::local(2025, 4, 11)));
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "error");
    EXPECT_EQ(dialog->state().startDate(), his::DateTime::local(2025, 2, 1, 11, 0)) << "the start stays";
    // Both are midnight of 10 April: a range may start and end at the same moment.
    EXPECT_TRUE(dialog->state().onStartDateChanged(end));
    EXPECT_EQ(dialog->state().startDate(), end);
    EXPECT_FALSE(dialog->state().onEndDateChanged(his::DateTime::local(2025, 4, 9)));
    EXPECT_EQ(dialog->state().endDate(), end);
}

TEST_F(AdmissionReportButtonTest, AnExportWritesTheChosenBandsInTheOrderChosenAndStaysOpen) {
    StubReply page = StubReply::json(R"({"data":[{"id":"a1","voided":false,
        "practitioner":{"id":"d1","fullName":"Dr One"},"patient":{"id":"p1","gender":"FEMALE","ageDuration":{"years":7}}}],
        "totalCount":1})");
    // Holds the reply back, so the busy state can be seen before the report is done.
    page.delay = std::chrono::milliseconds(300);
    stub->on("POST", kSearch, page);
    // The path has no extension; the workbook is read back below with .xlsx added, so the export
    // must add it.
    const QString path = dir.filePath(QStringLiteral("admissions"));
    (*picker).savePaths.push_back(path);
    his::AdmissionReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const his::DropdownItems& ages = his::constAges();
    // The third band goes in before the first, the reverse of the table, so the columns can show
    // which order is used.
    dialog->state().addAge(ages[2]);  // "5-9"
    dialog->state().addAge(ages[0]);  // "1 хүртэлх"
    dialog->state().onCategoryChanged(QStringLiteral("specialty"));
    // While the report is made, "Export" is off and the spinner shows.
    dialog->exportButton()->click();
    // Once the request has arrived the pick is over and the report is under way, so the busy
    // checks do not run too early.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == 1; }, 5000));
    EXPECT_TRUE(dialog->report().busy());
    EXPECT_TRUE(dialog->exportButton()->isButtonDisabled());
    EXPECT_FALSE(dialog->spinner()->isHidden());
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 5000));
    EXPECT_EQ(notes.entries.back().kind, "success");
    EXPECT_EQ((*picker).suggestedNames, (std::vector<QString>{QStringLiteral("admission_report_20250502.xlsx")}));
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_EQ(sent.size(), 1u);
    // The search covers whole days: the start's 11:00 becomes 00:00:00 and the end runs to
    // 23:59:59 of the pinned day.
    EXPECT_EQ(his::Json::parse(sent[0].body)["filter"][0][0]["value"], "2025-02-01 00:00:00 - 2025-05-02 23:59:59");
    const his::XlsxBook book = his::readXlsx(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    const his::XlsxSheet& sheet = book.sheets.at(0);
    EXPECT_EQ(sheet.cell(0, 0), his::XlsxCell("Тасаг"));
    // Three fixed columns come first, then one for each chosen band, here at indexes 3 and 4.
    ASSERT_EQ(sheet.rows.at(1).size(), 5u);
    EXPECT_EQ(sheet.cell(1, 3), his::XlsxCell("5-9"));
    EXPECT_EQ(sheet.cell(1, 4), his::XlsxCell("1 хүртэлх"));
    EXPECT_EQ(button->dialog(), dialog) << "the dialog stays open";
    EXPECT_TRUE(his::test::waitFor([&] { return !dialog->exportButton()->isButtonDisabled(); }, 2000)) << "ready for another";
}

TEST_F(AdmissionReportButtonTest, ACancelledPickSendsNothing) {
    his::AdmissionReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->exportButton()->click();
    // No save path was scripted, which the picker answers as a cancel. The recorded name proves
    // that the click got as far as the pick.
    ASSERT_TRUE(his::test::waitFor([&] { return (*picker).suggestedNames.size() == 1; }, 5000));
    // Lets any request still under way finish, so that the emptiness below means something.
    EXPECT_TRUE(ServerFixture::waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", kSearch).empty());
    EXPECT_TRUE(notes.entries.empty());
}

} // namespace admission_report_button_test
