/*
 * Keeps one process-wide set of three port pointers and hands callers either the installed port or
 * a built-in default, so callers get a usable reference without testing for null. The pointers are
 * read on each call, so an install takes effect with the next popup(), tabs() or dialogs(), while
 * a reference taken earlier still names the former port. Installed ports are not deleted here.
 */
#include "core/app/ui_ports.h"

#include "core/app/context_extensions.h"
#include "core/app/tab_controller.h"

namespace his {
namespace {

class SilentPopups final : public IPopupPort {
public:
    void info(const QString&) override {}
    QCoro::Task<void> warning(const QString&, const QStringList&) override { co_return; }
    QCoro::Task<void> error(const QString&) override { co_return; }
    QCoro::Task<void> success(const QString&) override { co_return; }
    // Neither a yes nor a no: the same answer as a box closed without a choice.
    QCoro::Task<std::optional<bool>> confirmation(const QString&, const QString&) override { co_return std::nullopt; }
    QCoro::Task<std::optional<bool>> bigConfirmation(const QString&, const QString&, const QString&,
                                                     const QString&) override {
        co_return std::nullopt;
    }
};

// The tabs of the frame on screen.
class FrameTabs final : public ITabPort {
public:
    void addTab(const std::string& title, const std::string& path, const std::optional<Json>& extra) override {
        his::addTab(title, path, extra);
    }
    void removeTab() override { his::removeTab(); }
    bool isCurrentTab(const std::string& path) const override { return his::isCurrentTab(path); }
    void updateStartDate(const std::string& address, const std::optional<DateTime>& start,
                         std::optional<std::uint32_t> color) override {
        // Without an active tab controller the call does nothing.
        if (TabController* tabs = TabController::active()) tabs->updateStartDate(address, start, color);
    }
};

class NoDialogs final : public IDialogPort {
public:
    QCoro::Task<std::optional<Json>> open(DialogName, const Json&) override { co_return std::nullopt; }
};

struct Installed {
    IPopupPort* popup = nullptr;
    ITabPort* tabs = nullptr;
    IDialogPort* dialogs = nullptr;
};
// A function-local static, so the pointers exist and are null even when install runs during
// another file's static initialization.
Installed& installed() {
    static Installed ports;
    return ports;
}

} // namespace

namespace Ports {
void install(IPopupPort* port) { installed().popup = port; }
void install(ITabPort* port) { installed().tabs = port; }
void install(IDialogPort* port) { installed().dialogs = port; }

IPopupPort& popup() {
    static SilentPopups silent;
    return installed().popup ? *installed().popup : silent;
}
ITabPort& tabs() {
    static FrameTabs frame;
    return installed().tabs ? *installed().tabs : frame;
}
IDialogPort& dialogs() {
    static NoDialogs none;
    return installed().dialogs ? *installed().dialogs : none;
}
} // namespace Ports

} // namespace his
