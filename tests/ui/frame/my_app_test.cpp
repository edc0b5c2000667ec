/*
 * Runs the main window and the program's start-up against controlled stores, sessions and update
 * checks. The MyAppTest cases mount a page through the shared fixture and watch providers, palette
 * and language. The Startup cases call startApplication themselves, after replacing process-wide
 * hooks such as the default stores, the update check, the log sink or the process ender. Those
 * hooks outlive a test and often hold references to its locals, so a test puts them back before it
 * ends. Because mounting goes on in the event loop after startApplication returns, the checks
 * first settle or wait for a condition.
 */
#include <QLabel>
#include <QLineEdit>

#include "core/app/programs/program_runner.h"
#include "core/app/screen_names.h"
#include "core/app/setup_dependencies.h"
#include "core/diet/diet_provider.h"
#include "core/lab/laboratory_provider.h"
#include "support/app_fixture.h"
#include "support/gate.h"
#include "support/settle.h"
#include "support/store_file.h"
#include "support/wait_for.h"
#include "ui/frame/startup.h"
#include "core/base/log.h"
#include "core/app/web_view_title_bar.h"
#include "core/store/hive_qor_impl.h"
#include "ui/common/pop_ups.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/base/clock.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "ui/frame/my_app.h"
#include "ui/frame/splash_screen.h"
#include "ui/screens.h"

using his::test::AppFixture;

namespace {

// Adds nothing to the fixture; mount(), app(), page(), pageText(), pref_, providers_ and window_
// used below come from AppFixture.
class MyAppTest : public AppFixture {};

// Notes the arguments in a vector that belongs to the test, since the runner itself is handed over
// to setWebViewTitleBarRunner. The vector has to outlive the runner.
struct TitleBarRecorder : his::WebViewTitleBarRunner {
    std::vector<his::WebViewTitleBarArgs>* calls;
    explicit TitleBarRecorder(std::vector<his::WebViewTitleBarArgs>* c) : calls(c) {}
    int run(const his::WebViewTitleBarArgs& a) override {
        calls->push_back(a);
        // The start-up test expects startApplication to return this value as its own result.
        return 7;
    }
};


TEST_F(MyAppTest, RootWindowIsTitledAndEmptyUntilMounted) {
    his::MyApp window;
    EXPECT_EQ(window.windowTitle(), "Qorvane HIS");
    EXPECT_EQ(window.objectName(), "mainWindow");
    EXPECT_FALSE(window.mounted());
}

TEST_F(MyAppTest, HoldersAreCreatedOnFirstRead) {
    // A set of its own, apart from the fixture's providers_, so the count starts at 0 whatever the
    // fixture has already read.
    his::AppProviders providers;
    EXPECT_EQ(providers.createdCount(), 0);
    his::LaboratoryProvider& lab = providers.laboratory();
    // A second read gives the same object, so the count below stays at 1.
    EXPECT_EQ(&providers.laboratory(), &lab);
    EXPECT_EQ(providers.createdCount(), 1);
    mount("/dashboard");
    EXPECT_EQ(providers_->createdCount(), 1) << "mounting reads only the application state";
}

TEST_F(MyAppTest, ThemeSwitchRebuildsAtOnce) {
    mount("/auth/welcome_screen");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFF6F8FEu);
    app().setThemeMode(his::EThemeMode::dark);
    // No events are processed between the switch and this read, so the palette has to change
    // inside setThemeMode. The value is 0xAARRGGBB, with FF for opaque.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF1A1C1Eu);
    EXPECT_EQ(page()->palette().color(QPalette::Window).rgba(), 0xFF1A1C1Eu);
    app().setThemeMode(his::EThemeMode::light);
    // page() is asked again instead of keeping a pointer, so the check holds even if the switch
    // replaces the page.
    EXPECT_EQ(page()->palette().color(QPalette::Window).rgba(), 0xFFF6F8FEu);
}

TEST_F(MyAppTest, StoredLanguageDecidesTheStartLanguage) {
    // Written before mounting, because the start language is taken from the preference at that
    // point.
    pref_->setLanguage("mn");
    showPendingFor(his::Screen::LoginWelcomeScreen);
    mount("/auth/welcome_screen");
    EXPECT_EQ(his::Translator::instance().language(), "mn");
    EXPECT_EQ(app().languageCode(), "mn");
    EXPECT_EQ(pageText("pendingScreenNote"), "Бэлэн болоогүй");
    // Choosing the language already in use has to leave the stored preference as it was.
    app().changeLanguage("mn");
    EXPECT_EQ(pref_->getLanguage(), "mn");
}

