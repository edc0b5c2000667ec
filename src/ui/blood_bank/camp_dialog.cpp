/*
 * Builds the camp form from a list of field descriptions and connects it to a provider that holds
 * the values. Edits flow from the generated form into the provider, and Save first runs the
 * provider's validation and then its save. The mode is fixed at construction: in view mode the
 * fields are described as disabled and Save is switched off. The static open call shows the dialog
 * modally and reduces its result to a plain bool.
 */
#include "ui/blood_bank/camp_dialog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QStringList>

#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_fields.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Keeps the order of the keys, one entry for each; the keys are passed on untranslated.
QStringList optionKeys(const std::vector<std::string>& keys) {
    QStringList out;
    for (const std::string& k : keys) out << QString::fromStdString(k);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

using CampForm = BloodCampDetailsProvider;

// The provider takes over the callback, the mode and the camp in the initialiser list, because
// fields() reads its type, state and selections while the body is being built.
CampDialog::CampDialog(QWidget* parent, SaveCamp onSave, DialogType mode, std::optional<BloodCamp> camp)
    : BloodBankFormDialog(parent, translate("Camp_requisition_form")),
      provider_(std::move(onSave), mode, std::move(camp)) {
    setObjectName(QStringLiteral("campDialog"));
    notice_ = bloodBankNotice(body(), "Not_stored", QStringLiteral("campNotice"));
    addChild(notice_);
    const FormDescriptions described = fields();
    // Whether a field is required is decided for each one in fields(), so the option for the form
    // itself stays false.
    form_ = new AppFormGenerator(described,
                                 {.columnCount = 2, .required = false,
                                  .onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); }},
                                 body());
    form_->setObjectName(QStringLiteral("campForm"));
    addChild(form_);
    addForm(form_);

    // Clearing the form is not offered yet.
    clear_ = new AppOutlinedButton(translate("Clear"), {}, body());
    clear_->setObjectName(QStringLiteral("campClear"));
    clear_->setEnabled(false);
    clear_->setToolTip(translate("Not_available"));
    const QPointer<CampDialog> self(this);
    // The check given to the Save button: it returns the text of the first obstacle the provider
    // reports, or nothing when the dialog is already gone.
    const Check ready = [self]() -> std::optional<QString> {
        if (!self) return std::nullopt;
        return problemText(self->provider_.validate());
    };
    // Yields false both when the dialog no longer exists and when the provider's save returns
    // false.
    save_ = solidAction("Save", ready, [self]() -> QCoro::Task<bool> { co_return self && self->provider_.save(); });
    save_->setObjectName(QStringLiteral("campSave"));
    if (mode == DialogType::view) {
        save_->setEnabled(false);
    }
    setActionRow({clear_, save_});
    growBodyWithContent(0.85);
}

// Reads the provider's current state once and describes the fields from it; later edits do not
// pass through here again. The order of the list below is the order handed to the two-column form.
FormDescriptions CampDialog::fields() {
    const bool enabled = provider_.type() != DialogType::view;
    const BloodBankFormState& v = provider_.state();
    // A date that cannot be edited is described as plain text instead of a date and time input.
    const char* dateKind = enabled ? "dateTime" : "text";
    const auto date = [&](int id, const char* key) { return bloodBankField(dateKind, id, key, v.value(id), enabled); };
    const auto text = [&](int id, const char* key) { return bloodBankField("text", id, key, v.value(id), enabled); };
    // A dropdown gets an empty field value; its current choice travels in the separate "selected"
    // property.
    const auto choice = [&](CampForm::Field id, const char* key, QStringList options, QString selected) {
        FormDescriptionPtr field = bloodBankField("dropdown", id, key, QString(), enabled);
        field->set(QStringLiteral("options"), std::move(options));
        field->set(QStringLiteral("selected"), std::move(selected));
        return field;
    };
    FormDescriptionPtr venueType = choice(CampForm::venueType, "Camp_venue_type", HIS_LOCAL::optionKeys(CampForm::venueTypes()),
                                          provider_.selected(CampForm::venueType));
    venueType->set(QStringLiteral("reportPosition"), true);
    // The person in charge has no list to choose from yet.
    FormDescriptionPtr inCharge = choice(CampForm::inCharge, "Incharge", QStringList{QString()}, QStringLiteral("0"));
    inCharge->set(QStringLiteral("hint"), QString());
    FormDescriptionPtr status =
        choice(CampForm::approvalStatus, "Camp_approval_status", HIS_LOCAL::optionKeys(CampForm::approvalStatuses()),
               provider_.selected(CampForm::approvalStatus));
    status->set(QStringLiteral("reportPosition"), true);
    status->set(QStringLiteral("hint"), QString());
    FormDescriptionPtr note = text(CampForm::note, "Details");
    note->set(QStringLiteral("hint"), translate("Notes"));
    note->set(QStringLiteral("maxLines"), 5);
    FormDescriptions out{
        date(CampForm::proposedStart, "Camp_proposed_start_date"),
        date(CampForm::start, "Camp_start_time"),
        date(CampForm::proposedEnd, "Camp_proposed_end_date"),
        date(CampForm::end, "Camp_end_time"),
        text(CampForm::name, "Camp_name"),
        text(CampForm::venue, "Camp_venue"),
        venueType,
        bloodBankNumberField(CampForm::expectedDonors, "Expected_donors", v.value(CampForm::expectedDonors), enabled),
        inCharge,
        status,
        text(CampForm::remarks, "Remarks"),
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("space")}}),
        note,
    };
    const std::vector<int>& required = v.requiredIds();
    // The entries are pointers, so setting the flag here changes the descriptions that are
    // returned. An entry without an id, such as the spacer, gets false before any lookup. If the
    // required ids were just those of name and venue, these two would get true and the others
    // false.
    for (const FormDescriptionPtr& f : out) {
        const std::optional<int> id = f->get<int>(QStringLiteral("id"));
        f->set(QStringLiteral("required"), id && std::find(required.begin(), required.end(), *id) != required.end());
    }
    return out;
}

QCoro::Task<bool> CampDialog::open(QWidget* parent, SaveCamp onSave, DialogType mode, std::optional<BloodCamp> camp) {
    // An empty modal result counts as not saved, so callers see false for it.
    const std::optional<bool> saved =
        co_await showModalBool(new CampDialog(parent, std::move(onSave), mode, std::move(camp)));
    co_return saved.value_or(false);
}

} // namespace his

#include "moc_camp_dialog.cpp"
