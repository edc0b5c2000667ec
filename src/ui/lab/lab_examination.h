#pragma once

// The result entry work list ("/lab/examination"): the period chooser in one card, then the
// specimens of the period in a grid paged by the screen's own work list. A row opens the result
// entry dialog, and the list is loaded again once it closes; each row's "Add" and "Delete" ask the
// server to add or remove a bacteria number of the specimen.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/specimen.h"

namespace his {

class AppCard;
class AppSimpleCalendar;
class AppTable;
class LaboratoryProvider;
struct AppTableMeta;
struct BaseFilter;

class LabExamination : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "lab_examination_table";

    explicit LabExamination(QWidget* parent = nullptr);
    ~LabExamination() override;

    LaboratoryProvider& list() { return *list_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* calendar() const { return calendar_; }

    // Opens the result entry dialog of the specimen and, once it has closed, loads the list again.
    QCoro::Task<void> showD(Specimen specimen);
    QCoro::Task<void> addBacteriaNum(std::string specimenId);
    QCoro::Task<void> deleteBacteriaNum(std::string specimenId);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    LaboratoryProvider* list_;
    std::shared_ptr<BaseFilter> gridFilter_;
    std::shared_ptr<AppTableMeta> meta_;
    QWidget* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppCard* gridCard_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
