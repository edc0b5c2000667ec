// The donor list on the stub: its columns and row menu, the hand-over of patients from another
// screen into the result dialog and its Save, the new-patient popup when everyone is a donor, the
// deletion with an empty reason, the details and the examination form.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_donor_list_screen.h"
#include "ui/blood_bank/donor_details_dialog.h"
#include "ui/blood_bank/donor_examination_dialog.h"
#include "ui/blood_bank/patient_search_result_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/patient/patient_screens.h"

namespace blood_donor_list_screen_test {

using his::test::RecordedRequest;
using his::test::StubReply;

// Runs the donor list against a stub server whose search address answers two questions: the list
// itself, asked without a filter, and whether a given patient is a donor, asked with one. Patients
// come in through the app provider; the screen takes them while its route is current, checks them
// and offers those who are not donors in a dialog, from which Save posts a new donor and loads the
// list again. SetUp changes settings shared by the whole process, such as the default route, the
// button pause and the dialog registry, and TearDown puts them back. The helpers created and
// listLoads read the outcome from the recorded requests.
constexpr const char* kPath = "/blood-donor-list";
constexpr const char* kSearch = "/main/divaveduv/donor/search";
// Ends in a slash and takes the POST for a new donor. The deletion goes to the same address
// followed by the donor's id, as in donor/d1.
constexpr const char* kCreate = "/main/divaveduv/donor/";
// The first donor carries all the patient data the columns show, while the second has neither a
// patient object nor a date, so the table and the examination form also meet a sparse record.
constexpr const char* kPage = R"({"data":[
    {"id":"d1","dateCreated":"2026-03-05T08:30:00","patientId":"p1","donorStatus":"REGISTERED",
     "patient":{"id":"p1","firstName":"Anu","rdNumber":"УБ90010112","gender":"FEMALE","bloodGroup":"A+",
                "contact":[{"phone":"99112233"}],"address":[{"district":"Баянгол","city":"Улаанбаатар"}]}},
    {"id":"d2","patientId":"p2","donorStatus":"EXAMINED"}],"totalCount":2,"totalPage":1})";

// Makes the little a hand-over needs here: the id, which the donor check filters on, and one name
// put into both name fields.
his::Patient patient(const char* id, const char* name) {
    his::Patient p;
    p.id = id;
    p.firstName = name;
    p.fullNAME = name;
    return p;
}

