#include "ui/radiology/radiology_service_edit_dialog.h"

#include <QLineEdit>

#include "core/app/form/form_values.h"
#include "core/store/translator.h"
#include "ui/common/form/app_form.h"

namespace his {
namespace {
namespace HIS_LOCAL {

AppFormColumn textColumn(const char* label, const char* key, int flex = 1, bool required = false, bool editable = true) {
    AppFormColumn column{.flex = flex, .type = AppFormColumnType::text, .label = translate(label), .key = key,
                         .required = required};
    if (!editable) column.enabled = false;
    return column;
}

} // namespace HIS_LOCAL
} // namespace

AppFormModel RadiologyServiceEditDialog::formModel() {
    using HIS_LOCAL::textColumn;
    AppFormModel model;
    model.url = kUrl;
    model.isDialog = true;
    model.rows = {
        AppFormRow{{textColumn("Name", "name", 1, false, false), textColumn("Description", "description", 2),
                    textColumn("Modality", "modality", 1, true), textColumn("Ae_title", "aeTitle", 1, true),
                    textColumn("Exam_code", "examCode", 1, true)}},
        AppFormRow{{textColumn("Station", "station"), textColumn("SpStepId", "spStepId"),
                    textColumn("SpStepDesc", "spStepDesc"), textColumn("ReqProcId", "reqProcId"),
                    textColumn("ReqProcDesc", "reqProcDesc")}},
    };
    return model;
}

RadiologyServiceEditDialog::RadiologyServiceEditDialog(QWidget* parent, RadiologyService service,
                                                       std::function<void()> onSaved)
    : DivavEduvAlertDialog(parent, translate("Edit")), service_(std::move(service)) {
    setObjectName(QStringLiteral("radiologyServiceEditDialog"));
    AppForm::Options options;
    options.isUpdate = true;
    options.initialValues = FormValues::fromJson(service_.toJson());
    options.onSuccess = [onSaved = std::move(onSaved)](const FormValues&) {
        if (onSaved) onSaved();
    };
    // Ten fields in two rows: the wide frame gives each room for its value.
    setBodyWidthFactor(kWidthFactor);
    form_ = new AppForm(formModel(), std::move(options), body());
    form_->setObjectName(QStringLiteral("radiologyServiceEditForm"));
    addChild(form_);
    // A value set into a field leaves its cursor, and so its view, at the value's end: the
    // fields start at the beginning, the part that tells a value apart.
    for (QLineEdit* field : form_->findChildren<QLineEdit*>()) field->setCursorPosition(0);
}

} // namespace his

#include "moc_radiology_service_edit_dialog.cpp"
