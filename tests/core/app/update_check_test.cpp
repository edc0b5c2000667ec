// The update check against the loopback stub: the version file, the reply, the updater started
// detached (the recording stand-in) and the end of the process.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/app/programs/program_runner.h"
#include "core/app/setup_dependencies.h"
#include "core/app/update_check.h"
#include "core/store/shared_pref.h"
#include "support/recording_program.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

// Runs the update check from the installed version file to the end of the process, after first
// testing the version comparison alone. The fixture points every path at a temporary folder and
// the update address at the stub server, and records exit codes instead of letting the process
// end. A test writes version.txt, sets the server's reply and runs the check. It then looks at the
// printed lines, the requests received, whether the updater ran and which exit codes were
// recorded.
TEST(VersionComparison, ComponentsComparedAsWholeNumbers) {
    struct Case {
        const char* latest;
        const char* current;
        std::optional<bool> newer;
    };
    // Parts are compared as numbers from the left, so 1.10 beats 1.9.9 and 01.2 equals 1.2. When
    // one version runs out of parts the longer one is newer: 1.2.0 beats 1.2. The longest numbers
    // do not fit in 64 bits, so the comparison must not overflow. An empty part, a sign, a space
    // or a letter gives no answer at all.
    const Case cases[] = {
        {"1.2.0", "1.2", true},   {"1.2", "1.2.0", false},  {"1.10", "1.9.9", true}, {"1.2", "1.2", false},
        {"2", "10", false},       {"1.4.12", "1.4.2", true}, {"01.2", "1.2", false}, {"1.3", "1.2.9", true},
        {"100000000000000000001.0", "100000000000000000000.9", true},
        {"1.2-beta", "1.2", std::nullopt}, {"1.2", "1.x", std::nullopt}, {"", "1", std::nullopt},
        {"1..2", "1", std::nullopt},       {"1.2", " 1.2", std::nullopt}, {"-1", "0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " vs " + c.current);
        EXPECT_EQ(isNewerVersion(c.latest, c.current), c.newer);
    }
}

class UpdateCheckTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base comes first because the stub's address is needed below.
        ServerFixture::SetUp();
        // Without this recorder, ending the process would end the test run itself.
        setProcessEnder([this](int code) { endedWith.push_back(code); });
        settings.applicationFolder = dir.filePath(QStringLiteral("app"));
        QDir().mkpath(settings.applicationFolder);
        settings.updateOrigin = stub->baseUrl();
        settings.updaterPath = dir.filePath(QStringLiteral("updater/qorvane-updater"));
        settings.attemptFile = dir.filePath(QStringLiteral("state/update-attempt.txt"));
        // No wait between starting the updater and ending, which keeps the tests quick.
        settings.exitDelay = std::chrono::milliseconds(0);
        ASSERT_TRUE(test::RecordingProgram::installAt(settings.updaterPath));
        // A signed-in session is set up so that a test can show that neither the token nor the
        // tenant goes out with the request.
        prefs().setToken("token-1");
        prefs().setTenantId("acme");
    }
    void TearDown() override {
        // The recorder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        setProcessEnder({});
        ServerFixture::TearDown();
    }
    // The file is closed when f goes out of scope, so the text is on disk before the check reads
    // it.
    void installVersion(const QByteArray& text) {
        QFile f(QDir(settings.applicationFolder).filePath(QStringLiteral("version.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A later call replaces the reply for the same path, which lets one test offer several
    // versions in turn.
    void offer(const std::string& body, int status = 200) {
        stub->on("GET", "/main/public/version/latest", StubReply::json(body, status));
    }
    // Blocks until the coroutine has finished, so results can be read straight afterwards.
    void check() { QCoro::waitFor(checkAndUpdate(settings)); }
    std::vector<std::string> lines() const { return out; }

    QTemporaryDir dir;
    UpdateCheckSettings settings;
    test::RecordingProgram updater;
    std::vector<int> endedWith;
};

TEST_F(UpdateCheckTest, WithoutVersionFileNothingIsAsked) {
    // With no local version to compare there is no reason to ask the server, so the check stops
    // before the request.
    check();
    EXPECT_EQ(lines(), std::vector<std::string>{"❌ version.txt олдсонгүй."});
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(UpdateCheckTest, SameOrOlderVersionStartsNothing) {
    for (const char* latest : {"1.4.2", "1.4.1", "1.3.9"}) {
        SCOPED_TRACE(latest);
        // Printed lines pile up over the rounds, and the comparison below expects those of a
        // single check.
        out.clear();
        // The space and newline around the version are trimmed, as the printed "1.4.2" shows.
        installVersion(" 1.4.2\n");
        offer(std::string(R"({"latest_version":")") + latest + "\"}");
        check();
        const std::vector<std::string> want = {"📦 Local version: 1.4.2", std::string("🌐 Latest version: ") + latest,
                                               "✅ Та хамгийн сүүлийн хувилбарыг ашиглаж байна."};
        EXPECT_EQ(lines(), want);
    }
    EXPECT_FALSE(updater.ran());
    EXPECT_TRUE(endedWith.empty());
}

TEST_F(UpdateCheckTest, NewerVersionStartsTheUpdaterAloneAndEnds) {
    installVersion("1.2");
    offer(R"({"latest_version":"1.2.0"})");
    check();
    const auto sent = stub->requestsTo("GET", "/main/public/version/latest");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasHeader("authorization"));
    EXPECT_FALSE(sent[0].hasHeader("x-tenant-id"));
    // The updater runs detached, so its start has to be waited for before its arguments can be
    // read.
    ASSERT_TRUE(updater.waitForRun());
    EXPECT_TRUE(updater.arguments().isEmpty());  // nothing of the reply reaches the updater
    EXPECT_EQ(lines().back(), "🚀 Updater ажиллуулж байна: " + settings.updaterPath.toStdString());
    EXPECT_EQ(endedWith, std::vector<int>{0});
    EXPECT_TRUE(processEnding());
}

TEST_F(UpdateCheckTest, AnUpdateThatDidNotTakeIsNotStartedAgain) {
    installVersion("1.2");
    offer(R"({"latest_version":"1.3"})");
    check();
    ASSERT_TRUE(updater.waitForRun());
    // Removes the trace of the first run, so that ran() below speaks only of the second check.
    QFile::remove(updater.folder() + QStringLiteral("/arguments.txt"));
    // Setting the recorder again also brings processEnding back to false, as in a new process. The
    // codes recorded so far stay.
    setProcessEnder([this](int code) { endedWith.push_back(code); });

    // The next start: version.txt still reads 1.2.
    check();
    // Version 1.3 was already tried and the installed version is still 1.2. Starting the updater
    // again would repeat the same update at each start, so the program carries on instead.
    EXPECT_FALSE(updater.ran());
    EXPECT_EQ(endedWith, std::vector<int>{0});
    EXPECT_FALSE(processEnding());

    // A later version is tried again.
    offer(R"({"latest_version":"1.4"})");
    check();
    EXPECT_TRUE(updater.waitForRun());
    // One code from the first attempt and one from 1.4; the check in between added none.
    EXPECT_EQ(endedWith, (std::vector<int>{0, 0}));
}

TEST_F(UpdateCheckTest, BadRepliesGiveOneLineAndStartUpGoesOn) {
    const std::string failure = "⚠️ Шалгах явцад алдаа гарлаа: ";
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string lastLine;  // a prefix
    };
    const Case cases[] = {
        {"not JSON", "<html>", 200, failure},
        {"not an object", "[1]", 200, failure},
        {"a number", R"({"latest_version":2})", 200, failure},
        {"not numeric", R"({"latest_version":"1.2-beta"})", 200, failure},
        {"missing", R"({"version":"9"})", 200, "❌ Шинэ хувилбарын мэдээлэл байхгүй байна."},
        {"null", R"({"latest_version":null})", 200, "❌ Шинэ хувилбарын мэдээлэл байхгүй байна."},
        {"refused", R"({"latest_version":"9"})", 500, "❌ Шинэчлэлийн JSON олдсонгүй."},
        {"not found", "{}", 404, "❌ Шинэчлэлийн JSON олдсонгүй."},
    };
    installVersion("1.2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        offer(c.body, c.status);
        check();
        // Calling back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(lines().empty());
        // rfind with position 0 can match only at the start, which makes this a prefix check.
        EXPECT_EQ(lines().back().rfind(c.lastLine, 0), 0u) << lines().back();
    }
    EXPECT_FALSE(updater.ran());
    EXPECT_TRUE(endedWith.empty());
}

TEST_F(UpdateCheckTest, ANumberVersionIsPrintedThenFails) {
    installVersion("1.2");
    // The reply's version is printed before its type is checked, so the number still appears in
    // the second line.
    offer(R"({"latest_version":2})");
    check();
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[1], "🌐 Latest version: 2");
    EXPECT_EQ(lines()[2], "⚠️ Шалгах явцад алдаа гарлаа: latest_version is not text");
}

TEST_F(UpdateCheckTest, UnreachableOrSilentServerEndsWithTheFailureLine) {
    installVersion("1.2");
    stub->on("GET", "/main/public/version/latest", StubReply::hangs());
    // The stub does not answer, so this limit is what ends the wait.
    settings.timeLimit = std::chrono::milliseconds(300);
    check();
    EXPECT_EQ(lines().back().rfind("⚠️ Шалгах явцад алдаа гарлаа: ", 0), 0u);

    out.clear();
    stopServer();
    check();
    // The local version is printed before the request, so a stopped server leaves that line and
    // then the failure.
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1].rfind("⚠️ Шалгах явцад алдаа гарлаа: ", 0), 0u);
    EXPECT_FALSE(updater.ran());
    EXPECT_TRUE(endedWith.empty());
}

