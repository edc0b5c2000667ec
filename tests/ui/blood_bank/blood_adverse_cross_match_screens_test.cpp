// The adverse reaction list and the cross-match list on the stub, driven through their real
// widgets: the reaction form's warning, a patient's bed found on the stub, the observation table
// typed into and what Save sends, Clear, view mode; the cross-match form's warning and an edit
// that keeps the order.
#include <optional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/blood_bank/blood_adverse_details_provider.h"
#include "core/blood_bank/blood_cross_match.h"
#include "core/store/translator.h"
#include "support/blood_bank_screen_fixture.h"
#include "support/key_typing.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/adverse_reaction_register_dialog.h"
#include "ui/blood_bank/blood_adverse_reaction_screen.h"
#include "ui/blood_bank/blood_cross_match_dialog.h"
#include "ui/blood_bank/blood_cross_match_screen.h"
#include "ui/blood_bank/observation_grid.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/table/app_table.h"

namespace blood_adverse_cross_match_screens_test {

using his::test::StubReply;
using D = his::BloodAdverseDetailsProvider;

constexpr const char* kAdverse = "/main/divaveduv/bloodAdverse/search";
constexpr const char* kCreate = "/main/divaveduv/bloodAdverse/";
constexpr const char* kReaction = "/main/divaveduv/bloodAdverse/a7";
constexpr const char* kOrders = "/main/divaveduv/bloodOrder/search";
constexpr const char* kOrder = "/main/divaveduv/bloodOrder/o7";
// Only the pulse is stored, 80 for PRE and 96 for POST. There is no DURING entry, so the edit test
// can see that an observation without data shows as 0.
constexpr const char* kReactionRow = R"({"id":"a7","voided":false,"patientId":112,"transfusionDate":"2026-12-18T00:00:00",
    "status":"SEVERE","practitionerId":31,"locationId":41,"bedId":4301,"procedurName":"Plasma",
    "detail":[{"observationTime":"PRE","pulse":80},{"observationTime":"POST","pulse":96}],
    "patient":{"id":"112","name":[{"firstName":"Saraa","lastName":"Bold"}],"bloodGroup":"A_POSITIVE"},
    "location":{"id":"41","name":"Ward 3"},"practitioner":{"id":"31","firstName":"Dorj","lastName":"Bat"}})";
// Carries no blood unit, which is why the first Save of the cross-match edit ends in a warning.
// The emrNo and weight values are there to be found unchanged in the saved body.
constexpr const char* kOrderRow = R"({"id":"o7","voided":false,"patientId":112,"department":"41","emrNo":"E-5",
    "weight":"450","diagnosisCode":"D50","practitionerId":31,"status":"COMPATIBLE",
    "patient":{"id":"112","name":[{"firstName":"Saraa","lastName":"Bold"}],"rdNumber":"УБ90010101","bloodGroup":"O_POSITIVE"}})";

// Gives both lists one stored row and a working reply for each save. Tests that need a refusal
// replace a single reply.
class BloodAdverseScreensTest : public his::test::BloodBankScreenFixture {
protected:
    void SetUp() override {
        BloodBankScreenFixture::SetUp();
        // The order matters: MILD comes first, and the register test expects it as the status
        // without choosing a severity. PRE, POST and DURING follow the grid's columns 0, 1 and 2.
        stub->on("GET", "/main/app/enums", StubReply::json(R"({"bloodAdverse":["MILD","MODERATE","SEVERE"],
            "EBloodAdverseObservationTime":["PRE","POST","DURING"]})"));
        // The search answers with the same row even after a create, so the tests detect a reload
        // by counting requests and not by counting rows.
        stub->on("POST", kAdverse, StubReply::json(std::string(R"({"data":[)") + kReactionRow + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"a9","voided":false})"));
        stub->on("PUT", kReaction, StubReply::json(R"({"id":"a7","voided":false})"));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"41","name":"Ward 3","voided":false}],"count":1})"));
        // The first link of the bed lookup: patient 112 lies in bed 4301. The bed map below places
        // bed 4301 at location 41, and the location reply above names that one Ward 3. The ids
        // must agree across the three replies, or the department is not found.
        stub->on("POST", "/ipd/bed-patient-assignment-map/search", StubReply::json(R"({"data":[
            {"id":"b2","voided":false,"patientId":"112","bedId":"4301","startDatetime":"2020-01-01T10:00:00"}],"count":1})"));
        stub->on("POST", "/main/bed-location-map/search",
                 StubReply::json(R"({"data":[{"id":"m1","voided":false,"locationId":41,"bedId":4301}],"count":1})"));
        stub->on("POST", kOrders, StubReply::json(std::string(R"({"data":[)") + kOrderRow + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("PUT", kOrder, StubReply::json(R"({"id":"o7","voided":false})"));
    }
    static his::AdverseReactionRegisterDialog* waitForAdverseDialog() {
        return waitForDialog<his::AdverseReactionRegisterDialog>("adverseReactionDialog");
    }
};

