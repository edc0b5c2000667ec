#pragma once

// The intensive-care transfer of one stay: where the patient goes ("OT" or "IPD"), when and with
// which doctor, the hand-over checklist and the personal items sent along. Only the destination
// decides what happens: the theatre's surgery request or a ward's admission request for the
// stay's patient. The checklist and the items are not stored anywhere.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/app_enums.h"

namespace his {

// One field of a described form, before the screen adds its searches.
struct ICUFormField {
    int id = 0;
    const char* type = "text";
    const char* label = nullptr;  // also the hint; none for a bare choice
    QStringList options;
    bool required = true;
    int maxLines = 1;
    QString value;  // what the field starts with
};

enum class ICUTransferTarget { ot, ipd };

class ICUTransferProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int transferToField = 1;
    static constexpr int dateTimeField = 2;
    static constexpr int doctorField = 3;

    explicit ICUTransferProvider(Admission admission, QObject* parent = nullptr);

    DialogType mode() const { return DialogType::create; }
    const Admission& admission() const { return admission_; }
    const std::vector<ICUFormField>& detailFields() const { return detailFields_; }
    const std::vector<ICUFormField>& clinicalFields() const { return clinicalFields_; }
    // The keys of the personal-item rows, in order; one at start.
    const std::vector<int>& personalItems() const { return personalItems_; }
    const std::map<int, QString>& detailValues() const { return detailValues_; }
    const std::map<int, QString>& clinicalValues() const { return clinicalValues_; }

    void onChangeDetailsValues(const std::map<int, QString>& values);
    void onChangeClinicalValues(const std::map<int, QString>& values);
    void addMorePersonalItem();
    void removePersonalItem(int key);

    // A destination, a date and time and a doctor are given.
    bool validate() const;
    // The destination by the chosen option's position; none before a choice.
    std::optional<ICUTransferTarget> target() const;
    // The surgery request for the stay's patient, from the unit (its ward, else its room).
    Json surgeryArguments() const;
    // The ward's admission request for the stay's patient and visit, from the unit's room.
    Json admissionRequestArguments() const;

signals:
    void changed();

private:
    void initForm();
    void initValues();

    Admission admission_;
    std::vector<ICUFormField> detailFields_;
    std::vector<ICUFormField> clinicalFields_;
    std::vector<int> personalItems_;
    int nextItemKey_ = 0;
    std::map<int, QString> detailValues_;
    std::map<int, QString> clinicalValues_;
};

} // namespace his
