#pragma once

// The admit-to-bed dialog ("IPDAdmitDetailsDialog"): the request's patient read-only (the Name
// field picks a request when none was given), the stay's start, length, room, bed, doctor and
// remarks, "Print" for the admission band and "Save", which sends the admitting order and closes
// with true.

#include <functional>

#include <QCoroTask>

#include "core/inpatient/ipd_admit_details_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form_model.h"

namespace his {

class AppForm;
class AppOutlinedButton;
class AppSolidButton;
class DialogRegistry;
class FormScope;

class IPDAdmitDetailsDialog : public DivavEduvAlertDialog, private IPDAdmitDetailsView {
    Q_OBJECT
public:
    // The body's share of the window's width.
    static constexpr double kWidthFactor = 0.75;

    IPDAdmitDetailsDialog(QWidget* parent, IPDAdmitDetailsInputs inputs);

    IPDAdmitDetailsState& state() { return state_; }
    AppForm* patientForm() const { return patientForm_; }
    AppForm* detailsForm() const { return detailsForm_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* printButton() const { return print_; }

    // The two sections' descriptions.
    AppFormModel patientModel();
    AppFormModel detailsModel();

    QCoro::Task<void> save();
    // The admission band of the request's patient and ward, today's date and the logo.
    QCoro::Task<void> print();

private:
    // IPDAdmitDetailsView
    QStringList validateSections() override;
    void closeSaved() override;

    // A section: its form, checked with the other's by the dialog's scope, changes handed on.
    AppForm* section(AppFormModel model, const FormValues& values, std::function<void(const FormValues&)> onChanged);
    // A section's title: its translation key.
    QWidget* sectionTitle(const char* heading);
    // A newly picked request's preferred date goes into the details section.
    void showRequestDate();

    IPDAdmitDetailsState state_;
    FormScope* scope_ = nullptr;
    AppForm* patientForm_ = nullptr;
    AppForm* detailsForm_ = nullptr;
    AppOutlinedButton* print_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

// Registers the dialog under its name, so the queue lists and the bed board open it.
void registerIPDAdmitDetailsDialog(DialogRegistry& dialogs);

} // namespace his
