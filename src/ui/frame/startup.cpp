#include "ui/frame/startup.h"

#include <string>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFuture>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <QCoroTask>

#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/app/setup_dependencies.h"
#include "ui/frame/desktop_url_opener.h"
#include "ui/frame/my_app.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/base/log.h"
#include "core/app/web_view_title_bar.h"
#include "core/base/background.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// What became of one damaged store file: for the queue, how many waiting writes were kept and
// how many could not be read; for every file, where its damaged bytes now lie.
QStringList storeDamageLines(const HiveDamage& file) {
    QStringList lines;
    if (file.queue) {
        lines << translatePlural("Record_store_queue_kept", qint64(file.kept));
        if (!file.unreadable) lines << QStringLiteral("Record_store_queue_incomplete");
        else if (*file.unreadable > 0) lines << translatePlural("Record_store_queue_unreadable", qint64(*file.unreadable));
    }
    lines << translate("Record_store_set_aside").arg(QDir::toNativeSeparators(QString::fromStdString(file.movedTo)));
    return lines;
}

// A damaged record store that start-up set aside is told once, over the shown window.
void tellStoreDamage() {
    const std::vector<HiveDamage> damage = HiveQorImpl::takeDamage();
    if (damage.empty()) return;
    QStringList lines;
    for (const HiveDamage& file : damage) lines << storeDamageLines(file);
    (void)Ports::popup().warning(QStringLiteral("Record_store_damaged"), lines);
}

// The stored session is read from the credential store (and its plugin loaded) a moment after the
// window has painted its first frame, as the splash's tone is made: well before the splash's fade
// ends. The sign-in state then follows what was read; the splash waits for the read before it
// goes on.
constexpr int kSessionReadDelayMs = 100;

class SessionReadAfterFirstPaint : public QObject {
public:
    SessionReadAfterFirstPaint(QWindow* window, AppProviders* providers) : QObject(window), providers_(providers) {
        if (window->isExposed()) QTimer::singleShot(kSessionReadDelayMs, this, [providers] { readSession(providers); });
        else window->installEventFilter(this);
    }

    // The expose event paints the window; the read starts after it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            QTimer::singleShot(kSessionReadDelayMs, this, [providers = providers_] { readSession(providers); });
        }
        return false;
    }

private:
    static QCoro::Task<void> readSession(QPointer<AppProviders> providers) {
        if (!Injector::instance().hasSharedPref()) co_return;
        co_await sharedPref().init();
        if (providers) providers->app().checkLogin();
    }

    QPointer<AppProviders> providers_;
};

} // namespace HIS_LOCAL
} // namespace

int startApplication(QApplication& app, const QStringList& args, MyApp** windowOut) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (const auto titleBar = parseWebViewTitleBarArgs(args)) return webViewTitleBarRunner().run(*titleBar);

    // A first start creates the record store's files on the thread pool while the window is
    // built; init below waits for them and opens them.
    const QString storeFolder = HiveQorImpl::defaultHomeFolder();
    QFuture<bool> storeFiles;
    if (HiveQorImpl::filesMissing(storeFolder))
        storeFiles = runInBackground([storeFolder] { return HiveQorImpl::createMissingFiles(storeFolder); });

    setUrlOpener(std::make_unique<DesktopUrlOpener>());
    // The window shows once start-up is over: mounted, or left empty after a failure. While the
    // update check runs (it may end the process) nothing is on screen.
    auto* window = new MyApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (windowOut) *windowOut = window;

    std::string error;
    const bool loaded = UtilsLocalization::initLanguages(&error) && Env::load(&error);
    storeFiles.waitForFinished();
    if (!loaded || !HiveQorImpl::init(storeFolder, &error)) {
        diag::printError(error);
        window->show();
        HIS_LOCAL::tellStoreDamage();
        return -1;
    }

    auto* providers = new AppProviders(&app);
    QPointer<MyApp> target = window;
    setupDependencies([providers, target](bool ok) {
        if (!ok) {
            diag::print("dependency failed");
        } else {
            providers->makeCurrent();
            if (target) target->mount(*providers);
        }
        if (target) {
            target->show();
            if (ok) new HIS_LOCAL::SessionReadAfterFirstPaint(target->windowHandle(), providers);
        }
        HIS_LOCAL::tellStoreDamage();
    });
    return -1;
}

} // namespace his