class BloodDonorListScreenTest : public his::test::ServerFixture {
protected:
    // Collects the notifications raised during a test, so that a refusal can be checked by its
    // kind and text.
    his::test::RecordingNotifier notes;

    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // The pause is static and so holds for all solid buttons in the process. TearDown sets it
        // back to 1000 for the tests that follow.
        his::AppSolidButton::setPauseMs(0);
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", kSearch, [](const RecordedRequest& r) {
            // The donor check names a patient: "p12" is a donor, any other is not.
            const his::Json filter = his::Json::parse(r.body)["filter"];
            // No filter means a list load. listLoads uses the same rule to count, so the two have
            // to change together.
            if (filter.empty()) return StubReply::json(kPage);
            // The filter is a list of lists, and the first value of the first group is the
            // patient's id. For p12 the answer holds donor d12, for p13 it is an empty page.
            if (filter[0][0]["value"] == "p12") return StubReply::json(R"({"data":[{"id":"d12","patientId":"p12"}],"totalCount":1,"totalPage":1})");
            return StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})");
        });
        prefs().setToken("token-1");
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        // Set before the providers are built, so that they start with this route as the default
        // one.
        his::AppProvider::setDefaultRoute(QString::fromLatin1(kPath));
        providers_ = std::make_unique<his::AppProviders>();
        providers_->makeCurrent();
        // The screen takes handed-over patients while its own route is current, so without this
        // step the dialogs the tests wait for would not open.
        providers_->app().router().go(QString::fromLatin1(kPath));
        his::test::settle();
    }
    void TearDown() override {
        // Dialogs are top-level windows and may still be open when a test ends or stops early at a
        // failed ASSERT. They are asked to leave while the window and the providers still exist,
        // and the settle that follows lets the code waiting on them finish.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        his::test::settle();
        // The window owns the screen, and the screen works with the providers, so the window has
        // to go first and the providers after it.
        window_.reset();
        his::test::settle();
        providers_.reset();
        // One test puts its own function in place of the registration dialog. Removing it and
        // registering the patient dialogs again gives later tests the real one.
        his::DialogRegistry::instance().remove(his::patient_dialogs::kRegistration);
        his::registerPatientDialogs(his::DialogRegistry::instance());
        his::AppProvider::setDefaultRoute(QStringLiteral("/"));
        his::AppSolidButton::setPauseMs(1000);
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // The default of two rows matches kPage. The screen belongs to the window, so the returned
    // pointer is valid until window_ is reset.
    his::BloodDonorListScreen* showScreen(std::size_t rows = 2) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        auto* screen = new his::BloodDonorListScreen(window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        his::test::settle();
        // EXPECT and not ASSERT, because a fatal assertion of GoogleTest can stand only in a
        // function that returns void. After a failed wait the test therefore goes on with the
        // screen as it is.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->table()->holder().isLoading() &&
                                                    screen->table()->model().rowCount() == static_cast<int>(rows); }, 5000));
        his::test::settle();
        return screen;
    }
    // Gives the posted bodies in the order they were recorded, parsed, so that comparisons do not
    // depend on spacing or key order.
    std::vector<his::Json> created() const {
        std::vector<his::Json> out;
        for (const auto& r : stub->requestsTo("POST", kCreate)) out.push_back(his::Json::parse(r.body));
        return out;
    }
    // Donor checks go to the same address and must not be counted. One list load and checks for
    // p12 and p13 make three requests, but the result is 1.
    std::size_t listLoads() const {
        std::size_t n = 0;
        for (const auto& r : stub->requestsTo("POST", kSearch))
            if (his::Json::parse(r.body)["filter"].empty()) ++n;
        return n;
    }
    his::AppProvider& app() { return providers_->app(); }

    // Declared before window_ because members are destroyed in reverse order, so here too the
    // window would go before the providers.
    std::unique_ptr<his::AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(BloodDonorListScreenTest, ShowsTheTenColumnsTheDonorsAndTheRowMenu) {
    his::BloodDonorListScreen* screen = showScreen();
    const his::AppTableModel& m = screen->table()->model();
    QStringList headers;
    for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("№"), his::translate("Date"), his::translate("Donor_id"),
                                    his::translate("Donor_name"), his::translate("National_id"), his::translate("Age"),
                                    his::translate("Gender"), his::translate("Blood_group"), his::translate("Contact_number"),
                                    his::translate("Donor_status")}));
    QStringList first;
    for (int c = 0; c < m.columnCount(); ++c) first << m.data(m.index(0, c), Qt::DisplayRole).toString();
    const QString shown = first.join(QStringLiteral(" | "));
    EXPECT_TRUE(shown.contains(QStringLiteral("Anu"))) << shown.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("УБ90010112")));
    EXPECT_TRUE(first.contains(QStringLiteral("99112233")));
    EXPECT_TRUE(first.contains(QStringLiteral("A+")));
    // Asks for the menu of the second row, whose donor is already EXAMINED, and that status still
    // offers all three entries.
    const std::vector<his::DropdownItem> actions = screen->table()->rowMenuItems(1);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].label, his::translate("Examine"));
    EXPECT_EQ(actions[1].label, his::translate("Details"));
    EXPECT_EQ(actions[2].label, his::translate("Delete"));
    // The first search is the one made on opening: page 0 with ten rows.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kSearch).front().body)["range"], his::Json::parse(R"({"count":10,"page":0})"));
}

TEST_F(BloodDonorListScreenTest, HandedOverPatientsAreTakenOnceCheckedAndTheChosenOneRegistered) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"d9","patientId":"p13","donorStatus":"REGISTERED"})"));
    // Handed over before the screen exists, so this covers patients who are already waiting when
    // the list opens.
    app().setPatients({patient("p12", "Bold"), patient("p13", "Saraa")});
    his::BloodDonorListScreen* screen = showScreen();
    his::PatientSearchResultDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        dialog = his::test::shownTopLevel<his::PatientSearchResultDialog>(QStringLiteral("patientSearchResultDialog"));
        return dialog != nullptr;
    }, 5000));
    // Taking the patients empties the shared list, so the same people are not offered a second
    // time.
    EXPECT_TRUE(app().patients().empty());
    // Two came in, but the check finds p12 to be a donor, which leaves p13 as the single tile,
    // numbered "1.".
    ASSERT_EQ(dialog->tiles().size(), 1u);
    his::PatientListTile* tile = dialog->tiles()[0];
    EXPECT_NE(tile->findChild<QLabel*>(QStringLiteral("patientListTileName"))->text().indexOf(QStringLiteral("Saraa")), -1);
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("patientListTilePosition"))->text(), QStringLiteral("1."));
    QTest::mouseClick(tile->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(tile->value());
    EXPECT_EQ(tile->switchButton()->trackColor().rgba(), 0xFF2B4399u);
    // The switch writes its state to the provider's result at once, before Save is pressed.
    EXPECT_TRUE(screen->provider().results()[0].isDonor);
    const std::size_t before = listLoads();
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("patientSearchResultSave")), Qt::LeftButton);
    // Waits for both effects of Save, the posted donor and one more list load than before.
    ASSERT_TRUE(his::test::waitFor([&] { return created().size() == 1u && listLoads() == before + 1; }, 5000));
    EXPECT_EQ(created()[0], his::Json::parse(R"({"patientId":"p13","donorStatus":"REGISTERED"})"));
    his::test::settle();
    // Looked at again after settling: the wait above ends at the first extra load, and a second
    // one arriving later would be noticed only here.
    EXPECT_EQ(listLoads(), before + 1);
}

