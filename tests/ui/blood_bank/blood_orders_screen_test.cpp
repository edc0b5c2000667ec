// The blood order list and the sample collection screen on the stub, driven through their real
// widgets: the create form's warning and what Save sends right after typing, an untouched edit,
// the cancellation and its refusal, view mode, and the sample collection layout that sends nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/blood_bank/blood_order.h"
#include "core/store/translator.h"
#include "support/blood_bank_screen_fixture.h"
#include "support/key_typing.h"
#include "support/note_dialog.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_order_register_dialog.h"
#include "ui/blood_bank/blood_orders_screen.h"
#include "ui/blood_bank/sample_collection_dialog.h"
#include "ui/blood_bank/sample_collection_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"

namespace blood_orders_screen_test {

using his::test::StubReply;

// Plays a clerk's work on the order list and checks the JSON that leaves for the server. SetUp
// gives the stub one order, o7, and successful answers to create and update, and tests that need a
// refusal replace the update answer before they open the screen. From there a test goes through a
// button or row menu to a dialog and on to the recorded request, then checks what the dialog, the
// table and the notifications made of the answer. The number of searches shows whether the list
// was loaded again: one for opening, one more after a successful save. The sample collection
// screen shares the fixture but must leave the request count as it was.
constexpr const char* kOrders = "/main/divaveduv/bloodOrder/search";
constexpr const char* kCreate = "/main/divaveduv/bloodOrder/";
// The update address ends in the id of the order in kOrderRow, so the two have to be changed
// together.
constexpr const char* kOrder = "/main/divaveduv/bloodOrder/o7";
// The ids come in two forms, as the number 112 in patientId and as the text "112" inside patient,
// and the tests check which form goes back. The view test parses this same text to work out the
// names it expects.
constexpr const char* kOrderRow = R"({"id":"o7","voided":false,"uuid":"u-7","orderDate":"2026-12-18T09:30:00",
    "patientId":112,"department":"41","hospital":"Central","emrNo":"E-5","weight":"450","diagnosisCode":"D50",
    "requiredOn":"2026-12-21T08:00:00","practitionerId":31,"status":"SENT_TOLAB",
    "practitioner":{"id":"31","firstName":"Dorj","lastName":"Bat"},
    "patient":{"id":"112","name":[{"firstName":"Saraa","lastName":"Bold"}],"firstName":"Saraa","lastName":"Bold"}})";

using Form = his::BloodOrderDetailsProvider;

class BloodOrdersScreenTest : public his::test::BloodBankScreenFixture {
protected:
    void SetUp() override {
        BloodBankScreenFixture::SetUp();
        // The explicit std::string is needed because two character pointers cannot be joined with
        // a plus sign.
        stub->on("POST", kOrders, StubReply::json(std::string(R"({"data":[)") + kOrderRow + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"o9","voided":false})"));
        stub->on("PUT", kOrder, StubReply::json(R"({"id":"o7","voided":false})"));
    }
    his::BloodOrdersScreen* showOrders() { return showScreen<his::BloodOrdersScreen>(); }
    static his::BloodOrderRegisterDialog* waitForOrderDialog() {
        return waitForDialog<his::BloodOrderRegisterDialog>("bloodOrderRegisterDialog");
    }
    // Looks for a dialog that is shown and does not wait, so it can be used as the condition of a
    // wait for closing.
    static bool orderDialogShown() {
        return his::test::shownTopLevel<his::BloodOrderRegisterDialog>(QStringLiteral("bloodOrderRegisterDialog")) != nullptr;
    }
};

