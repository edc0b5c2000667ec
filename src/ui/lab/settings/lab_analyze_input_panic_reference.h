#pragma once

// The panic (critical) limits of an analysis: the newest panic record fills the high and the low
// field; "Save" records both as a new panic record. Both limits must be given.

#include <functional>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

class AppFormField;
class AppSolidButton;
class TextController;

class LabAnalyzeInputPanicReference : public QWidget {
    Q_OBJECT
public:
    using OnCreated = std::function<void(const LabAnalyzeReference&)>;
    LabAnalyzeInputPanicReference(LabAnalyze analyze, OnCreated onCreated, QWidget* parent = nullptr);

    AppFormField* highField() const { return high_; }
    AppFormField* lowField() const { return low_; }
    AppSolidButton* saveButton() const { return save_; }
    bool hasLoaded() const { return loaded_; }

    // The newest panic record of the analysis into the fields.
    QCoro::Task<void> load();
    QCoro::Task<void> save();

private:
    LabAnalyze analyze_;
    OnCreated onCreated_;
    TextController* highText_;
    TextController* lowText_;
    AppFormField* high_;
    AppFormField* low_;
    AppSolidButton* save_;
    bool loaded_ = false;
    LoadSlot loading_{this};
    LoadSlot saving_{this};
};

} // namespace his
