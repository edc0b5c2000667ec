#pragma once

// The dialysis examination: a header of the patient's diagnosis and dates, the patient records
// and the daily checklist side by side, and the card forms their add buttons open. Everything on
// it is a sample of the layout (a banner says so): the rows are made when the screen is, and the
// cards keep nothing.

#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/day_service/dialysis_records.h"

namespace his {

class AppTable;

// The white strip of the three label and value boxes.
class DialysisHeader : public QWidget {
    Q_OBJECT
public:
    explicit DialysisHeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// "Dialysis Treatment Card" over a new TreatmentCard, and "Haemodialysis Control Card" over a
// new ControlCard. "Clear" closes the popup; "Save" closes it and says that nothing was recorded.
QCoro::Task<void> showTreatmentCard(QWidget* parent);
QCoro::Task<void> showControlCard(QWidget* parent);

// The card and its table of one of the examination's lists.
class DialysisExaminationTable : public QWidget {
    Q_OBJECT
public:
    enum class Kind { patientRecords, checklist };
    DialysisExaminationTable(Kind kind, TableRows rows, QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

private:
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_;
};

class DialysisExamination : public QWidget {
    Q_OBJECT
public:
    explicit DialysisExamination(QWidget* parent = nullptr);

    const std::vector<PatientRecordsTableModel>& records() const { return records_; }
    const std::vector<DialysisChecklistTableModel>& checklist() const { return checklist_; }
    DialysisExaminationTable* recordTable() const { return recordTable_; }
    DialysisExaminationTable* checklistTable() const { return checklistTable_; }

private:
    // The six sample rows of each list, dated now.
    void onInitAsync();

    std::vector<PatientRecordsTableModel> records_;
    std::vector<DialysisChecklistTableModel> checklist_;
    DialysisExaminationTable* recordTable_ = nullptr;
    DialysisExaminationTable* checklistTable_ = nullptr;
};

} // namespace his
