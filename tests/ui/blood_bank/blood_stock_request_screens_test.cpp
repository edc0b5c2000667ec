// The stock and request screens on the stub, driven through their real widgets: a new unit from
// the Add button, an edit that shows the unit's own blood group, a discard confirmed and refused,
// the reserve switch of the request dialog and the booking of a received unit from a request.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/blood_stock_details_provider.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/blood_bank_screen_fixture.h"
#include "support/delayed_replies.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_request_dialog.h"
#include "ui/blood_bank/blood_request_screen.h"
#include "ui/blood_bank/blood_stock_details_dialog.h"
#include "ui/blood_bank/blood_stock_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace blood_stock_request_screens_test {

using his::test::StubReply;
using F = his::BloodStockDetailsProvider;

// The ids that end kStockUnit and kRequest repeat the ids inside kUnitRow and kRequestRow. A
// change of one needs the same change in the other, or the save goes to a path with no reply set.
constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kStockSearch = "/main/divaveduv/bloodStock/search";
constexpr const char* kStockCreate = "/main/divaveduv/bloodStock/";
constexpr const char* kStockUnit = "/main/divaveduv/bloodStock/8001";
constexpr const char* kRequestSearch = "/main/divaveduv/bloodRequest/search";
constexpr const char* kRequest = "/main/divaveduv/bloodRequest/9101";
// Used twice: as the row of the search reply, and parsed again in the discard test to build the
// expected body. PLASMA and B_POSITIVE are the second entries of the enum lists set in SetUp, so
// an edit that fell back on the first code would show.
constexpr const char* kUnitRow = R"({"id":"8001","barCode":"BS250300","componentType":"PLASMA","bloodGroup":"B_POSITIVE",
    "kellGroup":"KELL_NEGATIVE","takeBloodCode":"TB-1","sequence":1,"volume":250,"hoodCode":2,
    "manufacturedDate":"2026-12-01T09:30:00.000","expiryDate":"2099-01-01T09:30:00.000","addedFrom":"BLOOD_DONATION",
    "status":"IN_STOCK","storageTemperature":4})";
// The organizations are objects with an id and a name here, while the booking test expects the
// update to send the bare id, "org-nbtc".
constexpr const char* kRequestRow = R"({"id":"9101","voided":false,"patientId":1042,"status":"REQUESTED",
    "orderedVolume":900,"unit":"ml","orderedPractitionerId":77,
    "requestToOrganization":{"id":"org-nbtc","name":"National blood centre"},
    "requestFromOrganization":{"id":"org-1","name":"Qorvane hospital"}})";

