// The new-password holder against the loopback stub: the rule marks, the mismatch flag and when
// the password is sent.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/app/create_password_controller.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

TEST(PasswordRules, EachRuleOnItsOwn) {
    struct Case {
        const char* password;
        // The four marks stand, in order, for a capital letter, a small letter, a digit and a
        // length of at least 8. "Abcdef1" has 7 characters and misses just the last.
        PasswordRules rules;
    };
    const Case cases[] = {
        {"", {false, false, false, false}},
        {"abc", {false, true, false, false}},
        {"ABCDEFGH", {true, false, false, true}},
        {"12345678", {false, false, true, true}},
        {"Abcdef12", {true, true, true, true}},
        {"Abcdef1", {true, true, true, false}},
        {"Ääöüéèñ1", {false, false, true, true}},  // only A-Z and a-z count as letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Decoding from UTF-8 matters for the accented case: it is 8 characters long but takes
        // more bytes, and the length rule is meant to count characters.
        EXPECT_EQ(PasswordRules::of(QString::fromUtf8(c.password)), c.rules);
    }
    EXPECT_TRUE(PasswordRules::of("Abcdef12").allMet());
    EXPECT_FALSE(PasswordRules::of("Abcdef1").allMet());
}

// Keeps the two outcomes apart: refusals are decided before anything is sent, results follow an
// attempt to reach the server.
class RecordingPasswordView : public CreatePasswordView {
public:
    void showCreateResult(const QString& message) override { results.push_back(message); }
    void showRefusal(const QString& message) override { refusals.push_back(message); }
    std::vector<QString> results, refusals;
};

class CreatePasswordTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no texts installed the messages come back as their keys, which is what the tests
        // compare with.
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
    }
    // Typing sends nothing by itself; a request can only follow from create().
    void type(CreatePasswordController& c, const QString& password, const QString& repeat) {
        c.setNewPassword(password);
        c.setRepeatPassword(repeat);
    }
    std::vector<test::RecordedRequest> sent() const { return stub->requestsTo("POST", "/main/patient/auth/password"); }
    RecordingPasswordView view;
};

TEST_F(CreatePasswordTest, StartsHiddenWithNoMarksAndOffersTheRepeatOnTheFirstChange) {
    CreatePasswordController c(view, QString());
    EXPECT_TRUE(c.hidden());
    EXPECT_FALSE(c.repeatShown());
    EXPECT_FALSE(c.mismatch());
    EXPECT_EQ(c.rules(), PasswordRules{});
    // One character meets too few rules to be accepted, yet it already reveals the repeat field.
    c.setNewPassword("a");
    EXPECT_TRUE(c.repeatShown());
    c.toggleHidden();
    EXPECT_FALSE(c.hidden());
}

TEST_F(CreatePasswordTest, AValidPasswordWithItsCodeIsSentOnce) {
    stub->on("POST", "/main/patient/auth/password", StubReply::json("{}", 200));
    CreatePasswordController c(view, QStringLiteral("4821"));
    type(c, "Abcdef12", "Abcdef12");
    EXPECT_TRUE(c.rules().allMet());
    QCoro::waitFor(c.create());
    ASSERT_EQ(sent().size(), 1u);
    // The body holds the code and the password; the repeat is compared locally and not sent.
    EXPECT_EQ(Json::parse(sent()[0].body), Json({{"code", "4821"}, {"pass", "Abcdef12"}}));
    EXPECT_EQ(view.results, std::vector<QString>{"Password_successfully_created"});
    // The password must not appear in anything printed, on either captured stream.
    for (const auto& line : out) EXPECT_EQ(line.find("Abcdef12"), std::string::npos) << line;
    for (const auto& line : err) EXPECT_EQ(line.find("Abcdef12"), std::string::npos) << line;
}

TEST_F(CreatePasswordTest, AnyOtherStatusIsTheUnsuccessfulPopup) {
    CreatePasswordController c(view, QStringLiteral("4821"));
    type(c, "Abcdef12", "Abcdef12");
    // Success means exactly 200, so even 201 gives the unsuccessful message.
    for (int status : {201, 400, 500}) {
        stub->on("POST", "/main/patient/auth/password", StubReply::json("{}", status));
        QCoro::waitFor(c.create());
    }
    stopServer();
    QCoro::waitFor(c.create());
    // Three statuses and the stopped server make four results; a connection failure is reported
    // like a refusing status.
    EXPECT_EQ(view.results, std::vector<QString>(4, "Password_unsuccessfully_changed"));
}

TEST_F(CreatePasswordTest, AMismatchSendsNothingAndStaysMarked) {
    stub->on("POST", "/main/patient/auth/password", StubReply::json("{}", 200));
    CreatePasswordController c(view, QStringLiteral("4821"));
    type(c, "Abcdef12", "Abcdef13");
    QCoro::waitFor(c.create());
    EXPECT_TRUE(c.mismatch());
    EXPECT_TRUE(sent().empty());
    c.setRepeatPassword("Abcdef12");
    QCoro::waitFor(c.create());
    EXPECT_EQ(sent().size(), 1u);
    // Correcting the repeat lets the second create() send, but the mark set by the first attempt
    // is not cleared.
    EXPECT_TRUE(c.mismatch());
}

TEST_F(CreatePasswordTest, UnmetRulesOrNoCodeSendNothing) {
    struct Case {
        std::optional<QString> code;
        const char* password;
        const char* refusal;
    };
    const Case cases[] = {
        {QStringLiteral("4821"), "abc", "Password_rules_not_met"},
        {QStringLiteral("4821"), "abcdefgh1", "Password_rules_not_met"},
        {QString(), "Abcdef12", "Password_code_missing"},
        {std::nullopt, "Abcdef12", "Password_code_missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // The view is shared by all rounds, so old refusals are cleared. Results are not, which
        // lets the check after the loop cover all four cases.
        view.refusals.clear();
        CreatePasswordController controller(view, c.code);
        type(controller, c.password, c.password);
        QCoro::waitFor(controller.create());
        EXPECT_EQ(view.refusals, std::vector<QString>{c.refusal});
        // Both fields hold the same text, so a refusal for another reason must leave the mismatch
        // mark off.
        EXPECT_FALSE(controller.mismatch());
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(view.results.empty());
}

} // namespace
