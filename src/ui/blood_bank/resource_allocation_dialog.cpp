/*
 * Lays out a form for planning a blood donation camp: the camp's data first, then staff and
 * materials. The helpers build the field descriptions from a shared base, and the constructor
 * turns them into two separate form generators in one body, with a notice above and a row of
 * buttons below. The buttons are disabled and have no action, so the dialog shows the form without
 * storing any of it, and open() drops the modal's answer.
 */
#include "ui/blood_bank/resource_allocation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using D = ResourceAllocationDialog;

// The base of the fields here: the label doubles as the hint. Callers add the rest with set(),
// which is also how they replace the hint.
FormDescriptionPtr field(const char* type, int id, const char* labelKey) {
    return FormDescription::make({{QStringLiteral("type"), QString::fromLatin1(type)},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("hint"), translate(labelKey)}});
}

// Text is limited to the "letters" format unless the caller names another; the numeric fields pass
// "numbers".
FormDescriptionPtr text(int id, const char* labelKey, const char* format = "letters") {
    FormDescriptionPtr f = field("text", id, labelKey);
    f->set(QStringLiteral("format"), QString::fromLatin1(format));
    return f;
}

// Starts from a fixed day, not from the current one.
FormDescriptionPtr date(int id, const char* labelKey) {
    FormDescriptionPtr f = field("date", id, labelKey);
    f->set(QStringLiteral("value"), QStringLiteral("2024-01-01"));
    return f;
}

// Listed in pairs for the two-column form, the proposed start beside the start and so on;
// inserting a single field would shift the pairs after it. The ninth field, the person in charge,
// has no partner.
FormDescriptions campFields() {
    // The person in charge has no list to choose from yet.
    FormDescriptionPtr inCharge = field("dropdown", D::inCharge, "Incharge");
    // Clears the hint that field() took from the label.
    inCharge->set(QStringLiteral("hint"), QString());
    inCharge->set(QStringLiteral("options"), QStringList());
    inCharge->set(QStringLiteral("selected"), QStringLiteral("0"));
    return {date(D::proposedStart, "Camp_proposed_start_date"), date(D::start, "Camp_start_time"),
            date(D::proposedEnd, "Camp_proposed_end_date"),     date(D::end, "Camp_end_time"),
            text(D::name, "Camp_name"),                         text(D::venue, "Camp_venue"),
            text(D::venueType, "Camp_venue_type"),              text(D::expectedDonors, "Expected_donors", "numbers"),
            inCharge};
}

// Four short fields make two rows of two, and the taller details field comes last. Its hint is
// replaced, so it differs from its label.
FormDescriptions allocationFields() {
    FormDescriptionPtr details = text(D::details, "Details");
    details->set(QStringLiteral("hint"), translate("Notes"));
    details->set(QStringLiteral("maxLines"), 5);
    return {text(D::employeeName, "Employee_name"), text(D::employeeRole, "Employee_role"),
            text(D::requirement, "Requirement"), text(D::quantity, "Quantity", "numbers"), details};
}

// A button that shows the step without offering it yet.
template <class Button> Button* notAvailable(Button* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(false);
    button->setToolTip(translate("Not_available"));
    return button;
}

} // namespace HIS_LOCAL
} // namespace

// addChild() is called from top to bottom in the order shown: notice, camp form, heading, staff
// form, buttons.
ResourceAllocationDialog::ResourceAllocationDialog(QWidget* parent)
    : BloodBankFormDialog(parent, translate("Allocation_form")) {
    setObjectName(QStringLiteral("resourceAllocationDialog"));
    notice_ = bloodBankNotice(body(), "Not_stored", QStringLiteral("resourceAllocationNotice"));
    addChild(notice_);
    campForm_ = new AppFormGenerator(HIS_LOCAL::campFields(), {.columnCount = 2, .required = true}, body());
    campForm_->setObjectName(QStringLiteral("allocationCampForm"));
    addChild(campForm_);
    addHeading("Staff_and_materials");
    allocationForm_ = new AppFormGenerator(HIS_LOCAL::allocationFields(), {.columnCount = 2, .required = true}, body());
    allocationForm_->setObjectName(QStringLiteral("allocationStaffForm"));
    addChild(allocationForm_);

    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("resourceAllocationActions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The empty braces stand for the button's action: there is none to run.
    cancel_ = HIS_LOCAL::notAvailable(new AppOutlinedButton(translate("Cancel"), {}, row), "allocationCancel");
    clear_ = HIS_LOCAL::notAvailable(new AppOutlinedButton(translate("Clear"), {}, row), "allocationClear");
    save_ = HIS_LOCAL::notAvailable(new AppSolidButton(translate("Save"), {}, row), "allocationSave");
    // The solid button has a switch of its own besides QWidget's setEnabled; both are turned off.
    // Making Save available means turning both on and giving it an action.
    save_->setButtonEnabled(false);
    layout->addWidget(cancel_);
    // Keeps Cancel at the left and pushes Clear and Save to the right.
    layout->addStretch(1);
    layout->addWidget(clear_);
    layout->addWidget(save_);
    addChild(row);
    growBodyWithContent(0.85);
}

// Finishes when the dialog closes. The caller learns nothing about how it was closed, as there is
// no result to pass on.
QCoro::Task<void> ResourceAllocationDialog::open(QWidget* parent) {
    (void)co_await showModalBool(new ResourceAllocationDialog(parent));
}

} // namespace his

#include "moc_resource_allocation_dialog.cpp"
