/*
 * Three port implementations stand in for the popup, tab and dialog UI: each constructor registers
 * its object through Ports::install, and each destructor installs a null pointer for the same
 * port. Calls append what they were given to public vectors that a test reads afterwards. Where a
 * call needs an answer, it comes from public members the test fills beforehand: a queue for
 * popups, a map by dialog name for dialogs. Because the destructors install null and not the port
 * that was there before, two fakes of one kind should not overlap in lifetime.
 */
#pragma once

// Recording fakes of the holders' ports, installed for the life of the fake: popups answered by
// a script, tabs and dialogs recorded, dialogs answered by a script.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/app/ui_ports.h"

namespace his::test {

class RecordingPopupPort final : public IPopupPort {
public:
    struct Shown {
        std::string kind;  // "info", "warning", "error", "success", "confirmation", "bigConfirmation"
        QString text;
        // What this holds depends on `kind`: the list given to a warning, the title of a
        // confirmation, the title and both button texts of a big confirmation, and nothing for the
        // others.
        QStringList messages;
    };
    RecordingPopupPort() { Ports::install(this); }
    // A bare nullptr would not say which port to clear, so the cast names it.
    ~RecordingPopupPort() override { Ports::install(static_cast<IPopupPort*>(nullptr)); }

    void info(const QString& text) override { shown.push_back({"info", text, {}}); }
    QCoro::Task<void> warning(const QString& message, const QStringList& messages) override {
        // A QCoro task runs as soon as it is called, so the entry is there even before the caller
        // awaits the task.
        shown.push_back({"warning", message, messages});
        co_return;
    }
    QCoro::Task<void> error(const QString& message) override {
        shown.push_back({"error", message, {}});
        co_return;
    }
    QCoro::Task<void> success(const QString& message) override {
        shown.push_back({"success", message, {}});
        co_return;
    }
    // Answers from `answers` in order; nothing once they run out.
    QCoro::Task<std::optional<bool>> confirmation(const QString& title, const QString& message) override {
        shown.push_back({"confirmation", message, {title}});
        // Running out of answers and a scripted empty answer look the same to the caller: with
        // {true, nullopt} the first call gives true, the second and the third give nothing.
        std::optional<bool> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    // Recorded as "bigConfirmation" with the title and the two button texts; answered likewise.
    QCoro::Task<std::optional<bool>> bigConfirmation(const QString& title, const QString& message,
                                                     const QString& confirmText, const QString& cancelText) override {
        shown.push_back({"bigConfirmation", message, {title, confirmText, cancelText}});
        std::optional<bool> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }

    std::vector<Shown> shown;
    std::deque<std::optional<bool>> answers;
};

class RecordingTabPort final : public ITabPort {
public:
    struct Opened {
        std::string title, path;
        std::optional<Json> extra;
    };
    struct Marked {
        std::string address;
        std::optional<DateTime> start;
        std::optional<std::uint32_t> color;
    };
    RecordingTabPort() { Ports::install(this); }
    ~RecordingTabPort() override { Ports::install(static_cast<ITabPort*>(nullptr)); }

    void addTab(const std::string& title, const std::string& path, const std::optional<Json>& extra) override {
        opened.push_back({title, path, extra});
    }
    void removeTab() override { ++removed; }
    // An exact comparison, so until a test sets `currentPath` only an empty path counts as
    // current.
    bool isCurrentTab(const std::string& path) const override { return path == currentPath; }
    void updateStartDate(const std::string& address, const std::optional<DateTime>& start,
                         std::optional<std::uint32_t> color) override {
        marked.push_back({address, start, color});
    }

    std::vector<Opened> opened;
    int removed = 0;
    std::vector<Marked> marked;
    std::string currentPath;
};

class ScriptedDialogPort final : public IDialogPort {
public:
    struct Opened {
        std::string name;
        Json arguments;
    };
    ScriptedDialogPort() { Ports::install(this); }
    ~ScriptedDialogPort() override { Ports::install(static_cast<IDialogPort*>(nullptr)); }

    // The result of a dialog by name (nothing when not scripted).
    QCoro::Task<std::optional<Json>> open(DialogName name, const Json& arguments) override {
        // Recorded before the lookup, so dialogs without a scripted result show up too.
        opened.push_back({name.toString(), arguments});
        // The result stays in the map: opening the same name twice gives the same answer, unlike
        // the popup answers, which are used up.
        const auto it = results.find(name.toString());
        co_return it == results.end() ? std::nullopt : std::optional<Json>(it->second);
    }

    std::vector<Opened> opened;
    std::map<std::string, Json> results;
};

} // namespace his::test
