// The patient profile on screen against the loopback stub: the header and tabs without a
// patient, a save closing the dialog (not a tab) in a dialog and the tab on the route, and the
// appointment history printing the rows on screen.
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/tabs_widget.h"
#include "ui/patient/encounter_table.h"
#include "ui/patient/patient_profile.h"
#include "ui/patient/patient_profile_header.h"
#include "ui/patient/profile_form.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Runs the whole profile page against a stub server that answers the load, the save and the
// appointment search for patient p1. A page built with an id loads the patient and then has a form
// and a save button; with an empty id it shows the header and tabs and sends nothing. Saving sends
// the record with PUT and then closes the tab, or the dialog when the profile was opened in one.
// Tests call waitLoaded before they touch the form, and they change what the page receives by
// registering a new reply for the same address.
constexpr const char* kPatient =
    R"({"id":"p1","patientId":"HN-7","status":"ACTIVE","verified":true,"numberOfFamilies":2,
        "name":[{"firstName":"Батсүх","lastName":"Дорж"}],
        "address":[{"use":"HOME","city":"Улаанбаатар","text":"12-34"}]})";
// Two appointments with different days and departments, the newer first. The history test expects
// both as rows and then looks for these dates and names in the printed page.
constexpr const char* kAppointments =
    R"({"data":[{"id":"a2","status":"BOOKED","appointmentSlot":{"startDateTime":"2024-03-12T09:30:00"},
                 "organization":{"name":"Дотрын кабинет"}},
                {"id":"a1","status":"FINISHED","appointmentSlot":{"startDateTime":"2024-03-05T10:00:00"},
                 "organization":{"name":"Чих хамар хоолой"}}],
        "count":2,"totalPage":1,"totalCount":2})";

} // namespace HIS_LOCAL
} // namespace

// The ports and the notifier are members, so they are in place before a test builds its page and
// remain so until TearDown has closed the window and settled.
class PatientProfileTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The replies must be registered before a page with an id is built, as that page asks for
        // its patient by itself.
        stub->on("GET", "/main/patient/p1", StubReply::json(HIS_LOCAL::kPatient));
        stub->on("PUT", "/main/patient/p1", StubReply::json(HIS_LOCAL::kPatient));
        stub->on("POST", "/appointment/appointment/search", StubReply::json(HIS_LOCAL::kAppointments));
        window.resize(1400, 900);
        window.show();
    }
    void TearDown() override {
        window.close();
        test::settle();
        ServerFixture::TearDown();
    }
    void waitLoaded(PatientProfile& profile) {
        // Both conditions are needed: a patient can still be held while another load is running. A
        // failed ASSERT in this helper leaves only the helper, and the calling test goes on.
        ASSERT_TRUE(his::test::waitFor([&] { return profile.controller().patient().has_value() && !profile.controller().loading(); }));
        test::settle();
    }

    QMainWindow window;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::RecordingNotifier toasts;
};

TEST_F(PatientProfileTest, AnEmptyIdShowsTheHeaderAndSixTabsWithoutARequest) {
    auto* profile = new PatientProfile({});
    window.setCentralWidget(profile);
    test::settle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty());
    ASSERT_NE(profile->header(), nullptr);
    EXPECT_EQ(profile->header()->options().title, translate("Patient_profile"));
    EXPECT_EQ(profile->tabs()->count(), 6);
    EXPECT_EQ(profile->form(), nullptr);
    // Tabs count from zero, so 3 is the fourth one, the appointment history. Opening it without a
    // patient must not start a search.
    profile->tabs()->setCurrentIndex(3);
    auto* history = profile->findChild<EncounterTable*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->patientId(), QString());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", "/appointment/appointment/search").empty());
}

TEST_F(PatientProfileTest, OnTheRouteASaveClosesTheTab) {
    auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
    window.setCentralWidget(profile);
    waitLoaded(*profile);
    ASSERT_NE(profile->form(), nullptr);
    ASSERT_NE(profile->saveButton(), nullptr);
    // The stored patient has verified set to true, so there is nothing to verify and the button is
    // absent. The last test loads an unverified one and expects the button.
    EXPECT_EQ(profile->verifyButton(), nullptr);
    EXPECT_EQ(profile->header()->options().statusLabel, translate("Inactive_patient_profile"));
    // The expected value is one part in 23, about 4.35 percent. The comparison allows a tiny
    // difference because the quotient has no exact binary form.
    EXPECT_NEAR(profile->header()->options().percentage, 100.0 / 23, 1e-9);
    QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return tabs.removed == 1; }));
    // The tab closes as the result of the save, so by now the request has been sent and the list
    // can be read without another wait.
    const auto sent = stub->requestsTo("PUT", "/main/patient/p1");
    ASSERT_EQ(sent.size(), 1u);
    // The 2 is searched for without quotes, so the check also fails if the form turned the number
    // into a string.
    EXPECT_NE(sent[0].body.find("\"numberOfFamilies\":2"), std::string::npos) << sent[0].body;
}

