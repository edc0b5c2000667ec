/*
 * Builds a modal form from two generated field groups and a free text note, put into the base
 * dialog's body in the order they are added. Small helpers turn field ids and translation keys
 * into descriptions, which the constructor hands to the form generators. Both action buttons are
 * made without a handler and disabled. The growth of the body is asked for at the end of the
 * constructor and again at each show.
 */
#include "ui/blood_bank/sample_collection_dialog.h"

#include <QLabel>
#include <QStringList>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace sample_collection_dialog_detail {

using S = SampleCollectionDialog;

// Label and hint come from the same translation key, so a caller gives just the id and that key.
FormDescriptionPtr text(int id, const char* labelKey) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("hint"), translate(labelKey)},
                                  {QStringLiteral("format"), QStringLiteral("letters")}});
}

// The option lists are not settled yet: the dropdowns offer none.
FormDescriptionPtr dropdown(int id, const char* labelKey) {
    // With an empty option list, the selected value "0" has no entry to match.
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("dropdown")},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("options"), QStringList()},
                                  {QStringLiteral("selected"), QStringLiteral("0")}});
}

FormDescriptions orderFields() {
    // Nine fields and one space make ten entries, five full rows in the two-column form. Adding or
    // removing a field changes whether the space is needed.
    return {text(S::segmentNo, "Segment_no"),          text(S::patientName, "Patient_name"),
            dropdown(S::bloodGroup, "Patient_blood_group"), dropdown(S::department, "Department"),
            dropdown(S::ward, "Ward"),                  text(S::bed, "Bed_id"),
            text(S::doctorName, "Doctor_name"),         text(S::procedure, "Procedure_name"),
            text(S::unitsRequested, "Blood_unit_requested"),
            FormDescription::make({{QStringLiteral("type"), QStringLiteral("space")}})};
}

// These ids start at 1 again. They belong to a form of their own, so they may equal ids of the
// order fields.
FormDescriptions collectionFields() {
    return {text(S::collected, "Sample_collected"), dropdown(S::collectionStatus, "Sample_collection_status")};
}

} // namespace sample_collection_dialog_detail
using namespace sample_collection_dialog_detail;

QLabel* sampleCollectionNotice(QWidget* parent) {
    return bloodBankNotice(parent, "Not_available", QStringLiteral("sampleCollectionNotice"));
}

SampleCollectionDialog::SampleCollectionDialog(QWidget* parent)
    : BloodBankFormDialog(parent, translate("Sample_collection_form")) {
    setObjectName(QStringLiteral("sampleCollectionDialog"));
    notice_ = sampleCollectionNotice(body());
    addChild(notice_);
    addHeading("Blood_order_details");
    orderForm_ = new AppFormGenerator(orderFields(), {.columnCount = 2, .required = true}, body());
    orderForm_->setObjectName(QStringLiteral("sampleOrderForm"));
    addChild(orderForm_);
    addHeading("Sample_collection_details");
    collectionForm_ = new AppFormGenerator(collectionFields(), {.columnCount = 2, .required = true}, body());
    collectionForm_->setObjectName(QStringLiteral("sampleCollectionForm"));
    addChild(collectionForm_);
    note_ = new AppFormField({.label = translate("Cross_match_requirement_note"), .hintText = translate("Notes"), .maxLines = 4},
                             nullptr, body());
    note_->setObjectName(QStringLiteral("sampleCollectionNote"));
    addChild(note_);

    // Nothing keeps a collection yet: both buttons show the step without offering it.
    clear_ = new AppOutlinedButton(translate("Clear"), {}, body());
    clear_->setObjectName(QStringLiteral("sampleCollectionClear"));
    clear_->setEnabled(false);
    clear_->setToolTip(translate("Not_available"));
    save_ = new AppSolidButton(translate("Save"), {}, body());
    save_->setObjectName(QStringLiteral("sampleCollectionSave"));
    save_->setEnabled(false);
    save_->setToolTip(translate("Not_available"));
    setActionRow({clear_, save_});
    // Called after the children and the action row are in place, so that the content it works from
    // is complete.
    growBodyWithContent(0.85);
}

// Finishes when the dialog has closed. The yes or no it closes with is dropped, as nothing here
// depends on it.
QCoro::Task<void> SampleCollectionDialog::open(QWidget* parent) {
    (void)co_await showModalBool(new SampleCollectionDialog(parent));
}

// Before the first show, Qt has not given the widgets their final sizes, so the constructor's call
// is repeated once the base class has handled the event.
void SampleCollectionDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    growBodyWithContent(0.85);
}

} // namespace his

#include "moc_sample_collection_dialog.cpp"
