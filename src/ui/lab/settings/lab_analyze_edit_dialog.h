#pragma once

// The edit dialog of one catalogue analysis (80 % of the window): the form of its five rows over
// the analysis' written map with "Cancel" and "Save", a black divider, and the analysis' detail
// panel embedded beside it. A save keeps the dialog open: the saved analysis becomes the
// dialog's, and the panel is built again for it.

#include <QCoroTask>
#include <QPointer>

#include "core/base/json.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form_model.h"

namespace his {

class AppForm;
class AppOutlinedButton;
class AppSolidButton;
class LabAnalyzeDetailDialog;
class RebuildHost;

class LabAnalyzeEditDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabAnalyzeEditDialog(QWidget* parent, LabAnalyze analyze);
    ~LabAnalyzeEditDialog() override;

    // The five rows; "Emergency_duration" is read-only (the change body has no key for it).
    static AppFormModel formModel();
    // "Change_analyze_details /nameMn/".
    static QString titleFor(const Json& values);

    const LabAnalyze& analyze() const { return analyze_; }
    const Json& values() const { return values_; }
    AppForm* form() const { return form_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    LabAnalyzeDetailDialog* details() const;

    // Sends the value map as the analysis' change body.
    QCoro::Task<void> save();

private:
    void onFormChanged(const FormValues& values);

    LabAnalyze analyze_;
    Json values_;
    AppForm* form_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    RebuildHost* detailHost_ = nullptr;
    int detailRevision_ = 0;
    LoadSlot saving_{this};
};

} // namespace his
