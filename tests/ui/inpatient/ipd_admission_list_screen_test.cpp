// The admitted and discharged lists on the stub: the title, the ward picker and the legend, the
// record-number cell's colour and hover panel, the discharged tint, the claim number, the report
// button in the toolbar and the details tab a double click opens.
#include <chrono>
#include <memory>
#include <string>

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/clinical_summary_reply.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/inpatient/admission_report_button.h"
#include "ui/inpatient/ipd_admission_list_screen.h"

namespace ipd_admission_list_screen_test {

using his::test::StubReply;

// Drives the admissions list against canned HTTP replies. SetUp registers one reply per path,
// show() builds the screen in a window and waits until its rows and their follow-up replies are
// in, and each test then reads the table model or the widgets set on its cells. The rows come from
// the search reply; the alerts are joined to them by patient id and the claim number by visit id,
// so the ids in the replies must agree with each other.
constexpr const char* kSearch = "/ipd/admission/search";
constexpr const char* kResults = "/encounter/encounter/composition/results-by-patient";
// Tests address these rows by position, so their order matters. The first has the visit id and the
// queue note, the second is the discharged one, and the third belongs to the patient without
// alerts. show() waits for exactly three rows, so a change in their number must be made there too.
constexpr const char* kPage = R"({"data":[
    {"id":"a1","voided":false,"patientId":"p1","visitId":"v1","emrNo":"E-1","status":"ADMITTED",
     "patient":{"id":"p1","firstName":"Anu","lastName":"Bat"},"admissionQueue":{"id":"q1","note":"Watch BP"}},
    {"id":"a2","voided":false,"patientId":"p2","emrNo":"E-2","status":"DISCHARGED","patient":{"id":"p2","firstName":"Bold"}},
    {"id":"a3","voided":false,"patientId":"p3","emrNo":"E-3","status":"ADMITTED","patient":{"id":"p3","firstName":"Saraa"}}],
    "totalCount":3,"totalPage":1})";

class IPDAdmissionListScreenTest : public his::test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // The reply ignores the status asked for, so both lists show the same three rows. That is
        // what lets the tint test compare an admitted row with a discharged one on one screen.
        stub->on("POST", kSearch, StubReply::json(kPage));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"w1","name":"Ward 1"}]})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[{"id":"e1","visitId":"v1","parentServiceNumber":"S-77"}]})"));
        // Answers by the patient id in the request body: p1 has an allergy and a red flag, p2 an
        // allergy alone, and everyone else neither. These are the three alert levels the hover
        // test walks through.
        stub->on("POST", kResults, [](const his::test::RecordedRequest& r) {
            const std::string patient = his::parseJsonOrThrow(r.body)["patientId"].get<std::string>();
            if (patient == "p1") return StubReply::json(his::test::summaryReply({{"Penicillin", "High"}}, {"Fall risk"}));
            if (patient == "p2") return StubReply::json(his::test::summaryReply({{"Dust", "Low"}}, {}));
            return StubReply::json(his::test::summaryReply({}, {}));
        });
    }
    // The window goes first and pending events are run before the base class tears down, so the
    // screen is gone while the stub is still there.
    void TearDown() override {
        window_.reset();
        his::test::settle();
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // The status goes straight to the screen's constructor. The checks inside are EXPECT, since
    // ASSERT cannot be used in a function that returns a value; after a timeout the failure is
    // recorded and the caller still gets the screen.
    his::IPDAdmissionListScreen* show(const char* status) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        // The window owns the screen, so the returned pointer is good until TearDown resets
        // window_.
        auto* screen = new his::IPDAdmissionListScreen(QString::fromLatin1(status), window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        // Waiting for the rows is not enough, because the alerts and the claim are fetched by
        // requests of their own; waitForReplies() covers those.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->provider().isLoading() && screen->table()->model().rowCount() == 3; }, 5000));
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return screen;
    }
    // Finds a column by its translated header, so that tests need not know its position. The first
    // match wins, and -1 means there is none.
    static int section(const his::AppTableModel& m, const QString& label) {
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == label) return c;
        return -1;
    }
    // Gives the widget placed on a cell, or null where the cell is drawn from model data alone.
    static QWidget* cell(his::IPDAdmissionListScreen* screen, int row, int column) {
        return screen->table()->view()->indexWidget(screen->table()->model().index(row, column));
    }

    std::unique_ptr<QMainWindow> window_;
};