// The page of "/patient-profile/:id" is titled as a patient's profile, not as a registration.
TEST_F(PatientProfileTest, TheProfileIsTitledAsAProfileInBothLanguages) {
    // The titles are written out instead of being fetched with translate(), so a wrong entry in a
    // language's texts is noticed too.
    const struct {
        const char* language;
        const char* title;
    } cases[] = {{"en", "Patient profile"}, {"mn", "Өвчтөний хувийн хуудас"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the page is built, so its title is taken from that language.
        // It is shared by the process, which is why English is set again after the loop.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
        // The main window owns its central widget, so the page from the previous round is disposed
        // of here.
        window.setCentralWidget(profile);
        waitLoaded(*profile);
        ASSERT_NE(profile->header(), nullptr);
        EXPECT_EQ(profile->header()->options().title, QString::fromUtf8(c.title));
        EXPECT_NE(profile->header()->options().title, translate("Patient_registration"));
    }
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(PatientProfileTest, InADialogASaveClosesTheDialogAndNoTab) {
    std::vector<Patient> saved;
    PatientProfile::Options options;
    options.id = QStringLiteral("p1");
    // Opens the profile ready for editing, so the save button can be expected without a click on
    // an edit button.
    options.startEditing = true;
    options.onProfileSaved = [&](const Patient& patient) { saved.push_back(patient); };
    // The dialog's answer comes through this task, so the test keeps it, works the dialog
    // meanwhile, and waits for the answer only after clicking save.
    auto task = PatientProfileDialog::open(&window, options);
    PatientProfileDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = window.findChild<PatientProfileDialog*>()) != nullptr; }));
    PatientProfile* profile = dialog->profile();
    waitLoaded(*profile);
    EXPECT_TRUE(profile->provider().inDialog());
    EXPECT_TRUE(profile->header()->opensFormInDialog());
    EXPECT_TRUE(profile->controller().editing());
    // The button is waited for, because the form it belongs to can appear a little after the
    // patient has loaded.
    ASSERT_TRUE(his::test::waitFor([&] { return profile->saveButton() != nullptr; }));
    QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
    // Runs the event loop until the dialog has closed, and then yields the saved patient. The
    // callback must have run exactly once, and the tab port must have seen nothing.
    const std::optional<Patient> answer = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, std::string("p1"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(tabs.removed, 0);
}

TEST_F(PatientProfileTest, TheAppointmentHistoryShowsAndPrintsTheHoldersRows) {
    QTemporaryDir jobs;
    // Print jobs become files in a temporary folder, which the test can count and read. The folder
    // is declared first, so it outlives this local handle to the service.
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
    window.setCentralWidget(profile);
    waitLoaded(*profile);
    profile->tabs()->setCurrentIndex(3);
    auto* history = profile->findChild<EncounterTable*>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return history->table()->model().rowCount() == 2; }));
    EXPECT_EQ(history->patientId(), QStringLiteral("p1"));
    EXPECT_EQ(EncounterTable::tableMeta()->tableKey, std::string("patient_encounter_table"));
    // Showing the tab must cost exactly one search.
    EXPECT_EQ(stub->requestsTo("POST", "/appointment/appointment/search").size(), 1u);

    QTest::mouseClick(history->sendLinkButton(), Qt::LeftButton);
    test::settle();
    // Sending the link must not start a print job, which is checked before the print button is
    // used so that the two cannot be confused.
    EXPECT_EQ(folder->jobsSeen(), 0);

    // From here on the patient can no longer be loaded. The print must still work, which shows
    // that it uses the data the page already holds.
    stub->on("GET", "/main/patient/p1", StubReply::json(R"({"message":"gone"})", 404));
    QTest::mouseClick(history->printButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return folder->written().size() == 1; }));
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the text of the first page. The dates are printed in words, so the stored
    // 2024-03-12T09:30:00 has to appear as "12 March 2024".
    const QString text = test::PdfFile(file.readAll()).text(1);
    for (const char* words : {"Appointment list", "12 March 2024", "Дотрын кабинет", "05 March 2024", "Чих хамар хоолой"})
        EXPECT_TRUE(test::holds(text, QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    // The print service is installed for the whole process, so it is taken out again before the
    // temporary folder goes away.
    print::installPrintService(nullptr);
}

TEST_F(PatientProfileTest, TheFormShowsTheStoredNamesPhoneAndMaritalStateAndASaveKeepsThem) {
    // Replaces the fixture's patient. The mobile number is second in the list, so a form that
    // simply took the first contact would show 70112233 instead of the expected 99112233.
    stub->on("GET", "/main/patient/p1", StubReply::json(
        R"({"id":"p1","status":"ACTIVE","maritalStatus":"Married",
            "name":[{"firstName":"Сараа","lastName":"Дорж","familyName":"Боржигин"}],
            "contact":[{"use":"Гэрийн утас","phone":"70112233"},{"use":"Гар утас","phone":"99112233"}]})"));
    auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
    window.setCentralWidget(profile);
    waitLoaded(*profile);
    ASSERT_NE(profile->form(), nullptr);
    AppForm* form = profile->form()->form();
    // Reads what a cell shows, whichever input it has: an autocomplete is asked first, then a
    // plain line edit. A missing part gives a marker such as "<no cell>", so a failed comparison
    // tells which step found nothing.
    const auto shown = [form](const std::string& key) -> QString {
        QWidget* cell = form->cell(key);
        if (!cell) return QStringLiteral("<no cell>");
        if (auto* search = cell->findChild<AppAutoCompleteAsync*>()) return search->text();
        auto* field = cell->findChild<AppFormField*>();
        auto* line = field ? qobject_cast<QLineEdit*>(field->editor()->input()) : nullptr;
        return line ? line->text() : QStringLiteral("<no line>");
    };
    // The form's key for the marital state is "marriage", not the record's "maritalStatus", and
    // the cell shows the translated word.
    const std::vector<std::pair<std::string, QString>> expected = {
        {"lastName", QStringLiteral("Дорж")},       {"firstName", QStringLiteral("Сараа")},
        {"familyName", QStringLiteral("Боржигин")}, {"phoneNumber", QStringLiteral("99112233")},
        {"marriage", translate("Married")},
    };
    for (const auto& [key, text] : expected) EXPECT_EQ(shown(key), text) << key;

    QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("PUT", "/main/patient/p1").empty(); }));
    const Json body = parseJsonOrThrow(stub->requestsTo("PUT", "/main/patient/p1")[0].body);
    // The sizes are asserted before the entries are read by index. They also show that saving
    // changed the entries in place and added no second name or third contact.
    ASSERT_EQ(body["name"].size(), 1u);
    EXPECT_EQ(body["name"][0]["firstName"], "Сараа");
    EXPECT_EQ(body["name"][0]["lastName"], "Дорж");
    EXPECT_EQ(body["name"][0]["familyName"], "Боржигин");
    EXPECT_EQ(body["maritalStatus"], "Married");
    ASSERT_EQ(body["contact"].size(), 2u);
    EXPECT_EQ(body["contact"][0]["phone"], "70112233");
    // Both phones must come back in their old order, although the form shows just one of them.
    EXPECT_EQ(body["contact"][1]["phone"], "99112233");
}

