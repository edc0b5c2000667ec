#include "core/inpatient/icu_transfer_provider.h"

#include <algorithm>
#include <utility>

#include "core/base/clock.h"

namespace his {
namespace {
namespace HIS_LOCAL {

ICUFormField field(int id, const char* type, const char* label, QStringList options = {}) {
    ICUFormField f;
    f.id = id;
    f.type = type;
    f.label = label;
    f.options = std::move(options);
    return f;
}

std::vector<ICUFormField> clinical(const QString& now) {
    using L = QStringList;
    std::vector<ICUFormField> fields = {
        field(1, "radio", nullptr, L{"Pacemaker", "Defibrillator"}),
        field(2, "text", "Mental_health_diagnosis"),
        field(3, "text", "Restraints"),
        field(4, "text", "Respiratory_needs"),
        field(5, "text", "Isolation_precaution"),
        field(6, "radio", nullptr, L{"Allergy(Yes)", "Allergy(No)"}),
        field(7, "dropdown", "Allergen", L{"Allergen1", "Allergen2"}),
        field(8, "text", "Allergen_comment"),
        field(9, "dropdown", "Vision", L{"Vision1", "Vision2"}),
        field(10, "dropdown", "Hearing", L{"Hearing1", "Hearing2"}),
        field(11, "dropdown", "Speech", L{"Speech1", "Speech2"}),
        field(12, "radio", nullptr, L{"Wound(Yes)", "Wound(No)"}),
        field(13, "text", "Wound_site"),
        field(14, "dropdown", "Diet", L{"Vegetarian", "Non-vegetarian"}),
        field(15, "text", "IV_access"),
        field(16, "text", "At_risk"),
        field(17, "text", "Weight_bearing(Left)"),
        field(18, "text", "Weight_bearing(Right)"),
        field(19, "dropdown", "Mental_status", L{"Mental_status1", "Mental_status2"}),
        field(20, "text", "Bowel"),
        field(21, "text", "Bladder"),
        field(22, "text", "Comment"),
        field(23, "text", "Immunization_name"),
        field(24, "dateTime", "Immunization_date"),
    };
    fields.back().value = now;
    return fields;
}

} // namespace HIS_LOCAL
} // namespace

ICUTransferProvider::ICUTransferProvider(Admission admission, QObject* parent)
    : QObject(parent), admission_(std::move(admission)) {
    initForm();
    initValues();
}

void ICUTransferProvider::initForm() {
    const QString now = QString::fromStdString(Clock::now().toPlainString());
    ICUFormField to = HIS_LOCAL::field(transferToField, "dropdown", "Transfer_to", QStringList{"OT", "IPD"});
    ICUFormField when = HIS_LOCAL::field(dateTimeField, "dateTime", "Transfer_date_time");
    when.value = now;
    ICUFormField doctor = HIS_LOCAL::field(doctorField, "autoCompleteSync", "Doctor");
    doctor.value = admission_.practitioner ? QString::fromStdString(admission_.practitioner->fullName()) : QString();
    detailFields_ = {to, when, doctor};
    clinicalFields_ = HIS_LOCAL::clinical(now);
    personalItems_ = {nextItemKey_++};
}

void ICUTransferProvider::initValues() {
    detailValues_[dateTimeField] = detailFields_[1].value;
    std::optional<std::string> doctorId = admission_.practitioner ? admission_.practitioner->id : std::nullopt;
    detailValues_[doctorField] = QString::fromStdString(doctorId.value_or(""));
}

void ICUTransferProvider::onChangeDetailsValues(const std::map<int, QString>& values) {
    for (const auto& [id, text] : values) detailValues_[id] = text;
    emit changed();
}

void ICUTransferProvider::onChangeClinicalValues(const std::map<int, QString>& values) {
    for (const auto& [id, text] : values) clinicalValues_[id] = text;
    emit changed();
}

void ICUTransferProvider::addMorePersonalItem() {
    personalItems_.push_back(nextItemKey_++);
    emit changed();
}

void ICUTransferProvider::removePersonalItem(int key) {
    const auto it = std::find(personalItems_.begin(), personalItems_.end(), key);
    if (it == personalItems_.end()) return;
    personalItems_.erase(it);
    emit changed();
}

bool ICUTransferProvider::validate() const {
    for (const int id : {transferToField, dateTimeField, doctorField}) {
        const auto it = detailValues_.find(id);
        if (it == detailValues_.end() || it->second.isEmpty()) return false;
    }
    return true;
}

std::optional<ICUTransferTarget> ICUTransferProvider::target() const {
    const auto it = detailValues_.find(transferToField);
    if (it == detailValues_.end()) return std::nullopt;
    if (it->second == QLatin1String("0")) return ICUTransferTarget::ot;
    if (it->second == QLatin1String("1")) return ICUTransferTarget::ipd;
    return std::nullopt;
}

Json ICUTransferProvider::surgeryArguments() const {
    Json arguments = Json::object();
    arguments["mode"] = "create";
    arguments["patient"] = admission_.patient ? admission_.patient->toJson() : Json();
    const std::optional<std::string> unit = admission_.wardId ? admission_.wardId : admission_.locationId;
    arguments["formLocationId"] = unit ? Json(*unit) : Json();
    return arguments;
}

Json ICUTransferProvider::admissionRequestArguments() const {
    Json arguments = Json::object();
    arguments["patient"] = admission_.patient ? admission_.patient->toJson() : Json();
    arguments["visitId"] = admission_.visitId ? Json(*admission_.visitId) : Json();
    arguments["baseType"] = "IPD";
    arguments["locationId"] = admission_.locationId ? Json(*admission_.locationId) : Json();
    return arguments;
}

} // namespace his

#include "moc_icu_transfer_provider.cpp"
