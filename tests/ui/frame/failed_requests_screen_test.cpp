// The offline queue's screen over the stub: a registration queued while offline is listed,
// opened, resent and removed; an entry that cannot be read is listed apart and deleted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "core/net/pms_api.h"
#include "core/store/hive_qor_impl.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/app_loading.h"
#include "ui/frame/failed_requests_screen.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/patient/patient_screens.h"

namespace his {
namespace {

// Runs the offline queue's screen against the stub server and the stored queue of HiveQorImpl.
// Entries come from a request that fails while offline or are written straight into the store, in
// both cases before mount() builds the screen. Rows are found as "failedRow_" plus the entry id
// and groups as "failedGroup_" plus the request type, and their buttons are clicked. Results are
// checked in three places that must agree: the widgets, the stored queue and the requests the stub
// received.
class FailedRequestsScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // "Open" on a stored registration shows the registration drawer, which belongs to the
        // patient dialogs, so they must be registered before a row is opened.
        registerPatientDialogs(DialogRegistry::instance());
    }
    // The screen goes first and its pending events are run while the server fixture still stands;
    // only then is the base taken down.
    void TearDown() override {
        screen_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Can be called again in the same test to get a fresh screen from the stored queue. The old
    // screen is destroyed on assignment, so rows and labels found earlier must not be used
    // afterwards.
    FailedRequestsScreen& mount() {
        screen_ = std::make_unique<FailedRequestsScreen>();
        screen_->resize(1000, 700);
        screen_->show();
        test::settle();
        return *screen_;
    }
    // Searches the currently mounted screen and gives null when nothing matches, so the tests also
    // use it to check that a row or group is absent.
    template <class T = QWidget> T* child(const QString& name) { return screen_->findChild<T*>(name); }
    // Drawers and questions are windows of their own and not children of the screen, so child()
    // cannot find them. The visibility check skips one that is closed but not yet deleted.
    static QWidget* shownTopLevel(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
    std::vector<Json> queued() { return HiveQorImpl::getListData(HiveQorImpl::kFailedRequests); }
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    test::RecordingNotifier toasts;
    std::unique_ptr<FailedRequestsScreen> screen_;
};

TEST_F(FailedRequestsScreenTest, ARegistrationQueuedOfflineIsListedOpenedResentAndRemoved) {
    const Json registration = Json::parse(R"({"lastName":"Бат","firstName":"Сараа","requestType":"patientCreate",
                                              "name":[{"given":"Сараа"}],"contact":[],"address":[],"registerNumber":"УБ99"})");
    // The network is marked as off and the stub answers 503 as well. The call must report failure
    // and leave exactly one entry in the queue.
    setNetwork(false);
    stub->on("POST", "/main/patient", test::StubReply::json("{}", 503));
    EXPECT_FALSE(QCoro::waitFor(PmsApi::createRequest("BASE_URL/main/patient", registration)).isSuccess);
    ASSERT_EQ(queued().size(), 1u);
    const QString id = QString::fromStdString(queued()[0]["id"].get<std::string>());

    mount();
    EXPECT_FALSE(child("failedRequestsEmpty")) << "a queued request leaves no empty-state word";
    auto* heading = child<QLabel>("failedGroup_patientCreate");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), "Patient registrations");
    QWidget* row = child("failedRow_" + id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>("failedRowIndex")->text(), "1.");
    EXPECT_EQ(row->findChild<QLabel*>("failedRowTitle")->text(), "Бат Сараа");

    // Open: the registration drawer starts from the body without the names, contacts and addresses.
    click(row->findChild<QWidget*>("failedRowOpen"));
    QWidget* drawer = shownTopLevel("drawerSurface");
    ASSERT_TRUE(drawer);
    auto* panel = drawer->findChild<CreateProfileDrawer*>();
    ASSERT_TRUE(panel);
    const FormValues& values = panel->controller().values();
    ASSERT_TRUE(values.find("registerNumber"));
    EXPECT_EQ(values.find("registerNumber")->json(), "УБ99");
    EXPECT_EQ(values.find("lastName")->json(), "Бат");
    EXPECT_FALSE(values.find("name"));
    EXPECT_FALSE(values.find("contact"));
    EXPECT_TRUE(panel->registerButton());  // the stored body has no "id"
    // Leaving the drawer without registering must not touch the queue, which still holds its one
    // entry. The cast relies on a widget named "drawerSurface" being a ModalSurface.
    static_cast<ModalSurface*>(drawer)->leave();
    test::settle();
    EXPECT_EQ(queued().size(), 1u);

    setNetwork(true);
    stub->on("POST", "/main/patient", test::StubReply::json(R"({"id":"p1"})"));
    click(row->findChild<QWidget*>("failedRowResend"));
    // The resend runs asynchronously, so the test waits for the row to vanish before it looks at
    // the requests and the queue.
    ASSERT_TRUE(his::test::waitFor([&] { return !child("failedRow_" + id); }, 5000));
    const auto sent = stub->requestsTo("POST", "/main/patient");
    // The first request is the attempt made while offline, which did reach the stub; the second is
    // the resend. Its body equals the original registration, including the names, contacts and
    // addresses that the drawer left out.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Json::parse(sent[1].body), registration);
    EXPECT_TRUE(queued().empty());
    // The group heading stays on the mounted screen after its last row has gone. Only a newly
    // mounted screen drops it and shows the empty state.
    EXPECT_TRUE(child("failedGroup_patientCreate"));
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");

    // Opened again, the screen holds no request and says so.
    mount();
    EXPECT_FALSE(child("failedGroup_patientCreate"));
    auto* empty = child<AppNotfound>("failedRequestsEmpty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "No request is waiting to be sent again");
}

