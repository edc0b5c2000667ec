#pragma once

// The donor check's result: one tile per patient not yet a donor, each with a switch that says
// whether to register them. "Save" closes and registers the switched-on patients; "Cancel"
// closes and registers nobody.

#include <functional>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/blood_bank/blood_donor_list_provider.h"
// The dialog frame's inline body() needs the layout class whole.
#include <QVBoxLayout>

#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppSwitch;

// One patient of the result: the position, the name and register number, and the switch. The
// tile keeps its own copy of the switch value and reports every change.
class PatientListTile : public QWidget {
    Q_OBJECT
public:
    PatientListTile(const PatientWithDonorStatus& result, int index, std::function<void(bool)> onChanged,
                    QWidget* parent = nullptr);
    AppSwitch* switchButton() const { return switch_; }
    bool value() const { return value_; }

private:
    bool value_;
    AppSwitch* switch_ = nullptr;
    std::function<void(bool)> onChanged_;
};

class PatientSearchResultDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PatientSearchResultDialog(QWidget* parent, BloodDonorListProvider& provider);

    const std::vector<PatientListTile*>& tiles() const { return tiles_; }

    // Shows the dialog over parent; after Save the provider registers the chosen patients.
    static QCoro::Task<void> open(QWidget* parent, BloodDonorListProvider& provider);

private:
    QWidget* buildHeader(QWidget* parent);
    std::vector<PatientListTile*> tiles_;
};

} // namespace his
