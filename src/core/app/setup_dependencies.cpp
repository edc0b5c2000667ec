#include "core/app/setup_dependencies.h"

#include <exception>
#include <string>

#include "core/store/injector.h"
#include "core/base/log.h"
#include "core/store/display_vocabularies.h"
#include "core/store/shared_pref.h"
#include "core/app/programs/program_runner.h"
#include "core/app/update_check.h"

namespace his {

namespace {
std::function<QCoro::Task<void>()>& setupUpdateCheck() {
    static std::function<QCoro::Task<void>()> check;
    return check;
}
} // namespace

void setUpdateCheck(std::function<QCoro::Task<void>()> check) { setupUpdateCheck() = std::move(check); }

QCoro::Task<void> setupDependencies(std::function<void(bool)> onDone) {
    bool ok = false;
    try {
        if (setupUpdateCheck()) co_await setupUpdateCheck()();
        else co_await checkAndUpdate();
        // The updater was started: the process ends and nothing else is set up.
        if (processEnding()) co_return;
        // The stored secrets are read once the first window is painted (ui/frame/startup.cpp).
        std::shared_ptr<SharedPref> pref = SharedPref::makeInstance();
        if (!pref) throw std::runtime_error("the preferences store could not be created");
        Injector::instance().registerSharedPref(std::move(pref));
        installTailwindColors();
        ok = true;
    } catch (const std::exception& e) {
        diag::print(std::string("DEPENDENCY ERROR: ") + e.what());
    } catch (...) {
        diag::print("DEPENDENCY ERROR: unknown error");
    }
    if (onDone) onDone(ok);
}

} // namespace his
