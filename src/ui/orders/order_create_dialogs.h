#pragma once

// The order forms of one laboratory or imaging service: create mode sends the values to the
// caller on Save; view mode shows an existing order read-only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/app/form/form_values.h"
#include "core/directory/service.h"
#include "core/store/app_enums.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppForm;
struct AppFormModel;
class AppSolidButton;

struct OrderDialogInputs {
    std::shared_ptr<const Service> service;
    // The values on Save, date-times as ISO-8601 text.
    std::function<void(const FormValues&)> onSave;
    Json initialValues = Json::object();
    DialogType mode = DialogType::create;
};

// What the two order forms share: the values (the form's defaults, the service, then the initial
// values, which win), the form, the chosen-service card and Save.
class ServiceOrderDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    const FormValues& values() const { return values_; }
    bool editable() const { return editable_; }
    AppForm* form() const { return form_; }
    const OrderDialogInputs& inputs() const { return inputs_; }
    // Closes, then hands the values to the caller.
    void createOrder();

protected:
    ServiceOrderDialog(QWidget* parent, OrderDialogInputs inputs, FormValues defaults);
    void addForm(AppFormModel model);
    void addServiceCard();
    void addHeading(const char* key, const char* name);
    AppSolidButton* saveButton();

private:
    OrderDialogInputs inputs_;
    bool editable_;
    FormValues values_;
    AppForm* form_ = nullptr;
};

class LaboratoryOrderCreateDialog : public ServiceOrderDialog {
    Q_OBJECT
public:
    LaboratoryOrderCreateDialog(QWidget* parent, OrderDialogInputs inputs);
};

class RadiologyOrderCreateDialog : public ServiceOrderDialog {
    Q_OBJECT
public:
    RadiologyOrderCreateDialog(QWidget* parent, OrderDialogInputs inputs);
    // Opens the study's images in the outside viewer when the UID and RADIOLOGY_URL allow it.
    void viewImage();
};

// Shows a dialog; `dismissible`: a press outside closes it.
QCoro::Task<void> showOrderDialog(ServiceOrderDialog* dialog, bool dismissible);

// The registry's openers "LaboratoryOrderCreateDialog" and "RadiologyOrderCreateDialog":
// arguments {"order" (the initial values), "service", "dialogType" ("view" or "create")}; not closed by a press
// outside; they answer nothing. With them the stand-in of the e-health patient information.
class DialogRegistry;
void registerOrderDialogs(DialogRegistry& dialogs);

} // namespace his