TEST_F(BloodOrdersScreenTest, CreateWarnsWithoutPatientDoctorOrDepartmentThenSendsTheVolumeTypedJustBeforeSave) {
    his::BloodOrdersScreen* screen = showOrders();
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    his::BloodOrderRegisterDialog* dialog = waitForOrderDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), his::translate("Blood_order_form"));
    ASSERT_TRUE(dialog->saveButton());
    ASSERT_TRUE(dialog->cancelButton());
    EXPECT_FALSE(dialog->detailsField()->editor()->input()->isEnabled()) << "its notes are not kept yet";

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000));
    // The warning has to come before any request, so an incomplete order must not have reached the
    // server.
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_TRUE(dialog->isVisible());
    closeWarning();

    // The three choices as the suggestions report them; the rest typed.
    dialog->provider().onChangePatientValues({{Form::patient, R"({"id":"112"})"},
                                              {Form::doctor, R"({"id":"31"})"},
                                              {Form::department, R"({"id":"41","name":"Surgery"})"}});
    his::test::typeKeys(lineAt(dialog->form(), 1, 1), QStringLiteral("D50"));
    his::test::typeKeys(lineAt(dialog->form(), 2, 0), QStringLiteral("E-9"));
    his::test::typeKeys(lineAt(dialog->form(), 2, 1), QStringLiteral("35x0"));
    QTest::qWait(200);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The request is sent after the click returns, so its body can be read only once it has been
    // recorded.
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("POST", kCreate).empty(); }, 5000));
    const his::Json body = sent("POST", kCreate)[0];
    EXPECT_EQ(body["status"], "ORDERED");
    // A new order has no id yet and sends an empty one, unlike the edit, which sends o7.
    EXPECT_EQ(body["id"], "");
    EXPECT_EQ(body["patientId"], 112);
    EXPECT_EQ(body["practitionerId"], 31);
    EXPECT_EQ(body["department"], "41");
    EXPECT_EQ(body["diagnosisCode"], "D50");
    EXPECT_EQ(body["emrNo"], "E-9");
    EXPECT_EQ(body["weight"], "350") << "the volume takes digits only";
    // Success closes the dialog, while the refused edit in the next test leaves it open.
    EXPECT_TRUE(his::test::waitFor([] { return !orderDialogShown(); }, 3000));
    // The first search came from opening the screen, so two in all mean exactly one reload after
    // the save.
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kOrders).size() == 2; }, 3000)) << "the list loads again";
}

TEST_F(BloodOrdersScreenTest, AnUntouchedEditPutsTheSameOrderAndARefusalKeepsTheDialogWithTheMessage) {
    // Takes the place of the successful answer from SetUp, so the update fails with a message to
    // show.
    stub->on("PUT", kOrder, StubReply::json(R"({"message":"Order already matched"})", 409));
    his::BloodOrdersScreen* screen = showOrders();
    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    his::BloodOrderRegisterDialog* dialog = waitForOrderDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kOrder).empty(); }, 5000));
    const his::Json body = sent("PUT", kOrder)[0];
    EXPECT_EQ(body["id"], "o7");
    EXPECT_EQ(body["patientId"], 112);
    EXPECT_EQ(body["practitionerId"], 31);
    EXPECT_EQ(body["department"], "41");
    EXPECT_EQ(body["diagnosisCode"], "D50");
    EXPECT_EQ(body["emrNo"], "E-5");
    EXPECT_EQ(body["weight"], "450");
    // An edit keeps the status the order came with. Only a new order starts as ORDERED.
    EXPECT_EQ(body["status"], "SENT_TOLAB");
    // The hospital, like the uuid below, is not among the six values of the form, so it has to be
    // carried over from the loaded order or the update would drop it.
    EXPECT_EQ(body["hospital"], "Central");
    // The date arrives without milliseconds and goes back with them: 09:30:00 becomes
    // 09:30:00.000, the same moment.
    EXPECT_EQ(body["orderDate"], "2026-12-18T09:30:00.000");
    EXPECT_EQ(body["uuid"], "u-7");
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Order already matched"));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays";
    // The saving state has to end after a refusal as well, so that the open dialog can be saved
    // again.
    EXPECT_FALSE(dialog->isSaving());
}

TEST_F(BloodOrdersScreenTest, CancelAsksTheDiscardReasonAndARefusedPutLeavesTheRowAsItWas) {
    stub->on("PUT", kOrder, StubReply::json(R"({"message":"Order already matched"})", 409));
    his::BloodOrdersScreen* screen = showOrders();
    screen->table()->handleRowMenuChoice(0, his::translate("Cancel"));
    his::test::settle();
    auto* note = his::test::shownTopLevel<his::NoteInputDialog>(QStringLiteral("noteInputDialog"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title(), his::translate("Discard_reason"));
    his::test::answerNoteDialog(QString());
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kOrder).empty(); }, 3000));
    const his::Json body = sent("PUT", kOrder)[0];
    // A cancellation is an update of the order with a new status and not a deletion, and the
    // patient data still travels with it.
    EXPECT_EQ(body["status"], "CANCELLED");
    // An empty reason is accepted and sent as an empty text.
    EXPECT_EQ(body["cancelReason"], "");
    EXPECT_EQ(body["patient"]["id"], "112");
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Order already matched"));
    // Lets the work after the refusal finish, so that a changed row or an unwanted reload would be
    // seen by the checks below.
    his::test::settle();
    const his::AppTableColumnMeta* status = his::findColumnByKey(screen->table()->holder().meta().columns, "status");
    ASSERT_TRUE(status);
    // Compares the raw value of the column and not the text on screen, which may be translated.
    EXPECT_EQ(status->valueOf(screen->table()->holder().rows().at(0)), "SENT_TOLAB") << "the row as it was";
    EXPECT_EQ(stub->requestsTo("POST", kOrders).size(), 1u) << "no reload after a refusal";
}

