#pragma once

// The collection dialog's state for one laboratory visit: its order groups as the visit list
// built them, the orders selected (in the order of selection), the collection of their specimens
// and the plan of their labels (barcodes first made for the orders without one).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_visit_provider.h"

namespace his {

class LabCollectionState : public QObject {
    Q_OBJECT
public:
    // Prints the labels of the orders; the print job is the caller's.
    using Printer = std::function<QCoro::Task<void>(std::vector<LabMainOrder>)>;

    // What printing starts from: the ids of the orders that need a barcode first, and the orders
    // that already have one.
    struct PrintPlan {
        std::vector<std::string> idsToBarcode;
        std::vector<LabMainOrder> toPrint;
    };

    LabCollectionState(LabVisit visit, LabOrderGroups groups, QObject* parent = nullptr);

    const LabVisit& visit() const { return visit_; }
    const LabOrderGroups& groups() const { return groups_; }
    void setPrinter(Printer printer) { printer_ = std::move(printer); }

    // The selected orders in the order of selection.
    std::vector<LabMainOrder> selection() const;
    std::size_t selectedCount() const { return selected_.size(); }
    bool isSelected(std::size_t group, std::size_t row) const;
    // At least one of the group's orders is selected.
    bool isGroupTicked(std::size_t group) const;
    // Every order of every group is selected.
    bool isAllTicked() const;
    void setOrderTicked(std::size_t group, std::size_t row, bool ticked);
    // Ticking adds the group's orders not yet selected; unticking removes all of them.
    void setGroupTicked(std::size_t group, bool ticked);
    void setAllTicked(bool ticked);

    // A collection or a barcode request is running.
    bool isBusy() const { return busy_ > 0; }
    bool isCollecting() const { return collecting_; }
    bool isPrinting() const { return printing_; }

    CreateBodyCollect collectBody() const;
    PrintPlan printPlan() const;

    // Moves the selection's specimens to collected; ignored while a collection runs.
    QCoro::Task<void> collectSpecimen();
    // Makes the missing barcodes and prints the labels; ignored while a print runs.
    QCoro::Task<void> printBarcode();
    // Why labels may not be printed for the selection ("Please_pay", or the message of a failed
    // visit read); nothing when they may.
    QCoro::Task<std::optional<QString>> checkPayment();

signals:
    void changed();

private:
    void changeLoading(bool busy);
    const LabMainOrder& orderAt(std::pair<std::size_t, std::size_t> at) const { return groups_[at.first].second[at.second]; }

    LabVisit visit_;
    LabOrderGroups groups_;
    std::vector<std::pair<std::size_t, std::size_t>> selected_;
    Printer printer_;
    int busy_ = 0;
    bool collecting_ = false;
    bool printing_ = false;
};

} // namespace his