// Gives the tests one stock unit, one request and replies that accept the writes. A test that
// needs a refusal or a slow reply calls stub->on again for the same method and path, before the
// step that sends the request.
class BloodStockRequestScreensTest : public his::test::BloodBankScreenFixture {
protected:
    // The base set-up runs first and the replies are set before makeProviders, so whatever the
    // providers or a screen ask for from then on is answered.
    void SetUp() override {
        BloodBankScreenFixture::SetUp();
        // The order of the codes matters: a new unit is expected to start with the first
        // component, WHOLE_BLOOD.
        stub->on("GET", kEnums, StubReply::json(R"({"bloodComponentType":["WHOLE_BLOOD","PLASMA"],
            "bloodGroup":["A_POSITIVE","B_POSITIVE"],"bloodStockKellGroup":["KELL_NEGATIVE","KELL_POSITIVE"]})"));
        // This reply is fixed, so a unit that is added or changed does not turn up in a reloaded
        // list. The tests therefore count the searches to see a reload.
        stub->on("POST", kStockSearch, StubReply::json(std::string(R"({"data":[)") + kUnitRow + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("POST", kStockCreate, StubReply::json(R"({"id":"8100"})"));
        stub->on("PUT", kStockUnit, StubReply::json(R"({"id":"8001"})"));
        stub->on("POST", kRequestSearch, StubReply::json(std::string(R"({"data":[)") + kRequestRow + R"(],"totalCount":1,"totalPage":1})"));
        stub->on("PUT", kRequest, StubReply::json(R"({"id":"9101","voided":false})"));
        prefs().setToken("token-1");
        makeProviders();
    }
    // Row and position count from 0: in the stock form (0, 1) is the component type and (1, 0) the
    // blood group. The cast gives null when the cell holds another kind of field, and that null is
    // passed on.
    static his::AppDropdown* dropdownAt(his::AppFormGenerator* form, int row, int position) {
        auto* renderer = qobject_cast<his::FormBodyDropdown*>(form->row(row)->renderer(position));
        return renderer ? renderer->dropdown() : nullptr;
    }
    // Types the five required stock fields and an expiry ahead.
    static void fillUnit(his::BloodStockDetailsDialog* dialog) {
        // The fields are found by row and position, so a field moved in the stock form has to be
        // moved here too. Component type and blood group are not touched and keep what the dialog
        // gave them.
        his::AppFormGenerator* form = dialog->stockForm();
        his::test::typeKeys(lineAt(form, 0, 0), QStringLiteral("BS-NEW"));  // barcode
        his::test::typeKeys(lineAt(form, 2, 0), QStringLiteral("TB-9"));    // collection code
        his::test::typeKeys(lineAt(form, 2, 1), QStringLiteral("12"));      // serial
        his::test::typeKeys(lineAt(form, 3, 0), QStringLiteral("450"));     // volume
        his::test::typeKeys(lineAt(form, 3, 1), QStringLiteral("2"));       // hood
        // The expiry goes in through the provider, not the keyboard. It is set with a space
        // between date and time, and the add test expects it in the body as
        // 2099-03-01T10:00:00.000.
        dialog->provider().onChangeForm({{F::expiry, QStringLiteral("2099-03-01 10:00:00.000")}});
    }
};

// Save is pressed twice: on the unfilled form it must stop at a warning, and after fillUnit it
// must send one unit, close the dialog and reload the list.
TEST_F(BloodStockRequestScreensTest, AddSendsANewDonationUnitWithTheFirstComponentCodeAndTheListReloads) {
    auto* screen = showScreen<his::BloodStockScreen>();
    ASSERT_TRUE(screen->addButton());
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* dialog = waitForDialog<his::BloodStockDetailsDialog>("bloodStockDetailsDialog");
    ASSERT_TRUE(dialog);
    // The codes come from the enums reply, so the dropdown can't be read straight after the dialog
    // opens. The settle that follows lets the widgets take the codes over.
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->provider().codes(F::componentType).empty(); }, 3000));
    his::test::settle();
    EXPECT_EQ(dropdownAt(dialog->stockForm(), 0, 1)->shownText(), QStringLiteral("Whole blood")) << "the code in words";

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return shownPopup() != nullptr; }, 3000)) << "the form-fill warning";
    // The warning has to be closed before the form is filled. The settle after it gives a request
    // sent by mistake time to reach the stub, so the empty list below means something.
    shownPopup()->leave();
    his::test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", kStockCreate).empty());

    fillUnit(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("POST", kStockCreate).empty(); }, 5000));
    // sent gives the bodies already parsed, so the checks also see types: the volume typed as
    // "450" must arrive as the number 450.
    const his::Json body = sent("POST", kStockCreate)[0];
    EXPECT_EQ(body["barCode"], "BS-NEW");
    EXPECT_EQ(body["componentType"], "WHOLE_BLOOD");
    EXPECT_EQ(body["volume"], 450);
    EXPECT_EQ(body["addedFrom"], "BLOOD_DONATION");
    EXPECT_EQ(body["status"], "IN_STOCK");
    EXPECT_EQ(body["expiryDate"], "2099-03-01T10:00:00.000");
    EXPECT_TRUE(his::test::waitFor([] {
        return !his::test::shownTopLevel<his::BloodStockDetailsDialog>(QStringLiteral("bloodStockDetailsDialog"));
    }, 3000));
    // Two searches: the first load of the screen and the one after the save.
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kStockSearch).size() == 2; }, 5000))
        << "the list loads again";
}

