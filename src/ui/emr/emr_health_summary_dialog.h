#pragma once

// "Health_summary": the patient's appointments, sixteen a page, each with the diagnosis, note,
// consultation type and complaint written at its visit.

#include <memory>
#include <string>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;
class EmrHealthSummaryState;

class EmrHealthSummaryDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "emr_dialog_order_history_table";
    // The table leaves this much of the window's height to the dialog's frame.
    static constexpr int kFrameHeight = 250;

    EmrHealthSummaryDialog(QWidget* parent, std::string patientId);

    EmrHealthSummaryState& state() const { return *state_; }
    AppTable* table() const { return table_; }

    // The table's columns; the clinical cells read the state's texts by the row's visit.
    static TableColumns columns(EmrHealthSummaryState& state);

protected:
    void hostResized(const QSize& size) override;

private:
    EmrHealthSummaryState* state_;
    AppTable* table_ = nullptr;
};

} // namespace his
