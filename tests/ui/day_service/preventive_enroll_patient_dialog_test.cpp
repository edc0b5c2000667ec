// The preventive enrolment dialog driven through its widgets over the loopback stub: the package
// chosen through the two dropdowns, its service rows, the checks of Save and the one request.
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCoroTask>
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/day_service_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/screen_ports.h"
#include "ui/day_service/preventive_enroll_patient_dialog.h"

using his::Json;
using his::test::StubReply;

namespace {
namespace preventive_enroll_ui_test {

// Runs the preventive enrolment dialog in a real window against stubbed replies and checks both
// what it shows and what it posts. The tests that save open the dialog, wait for the package
// types, pick a type and then a package, and set the practitioner through the provider. The task
// returned on opening carries the outcome: true after a successful create, no value when the
// dialog is left. Popups and notes go to recorders held by the fixture.
constexpr const char* kManyPath = "/main/careplan/many";

// The recorders and the clock are members, so they are in place before SetUp() runs and outlast
// the dialogs that a test opens.
class PreventiveEnrollDialogTest : public his::test::DialogWindowFixture {
protected:
    // The searches are stubbed before the window is shown and before any dialog exists, so the
    // first request already finds its reply. The texts are cleared, which lets the tests compare
    // popups with plain keys such as "Please_select_a_practitioner".
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::Translator::instance().clear();
        his::Translator::instance().setLanguage("en");
        stub->on("POST", "/main/service-package-type/search",
                 StubReply::json(R"({"data":[{"id":"t1","voided":false,"name":"Screening"}],"totalCount":1})"));
        // Two packages of different size, two services against one, so the number of rows tells
        // which package is in force.
        stub->on("POST", "/main/service-package/search",
                 StubReply::json(R"({"data":[{"id":"pk1","voided":false,"name":"Adult check-up","services":[)"
                                 R"({"id":"s1","voided":false,"name":"Blood test"},{"id":"s2","voided":false,"name":"ECG"}]},)"
                                 R"({"id":"pk2","voided":false,"name":"Eyes","services":[{"id":"s3","voided":false,"name":"Eye exam"}]}]})"));
        showWindow(QSize(1280, 800));
    }
    // Searches the whole tree below the widget by object name. With the default type it can count
    // rows without knowing their class.
    template <class T = QWidget> static std::vector<T*> all(QWidget* in, const char* name) {
        std::vector<T*> out;
        for (T* w : in->findChildren<T*>(QString::fromLatin1(name))) out.push_back(w);
        return out;
    }
    his::PreventiveEnrollPatientDialog* makeDialog(std::vector<his::Patient> patients) {
        return new his::PreventiveEnrollPatientDialog(window_.get(), std::move(patients));
    }
    // Once the shown dialog has its package types.
    static void typesLoaded(his::PreventiveEnrollPatientDialog* dialog) {
        EXPECT_TRUE(his::test::waitFor([&] { return !dialog->provider().packageTypes().empty(); }, 3000));
        his::test::settle();
    }
    // The packages arrive with a second request made after the type is chosen, so the wait has to
    // stand between the two choices. The name must be one of those stubbed in SetUp().
    void choosePackage(his::PreventiveEnrollPatientDialog* dialog, const char* name) {
        his::test::chooseOption(dialog->packageTypeField(), QStringLiteral("Screening"));
        ASSERT_TRUE(his::test::waitFor([&] { return !dialog->provider().packages().empty(); }, 3000));
        his::test::settle();
        his::test::chooseOption(dialog->packageField(), QString::fromLatin1(name));
    }

    // Counts notes of the kind "success" and passes over other kinds, so an unrelated note does
    // not disturb the check.
    int successes() const {
        int n = 0;
        for (const auto& entry : notes_.entries) n += entry.kind == "success" ? 1 : 0;
        return n;
    }

