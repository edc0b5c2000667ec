#pragma once

// The bag details form: the donor read only, then the donation (bag number from the bag
// register, its volume, segment, arm, storage, expiry, details). Opened to create a donation
// from an examination, to edit or to view a stored one; view has no buttons and every field is
// read only. Clear brings back the values the form was opened with.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/blood_bank/blood_bag_details_provider.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/donor_records.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

// Stores the donation the form describes; true once stored.
using SaveDonation = std::function<QCoro::Task<bool>(CreateBodyBloodDonation body)>;

class BloodBagDetailsDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    BloodBagDetailsDialog(QWidget* parent, BloodDonorExamination examination, std::optional<BloodDonation> donation,
                          DialogType mode, SaveDonation save);

    BloodBagDetailsProvider& provider() { return provider_; }
    AppFormGenerator* donorForm() const { return donorForm_; }
    AppFormGenerator* donationForm() const { return donationForm_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }

    // True once the donation was stored.
    static QCoro::Task<bool> open(QWidget* parent, BloodDonorExamination examination,
                                  std::optional<BloodDonation> donation, DialogType mode, SaveDonation save);

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormDescriptions donationFields();
    void buildDonationForm();
    void valuesChanged();

    BloodBagDetailsProvider provider_;
    FormDescriptionPtr bagNumber_;
    FormDescriptionPtr volume_;
    AppFormGenerator* donorForm_ = nullptr;
    AppFormGenerator* donationForm_ = nullptr;
    QWidget* donationBox_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    int shownGeneration_ = 0;
};

} // namespace his
