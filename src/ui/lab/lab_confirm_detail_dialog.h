#pragma once

// The confirmation detail dialog of one laboratory visit: the visit's analysis lines grouped by
// type with ticks for the line, the group and all, and the toolbar that gives the ticked lines
// a new status (confirmation begun, confirmed, to be tested again), texts the visit's results to
// the patient and opens the advice popup. The lines load after the first frame and again after
// each status change the server accepts.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/lab/lab_confirm_selection.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QCheckBox;

namespace his {

class AppIconButton;
class RebuildHost;
class TextController;

class LabConfirmDetailDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabConfirmDetailDialog(QWidget* parent, LabVisit visit);

    // Opens the dialog over the window and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, LabVisit visit);

    const LabVisit& visit() const { return visit_; }
    const LabConfirmSelection& selection() const { return selection_; }
    // The typed advice, kept while the dialog is open.
    TextController* advice() const { return advice_; }

    QCheckBox* selectAllBox() const { return all_; }
    QCheckBox* groupBox(std::size_t group) const { return groupBoxes_.at(group); }
    QCheckBox* lineBox(std::size_t group, std::size_t row) const { return lineBoxes_.at(group).at(row); }
    QWidget* lineRow(std::size_t group, std::size_t row) const { return lineRows_.at(group).at(row); }

    // Loads and groups the visit's lines; `checkIsConfirmed`: offers the SMS when every
    // reloaded line is confirmed.
    QCoro::Task<void> getDetails(bool checkIsConfirmed = false);
    // Sends the ticked lines with the status; nothing ticked sends nothing.
    QCoro::Task<void> changeStatus(std::string statusId);
    // Asks the server to text the visit's results to the patient (only with the visit's visitId).
    QCoro::Task<void> sendSms();
    void onAddDescription();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppIconButton* buildIconButton(uint icon, const char* label, const char* name, std::function<void()> action);
    QWidget* buildTable(QWidget* parent);
    void rebuild();
    // Gives the body the height of the lines shown, up to what the window leaves the dialog.
    void fitBody();
    void refreshTicks();

    LabVisit visit_;
    LabConfirmSelection selection_;
    TextController* advice_;
    RebuildHost* table_ = nullptr;
    int revision_ = 0;
    QCheckBox* all_ = nullptr;
    std::vector<QCheckBox*> groupBoxes_;
    std::vector<std::vector<QCheckBox*>> lineBoxes_;
    std::vector<std::vector<QWidget*>> lineRows_;
    bool loaded_ = false;
    LoadSlot linesLoad_{this};
};

} // namespace his