TEST_F(BloodStockRequestScreensTest, AnEditShowsTheUnitsOwnGroupsAndARefusedSaveKeepsTheDialog) {
    // Replaces the accepting reply from SetUp before the screen opens, so the one save of this
    // test is refused.
    stub->on("PUT", kStockUnit, StubReply::json(R"({"message":"Unit locked"})", 409));
    auto* screen = showScreen<his::BloodStockScreen>();
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Edit"));
    auto* dialog = waitForDialog<his::BloodStockDetailsDialog>("bloodStockDetailsDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->provider().codes(F::bloodGroup).empty(); }, 3000));
    his::test::settle();
    EXPECT_EQ(dropdownAt(dialog->stockForm(), 0, 1)->shownText(), QStringLiteral("Plasma"));
    EXPECT_EQ(dropdownAt(dialog->stockForm(), 1, 0)->shownText(), QStringLiteral("B+"));
    QLineEdit* volume = lineAt(dialog->stockForm(), 3, 0);
    EXPECT_EQ(volume->text(), QStringLiteral("250"));
    // Without the selection the typed digits would join the 250 already there instead of replacing
    // it.
    volume->selectAll();
    his::test::typeKeys(volume, QStringLiteral("300"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kStockUnit).empty(); }, 5000));
    const his::Json body = sent("PUT", kStockUnit)[0];
    EXPECT_EQ(body["volume"], 300);
    EXPECT_EQ(body["addedFrom"], "BLOOD_DONATION") << "the origin is kept";
    EXPECT_EQ(body["id"], "8001");
    // notes collects the messages shown to the user; the last one must carry the server's own
    // text.
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Unit locked"));
    // A dialog about to close could still be visible right after the message, so events are let
    // through before the check.
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(volume->text(), QStringLiteral("300"));
}

// The same menu choice is made twice, answered first with No and then with Yes, so the one
// recorded update can come from the second round alone.
TEST_F(BloodStockRequestScreensTest, DiscardAsksThenSendsTheRowWholeAndARefusalLeavesTheRow) {
    auto* screen = showScreen<his::BloodStockScreen>();
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Discard"));
    ASSERT_TRUE(his::test::waitFor([] { return shownPopup() != nullptr; }, 3000));
    // The value given to leave is the answer of the pop-up: false for No here, true for Yes below.
    shownPopup()->leave(QVariant(false));
    his::test::settle();
    EXPECT_TRUE(stub->requestsTo("PUT", kStockUnit).empty()) << "No sends nothing";

    stub->on("PUT", kStockUnit, StubReply::json(R"({"message":"Unit is cross-matched"})", 409));
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Discard"));
    ASSERT_TRUE(his::test::waitFor([] { return shownPopup() != nullptr; }, 3000));
    shownPopup()->leave(QVariant(true));
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 5000));
    const his::Json body = sent("PUT", kStockUnit).at(0);
    // The row goes through the model and back, so the sent body is compared with the unit as the
    // model writes it. The status is the single difference, IN_STOCK becoming DISCARDED.
    his::Json expected = his::BloodStock::fromJson(his::Json::parse(kUnitRow)).toJson();
    expected["status"] = "DISCARDED";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Unit is cross-matched"));
    his::test::settle();
    // The one search is the first load. The row in the table must also still read IN_STOCK, so the
    // new status may not be written into it when the server refuses.
    EXPECT_EQ(stub->requestsTo("POST", kStockSearch).size(), 1u) << "no reload";
    EXPECT_EQ(screen->table()->holder().rows().at(0).as<his::BloodStock>()->status, "IN_STOCK");
}

