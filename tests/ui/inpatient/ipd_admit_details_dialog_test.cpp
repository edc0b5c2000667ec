// The admit-to-bed dialog on the stub: the read-only patient of a queued request, the refusals
// through the real forms, one request per press, a failed save that keeps the dialog, the
// intensive-care variant without LOS, the band print, and the opener by name from the bed board.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCoroTask>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/base/clock.h"
#include "core/base/value_label_items.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_admit_details_state.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "ui/common/print/print_service.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/inpatient_screens.h"
#include "ui/inpatient/ipd_admit_details_dialog.h"

namespace ipd_admit_details_dialog_test {

using his::Json;
using his::test::StubReply;

// Opens the admit dialog over a window, fills its two forms, presses Save and checks three
// outcomes: the error or success toast, the body posted to this path, and the answer the dialog
// settles with. Most tests start from a queued request, which fixes the patient and leaves room,
// bed and doctor to be chosen. The last one starts from a bed by the dialog's registered name,
// which fixes the room and bed and leaves the request to be chosen. The clock stands still, so the
// expected dates can be written out.
constexpr const char* kComplete = "/main/visit/complete";

// One request serves both ways in: as the dialog's input, and, turned back into JSON, as the
// suggestion picked in the bed board test. Its ids and names are what the later checks look for.
his::AdmissionQueue queued() {
    return his::AdmissionQueue::fromJson(Json::parse(R"({"id":"aq-1","patientId":"pat-1","organizationId":"ward-org",
        "status":"REQUESTED","voided":false,"threeA":"Халуурсан",
        "location":{"id":"loc-ward-1","name":"Дотрын тасаг"},"requested":{"id":"pr-1","firstName":"Сарнай"},
        "patient":{"id":"pat-1","firstName":"Болд","lastName":"Бат","nationalityId":"УБ99010112"}})"));
}

class IPDAdmitDetailsDialogTest : public his::test::DialogWindowFixture {
protected:
    // Must stay above the clock: members are built in the order they are declared, and the clock's
    // local time is read in this zone.
    his::test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Five minutes before local midnight, so a date worked out from a slightly later time would
    // fall on the 11th and fail the checks.
    his::ScopedClock clock{his::DateTime::local(2026, 3, 10, 23, 55)};
    his::test::RecordingNotifier toasts;
    std::unique_ptr<his::AppProviders> providers;
    // Empty both before the dialog settles and when it settles without an answer; the settled flag
    // tells the two apart.
    std::optional<QVariant> result;
    bool settled = false;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        // The practitioner id of the logged-in user comes back as requestedBy in the posted line.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "pr-7"}});
        stub->on("GET", "/solr/ICDALL/select", StubReply::json("{}"));
        // The providers are made current before a test can open a dialog.
        providers = std::make_unique<his::AppProviders>();
        providers->makeCurrent();
        showWindow(QSize(1280, 800));
    }
    // The providers go last, so that they still exist while the base class takes down what it
    // holds.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        providers.reset();
    }

    // Shows the dialog and returns at once instead of waiting for its answer, so the test can work
    // the forms while it is open. The outcome is left in settled and result.
    his::IPDAdmitDetailsDialog* open(his::IPDAdmitDetailsInputs inputs) {
        auto* dialog = new his::IPDAdmitDetailsDialog(window_.get(), std::move(inputs));
        // Connected before the dialog is shown, so that no early answer is lost. The dialog is
        // also the connection's context, which ends the connection when the dialog is destroyed.
        QObject::connect(dialog, &his::ModalSurface::settled, dialog, [this](const QVariant& answer, bool answered) {
            settled = true;
            result = answered ? std::optional<QVariant>(answer) : std::nullopt;
        });
        (void)his::showModal(dialog);
        his::test::settle();
        return dialog;
    }
    // The base type picks the variant: the default has the length of stay field, "ICU" does not.
    his::IPDAdmitDetailsDialog* openQueued(std::string baseType = "IPD") {
        his::IPDAdmitDetailsInputs inputs;
        inputs.ipdQueue = queued();
        inputs.baseType = std::move(baseType);
        return open(std::move(inputs));
    }
    // Picks a suggestion the way the field does.
    static void pick(his::AppForm* form, const std::string& key, std::optional<std::string> objectKey, const char* label,
                     const char* record) {
        // Sets the choice on the form's state, so no suggestion search has to be stubbed. With an
        // object key the record's other fields become readable under that name: a request picked
        // under ipdQueue also fills ipdQueue.location.name.
        form->state().chooseSuggestion(key, objectKey, his::AutocompleteItem{QString::fromUtf8(label), QString::fromUtf8(record)});
        his::test::settle();
    }
    // The record carries two ids. The posted line takes locationId, room-7, and not the record's
    // own id, ls-1.
    static void pickRoom(his::AppForm* form) {
        pick(form, "locationService.location.name", "locationService", "Өрөө 7",
             R"({"id":"ls-1","locationId":"room-7","serviceId":"svc-bed","specialityId":"sp-3","location":{"name":"Өрөө 7"}})");
    }
    static void pickBedAndDoctor(his::AppForm* form) {
        pick(form, "bed.code", "bed", "Энгийн - 7-2", R"({"id":"bed-2","code":"7-2"})");
        pick(form, "practitionerId", std::nullopt, "Д. Дорж", R"({"id":"doc-9","firstName":"Дорж"})");
    }
    // Uses real key presses, so the input's own handling is tested too. The field must exist, so
    // this cannot be called on the intensive care variant. A failed ASSERT leaves this helper but
    // not the test that called it.
    static void typeLos(his::AppForm* form, const char* days) {
        auto* input = form->cell("los")->findChild<QLineEdit*>();
        ASSERT_NE(input, nullptr);
        input->setFocus();
        QTest::keyClicks(input, QString::fromLatin1(days));
        his::test::settle();
    }
    // The first settle lets the click run as far as sending its request, and the second lets the
    // dialog act on the reply. Refused saves go through here too, where no request is sent.
    void pressSave(his::IPDAdmitDetailsDialog* dialog) {
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        his::test::settle();
        ASSERT_TRUE(waitForReplies());
        his::test::settle();
    }
    // Counts over the whole test, not since the last press.
    std::size_t sent() const { return stub->requestsTo("POST", kComplete).size(); }
    // Searches from the newest toast back, skipping other kinds, and joins the description and
    // messages with bars. An error without messages therefore ends in a bar, as in "Please select
    // a room|"; an empty string means there was no error.
    QString lastError() const {
        for (auto it = toasts.entries.rbegin(); it != toasts.entries.rend(); ++it)
            if (it->kind == "error") return it->description + QLatin1Char('|') + it->messages.join(QLatin1Char('|'));
        return {};
    }
};

