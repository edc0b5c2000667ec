#pragma once

// The nursing note of an admission: the admission's header, then a bordered table of the latest
// assessment's nursing problems, one row each with its plan and its intervention and evaluation,
// the problem cell opening the plan picker; saved as one composition.

#include <string>
#include <vector>

#include "core/emr/nursing_note_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QGridLayout;
class QLabel;
class QPlainTextEdit;

namespace his {

class AppLoadingAnimation;
class DialogRegistry;
class OeTapLabel;

class OeNursingNote : public DivavEduvAlertDialog, public NursingNoteView {
    Q_OBJECT
public:
    static constexpr double kWidthShare = 0.8;

    struct Row {
        QLabel* dateTime;
        OeTapLabel* problem;
        QPlainTextEdit* plan;
        QPlainTextEdit* evaluation;
    };

    OeNursingNote(QWidget* parent, std::string visitId, Admission admission);

    NursingNoteState& state() { return state_; }
    QWidget* table() const { return table_; }
    // The problem rows as last built.
    const std::vector<Row>& rows() const { return rows_; }
    AppLoadingAnimation* progress() const { return progress_; }

    void closeSaved() override;
    bool isStillShown() const override;

private:
    void render();
    void buildRows();
    QPlainTextEdit* textCell(int row, int column, const std::string& path);

    NursingNoteState state_;
    AppLoadingAnimation* progress_ = nullptr;
    QWidget* table_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> rowCells_;
    std::vector<Row> rows_;
    int builtKey_ = -1;
    bool wasLoading_ = true;
};

// The nursing screens' dialogs by name: the nursing note and the body measurement with
// {"visitId", "admission"}, and the plan picker's stand-in unless a real one is registered.
void registerNursingNoteDialogs(DialogRegistry& dialogs);

} // namespace his