TEST_F(MyAppTest, ALanguageSwitchRetranslatesTheFixedTextsShown) {
    mount("/auth/welcome_screen");
    // The labels below are made from the English texts, so the test stops here if it starts in
    // another language.
    ASSERT_EQ(his::Translator::instance().language(), "en");
    // In English, Sum reads like Total and Over like Done, while their Mongolian texts all differ.
    // A label matched to the wrong key therefore shows the wrong word after the switch.
    his::Translator::instance().install(
        "en", {{"Total", "Total"}, {"Search", "Search"}, {"Sum", "Total"}, {"Done", "Finished"}, {"Over", "Finished"}});
    his::Translator::instance().install(
        "mn", {{"Total", "Нийт"}, {"Search", "Хайх"}, {"Sum", "Дүн"}, {"Done", "Дууссан"}, {"Over", "Өнгөрсөн"}});
    // The widgets are children of the window, which puts them within reach of the switch and lets
    // the window delete them.
    auto* fixed = new QLabel(his::translate("Total"), window_.get());
    auto* sum = new QLabel(his::translate("Sum"), window_.get());
    // Reads the same as the first label but comes from a literal, so it carries no trace of the
    // translator.
    auto* made = new QLabel(QStringLiteral("Total"), window_.get());
    auto* search = new QLabel(his::translate("Search"), window_.get());
    auto* finished = new QLabel(his::translate("Done"), window_.get());
    auto* madeFinished = new QLabel(QStringLiteral("Finished"), window_.get());
    // This text is in neither table above, as data from a record would be, so a switch has to
    // leave it alone.
    auto* record = new QLabel(QStringLiteral("Мөнхбат"), window_.get());
    auto* field = new QLineEdit(window_.get());
    field->setPlaceholderText(his::translate("Search"));
    field->setText(his::translate("Total"));  // what was typed stays
    app().changeLanguage("mn");
    // "Total" is the text of two keys with other Mongolian texts: the translator's string each
    // label shows tells its key; the same text made otherwise is the key named as it reads.
    EXPECT_EQ(fixed->text(), "Нийт");
    EXPECT_EQ(sum->text(), "Дүн");
    EXPECT_EQ(made->text(), "Нийт");
    // "Finished" is the text of two keys, neither named so: the translator's string still tells,
    // and the same text made otherwise cannot be told, so it stays.
    EXPECT_EQ(finished->text(), "Дууссан");
    EXPECT_EQ(madeFinished->text(), "Finished");
    EXPECT_EQ(search->text(), "Хайх");
    EXPECT_EQ(field->placeholderText(), "Хайх");
    EXPECT_EQ(field->text(), "Total");
    EXPECT_EQ(record->text(), "Мөнхбат");
    // The way back is checked too: the widgets now read in Mongolian and have to find their keys
    // again from there.
    app().changeLanguage("en");
    EXPECT_EQ(field->placeholderText(), "Search");
    EXPECT_EQ(fixed->text(), "Total");
}

TEST(WebViewTitleBar, OnlyAWholeWindowIdSelectsTheTitleBar) {
    EXPECT_FALSE(his::parseWebViewTitleBarArgs({}).has_value());
    // The id has to be a number; without one the arguments do not select the title bar at all.
    EXPECT_FALSE(his::parseWebViewTitleBarArgs({"web_view_title_bar", "x"}).has_value());
    EXPECT_FALSE(his::parseWebViewTitleBarArgs({"other", "7"}).has_value());
    auto a = his::parseWebViewTitleBarArgs({"web_view_title_bar", "7"});
    // Stops here on an empty result, since reading through an empty optional below would be
    // undefined.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->windowId, 7);
    EXPECT_EQ(a->offset, 0);
    a = his::parseWebViewTitleBarArgs({"web_view_title_bar", "7", "30"});
    EXPECT_EQ(a->offset, 30);
    // A bad offset, unlike a bad id, does not reject the arguments: it falls back to 0, the same
    // as when it is left out.
    EXPECT_EQ(his::parseWebViewTitleBarArgs({"web_view_title_bar", "7", "z"})->offset, 0);
}

