// The note editor over the stub: Save sends the text as the visit's notes and empties the field;
// an empty text sends nothing, a refused save keeps the text with the server's message, and a
// second press while saving sends nothing more.
#include <QTest>

#include <gtest/gtest.h>

#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/emr/emr_note_create.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kVisit = "/main/visit/v1";

// SetUp registers a successful save; a test that needs another outcome registers its own answer
// for the same address before saving.
class EmrNoteCreateTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("PUT", kVisit, StubReply::json(R"({"id":"v1"})"));
        showWindow(QSize(900, 600));
        // The callback counts finished saves in `created`, which tests use both as the sign of
        // success and as proof that a refused save did not report one.
        note = new EmrNoteCreate("v1", [this] { ++created; }, window_.get());
        note->resize(600, 160);
        note->show();
        test::settle();
    }
    // Sets the text directly, without key presses.
    void type(const QString& text) { note->field()->editor()->setText(text); }

    test::RecordingNotifier toasts;
    EmrNoteCreate* note = nullptr;
    int created = 0;
};

TEST_F(EmrNoteCreateTest, SaveSendsTheNotesAndEmptiesTheField) {
    type("Came back with fever");
    QTest::mouseClick(note->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return created == 1; }, 5000));
    const auto sent = stub->requestsTo("PUT", kVisit);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["notes"], "Came back with fever");
    // A note carries no orders: the key may be absent or hold an empty array.
    EXPECT_TRUE(!body.contains("orderDetails") || body["orderDetails"] == Json::array());
    EXPECT_EQ(note->field()->text(), "");
}

TEST_F(EmrNoteCreateTest, AnEmptyTextSendsNothingAndClearSendsNothing) {
    QCoro::waitFor(note->saveNote());
    // Blanks count as an empty text and put an error on the field.
    type("   ");
    QCoro::waitFor(note->saveNote());
    EXPECT_FALSE(note->field()->errorMessage().isEmpty());
    type("draft");
    QTest::mouseClick(note->clearButton(), Qt::LeftButton);
    EXPECT_EQ(note->field()->text(), "");
    // Lets any request that did go out arrive first; otherwise the empty list could just mean that
    // it was checked too early.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("PUT", kVisit).empty());
    EXPECT_EQ(created, 0);
}

TEST_F(EmrNoteCreateTest, ARefusedSaveKeepsTheTextAndShowsTheMessage) {
    stub->on("PUT", kVisit, StubReply::json(R"({"message":"Visit is closed"})", 400));
    type("Late note");
    QCoro::waitFor(note->saveNote());
    EXPECT_EQ(note->field()->text(), "Late note");
    EXPECT_EQ(created, 0);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "Visit is closed");
    // The button is free again, so the kept text can be sent once more.
    EXPECT_FALSE(note->saveButton()->isButtonDisabled());
}

TEST_F(EmrNoteCreateTest, ADoublePressSendsOnce) {
    StubReply slow = StubReply::json(R"({"id":"v1"})");
    // Holds the first save open long enough for the second call to meet it.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("PUT", kVisit, slow);
    type("Once");
    // A QCoro task runs at once up to its first wait, so the saving state can be checked on the
    // next line.
    auto first = note->saveNote();
    EXPECT_TRUE(note->isSaving());
    EXPECT_TRUE(note->saveButton()->isButtonDisabled());
    // Returns without a request while the first save is under way. The first task is awaited after
    // it, and just one request and one callback remain.
    QCoro::waitFor(note->saveNote());
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(stub->requestsTo("PUT", kVisit).size(), 1u);
    EXPECT_EQ(created, 1);
}

} // namespace
} // namespace his