    his::test::RecordingPopupPort popups_;
    his::test::RecordingNotifier notes_;
    his::ScopedClock clock_{his::DateTime::local(2026, 3, 9, 10, 30)};
};

TEST_F(PreventiveEnrollDialogTest, APackagesServicesBecomeRowsAndSaveEnrolsEveryPatient) {
    stub->on("POST", kManyPath, StubReply::json(R"([{"id":"c1"},{"id":"c2"}])"));
    auto* dialog = makeDialog({his::Patient(std::string("p1")), his::Patient(std::string("p2"))});
    // The task is kept and not awaited yet: the dialog stays open while the test works its
    // widgets, and the result is read at the end.
    auto task = his::showModalBool(dialog);
    typesLoaded(dialog);
    // The body takes 80 percent of the window's width: 1280 * 0.8 = 1024.
    EXPECT_EQ(dialog->bodyWidth(), int(1280 * 0.8));
    EXPECT_EQ(all<his::SimpleProfileCard>(dialog, "preventiveEnrollPatientCard").size(), 2u);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("preventiveEnrollPatientsHeading"))->text(), "Patients (2)");
    // No type is chosen yet, so there is nothing to pick a package from.
    EXPECT_FALSE(dialog->packageField()->dropdownEnabled());
    EXPECT_TRUE(all(dialog, "preventiveEnrollServiceRow").empty());

    choosePackage(dialog, "Eyes");
    choosePackage(dialog, "Adult check-up");  // another package: only its services stay
    EXPECT_TRUE(dialog->packageField()->dropdownEnabled());
    // Taken after the second choice, so these are rows of "Adult check-up": rows[0] is service s1
    // and rows[1] is s2, as the request confirms below.
    const auto rows = all(dialog, "preventiveEnrollServiceRow");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("preventiveEnrollServicesHeading"))->text(), "Services (2)");
    auto* repeat = rows[1]->findChild<his::AppFormField*>(QStringLiteral("preventiveEnrollServiceRepeat"));
    ASSERT_NE(repeat, nullptr);
    QLineEdit* repeatInput = repeat->findChild<QLineEdit*>();
    ASSERT_NE(repeatInput, nullptr);
    // The field's text is selected first so that the typed 3 replaces it and is not added to it.
    repeatInput->selectAll();
    QTest::keyClicks(repeatInput, QStringLiteral("3"));
    auto* frequency = rows[0]->findChild<his::AppDropdown*>(QStringLiteral("preventiveEnrollServiceFrequency"));
    ASSERT_NE(frequency, nullptr);
    frequency->openMenu();
    ASSERT_NE(frequency->menu(), nullptr);
    // The entry is found by the start of its text, since the label may go on after the code; the
    // request below carries the bare "BID".
    for (QAction* action : frequency->menu()->actions())
        if (action->text().startsWith(QStringLiteral("BID"))) action->trigger();
    his::test::settle();

    // Without a practitioner nothing is sent.
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("preventiveEnrollSave")), Qt::LeftButton);
    his::test::settle();
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].text, "Please_select_a_practitioner");
    EXPECT_TRUE(stub->requestsTo("POST", kManyPath).empty());

    // The practitioner is handed to the provider as JSON text, which spares the test the search
    // field. The service rows keep what was entered before the refused Save.
    dialog->provider().onChangePractitioner(QStringLiteral(R"({"id":"dr1","firstName":"Saraa"})"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("preventiveEnrollSave")), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    const auto sent = stub->requestsTo("POST", kManyPath);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // Both patients travel in one request as a list, and the single "patientId" must then be
    // absent.
    EXPECT_EQ(body["patientIds"], Json::parse(R"(["p1","p2"])"));
    EXPECT_FALSE(body.contains("patientId"));
    EXPECT_EQ(body["activities"].size(), 2u);
    // Activities are keyed by service id, so an edit in one row must reach that service alone: the
    // frequency went into s1, the count into s2.
    EXPECT_EQ(body["activities"]["s1"]["frequency"], "BID");
    // Sent as the number 3 and not as the typed text.
    EXPECT_EQ(body["activities"]["s2"]["repeatCount"], 3);
    EXPECT_TRUE(body["activities"]["s2"].contains("locationId"));
    // Checked before waiting on the task, so a dialog that failed to close ends the test here
    // instead of blocking it.
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<bool>(true));
    EXPECT_EQ(successes(), 1);
}

