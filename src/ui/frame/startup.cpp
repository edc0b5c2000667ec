#include "ui/frame/startup.h"

#include <string>

#include <QApplication>
#include <QDir>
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
