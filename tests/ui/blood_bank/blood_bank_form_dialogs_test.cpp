// The examination and bag details dialogs on the stub, driven through their real widgets: what
// Save sends right after typing, the form-fill warning, a refused save that keeps the dialog and
// its values, and the donation that moves the donor to DONATED.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/blood_bank_screen_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_bag_details_dialog.h"
#include "ui/blood_bank/blood_donation_list_screen.h"
#include "ui/blood_bank/blood_donor_list_screen.h"
#include "ui/blood_bank/donor_examination_dialog.h"
#include "ui/blood_bank/donor_examine_list_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace blood_bank_form_dialogs_test {

using his::test::StubReply;

constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kExaminations = "/main/divaveduv/donorExamination/search";
constexpr const char* kExamine = "/main/divaveduv/donorExamination/";
constexpr const char* kDonations = "/main/divaveduv/BloodDonation/search";
constexpr const char* kDonate = "/main/divaveduv/BloodDonation/";
constexpr const char* kBags = "/main/divaveduv/BloodBag/search";
// The stored examination used for the edit, the donation and the view. Its doctor 31 differs from
// the logged-in p-17, and its visit type is the second in the enum list, so a save that falls back
// to defaults would be noticed.
constexpr const char* kExaminationRow = R"({"id":"5001","voided":false,"bloodDonorId":"3002","visitType":"REPEAT",
    "hemoglobin":"14.2","bodyTemperature":36.6,"weight":68,"bpMax":118,"bpMin":76,"donationQty":450,"units":"ml",
    "doctorId":31,"status":null,"uuid":"u-1",
    "donor":{"id":"3002","patientId":"p2","donorStatus":"EXAMINED","patient":{"id":"p2","firstName":"Saraa"}}})";

class BloodBankFormDialogsTest : public his::test::BloodBankScreenFixture {
protected:
    // Sets the replies the dialogs have in common, then the login, and builds the providers last.
    // A test adds its own replies before it opens a screen.
    void SetUp() override {
        BloodBankScreenFixture::SetUp();
        // The position in this list is what the dialog selects by: FIRST is 0 and REPEAT is 1. A
        // new examination is expected to start on FIRST.
        stub->on("GET", kEnums, StubReply::json(R"({"bloodDonorExaminationVisitType":["FIRST","REPEAT"]})"));
        stub->on("POST", "/main/divaveduv/donor/search", StubReply::json(R"({"data":[{"id":"3002","patientId":"p2",
            "donorStatus":"REGISTERED"}],"totalCount":1,"totalPage":1})"));
        stub->on("POST", kExaminations, StubReply::json(std::string(R"({"data":[)") + kExaminationRow +
                                                        R"(],"totalCount":1,"totalPage":1})"));
        stub->on("POST", kExamine, StubReply::json(R"({"id":"5100","voided":false,"bloodDonorId":"3002"})"));
        // Both flows end here: saving a new examination moves the donor to EXAMINED, and saving a
        // donation moves the donor to DONATED.
        stub->on("PUT", "/main/divaveduv/donor/3002", StubReply::json(R"({"id":"3002"})"));
        prefs().setToken("token-1");
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        makeProviders();
    }
};

