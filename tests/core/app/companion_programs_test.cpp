// The capture programs (the recording stand-in under the asset folder), the fingerprint fetched
// from the loopback stub, and the small workstation helpers.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include "core/app/programs/companion_programs.h"
#include "core/app/workstation_helpers.h"
#include "core/base/clock.h"
#include "core/store/asset_root.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_program.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

// Gives each test the stub server, a temporary asset folder, a recording program and a recording
// notifier. The program paths depend on the asset root, so the root is set before installBoth()
// places the recording program at them.
class CompanionProgramsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        setAssetRoot(assets.path());
        Translator::instance().clear();
        // The second text differs from its key, so an expected "No fingerprint" shows that the
        // toast went through the translator.
        Translator::instance().install("en", {{"Success", "Success"},
                                              {"Failed_to_get_fingerprint_data", "No fingerprint"}});
        Translator::instance().setLanguage("en");
    }
    void TearDown() override {
        // The asset root is global and the temporary folder disappears with the fixture, so the
        // path is dropped while the folder still exists.
        setAssetRoot({});
        ServerFixture::TearDown();
    }
    // Returns void because ASSERT_TRUE can be used only in functions that return nothing.
    void installBoth() {
        ASSERT_TRUE(test::RecordingProgram::installAt(Helper::endoscopyProgram()));
        ASSERT_TRUE(test::RecordingProgram::installAt(Helper::fingerPrintProgram()));
    }
    std::string base() const { return stub->baseUrl().toStdString(); }
    // Picks the descriptions of one kind in the order they were raised, so a comparison with a
    // list also checks how many there were.
    std::vector<QString> toasts(const char* kind) const {
        std::vector<QString> out;
        for (const auto& e : notifier.entries)
            if (e.kind == kind) out.push_back(e.description);
        return out;
    }

    QTemporaryDir assets;
    test::RecordingProgram program;
    test::RecordingNotifier notifier;
};

TEST_F(CompanionProgramsTest, AddressDropsEveryHttpsPrefix) {
    struct Case {
        const char* baseUrl;
        const char* want;
    };
    const Case cases[] = {
        {"https://his.example/api", "endosp://his.example/api/file/exam/upload64/v1_endoscopy"},
        {"https://a.example/https://b", "endosp://a.example/b/file/exam/upload64/v1_endoscopy"},
        {"http://his.local", "endosp://http://his.local/file/exam/upload64/v1_endoscopy"},
    };
    for (const auto& c : cases) {
        Env::loadFromText(std::string("BASE_URL=") + c.baseUrl + "\n");
        EXPECT_EQ(Helper::companionAddress("endosp://", "v1_endoscopy"), c.want);
    }
}

TEST_F(CompanionProgramsTest, EndoscopyGetsTheOneAddressAndReportsItsExitCode) {
    installBoth();
    EXPECT_TRUE(QCoro::waitFor(Helper::openEndoScopyExe("v-17")));
    const std::string address = "endosp://" + base() + "/file/exam/upload64/v-17_endoscopy";
    // Comparing the whole list shows that the program gets exactly one argument, the address.
    EXPECT_EQ(program.arguments(), QStringList{QString::fromStdString(address)});
    EXPECT_EQ(toasts("info"), std::vector<QString>{"Success"});
    EXPECT_TRUE(printed("ENDO: " + address));
    EXPECT_TRUE(printed("Platform: " + Helper::endoscopyProgram().toStdString()));

    // Emptied so that the last check sees the second run alone: a non-zero exit code returns false
    // and raises no toast of any kind, not even an error.
    notifier.entries.clear();
    program.setExitCode(3);
    EXPECT_FALSE(QCoro::waitFor(Helper::openEndoScopyExe("v-17")));
    EXPECT_TRUE(notifier.entries.empty());
}

TEST_F(CompanionProgramsTest, RefusedIdsAndMissingProgramsStartNothing) {
    // The id becomes part of an address path, so characters with a meaning there are refused. A
    // single dot is enough, as "v.1" shows, and so is an empty id.
    for (const char* id : {"a/b", "a?b", "..", "v.1", "", "v 1"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Helper::isCompanionKeyId(id));
    }
    EXPECT_TRUE(Helper::isCompanionKeyId("Ab-9_x"));

    installBoth();
    for (const char* id : {"../x", "a?b=1"}) {
        EXPECT_FALSE(QCoro::waitFor(Helper::openEndoScopyExe(id)));
        EXPECT_FALSE(QCoro::waitFor(Helper::getPatientFingerPrint(id)));
    }
    EXPECT_FALSE(program.ran());
    // Two refused ids give two errors, not four: the fingerprint call raises one for each id, and
    // the endoscopy call just returns false.
    EXPECT_EQ(toasts("error").size(), 2u);

    // No program under the asset folder.
    setAssetRoot(program.folder());
    out.clear();
    EXPECT_FALSE(QCoro::waitFor(Helper::openEndoScopyExe("v1")));
    // rfind with position 0 can match only at the start, so this is a prefix test on the latest
    // printed line; the rest of the message is left open.
    EXPECT_EQ(out.back().rfind("ENDO: the program ", 0), 0u);
    EXPECT_FALSE(QCoro::waitFor(Helper::getPatientFingerPrint("v1")));
    EXPECT_FALSE(program.ran());
    // The missing program adds one error, again from the fingerprint call alone.
    EXPECT_EQ(toasts("error").size(), 3u);
}

