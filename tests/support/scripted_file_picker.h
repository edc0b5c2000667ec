#pragma once

// The file picker of widget tests: answers the scripted picks in order (a Cancel once they run
// out) and records whether each pick allowed several files.

#include <deque>
#include <vector>

#include "ui/common/platform_choosers.h"

namespace his::test {

class ScriptedFilePicker : public FilePicker {
public:
    QCoro::Task<FilePick> pickFiles(QWidget*, bool allowMultiple) override {
        asked.push_back(allowMultiple);
        FilePick pick;
        if (!picks.empty()) {
            pick = picks.front();
            picks.pop_front();
        }
        co_return pick;
    }

    QCoro::Task<std::optional<QString>> pickSavePath(QWidget*, QString suggestedName) override {
        suggestedNames.push_back(suggestedName);
        std::optional<QString> path;
        if (!savePaths.empty()) {
            path = savePaths.front();
            savePaths.pop_front();
        }
        co_return path;
    }

    std::deque<FilePick> picks;
    std::vector<bool> asked;
    std::deque<QString> savePaths;  // the answers of save-path picks; Cancel once they run out
    std::vector<QString> suggestedNames;
};

// Installs a scripted picker for the life of the object and hands it out.
class ScopedFilePicker {
public:
    ScopedFilePicker() {
        auto picker = std::make_unique<ScriptedFilePicker>();
        picker_ = picker.get();
        setFilePicker(std::move(picker));
    }
    ~ScopedFilePicker() { setFilePicker(nullptr); }
    ScriptedFilePicker& operator*() const { return *picker_; }
    ScriptedFilePicker* operator->() const { return picker_; }

private:
    ScriptedFilePicker* picker_;
};

} // namespace his::test