TEST_F(BloodBankFormDialogsTest, ANewExaminationSavedRightAfterTypingSendsWhatWasTypedAndTheFirstVisitType) {
    auto* screen = showScreen<his::BloodDonorListScreen>();
    screen->table()->handleRowMenuChoice(0, his::translate("Examine"));
    auto* dialog = waitForDialog<his::DonorExaminationDialog>("donorExaminationDialog");
    ASSERT_TRUE(dialog);
    // Waits for the visit types, because the saved body must name FIRST although the test does not
    // choose one.
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->provider().visitTypes().empty(); }, 3000));
    ASSERT_TRUE(dialog->cancelDonationButton());
    his::AppFormGenerator* form = dialog->examinationForm();

    // Save with the required fields empty: the warning, nothing sent, the dialog stays.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000));
    EXPECT_TRUE(stub->requestsTo("POST", kExamine).empty());
    EXPECT_TRUE(dialog->isVisible());
    // The warning is a top-level window of its own, so it is searched for among them and closed
    // before typing goes on in the form.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<his::CustomSmallPopUp*>(w); popup && popup->isVisible()) popup->leave();
    his::test::settle();

    // Each entry is the form row, the column in that row and the text to type. The positions
    // follow the form's layout, so moving a field means changing them here too.
    const char* typed[][3] = {{"1", "0", "13.9"}, {"1", "1", "36.65"}, {"1", "2", "71.5"}, {"2", "0", "120"},
                              {"2", "1", "80"},   {"2", "2", "450"},   {"3", "0", "ml"}};
    for (const auto& t : typed) his::test::typeKeys(lineAt(form, std::atoi(t[0]), std::atoi(t[1])), QString::fromLatin1(t[2]));
    QTest::qWait(200);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The donor update is sent after the examination is posted, so once it is seen both bodies can
    // be checked.
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", "/main/divaveduv/donor/3002").empty(); }, 5000));
    const auto posted = sent("POST", kExamine);
    ASSERT_EQ(posted.size(), 1u);
    // Hemoglobin stays text, while temperature, weight and pressure become numbers.
    EXPECT_EQ(posted[0]["hemoglobin"], "13.9");
    // The typed 36.65 arrives as 36.6, so the second decimal is cut off and not rounded up to
    // 36.7.
    EXPECT_EQ(posted[0]["bodyTemperature"], 36.6) << "one decimal kept";
    EXPECT_EQ(posted[0]["weight"], 71.5);
    EXPECT_EQ(posted[0]["bpMax"], 120);
    EXPECT_EQ(posted[0]["visitType"], "FIRST");
    EXPECT_EQ(posted[0]["bloodDonorId"], "3002");
    EXPECT_EQ(posted[0]["status"], nullptr);
    EXPECT_EQ(sent("PUT", "/main/divaveduv/donor/3002")[0]["donorStatus"], "EXAMINED");
    // Closing is checked with a wait, since the dialog may still be up when the stub records the
    // last request.
    EXPECT_TRUE(his::test::waitFor([] {
        return !his::test::shownTopLevel<his::DonorExaminationDialog>(QStringLiteral("donorExaminationDialog"));
    }, 3000));
}

