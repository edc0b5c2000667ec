// The day dialog of medication administrations on the stub: its time groups, the given, skip
// and refuse actions, what they send, and the drug labels it prints.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/note_dialog.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/print/print_service.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/emr_medication_details_dialog.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

constexpr const char* kOrderDetailMany = "/main/order-detail/many";

// Derives the linked ids from the given one, so usage("u1", ...) has service "s-u1" and
// prescription detail "d-u1"; the posted order line is later checked against "s-u1". Building
// through fromJson means the tests start from the wire form of a usage.
ProductUsage usage(const std::string& id, const std::string& planned, const std::string& status = "ACTIVE",
                   const std::string& drug = "Парацетамол") {
    Json json = {{"id", id},
                 {"patientId", "p1"},
                 {"serviceId", "s-" + id},
                 {"plannedDate", planned},
                 {"status", status},
                 {"usedBodySite", "arm"},
                 {"isDisposed", false},
                 {"witness", "n1"},
                 {"sideEffect", true},
                 {"prescriptionDetailId", "d-" + id}};
    // Only the local drug name varies. name_en stays "Paracetamol" for every usage, so a test that
    // must tell drugs apart has to look at the local name.
    json["prescriptionDetail"] = {{"id", "d-" + id},
                                  {"dose", "500mg"},
                                  {"quantity", 2},
                                  {"routeOfAdministration", "Oral"},
                                  {"specialInstruction", "after meals"},
                                  {"drug", {{"name", drug}, {"name_en", "Paracetamol"}, {"drug_sell_condition", "narcotics"}}}};
    return ProductUsage::fromJson(json);
}

} // namespace HIS_LOCAL

// Each test runs the real dialog in a shown window, with HTTP answered by the stub and popups and
// toasts caught by recorders. A test loads popups.answers, opens the dialog, clicks a tile button
// and waits for actionEnded. It then checks three places: the requests the stub received, what the
// recorders hold, and the answer the dialog settled with.
class EmrMedicationDetailsDialogTest : public test::DialogWindowFixture {
protected:
    // Declared before the clock, so the zone is in place when DateTime::local runs and is released
    // only after the clock is gone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // The frozen moment is the usedDate a given medication must carry: 09:30 on 10 March is
    // expected as "2024-03-10T09:30:00.000".
    ScopedClock clock{DateTime::local(2024, 3, 10, 9, 30)};
    // Questions take their reply from answers, which must be filled before the click that raises
    // them; shown keeps every popup in order, errors included.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    std::unique_ptr<AppProviders> providers;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // This practitioner id ends up as both usedById and practitionerId in the posted line. A
        // test that needs a user without one sets the user again before it opens the dialog.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "pr1"}});
        stub->on("GET", "/main/practitioner/pr1/full",
                 StubReply::json(R"({"id":"pr1","name":[{"lastName":"Цэцэг","firstName":"Нараа"}]})"));
        // These are the success defaults. A test that needs a failure registers the same method
        // and path again, and the later reply is the one served.
        stub->on("POST", HIS_LOCAL::kOrderDetailMany, StubReply::json("{}"));
        stub->on("PUT", "/ipd/product-usage/u1", StubReply::json(R"({"id":"u1"})"));
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        showWindow(QSize(1400, 900));
    }
    void TearDown() override {
        DialogWindowFixture::TearDown();
        // Released last, so the providers still exist while the base fixture takes its part down.
        providers.reset();
    }

    // Shows the dialog and returns while it is still open. The answer arrives later through
    // result, so a test reads it only after an action has ended.
    EmrMedicationDetailsDialog* open(std::vector<ProductUsage> usages, std::optional<std::string> visitId = "v1") {
        auto* dialog = new EmrMedicationDetailsDialog(window_.get(), std::move(usages), std::move(visitId),
                                                      std::nullopt);
        // The dialog is the connection's context object, so the handler goes away with it. A
        // settle without an answer clears result, which lets has_value() tell an answered dialog
        // from a dismissed one.
        QObject::connect(dialog, &ModalSurface::settled, dialog, [this](const QVariant& answer, bool answered) {
            result = answered ? std::optional<QVariant>(answer) : std::nullopt;
        });
        (void)showModal(dialog);
        test::settle();
        return dialog;
    }
    // Presses a tile's button and waits until its action has ended.
    void press(EmrMedicationDetailsDialog* dialog, std::size_t tile, std::size_t button) {
        // The spy exists before the click, so an end emitted during the click itself is counted
        // too. This helper suits actions that end without further input; skip and refuse open a
        // note dialog that must be answered first, so their tests click and wait for themselves.
        QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
        QTest::mouseClick(dialog->tiles().at(tile)->buttons().at(button), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 5000));
        test::settle();
    }

    std::optional<QVariant> result;
};