TEST_F(BloodAdverseScreensTest, RegisteringWarnsWithoutABedThenSendsTheTypedCellsWithTheLookedUpBed) {
    auto* screen = showScreen<his::BloodAdverseReactionScreen>();
    EXPECT_EQ(screen->table()->model().rowCount(), 1);
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    his::AdverseReactionRegisterDialog* dialog = waitForAdverseDialog();
    ASSERT_TRUE(dialog);
    // The severities come from the stub, so the test waits for them before Save; the status
    // expected in the body depends on that list.
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->provider().severities().empty(); }, 3000));
    his::ObservationGrid* grid = dialog->grid();
    // Asserted, because the cells up to row 2 are used below.
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->cell(0, 0)->text(), "0");
    EXPECT_TRUE(his::test::waitFor([&] { return grid->cell(0, 0)->hasFocus(); }, 2000)) << "the first PRE cell takes the keyboard";
    // The mask picks out the digits flag alone, so other input hints on the cell do not matter.
    EXPECT_EQ(grid->cell(0, 0)->inputMethodHints() & Qt::ImhDigitsOnly, Qt::ImhDigitsOnly);
    EXPECT_GE(grid->cell(0, 0)->parentWidget()->height(), 40);

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000));
    // Checked after the warning is up, when Save has already made its decision.
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    closeWarning();

    // Goes straight to the provider with the JSON text a picker would hand over. The patient's id
    // is text here, yet the body must carry the number 112.
    dialog->provider().onChangeValues({{D::patient, R"({"id":"112","bloodGroup":"A_POSITIVE"})"}, {D::doctor, R"({"id":31})"}});
    // The department name shows that the lookup has finished. The bed and location ids expected in
    // the body come from the same lookup, so saving earlier could miss them.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->provider().departmentName() == "Ward 3"; }, 5000));
    grid->cell(0, 1)->setFocus();
    // Row 0 is the pulse and column 1 the second observation. The x is dropped, so the digits left
    // make 104, which arrives as a number in detail[1].
    his::test::typeKeys(grid->cell(0, 1), QStringLiteral("1x04"));
    grid->cell(2, 2)->selectAll();
    // Emptying a cell differs from leaving it at 0: row 2 of column 2 must arrive as a null
    // bloodPressure in detail[2].
    QTest::keyClick(grid->cell(2, 2), Qt::Key_Backspace);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("POST", kCreate).empty(); }, 5000));
    const his::Json body = sent("POST", kCreate)[0];
    EXPECT_EQ(body["patientId"], 112);
    EXPECT_EQ(body["bedId"], 4301);
    EXPECT_EQ(body["locationId"], 41);
    EXPECT_EQ(body["status"], "MILD");
    EXPECT_EQ(body["detail"][1]["pulse"], 104) << "digits only";
    EXPECT_EQ(body["detail"][2]["bloodPressure"], nullptr);
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kAdverse).size() == 2; }, 3000)) << "the list loads again";
}

