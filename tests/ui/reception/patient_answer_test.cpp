// The telemedicine answer page at "/patient-answer": the questionnaire, and "Continue", which
// opens the video-meeting site and then shows the clinical record, or stays and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "core/app/screen_names.h"
#include "core/app/url_opener.h"
#include "core/base/log.h"
#include "core/store/asset_root.h"
#include "core/store/env.h"
#include "support/app_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/frame/screen_registry.h"
#include "ui/reception/patient_answer.h"

namespace his {
namespace {

// Drives the questionnaire page with real mouse clicks and checks what reaches the URL opener, the
// router and the log. Both address tests go through open(), which sets the meeting address,
// installs a recording opener, stores a session and only then mounts the route; the picture test
// builds the page alone in its own window. The log sink, the URL opener, Env and the button pause
// outlive a single test, so TearDown puts back what SetUp and open() changed.
class PatientAnswerTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage(QStringLiteral("en"));
        // The pause is a static setting shared by the buttons of the whole process, so TearDown
        // has to put 1000 back for the tests that follow.
        AppSolidButton::setPauseMs(0);
        // The sink captures this fixture, so TearDown must clear it before the fixture dies;
        // otherwise a later log line would be appended to a destroyed vector. Each view is copied
        // into a string, as it need not outlive the call.
        diag::setSink([this](diag::Stream, std::string_view line) { lines.emplace_back(line); });
        showPendingFor(Screen::EMR);
    }
    void TearDown() override {
        diag::setSink({});
        setUrlOpener(nullptr);
        Env::reset();
        AppSolidButton::setPauseMs(1000);
        AppFixture::TearDown();
    }

    // The page at "/patient-answer" with the meeting address and an opener that answers `openable`.
    PatientAnswer* open(const std::string& address, bool openable) {
        Env::loadFromText("VIDEO_MEETING_URL=" + address + "\n");
        auto recorder = std::make_unique<RecordingUrlOpener>(openable);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // Each open() points it at the new opener.
        opener = recorder.get();
        setUrlOpener(std::move(recorder));
        storeSession(nowSeconds() + 3600);
        mount("/patient-answer");
        test::settle();
        // The cast gives nullptr when the route ended on another page, which is why callers assert
        // the result before using it.
        return qobject_cast<PatientAnswer*>(page());
    }
    // Compares whole lines, so a longer message that merely contains the text does not count.
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    RecordingUrlOpener* opener = nullptr;
    std::vector<std::string> lines;
};

TEST_F(PatientAnswerTest, TheQuestionsThenContinueOpensTheMeetingAndTheRecord) {
    PatientAnswer* answer = open("https://meet.example.test/room", true);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->title()->text(), "Doctor's questionnaire");
    QStringList questions;
    for (RenderQAndA* item : answer->items()) {
        questions << item->question();
        EXPECT_EQ(item->shownAnswer(), RenderQAndA::placeholderAnswer());
    }
    // The list comparison also fixes the order and the number of the questions.
    EXPECT_EQ(questions, (QStringList{"What are your symptoms?", "Onset of symptoms?",
                                      "Have your symptoms gotten better or worse?", "Body site?"}));
    EXPECT_EQ(answer->continueButton()->text(), "Continue");

    QTest::mouseClick(answer->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return router().state().path == u"/emr-home"; }));
    // asked() holds what the page requested and opened() what the opener accepted; with an opener
    // that says yes, both hold the one address.
    EXPECT_EQ(opener->asked(), QList<QUrl>{QUrl("https://meet.example.test/room")});
    EXPECT_EQ(opener->opened(), QList<QUrl>{QUrl("https://meet.example.test/room")});
    // SetUp called showPendingFor(Screen::EMR), so the route ends on a placeholder that carries
    // the screen's name instead of the full clinical record.
    auto* record = qobject_cast<PendingScreen*>(page());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->spec().screen.toString(), "EMR");
}

TEST_F(PatientAnswerTest, AnAddressThatCannotBeOpenedLeavesThePageWithADebugLine) {
    // Only the first row reaches the opener, which refuses it: asked() has one entry and opened()
    // none. The other rows have an opener that would accept, yet asked() stays empty, so the page
    // itself turned the address down. For the empty address the expected log line ends right after
    // "url: ".
    struct Case {
        std::string address;
        bool openable;
        bool asked;
    } cases[] = {
        {"https://meet.example.test/room", false, true},
        {"ftp://meet.example.test/room", true, false},
        {"javascript:alert(1)", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        // Lines of the case before must not satisfy the check of this one.
        lines.clear();
        PatientAnswer* answer = open(c.address, c.openable);
        ASSERT_NE(answer, nullptr) << c.address;
        QTest::mouseClick(answer->continueButton(), Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(logged("Cannot launch url: " + c.address)) << c.address;
        EXPECT_EQ(opener->asked().size(), c.asked ? 1 : 0) << c.address;
        EXPECT_TRUE(opener->opened().isEmpty()) << c.address;
        EXPECT_EQ(router().state().path, "/patient-answer") << c.address;
        // The same pointer shows that the page was kept, not built again at the same path.
        EXPECT_EQ(page(), answer) << c.address;
        // The window goes first, so its widgets are gone before the providers they may still use;
        // settle() then lets pending work finish before the next open() mounts again.
        window_.reset();
        providers_.reset();
        test::settle();
    }
}

TEST_F(PatientAnswerTest, APictureOfThePage) {
    test::usePictureTexts();
    QMainWindow window;
    window.setCentralWidget(new PatientAnswer(&window));
    window.resize(1200, 800);
    window.show();
    test::settle();
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without HIS_SNAPSHOT_DIR the test only checks that the page can be drawn, and no file is
    // written.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/telemedicine-answer.png")));
    }
}

} // namespace
} // namespace his