// The input is deliberately out of order: 20:00 comes first, then two usages at 08:00. The equal
// times must share one heading, giving two headings for three tiles, and the 08:00 group must come
// before the 20:00 one.
TEST_F(EmrMedicationDetailsDialogTest, TimesGroupInOrderAndOnlyActiveRowsHaveTheThreeButtons) {
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u3", "2024-03-10T20:00:00", "GIVEN"),
                                               HIS_LOCAL::usage("u1", "2024-03-10T08:00:00"),
                                               HIS_LOCAL::usage("u2", "2024-03-10T08:00:00", "SKIPPED")});
    EXPECT_EQ(dialog->title(), QStringLiteral("Medication details"));
    EXPECT_EQ(dialog->printButton()->text(), QStringLiteral("Print"));
    const QList<QLabel*> headings = dialog->headings();
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[0]->text(), QStringLiteral("08:00 AM"));
    EXPECT_EQ(headings[1]->text(), QStringLiteral("08:00 PM"));
    ASSERT_EQ(dialog->tiles().size(), 3u);
    // The ACTIVE usage u1 is now the first tile although it was passed second; the SKIPPED and
    // GIVEN ones keep their tiles but offer no action.
    EXPECT_EQ(dialog->tiles()[0]->buttons().size(), 3u);
    EXPECT_EQ(dialog->tiles()[1]->buttons().size(), 0u);
    EXPECT_EQ(dialog->tiles()[2]->buttons().size(), 0u);
    const std::vector<ColoredBtn*>& buttons = dialog->tiles()[0]->buttons();
    EXPECT_EQ(buttons[0]->text(), translate("Given").toUpper());
    EXPECT_EQ(buttons[1]->text(), translate("Skipped").toUpper());
    EXPECT_EQ(buttons[2]->text(), translate("Refused").toUpper());
    EXPECT_EQ(buttons[0]->width(), ColoredBtn::kWidth);
    MedicationListTile* tile = dialog->tiles()[0];
    EXPECT_EQ(tile->nameLabel()->text(), QStringLiteral("Парацетамол (Paracetamol)"));
    // The badge comes from drug_sell_condition, here "narcotics". The assertion stops the test
    // before a missing badge would be dereferenced.
    ASSERT_TRUE(tile->badge());
    EXPECT_EQ(tile->badge()->text(), QStringLiteral("Narcotics"));
    // The quantity is the integer 2 in the JSON but prints with one decimal as 2.0, followed by
    // the dose. The route "Oral" is looked up under the key "Drug_Oral".
    EXPECT_EQ(tile->quantityLabel()->text(),
              translate("Qty") + QStringLiteral(": 2.0 500mg via ") + translate("Drug_Oral"));
    EXPECT_EQ(tile->instructionLabel()->text(), QStringLiteral("after meals"));
    EXPECT_TRUE(tile->instructionLabel()->font().italic());
}