TEST_F(PatientProfileTest, AnEmptyIdAfterALoadedPatientShowsNoPatient) {
    auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
    window.setCentralWidget(profile);
    waitLoaded(*profile);
    ASSERT_NE(profile->form(), nullptr);
    // Forgets the requests of the first load, so the empty list below speaks only for the change
    // to an empty id.
    stub->clearRequests();

    // The same page is reused here, so the patient, the form and the history have to be emptied
    // and not merely never filled.
    profile->setPatientId(QString());
    test::settle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_FALSE(profile->controller().patient());
    EXPECT_FALSE(profile->controller().loading());
    EXPECT_EQ(profile->form(), nullptr);
    // The header is fetched again after the change, and its options must no longer carry the
    // earlier patient.
    ASSERT_NE(profile->header(), nullptr);
    EXPECT_FALSE(profile->header()->options().patient);
    profile->tabs()->setCurrentIndex(3);
    auto* history = profile->findChild<EncounterTable*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->patientId(), QString());
}

// The loaded profile over the shipped English texts; with HIS_SNAPSHOT_DIR set (scripts/snapshot)
// it is saved as a picture there.
TEST_F(PatientProfileTest, APictureOfALoadedProfile) {
    // The texts are switched before the page is built, so its labels are taken from the shipped
    // ones.
    test::usePictureTexts();
    // A fuller record than the fixture's, so that the picture shows a form with most fields
    // filled. With verified set to false the verify button has to appear as well.
    stub->on("GET", "/main/patient/p1", StubReply::json(
        R"({"id":"p1","patientId":"PT-0042","code":"C-12","status":"ACTIVE","verified":false,"patientClass":"VIP",
            "nationalityId":"УБ99010112","gender":"FEMALE","birthDate":"1999-01-01","nationality":"Монгол",
            "ethnicity":"Халх","maritalStatus":"Гэрлэсэн","work":"Эмнэлэг","job":"Сувилагч","numberOfFamilies":4,
            "dateChanged":"2025-06-07T08:09:00",
            "name":[{"firstName":"Сараа","lastName":"Дорж","familyName":"Боржигин"}],
            "email":[{"use":"Personal","email":"saraa@example.mn"}],
            "contact":[{"use":"Гар утас","phone":"99112233"}],
            "address":[{"use":"HOME","state":"Монгол","city":"Улаанбаатар","district":"Сүхбаатар","khoroo":"1-р хороо",
                        "text":"12-р байр, 34 тоот"}]})"));
    auto* profile = new PatientProfile({.id = QStringLiteral("p1")});
    window.setCentralWidget(profile);
    // The window gets its final size before the waiting starts, so the layout has settled at that
    // size when the picture is taken.
    window.resize(1500, 1000);
    waitLoaded(*profile);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_NE(profile->verifyButton(), nullptr);
    // Without the variable the test still checks that the full record loads and the verify button
    // is there.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) window.grab().save(dir + QStringLiteral("/patient-profile.png"));
}

} // namespace his