TEST_F(FailedRequestsScreenTest, AStoredRegistrationLeavesTheQueueOnlyOnceTheServerAcceptedItFromTheForm) {
    // The catch-all reply serves whatever else the drawer asks for. The patient search finds
    // nobody and the register number check answers 404, and with these replies the form goes on to
    // send the registration.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json("true"); });
    stub->on("POST", "/main/patient/search", test::StubReply::json(R"({"data":[],"count":0})"));
    stub->on("POST", "/main/patient/check-register-number", test::StubReply::json("{}", 404));
    struct Case {
        const char* name;
        test::StubReply reply;
        // States what must happen to both the stored entry and its row: they go when this is true
        // and stay when it is false.
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"refused", test::StubReply::json(R"({"message":"Алдаа"})", 400), false},
        {"registered", test::StubReply::json(R"({"id":"p1","name":[{"lastName":"Бат","firstName":"Сараа"}]})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused case leaves its entry behind on purpose, so the queue is emptied before each
        // case. queued() returns a copy, so deleting entries inside the loop does not disturb it.
        for (const Json& stored : queued()) HiveQorImpl::deleteFailedRequest(stored["id"].get<std::string>());
        const FailedRequest request = FailedRequest::create(
            "POST", QUrl(url("/main/patient/")),
            Json::parse(R"({"requestType":"patientCreate","emdType":"ЭМД өөрөө хариуцах","nationalityId":"УБ90010112",
                            "lastName":"Бат","firstName":"Сараа","phoneNumber":"99112233"})"),
            RequestType::patientCreate);
        HiveQorImpl::setData(HiveQorImpl::kFailedRequests, request.toJson());
        stub->on("POST", "/main/patient/", c.reply);
        // The waits and counts below must see only this case's requests, not those of the case
        // before.
        stub->clearRequests();
        mount();
        const QString rowName = "failedRow_" + QString::fromStdString(request.id);
        ASSERT_TRUE(child(rowName));
        click(child(rowName)->findChild<QWidget*>("failedRowOpen"));
        QWidget* drawer = shownTopLevel("drawerSurface");
        ASSERT_TRUE(drawer);
        auto* panel = drawer->findChild<CreateProfileDrawer*>();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->registerButton());
        QTest::mouseClick(panel->registerButton(), Qt::LeftButton);
        ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/main/patient/").empty(); }, 5000));
        // The request reaching the stub does not mean that its reply has been handled. The queue
        // may change only after the reply, so both waits come before the check.
        ASSERT_TRUE(waitForReplies());
        test::settle();
        EXPECT_EQ(queued().empty(), c.accepted);
        static_cast<ModalSurface*>(drawer)->leave();
        test::settle();
        // The row is checked once the drawer is closed: an accepted registration has lost its row,
        // a refused one still has it.
        EXPECT_EQ(!child(rowName), c.accepted);
        // Exactly one request shows that registering from the form does not also send the stored
        // entry again.
        EXPECT_EQ(stub->requestsTo("POST", "/main/patient/").size(), 1u);
    }
}

TEST_F(FailedRequestsScreenTest, AnUnreadableEntryDoesNotHideTheRestAndCanBeDeleted) {
    const FailedRequest bed = FailedRequest::create("PUT", QUrl(url("/main/bed/b1")),
                                                    Json::parse(R"({"requestType":"bedUpdate"})"), RequestType::bedUpdate);
    HiveQorImpl::setData(HiveQorImpl::kFailedRequests, bed.toJson());
    // This entry has an id, a method and a body but no address and no request type, so it cannot
    // be read as a request. Its id is still enough to name the row and to delete it.
    HiveQorImpl::setData(HiveQorImpl::kFailedRequests, Json::parse(R"({"id":"7","method":"POST","body":{"lastName":"Бат"}})"));
    mount();
    ASSERT_TRUE(child("failedGroup_bedUpdate"));
    ASSERT_TRUE(child("failedRow_" + QString::fromStdString(bed.id)));
    ASSERT_TRUE(child("failedGroup_unreadable"));
    QWidget* broken = child("failedRow_7");
    ASSERT_TRUE(broken);
    // An unreadable entry offers no resend, only deletion.
    EXPECT_FALSE(broken->findChild<QWidget*>("failedRowResend"));

    // Deleting asks first: the entry goes only after the question is confirmed.
    click(broken->findChild<QWidget*>("failedRowDelete"));
    QWidget* question = shownTopLevel("customSmallPopUp");
    ASSERT_TRUE(question);
    click(question->findChild<QWidget*>("popupConfirm"));
    ASSERT_TRUE(his::test::waitFor([&] { return !child("failedRow_7"); }, 3000));
    // Only entry 7 is gone. The readable bed update remains both in the store and on the screen.
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0]["id"], bed.id);
    EXPECT_TRUE(child("failedRow_" + QString::fromStdString(bed.id)));
}

} // namespace
} // namespace his
