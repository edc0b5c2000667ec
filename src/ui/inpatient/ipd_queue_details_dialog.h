#pragma once

// The admission request form ("Ipd" or "Icu"): the patient's card, the request's date, priority,
// ward, preferred admission date, primary diagnosis and requesting doctor, two optional pickers
// for the accompanying and the complication diagnosis, the 3a-3v notes and the remarks, and
// "Request", which creates the request (or rewrites the edited one) and closes with true.

#include <QCoroTask>

#include "core/inpatient/ipd_create_request_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form_model.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppForm;
class AppLoading;
class AppSolidButton;
class AppTextButton;
class FormScope;

class IPDQueueDetailsDialog : public DivavEduvAlertDialog, private IPDCreateRequestView {
    Q_OBJECT
public:
    // The body's share of the window's width.
    static constexpr double kWidthFactor = 1.0 / 1.9;

    IPDQueueDetailsDialog(QWidget* parent, IPDCreateRequestInputs inputs);

    IPDCreateRequestProvider& state() { return state_; }
    // Null until the opening steps have run.
    AppForm* mainForm() const { return mainForm_; }
    AppForm* notesForm() const { return notesForm_; }
    AppLoading* loadingIndicator() const { return loading_; }
    AppTextButton* diagnosisLink(bool accompanying) const { return accompanying ? accompanyingLink_ : complicationLink_; }
    AppAutoCompleteAsync* diagnosisPicker(bool accompanying) const {
        return accompanying ? accompanyingPicker_ : complicationPicker_;
    }
    AppSolidButton* requestButton() const { return request_; }

    // The two forms' descriptions.
    AppFormModel mainModel() const;
    static AppFormModel notesModel();

    QCoro::Task<void> save();

private:
    // IPDCreateRequestView
    QStringList validateMainForm() override;
    void closeSaved() override;

    // Once the opening steps have run: the forms, the links and the pickers.
    void buildContent();
    AppForm* form(AppFormModel model, FormScope* scope);
    void buildPicker(bool accompanying, QVBoxLayout* column);
    void render();
    // A value the opening fetches filled in after the forms were built.
    void showFilled(const std::string& key);

    IPDCreateRequestProvider state_;
    FormScope* mainScope_ = nullptr;
    AppLoading* loading_ = nullptr;
    AppForm* mainForm_ = nullptr;
    AppForm* notesForm_ = nullptr;
    AppTextButton* accompanyingLink_ = nullptr;
    AppTextButton* complicationLink_ = nullptr;
    AppAutoCompleteAsync* accompanyingPicker_ = nullptr;
    AppAutoCompleteAsync* complicationPicker_ = nullptr;
    AppSolidButton* request_ = nullptr;
};

} // namespace his
