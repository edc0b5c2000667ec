// The report dialog's images, conclusion and buttons, and the result view's searches, on the stub.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "core/app/url_opener.h"
#include "core/app/dialogs/radiology_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/screen_ports.h"
#include "ui/radiology/rad_result.h"
#include "ui/radiology/radiology_write_report_dialog.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Goes through the same parser as a server reply, so a field left out of the text is missing in
// the study just as it would be in real data.
RadiologyStudy study(const char* json) { return RadiologyStudy::fromJson(parseJsonOrThrow(json)); }

} // namespace HIS_LOCAL

class RadiologyReportingTest : public test::DialogWindowFixture {
protected:
    // Zone first, then clock, because the moment is given in local time. The report date in the
    // saved body depends on both.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nRADIOLOGY_URL=https://viewer.example/view?uid=\n");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "pr1"}});
        // The links are relative on purpose; the dialog has to complete them with the base
        // address.
        stub->on("GET", "/images/1.2.3", StubReply::json(R"([{"url":"/files/a.png"},{"url":"/files/b.png"},{"url":"/files/c.png"}])"));
        stub->on("POST", "/radiology/report/", StubReply::json(R"({"id":"r1"})"));
        showWindow(QSize(1600, 1000));
    }

    // Opens the dialog and returns once its images are loaded. The first settle lets the request
    // start, and the one after the wait lets the loaded pictures be laid out. The wait uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    RadiologyWriteReportDialog* openDialog(const char* json) {
        auto* dialog = new RadiologyWriteReportDialog(window_.get(), HIS_LOCAL::study(json));
        (void)showModal(dialog);
        test::settle();
        EXPECT_TRUE(test::waitFor([&] { return !dialog->isBusy(); }, 5000));
        test::settle();
        return dialog;
    }
};

TEST_F(RadiologyReportingTest, ThreeImageLinksGiveThreeInTheHeadingAndThreeQuarterWideImages) {
    RadiologyWriteReportDialog* dialog =
        openDialog(R"({"id":"st1","studyInstanceUid":"1.2.3","studyDescription":"Chest PA","modality":"CR"})");
    // The study has both a description and a modality, and the description wins. The next test
    // leaves it out and gets the modality in the brackets.
    EXPECT_EQ(dialog->title(), translate("Radiology") + QStringLiteral(" (Chest PA)"));
    EXPECT_EQ(dialog->imagesHeading()->text(), translate("Images") + QStringLiteral(" (3)"));
    ASSERT_EQ(dialog->imageLinks().size(), 3u);
    EXPECT_EQ(dialog->imageLinks()[0], url("/files/a.png").toStdString());
    const QList<QWidget*> pictures = dialog->pictures();
    ASSERT_EQ(pictures.size(), 3);
    // A quarter of the window's width, 400 of 1600. It is not taken from the dialog's body, which
    // is 1440 wide and would give 360.
    for (QWidget* picture : pictures) EXPECT_EQ(picture->width(), 1600 / 4);
    // The area takes 52 percent of the window's height, 520 of 1000, and the body below takes nine
    // tenths of its width.
    EXPECT_EQ(dialog->imagesArea()->height(), int(1000 * 0.52));
    EXPECT_EQ(dialog->bodyWidth(), int(1600 * 0.9));
    EXPECT_EQ(stub->requestsTo("GET", "/images/1.2.3").size(), 1u);
}

TEST_F(RadiologyReportingTest, AStudyWithoutUidAsksNothingShowsNoImagesAndItsViewerOpensNothing) {
    auto* opener = new RecordingUrlOpener;
    setUrlOpener(std::unique_ptr<UrlOpener>(opener));
    RadiologyWriteReportDialog* dialog = openDialog(R"({"id":"st1","modality":"CT"})");
    EXPECT_EQ(dialog->title(), translate("Radiology") + QStringLiteral(" (CT)"));
    EXPECT_EQ(dialog->imagesHeading()->text(), translate("Images") + QStringLiteral(" (0)"));
    EXPECT_TRUE(dialog->pictures().isEmpty());
    // No request of any kind went out: without a uid there is no image path to ask for.
    EXPECT_EQ(stub->requestCount(), 0u);
    QTest::mouseClick(dialog->viewerButton(), Qt::LeftButton);
    test::settle();
    // Both lists must be empty, so the button does not even turn to the opener with an address
    // that lacks the uid.
    EXPECT_TRUE(opener->asked().isEmpty());
    EXPECT_TRUE(opener->opened().isEmpty());
    setUrlOpener(nullptr);
}