TEST_F(EmrMedicationDetailsDialogTest, NoToTheQuestionSendsNothingAndLeavesNoSpinner) {
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
    popups.answers = {false};
    press(dialog, 0, 0);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Are_you_sure_you_want_to_dispense_this_medication"));
    EXPECT_EQ(popups.shown[0].messages, QStringList{QStringLiteral("Confirm")});
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kOrderDetailMany).empty());
    // Declining must also undo the busy state, or the user could not try again in the same dialog.
    EXPECT_FALSE(dialog->busyIndicator()->isVisible());
    EXPECT_TRUE(dialog->tiles()[0]->buttons()[0]->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EmrMedicationDetailsDialogTest, YesPostsTheAdministrationAsOneOrderLineAndClosesWithTrue) {
    // The second case has no visit id. Both visit keys must then be absent from the body, not sent
    // as null.
    const struct {
        const char* name;
        std::optional<std::string> visitId;
    } cases[] = {{"the record's tab", "v1"}, {"the nursing list", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stub, the toasts and result all outlive a pass. Without this reset the second pass
        // would find two POSTs, and a leftover true could hide a dialog that never answered.
        stub->clearRequests();
        toasts.entries.clear();
        result.reset();
        EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")}, c.visitId);
        popups.answers = {true};
        press(dialog, 0, 0);
        const auto sent = stub->requestsTo("POST", HIS_LOCAL::kOrderDetailMany);
        ASSERT_EQ(sent.size(), 1u);
        Json body = Json::parse(sent[0].body);
        EXPECT_EQ(body["patientId"], "p1");
        if (c.visitId) {
            EXPECT_EQ(body["visitId"], "v1");
            EXPECT_EQ(body["visitDate"], "v1");
        } else {
            EXPECT_FALSE(body.contains("visitId")) << body.dump();
            EXPECT_FALSE(body.contains("visitDate")) << body.dump();
        }
        ASSERT_EQ(body["orderDetails"].size(), 1u);
        Json& line = body["orderDetails"][0];
        // The same lines travel under two keys, so a change to one has to reach the other.
        EXPECT_EQ(body["details"], body["orderDetails"]);
        // The expected order is not alphabetical, since usedById precedes bodySite, so this check
        // also relies on Json keeping its keys in insertion order.
        std::vector<std::string> keys;
        for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
        // Guards the begin() + 9 below against running past the end. More keys may follow the
        // nine; primary is one of them.
        ASSERT_GE(keys.size(), 9u) << line.dump();
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 9),
                  (std::vector<std::string>{"usedById", "bodySite", "isDisposed", "witness", "sideEffect", "usedDate",
                                            "productUsageId", "practitionerId", "serviceId"}));
        EXPECT_EQ(line["usedById"], "pr1");
        EXPECT_EQ(line["bodySite"], "arm");
        EXPECT_EQ(line["isDisposed"], false);
        EXPECT_EQ(line["witness"], "n1");
        EXPECT_EQ(line["sideEffect"], true);
        EXPECT_EQ(line["usedDate"], "2024-03-10T09:30:00.000");
        EXPECT_EQ(line["productUsageId"], "u1");
        EXPECT_EQ(line["practitionerId"], "pr1");
        EXPECT_EQ(line["serviceId"], "s-u1");
        EXPECT_EQ(line["primary"], false);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->toBool());
        ASSERT_FALSE(toasts.entries.empty());
        EXPECT_EQ(toasts.entries.back().kind, QStringLiteral("success"));
        EXPECT_EQ(toasts.entries.back().description, translate("Successfully"));
    }
}

TEST_F(EmrMedicationDetailsDialogTest, AFailedGivenShowsTheServersMessageOrItsFallbackAndStaysOpen) {
    const struct {
        // The first reply carries a message that must be shown as it is; the second has none, so
        // the dialog's own text takes its place.
        const char* body;
        QString shown;
    } cases[] = {{R"({"message":"Out of stock"})", "Out of stock"}, {"{}", "Error occurred"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Popups pile up across passes, and the count of two below holds only from an empty list.
        popups.shown.clear();
        stub->on("POST", HIS_LOCAL::kOrderDetailMany, StubReply::json(c.body, 400));
        EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
        popups.answers = {true};
        press(dialog, 0, 0);
        // Entry 0 is the dispense question answered with yes; the error comes after it as entry 1.
        ASSERT_EQ(popups.shown.size(), 2u);
        EXPECT_EQ(popups.shown[1].kind, "error");
        EXPECT_EQ(popups.shown[1].text, c.shown);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isBusy());
        // A failure keeps the dialog open, so it has to be left by hand before the next pass opens
        // another.
        dialog->leave();
        test::settle();
    }
}

