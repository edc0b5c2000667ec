#pragma once

// The edit form of one imaging service: its name shown read-only, the description and the
// modality-worklist fields, saved whole by PUT to the service's address. After a save the
// dialog runs its callback and closes; a refused save keeps it open with what was typed.

#include <functional>

#include "core/radiology/radiology_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form_model.h"

namespace his {

class AppForm;

class RadiologyServiceEditDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr const char* kUrl = "BASE_URL/radiology/rad_service";
    // The body's share of the window's width.
    static constexpr double kWidthFactor = 0.8;

    RadiologyServiceEditDialog(QWidget* parent, RadiologyService service, std::function<void()> onSaved);

    AppForm* form() const { return form_; }
    const RadiologyService& service() const { return service_; }

    // Two rows of five one-line fields; the name is not editable.
    static AppFormModel formModel();

private:
    RadiologyService service_;
    AppForm* form_ = nullptr;
};

} // namespace his
