#pragma once

// Gives a specimen a new barcode: the patient, type and previous barcode above the field for the
// new one; "Yes" sends it (only the loader shows meanwhile) and closes with the new text once the
// server took it; a refusal shows "Failed" and keeps the text. "No" closes without a result.

#include <optional>

#include <QCoroTask>
#include <QString>

#include "core/lab/specimen.h"
#include "ui/common/pop_ups.h"

class QLineEdit;

namespace his {

class ChangeBarcodeDialog : public CustomSmallPopUp {
    Q_OBJECT
public:
    ChangeBarcodeDialog(QWidget* parent, Specimen specimen);

    QLineEdit* barcodeEdit() const { return edit_; }
    bool isLoading() const { return loading_; }
    // "Yes".
    QCoro::Task<void> changeBarcode();

    // Opens it over the parent's window: the new barcode after a change, else nothing.
    static QCoro::Task<std::optional<QString>> open(QWidget* parent, Specimen specimen);

private:
    void setLoading(bool loading);

    Specimen specimen_;
    QLineEdit* edit_ = nullptr;
    QWidget* loader_ = nullptr;
    QList<QWidget*> shell_;
    bool loading_ = false;
};

} // namespace his