TEST_F(RadiologyReportingTest, TwoSavesOfOneTextPostTwiceAndTheDialogKeepsItsText) {
    RadiologyWriteReportDialog* dialog = openDialog(R"({"id":"st1","studyInstanceUid":"1.2.3"})");
    QWidget* input = dialog->conclusionField()->editor()->input();
    input->setFocus();
    QTest::keyClicks(input, "Normal");
    for (int i = 1; i <= 2; ++i) {
        // Apart by more than a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Waits until the request and its popup have both reached the number of this press. The
        // popup has to be in before the next round, so that each save is finished before another
        // starts.
        ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/radiology/report/").size() == std::size_t(i) &&
                                               popups.shown.size() == std::size_t(i); }, 5000));
    }
    const auto sent = stub->requestsTo("POST", "/radiology/report/");
    for (const RecordedRequest& r : sent)
        EXPECT_EQ(r.body, R"({"studyId":"st1","reportText":"Normal","reportedById":"pr1","reportDate":"2024-05-01T09:30:00.000"})");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Radiology_report_created"));
    EXPECT_TRUE(dialog->isVisible());
    // Saving neither closes the dialog nor clears the field, which is why the second press could
    // send the same text again.
    EXPECT_EQ(dialog->conclusion()->text(), QStringLiteral("Normal"));
}

TEST_F(RadiologyReportingTest, TheRegisteredDialogOpensWithTheStudyItIsGiven) {
    DialogRegistry dialogs(window_.get());
    registerRadiologyWriteReportDialog(dialogs);
    Json arguments = Json::object();
    // The registry passes arguments as JSON, so the study is written out here and read back by the
    // dialog. The title below proves that the description survives the trip.
    arguments["study"] = HIS_LOCAL::study(R"({"id":"st1","studyDescription":"Knee"})").toJson();
    (void)dialogs.open(radiology_dialogs::kWriteReport.dialogName(), arguments);
    test::settle();
    RadiologyWriteReportDialog* shown = nullptr;
    // Searches all widgets and not just the top-level ones, so the dialog is found wherever the
    // registry places it. The visibility check leaves out hidden ones.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<RadiologyWriteReportDialog*>(w); d && d->isVisible()) shown = d;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), translate("Radiology") + QStringLiteral(" (Knee)"));
    // A press outside must not close this dialog, since typed text would be lost with it.
    EXPECT_FALSE(shown->barrierDismissible());
}

class RadResultTest : public test::DialogWindowFixture {
protected:
    // Counted in the stub's handler, which holds its own copy of the pointer. The tests use it to
    // tell a repeated search from none.
    std::shared_ptr<std::atomic<int>> searches = std::make_shared<std::atomic<int>>(0);

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The second result has no archetype id. Only a1 should then be looked up, and only one
        // frame should appear.
        stub->on("POST", "/report/tm/archetype-result/search", [searches = searches](const RecordedRequest&) {
            ++*searches;
            return StubReply::json(R"([{"id":"res1","archetypeId":"a1"},{"id":"res2"}])");
        });
        stub->on("POST", "/report/tm/archetype/get-many", StubReply::json(R"([{"id":"a1","label":"Chest findings"}])"));
        showWindow(QSize(1200, 800));
        // A plain form per archetype, naming what it was given.
        previous_ = installRadResultFormMaker([](const RadResultFormArgs& a, QWidget* parent) -> QWidget* {
            auto* form = new QLabel(QString::fromStdString(a.archetypeId + " " + a.patientId + " " + a.visitId), parent);
            form->setObjectName(QStringLiteral("radResultForm"));
            return form;
        });
    }
    void TearDown() override {
        // The maker is shared by the whole process, so it is restored even though the window and
        // the stub are about to go.
        installRadResultFormMaker(std::move(previous_));
        DialogWindowFixture::TearDown();
    }

    RadResultFormMaker previous_;
};

