/*
 * Keeps the data of one patient's card and reloads it as the patient changes. setPatient stores
 * the record, drops the earlier patient's lists and starts getFilledTemplate; showTemplateDialog
 * runs the same load again after a save. The lists, the blood-group options and the blood-group
 * save each have their own LoadSlot, so a request of one kind does not overtake a pending one of
 * another. After a wait, the ticket or a QPointer is checked before members are touched.
 */
#include "core/lookup/patient_card_holder.h"

#include <utility>
#include <variant>

#include <QPointer>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/string_extensions.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_endpoints.h"
#include "core/emr/encounter_repo.h"
#include "core/net/reply_message.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::vector<std::string> cardTemplateIds() { return {allergyTemplateId(), kRedFlagTemplateId}; }

UpdateBodyPatient bloodGroupBody(std::string code) {
    UpdateBodyPatient body;
    body.bloodGroup = std::move(code);
    return body;
}

std::vector<DropdownItem> bloodGroupItems(const std::vector<std::string>& codes) {
    std::vector<DropdownItem> items;
    for (const auto& code : codes)
        items.emplace_back(QString::fromStdString(StringExtensions::bloodGroupConvert(code)), QString::fromStdString(code));
    return items;
}

// The dialog may answer with a plain true or with the saved record: true and {"id": 5} count as a
// save, while false, null, a string or no answer do not.
bool reportsSave(const std::optional<Json>& answer) {
    return answer && ((answer->is_boolean() && answer->get<bool>()) || answer->is_object());
}

QString failureText(const std::optional<std::string>& message) {
    return messageOr(message, QStringLiteral("Error"));
}

} // namespace HIS_LOCAL
} // namespace

PatientCardHolder::PatientCardHolder(QObject* parent) : QObject(parent) {}

void PatientCardHolder::setPatient(std::optional<Patient> patient) {
    const bool samePatient = patient && patient_ && patient->id == patient_->id;
    patient_ = std::move(patient);
    // The cancel voids a load still under way for the earlier patient, so its reply cannot fill
    // the lists cleared here. loading_ has to be lowered here as well: the cancelled load returns
    // at its ticket check without doing so, and without a new patient id no other load starts.
    if (!samePatient) {
        templates_.cancel();
        allergies_.clear();
        redFlags_.clear();
        loading_ = false;
        loadFailed_ = false;
    }
    emit changed();
    if (!samePatient) (void)getFilledTemplate();
}

void PatientCardHolder::setVisitId(std::optional<std::string> visitId) {
    visitId_ = std::move(visitId);
    emit changed();
}

QString PatientCardHolder::bloodGroupText() const {
    if (!patient_ || !patient_->bloodGroup) return {};
    return QString::fromStdString(StringExtensions::bloodGroupConvert(*patient_->bloodGroup));
}

bool PatientCardHolder::hasBlackListReason() const { return patient_ && patient_->blackListReason; }

QCoro::Task<void> PatientCardHolder::getFilledTemplate() {
    if (!patient_ || !patient_->id || patient_->id->empty()) co_return;
    const LoadSlot::Ticket ticket = templates_.begin();
    const std::string patientId = *patient_->id;
    const std::string allergyId = allergyTemplateId();
    loading_ = true;
    emit changed();
    auto summary = co_await EncounterRepoImpl::instance().getPatientSummary(patientId, HIS_LOCAL::cardTemplateIds());
    // An overtaken load leaves loading_ raised, because the newer load is the one that lowers it.
    if (!ticket) co_return;
    loading_ = false;
    loadFailed_ = !summary.read;
    // The reply is keyed by template id and holds a variant. A missing template, or one holding
    // another type, leaves its list as it was.
    if (auto it = summary.data.find(allergyId); it != summary.data.end())
        if (auto* list = std::get_if<std::vector<Allergy>>(&it->second)) allergies_ = std::move(*list);
    if (auto it = summary.data.find(kRedFlagTemplateId); it != summary.data.end())
        if (auto* list = std::get_if<std::vector<std::string>>(&it->second)) redFlags_ = std::move(*list);
    emit changed();
}

// An unknown patient or visit id is written as JSON null, so the dialog finds the same set of keys
// either way.
Json PatientCardHolder::templateDialogArguments(const std::string& templateId) const {
    Json args = Json::object();
    args["mode"] = "create";
    args["isDialog"] = true;
    args["templateId"] = templateId;
    args["patientId"] = patient_ && patient_->id ? Json(*patient_->id) : Json();
    args["visitId"] = visitId_ ? Json(*visitId_) : Json();
    args["initialValues"] = Json();
    args["showTemplateLibrary"] = true;
    args["showButtons"] = true;
    return args;
}

QCoro::Task<void> PatientCardHolder::showTemplateDialog(bool allergy) {
    if (!patient_ || !patient_->id || patient_->id->empty() || !visitId_ || visitId_->empty()) co_return;
    QPointer<PatientCardHolder> self(this);
    // The arguments and the patient id are fixed before the dialog opens, since the card may be
    // given another patient while the user is typing.
    const Json args = templateDialogArguments(allergy ? allergyTemplateId() : std::string(kRedFlagTemplateId));
    const std::string patientId = *patient_->id;
    const std::optional<Json> answer = co_await openDialog(templates_dialogs::kFormTemplate, args);
    if (!self || !HIS_LOCAL::reportsSave(answer)) co_return;
    // If the card moved to another patient meanwhile, setPatient has already started that
    // patient's own load, so nothing is reloaded here.
    if (!patient_ || patient_->id != patientId) co_return;
    co_await getFilledTemplate();
}

QCoro::Task<std::optional<std::vector<DropdownItem>>> PatientCardHolder::bloodGroupOptions() {
    const LoadSlot::Ticket ticket = options_.begin();
    const auto reply = co_await PmsApi::getEnums(std::string("bloodGroup"));
    // A failed or overtaken request gives nullopt, whereas a readable reply without blood groups
    // gives an empty list.
    if (!ticket || !reply.isSuccess || !reply.result) co_return std::nullopt;
    co_return HIS_LOCAL::bloodGroupItems(reply.result->bloodGroup.value_or(std::vector<std::string>()));
}

QCoro::Task<bool> PatientCardHolder::saveBloodGroup(std::string code) {
    if (!patient_ || !patient_->id || patient_->id->empty()) co_return false;
    const LoadSlot::Ticket ticket = save_.begin();
    const std::string patientId = *patient_->id;
    // The code is copied into the body rather than moved, because it is needed again below once
    // the server has accepted it.
    const auto reply = co_await PatientRepoImpl::instance().updatePatient(patientId, HIS_LOCAL::bloodGroupBody(code));
    if (!ticket) co_return false;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(HIS_LOCAL::failureText(reply.ownMessage()));
        co_return false;
    }
    // The card may show another patient by now. The new group is then not written to that record,
    // but the result is still true because the server did save it.
    if (patient_ && patient_->id == patientId) {
        patient_->bloodGroup = std::move(code);
        emit changed();
    }
    co_return true;
}

AllergyMark PatientCardHolder::markOf(const Allergy& allergy) {
    // Only the exact text "Low" gives caution; a missing criticality, or any other spelling such
    // as "low", is marked as danger.
    return allergy.criticality == std::optional<std::string>("Low") ? AllergyMark::caution : AllergyMark::danger;
}

} // namespace his

#include "moc_patient_card_holder.cpp"
