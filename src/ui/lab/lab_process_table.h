#pragma once

// The reception's specimen list: the work list's rows in a grid paged by the holder, with each
// row's receive, label print, barcode change and note buttons, its status chip and the collector,
// collection time and note of its steps. Rebuilt by its owner when the list's version rises.

#include <functional>
#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/specimen.h"

namespace his {

class AppTable;
class LaboratoryProvider;
struct AppTableMeta;
struct BaseFilter;

class LabProcessTable : public QWidget {
    Q_OBJECT
public:
    // `filter`: the grid's filter, kept by the owner across rebuilds.
    LabProcessTable(LaboratoryProvider& list, std::shared_ptr<BaseFilter> filter,
                    std::function<void(const Specimen&)> onSelect, QWidget* parent = nullptr);

    AppTable* table() const { return table_; }

    // The row buttons.
    QCoro::Task<void> receiveSpecimen(Specimen specimen);
    QCoro::Task<void> onAddDescription(Specimen specimen);
    QCoro::Task<void> onChange(Specimen specimen);
    QCoro::Task<void> barcodeShow(QString barcode);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    LaboratoryProvider& list_;
    std::shared_ptr<BaseFilter> filter_;
    std::function<void(const Specimen&)> onSelect_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
};

} // namespace his
