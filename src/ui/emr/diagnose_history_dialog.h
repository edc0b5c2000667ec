#pragma once

// The diagnosis history of a patient: a table of one row per visit with the date, the author and
// the primary, complication, paired-organ and differential diagnoses. A press outside closes it.

#include <string>

#include "ui/common/divav_eduv_alert_dialog.h"

class QGridLayout;
class QLabel;

namespace his {

class DiagnoseHistoryProvider;

class PatientDiagnoseHistoryDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PatientDiagnoseHistoryDialog(QWidget* parent, std::string patientId);

    DiagnoseHistoryProvider& holder() { return *holder_; }
    QGridLayout* grid() const { return grid_; }
    // One header cell: the translated text in the medium title style.
    static QLabel* buildTableHeader(const QString& key);

private:
    void render();

    DiagnoseHistoryProvider* holder_;
    QWidget* table_;
    QGridLayout* grid_;
};

} // namespace his
