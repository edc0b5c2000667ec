/*
 * Starts the application in one of two modes: a web view title bar run, or the main window. In the
 * second mode the window is shown first, then languages, environment and local store are loaded,
 * and the providers are mounted once the dependencies report success.
 */
#include "screens/app/startup.h"

#include <string>

#include <QApplication>
#include <QLocale>

#include "providers/app/app_providers.h"
#include "providers/app/setup_dependencies.h"
#include "screens/app/desktop_url_opener.h"
#include "screens/app/my_app.h"
#include "utils/env/env.h"
#include "utils/hive/hive_qor_impl.h"
#include "utils/language/translator.h"
#include "utils/log.h"
#include "utils/web_view_title_bar.h"

namespace his {

int startApplication(QApplication& app, const QStringList& args, MyApp** windowOut) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (const auto titleBar = parseWebViewTitleBarArgs(args)) return webViewTitleBarRunner().run(*titleBar);

    setUrlOpener(std::make_unique<DesktopUrlOpener>());
    auto* window = new MyApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (windowOut) *windowOut = window;
    window->show();

    std::string error;
    // The chain stops at the first step that fails, so the printed text belongs to that step and
    // later ones do not run.
    if (!UtilsLocalization::initLanguages(&error) || !Env::load(&error) ||
        !HiveQorImpl::init(HiveQorImpl::defaultHomeFolder(), &error)) {
        diag::printError(error);
        return -1;
    }

    auto* providers = new AppProviders(&app);
    // The window deletes itself on close, which may happen before the callback runs; the guarded
    // pointer is then null.
    QPointer<MyApp> target = window;
    setupDependencies([providers, target](bool ok) {
        if (!ok) {
            diag::print("dependency failed");
            return;
        }
        // Must precede mount(), because screens find the providers through
        // AppProviders::current().
        providers->makeCurrent();
        if (target) target->mount(*providers);
    });
    return -1;
}

} // namespace his
