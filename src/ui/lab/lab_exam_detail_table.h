#pragma once

// The result table of one specimen: a toolbar (cancel, receive, reject, send, and the confirm and
// retest steps that have no server call), a header with select-all and one row per analysis
// line, whose result is a field with a value list while the line takes input. Up and Down move
// between the lines' focus slots, Ctrl+Shift+S sends, Escape hands 0 to the owner.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/lab/lab_result_entry_state.h"

class QCheckBox;
class QStackedLayout;
class QVBoxLayout;

namespace his {

class AppFormField;

class LabExamDetailTable : public QWidget {
    Q_OBJECT
public:
    // What the owner is told: 0 for cancel, Escape and a confirmed rejection.
    using OwnerCallback = std::function<void(int)>;

    LabExamDetailTable(Specimen specimen, OwnerCallback owner, QWidget* parent = nullptr);

    LabResultEntryState& state() { return *state_; }
    // The page with the toolbar, header and rows (the holder of the keys); hidden while loading.
    QWidget* content() const { return content_; }
    QWidget* loader() const { return loader_; }
    QCheckBox* selectAllBox() const { return all_; }
    // The focus slot of a line id: its first field, or a zero-size placeholder for a line
    // without one.
    QWidget* slotOf(const std::string& lineId) const;

    // The line id whose slot holds the focus, stepped one slot down or up; none past either end
    // or when no slot holds the focus.
    std::optional<std::string> findNoteId(bool down) const;
    void moveFocusToNext(const std::string& lineId);
    QCoro::Task<void> inputResult();
    QCoro::Task<void> receiveSpecimen();
    QCoro::Task<void> rejectSpecimen();
    // Opens the value list of the line's analysis and waits until it closes.
    QCoro::Task<void> onShowModal(std::string analyzeId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildHeader();
    QWidget* buildRow(std::size_t index);
    void rebuildRows();
    void render();
    void arrowListener(bool down);
    void focusFirst();

    LabResultEntryState* state_;
    OwnerCallback owner_;
    QStackedLayout* stack_ = nullptr;
    QWidget* loader_ = nullptr;
    QWidget* content_ = nullptr;
    QCheckBox* all_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<QCheckBox*> lineBoxes_;  // by line; null where the line shows none
    std::map<std::string, QPointer<QWidget>> slots_;
    bool started_ = false;
};

} // namespace his