TEST_F(CompanionProgramsTest, FingerprintIsFetchedByTheSameKeyAfterExitZero) {
    installBoth();
    // The capture program uploads under v1_finger and the list is read back by that same key; if
    // the two differed, the fetch would miss what was just captured.
    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json(R"([{"name":"f","base64":"QUJD"}])"));
    EXPECT_EQ(QCoro::waitFor(Helper::getPatientFingerPrint("v1")), "QUJD");
    EXPECT_EQ(program.arguments(),
              QStringList{QString::fromStdString("finger://" + base() + "/file/exam/upload64/v1_finger")});
    EXPECT_EQ(toasts("info"), std::vector<QString>{"Success"});

    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json("[]"));
    // An empty list is no failure for the full capture, which gives an empty text and no error
    // toast. getFingerPrint reports the same reply as no value, and gives an empty text when an
    // entry exists but lacks its base64 field.
    EXPECT_EQ(QCoro::waitFor(Helper::getPatientFingerPrint("v1")), "");
    EXPECT_FALSE(QCoro::waitFor(Helper::getFingerPrint("v1")));
    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json(R"([{"name":"f"}])"));
    EXPECT_EQ(QCoro::waitFor(Helper::getFingerPrint("v1")), "");
    EXPECT_TRUE(toasts("error").empty());
}

TEST_F(CompanionProgramsTest, FailedCaptureIsAnUnsuccessfulValueWithOneToast) {
    installBoth();
    program.setExitCode(1);
    EXPECT_FALSE(QCoro::waitFor(Helper::getPatientFingerPrint("v1")));
    EXPECT_EQ(toasts("error"), std::vector<QString>{"No fingerprint"});
    // After a failed exit code the server is not asked, since an older print stored under the key
    // could otherwise pass for the new one.
    EXPECT_TRUE(stub->requestsTo("GET", "/file/exam/list/base64/v1_finger").empty());

    notifier.entries.clear();
    program.setExitCode(0);
    // Now the program succeeds and the fetch fails; the caller still sees one error toast and no
    // value.
    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json("{}", 500));
    EXPECT_FALSE(QCoro::waitFor(Helper::getPatientFingerPrint("v1")));
    EXPECT_EQ(toasts("error"), std::vector<QString>{"No fingerprint"});
}

TEST_F(CompanionProgramsTest, DirectPayOnlyForTheExactText) {
    struct Case {
        const char* line;
        bool direct;
    };
    // A missing line means direct payment, but once the line is present only the lower-case "true"
    // does. An empty value therefore differs from no line at all.
    const Case cases[] = {{"", true},          {"DIRECT_PAY=true\n", true}, {"DIRECT_PAY=TRUE\n", false},
                          {"DIRECT_PAY=1\n", false}, {"DIRECT_PAY=false\n", false}, {"DIRECT_PAY=\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Env::loadFromText(c.line);
        EXPECT_EQ(Helper::isPayDirect(), c.direct);
    }
    // With no environment loaded the call throws, so the default for a missing line cannot hide a
    // forgotten load.
    Env::reset();
    EXPECT_THROW(Helper::isPayDirect(), EnvNotInitializedError);
}

TEST_F(CompanionProgramsTest, TerminalRequestIdIsTenantAndMilliseconds) {
    // The microseconds are cut, not rounded, to milliseconds: 1700000000123456 becomes
    // 1700000000123.
    const DateTime now = DateTime::fromEpochMicros(1700000000123456, true);
    ScopedClock clock(now);
    // Without a stored tenant the prefix is the literal word "null", not an empty part.
    EXPECT_EQ(Helper::terminalPosRequestId(), "null/1700000000123");
    prefs().setTenantId("acme");
    EXPECT_EQ(Helper::terminalPosRequestId(), "acme/1700000000123");
}

TEST_F(CompanionProgramsTest, LogoIsFetchedWithoutSessionHeaders) {
    // No stored organization and an empty imagePath both mean that there is no logo address.
    EXPECT_FALSE(Helper::companyLogoUrl());
    prefs().setLoggedOrganization(Json{{"id", "o1"}, {"imagePath", ""}});
    EXPECT_FALSE(Helper::companyLogoUrl());

    // Token and tenant are stored first; without them the missing headers checked below would
    // prove nothing.
    prefs().setToken("token-1");
    prefs().setTenantId("acme");
    prefs().setLoggedOrganization(Json{{"id", "o1"}, {"imagePath", "logo.png"}});
    StubReply png = StubReply::json("PNGDATA");
    png.contentType = "image/png";
    stub->on("GET", "/file/file/logo.png", png);
    EXPECT_EQ(QCoro::waitFor(Helper::getCompanyLogo()), QByteArray("PNGDATA"));
    const auto sent = stub->requestsTo("GET", "/file/file/logo.png");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasHeader("authorization"));
    EXPECT_FALSE(sent[0].hasHeader("x-tenant-id"));

    // A bare file name is placed under /file/file/ on the server, while a full address is used
    // unchanged.
    const std::string absolute = base() + "/elsewhere/logo.png";
    prefs().setLoggedOrganization(Json{{"id", "o1"}, {"imagePath", absolute}});
    EXPECT_EQ(Helper::companyLogoUrl(), QUrl(QString::fromStdString(absolute)));
    EXPECT_FALSE(QCoro::waitFor(Helper::getCompanyLogo()));  // 404 from the stub
}

} // namespace
