#pragma once

// The frame both row editors under an analysis share: the rows one under the other, then, right
// aligned, a spinner while saving and the buttons: while editing "Import", "Add_new_row",
// "Cancel" and "Save", otherwise "Edit". The rows are built again from the state at every change;
// what was typed lives in the state.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_row_editor_state.h"

class QVBoxLayout;

namespace his {

class AppLoadingAnimation;
class AppOutlinedButton;
class AppSolidButton;
class AppTextButton;

class LabRowEditorView : public QWidget {
    Q_OBJECT
public:
    LabRowEditorState& state() { return state_; }
    const std::vector<QWidget*>& rowWidgets() const { return rowWidgets_; }

    // What "Import" does after the file's rows came back: asks whether to drop the earlier rows,
    // then adds the file's rows after those kept.
    QCoro::Task<void> takeImported(std::vector<Json> records);
    QCoro::Task<void> importRows();

protected:
    LabRowEditorView(LabRowEditorState::Kind kind, std::string analyzeId, const char* objectName, QWidget* parent);
    // The row at `position` (from 0), made inside `parent`.
    virtual QWidget* buildRow(const LabEditorRow& row, int position, QWidget* parent) = 0;
    void render();

    LabRowEditorState state_;

private:
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    std::vector<QWidget*> rowWidgets_;
    AppLoadingAnimation* spinner_;
    AppTextButton* import_;
    AppTextButton* addRow_;
    AppOutlinedButton* cancel_;
    AppSolidButton* save_;
    AppSolidButton* edit_;
};

} // namespace his