TEST_F(IPDAdmissionListScreenTest, TheRecordNumberIsColouredByTheWorstAlertAndListsThemOnHover) {
    // In place before the screen is built, so that the hover delays pass through advance() and not
    // in real time.
    his::ManualTimers timers;
    his::IPDAdmissionListScreen* screen = show("ADMITTED");
    EXPECT_NE(screen->findChild<QLabel*>(), nullptr);
    const his::AppTableModel& m = screen->table()->model();
    const int record = section(m, his::translate("Emr_no"));
    ASSERT_GE(record, 0);
    struct Case {
        int row;
        his::PatientAlertLevel level;
        QString fill;  // the chip's background
        QStringList lines;
    };
    // Row 0 has both kinds of alert and must take the red flag's level, the worse one. Row 1 shows
    // that the red flag heading stays even with nothing under it, while row 2, with no alerts at
    // all, has a fully transparent chip and no lines.
    const Case cases[] = {
        // The red flag's red, lightened a step so that the dark text reads 6:1 on it.
        {0, his::PatientAlertLevel::RedFlag, QStringLiteral("rgba(245, 85, 73, 255)"),
         {his::translate("Red_flags") + ":", "- Fall risk", his::translate("Allergies") + ":", "- Penicillin"}},
        {1, his::PatientAlertLevel::Allergy, QStringLiteral("rgba(255, 152, 0, 255)"), {his::translate("Red_flags") + ":", his::translate("Allergies") + ":", "- Dust"}},
        {2, his::PatientAlertLevel::None, QStringLiteral("rgba(0, 0, 0, 0)"), {}},
    };
    for (const Case& c : cases) {
        auto* hover = qobject_cast<his::AppHover*>(cell(screen, c.row, record));
        ASSERT_NE(hover, nullptr) << c.row;
        EXPECT_EQ(hover->child()->property("alertLevel").toInt(), static_cast<int>(c.level)) << c.row;
        auto* chip = qobject_cast<his::ColorCard*>(hover->child());
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->styleSheet().startsWith(QStringLiteral("background: ") + c.fill)) << c.row << chip->styleSheet().toStdString();
        EXPECT_EQ(hover->child()->accessibleName(), QStringLiteral("E-%1").arg(c.row + 1));
        // The event is sent by hand, so the test does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(hover, &enter);
        timers.advance(std::chrono::milliseconds(100));
        ASSERT_NE(hover->popup(), nullptr) << c.row;
        auto* panel = hover->popup()->findChild<his::PatientRedFlagAndAllergy*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->lines(), c.lines) << c.row;
        // The cell is left, and its delay run out, before the loop enters the next one.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(hover, &leave);
        timers.advance(std::chrono::milliseconds(100));
    }
}

TEST_F(IPDAdmissionListScreenTest, ShowsItsColumnsTheDischargedTintTheClaimNumberAndTheReportButton) {
    his::IPDAdmissionListScreen* screen = show("DISCHARGED");
    const his::AppTableModel& m = screen->table()->model();
    EXPECT_EQ(m.columnCount(), 19);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("№"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("Date"));
    EXPECT_EQ(m.headerData(m.columnCount() - 1, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("Status"));
    // Only the discharged row is tinted.
    EXPECT_FALSE(m.data(m.index(0, 3), Qt::BackgroundRole).isValid());
    const QVariant green = m.data(m.index(1, 3), Qt::BackgroundRole);
    ASSERT_TRUE(green.isValid());
    // The value is packed as alpha, red, green, blue: alpha 0x1A is 26 of 255, so the green
    // 0x4CAF50 covers the row at about 10 percent.
    EXPECT_EQ(green.value<QColor>().rgba(), 0x1A4CAF50u);
    const int remarks = section(m, his::translate("Remarks"));
    EXPECT_EQ(m.data(m.index(0, remarks), Qt::DisplayRole).toString(), QStringLiteral("Watch BP"));
    // The claim line of the first row's visit.
    const int claim = section(m, his::translate("Emd_service_number"));
    ASSERT_GE(claim, 0);
    // The claim number arrives in a separate reply, so its cell widget can appear later than the
    // row itself.
    ASSERT_TRUE(his::test::waitFor([&] { return cell(screen, 0, claim) != nullptr; }, 5000));
    auto* claimHover = qobject_cast<his::AppHover*>(cell(screen, 0, claim));
    ASSERT_NE(claimHover, nullptr);
    EXPECT_EQ(claimHover->child()->accessibleName(), QStringLiteral("S-77"));
    // The second admission has no visit id, so no claim matches it and the cell gets no widget.
    EXPECT_EQ(cell(screen, 1, claim), nullptr);
    // The ward picker holds the wards; the report button sits in the table's toolbar.
    EXPECT_EQ(screen->wardPicker()->shownText(), his::translate("Ward"));
    ASSERT_NE(screen->reportButton(), nullptr);
    EXPECT_TRUE(screen->table()->isAncestorOf(screen->reportButton()));
    EXPECT_EQ(screen->path(), QStringLiteral("/idp-admitted-discharged"));
}

TEST_F(IPDAdmissionListScreenTest, ADoubleClickOpensTheStayInATab) {
    his::test::RecordingTabPort tabs;
    his::IPDAdmissionListScreen* screen = show("ADMITTED");
    QTableView* view = screen->table()->view();
    // Emits the view's signal directly instead of clicking twice; the index must come from the
    // view's own model. Row 0 is admission a1.
    emit view->doubleClicked(view->model()->index(0, 3));
    his::test::settle();
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, "IPD (" + screen->provider().admissions()[0].patient->fullName() + ")");
    // The tab is keyed by the admission's id, not by the patient's p1 or the visit's v1, and the
    // same id travels as the extra value.
    EXPECT_EQ(tabs.opened[0].path, "/idp-details?id=a1");
    EXPECT_EQ(tabs.opened[0].extra, his::Json("a1"));
}

} // namespace ipd_admission_list_screen_test