TEST_F(BloodStockRequestScreensTest, TheReserveSwitchHidesThePatientFormAndAsksForTheDoctor) {
    showScreen<his::BloodRequestScreen>();
    auto* screen = qobject_cast<his::BloodRequestScreen*>(window_->centralWidget());
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    auto* dialog = waitForDialog<his::BloodRequestDialog>("bloodRequestDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->patientForm()->isVisible());
    // Taken before the switch is clicked, so the later check compares the two modes and does not
    // depend on a fixed number of rows.
    const int patientModeRows = dialog->reserveForm()->rowCount();
    dialog->reserveSwitch()->click();
    his::test::settle();
    EXPECT_TRUE(dialog->provider().forReserve());
    EXPECT_FALSE(dialog->patientForm()->isVisible());
    EXPECT_TRUE(dialog->reserveForm()->row(0)->renderer(0)) << "the doctor picker comes first";
    EXPECT_EQ(dialog->reserveForm()->rowCount(), patientModeRows + 1) << "the doctor and the blood group";
    // Nothing has been chosen in the form, so Save must end in a pop-up and no request may reach
    // the create path.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return shownPopup() != nullptr; }, 3000));
    EXPECT_TRUE(stub->requestsTo("POST", "/main/divaveduv/bloodRequest/").empty());
}

// Follows one booking through its two writes: the POST that stores the unit, then the PUT that
// moves the request to IN_STOCK, then the reload of the request list.
TEST_F(BloodStockRequestScreensTest, AddStockStoresTheUnitThenPutsTheRequestInStockAndReloads) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The 400 ms delay of the first reply keeps the booking running long enough for the checks in
    // the middle of the test.
    stub->on("POST", kStockCreate, his::test::slowFirstReply(R"({"id":"8100"})", R"({"id":"8101"})", calls,
                                                             std::chrono::milliseconds(400)));
    auto* screen = showScreen<his::BloodRequestScreen>();
    // The actions are asked for again during the booking, because the list returned here keeps the
    // state of this moment. Position 2 is the one expected to be locked meanwhile.
    const auto actions = screen->table()->holder().meta().rowActions(screen->table()->holder().rows().at(0));
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_TRUE(actions[2].enabled);
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Add_stock"));
    auto* dialog = waitForDialog<his::BloodStockDetailsDialog>("bloodStockDetailsDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(lineAt(dialog->stockForm(), 0, 0)->text(), QString()) << "nothing of the request is filled in";
    fillUnit(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Waiting for this flag places the next checks inside the booking, neither before it starts
    // nor after it ends.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().isAddingStock(); }, 3000));
    EXPECT_TRUE(dialog->isSaving()) << "Save is locked while the booking runs";
    // A second press while the first save runs; the count of one POST below shows that it sent
    // nothing.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const auto during = screen->table()->holder().meta().rowActions(screen->table()->holder().rows().at(0));
    EXPECT_FALSE(during[2].enabled) << "one booking at a time";
    ASSERT_TRUE(his::test::waitFor([&] { return !sent("PUT", kRequest).empty(); }, 5000));
    EXPECT_EQ(sent("POST", kStockCreate).size(), 1u);
    // The unit carries the id of its request and the origin BLOOD_REQUEST, where the Add button of
    // the stock screen gives BLOOD_DONATION.
    EXPECT_EQ(sent("POST", kStockCreate)[0]["bloodRequestId"], "9101");
    EXPECT_EQ(sent("POST", kStockCreate)[0]["addedFrom"], "BLOOD_REQUEST");
    EXPECT_EQ(sent("PUT", kRequest)[0]["status"], "IN_STOCK");
    EXPECT_EQ(sent("PUT", kRequest)[0]["requestToOrganization"], "org-nbtc");
    EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kRequestSearch).size() == 2; }, 5000));
    EXPECT_TRUE(his::test::waitFor([] {
        return !his::test::shownTopLevel<his::BloodStockDetailsDialog>(QStringLiteral("bloodStockDetailsDialog"));
    }, 3000));
}

} // namespace blood_stock_request_screens_test