TEST_F(EmrMedicationDetailsDialogTest, ASkipWithANotePutsTheStatusAndTheNote) {
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
    // The action cannot end until the note is answered, so the answer goes between the click and
    // the wait, with the spy already listening.
    QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
    QTest::mouseClick(dialog->tiles()[0]->buttons()[1], Qt::LeftButton);
    test::answerNoteDialog(QStringLiteral("Asleep"));
    ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 5000));
    const auto sent = stub->requestsTo("PUT", "/ipd/product-usage/u1");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so any key beyond status and note would fail the test.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"status":"SKIPPED","note":"Asleep"})"));
    // Nothing settles the event loop after the wait, so the answer and the toast must be in place
    // by the time the wait returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->toBool());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, translate("Successfully"));
}

TEST_F(EmrMedicationDetailsDialogTest, AClosedOrEmptyNoteSendsNothing) {
    // An optional without a value closes the note dialog, while one holding an empty QString
    // answers it with no text. The second still tests as true, which is why the trace below calls
    // it "empty".
    for (const std::optional<QString>& note : {std::optional<QString>(), std::optional<QString>(QString())}) {
        SCOPED_TRACE(note ? "empty" : "closed");
        EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
        QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
        QTest::mouseClick(dialog->tiles()[0]->buttons()[2], Qt::LeftButton);
        test::answerNoteDialog(note);
        // Giving up on the note still has to emit actionEnded; otherwise this wait would run out
        // after 5000 ms.
        ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 5000));
        EXPECT_TRUE(stub->requestsTo("PUT", "/ipd/product-usage/u1").empty());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->busyIndicator()->isVisible());
        dialog->leave();
        test::settle();
    }
}

// With no message in the reply this path shows an empty text, unlike a failed given, which falls
// back to "Error occurred".
TEST_F(EmrMedicationDetailsDialogTest, ARefusedSkipWithoutMessageShowsTheEmptyText) {
    stub->on("PUT", "/ipd/product-usage/u1", StubReply::json("{}", 400));
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
    QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
    QTest::mouseClick(dialog->tiles()[0]->buttons()[2], Qt::LeftButton);
    test::answerNoteDialog(QStringLiteral("Refuses"));
    ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 5000));
    const auto sent = stub->requestsTo("PUT", "/ipd/product-usage/u1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body)["status"], "REFUSED");
    // Refusing asks for a note and not for a confirmation, so the error is the only popup and sits
    // at index 0.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QString());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EmrMedicationDetailsDialogTest, ASecondPressDuringARequestSendsNothing) {
    // The reply never comes, which holds the dialog in its busy state for the rest of the test.
    stub->on("POST", HIS_LOCAL::kOrderDetailMany, StubReply::hangs());
    const ProductUsage first = HIS_LOCAL::usage("u1", "2024-03-10T08:00:00");
    EmrMedicationDetailsDialog* dialog = open({first, HIS_LOCAL::usage("u2", "2024-03-10T09:00:00")});
    // Two answers are loaded so that a wrongly raised second question would be accepted and lead
    // to a second POST, which the count at the end would catch.
    popups.answers = {true, true};
    QTest::mouseClick(dialog->tiles()[0]->buttons()[0], Qt::LeftButton);
    // Waits for the request and not for actionEnded, because the action cannot end while the reply
    // hangs.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kOrderDetailMany).size() == 1u; }, 5000));
    for (MedicationListTile* tile : dialog->tiles())
        for (ColoredBtn* button : tile->buttons()) EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(dialog->printButton()->isEnabled());
    EXPECT_TRUE(dialog->busyIndicator()->isVisible());
    // A disabled button swallows this click, so it proves only the button state. The direct calls
    // after it bypass the buttons and check that the methods themselves refuse to start while a
    // request is running.
    QTest::mouseClick(dialog->tiles()[1]->buttons()[0], Qt::LeftButton);
    (void)dialog->given(first);
    (void)dialog->showNoteInput(first, QStringLiteral("skipped"));
    test::settle();
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kOrderDetailMany).size(), 1u);
    EXPECT_EQ(popups.shown.size(), 1u);
}

