#pragma once

// The result entry dialog of one specimen: its header card (who ordered, collected, analysed and
// confirmed it and when, the patient, barcode, device and sample), then the result table, or for
// a microbiology specimen two tabs: the result table and the antibiotic susceptibility table.

#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/specimen.h"
#include "core/lab/specimen_reception.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QTabWidget;

namespace his {

class LabExamBacDetailTable;
class LabExamDetailTable;

// The header card; its items are picked once, when it is made.
class ExaminationDetail : public QWidget {
    Q_OBJECT
public:
    explicit ExaminationDetail(const Specimen& specimen, QWidget* parent = nullptr);
    const std::vector<SpecimenHeaderLine>& columns() const { return columns_; }

private:
    std::vector<SpecimenHeaderLine> columns_;
};

class LabExamDetails : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabExamDetails(QWidget* parent, Specimen specimen);

    // Opens the dialog over the window and waits until it closes by any means.
    static QCoro::Task<void> open(QWidget* parent, Specimen specimen);

    // The main type is exactly "MICROBIOLOGY".
    static bool isMicrobiology(const Specimen& specimen);
    ExaminationDetail* header() const { return header_; }
    LabExamDetailTable* resultTable() const { return results_; }
    // Only for a microbiology specimen.
    QTabWidget* tabs() const { return tabs_; }
    LabExamBacDetailTable* bacteriaTable() const { return bacteria_; }

private:
    Specimen specimen_;
    ExaminationDetail* header_ = nullptr;
    LabExamDetailTable* results_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    LabExamBacDetailTable* bacteria_ = nullptr;
};

} // namespace his
