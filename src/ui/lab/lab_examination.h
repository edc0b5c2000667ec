#pragma once

// The result entry work list ("/lab/examination"): the period chooser, then the specimens of the
// period in a grid paged by the screen's own work list. A row opens the result entry dialog; when
// it closes the page is loaded again. Two row actions add and remove a bacteria number.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/specimen.h"

namespace his {

class AppTable;
class LaboratoryProvider;
struct AppTableMeta;
struct BaseFilter;

class LabExamination : public QWidget {
    Q_OBJECT
public:
    explicit LabExamination(QWidget* parent = nullptr);

    LaboratoryProvider& list() { return *list_; }
    AppTable* table() const { return table_; }
    const AppTableMeta& meta() const { return *meta_; }

    // Opens the specimen's result entry and loads the page again once it has closed.
    QCoro::Task<void> showD(Specimen specimen);
    QCoro::Task<void> addBacteriaNum(std::string specimenId);
    QCoro::Task<void> deleteBacteriaNum(std::string specimenId);

private:
    QCoro::Task<void> changeBacteriaNum(bool add, std::string specimenId);
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    LaboratoryProvider* list_;
    std::shared_ptr<BaseFilter> gridFilter_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
};

} // namespace his
