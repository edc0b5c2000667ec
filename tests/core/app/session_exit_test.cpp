// Logging out and clearing the cache: what the server sees and what the workstation keeps; the
// session secrets in a real credential store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/app/session_exit.h"
#include "core/net/picture_cache.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/injector.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"

namespace his {
namespace {

class SessionExitTest : public test::ServerFixture {
protected:
    // Stores both what logout must remove, the tokens and the user, and what it must keep, the
    // login name and the tenant.
    void storeSession() {
        prefs().setToken("tok-1");
        prefs().setRefreshToken("refresh-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p1"}});
        prefs().setLoginName("nurse");
        prefs().setTenantId("t1");
    }
    // Encodes a small image in memory, so the test needs no picture file. The buffer has to be
    // open for writing before save() can use it.
    static std::string png() {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }
};

TEST_F(SessionExitTest, LogoutDeletesTheDeviceTokenWhileTheSessionHoldsThenRemovesTheSession) {
    // The server's refusal with 500 must not stop the logout, so both rounds expect the same
    // result.
    for (const int status : {200, 500}) {
        SCOPED_TRACE(status);
        stub->clearRequests();
        // The round before has removed the session, so it is stored anew each time.
        storeSession();
        prefs().set(pref::kFcmToken, "dev-1");
        // The starting text tells a handler that was never called from a request that came without
        // the header.
        std::string tokenWhenDeleted = "none";
        stub->on("DELETE", "/notification/device-token/dev-1", [&, status](const test::RecordedRequest& r) {
            tokenWhenDeleted = r.header("Authorization");
            return test::StubReply::json("{}", status);
        });
        EXPECT_TRUE(QCoro::waitFor(SessionExit::logOut()));
        // The token still being in the header proves the order: the device token is deleted first,
        // the session removed afterwards. The other way round, the request would have no token to
        // carry.
        EXPECT_EQ(tokenWhenDeleted, "Bearer tok-1");
        EXPECT_FALSE(prefs().getToken());
        EXPECT_FALSE(prefs().getString(pref::kRefreshToken));
        EXPECT_FALSE(prefs().getLoggedInUser());
        EXPECT_EQ(prefs().getLoginName(), "nurse");
        EXPECT_EQ(prefs().getTenantId(), "t1");
    }
}