TEST_F(BloodAdverseScreensTest, ARefusedEditKeepsEveryCellAndClearZeroesTheTableViewIsReadOnly) {
    // Takes the place of the accepting reply from SetUp, so Save in this test is answered with a
    // conflict.
    stub->on("PUT", kReaction, StubReply::json(R"({"message":"Locked"})", 409));
    auto* screen = showScreen<his::BloodAdverseReactionScreen>();
    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    his::AdverseReactionRegisterDialog* dialog = waitForAdverseDialog();
    ASSERT_TRUE(dialog);
    // Column 1 is POST with its stored 96; column 2 is DURING, which the row lacks, so it falls
    // back to 0.
    EXPECT_EQ(dialog->grid()->cell(0, 1)->text(), "96");
    EXPECT_EQ(dialog->grid()->cell(0, 2)->text(), "0");
    dialog->grid()->cell(1, 0)->setFocus();
    // Selecting first makes the typed digits replace the cell's text instead of joining it.
    dialog->grid()->cell(1, 0)->selectAll();
    his::test::typeKeys(dialog->grid()->cell(1, 0), QStringLiteral("22"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kReaction).empty(); }, 5000));
    EXPECT_EQ(sent("PUT", kReaction)[0]["id"], "a7");
    EXPECT_EQ(sent("PUT", kReaction)[0]["detail"][0]["respiratoryRate"], 22);
    // A recorded request only means the stub was asked. The note shows that the refusal has been
    // handled, so the checks that the dialog and its cells survived mean something from here on.
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->grid()->cell(1, 0)->text(), "22") << "a refused save keeps every cell";

    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    his::test::settle();
    // Clear touches the table only: the pulse drops from 96 to 0 while the procedure keeps its
    // stored value.
    EXPECT_EQ(dialog->grid()->cell(0, 1)->text(), "0");
    EXPECT_EQ(dialog->provider().state().value(D::procedure), "Plasma");
    // Closed before View is chosen, since the wait below looks for the same kind of dialog under
    // the same name and could find this one again.
    dialog->leave();
    his::test::settle();

    screen->table()->handleRowMenuChoice(0, his::translate("View"));
    dialog = waitForAdverseDialog();
    ASSERT_TRUE(dialog);
    // In view mode the two buttons are not created at all, so the accessors return null; code that
    // uses them must allow for that.
    EXPECT_EQ(dialog->saveButton(), nullptr);
    EXPECT_EQ(dialog->clearButton(), nullptr);
    EXPECT_FALSE(dialog->grid()->cell(0, 0)->isEnabled());
}

TEST_F(BloodAdverseScreensTest, TheCrossMatchListShowsItsStatusAndItsFormWarnsThenKeepsTheOrder) {
    auto* screen = showScreen<his::BloodCrossMatchScreen>();
    // Column 5 holds the status. The row stores COMPATIBLE, and the list must show its
    // translation, not the stored word.
    EXPECT_EQ(screen->table()->model().data(screen->table()->model().index(0, 5), Qt::DisplayRole).toString(),
              his::translate("Compatible"));
    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    auto* dialog = waitForDialog<his::BloodCrossMatchDialog>("bloodCrossMatchDialog");
    ASSERT_TRUE(dialog);
    // Read from rdNumber of the patient nested in the order row.
    EXPECT_EQ(dialog->provider().nationalId(), "УБ90010101");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000)) << "no unit chosen";
    closeWarning();
    EXPECT_TRUE(stub->requestsTo("PUT", kOrder).empty());
    // Only the unit is supplied. The order's other values must come from the stored row, which the
    // checks of emrNo, weight and status confirm.
    dialog->provider().onChangePatientValues({{his::BloodCrossMatchDialogProvider::bloodBag, R"({"id":"k1","barCode":"BB-1"})"}});
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kOrder).empty(); }, 5000));
    const his::Json body = sent("PUT", kOrder)[0];
    EXPECT_EQ(body["id"], "o7");
    EXPECT_EQ(body["status"], "COMPATIBLE");
    EXPECT_EQ(body["emrNo"], "E-5");
    // The weight goes back as text, just as it was stored.
    EXPECT_EQ(body["weight"], "450");
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().description, his::translate("Saved"));
    // The dialog must be gone before View opens the next one, or the wait for a dialog of that
    // name could return the old one.
    ASSERT_TRUE(his::test::waitFor([] { return !his::test::shownTopLevel<his::BloodCrossMatchDialog>(QStringLiteral("bloodCrossMatchDialog")); }, 3000));

    screen->table()->handleRowMenuChoice(0, his::translate("View"));
    dialog = waitForDialog<his::BloodCrossMatchDialog>("bloodCrossMatchDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->saveButton(), nullptr) << "view mode has no Save";
    // A field passes when it is disabled or read-only; only one that is enabled and writable
    // fails.
    for (QLineEdit* line : dialog->form()->findChildren<QLineEdit*>()) EXPECT_FALSE(line->isEnabled() && !line->isReadOnly());
}

} // namespace blood_adverse_cross_match_screens_test
