#pragma once

// The result entry dialog of one specimen: the header card with who ordered, collected, analysed
// and confirmed it, then the result table, or for a microbiology specimen two tabs: the result
// table and the antibiotic susceptibility table. The result table's cancel, Escape and a
// confirmed rejection close the dialog.

#include <QCoroTask>
#include <QWidget>

#include "core/lab/examination_detail.h"
#include "core/lab/specimen.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QTabWidget;

namespace his {

class LabExamBacDetailTable;
class LabExamDetailTable;

// The header card: three columns of label and value items; the steps are picked when it is made.
class ExaminationDetail : public QWidget {
    Q_OBJECT
public:
    explicit ExaminationDetail(const Specimen& specimen, QWidget* parent = nullptr);
    const ExaminationSteps& steps() const { return steps_; }
    const ExaminationColumns& columns() const { return columns_; }

private:
    ExaminationSteps steps_;
    ExaminationColumns columns_;
};

class LabExamDetails : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabExamDetails(QWidget* parent, Specimen specimen);

    // Opens the dialog over the window and waits until it closes by any means.
    static QCoro::Task<void> open(QWidget* parent, Specimen specimen);
    // The type is exactly "MICROBIOLOGY".
    static bool isMicrobiology(const Specimen& specimen);

    ExaminationDetail* header() const { return header_; }
    LabExamDetailTable* resultTable() const { return resultTable_; }
    // Null for a specimen that is not a microbiology one.
    QTabWidget* tabs() const { return tabs_; }
    LabExamBacDetailTable* bacteriaTable() const { return bacteriaTable_; }

private:
    ExaminationDetail* header_ = nullptr;
    LabExamDetailTable* resultTable_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    LabExamBacDetailTable* bacteriaTable_ = nullptr;
};

} // namespace his
