// The bed transfer dialog over the stub: the current bed, the rooms of the ward with a free bed,
// and what "Save" hands back.
#include <chrono>
#include <optional>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/base/delay_timer.h"
#include "core/base/json.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/bed_transfer_dialog.h"
#include "ui/inpatient/inpatient_screens.h"

using namespace his;
using his::test::StubReply;

namespace bed_transfer_dialog_test {

constexpr const char* kBedSearch = "/ipd/bed/search";

// The ward travels as the room's parentId. Without one the key is left out altogether, which is
// the case the no-ward test needs. The id matches roomA in the stub's reply.
his::Location room(std::optional<std::string> wardId) {
    Json j = Json::object();
    j["id"] = "roomA";
    j["name"] = "Room A";
    if (wardId) j["parentId"] = *wardId;
    return his::Location::fromJson(j);
}

// Type and code together give the "Standard - 12" expected in the current room field.
his::Bed currentBed() {
    return his::Bed::fromJson(Json::parse(R"({"id":"bed0","code":"12","voided":false,"bedType":{"id":"t1","voided":false,"name":"Standard"}})"));
}

// The stub offers three rooms of one ward: A with two free beds, B with none and C with one. That
// covers a choice among several beds, a room to be left out and a plain case.
class BedTransferDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        // With the translations cleared, labels appear as their keys, which is why the tests
        // expect texts like "Transfer_room".
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        showWindow(QSize(1280, 800));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[
            {"id":"roomA","name":"Room A","parentId":"ward1"},
            {"id":"roomB","name":"Room B","parentId":"ward1"},
            {"id":"roomC","name":"Room C","parentId":"ward1"}],"totalCount":3})"));
        stub->on("POST", kBedSearch, [](const test::RecordedRequest& r) {
            // The room id is read from the second condition of the first filter group, so changing
            // the order of the dialog's filter breaks this handler.
            const std::string id = Json::parse(r.body)["filter"][0][1]["value"].get<std::string>();
            if (id == "roomA")
                return StubReply::json(R"({"data":[{"id":"bedA1","voided":false},{"id":"bedA2","voided":false}],"totalCount":2})");
            if (id == "roomC") return StubReply::json(R"({"data":[{"id":"bedC1","voided":false}],"totalCount":1})");
            // Reached for roomB, the room without a free bed.
            return StubReply::json(R"({"data":[],"totalCount":0})");
        });
    }
    // Types into the room field and waits for its suggestions.
    void typeRoom(BedTransferDialog* dialog, const QString& text) {
        QLineEdit* input = dialog->roomField()->input();
        input->setFocus();
        // The keys are added to what the field already holds, so a test clears it before typing
        // something new.
        QTest::keyClicks(input, text);
        // The field waits a little after the last key before it looks for suggestions; moving the
        // manual timers on by 400 ms gets past that without really waiting.
        timers_.advance(std::chrono::milliseconds(400));
        test::settle();
    }
    // Three searches means one for each room and none repeated. The count is of rooms, not beds: A
    // has two free beds and C one, yet the tests expect 2.
    bool bedsFound(BedTransferDialog* dialog, std::size_t count) {
        return test::waitFor([&] { return stub->requestsTo("POST", kBedSearch).size() == 3 &&
                                          dialog->state().freeBeds().size() == count; }, 5000);
    }
    static void click(QWidget* w) {
        // A null widget fails the test but only leaves this helper; the calling test goes on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    ManualTimers timers_;
};

