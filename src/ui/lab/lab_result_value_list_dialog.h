#pragma once

// The stored values of one analysis, newest first, and the creation of a new one. Choosing a
// value fills nothing; a failed load or creation is silent.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;

class LabResultValueListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabResultValueListDialog(QWidget* parent, std::string analyzeId);

    // Opens the dialog over the window and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, std::string analyzeId);
    // The search of the analysis's values, newest first.
    static BaseFilter valueSearch(const std::string& analyzeId);
    static LabResultValue newValue(const std::string& analyzeId, const QString& value);

    const std::string& analyzeId() const { return analyzeId_; }
    const std::vector<LabResultValue>& values() const { return values_; }
    AppTable* table() const { return table_; }

    QCoro::Task<void> getReports();
    // Asks the value's text, stores it and lists again.
    QCoro::Task<void> create();

private:
    std::string analyzeId_;
    std::vector<LabResultValue> values_;
    AppTable* table_ = nullptr;
    LoadSlot reports_{this};
    LoadSlot creation_{this};
};

} // namespace his
