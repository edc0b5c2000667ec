#include "core/inpatient/icu_queue_details_provider.h"

#include <utility>

#include <QPointer>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A picked record as the form reports it: its map with at least the id.
QString recordText(const std::optional<std::string>& id, const Json& record) {
    if (!id || id->empty()) return QString();
    Json map = record.is_object() ? record : Json::object();
    map["id"] = *id;
    return QString::fromStdString(map.dump());
}

BaseFilter unitWardSearch() {
    BaseFilter filter;
    filter.setFilterAnd("baseType", "EQ", Json("ICU"));
    filter.setFilterAnd("type", "EQ", Json("WARD"));
    filter.setRange(1, 0);
    return filter;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

ICUQueueDetailsProvider::ICUQueueDetailsProvider(DialogType mode, std::optional<AdmissionQueue> request, QObject* parent)
    : QObject(parent), mode_(mode), request_(mode == DialogType::create ? std::nullopt : std::move(request)) {
    if (!request_) return;
    const AdmissionQueue& q = *request_;
    const std::optional<std::string> patientId = q.patientId ? q.patientId : (q.patient ? q.patient->id : std::nullopt);
    values_[patientField] = HIS_LOCAL::recordText(patientId, q.patient ? q.patient->toJson() : Json());
    if (q.patient) initialTexts_[patientField] = QString::fromStdString(q.patient->fullName());
    // The sending ward was stored as the organization (and the location it came from).
    const std::optional<std::string> wardId =
        q.organizationId ? q.organizationId : (q.organization ? q.organization->id : q.fromLocationId);
    values_[wardField] = HIS_LOCAL::recordText(wardId, q.organization ? q.organization->toJson() : Json());
    if (q.organization && q.organization->name) initialTexts_[wardField] = QString::fromStdString(*q.organization->name);
    else if (q.fromLocation && q.fromLocation->name) initialTexts_[wardField] = QString::fromStdString(*q.fromLocation->name);
    const std::optional<std::string> doctorId = q.requestedBy ? q.requestedBy : (q.requested ? q.requested->id : std::nullopt);
    values_[doctorField] = HIS_LOCAL::recordText(doctorId, q.requested ? q.requested->toJson() : Json());
    if (q.requested) initialTexts_[doctorField] = QString::fromStdString(q.requested->fullName());
    values_[diagnosisField] = HIS_LOCAL::recordText(q.primaryDiagnosisIcd10, Json());
    if (const std::optional<std::string> label = q.primaryDiagnosisLabel())
        initialTexts_[diagnosisField] = QString::fromStdString(*label);
    else if (q.primaryDiagnosisIcd10)
        initialTexts_[diagnosisField] = QString::fromStdString(*q.primaryDiagnosisIcd10);
    values_[noteField] = QString::fromStdString(q.note.value_or(""));
    initialTexts_[noteField] = values_[noteField];
}

QString ICUQueueDetailsProvider::initialText(int field) const {
    const auto it = initialTexts_.find(field);
    return it == initialTexts_.end() ? QString() : it->second;
}

QString ICUQueueDetailsProvider::value(int field) const {
    const auto it = values_.find(field);
    return it == values_.end() ? QString() : it->second;
}

void ICUQueueDetailsProvider::onChangeRequestValues(const std::map<int, QString>& values) {
    for (const auto& [id, text] : values) values_[id] = text;
    emit changed();
}

bool ICUQueueDetailsProvider::validate() const {
    for (const int id : {patientField, wardField, doctorField, diagnosisField})
        if (value(id).isEmpty()) return false;
    return true;
}

std::optional<std::string> ICUQueueDetailsProvider::pickedId(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    const Json parsed = parseJsonOrDiscarded(value.toStdString());
    if (!parsed.is_object() || !parsed.contains("id")) return std::nullopt;
    const Json& id = parsed["id"];
    if (id.is_string()) return HIS_LOCAL::nonEmpty(id.get<std::string>());
    if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
    return std::nullopt;
}

CreateBodyAdmissionQueue ICUQueueDetailsProvider::body(std::optional<std::string> unitWardId) const {
    CreateBodyAdmissionQueue body;
    body.requestedDate = request_ && request_->requestedDate ? *request_->requestedDate : Clock::now();
    body.patientId = pickedId(value(patientField));
    const std::optional<std::string> ward = pickedId(value(wardField));
    body.fromLocationId = ward;
    body.organizationId = ward;
    body.locationId = std::move(unitWardId);
    body.requestedBy = pickedId(value(doctorField));
    body.primaryDiagnosisIcd10 = pickedId(value(diagnosisField));
    body.note = value(noteField).toStdString();
    body.priority = request_ && request_->priority ? *request_->priority : std::string("EMERGENCY");
    body.baseType = "ICU";
    return body;
}

QCoro::Task<ResponseHelper<AdmissionQueue>> ICUQueueDetailsProvider::onSave() {
    ResponseHelper<AdmissionQueue> refused;
    if (saving_ || mode_ == DialogType::view || !validate()) {
        refused.fail(std::string());
        co_return refused;
    }
    const bool editing = mode_ == DialogType::edit;
    const std::string editedId = request_ ? request_->id.value_or("") : std::string();
    if (editing && editedId.empty()) {
        refused.fail(std::string());
        co_return refused;
    }
    const QPointer<ICUQueueDetailsProvider> self(this);
    saving_ = true;
    emit changed();
    std::optional<std::string> unitWard =
        request_ && request_->location ? HIS_LOCAL::nonEmpty(request_->location->id) : std::nullopt;
    if (!unitWard) {
        const auto wards = co_await guardedReply(PmsApi::searchLocation(HIS_LOCAL::unitWardSearch()));
        if (!self) co_return refused;
        if (wards.isSuccess && wards.result && !wards.result->data.empty()) unitWard = wards.result->data.front().id;
    }
    const CreateBodyAdmissionQueue sent = body(unitWard);
    ResponseHelper<AdmissionQueue> reply;
    if (editing) reply = co_await guardedReply(IpdRepoImpl::updateAdmissionQueue(editedId, sent));
    else reply = co_await guardedReply(IpdRepoImpl::createAdmissionQueue(sent));
    if (!self) co_return reply;
    saving_ = false;
    emit changed();
    co_return reply;
}

} // namespace his

#include "moc_icu_queue_details_provider.cpp"