// Without a stored device token the logout skips the DELETE request, yet still succeeds and
// removes the session.
TEST_F(SessionExitTest, WithoutADeviceTokenNothingIsSent) {
    storeSession();
    EXPECT_TRUE(QCoro::waitFor(SessionExit::logOut()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty());
    EXPECT_FALSE(prefs().getToken());
}

TEST_F(SessionExitTest, ClearCacheEmptiesTheCacheBoxesThePreferencesAndThePicturesButKeepsTheQueue) {
    QTemporaryDir pictures;
    // The folder is shared by the whole process, so the last line of the test resets it before the
    // temporary directory goes away.
    PictureCache::setFolder(pictures.path());
    storeSession();
    HiveQorImpl::setData("patients", Json{{"id", "p1"}, {"firstName", "Сараа"}});
    // This entry stands for the queue of failed requests, the one box that must survive clearing.
    HiveQorImpl::setData(HiveQorImpl::kFailedRequests,
                         Json{{"id", "1"}, {"method", "POST"}, {"body", {{"requestType", "patientCreate"}}}});
    // The json() helper is used only to wrap the bytes; the content type is replaced on the next
    // line. The max-age header allows the picture to be kept and reused.
    auto picture = test::StubReply::json(png());
    picture.contentType = "image/png";
    picture.headers.emplace("Cache-Control", "max-age=3600");
    stub->on("GET", "/file/file/a.png", picture);
    const QUrl address = PictureCache::fileUrl(QStringLiteral("a.png"));
    EXPECT_EQ(address.path(), "/file/file/a.png");
    EXPECT_TRUE(PictureCache::fileUrl(QString()).isEmpty());
    ASSERT_TRUE(QCoro::waitFor(PictureCache::load(address)));
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/a.png").at(0).header("Authorization"), "Bearer tok-1");
    // Seen once, the picture shows again from the cache.
    stub->on("GET", "/file/file/a.png", test::StubReply::json("{}", 404));
    // The server now answers 404, so a successful load can only come from the cache.
    ASSERT_TRUE(QCoro::waitFor(PictureCache::load(address)));

    SessionExit::clearCache();
    EXPECT_FALSE(HiveQorImpl::getData("patients", "p1"));
    EXPECT_EQ(HiveQorImpl::getListData(HiveQorImpl::kFailedRequests).size(), 1u);
    EXPECT_FALSE(prefs().getToken());
    // Clearing the cache goes further than logging out, which keeps the login name.
    EXPECT_FALSE(prefs().getLoginName());
    // With the cached copy gone, the load has to ask the server again and meets the 404.
    EXPECT_FALSE(QCoro::waitFor(PictureCache::load(address)));
    PictureCache::setFolder({});
}

// Runs in a private session bus with a test keyring (started by the test below).
TEST(KeychainChild, LogoutLeavesNoSecretBehind) {
    // The variable is set only by the parent test below, so an ordinary run never writes to the
    // keyring of the person running it.
    if (qEnvironmentVariableIsEmpty("HIS_KEYCHAIN_CHILD")) GTEST_SKIP() << "runs on a private session bus";
    const std::string service = "Qorvane HIS keyring test";
    auto pref = std::make_shared<SharedPref>(std::make_unique<MemoryKeyValueStore>(),
                                             std::make_shared<KeychainSecretStore>(service));
    QCoro::waitFor(pref->init());
    Injector::instance().registerSharedPref(pref);
    pref->setToken("access-1");
    pref->setRefreshToken("refresh-1");
    // The setters return before the secrets are known to be written, so the flush is awaited
    // before the keyring is read.
    QCoro::waitFor(pref->flushSecrets());
    // A second store under the same service name reads the keyring itself, not anything the
    // preferences still hold in memory.
    KeychainSecretStore reader(service);
    const SecretRead stored = QCoro::waitFor(reader.read("session"));
    if (stored.status != SecretStatus::Ok) {
        // The message goes out and is flushed by hand because _Exit() doesn't flush the standard
        // streams. The parent prints it as the reason and treats exit code 77 as a skip.
        std::printf("the test keyring keeps no secret: %s\n", stored.error.c_str());
        std::fflush(stdout);
        std::_Exit(77);
    }
    EXPECT_NE(stored.value.find("refresh-1"), std::string::npos);
    EXPECT_TRUE(QCoro::waitFor(SessionExit::logOut()));
    QCoro::waitFor(pref->flushSecrets());
    // The entry itself must be gone; an entry with an empty value would not do.
    EXPECT_EQ(QCoro::waitFor(reader.read("session")).status, SecretStatus::NotFound);
    // The injector is one instance for the process, so the preferences registered above are taken
    // out again.
    Injector::instance().reset();
}

// Starts this same test program again inside a private D-Bus session with its own keyring and home
// directory, and lets it run only KeychainChild. If a needed tool is missing or no keyring starts,
// the test is skipped rather than failed.
TEST(KeychainSecretStoreTest, LogoutLeavesNoSecretBehindInATestKeyring) {
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (bus.isEmpty() || keyring.isEmpty()) GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is missing";
    QTemporaryDir home;
    // $1 is the temporary home and $2 the test program. All directories point below $1, so the
    // real keyring files stay untouched. The final exec replaces the shell, so the exit code of
    // the test program becomes that of the script.
    const QString script = QStringLiteral(
        "export HOME=\"$1\" XDG_DATA_HOME=\"$1/data\" XDG_RUNTIME_DIR=\"$1/run\" XDG_CONFIG_HOME=\"$1/config\"\n"
        "mkdir -p \"$XDG_RUNTIME_DIR\" \"$XDG_DATA_HOME/keyrings\" && chmod 700 \"$XDG_RUNTIME_DIR\"\n"
        // An unencrypted default keyring, so storing asks no password of anyone.
        "printf 'login' > \"$XDG_DATA_HOME/keyrings/default\"\n"
        "printf '[keyring]\\ndisplay-name=login\\nctime=0\\nmtime=0\\nlock-on-idle=false\\nlock-after=false\\n'"
        " > \"$XDG_DATA_HOME/keyrings/login.keyring\"\n"
        "gnome-keyring-daemon --components=secrets --daemonize >/dev/null || exit 77\n"
        "exec \"$2\" --gtest_filter='KeychainChild.*'\n");
    QProcess child;
    // setProcessEnvironment() replaces the whole environment, so the variable is added to a copy
    // of the current one, which keeps PATH and the rest.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HIS_KEYCHAIN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // After "sh -c script" the next argument becomes $0, which is why "sh" appears twice; the home
    // and the program then follow as $1 and $2. Passed as separate arguments, paths with spaces
    // need no quoting.
    child.start(bus, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                      home.path(), QCoreApplication::applicationFilePath()});
    if (!child.waitForStarted(5000)) GTEST_SKIP() << "the private session bus does not start";
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    if (child.exitCode() == 77) GTEST_SKIP() << "no test keyring starts here: " << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    // Exit code 0 isn't enough, because a skipped test or a filter that matches nothing also ends
    // with 0. The output must report one test passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
} // namespace his
