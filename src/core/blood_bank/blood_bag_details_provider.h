#pragma once

// The state of the bag details form: the examination the donation follows, the donation shown
// (none when creating), the bag suggestions of the last search and the form's values under their
// fixed ids. An edit starts from the stored donation (its barcode, status and links stay) and
// overlays what the form shows. The arm is kept as its code, whatever the interface language.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/donor_records.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

class BloodBagDetailsProvider : public QObject {
    Q_OBJECT
public:
    enum Field {
        bagType = 1,
        segment = 2,
        arm = 3,
        volume = 4,
        storage = 5,
        expiry = 6,
        details = 7,
        bag = 8,
        barcode = 9,
    };
    static constexpr int kBagSuggestions = 20;

    // What keeps a form from being saved.
    enum class Problem { none, incomplete, expiryNotAfterNow };

    BloodBagDetailsProvider(BloodDonorExamination examination, std::optional<BloodDonation> donation, DialogType mode,
                            QObject* parent = nullptr);

    DialogType type() const { return mode_; }
    void setType(DialogType mode) { mode_ = mode; }
    const BloodDonorExamination& examination() const { return examination_; }
    const BloodBankFormState& state() const { return state_; }
    // Raised by clear: the dialog builds the donation form afresh.
    int generation() const { return generation_; }

    // The arm codes stored, in the order the dropdown offers them.
    static const std::vector<std::string>& armCodes();
    static const std::vector<const char*>& armLabels();
    // The dropdown's choice for the stored arm.
    QString armSelected() const { return BloodBankFormState::selectedFor(armCodes(), state_.textOrNone(arm)); }
    // What the bag number field shows: the chosen bag's code.
    const QString& bagCode() const { return bagCode_; }

    // Bags whose code holds the typed text (20 at most), labelled with their code, valued with
    // their id; a failed search keeps the last suggestions and offers none.
    QCoro::Task<std::vector<AutocompleteItem>> searchBloodBag(QString text);
    // The engine's report: the arm as its position, the bag as its id, every other field as typed.
    // A chosen bag fills its type, volume and code.
    void onChangeDonationValues(const FormFieldValues& values);
    Problem validate() const;
    // The request body the form describes.
    CreateBodyBloodDonation body() const;
    // Back to the values the form was opened with.
    void clear();

signals:
    void changed();

private:
    void initValues();
    void takeBag(const BloodBag& bag);

    BloodDonorExamination examination_;
    std::optional<BloodDonation> donation_;
    DialogType mode_;
    BloodBankFormState state_;
    std::vector<BloodBag> suggestions_;
    QString bagCode_;
    int generation_ = 0;
    LoadSlot search_{this};
};

} // namespace his