TEST_F(BloodBankFormDialogsTest, AnEditKeepsTheStoredDoctorAndARefusedSaveKeepsTheDialogWithTheMessage) {
    // A conflict reply with a message, which must reach the user word for word.
    stub->on("PUT", "/main/divaveduv/donorExamination/5001", StubReply::json(R"({"message":"Examination locked"})", 409));
    auto* screen = showScreen<his::DonorExamineListScreen>();
    screen->table()->handleRowMenuChoice(0, his::translate("Details"));
    auto* dialog = waitForDialog<his::DonorExaminationDialog>("donorExaminationDialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->cancelDonationButton()) << "only a new examination can be cancelled";
    // REPEAT is at position 1 of the enum list. Waiting for it makes sure the stored type has been
    // matched to the list before Save sends it back.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->provider().visitTypeSelected() == "1"; }, 3000));
    QLineEdit* hemoglobin = lineAt(dialog->examinationForm(), 1, 0);
    // Without this the new digits would be added to the stored 14.2.
    hemoglobin->selectAll();
    his::test::typeKeys(hemoglobin, QStringLiteral("12"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", "/main/divaveduv/donorExamination/5001").empty(); }, 5000));
    his::test::settle();
    const his::Json body = sent("PUT", "/main/divaveduv/donorExamination/5001")[0];
    EXPECT_EQ(body["id"], "5001");
    // The uuid and the doctor are not typed in this test; they have to survive from the stored
    // row, and the doctor must remain 31 instead of becoming the logged-in user.
    EXPECT_EQ(body["uuid"], "u-1");
    EXPECT_EQ(body["doctorId"], 31);
    EXPECT_EQ(body["visitType"], "REPEAT");
    EXPECT_EQ(body["hemoglobin"], "12");
    // The request is recorded before its reply has been handled, so the state of the dialog is
    // checked only after the note has arrived.
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Examination locked"));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays with what was typed";
    EXPECT_EQ(hemoglobin->text(), QStringLiteral("12"));
    // The saving state must end after a refusal as well, or the dialog would still count as busy.
    EXPECT_FALSE(dialog->isSaving());
}

TEST_F(BloodBankFormDialogsTest, TheDonationOfAnExaminationPostsTheBagThenMovesTheDonorToDonated) {
    // The id is text and the volume a number here. The donation body turns both round: bagId is
    // the number 4 and bagVolume the text "450".
    stub->on("POST", kBags, StubReply::json(R"({"data":[{"id":"4","voided":false,"code":"BB240104","volume":450,
        "type":"DOUBLE"}],"totalCount":1,"totalPage":1})"));
    stub->on("POST", kDonate, StubReply::json(R"({"id":"7100","voided":false})"));
    auto* screen = showScreen<his::DonorExamineListScreen>();
    screen->table()->handleRowMenuChoice(0, his::translate("Donation"));
    auto* dialog = waitForDialog<his::BloodBagDetailsDialog>("bloodBagDetailsDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->saveButton());
    // The bag chosen from the register's suggestions.
    const auto items = QCoro::waitFor(dialog->provider().searchBloodBag(QStringLiteral("BB")));
    ASSERT_EQ(items.size(), 1u);
    // Hands the suggestion's value back unchanged, as the provider made it; the bag's id, type,
    // volume and code in the posted body all come from it.
    dialog->provider().onChangeDonationValues({{his::BloodBagDetailsProvider::bag, items[0].value}});
    his::test::settle();
    EXPECT_EQ(lineAt(dialog->donationForm(), 0, 1)->text(), QStringLiteral("450")) << "the volume follows the bag";

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000)) << "no segment, no expiry";
    // A bag alone is not enough: with the segment and the expiry still missing, Save must stop
    // before it posts.
    EXPECT_TRUE(stub->requestsTo("POST", kDonate).empty());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<his::CustomSmallPopUp*>(w); popup && popup->isVisible()) popup->leave();
    his::test::settle();

    his::test::typeKeys(lineAt(dialog->donationForm(), 1, 0), QStringLiteral("12"));
    // A date far ahead keeps the test independent of the day it runs. The seconds are dropped on
    // the way, so "10:00:00.000" is sent as "10:00".
    dialog->provider().onChangeDonationValues({{his::BloodBagDetailsProvider::expiry, QStringLiteral("2099-01-01 10:00:00.000")}});
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The donor moves only after the donation has been posted, so waiting for this request also
    // covers the post read below.
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", "/main/divaveduv/donor/3002").empty(); }, 5000));
    const his::Json body = sent("POST", kDonate).at(0);
    EXPECT_EQ(body["bagId"], 4);
    EXPECT_EQ(body["bagType"], "DOUBLE");
    EXPECT_EQ(body["bagVolume"], "450");
    EXPECT_EQ(body["barCode"], "BB240104");
    EXPECT_EQ(body["segmentNo"], 12);
    EXPECT_EQ(body["donationStatus"], "REGISTERED");
    EXPECT_EQ(body["expiryDate"], "2099-01-01 10:00");
    // Compares the whole body, so an extra field fails as well as a wrong one. The donor's own id
    // appears only in the path.
    EXPECT_EQ(sent("PUT", "/main/divaveduv/donor/3002")[0], his::Json::parse(R"({"patientId":"p2","donorStatus":"DONATED"})"));
    EXPECT_TRUE(his::test::waitFor([] {
        return !his::test::shownTopLevel<his::BloodBagDetailsDialog>(QStringLiteral("bloodBagDetailsDialog"));
    }, 3000));
}

TEST_F(BloodBankFormDialogsTest, ADonationWithoutItsExaminationCannotBeViewedOrEditedAndViewHasNoButtons) {
    // The row has no examination, which is the condition that switches its actions off.
    stub->on("POST", kDonations, StubReply::json(R"({"data":[{"id":"7001","voided":false,"donationStatus":"REGISTERED"}],
        "totalCount":1,"totalPage":1})"));
    auto* screen = showScreen<his::BloodDonationListScreen>();
    // Asks for the actions of this very row, because whether they are enabled depends on its data.
    const auto actions = screen->table()->holder().meta().rowActions(screen->table()->holder().rows().at(0));
    ASSERT_EQ(actions.size(), 3u);
    // The first two, view and edit, need the examination and are disabled, with the tooltip giving
    // the reason. The third stays usable without it.
    EXPECT_FALSE(actions[0].enabled);
    EXPECT_FALSE(actions[1].enabled);
    EXPECT_EQ(actions[1].tooltip, "Donation_has_no_examination");
    EXPECT_TRUE(actions[2].enabled);

    const his::BloodDonorExamination examination = his::BloodDonorExamination::fromJson(his::Json::parse(kExaminationRow));
    // Opened directly with a parsed examination, since the list's only row does not allow View.
    auto* view = new his::BloodBagDetailsDialog(window_.get(), examination, std::nullopt, his::DialogType::view, {});
    (void)his::showModalBool(view);
    his::test::settle();
    EXPECT_FALSE(view->saveButton());
    EXPECT_FALSE(view->clearButton());
    // Closes the dialog within the test, so it is not left open when the fixture is torn down.
    view->leave();
}

} // namespace blood_bank_form_dialogs_test
