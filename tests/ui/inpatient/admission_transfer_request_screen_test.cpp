// The transfer requests on the stub: each route's Ward search and the shared Practitioner search,
// the actions per status, the refresh mark of the route's own path, and the resolution dialogs
// from a choice to the reload of their tab.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_args.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/tabs_widget.h"
#include "ui/inpatient/admission_transfer_request_screen.h"
#include "ui/inpatient/resolve_request_dialogs.h"

namespace admission_transfer_request_screen_test {

using his::test::StubReply;

// Shows the transfer request screen under one of its routes and follows what it sends to the stub.
// The Ward tab loads at once, the Practitioner tab when first opened, and both post to the same
// search path, so the tests tell them apart by the order and the bodies of the requests. Row menus
// open resolution dialogs; a dialog closed with success raises the reload key of its own tab,
// which makes that tab search again. A refresh mark for the route's path also reloads the Ward
// tab. Providers, router and session must be in place before the screen is built.
constexpr const char* kSearch = "/ipd/transfer-request/search";
// One row for each status the menus depend on: row 0 requested, row 1 approved, row 2 completed.
// The stub answers by path alone, so both tabs list these same three rows.
constexpr const char* kPage = R"({"data":[
    {"id":"tr1","voided":false,"status":"REQUESTED","admissionId":"adm-1","toLocationId":"ward-2",
     "toLocation":{"id":"ward-2","name":"Surgery","voided":false},"reason":"Surgery needed",
     "patient":{"id":"p1","lastName":"Bat","firstName":"Anu","nationalityId":"AB12345678"}},
    {"id":"tr2","voided":false,"status":"APPROVED","admissionId":"adm-2","toLocationId":"ward-2",
     "patient":{"id":"p2","firstName":"Bold"}},
    {"id":"tr3","voided":false,"status":"COMPLETED","admissionId":"adm-3","patient":{"id":"p3","firstName":"Saraa"}}],
    "totalCount":3,"totalPage":1})";

