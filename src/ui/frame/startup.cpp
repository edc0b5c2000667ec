#include "ui/frame/startup.h"

#include <string>

#include <QApplication>
#include <QLocale>
#include <QPointer>

#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/app/setup_dependencies.h"
#include "ui/frame/desktop_url_opener.h"
#include "ui/frame/my_app.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "core/base/log.h"
#include "core/app/web_view_title_bar.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A damaged record store that start-up set aside is told once, over the shown window.
void tellStoreDamage() {
    const std::vector<HiveDamage> damage = HiveQorImpl::takeDamage();
    if (damage.empty()) return;
    QStringList lines;
    for (const HiveDamage& file : damage) {
        if (!file.queue) continue;
        if (file.incomplete) lines << QStringLiteral("Record_store_queue_incomplete");
        else if (file.kept > 0) lines << QStringLiteral("Record_store_queue_kept");
    }
    (void)Ports::popup().warning(QStringLiteral("Record_store_damaged"), lines);
}

} // namespace HIS_LOCAL
} // namespace

int startApplication(QApplication& app, const QStringList& args, MyApp** windowOut) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (const auto titleBar = parseWebViewTitleBarArgs(args)) return webViewTitleBarRunner().run(*titleBar);

    setUrlOpener(std::make_unique<DesktopUrlOpener>());
    // The window shows once start-up is over: mounted, or left empty after a failure. While the
    // update check runs (it may end the process) nothing is on screen.
    auto* window = new MyApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (windowOut) *windowOut = window;

    std::string error;
    if (!UtilsLocalization::initLanguages(&error) || !Env::load(&error) ||
        !HiveQorImpl::init(HiveQorImpl::defaultHomeFolder(), &error)) {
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
        if (target) target->show();
        HIS_LOCAL::tellStoreDamage();
    });
    return -1;
}

} // namespace his
