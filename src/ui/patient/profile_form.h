#pragma once

// The block of a patient's demographic fields on the data-driven form, without buttons of its
// own: the registration drawer fills it for a new patient, the profile shows the patient's record
// in it and makes it editable in edit mode. Every change goes to the holder's callback, which
// saves.

#include <functional>

#include <QWidget>

#include "core/app/form/form_values.h"
#include "ui/common/form/app_form_model.h"

namespace his {

class AppForm;
class FormScope;

struct ProfileFormOptions {
    FormValues initialValues;               // the patient's record map, or the drawer's values
    std::optional<bool> enabled;            // followed by most fields; none: editable
    std::function<void(const FormValues&)> onChanged;
    bool hideForeignChoice = false;         // leaves the "Is_Foreign" field out
    bool foreign = false;                   // licence type and number, a country search
    FormScope* formKey = nullptr;           // none: the form's own
    int fieldsPerRow = 4;
};

class ProfileForm : public QWidget {
    Q_OBJECT
public:
    explicit ProfileForm(ProfileFormOptions options, QWidget* parent = nullptr);

    // The 24 fields (23 without the foreign choice) in their order, cut into rows of
    // fieldsPerRow, the last row shorter.
    static AppFormModel model(const ProfileFormOptions& options);

    AppForm* form() const { return form_; }

private:
    AppForm* form_;
};

} // namespace his