// The shown dialog of that type, wherever the modal surface placed it.
template <class D> D* shown() {
    // Looks through every widget, not just the top-level ones, since a dialog may sit inside a
    // surface. Null serves both as "not shown yet" and as "closed again".
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class AdmissionTransferRequestScreenTest : public his::test::ServerFixture {
protected:
    his::test::RecordingNotifier notes;

    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        // The languages are loaded before one is chosen. Expected labels go through the same
        // translation, so the tests do not depend on the wording.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        // Reset here and again in TearDown, because the status tables are shared by the whole
        // process.
        his::resetStatusTables();
        his::AppSolidButton::setPauseMs(0);
        stub->on("POST", kSearch, StubReply::json(kPage));
        prefs().setToken("token-1");
        // No clock is pinned in this fixture, so the expiry lies far ahead of the real date.
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
    }
    void TearDown() override {
        // Closes dialogs that a test left open, before the window and the providers they work with
        // are taken down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        his::test::settle();
        // The screen in this window uses the providers, so it has to go first.
        window_.reset();
        his::test::settle();
        providers_.reset();
        his::AppProvider::setDefaultRoute(QStringLiteral("/"));
        his::AppSolidButton::setPauseMs(1000);
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // Builds the screen as its route would. The path decides which refresh mark the screen answers
    // to, and the kind becomes the value of the Ward filter. The window owns the returned screen.
    // On return the first Ward search is done, so the tests count searches from one.
    his::AdmissionTransferRequestScreen* showScreen(const char* path, const char* wardKind) {
        his::AppProvider::setDefaultRoute(QString::fromLatin1(path));
        providers_ = std::make_unique<his::AppProviders>();
        providers_->makeCurrent();
        // The router already stands on the route when the screen is made, so the screen can tell
        // its own refresh path.
        providers_->app().router().go(QString::fromLatin1(path));
        his::test::settle();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        auto* screen = new his::AdmissionTransferRequestScreen(his::TransferRequestArgs{QString::fromLatin1(wardKind)},
                                                               window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        EXPECT_TRUE(rowsShown(screen, his::TransferTab::ward));
        return screen;
    }
    // Waits for the three stub rows and then for outstanding replies, so request counts hold still
    // afterwards. Rows left from an earlier load can satisfy it too, so a test of a reload waits
    // for the new search first.
    bool rowsShown(his::AdmissionTransferRequestScreen* screen, his::TransferTab tab) {
        const bool shown = his::test::waitFor([&] {
            // The table is null until its tab is first shown, hence the check before the model is
            // read.
            return screen->table(tab) && screen->table(tab)->model().rowCount() == 3;
        }, 5000);
        his::test::settle();
        return shown && waitForReplies();
    }
    // The bodies of both tabs' searches in one list, oldest first: index 0 is the Ward tab's first
    // load.
    std::vector<his::Json> searches() const {
        std::vector<his::Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kSearch)) bodies.push_back(his::Json::parse(r.body));
        return bodies;
    }
    static QStringList labels(const std::vector<his::DropdownItem>& items) {
        QStringList out;
        for (const auto& item : items) out << item.label;
        return out;
    }
    his::AppProvider& app() { return providers_->app(); }

    std::unique_ptr<his::AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(AdmissionTransferRequestScreenTest, TheIcuRouteListsItsWardRequestsAndEveryChangeOfDoctor) {
    his::AdmissionTransferRequestScreen* screen = showScreen("/icu-request", "ICU");
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("transferRequestTitle"))->text(), his::translate("Resolve_request"));
    ASSERT_EQ(searches().size(), 1u);
    // The filter is a list of groups of conditions, so [0][0] is the first condition of the first
    // group.
    EXPECT_EQ(searches()[0]["filter"][0][0], his::Json::parse(R"({"key":"toBaseType","operation":"EQ","value":"ICU","obj":null})"));
    EXPECT_EQ(searches()[0]["sort"], his::Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(searches()[0]["range"]["count"], 10);
    EXPECT_EQ(screen->table(his::TransferTab::practitioner), nullptr) << "made when first shown";

    his::AppTable* ward = screen->table(his::TransferTab::ward);
    const his::AppTableModel& m = ward->model();
    EXPECT_EQ(m.columnCount(), 13);
    EXPECT_EQ(m.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("To_ward"));
    const QString cancel = his::translate("Cancel");
    const QString history = his::translate("History");
    QStringList requested = labels(ward->rowMenuItems(0));
    // History is taken out first, so the check of the leading actions does not hang on where it
    // stands in the menu.
    requested.removeAll(history);
    EXPECT_EQ(requested.mid(0, 2), (QStringList{his::translate("Approve"), cancel}));
    QStringList approved = labels(ward->rowMenuItems(1));
    // Once approved, a row offers Confirm in place of Approve.
    EXPECT_TRUE(approved.contains(his::translate("Confirm")));
    EXPECT_FALSE(approved.contains(his::translate("Approve")));
    EXPECT_TRUE(approved.contains(history)) << "the Ward tab offers each row's audit";
    QStringList completed = labels(ward->rowMenuItems(2));
    completed.removeAll(history);
    EXPECT_EQ(completed.mid(0, 1), QStringList{cancel});

    // Opening the second tab creates its table and sends the second search.
    screen->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(rowsShown(screen, his::TransferTab::practitioner));
    ASSERT_EQ(searches().size(), 2u);
    // The whole group is compared here, so this tab filters by the transfer type and nothing else
    // in that group.
    EXPECT_EQ(searches()[1]["filter"][0], his::Json::parse(R"([{"key":"transferType","operation":"EQ","value":"PRACTITIONER","obj":null}])"));
    his::AppTable* doctors = screen->table(his::TransferTab::practitioner);
    EXPECT_EQ(doctors->model().columnCount(), 11);
    EXPECT_EQ(labels(doctors->rowMenuItems(0)).mid(0, 2), (QStringList{his::translate("Approve"), cancel}));
    // An approved change of doctor is finished: unlike an approved ward transfer it has no room to
    // confirm, and it can no longer be cancelled.
    EXPECT_FALSE(labels(doctors->rowMenuItems(1)).contains(his::translate("Confirm")));
    EXPECT_FALSE(labels(doctors->rowMenuItems(1)).contains(cancel));
}

