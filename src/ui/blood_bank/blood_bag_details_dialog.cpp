/*
 * Records or shows the bag of one donation below the read-only details of its donor. The donor
 * form is built once from the examination, while the donation form reports its values to provider_
 * and is built again after a clear. The provider's changed signal leads to valuesChanged(), which
 * tells a clear from an ordinary change by the generation number. Save asks the provider to
 * validate first and then passes its body to the caller's callback, whose result becomes the
 * answer of open().
 */
#include "ui/blood_bank/blood_bag_details_dialog.h"

#include <utility>

#include <QStringList>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace blood_bag_details_dialog_detail {

using BagForm = BloodBagDetailsProvider;

// These fields carry no id, and the donor form is given no change handler, so nothing from them
// flows back to the provider.
FormDescriptionPtr readOnlyText(const char* labelKey, const std::string& value) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("isEnabled"), false},
                                  {QStringLiteral("value"), QString::fromStdString(value)}});
}

// The donor, the patient and most single values are optional. Whatever is missing becomes an empty
// text, so the form has the same six fields for each examination.
FormDescriptions donorFields(const BloodDonorExamination& e) {
    const BloodDonor* d = e.donor ? &*e.donor : nullptr;
    const Patient* p = d && d->patient ? &*d->patient : nullptr;
    const Json age = p ? p->ageValue() : Json("");
    return {
        readOnlyText("Name", p ? p->fullName() : std::string()),
        readOnlyText("Age", age.is_number() ? std::to_string(age.get<long long>()) : std::string()),
        readOnlyText("Gender", p ? p->gender.value_or("") : std::string()),
        readOnlyText("Visit_date", d && d->dateCreated ? d->dateCreated->toDateString() : std::string()),
        readOnlyText("Visit_type", e.visitType.value_or("")),
        readOnlyText("Donor_status", d ? d->donorStatus.value_or("") : std::string()),
    };
}

// A null value clears a text field; an empty text would keep what it shows.
DescValue shownText(const QString& text) { return text.isEmpty() ? DescValue(std::monostate{}) : DescValue(text); }

} // namespace blood_bag_details_dialog_detail
using namespace blood_bag_details_dialog_detail;

