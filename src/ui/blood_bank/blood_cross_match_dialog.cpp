/*
 * Edits the patient and blood bag of a cross match. The form reports its values to provider_, and
 * the provider's changed signal runs render, which refreshes the two read-only texts that depend
 * on them. Saving goes through the base dialog's submit: validate decides whether the form is
 * complete, then build makes the order that the opener's callback stores. In view mode the same
 * fields are plain disabled texts and there is no save button.
 */
#include "ui/blood_bank/blood_cross_match_dialog.h"

#include <utility>

#include <QPointer>

#include "core/base/notifier.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_fields.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {

using Match = BloodCrossMatchDialogProvider;

BloodCrossMatchDialog::BloodCrossMatchDialog(QWidget* parent, DialogType type, std::optional<BloodOrder> order,
                                             SaveBloodOrder save)
    : BloodBankFormDialog(parent, translate("Cross_match")), provider_(std::move(order), type) {
    setObjectName(QStringLiteral("bloodCrossMatchDialog"));
    // fields() reads provider_, so the provider must already hold the order and the mode; the
    // initializer list sees to that.
    form_ = new AppFormGenerator(
        fields(),
        {.columnCount = 2, .required = true,
         .onChanged = [this](const FormValueMap& values) { provider_.onChangePatientValues(values); }},
        body());
    form_->setObjectName(QStringLiteral("crossMatchForm"));
    addChild(form_);
    addForm(form_);
    // The order has no field for these notes yet: shown, but nothing typed here would be kept.
    details_ = new AppFormField({.label = translate("Details"), .hintText = translate("Notes"), .enabled = false, .maxLines = 4},
                                nullptr, body());
    details_->setObjectName(QStringLiteral("crossMatchDetails"));
    details_->setToolTip(translate("Not_available"));
    addChild(details_);

    if (type != DialogType::view) {
        const QPointer<BloodCrossMatchDialog> self(this);
        // A dialog that is gone counts as complete here, and the save step below then answers
        // false for it.
        const Check complete = formFillCheck([self] { return !self || self->provider_.validate(); });
        save_ = solidAction("Save", complete, [self, save]() -> QCoro::Task<bool> {
            // Without a callback the answer is false, so the dialog stays open and no success is
            // shown.
            if (!self || !save) co_return false;
            // After this await only the local result is used, since the dialog may have been
            // destroyed meanwhile.
            const bool stored = co_await save(self->provider_.build());
            if (stored) Notifier::success(translate("Saved"));
            co_return stored;
        });
        save_->setObjectName(QStringLiteral("crossMatchSave"));
        setActionRow({save_});
    }
    // Connected after the form is built, because render uses form_ and the field descriptions that
    // fields() stores.
    connect(&provider_, &BloodCrossMatchDialogProvider::changed, this, &BloodCrossMatchDialog::render);
    setBodyWidthFactor(0.5);
    growBodyWithContent(0.85);
}

FormDescriptions BloodCrossMatchDialog::fields() {
    const bool view = provider_.type() == DialogType::view;
    const auto pick = [view](int id, const char* labelKey, const QString& shown, AutocompleteSearch search) {
        // bloodBankField turns an empty text into null only for the "text" type. With no patient
        // name, view mode therefore gets null, while the autocomplete gets the empty text.
        FormDescriptionPtr f = bloodBankField(view ? "text" : "autoCompleteSync", id, labelKey, shown, !view);
        if (!view) f->set(QStringLiteral("fetchSuggestions"), std::move(search));
        return f;
    };
    patient_ = pick(Match::patient, "Patient", provider_.patientName(),
                    AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); }));
    bag_ = pick(Match::bloodBag, "Blood_bag", provider_.bagLabel(),
                AutocompleteSearch([](QString text) { return Match::searchBloodBag(std::move(text)); }));
    // These two are kept as members so that render can change their values in place.
    nationalId_ = bloodBankShownText("National_id", provider_.nationalId());
    bloodGroup_ = bloodBankShownText("Blood_group", provider_.bloodGroup());
    return {patient_, bag_, nationalId_, bloodGroup_};
}

void BloodCrossMatchDialog::render() {
    const auto show = [](const FormDescriptionPtr& field, const QString& text) {
        // An empty text is given as null so that it clears the earlier value. If the new patient
        // has no national id, the previous one's does not stay on show.
        field->set(QStringLiteral("value"), text.isEmpty() ? DescValue(std::monostate{}) : DescValue(text));
    };
    show(nationalId_, provider_.nationalId());
    show(bloodGroup_, provider_.bloodGroup());
    // One rebuild follows both changes, so the form is built with the two texts already in step.
    form_->rebuild();
}

QCoro::Task<bool> BloodCrossMatchDialog::open(QWidget* parent, DialogType type, std::optional<BloodOrder> order,
                                              SaveBloodOrder save) {
    const std::optional<bool> stored =
        co_await showModalBool(new BloodCrossMatchDialog(parent, type, std::move(order), std::move(save)));
    // A dialog closed without an answer counts as not stored.
    co_return stored.value_or(false);
}

void BloodCrossMatchDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    // The 0.85 repeats the constructor's limit, so the two have to be changed together.
    growBodyWithContent(0.85);
}

} // namespace his

#include "moc_blood_cross_match_dialog.cpp"