TEST_F(UpdateCheckTest, PlainAddressesOtherThanThisMachineAreRefused) {
    installVersion("1.2");
    // Plain http is accepted for the loopback stub in the other tests. For another host the check
    // fails before a request is sent.
    settings.updateOrigin = QStringLiteral("http://updates.example");
    check();
    EXPECT_EQ(lines().back(), "⚠️ Шалгах явцад алдаа гарлаа: the update server address is not an https address: "
                              "http://updates.example");
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(UpdateCheckTest, AMissingUpdaterIsAFailureLine) {
    installVersion("1.2");
    offer(R"({"latest_version":"2.0"})");
    settings.updaterPath = dir.filePath(QStringLiteral("nowhere/updater"));
    check();
    EXPECT_EQ(lines().back().rfind("⚠️ Шалгах явцад алдаа гарлаа: the program ", 0), 0u);
    // The process may end only once the updater has started. Here the start fails, so the program
    // has to go on running.
    EXPECT_TRUE(endedWith.empty());
    EXPECT_FALSE(processEnding());
}

TEST_F(UpdateCheckTest, StartUpStopsWhenTheProcessEnds) {
    setUpdateCheck([]() -> QCoro::Task<void> {
        endProcess(0);
        co_return;
    });
    std::optional<bool> done;
    QCoro::waitFor(setupDependencies([&](bool ok) { done = ok; }));
    // The replaced check is global, so it is put back before the expectations and cannot leak into
    // later tests.
    setUpdateCheck({});
    // This asks whether the optional is empty, meaning that the callback was not called. A
    // callback with false would fail here.
    EXPECT_FALSE(done);
    EXPECT_EQ(endedWith, std::vector<int>{0});
}

} // namespace