TEST_F(BloodOrdersScreenTest, ViewShowsTheSixValuesReadOnlyWithoutButtons) {
    his::BloodOrdersScreen* screen = showOrders();
    // Here the labels are the plain keys, such as "View", while the menu choice further down is
    // made with the translated text.
    const auto actions = screen->table()->holder().meta().rowActions(screen->table()->holder().rows().at(0));
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].label, "View");
    EXPECT_EQ(actions[1].label, "Edit");
    EXPECT_EQ(actions[2].label, "Cancel");
    screen->table()->handleRowMenuChoice(0, his::translate("View"));
    his::BloodOrderRegisterDialog* dialog = waitForOrderDialog();
    ASSERT_TRUE(dialog);
    // In view mode the dialog has no such buttons and gives null, so code using them has to check
    // first.
    EXPECT_FALSE(dialog->saveButton());
    EXPECT_FALSE(dialog->cancelButton());
    // The expected names come from the same parsing and fullName as in the program, so the test
    // does not fix how first and last name are joined.
    const his::BloodOrder order = his::BloodOrder::fromJson(his::Json::parse(kOrderRow));
    const QString shown[][2] = {{QString::fromStdString(order.patient->fullName()), QString::fromStdString(order.practitioner->fullName())},
                                {QStringLiteral("41"), QStringLiteral("D50")},
                                {QStringLiteral("E-5"), QStringLiteral("450")}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            QLineEdit* line = lineAt(dialog->form(), row, col);
            ASSERT_TRUE(line) << row << "," << col;
            EXPECT_EQ(line->text(), shown[row][col]);
            // A field may be disabled or read-only, and either will do. The check fails only for
            // one that is enabled and not read-only, which a user could change.
            EXPECT_FALSE(line->isEnabled() && !line->isReadOnly()) << row << "," << col;
        }
    dialog->leave();
}

TEST_F(BloodOrdersScreenTest, SampleCollectionShowsOneEmptyRowAndItsFormSendsNothing) {
    auto* screen = showScreen<his::SampleCollectionScreen>();
    EXPECT_TRUE(screen->notice()->isVisible());
    EXPECT_EQ(screen->notice()->text(), his::translate("Not_available"));
    const std::size_t before = stub->requests().size();

    const his::AppTableColumnMeta& action = screen->table()->holder().meta().columns.back().column;
    ASSERT_TRUE(action.actions);
    ASSERT_EQ(action.actions->size(), 3u);
    EXPECT_FALSE(action.actions->at(0).onTap);
    EXPECT_FALSE(action.actions->at(1).onTap);
    // Calls the handler of the third entry directly with the one row there is. The first two
    // entries have no handler, and calling an empty one would throw.
    action.actions->at(2).onTap(screen->table()->holder().rows().at(0));
    auto* dialog = waitForDialog<his::SampleCollectionDialog>("sampleCollectionDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->notice()->isVisible());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
    EXPECT_EQ(dialog->saveButton()->toolTip(), his::translate("Not_available"));
    EXPECT_EQ(dialog->clearButton()->toolTip(), his::translate("Not_available"));
    // A register number typed into the segment field starts no look-up.
    his::test::typeKeys(lineAt(dialog->orderForm(), 0, 0), QStringLiteral("abcdefghijkl"));
    his::test::typeKeys(lineAt(dialog->collectionForm(), 0, 0), QStringLiteral("abcdefghijkl"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    // Leaves time for a delayed look-up to reach the stub before the requests are counted.
    QTest::qWait(1600);
    EXPECT_TRUE(dialog->isVisible()) << "only a tap outside closes it";
    EXPECT_EQ(stub->requests().size(), before) << "nothing sent";
    EXPECT_EQ(screen->table()->model().rowCount(), 1);
    // Save and Clear are disabled, so the dialog is closed directly to leave nothing open at the
    // end of the test.
    dialog->leave();
}

} // namespace blood_orders_screen_test