TEST(Startup, TitleBarArgumentsEndStartUpBeforeAnythingLoads) {
    std::vector<his::WebViewTitleBarArgs> calls;
    his::setWebViewTitleBarRunner(std::make_unique<TitleBarRecorder>(&calls));
    // Emptied first, so that finding no "en" at the end proves this start loaded no texts, not
    // even ones left from an earlier test.
    his::Translator::instance().clear();
    his::MyApp* window = nullptr;
    const int code = his::startApplication(*qApp, {"web_view_title_bar", "7"}, &window);
    // The runner points at a vector on this stack frame, so it is taken out before a failing
    // ASSERT could return early.
    his::setWebViewTitleBarRunner(nullptr);
    EXPECT_EQ(code, 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(his::Translator::instance().hasLanguage("en"));
}

TEST(Startup, DependencyFailureIsLoggedAndNothingIsMounted) {
    std::vector<std::string> lines;
    // The line arrives as a view, so it is copied into a string that stays valid after the call.
    his::diag::setSink([&](his::diag::Stream, std::string_view l) { lines.emplace_back(l); });
    his::setUpdateCheck([]() -> QCoro::Task<void> {
        throw std::runtime_error("no network");
        // Never reached, but it makes the lambda a coroutine. The exception then travels in the
        // task to whoever awaits it, instead of leaving the call directly.
        co_return;
    });
    his::MyApp* window = nullptr;
    // In these tests -1 comes back whenever a window was made, even if a dependency fails later;
    // the title bar path returns its runner's result instead.
    EXPECT_EQ(his::startApplication(*qApp, {}, &window), -1);
    QApplication::processEvents();
    // Both hooks go before the first ASSERT, whose early return would leave the sink writing to a
    // vector that no longer exists.
    his::setUpdateCheck({});
    his::diag::setSink({});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Qorvane HIS");
    EXPECT_FALSE(window->mounted());
    EXPECT_TRUE(window->isVisible()) << "start-up is over: the empty window can be closed";
    const std::vector<std::string> want = {"DEPENDENCY ERROR: no network", "dependency failed"};
    // Comparing whole vectors fixes the order of the lines and rules out further ones.
    EXPECT_EQ(lines, want);
    delete window;
}

// Takes down what startApplication set up, with the stores and the update check of the test.
void endStartedApplication(his::MyApp* window) {
    // The window goes before the providers, because its pages may still use them while they are
    // destroyed.
    delete window;
    // findChild gives null when there are no providers, and deleting null does nothing.
    delete qApp->findChild<his::AppProviders*>();
    his::Injector::instance().reset();
    his::SharedPref::resetInstance();
    // Empty functions drop the test's factories, which may hold its locals, so a later start does
    // not use them.
    his::SharedPref::setDefaultStores({}, {});
    his::setUpdateCheck({});
}

TEST(Startup, TheWindowShowsOnlyOnceItIsMounted) {
    his::SharedPref::setDefaultStores([] { return std::make_unique<his::MemoryKeyValueStore>(); },
                                      [] { return std::make_shared<his::MemorySecretStore>(); });
    his::test::Gate gate;
    // The check suspends at the gate, which holds start-up between building the window and
    // mounting it until gate.start().
    his::setUpdateCheck([&gate]() -> QCoro::Task<void> { co_await gate.wait(); });
    his::MyApp* window = nullptr;
    EXPECT_EQ(his::startApplication(*qApp, {}, &window), -1);
    ASSERT_NE(window, nullptr);
    // Pending events run first; otherwise the window could be hidden merely because nothing had
    // run yet.
    his::test::settle();
    EXPECT_FALSE(window->isVisible()) << "the update check is still running";
    EXPECT_FALSE(window->mounted());
    gate.start();
    // Opening the gate only lets the check go on, so mounting is waited for and not expected at
    // once.
    EXPECT_TRUE(his::test::waitFor([&] { return window->mounted(); }));
    EXPECT_TRUE(window->isVisible());
    endStartedApplication(window);
}

// Starts the program over stores in memory, with an update check that finds nothing; the window.
his::MyApp* startOverMemoryStores() {
    his::SharedPref::setDefaultStores([] { return std::make_unique<his::MemoryKeyValueStore>(); },
                                      [] { return std::make_shared<his::MemorySecretStore>(); });
    // This check finishes without suspending. A caller still has to wait for mounting and must
    // finish with endStartedApplication.
    his::setUpdateCheck([]() -> QCoro::Task<void> { co_return; });
    his::MyApp* window = nullptr;
    EXPECT_EQ(his::startApplication(*qApp, {}, &window), -1);
    return window;
}

// A workstation's first start: the record store's files, made while the window is built, are
// whole and open, and what is queued in them is kept.
TEST(Startup, AFirstStartCreatesTheRecordStoreAndOpensIt) {
    const QString folder = his::HiveQorImpl::defaultHomeFolder();
    // Closed before the files are removed, since an open database would keep hold of them.
    his::HiveQorImpl::close();
    // The prefix also matches files that SQLite lays beside a database, such as a journal.
    for (const QString& file : QDir(folder).entryList({QStringLiteral("qorvane_*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(file))) << file.toStdString();
    ASSERT_TRUE(his::HiveQorImpl::filesMissing(folder));
    his::MyApp* window = startOverMemoryStores();
    ASSERT_NE(window, nullptr);
    // No events are processed in between, so the store has to be open by the time startApplication
    // returns.
    EXPECT_TRUE(his::HiveQorImpl::isOpen());
    EXPECT_FALSE(his::HiveQorImpl::filesMissing(folder));
    const QStringList made = QDir(folder).entryList({QStringLiteral("qorvane_*.sqlite*")}, QDir::Files, QDir::Name);
    for (const QString& file : made) EXPECT_FALSE(file.endsWith(QStringLiteral(".new"))) << file.toStdString();
    EXPECT_TRUE(his::HiveQorImpl::setData(his::HiveQorImpl::kFailedRequests, his::Json{{"id", "1"}, {"method", "POST"}}));
    // Closing and opening again makes the row below come from the file and not from memory.
    his::HiveQorImpl::close();
    ASSERT_TRUE(his::HiveQorImpl::init(folder));
    EXPECT_EQ(his::HiveQorImpl::getListData(his::HiveQorImpl::kFailedRequests).size(), 1u);
    // The files stay in the default folder, where a later test counts the queue's rows, so the
    // queue is left empty.
    EXPECT_TRUE(his::HiveQorImpl::deleteFailedRequest("1"));
    endStartedApplication(window);
}

namespace startup_session_test {

// A credential store whose reads wait, while `hold` is set, until the test opens the gate; each
// read records whether the window had been painted by then.
class HeldSecretStore : public his::MemorySecretStore {
public:
    // Counts and looks at the window before waiting, so the test can see that a read has begun
    // while it is still held. The key is taken by value because it has to survive the suspension.
    QCoro::Task<his::SecretRead> read(std::string key) override {
        ++reads;
        // windowHandle() is null until the native window exists, so it is tested before
        // isExposed(). A later read overwrites the result.
        paintedAtRead = window && window->windowHandle() && window->windowHandle()->isExposed();
        if (hold) co_await gate.wait();
        co_return co_await MemorySecretStore::read(std::move(key));
    }

    his::test::Gate gate;
    // Off while the test writes the session, so that preparing it does not wait at the gate.
    bool hold = false;
    int reads = 0;
    bool paintedAtRead = false;
    // Set once startApplication has returned; a read before that finds null and records false. It
    // turns null by itself when the window is deleted.
    QPointer<his::MyApp> window;
};

} // namespace startup_session_test

// Start-up over a stored, valid session: the window is mounted and painted before the session is
// read from the credential store, and the splash, its fade over, waits for the read and then goes
// to the dashboard.
TEST(Startup, TheStoredSessionIsReadAfterTheFirstPaintAndTheSplashWaitsForIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    auto secrets = std::make_shared<startup_session_test::HeldSecretStore>();
    {
        // The writer lives in its own scope, so its preferences are closed before start-up opens
        // the same file. The credential store is shared and keeps the token.
        his::SharedPref writer(std::make_unique<his::IniKeyValueStore>(file), secrets);
        QCoro::waitFor(writer.init());
        writer.setToken("token-1");
        // The expiry is in whole seconds: microseconds divided by 1000000, plus 3600, is one hour
        // from now, so the session is still valid.
        writer.setLoggedInUser(
            his::Json{{"exp", his::Clock::now().toEpochMicros() / 1000000 + 3600}, {"practitionerId", "p1"}});
        // Waits for the credentials to be written, before the writer is destroyed.
        QCoro::waitFor(writer.flushSecrets());
    }
    // From here on reads are held, and the count is reset so that it covers start-up alone.
    secrets->hold = true;
    secrets->reads = 0;
    his::SharedPref::setDefaultStores([file] { return std::make_unique<his::IniKeyValueStore>(file); },
                                      [secrets] { return secrets; });
    his::setUpdateCheck([]() -> QCoro::Task<void> { co_return; });
    his::registerScreens();
    // The fade duration is shared by the whole process, so the old value is kept and put back at
    // the end.
    const int fadeMs = his::SplashScreen::fadeDuration();
    his::SplashScreen::setFadeDuration(20);
    his::AppProvider::setDefaultRoute(QStringLiteral("/"));  // start-up's own first page, the splash
    his::MyApp* window = nullptr;
    EXPECT_EQ(his::startApplication(*qApp, {}, &window), -1);
    ASSERT_NE(window, nullptr);
    secrets->window = window;
    ASSERT_TRUE(his::test::waitFor([&] { return secrets->reads == 1; }));
    EXPECT_TRUE(window->mounted());
    EXPECT_TRUE(secrets->paintedAtRead) << "the window is painted before the credential store is read";
    his::Router& router = his::AppProviders::current()->app().router();
    // 200 ms is ten times the 20 ms fade, so by now only the held read can keep the splash on
    // screen.
    QTest::qWait(200);
    EXPECT_EQ(router.state().path, QStringLiteral("/splash")) << "the splash waits for the session";
    secrets->gate.start();
    EXPECT_TRUE(his::test::waitFor([&] { return router.state().path == u"/dashboard"; }, 5000)) << router.state().path.toStdString();
    // Checked after the dashboard is reached, so a second read made on the way there would show.
    EXPECT_EQ(secrets->reads, 1) << "read once";
    endStartedApplication(window);
    his::SplashScreen::setFadeDuration(fadeMs);
}

// At about two rows a page, 40 rows fill some twenty pages, so the first and last pages differ and
// losing one leaves most rows.
constexpr int kStoredRows = 40;

// A record large enough that about two share a page of the file: a queued registration, or a
// cached patient.
his::Json storedRow(bool queued, int i) {
    // Adding i keeps the ids distinct and rising.
    his::Json row = {{"id", std::to_string(1714550000000LL + i)}, {"pad", std::string(1500, 'p')}};
    if (queued) row["method"] = "POST";
    return row;
}

QStringList damagedFiles(const QString& folder, const QString& file) {
    // Gives bare names, not paths, so callers join them with the folder.
    return QDir(folder).entryList({file + ".damaged-*"}, QDir::Files);
}

// Start-up over a store with one damaged file: it is moved aside, what reads of it is kept, and
// the user is told once, in a popup over the shown window, how many queued writes were kept, how
// many could not be read and where the damaged file lies.
TEST(Startup, ADamagedRecordStoreIsToldOnceWhenTheWindowShows) {
    struct Case {
        const char* name;
        bool queue;  // the queue's file is damaged, else the cache's
        // Damages the closed file and reports through unreadable how many rows were lost. The
        // cache case leaves it at 0, since the popup gives no counts for the cache.
        std::function<void(const QString& file, std::size_t& unreadable)> damage;
    };
    const Case cases[] = {
        {"a broken schema entry in the queue", true,
         [](const QString& file, std::size_t& unreadable) {
             his::test::breakSchema(file);
             // Only the schema is hurt, so all 40 rows are expected back and the popup has no line
             // about unreadable ones.
             unreadable = 0;
         }},
        {"the queue's first data page overwritten", true,
         [](const QString& file, std::size_t& unreadable) {
             // The helper returns how many rows the page held, so the expectation follows the real
             // layout: 2 lost rows mean 38 kept.
             unreadable = std::size_t(his::test::overwriteLeaf(file, his::test::StoreLeaf::first));
         }},
        // No row after the lost page tells how many it held: the file's key index does.
        {"the queue's last data page overwritten", true,
         [](const QString& file, std::size_t& unreadable) {
             unreadable = std::size_t(his::test::overwriteLeaf(file, his::test::StoreLeaf::last));
         }},
        {"the cache's first data page overwritten", false,
         [](const QString& file, std::size_t&) { his::test::overwriteLeaf(file, his::test::StoreLeaf::first); }},
    };
    const QString folder = his::HiveQorImpl::defaultHomeFolder();
    const QString queueFile = QStringLiteral("qorvane_queue.sqlite"), cacheFile = QStringLiteral("qorvane_cache.sqlite");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damagedName = c.queue ? queueFile : cacheFile;
        ASSERT_TRUE(his::HiveQorImpl::init(folder));
        his::Json cached = {{"data", his::Json::array()}};
        for (int i = 0; i < kStoredRows; ++i) {
            // Queued rows are stored one by one, while the cached ones are collected into a single
            // "patients" record.
            ASSERT_TRUE(his::HiveQorImpl::setData(his::HiveQorImpl::kFailedRequests, storedRow(true, i)));
            cached["data"].push_back(storedRow(false, i));
        }
        ASSERT_TRUE(his::HiveQorImpl::setData("patients", cached));
        // The file is damaged only once the store has let go of it, so nothing open can write over
        // the damage.
        his::HiveQorImpl::close();
        std::size_t unreadable = 0;
        c.damage(QDir(folder).filePath(damagedName), unreadable);
        const std::size_t kept = kStoredRows - unreadable;

        his::MyApp* window = startOverMemoryStores();
        ASSERT_NE(window, nullptr);
        his::CustomSmallPopUp* popup = nullptr;
        const auto shownPopup = [&] {
            // Cleared on every call, so a popup found earlier is not reported again once it has
            // closed. The same lambda later proves that the popup is gone.
            popup = nullptr;
            for (auto* shown : QApplication::allWidgets())
                if (auto* p = qobject_cast<his::CustomSmallPopUp*>(shown); p && p->isVisible()) popup = p;
            return popup != nullptr;
        };
        ASSERT_TRUE(his::test::waitFor(shownPopup));
        EXPECT_TRUE(window->mounted());
        EXPECT_TRUE(window->isVisible()) << "the popup comes over the shown window";
        QStringList texts;
        for (auto* label : popup->findChildren<QLabel*>("popupText")) texts << label->text();
        const QStringList aside = damagedFiles(folder, damagedName);
        // Stops here if no file was set aside, because its name is needed for the expected text.
        ASSERT_EQ(aside.size(), 1) << "the damaged file is set aside, not deleted";
        QStringList want{his::translate("Record_store_damaged")};
        // The lines depend on the case: two for the cache, three for the broken schema, and four
        // when a queue page is lost. Their order counts too.
        if (c.queue) {
            want << his::translatePlural("Record_store_queue_kept", qint64(kept));
            if (unreadable > 0) want << his::translatePlural("Record_store_queue_unreadable", qint64(unreadable));
        }
        want << his::translate("Record_store_set_aside").arg(QDir::toNativeSeparators(QDir(folder).filePath(aside.front())));
        EXPECT_EQ(texts, want);
        if (c.queue && texts.size() > 1) {
            // The expected text comes from the same translator, so equality alone would not show
            // that the number is in it; with 38 kept it has to start with "38 ".
            EXPECT_TRUE(texts[1].startsWith(QString::number(kept) + " ")) << "the kept count";
        }
        // If the key had no translation, both lists would hold the bare key and still be equal.
        EXPECT_NE(texts.front(), "Record_store_damaged") << "shown in words";
        popup->leave();
        his::test::settle();
        EXPECT_FALSE(shownPopup()) << "told once";
        // Showing the popup has already taken the damage report, so nothing is left to tell a
        // second time.
        EXPECT_TRUE(his::HiveQorImpl::takeDamage().empty());
        // Damage to the cache must not cost a queued write, so all 40 are expected there.
        EXPECT_EQ(his::HiveQorImpl::getListData(his::HiveQorImpl::kFailedRequests).size(),
                  c.queue ? kept : std::size_t(kStoredRows));
        EXPECT_TRUE(damagedFiles(folder, c.queue ? cacheFile : queueFile).isEmpty());

        endStartedApplication(window);
        his::HiveQorImpl::close();
        // The pattern also matches the damaged copies, so the next case starts without old rows
        // and finds only its own copy.
        for (const QString& name : QDir(folder).entryList({"qorvane_*.sqlite*"}, QDir::Files)) QDir(folder).remove(name);
    }
}

TEST(Startup, AnUpdateThatEndsTheProcessShowsNothing) {
    std::vector<int> ended;
    // Replaces the real exit, which would end the test program, and notes the exit code.
    his::setProcessEnder([&ended](int code) { ended.push_back(code); });
    his::setUpdateCheck([]() -> QCoro::Task<void> {
        // With the ender replaced this call returns and the check completes normally, so start-up
        // itself has to notice that the process is ending and show nothing.
        his::endProcess(0);
        co_return;
    });
    his::MyApp* window = nullptr;
    EXPECT_EQ(his::startApplication(*qApp, {}, &window), -1);
    his::test::settle();
    his::setUpdateCheck({});
    his::setProcessEnder({});
    EXPECT_EQ(ended, std::vector<int>{0});
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->mounted());
    delete window;
}

} // namespace
