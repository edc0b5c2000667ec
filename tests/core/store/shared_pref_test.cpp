/*
 * Runs SharedPref against an INI file in a temporary folder and a secret store held in memory.
 * Ordinary settings go to the file, while the token and the login response go to the secret store,
 * which is written asynchronously and has to be flushed before it is inspected. Opening a second
 * SharedPref over the same file and the same secrets stands for the next run of the program. The
 * tests cover what survives that, what damaged or mistyped values read as, when a session counts
 * as valid, and what logout and clearAll remove.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/store/injector.h"
#include "support/time_zone.h"
#include "core/base/clock.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

using his::Json;
using his::SharedPref;

namespace {

// The secret store is shared between successive open() calls, so a token flushed by one SharedPref
// is found by the next. Folder and secrets are new for each test, since gtest builds a new fixture
// object every time.
struct PrefFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<his::MemorySecretStore> secrets = std::make_shared<his::MemorySecretStore>();
    // The prefs folder does not exist at first, so a test that writes the file by hand has to
    // create it before.
    QString file() const { return dir.filePath("prefs/preferences.ini"); }
    // Waits for init, which reads the secrets, so a caller can ask for the token at once. A test
    // that needs the state before that builds its SharedPref itself.
    std::unique_ptr<SharedPref> open() {
        auto pref = std::make_unique<SharedPref>(std::make_unique<his::IniKeyValueStore>(file()),
                                                 secrets);
        QCoro::waitFor(pref->init());
        return pref;
    }
    // The expiry is in whole seconds since the epoch, not in the microseconds DateTime gives.
    static Json user(std::int64_t exp) { return Json{{"exp", exp}, {"sub", "u1"}}; }
};

// The two keys differ only in the case of a Cyrillic letter and contain a slash, which QSettings
// takes as a group separator. Both must stay apart in the file. The inner block destroys the first
// SharedPref, so the values checked afterwards come from disk.
TEST_F(PrefFixture, KeysSurviveCaseSlashAndCyrillicAcrossReopen) {
    {
        auto pref = open();
        ASSERT_TRUE(pref->saveTableConfig("Төлбөр/paid", Json{{"a", 1}}));
        ASSERT_TRUE(pref->saveTableConfig("төлбөр/paid", Json{{"a", 2}}));
        pref->setLanguage("mn");
        pref->setNavigationCurrentTab(3);
    }
    auto pref = open();
    EXPECT_EQ(pref->getTableConfig("Төлбөр/paid"), (Json{{"a", 1}}));
    EXPECT_EQ(pref->getTableConfig("төлбөр/paid"), (Json{{"a", 2}}));
    EXPECT_EQ(pref->getLanguage(), "mn");
    EXPECT_EQ(pref->getNavigationCurrentTab(), 3);
}

// A value stored as another kind is not converted: the text "3" is no tab number and the integer 7
// no tenant id. JSON of the wrong shape, such as a list where an object belongs, reads as nothing
// too. Tabs fall back to an empty array and the language to "en", so callers of those two need no
// check for a missing value.
TEST_F(PrefFixture, WrongKindReadsAsUnreadable) {
    auto pref = open();
    pref->set(his::pref::kNavigationCurrentTab, "3");
    EXPECT_FALSE(pref->getNavigationCurrentTab().has_value());
    pref->setInt(his::pref::kTenantId, 7);
    EXPECT_FALSE(pref->getTenantId().has_value());
    pref->set(his::pref::kUserLocalConfig, "[1,2]");
    EXPECT_FALSE(pref->getUserLocalConfig().has_value());
    pref->set(his::pref::kNavigationTabs, "{not json");
    EXPECT_EQ(pref->getNavigationTabs(), Json::array());
    EXPECT_EQ(pref->getLanguage(), "en");
}

TEST_F(PrefFixture, TokensNeverReachTheSettingsFile) {
    {
        auto pref = open();
        pref->setToken("secret-access");
        pref->setRefreshToken("secret-refresh");
        // The login response repeats both tokens, so it must not carry them into the settings file
        // either.
        pref->setLoginResponse(Json{{"scope", "s"},
                                    {"access_token", "secret-access"},
                                    {"refresh_token", "secret-refresh"},
                                    {"token_type", "Bearer"}});
        EXPECT_EQ(pref->getToken(), "secret-access");
        // Secret writes finish later; without this wait the store might still be empty when the
        // block ends.
        QCoro::waitFor(pref->flushSecrets());
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Both tokens begin with "secret-", so one search of the raw bytes covers them, whatever key
    // they might stand under.
    EXPECT_FALSE(raw.contains("secret-")) << raw.constData();
    // Stops the test if the entry is missing, because at() below would throw.
    ASSERT_EQ(secrets->entries().count("session"), 1u);
    EXPECT_NE(secrets->entries().at("session").find("secret-access"), std::string::npos);
    // The next run reads the token back from the secret store.
    auto pref = open();
    EXPECT_EQ(pref->getToken(), "secret-access");
    pref->logout();
    QCoro::waitFor(pref->flushSecrets());
    const auto& e = secrets->entries();
    // After logout the entry may be gone or may remain without the token; both are accepted.
    EXPECT_TRUE(e.count("session") == 0 ||
                e.at("session").find("secret-access") == std::string::npos);
}

TEST_F(PrefFixture, MissingCredentialServiceKeepsTheSessionInMemoryAndTellsOnce) {
    secrets->setUnavailable(true);
    int notices = 0;
    auto pref = std::make_unique<SharedPref>(std::make_unique<his::IniKeyValueStore>(file()),
                                             secrets);
    // The handler is set before init so that a notice raised while the secrets are first read is
    // counted as well. That is why this test does not use open().
    pref->setSecretNoticeHandler([&] { ++notices; });
    QCoro::waitFor(pref->init());
    pref->setToken("t1");
    pref->setToken("t2");
    QCoro::waitFor(pref->flushSecrets());
    EXPECT_EQ(pref->getToken(), "t2");
    EXPECT_FALSE(pref->secretsRemembered());
    // Init, two token changes and a flush all meet the unavailable store, yet the user is told
    // once.
    EXPECT_EQ(notices, 1);
    pref.reset();
    QFile f(file());
    // The file need not exist, as no ordinary setting was saved; if it does, the token must not be
    // in it.
    if (f.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(f.readAll().contains("t2"));
    }
}

TEST_F(PrefFixture, IsLoggedInAroundExpiry) {
    // Fixes the zone so that local noon is the same instant on every machine: 04:00 UTC, which
    // makes exp 1714536000.
    his::test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto now = his::DateTime::local(2024, 5, 1, 12, 0, 0);
    const std::int64_t exp = now.toEpochMicros() / 1000000;
    auto pref = open();
    struct Case {
        const char* name;
        std::int64_t offset;  // now - exp, seconds
        bool expected;
    };
    // With the clock one second before exp the session holds. One second after, isLoggedIn answers
    // false and also removes the token, which is why token and user are set again in each pass.
    for (const Case c : {Case{"one second before", -1, true}, Case{"one second after", 1, false}}) {
        pref->setToken("tok");
        pref->setLoggedInUser(user(exp));
        his::ScopedClock clock(now.addSeconds(c.offset));
        EXPECT_EQ(pref->isLoggedIn(), c.expected) << c.name;
        EXPECT_EQ(pref->getToken().has_value(), c.expected) << c.name;
    }
    // A token without a user: false, the token removed.
    pref->setToken("tok");
    pref->remove(his::pref::kLoggedInUser);
    EXPECT_FALSE(pref->isLoggedIn());
    EXPECT_FALSE(pref->getToken());
    // An empty token with a valid user: false, nothing removed.
    his::ScopedClock clock(now);
    // An empty token differs from a missing one: getToken gives "" and not nullopt. The user
    // expires 60 seconds after the fixed clock, so the empty token alone makes the check fail.
    pref->setToken("");
    pref->setLoggedInUser(user(exp + 60));
    EXPECT_FALSE(pref->isLoggedIn());
    EXPECT_EQ(pref->getToken(), "");
    EXPECT_TRUE(pref->getLoggedInUser());
}

// Start-up makes the store first and reads the secrets after the first paint: a session check in
// between knows no session and removes none of it; once read, the stored session holds.
TEST_F(PrefFixture, ASessionCheckBeforeTheSecretsAreReadRemovesNothing) {
    const auto now = his::DateTime::local(2024, 5, 1, 12, 0, 0);
    his::ScopedClock clock(now);
    {
        auto pref = open();
        pref->setToken("stored-token");
        // The expiry lies an hour after the fixed clock, so the unread secrets are the only reason
        // for the check below to fail.
        pref->setLoggedInUser(user(now.toEpochMicros() / 1000000 + 3600));
        QCoro::waitFor(pref->flushSecrets());
    }
    // Built directly, not through open(), because open() would already have read the secrets.
    SharedPref pref(std::make_unique<his::IniKeyValueStore>(file()), secrets);
    pref.readSecretsLater();
    EXPECT_TRUE(pref.secretsPending());
    EXPECT_FALSE(pref.isLoggedIn());
    EXPECT_TRUE(pref.getLoggedInUser()) << "the stored user stays";
    // A flush while the secrets are still unread must not write an empty session over the stored
    // one.
    QCoro::waitFor(pref.flushSecrets());
    ASSERT_EQ(secrets->entries().count("session"), 1u) << "the stored secrets stay";
    EXPECT_NE(secrets->entries().at("session").find("stored-token"), std::string::npos);
    QCoro::waitFor(pref.init());
    EXPECT_FALSE(pref.secretsPending());
    EXPECT_TRUE(pref.isLoggedIn());
    EXPECT_EQ(pref.getToken(), "stored-token");
    QCoro::waitFor(pref.init());
    EXPECT_EQ(pref.getToken(), "stored-token") << "a second init reads nothing again";
}

// The expiry is compared with a clock that counts microseconds, so a large number of seconds can
// overflow when it is scaled. Such a value has to count as expired and not wrap round into a valid
// time.
TEST_F(PrefFixture, AnExpiryBeyondTheClockRangeIsAnExpiredSession) {
    auto pref = open();
    struct Case {
        const char* name;
        const char* user;
        bool loggedIn;
    };
    // 4102444800 is the start of 2100 and fits. 9300000000000 seconds fit in 64 bits, but times
    // 1000000 they make 9.3e18, above the signed limit of about 9.22e18. 18446744073709551615 does
    // not fit a signed number at all and would turn into -1 if simply cast.
    for (const Case c : {Case{"in range", R"({"exp":4102444800})", true},
                         Case{"microseconds beyond 64 bits", R"({"exp":9300000000000})", false},
                         Case{"the 64-bit end", R"({"exp":9223372036854775807})", false},
                         Case{"beyond signed 64 bits", R"({"exp":18446744073709551615})", false},
                         Case{"below the 64-bit start", R"({"exp":-9223372036854775808})", false}}) {
        // Set again in each pass, since a failed check removes it.
        pref->setToken("tok");
        // As a damaged settings file or a token claim holds it.
        pref->set(his::pref::kLoggedInUser, c.user);
        EXPECT_EQ(pref->isLoggedIn(), c.loggedIn) << c.name;
        EXPECT_EQ(pref->getToken().has_value(), c.loggedIn) << c.name;
        // The failed check leaves no readable user either, unlike the empty-token case, where the
        // user stays.
        EXPECT_EQ(pref->getLoggedInUser().has_value(), c.loggedIn) << c.name;
    }
}

// The brackets match, so the text is well-formed JSON and the depth of 12000 alone has to make it
// unreadable. Working through such a value recursively could exhaust the stack.
TEST_F(PrefFixture, StoredTextNestedTooDeeplyReadsAsNothing) {
    auto pref = open();
    const std::string deep = std::string(12000, '[') + std::string(12000, ']');
    pref->set(his::pref::kNavigationTabs, deep);
    // The expiry by itself is valid; the deep member must make the whole user unreadable, not just
    // be dropped.
    pref->set(his::pref::kLoggedInUser, R"({"exp":4102444800,"x":)" + deep + "}");
    pref->set(his::pref::kDayServiceConsentFormTemplate, deep);
    EXPECT_EQ(pref->getNavigationTabs(), Json::array());
    EXPECT_FALSE(pref->getLoggedInUser());
    EXPECT_EQ(pref->getDayServiceConsentFormTemplate(), Json::array());
}

// Logout ends the session and the open tabs but leaves what belongs to the workplace: tenant,
// login name, language, table layouts and the user's display settings. clearAll removes those as
// well, and the language goes back to its default.
TEST_F(PrefFixture, LogoutKeepsSettingsAndClearAllWipes) {
    auto pref = open();
    pref->setToken("tok");
    pref->setLoggedInUser(user(1));
    pref->setTenantId("t");
    pref->setLoginName("t.user");
    pref->setLanguage("mn");
    pref->setUserLocalConfig(Json{{"SIDEBAR_COLOR", "#2B4399"}, {"FONT_SIZE", 2}});
    pref->saveTableConfig("k", Json::object());
    pref->setNavigationTabs(Json::array({Json{{"title", "Dashboard"}}}));
    // Zero is a stored value, so the check after logout tells a removed tab number from the first
    // tab.
    pref->setNavigationCurrentTab(0);
    ASSERT_TRUE(pref->logout());
    EXPECT_FALSE(pref->getToken());
    EXPECT_FALSE(pref->getLoggedInUser());
    EXPECT_EQ(pref->getNavigationTabs(), Json::array());
    EXPECT_FALSE(pref->getNavigationCurrentTab());
    EXPECT_EQ(pref->getTenantId(), "t");
    EXPECT_EQ(pref->getLoginName(), "t.user");
    EXPECT_EQ(pref->getLanguage(), "mn");
    EXPECT_TRUE(pref->getTableConfig("k"));
    const auto config = pref->getUserLocalConfig();
    ASSERT_TRUE(config);
    // A colour is saved as text and read back as a number with FF put before its six digits:
    // "#2B4399" becomes 0xFF2B4399.
    EXPECT_EQ((*config)["SIDEBAR_COLOR"], 0xFF2B4399u);
    EXPECT_EQ((*config)["FONT_SIZE"], 2);
    ASSERT_TRUE(pref->clearAll());
    EXPECT_FALSE(pref->getTenantId());
    EXPECT_FALSE(pref->getLoginName());
    EXPECT_EQ(pref->getLanguage(), "en");
    EXPECT_FALSE(pref->getTableConfig("k"));
    EXPECT_FALSE(pref->getUserLocalConfig());
}

TEST_F(PrefFixture, RemovalStopsAtTheFirstFailure) {
    auto store = std::make_unique<his::MemoryKeyValueStore>();
    // Taken before the move, because SharedPref then owns the store. The pointer holds as long as
    // pref lives.
    auto* raw = store.get();
    SharedPref pref(std::move(store), secrets);
    pref.setTenantId("t");
    // Writes fail from here on, after the tenant id is stored. Both removals must report it, and
    // clearAll must leave the tenant id in place.
    raw->setFailWrites(true);
    EXPECT_FALSE(pref.logout());
    EXPECT_FALSE(pref.clearAll());
    EXPECT_EQ(pref.getTenantId(), "t");
}

TEST_F(PrefFixture, WorkingValues) {
    auto pref = open();
    const Json templ{{"name", "consent"}};
    EXPECT_TRUE(pref->saveServiceConsentFormTemplate(templ));
    // Saving the same template twice gives two entries: the list is appended to, without a check
    // for duplicates.
    EXPECT_TRUE(pref->saveServiceConsentFormTemplate(templ));
    EXPECT_EQ(pref->getDayServiceConsentFormTemplate(), Json::array({templ, templ}));

    const Json good{{"hicsServiceId", 5}, {"code", "C"}, {"createdDate", "2024-05-01T10:00:00"},
                    {"visitId", "v1"}};
    const Json bad{{"hicsServiceId", 5}, {"createdDate", "yesterday"}};
    // The stored value is an object from visit id to JSON text, so an entry is parsed a second
    // time when it is read. v1 is sound, v2 parses but has a date that cannot be read, and v3 is
    // cut off. A bad entry must not hide the good one.
    pref->set(his::pref::kHicsStartCode,
              Json{{"v1", good.dump()}, {"v2", bad.dump()}, {"v3", "{"}}.dump());
    EXPECT_EQ(pref->getHics("v1"), good);
    EXPECT_FALSE(pref->getHics("v2"));
    EXPECT_FALSE(pref->getHics("v3"));
    EXPECT_FALSE(pref->getHics("none"));
    EXPECT_TRUE(pref->removeHicsStartCode("v1"));
    EXPECT_FALSE(pref->getHics("v1"));
    // Removing v1 keeps the two unreadable entries; they are not dropped along the way.
    EXPECT_EQ(pref->getSaveHicsStartCode().size(), 2u);
}

TEST_F(PrefFixture, CorruptFileIsMovedAsideNotFatal) {
    // QFile does not create missing folders, so the path is made first.
    QDir().mkpath(dir.filePath("prefs"));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end at once.
    f.write("\x00\xff[[[=\n\x01garbage", 15);
    f.close();
    auto pref = open();
    EXPECT_EQ(pref->getLanguage(), "en");
    EXPECT_TRUE(pref->setTenantId("t"));
    EXPECT_EQ(pref->getTenantId(), "t");
}

// A settings file with an entry that does not read keeps a copy of itself, as it was, before it
// is written again; a sound file keeps none.
TEST_F(PrefFixture, AFileThatLosesAnEntryKeepsACopyOfItselfFirst) {
    using Pairs = std::vector<std::pair<QString, QString>>;
    // Builds the key as it stands in the file: "k" and the hex of the name's bytes, so "ab" would
    // be "k6162". Hex digits leave no case, slash or Cyrillic for the INI format to alter.
    const auto key = [](std::string_view k) { return "k" + QString::fromLatin1(QByteArray(k.data(), k.size()).toHex()); };
    struct Case {
        const char* name;
        QByteArray raw;  // the file's text, or else
        Pairs entries;   // entries written through QSettings
        std::function<void(SharedPref&)> use;
        bool copied;
    };
    // Stored values carry their kind in front: "s:" for text, "i:" for an integer. The first six
    // cases break the kind, the key form, the content or the file itself, and their use then
    // writes a value. The last one is sound and shows that a plain write makes no copy.
    const Case cases[] = {
        {"text for an integer", {}, {{key(his::pref::kUserId), "s:abc"}, {key(his::pref::kLanguage), "s:mn"}},
         [](SharedPref& p) {
             EXPECT_FALSE(p.getUserId());
             EXPECT_EQ(p.getLanguage(), "mn");
             p.setInt(his::pref::kUserId, 5);
         },
         true},
        {"a value without its kind", {}, {{key(his::pref::kLanguage), "mn"}},
         [](SharedPref& p) {
             EXPECT_EQ(p.getLanguage(), "en");
             p.setLanguage("mn");
         },
         true},
        {"a key of another form", {}, {{"language", "s:mn"}}, [](SharedPref& p) { p.setLanguage("mn"); }, true},
        {"a list that does not parse", {}, {{key(his::pref::kNavigationTabs), "s:[{\"path\":"}},
         [](SharedPref& p) {
             EXPECT_EQ(p.getNavigationTabs(), Json::array());
             p.setNavigationTabs(Json::array({Json{{"path", "/x"}}}));
         },
         true},
        {"an unreadable colour", {}, {{key(his::pref::kUserLocalConfig), R"(s:{"SIDEBAR_COLOR":"zz","FONT_SIZE":14})"}},
         [](SharedPref& p) {
             EXPECT_EQ(p.getUserLocalConfig(), (Json{{"FONT_SIZE", 14}}));
             p.setUserLocalConfig(Json{{"FONT_SIZE", 15}});
         },
         true},
        {"a file that does not parse", "[General\n" + key(his::pref::kLanguage).toLatin1() + "=s:mn\n", {},
         [](SharedPref& p) {
             EXPECT_EQ(p.getLanguage(), "en");
             p.setLanguage("mn");
         },
         true},
        {"a sound file", {}, {{key(his::pref::kLanguage), "s:mn"}, {key(his::pref::kUserId), "i:7"}},
         [](SharedPref& p) {
             EXPECT_EQ(p.getUserId(), 7);
             p.setLanguage("en");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the case before, or its copy would be counted again below.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).absolutePath()));
        if (!c.raw.isEmpty()) {
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.raw);
        } else {
            // The settings object is destroyed at the end of this block, which writes the entries
            // out before the file is read.
            QSettings settings(file(), QSettings::IniFormat);
            for (const auto& [k, v] : c.entries) settings.setValue(k, v);
        }
        QFile original(file());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The bytes as they are on disk before SharedPref touches them; the copy has to match them
        // exactly.
        const QByteArray before = original.readAll();
        original.close();

        auto pref = open();
        c.use(*pref);
        // Destroying the SharedPref makes sure its pending writes have reached the file.
        pref.reset();
        const QDir folder = QFileInfo(file()).absoluteDir();
        const QStringList copies = folder.entryList({"preferences.ini.bak-*"}, QDir::Files);
        // Stops here on a wrong count, since front() below needs an entry.
        ASSERT_EQ(copies.size(), c.copied ? 1 : 0);
        if (c.copied) {
            QFile copy(folder.filePath(copies.front()));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), before);
        }
        QFile rewritten(file());
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        // Checked for the sound file too; otherwise a case without a copy could pass because
        // nothing was written.
        EXPECT_NE(rewritten.readAll(), before) << "the write reached the file";
    }
}

// The injector is one object for the whole process, so it is emptied first, whatever ran before,
// and again at the end so that later tests do not meet this SharedPref. Asking an empty injector
// throws, and a registered object is handed out itself, not as a copy, which the address shows.
TEST(Injector, HoldsTheRegisteredPreferences) {
    auto& injector = his::Injector::instance();
    injector.reset();
    EXPECT_THROW(injector.sharedPref(), std::logic_error);
    auto pref = std::make_shared<SharedPref>(std::make_unique<his::MemoryKeyValueStore>(),
                                             std::make_shared<his::MemorySecretStore>());
    injector.registerSharedPref(pref);
    EXPECT_EQ(&his::sharedPref(), pref.get());
    injector.reset();
}

} // namespace