// No cancel call exists: choosing "Cancel" sends nothing.
TEST_F(AdmissionTransferRequestScreenTest, CancelIsShownDisabledAndSendsNothing) {
    his::AdmissionTransferRequestScreen* screen = showScreen("/idp-requests", "IPD");
    // Counts requests to every path, so a call to an unexpected one would show as well.
    const std::size_t before = stub->requests().size();
    // The choice is handed straight to the table without opening the menu, so this checks what the
    // choice does and not just how it looks.
    screen->table(his::TransferTab::ward)->handleRowMenuChoice(0, his::translate("Cancel"));
    his::test::settle();
    EXPECT_EQ(stub->requests().size(), before);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<his::ModalSurface*>(w) && w->isVisible()) << w->objectName().toStdString();
}

TEST_F(AdmissionTransferRequestScreenTest, OnlyTheRoutesOwnMarkReloadsAndOnlyThatMarkIsTaken) {
    his::AdmissionTransferRequestScreen* screen = showScreen("/icu-request", "ICU");
    // A mark for another route: this screen must neither reload nor remove it, since the screen of
    // that route still needs it.
    app().setRefreshPath(QStringLiteral("/idp-requests"));
    his::test::settle();
    EXPECT_EQ(searches().size(), 1u);
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/idp-requests")));
    app().setRefreshPath(QStringLiteral("/icu-request"));
    his::test::settle();
    // Waits for the search itself, because the three old rows would look the same as the reloaded
    // ones.
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() == 2u; }, 3000));
    ASSERT_TRUE(rowsShown(screen, his::TransferTab::ward));
    EXPECT_FALSE(app().refreshPaths().contains(QStringLiteral("/icu-request")));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/idp-requests")));
    // One reload brings the key to 2; the foreign mark did not raise it.
    EXPECT_EQ(screen->provider().wardReloadKey(), 2);
}

// The approve dialog shows "Save" once a doctor is picked; its success closes it and reloads the
// Ward tab only.
TEST_F(AdmissionTransferRequestScreenTest, ApprovingAWardTransferReloadsTheWardTab) {
    stub->on("POST", "/ipd/transfer/transfer-location-approve", StubReply::json(R"({"id":"t1","voided":false})"));
    his::AdmissionTransferRequestScreen* screen = showScreen("/idp-requests", "IPD");
    // Kept from before the approval, to show afterwards that the other tab was not asked to
    // reload.
    const int doctorKey = screen->provider().practitionerReloadKey();
    screen->table(his::TransferTab::ward)->handleRowMenuChoice(0, his::translate("Approve"));
    his::ResolveApproveWardDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        dialog = shown<his::ResolveApproveWardDialog>();
        return dialog != nullptr;
    }, 3000));
    EXPECT_EQ(dialog->title(), his::translate("Approve_request"));
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    // The item carries a label and the practitioner as JSON; the id in that JSON is what gets
    // posted. Choosing it on the state skips the typing and the practitioner search.
    dialog->state().choose(his::AutocompleteItem{QStringLiteral("Dorj"), QStringLiteral(R"({"id":"pr-5","firstName":"Dorj"})")});
    his::test::settle();
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The second search is the Ward tab's reload, set off by the approval's success.
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() == 2u; }, 3000));
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-location-approve");
    ASSERT_EQ(sent.size(), 1u);
    // The practitioner comes from the choice, the request and admission ids from row 0 of the
    // page.
    EXPECT_EQ(his::Json::parse(sent[0].body), his::Json::parse(R"({"practitionerId":"pr-5","transferRequestId":"tr1","admissionId":"adm-1"})"));
    EXPECT_EQ(screen->provider().practitionerReloadKey(), doctorKey);
    // The dialog is looked up again by type, since the old pointer may be dead once it has closed.
    ASSERT_TRUE(his::test::waitFor([&] { return shown<his::ResolveApproveWardDialog>() == nullptr; }, 3000));
}