// The examination and the donation are moved into provider_ first, so the body below reads the
// examination back from there and not from the emptied parameter.
BloodBagDetailsDialog::BloodBagDetailsDialog(QWidget* parent, BloodDonorExamination examination,
                                             std::optional<BloodDonation> donation, DialogType mode, SaveDonation save)
    : BloodBankFormDialog(parent, translate("Bag_details")), provider_(std::move(examination), std::move(donation), mode) {
    setObjectName(QStringLiteral("bloodBagDetailsDialog"));
    addHeading("Donor_details");
    donorForm_ = new AppFormGenerator(donorFields(provider_.examination()), {.columnCount = 3}, body());
    donorForm_->setObjectName(QStringLiteral("bagDonorForm"));
    addChild(donorForm_);
    addHeading("Donation_details");
    // The box keeps the donation form's place in the dialog, so a rebuilt form can simply be added
    // to it without looking up a position.
    donationBox_ = new QWidget(body());
    auto* boxLayout = new QVBoxLayout(donationBox_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    addChild(donationBox_);
    // Runs before the changed signal is connected, because valuesChanged() uses volume_ and
    // donationForm_ without a null check.
    buildDonationForm();

    if (mode != DialogType::view) {
        // The handlers guard the dialog with this pointer, since it may be destroyed before they
        // run.
        const QPointer<BloodBagDetailsDialog> self(this);
        clear_ = new AppOutlinedButton(translate("Clear"), [self] {
            if (self) self->provider_.clear();
        }, body());
        clear_->setObjectName(QStringLiteral("bagClear"));
        // No value means ready to save. A wrong expiry gives a message of its own, and an
        // incomplete form gives a value without text, which still differs from "ready".
        const Check ready = [self]() -> std::optional<QString> {
            if (!self) return std::nullopt;
            switch (self->provider_.validate()) {
            case BagForm::Problem::none: return std::nullopt;
            case BagForm::Problem::expiryNotAfterNow: return translate("Expiry_must_be_after_now");
            case BagForm::Problem::incomplete: break;
            }
            return QString();
        };
        // Returns false without saving when the dialog is gone or no callback was given; otherwise
        // the callback decides whether the donation counts as stored.
        save_ = solidAction("Save", ready, [self, save]() -> QCoro::Task<bool> {
            if (!self || !save) co_return false;
            co_return co_await save(self->provider_.body());
        });
        save_->setObjectName(QStringLiteral("bagSave"));
        setActionRow({clear_, save_});
    }
    connect(&provider_, &BloodBagDetailsProvider::changed, this, &BloodBagDetailsDialog::valuesChanged);
    setBodyWidthFactor(0.5);
    growBodyWithContent(0.85);
}

// Makes new descriptions on each call and points bagNumber_ and volume_ at them, so the result
// must go into the form that is shown next; otherwise valuesChanged() would write to a field
// nobody sees.
FormDescriptions BloodBagDetailsDialog::donationFields() {
    const bool view = provider_.type() == DialogType::view;
    const bool enabled = !view;
    const BloodBankFormState& v = provider_.state();
    const auto field = [enabled](const char* type, int id, const char* labelKey, DescValue value) {
        return FormDescription::make({{QStringLiteral("type"), QString::fromLatin1(type)},
                                      {QStringLiteral("label"), translate(labelKey)},
                                      {QStringLiteral("hint"), translate(labelKey)},
                                      {QStringLiteral("id"), id},
                                      {QStringLiteral("isEnabled"), enabled},
                                      {QStringLiteral("value"), std::move(value)}});
    };
    const QPointer<BloodBagDetailsDialog> self(this);
    // View mode replaces the autocomplete with plain text, just as the expiry below loses its date
    // and time picker.
    bagNumber_ = field(view ? "text" : "autoCompleteSync", BagForm::bag, "Bag_no", provider_.bagCode());
    bagNumber_->set(QStringLiteral("fetchSuggestions"), AutocompleteSearch([self](QString text) -> QCoro::Task<std::vector<AutocompleteItem>> {
                        if (!self) co_return {};
                        co_return co_await self->provider_.searchBloodBag(std::move(text));
                    }));
    // The volume can't be typed in any mode: it is disabled here, and valuesChanged() writes it
    // from the provider's state.
    volume_ = field("text", BagForm::volume, "Bag_volume", shownText(v.value(BagForm::volume)));
    volume_->set(QStringLiteral("isEnabled"), false);
    volume_->set(QStringLiteral("format"), QStringLiteral("numbers"));
    auto segment = field("text", BagForm::segment, "Segment_no", v.value(BagForm::segment));
    segment->set(QStringLiteral("format"), QStringLiteral("numbers"));
    QStringList arms;
    for (const char* label : BagForm::armLabels()) arms << QString::fromLatin1(label);
    auto arm = field("dropdown", BagForm::arm, "Phlebotomy_arm", v.value(BagForm::arm));
    arm->set(QStringLiteral("options"), arms);
    // The arm is reported by its position, and the selection comes from the provider as well, so
    // the options must keep the order of armLabels().
    arm->set(QStringLiteral("reportPosition"), true);
    arm->set(QStringLiteral("selected"), provider_.armSelected());
    auto storage = field("text", BagForm::storage, "Storage", v.value(BagForm::storage));
    // The form is created with `required` on, so a field that may stay empty, like this one and
    // the details, has to opt out.
    storage->set(QStringLiteral("required"), false);
    auto expiry = field(view ? "text" : "dateTime", BagForm::expiry, "Expiry_date", v.value(BagForm::expiry));
    auto details = field("text", BagForm::details, "Details", v.value(BagForm::details));
    details->set(QStringLiteral("hint"), translate("Notes"));
    details->set(QStringLiteral("maxLines"), 3);
    details->set(QStringLiteral("required"), false);
    return {bagNumber_, volume_, segment, arm, storage, expiry, details};
}

// Serves both the first build, when there is no old form to remove, and the rebuild after a clear.
// The old form is unregistered with removeForm() before the new one is registered, so the dialog
// does not go on counting a form about to be deleted.
void BloodBagDetailsDialog::buildDonationForm() {
    if (donationForm_) {
        removeForm(donationForm_);
        // deleteLater() leaves the old form in the box until the event loop runs again; hiding it
        // at once keeps it from showing next to the new one.
        donationForm_->hide();
        donationForm_->deleteLater();
    }
    donationForm_ = new AppFormGenerator(
        donationFields(),
        {.columnCount = 2, .required = true,
         .onChanged = [this](const FormValueMap& values) { provider_.onChangeDonationValues(values); }},
        donationBox_);
    donationForm_->setObjectName(QStringLiteral("bagDonationForm"));
    donationBox_->layout()->addWidget(donationForm_);
    addForm(donationForm_);
}

// Handles each change of the provider. A new generation means the values were cleared, so the
// whole form is replaced and nothing else needs updating.
void BloodBagDetailsDialog::valuesChanged() {
    if (shownGeneration_ != provider_.generation()) {
        // Cleared: the donation form is built afresh from the values it was opened with.
        shownGeneration_ = provider_.generation();
        buildDonationForm();
        return;
    }
    // Of the donation fields only the volume is written back; the rebuild is what brings the
    // changed description onto the screen.
    volume_->set(QStringLiteral("value"), shownText(provider_.state().value(BagForm::volume)));
    donationForm_->rebuild();
}

QCoro::Task<bool> BloodBagDetailsDialog::open(QWidget* parent, BloodDonorExamination examination,
                                              std::optional<BloodDonation> donation, DialogType mode, SaveDonation save) {
    const std::optional<bool> stored = co_await showModalBool(
        new BloodBagDetailsDialog(parent, std::move(examination), std::move(donation), mode, std::move(save)));
    // Closing the dialog without a result counts as not stored.
    co_return stored.value_or(false);
}

void BloodBagDetailsDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    // The height is worked out again on showing, in addition to the call in the constructor, which
    // ran before the dialog was visible.
    growBodyWithContent(0.85);
}

} // namespace his

#include "moc_blood_bag_details_dialog.cpp"