TEST_F(RadResultTest, TheViewSearchesOnceForTheSameStudyAndAgainForAnother) {
    const char* json = R"({"id":"st1","patientId":"p1","order":{"id":"o1","visitId":"v1"}})";
    auto* view = new RadResult(HIS_LOCAL::study(json), window_.get());
    window_->setCentralWidget(view);
    // Being idle would not be enough by itself, as it does not say that results arrived; the
    // single archetype does.
    ASSERT_TRUE(test::waitFor([&] { return !view->isBusy() && view->archetypes().size() == 1; }, 5000));
    const auto sent = stub->requestsTo("POST", "/report/tm/archetype-result/search");
    ASSERT_EQ(sent.size(), 1u);
    // The visit is taken from the study's order, and the ids of the results found there are what
    // the next request asks for.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body)["visitIds"], Json::array({"v1"}));
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", "/report/tm/archetype/get-many")[0].body), Json::array({"a1"}));
    ASSERT_EQ(view->frames().size(), 1);
    // The frame's title is the label from the second reply, while the form inside gets the ids, so
    // both replies have to be joined correctly.
    EXPECT_EQ(view->frames()[0]->property("title").toString(), QStringLiteral("Chest findings"));
    auto* form = view->frames()[0]->findChild<QLabel*>(QStringLiteral("radResultForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->text(), QStringLiteral("a1 p1 v1"));

    // Parsed again, so this is another object with equal content. The view has to compare what the
    // study holds and not which object it is.
    view->setStudy(HIS_LOCAL::study(json));
    // Replies and queued events are given time, so that a search started by mistake would be
    // counted before the check.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(searches->load(), 1);

    // Study, order and visit all differ now, and the last request below must carry the new visit.
    view->setStudy(HIS_LOCAL::study(R"({"id":"st2","patientId":"p1","order":{"id":"o2","visitId":"v2"}})"));
    ASSERT_TRUE(test::waitFor([&] { return searches->load() == 2 && !view->isBusy(); }, 5000));
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", "/report/tm/archetype-result/search").back().body)["visitIds"],
              Json::array({"v2"}));
}

TEST_F(RadResultTest, AStudyWithoutVisitOrPatientShowsNothingAndAsksNothing) {
    // In turn: no order at all, an order without a visit, and a visit without a patient. Each
    // lacks something the search or the forms need.
    const char* cases[] = {R"({"id":"st1","patientId":"p1"})", R"({"id":"st1","patientId":"p1","order":{"id":"o1"}})",
                           R"({"id":"st1","order":{"id":"o1","visitId":"v1"}})"};
    for (const char* json : cases) {
        auto* view = new RadResult(HIS_LOCAL::study(json), window_.get());
        test::settle();
        EXPECT_FALSE(view->isBusy()) << json;
        EXPECT_TRUE(view->frames().isEmpty()) << json;
        delete view;
    }
    // Checked once after the loop, so it covers the three cases together.
    EXPECT_EQ(searches->load(), 0);
}

TEST_F(RadResultTest, AVisitWithoutResultsEndsIdle) {
    // Replaces the set-up's route, so the counter is not touched in this test.
    stub->on("POST", "/report/tm/archetype-result/search", StubReply::json("[]"));
    auto* view = new RadResult(HIS_LOCAL::study(R"({"id":"st1","patientId":"p1","order":{"id":"o1","visitId":"v1"}})"),
                               window_.get());
    ASSERT_TRUE(test::waitFor([&] { return !view->isBusy(); }, 5000));
    EXPECT_TRUE(view->frames().isEmpty());
    // With no results there are no archetype ids, and the second request is left out instead of
    // being sent with an empty list.
    EXPECT_TRUE(stub->requestsTo("POST", "/report/tm/archetype/get-many").empty());
    delete view;
}

} // namespace