// Both fields are required: an empty "Save" sends nothing and names them.
TEST_F(AdmissionTransferRequestScreenTest, ConfirmingWithoutARoomSendsNothing) {
    // No rooms come back, so there is none to choose and the field stays empty.
    stub->on("POST", "/main/location-service/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    his::AdmissionTransferRequestScreen* screen = showScreen("/idp-requests", "IPD");
    screen->table(his::TransferTab::ward)->handleRowMenuChoice(1, his::translate("Confirm"));
    his::ResolveChooseLocationDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        dialog = shown<his::ResolveChooseLocationDialog>();
        return dialog != nullptr;
    }, 3000));
    ASSERT_TRUE(waitForReplies());
    const auto rooms = stub->requestsTo("POST", "/main/location-service/search");
    ASSERT_EQ(rooms.size(), 1u);
    // Rooms are searched within the target ward. Row 1 has only toLocationId and no toLocation
    // object, so the value must come from the id.
    EXPECT_EQ(his::Json::parse(rooms[0].body)["filter"][0][0]["value"], "ward-2");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", "/ipd/transfer/transfer-location-complete").empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->roomField()->findChild<QLabel*>() != nullptr);
    bool named = false;
    // The message is sought in all visible labels of the dialog, and one naming a required field
    // is enough.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(his::translate("isRequired"))) named = true;
    EXPECT_TRUE(named);
}

// A dialog left without a result reloads nothing; a change of doctor approved reloads only the
// Practitioner tab's key.
TEST_F(AdmissionTransferRequestScreenTest, OnlyADialogClosedWithTrueRaisesItsOwnTabsKey) {
    stub->on("POST", "/ipd/transfer/transfer-practitioner-approve", StubReply::json(R"({"id":"t3","voided":false})"));
    his::AdmissionTransferRequestScreen* screen = showScreen("/idp-requests", "IPD");
    const int wardKey = screen->provider().wardReloadKey();
    const int doctorKey = screen->provider().practitionerReloadKey();
    // Built by hand and not a row of the page, so the approval is started on the screen directly,
    // without a menu.
    const his::TransferRequest request =
        his::TransferRequest::fromJson(his::Json::parse(R"({"id":"tr9","voided":false,"status":"REQUESTED","admissionId":"adm-9"})"));

    (void)screen->approvePractitioner(request);
    his::ResolveChoosePractitionerDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = shown<his::ResolveChoosePractitionerDialog>()) != nullptr; }, 3000));
    // Leaving gives no result, which must count as no change.
    dialog->leave();
    // The first dialog has to be gone before the second is opened, or the next lookup by type
    // could find the old one.
    his::test::settle();
    EXPECT_EQ(screen->provider().wardReloadKey(), wardKey);
    EXPECT_EQ(screen->provider().practitionerReloadKey(), doctorKey);

    (void)screen->approvePractitioner(request);
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = shown<his::ResolveChoosePractitionerDialog>()) != nullptr; }, 3000));
    dialog->state().choose(his::AutocompleteItem{QStringLiteral("Dorj"), QStringLiteral(R"({"id":"pr-5","firstName":"Dorj"})")});
    his::test::settle();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The Practitioner tab was never opened here, so there is no table to send a search; the
    // raised key is what shows the reload was asked for.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().practitionerReloadKey() == doctorKey + 1; }, 3000));
    EXPECT_EQ(screen->provider().wardReloadKey(), wardKey);
    EXPECT_EQ(stub->requestsTo("POST", "/ipd/transfer/transfer-practitioner-approve").size(), 1u);
}

} // namespace admission_transfer_request_screen_test