TEST_F(IPDAdmitDetailsDialogTest, FromTheQueueThePatientIsReadOnlyAndSaveAdmitsToTheChosenBed) {
    his::IPDAdmitDetailsDialog* dialog = openQueued();
    EXPECT_EQ(dialog->title(), QStringLiteral("Admit"));
    QWidget* name = dialog->patientForm()->cell("ipdQueue.patient.fullName");
    ASSERT_NE(name, nullptr);
    auto* nameInput = name->findChild<QLineEdit*>();
    ASSERT_NE(nameInput, nullptr);
    EXPECT_EQ(nameInput->text(), QString::fromUtf8("Болд Бат"));
    // Either way of blocking edits will do: the field may be disabled or read-only.
    EXPECT_FALSE(nameInput->isEnabled() && !nameInput->isReadOnly());
    EXPECT_EQ(dialog->patientForm()->cell("ipdQueue.location.name")->findChild<QLineEdit*>()->text(),
              QString::fromUtf8("Дотрын тасаг"));
    EXPECT_EQ(dialog->patientForm()->cell("ipdQueue.threeA")->findChild<QLineEdit*>()->text(), QString::fromUtf8("Халуурсан"));
    ASSERT_NE(dialog->detailsForm()->cell("los"), nullptr);

    // Without a room nothing is sent.
    pressSave(dialog);
    EXPECT_EQ(lastError(), QStringLiteral("Please select a room|"));
    EXPECT_EQ(sent(), 0u);

    // Registered after the refused press, which had to get by without a reply for this path.
    stub->on("POST", kComplete, StubReply::json(R"({"id":"vis-1"})"));
    pickRoom(dialog->detailsForm());
    pickBedAndDoctor(dialog->detailsForm());
    typeLos(dialog->detailsForm(), "3");
    pressSave(dialog);
    ASSERT_EQ(sent(), 1u);
    const Json body = Json::parse(stub->requestsTo("POST", kComplete).front().body);
    EXPECT_EQ(body["patientId"], "pat-1");
    // The same lines are sent under both names, so a change to one must reach the other.
    EXPECT_EQ(body["details"], body["orderDetails"]);
    // What the fields picked and typed reached the line (the state's tests cover the rest).
    const Json& line = body["orderDetails"][0];
    // The ids come from the picked records, requestedBy from the logged-in user, and the dates
    // from the fixed clock: 10 March plus the 3 days typed gives 13 March.
    for (const auto& [key, value] : {std::pair{"locationId", "room-7"}, {"bedId", "bed-2"}, {"practitionerId", "doc-9"},
                                     {"requestedBy", "pr-7"}, {"admissionDate", "2026-03-10"},
                                     {"dischargeDate", "2026-03-13"}})
        EXPECT_EQ(line[key], value) << key;
    // A successful save closes the dialog with the answer true, which may come after the reply has
    // been handled.
    ASSERT_TRUE(his::test::waitFor([&] { return settled; }, 3000));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, his::translate("Successfully"));
}