TEST_F(BloodDonorListScreenTest, EveryoneADonorOffersANewPatientWhoIsRegisteredAtOnce) {
    // Stands in for the registration form and returns a finished patient at once, so the test
    // covers what the screen does with the result and not the form itself.
    his::DialogRegistry::instance().add(his::patient_dialogs::kRegistration,
                                        [](QWidget*, const his::Json&) -> QCoro::Task<std::optional<his::Json>> {
                                            co_return his::Json{{"id", "p40"}, {"firstName", "New"}};
                                        });
    stub->on("POST", kCreate, StubReply::json(R"({"id":"d40","patientId":"p40"})"));
    // The one patient handed over is a donor, so nobody is left to choose and the popup comes
    // instead of the result dialog.
    app().setPatients({patient("p12", "Bold")});
    showScreen();
    his::CustomSmallPopUp* popup = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        popup = his::test::shownTopLevel<his::CustomSmallPopUp>(QStringLiteral("noPatientFoundPopup"));
        return popup != nullptr;
    }, 5000));
    auto* text = popup->findChild<QLabel*>(QStringLiteral("noPatientFoundText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(his::translate("All_patients_are_donors")));
    for (auto* button : popup->findChildren<his::AppSolidButton*>())
        if (button->isVisible()) QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return created().size() == 1u; }, 5000));
    // The donor is made from the id the registration returned. The name that came with it is not
    // sent.
    EXPECT_EQ(created()[0], his::Json::parse(R"({"patientId":"p40","donorStatus":"REGISTERED"})"));
}

TEST_F(BloodDonorListScreenTest, DeleteWithAnEmptyReasonAndARefusalKeepsTheRow) {
    // Answers with status 409 and a message, which is the text the notification has to show.
    stub->on("DELETE", "/main/divaveduv/donor/d1", StubReply::json(R"({"message":"Has donations"})", 409));
    his::BloodDonorListScreen* screen = showScreen();
    screen->table()->handleRowMenuChoice(0, his::translate("Delete"));
    his::test::answerNoteDialog(QString());
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("DELETE", "/main/divaveduv/donor/d1").empty(); }, 3000));
    // The reason is sent as an empty string even when nothing was entered; the key is not left
    // out.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("DELETE", "/main/divaveduv/donor/d1")[0].body), his::Json::parse(R"({"reason":""})"));
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 3000));
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, QStringLiteral("Has donations"));
    EXPECT_EQ(screen->table()->model().rowCount(), 2);
}

TEST_F(BloodDonorListScreenTest, DetailsShowThePatientReadOnlyAndExamineOpensTheExaminationForm) {
    his::BloodDonorListScreen* screen = showScreen();
    screen->table()->handleRowMenuChoice(0, his::translate("Details"));
    his::DonorDetailsDialog* details = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        details = his::test::shownTopLevel<his::DonorDetailsDialog>(QStringLiteral("donorDetailsDialog"));
        return details != nullptr;
    }, 3000));
    EXPECT_EQ(details->title(), his::translate("Donor_details"));
    EXPECT_EQ(details->personalForm()->rowCount(), 4);
    EXPECT_EQ(details->clinicalForm()->rowCount(), 1);
    // The first dialog is closed and the events are run before the next menu choice, so the two
    // are not open together.
    details->leave();
    his::test::settle();

    screen->table()->handleRowMenuChoice(1, his::translate("Examine"));
    his::DonorExaminationDialog* examination = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        examination = his::test::shownTopLevel<his::DonorExaminationDialog>(QStringLiteral("donorExaminationDialog"));
        return examination != nullptr;
    }, 3000));
    // Row 1 is d2, the donor without a patient object, so the form has to open without one.
    EXPECT_EQ(examination->provider().donor().id, "d2");
    EXPECT_EQ(examination->title(), his::translate("Donor_examination_form"));
}

TEST_F(BloodDonorListScreenTest, PatientsHandedOverOnAnotherTabWaitUntilTheListIsCurrentAgain) {
    showScreen();
    // Changes the route alone; the screen stays visible in its window. What holds the patients
    // back is therefore the route and not the visibility of the widget.
    app().router().go(QStringLiteral("/search_profile"));
    his::test::settle();
    app().setPatients({patient("p13", "Saraa")});
    his::test::settle();
    // The patients must still be there, since taking them now would lose them for the return to
    // the list.
    EXPECT_FALSE(app().patients().empty());
    EXPECT_EQ(his::test::shownTopLevel<his::PatientSearchResultDialog>(QStringLiteral("patientSearchResultDialog")), nullptr);
    // Coming back is enough to start the hand-over, with no new screen and no second setPatients.
    app().router().go(QString::fromLatin1(kPath));
    ASSERT_TRUE(his::test::waitFor([&] {
        return his::test::shownTopLevel<his::PatientSearchResultDialog>(QStringLiteral("patientSearchResultDialog")) != nullptr;
    }, 5000));
    EXPECT_TRUE(app().patients().empty());
}

} // namespace blood_donor_list_screen_test