TEST_F(BedTransferDialogTest, OffersTheRoomsWithAFreeBedAndSavesTheChosenRoomsFirstBed) {
    auto* dialog = new BedTransferDialog(window_.get(), currentBed(), std::nullopt, room("ward1"));
    // The answer stays pending until the dialog closes, so it is kept and read after the click on
    // Save.
    auto answer = showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), "Transfer_room");
    EXPECT_EQ(dialog->currentRoomField()->text(), "Standard - 12");
    EXPECT_EQ(dialog->noWardNote(), nullptr);
    // Suggestions are limited to rooms with a free bed, so the searches must be finished before
    // typing.
    ASSERT_TRUE(bedsFound(dialog, 2));

    typeRoom(dialog, "Room");
    // "Room" is in three names, but Room B has no free bed and drops out.
    ASSERT_TRUE(test::waitFor([&] { return dialog->roomField()->suggestions().size() == 2; }, 5000));
    dialog->roomField()->clear();
    typeRoom(dialog, "room");  // as typed: no lower-case "room" in any name
    EXPECT_TRUE(dialog->roomField()->suggestions().empty());
    dialog->roomField()->clear();
    // The text may match anywhere in the name, not just at its start.
    typeRoom(dialog, "A");
    ASSERT_TRUE(test::waitFor([&] { return dialog->roomField()->suggestions().size() == 1; }, 5000));
    dialog->roomField()->choose(dialog->roomField()->suggestions().front());
    test::settle();
    // Room A has bedA1 and bedA2; the first in the reply is taken.
    EXPECT_EQ(dialog->state().chosenBedId(), std::optional<std::string>("bedA1"));

    click(dialog->findChild<QWidget*>("bedTransferSave"));
    // Checked first because QCoro::waitFor would otherwise keep running the event loop until an
    // answer came.
    ASSERT_TRUE(answer.isReady());
    const std::optional<QVariant> result = QCoro::waitFor(std::move(answer));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), "bedA1");
}

TEST_F(BedTransferDialogTest, ClearingTheRoomLeavesNoResult) {
    auto* dialog = new BedTransferDialog(window_.get(), currentBed(), std::nullopt, room("ward1"));
    auto answer = showModal(dialog);
    ASSERT_TRUE(bedsFound(dialog, 2));
    typeRoom(dialog, "C");
    ASSERT_TRUE(test::waitFor([&] { return dialog->roomField()->suggestions().size() == 1; }, 5000));
    dialog->roomField()->choose(dialog->roomField()->suggestions().front());
    EXPECT_EQ(dialog->state().chosenBedId(), std::optional<std::string>("bedC1"));
    // Clearing the field also drops the bed chosen through it, not just the text.
    click(dialog->roomField()->clearButton());
    EXPECT_EQ(dialog->state().chosenBedId(), std::nullopt);
    click(dialog->findChild<QWidget*>("bedTransferSave"));
    ASSERT_TRUE(answer.isReady());
    const std::optional<QVariant> result = QCoro::waitFor(std::move(answer));
    // Save still closes the dialog. Both an empty optional and an invalid QVariant count as no
    // result.
    EXPECT_FALSE(result.has_value() && result->isValid());
}

TEST_F(BedTransferDialogTest, ARoomWithoutAWardSaysSoAndSearchesNothing) {
    auto* dialog = new BedTransferDialog(window_.get(), std::nullopt, std::nullopt, room(std::nullopt));
    auto answer = showModal(dialog);
    test::settle();
    ASSERT_NE(dialog->noWardNote(), nullptr);
    EXPECT_EQ(dialog->noWardNote()->text(), "No_ward_for_transfer");
    // With no current bed both parts are empty and only the separator is left.
    EXPECT_EQ(dialog->currentRoomField()->text(), " - ");
    // Counts requests of every kind, so not even the ward's rooms are asked for.
    EXPECT_EQ(stub->requestCount(), 0u);
    // Closes the dialog, so the answer is not left pending when the test ends.
    dialog->leave();
}

TEST_F(BedTransferDialogTest, OpensByNameAndAnswersTheBedId) {
    DialogRegistry registry;
    registerInpatientDialogs(registry);
    Json arguments = Json::object();
    // Opened by name, the dialog gets its bed and room as JSON and has to rebuild them from it.
    arguments["bed"] = currentBed().toJson();
    arguments["location"] = room("ward1").toJson();
    auto answer = registry.openOver(window_.get(), inpatient_dialogs::kBedTransfer, arguments);
    test::settle();
    BedTransferDialog* dialog = nullptr;
    // The registry creates the dialog itself and returns only the answer, so the test has to find
    // it, either as a window of its own or inside the test window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BedTransferDialog*>(w)) dialog = d;
    if (!dialog) dialog = window_->findChild<BedTransferDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(bedsFound(dialog, 2));
    // Picks the room directly in the state, by shown text and id, and so skips the typing and its
    // delay.
    dialog->state().onSelectLocation(AutocompleteItem{"Room C", "roomC"});
    click(dialog->findChild<QWidget*>("bedTransferSave"));
    ASSERT_TRUE(answer.isReady());
    // Through the registry the answer is a plain optional string, not the QVariant that showModal
    // gives.
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<std::string>("bedC1"));
}

} // namespace bed_transfer_dialog_test
