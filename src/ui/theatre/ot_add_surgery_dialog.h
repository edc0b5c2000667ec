#pragma once

// The surgery request dialog: the request form, the surgeon rows under their header (the first
// row is the main surgeon) and, unless it only shows a request, Clear and Request (Save when
// editing). A request that lacks its date, time or a surgeon in a row shows the fields' messages
// and sends nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/theatre/ot_add_surgery_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form_model.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppForm;
class AppIconButton;
class AppOutlinedButton;
class AppSolidButton;

class OtAddSurgeryDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // The body's share of the window's width.
    static constexpr double kWidthFactor = 1 / 1.9;

    OtAddSurgeryDialog(QWidget* parent, DialogType mode, std::shared_ptr<Surgery> surgery = nullptr,
                       std::optional<Patient> patient = std::nullopt,
                       std::optional<std::string> fromLocationId = std::nullopt);

    OTAddSurgeryProvider& provider() const { return *provider_; }
    AppForm* form() const { return form_; }
    AppIconButton* addSurgeonButton() const { return addSurgeon_; }
    // The surgeon rows' fields, in order.
    std::vector<AppAutoCompleteAsync*> surgeonFields() const;
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* sendButton() const { return send_; }

    // The five rows of the request form.
    static AppFormModel formModel(const OTAddSurgeryProvider& provider);

    // Sends the request as the send button does; closes the dialog when it went through.
    QCoro::Task<void> send();

private:
    void buildForm();
    void buildSurgeonRows();
    void onProviderChanged();

    OTAddSurgeryProvider* provider_;
    QWidget* formHost_ = nullptr;
    AppForm* form_ = nullptr;
    int builtFormKey_ = -1;
    AppIconButton* addSurgeon_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* send_ = nullptr;
};

} // namespace his