// Each missing field shows its message through the forms and sends nothing.
TEST_F(IPDAdmitDetailsDialogTest, RefusesWhatTheFormsMarkRequired) {
    // The flags say which picks are made, so each case leaves out one part of the form. The
    // message is matched as a piece of the error, because the full text may name several fields.
    const struct {
        const char* name;
        bool room, bedAndDoctor;
        const char* los;
        const char* message;
    } cases[] = {
        {"no room", false, true, "2", "Please select a room"},
        {"no bed or doctor", true, false, "2", "Bed is required"},
        {"empty LOS", true, true, "", "Length of stay (days)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so an old error would otherwise satisfy the next case.
        toasts.entries.clear();
        his::IPDAdmitDetailsDialog* dialog = openQueued();
        if (c.room) pickRoom(dialog->detailsForm());
        if (c.bedAndDoctor) pickBedAndDoctor(dialog->detailsForm());
        // An empty string means the field is left untouched.
        if (*c.los) typeLos(dialog->detailsForm(), c.los);
        pressSave(dialog);
        EXPECT_TRUE(lastError().contains(QString::fromUtf8(c.message))) << lastError().toStdString();
        // Bed and doctor are missing together, and one error has to name both.
        if (!c.bedAndDoctor) {
            EXPECT_TRUE(lastError().contains(QStringLiteral("Doctor"))) << lastError().toStdString();
        }
        EXPECT_EQ(sent(), 0u);
        EXPECT_TRUE(dialog->isVisible());
        // Closes the dialog so that the next case opens over a clear window.
        dialog->leave();
        his::test::settle();
    }
}

TEST_F(IPDAdmitDetailsDialogTest, AFailedSaveKeepsTheDialogAndASecondPressWhileSendingSendsNothing) {
    his::IPDAdmitDetailsDialog* dialog = openQueued();
    pickRoom(dialog->detailsForm());
    pickBedAndDoctor(dialog->detailsForm());
    typeLos(dialog->detailsForm(), "2");
    // The message in the body of the 400 reply is what the user must see in the toast.
    stub->on("POST", kComplete, StubReply::json(R"({"message":"Ор завгүй"})", 400));
    // There is no settle between the presses, so the later ones arrive while the first save is
    // still running. Three attempts must give one request.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    (void)QCoro::waitFor(dialog->state().save());  // a third, programmatic press while the first runs
    his::test::settle();
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(lastError(), QString::fromUtf8("Ор завгүй|"));
    EXPECT_TRUE(dialog->isVisible());
    // A failed save must not settle the dialog, or its caller would take the admission as
    // finished.
    EXPECT_FALSE(settled);
    // The choices survive the failure, so the user can press Save again. The value read here is
    // the record's id, although the field displays the label.
    EXPECT_EQ(dialog->detailsForm()->values().read("bed.code")->json(), "bed-2");
}

TEST_F(IPDAdmitDetailsDialogTest, IntensiveCareHasNoLosAndIsDischargedOnTheStartDay) {
    his::IPDAdmitDetailsDialog* dialog = openQueued("ICU");
    // cell() gives null for a field the form does not have.
    EXPECT_EQ(dialog->detailsForm()->cell("los"), nullptr);
    stub->on("POST", kComplete, StubReply::json("{}"));
    pickRoom(dialog->detailsForm());
    pickBedAndDoctor(dialog->detailsForm());
    pressSave(dialog);
    ASSERT_EQ(sent(), 1u);
    const Json line = Json::parse(stub->requestsTo("POST", kComplete).front().body)["orderDetails"][0];
    // With no length of stay to add, the discharge date equals the start date.
    EXPECT_EQ(line["dischargeDate"], "2026-03-10");
    EXPECT_EQ(line["startDate"], "2026-03-10");
}

TEST_F(IPDAdmitDetailsDialogTest, PrintGivesTheBandWithNameRegisterNumberAndDate) {
    QTemporaryDir jobs;
    // Shared with the print code, so the test can still ask which files were written. The
    // temporary folder is declared first and so outlives the service.
    auto folder = std::make_shared<his::print::FolderPrintService>(jobs.path());
    his::print::installPrintService(folder);
    his::IPDAdmitDetailsDialog* dialog = openQueued();
    (void)QCoro::waitFor(dialog->print());
    // Taken out before the first check that could end the test early, so that later tests do not
    // print into this folder.
    his::print::installPrintService(nullptr);
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const his::test::PdfFile pdf(file.readAll());
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    // The name and register number come from the patient, the date from the fixed clock and the
    // ward from the request.
    for (const char* words : {"Болд Бат", "УБ99010112", "2026-03-10", "Дотрын тасаг"})
        EXPECT_TRUE(his::test::holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(IPDAdmitDetailsDialogTest, FromTheBedBoardByNameTheRoomAndBedAreFixedAndARequestIsPicked) {
    // Registers the openers by name, as a caller that knows only the name and JSON arguments
    // needs.
    his::registerInpatientDialogs(his::DialogRegistry::instance());
    ASSERT_TRUE(his::DialogRegistry::instance().has(his::inpatient_dialogs::kAdmitDetails));
    const Json arguments = Json::parse(R"({"baseType":"IPD","bed":{"id":"bed-2","code":"7-2"},
        "locationService":{"id":"ls-1","locationId":"room-7","serviceId":"svc-bed","specialityId":"sp-3",
                           "location":{"id":"room-7","name":"Өрөө 7"}},"queueLocationId":"loc-ward-1"})");
    (void)his::DialogRegistry::instance().openOver(window_.get(), his::inpatient_dialogs::kAdmitDetails, arguments);
    his::test::settle();
    // The opener's return value is dropped, so the dialog is looked up among the window's
    // children.
    his::IPDAdmitDetailsDialog* dialog = window_->findChild<his::IPDAdmitDetailsDialog*>();
    ASSERT_NE(dialog, nullptr);
    QWidget* bed = dialog->detailsForm()->cell("bed.code");
    EXPECT_EQ(bed->findChild<QLineEdit*>()->text(), QStringLiteral("7-2"));
    // The bed was chosen on the board, so it is shown but cannot be changed here.
    EXPECT_FALSE(bed->findChild<QLineEdit*>()->isEnabled());
    EXPECT_EQ(dialog->detailsForm()->cell("locationService.location.name")->findChild<QLineEdit*>()->text(),
              QString::fromUtf8("Өрөө 7"));

    pick(dialog->detailsForm(), "practitionerId", std::nullopt, "Д. Дорж", R"({"id":"doc-9"})");
    typeLos(dialog->detailsForm(), "1");
    pressSave(dialog);
    // The details form is complete by now, so what stops the save is the missing patient.
    EXPECT_EQ(lastError(), QStringLiteral("Please select a patient|"));
    ASSERT_NE(dialog->patientForm()->cell("admissionQueueId"), nullptr);

    // The dumped text is a temporary that lives until this whole statement ends, so the pointer is
    // good for the length of the call.
    pick(dialog->patientForm(), "admissionQueueId", std::string("ipdQueue"), "Болд Бат", queued().toJson().dump().c_str());
    EXPECT_EQ(dialog->patientForm()->cell("ipdQueue.location.name")->findChild<QLineEdit*>()->text(),
              QString::fromUtf8("Дотрын тасаг"));
    stub->on("POST", kComplete, StubReply::json("{}"));
    pressSave(dialog);
    ASSERT_EQ(sent(), 1u);
    const Json body = Json::parse(stub->requestsTo("POST", kComplete).front().body);
    // The patient and the queue id come from the picked request, while the bed and room still come
    // from the opening arguments.
    EXPECT_EQ(body["patientId"], "pat-1");
    EXPECT_EQ(body["orderDetails"][0]["admissionQueueId"], "aq-1");
    EXPECT_EQ(body["orderDetails"][0]["bedId"], "bed-2");
    EXPECT_EQ(body["orderDetails"][0]["locationId"], "room-7");
}

} // namespace ipd_admit_details_dialog_test