TEST_F(PreventiveEnrollDialogTest, AFailedCreateShowsTheServersMessageAndKeepsTheDialog) {
    // The create is refused with status 400 and a message, which has to reach the user word for
    // word.
    stub->on("POST", kManyPath, StubReply::json(R"({"message":"Already enrolled"})", 400));
    auto* dialog = makeDialog({his::Patient(std::string("p1"))});
    auto task = his::showModalBool(dialog);
    typesLoaded(dialog);
    choosePackage(dialog, "Eyes");
    dialog->provider().onChangePractitioner(QStringLiteral(R"({"id":"dr1"})"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("preventiveEnrollSave")), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_EQ(stub->requestsTo("POST", kManyPath).size(), 1u);
    // A single popup: the check for a practitioner passed, and the server's refusal is reported
    // once.
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "error");
    EXPECT_EQ(popups_.shown[0].text, "Already enrolled");
    // The failure leaves the result open, and the chosen package's row remains, so the user can
    // try again without starting over.
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(all(dialog, "preventiveEnrollServiceRow").size(), 1u);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("preventiveEnrollCancel")), Qt::LeftButton);
    his::test::settle();
    ASSERT_TRUE(task.isReady());
    // Leaving gives no value, which callers can tell apart from the true of a successful save.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
}

TEST_F(PreventiveEnrollDialogTest, OpensByNameWithThePatientsItIsGiven) {
    Json arguments = Json::object();
    // The third entry is a string and not an object; it is dropped and the two patients remain.
    arguments["patients"] = Json::parse(R"([{"id":"p1"},{"id":"p2"},"not a patient"])");
    his::DialogRegistry registry(window_.get());
    // The name has to be registered before openOver() can resolve it.
    his::registerPreventiveEnrollPatientDialog(registry);
    auto task = registry.openOver(window_.get(), his::day_service_dialogs::kPreventiveEnrollPatient, arguments);
    his::PreventiveEnrollPatientDialog* dialog = nullptr;
    // The dialog is polled for, as opening runs as a task. The condition also stores the pointer
    // that the rest of the test uses.
    ASSERT_TRUE(his::test::waitFor(
        [&] { return (dialog = window_->findChild<his::PreventiveEnrollPatientDialog*>()) != nullptr; }, 3000));
    EXPECT_EQ(dialog->provider().patients().size(), 2u);
    dialog->leave();
    his::test::settle();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
}

TEST_F(PreventiveEnrollDialogTest, PictureOfTheDialogWithAPackageChosen) {
    // Installed after SetUp() cleared the texts and before the dialog is built, so the picture
    // shows words and not keys.
    his::test::usePictureTexts();
    his::PersonName first;
    first.firstName = "Saraa";
    first.lastName = "Bat";
    his::PersonName second;
    second.firstName = "Bold";
    second.lastName = "Dorj";
    auto* dialog = makeDialog({his::Patient(std::string("p1"), {first}), his::Patient(std::string("p2"), {second})});
    auto task = his::showModalBool(dialog);
    typesLoaded(dialog);
    choosePackage(dialog, "Adult check-up");
    his::test::settle();
    // The dialog fits the window it opened over.
    EXPECT_LE(dialog->bodyWidth(), 1280);
    EXPECT_EQ(window_->size(), QSize(1280, 800));
    const QImage image = dialog->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The picture is written just when the variable names a folder; otherwise the test stops at
    // rendering. The folder must exist, as QImage::save() does not create it.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(folder + QStringLiteral("/preventive-enrolment.png")));
    }
    // Closes the dialog while its window and the local task still exist.
    dialog->leave();
    his::test::settle();
}

} // namespace preventive_enroll_ui_test
} // namespace