TEST_F(EmrMedicationDetailsDialogTest, WithoutASignedInPractitionerGivenAndPrintSendNothing) {
    // Replaces the user from SetUp before the dialog is opened; practitionerId is the part left
    // out.
    prefs().setLoggedInUser(Json{{"exp", 4102444800}});
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00")});
    press(dialog, 0, 0);
    // Created after the first press has finished, so it counts only the end of the print action.
    QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 5000));
    // One error for each action. The given button stops before its question, as no confirmation
    // appears among the popups.
    ASSERT_EQ(popups.shown.size(), 2u);
    for (const auto& shown : popups.shown) {
        EXPECT_EQ(shown.kind, "error");
        EXPECT_EQ(shown.text, QStringLiteral("User not logged in"));
    }
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kOrderDetailMany).empty());
}

TEST_F(EmrMedicationDetailsDialogTest, PrintGivesOneLabelPageAUsageInTimeOrder) {
    QTemporaryDir jobs;
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    // The service is installed for the whole process, so it has to be taken out again before the
    // test ends.
    print::installPrintService(folder);
    // Passed as 20:00, 08:00, 12:00 and expected on the pages as 08:00, 12:00, 20:00. The three
    // statuses differ, so printing covers more than the ACTIVE usages.
    EmrMedicationDetailsDialog* dialog = open({HIS_LOCAL::usage("u3", "2024-03-10T20:00:00", "GIVEN", "Амоксициллин"),
                                               HIS_LOCAL::usage("u1", "2024-03-10T08:00:00", "ACTIVE", "Парацетамол"),
                                               HIS_LOCAL::usage("u2", "2024-03-10T12:00:00", "REFUSED", "Ибупрофен")});
    QSignalSpy ended(dialog, &EmrMedicationDetailsDialog::actionEnded);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return ended.count() > 0; }, 10000));
    // Done before the assertions below, since a failing one returns at once and would leave later
    // tests with a service whose folder is deleted along with jobs.
    print::installPrintService(nullptr);
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    ASSERT_EQ(pdf.pages(), 3);
    const char* names[] = {"Парацетамол", "Ибупрофен", "Амоксициллин"};
    // Pages count from 1 and the array from 0, hence names[page - 1].
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.text(page).contains(QString::fromUtf8(names[page - 1]))) << pdf.text(page).toStdString();
    }
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EmrMedicationDetailsDialogTest, TheRegisteredDialogReadsTheUsagesItIsGiven) {
    DialogRegistry dialogs(window_.get());
    registerMedicationDetailsDialog(dialogs);
    Json arguments = Json::object();
    // The second element is not an object and must be dropped without harming the first, so one
    // tile is expected from two entries.
    arguments["productUsages"] = Json::array({HIS_LOCAL::usage("u1", "2024-03-10T08:00:00").toJson(), Json("not a usage")});
    // Null stands for an absent visit and patient, and the dialog must open all the same.
    arguments["visitId"] = Json();
    arguments["patient"] = Json();
    (void)dialogs.open(orders_dialogs::kMedicationDetails.dialogName(), arguments);
    test::settle();
    EmrMedicationDetailsDialog* shown = nullptr;
    // The registry creates the dialog itself and the test gets no pointer to it, so the visible
    // instance is looked up among the application's widgets.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<EmrMedicationDetailsDialog*>(w); d && d->isVisible()) shown = d;
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->tiles().size(), 1u);
    EXPECT_EQ(shown->headings().front()->text(), QStringLiteral("08:00 AM"));
}

} // namespace
