#pragma once

// The "Create_emd_prescription" entry of the record's order table: gathers the visit's main
// clinical texts and opens the health-insurance e-prescription dialog with them.

#include <QCoroTask>
#include <QWidget>

#include "core/orders/emd_prescription_provider.h"

namespace his {

class EmrEmdCreatePrescription : public QWidget {
    Q_OBJECT
public:
    explicit EmrEmdCreatePrescription(QWidget* parent = nullptr);

    // Reads the order table's visit and patient, waits for the visit's texts, then opens the
    // dialog while the entry is still shown.
    QCoro::Task<void> dialog();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace his
