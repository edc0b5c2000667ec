#pragma once

// The diagnosis and DRG search: the documents of one search-index core in the data table (50 to
// a page until another size is chosen in the pager, narrowed by typing into the column headers)
// and Apply, which hands the first ticked document to the caller and closes. Close and the cross
// leave without handing anything on.

#include <functional>
#include <string>

#include <QCoroTask>

#include "core/orders/diagnose_list_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppTable;

class DiagnoseListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnApply = std::function<void(const SolrDiagnose&)>;
    DiagnoseListDialog(QWidget* parent, std::string core, OnApply onApply);

    // Opens the dialog and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, std::string core, OnApply onApply);

    DiagnoseListProvider& holder() { return *holder_; }
    AppTable* table() const { return table_; }
    QLabel* failedNote() const { return failedNote_; }
    QWidget* applyButton() const { return apply_; }
    QWidget* closeButton() const { return close_; }
    void apply();

private:
    void render();

    DiagnoseListProvider* holder_;
    OnApply onApply_;
    AppTable* table_;
    QLabel* failedNote_;
    QWidget* apply_;
    QWidget* close_;
};

} // namespace his
