#include "core/inpatient/stay_dialog_states.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QStringList>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/directory/directory_endpoints.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A value's text: a text as it stands, a number as written, anything else empty.
std::string textOf(const std::optional<Json>& value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

std::optional<std::int64_t> numberOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 n = QString::fromStdString(*text).trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

// The first suggestion's document read as R; nothing when there is none or it does not read.
template <class R> std::optional<std::pair<R, QString>> firstDocument(const std::vector<AutocompleteItem>& items) {
    if (items.empty()) return std::nullopt;
    try {
        return std::pair<R, QString>(R::fromJson(parseJsonOrThrow(items.front().value.toStdString())), items.front().label);
    } catch (const std::exception& e) {
        diag::print(std::string("insurance lookup: ") + e.what());
        return std::nullopt;
    }
}

QCoro::Task<std::vector<AutocompleteItem>> lookedUp(
    const std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString)>& source, QString text) {
    if (!source) co_return std::vector<AutocompleteItem>();
    try {
        co_return co_await source(std::move(text));
    } catch (const std::exception& e) {
        diag::print(std::string("insurance lookup: ") + e.what());
        co_return std::vector<AutocompleteItem>();
    }
}

Json readOnlyText(int id, const char* labelKey, Json value) {
    Json field = Json::object();
    field["type"] = "text";
    field["label"] = translate(labelKey).toStdString();
    field["id"] = id;
    field["isEnabled"] = false;
    field["value"] = std::move(value);
    return field;
}

} // namespace HIS_LOCAL
} // namespace

// The insurance claim.

IpdInsuranceInfoState::IpdInsuranceInfoState(Admission admission, std::optional<EmdDiagnosis> emdDiagnosis,
                                             InsuranceCodeSources sources, QObject* parent)
    : QObject(parent), admission_(std::move(admission)), sources_(std::move(sources)),
      emdDiagnosis_(std::move(emdDiagnosis)) {}

const std::vector<DropdownItem>& IpdInsuranceInfoState::complexityGrades() {
    static const std::vector<DropdownItem> grades = [] {
        std::vector<DropdownItem> items;
        for (const char* grade : {"A", "B", "C", "X"}) {
            DropdownItem item;
            item.label = QString::fromLatin1(grade);
            item.value = QString::fromLatin1(grade);
            items.push_back(std::move(item));
        }
        return items;
    }();
    return grades;
}

QCoro::Task<void> IpdInsuranceInfoState::initState() {
    const std::string emdType = admission_.patient ? admission_.patient->emdType.value_or("") : std::string();
    if (!emdType.empty())
        if (const std::optional<int> type = insuranceTypeNumber(QString::fromStdString(emdType)))
            insuranceType_ = QString::number(*type);
    co_await init();
}

QCoro::Task<void> IpdInsuranceInfoState::init() {
    if (!emdDiagnosis_ || !emdDiagnosis_->parentServiceNumber || emdDiagnosis_->parentServiceNumber->empty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const EmdDiagnosis line = *emdDiagnosis_;
    icd9Text_ = QString::fromStdString(line.icd9Code.value_or("") + " - " + line.icd9Name.value_or(""));
    // The service is registered with the insurer: its fields are shown, not edited.
    isEditable_ = false;
    Json drg = Json::object();
    drg["drgcode"] = line.drgCode.value_or("");
    drg["hssubtypecode"] = HIS_LOCAL::textOf(line.hicsServiceId);
    drg["icd10code"] = line.icdCode.value_or("");
    drg["icd9code"] = line.icd9Code.value_or("");
    co_await getHicsCost(QString::fromStdString(drg.dump()));
    if (!self) co_return;
    insuranceType_ = line.freeTypeId && !line.freeTypeId->is_null()
                         ? std::optional<QString>(QString::fromStdString(HIS_LOCAL::textOf(line.freeTypeId)))
                         : std::nullopt;
    complexityGrade_ = line.abcType ? std::optional<QString>(QString::fromStdString(*line.abcType)) : std::nullopt;
    drgText_ = QString::fromStdString(line.icdCode.value_or("")) + QStringLiteral(" - ") + hsSubTypeText_ +
               QStringLiteral(" ") + QString::fromStdString(line.abcType.value_or(""));
    emit changed();
}

QCoro::Task<void> IpdInsuranceInfoState::getHicsCost(QString drgText) {
    QPointer<IpdInsuranceInfoState> self(this);
    toggleLoading();
    try {
        drgDiagnose_ = DrgDiagnose::fromJson(parseJsonOrThrow(drgText.toStdString()));
        const DrgDiagnose drg = *drgDiagnose_;
        icd9Text_ = QString::fromStdString(drg.icd9code.value_or(""));
        // The three look-ups run together; each fills its own fields.
        QCoro::Task<void> icd10 = getIcd10ByCode(QString::fromStdString(drg.icd10code.value_or("")));
        QCoro::Task<void> icd9 = getIcd9ByCode(QString::fromStdString(drg.icd9code.value_or("")));
        QCoro::Task<void> subType = getHsSubtype(HIS_LOCAL::numberOf(drg.hssubtypecode));
        co_await std::move(icd10);
        co_await std::move(icd9);
        co_await std::move(subType);
        if (!self) co_return;
        const auto reply = co_await guardedReply(EmdRepoImpl::instance().getHicsCost(drg));
        if (!self) co_return;
        const Json body = parseJsonOrThrow(reply.body.value_or(""));
        const bool refused = body.is_object() && body.contains("code") && HIS_LOCAL::textOf(body["code"]) == "400";
        if (reply.isSuccess && !refused) {
            hicsCost_.reset();
            if (reply.result && !reply.result->data.empty()) hicsCost_ = reply.result->data.front();
        } else {
            const std::string description =
                body.is_object() && body.contains("description") ? HIS_LOCAL::textOf(body["description"]) : std::string();
            Ports::popup().info(!description.empty() ? QString::fromStdString(description)
                                                     : messageOr(reply.message, QString()));
            hicsCost_.reset();
        }
        const QStringList words = QString::fromStdString(drg.drgnamel.value_or("")).split(QLatin1Char(' '));
        complexityGrade_.reset();
        for (const DropdownItem& grade : complexityGrades())
            if (grade.value == words.last()) complexityGrade_ = grade.value;
    } catch (const std::exception& e) {
        diag::print(std::string("insurance cost: ") + e.what());
    }
    if (self) toggleLoading();
}

QCoro::Task<void> IpdInsuranceInfoState::getIcd10ByCode(QString code) {
    // An empty code would match every diagnosis: nothing is asked.
    if (code.isEmpty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const auto items = co_await HIS_LOCAL::lookedUp(sources_.icd10, code);
    if (!self) co_return;
    if (const auto found = HIS_LOCAL::firstDocument<ICD10>(items)) {
        icd10_ = found->first;
        icd10Text_ = QString::fromStdString(icd10_->getIcd10WithCode());
        emit changed();
    }
}

QCoro::Task<void> IpdInsuranceInfoState::getIcd9ByCode(QString code) {
    if (code.isEmpty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const auto items = co_await HIS_LOCAL::lookedUp(sources_.icd9, code);
    if (!self) co_return;
    if (const auto found = HIS_LOCAL::firstDocument<Icd9>(items)) {
        icd9_ = found->first;
        icd9Text_ = QString::fromStdString(icd9_->getIcd9WithCode());
        emit changed();
    }
}

QCoro::Task<void> IpdInsuranceInfoState::getHsSubtype(std::optional<std::int64_t> code) {
    // Without a code the search would answer every sub-type: nothing is asked.
    if (!code || !sources_.hsSubType) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    std::vector<AutocompleteItem> items;
    try {
        items = co_await sources_.hsSubType(std::to_string(*code));
    } catch (const std::exception& e) {
        diag::print(std::string("insurance lookup: ") + e.what());
    }
    if (!self) co_return;
    if (const auto found = HIS_LOCAL::firstDocument<HsSubType>(items)) {
        hsTypeText_ = found->second;
        hsSubTypeText_ = found->second;
        hsType_ = found->first;
        hsSubType_ = found->first;
        emit changed();
    }
}

void IpdInsuranceInfoState::toggleLoading() {
    isLoading_ = !isLoading_;
    emit changed();
}

void IpdInsuranceInfoState::setInsuranceType(std::optional<QString> value) {
    insuranceType_ = std::move(value);
    emit changed();
}

void IpdInsuranceInfoState::setComplexityGrade(std::optional<QString> value) {
    complexityGrade_ = std::move(value);
    emit changed();
}

// The register number.

bool isRegisterNumberText(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The insurance service history.

EmdPatientInfoState::EmdPatientInfoState(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)),
      registerNumber_(QString::fromStdString(patient_.nationalityId.value_or(""))) {}

void EmdPatientInfoState::setRegisterNumber(QString text) {
    registerNumber_ = std::move(text);
    emit changed();
}

void EmdPatientInfoState::setShownDetails(std::vector<EmdPatientDetail> rows) {
    shownDetails_ = std::move(rows);
    emit changed();
}

void EmdPatientInfoState::select(std::optional<EmdPatientDetail> detail) {
    selectedDetail_ = std::move(detail);
    emit changed();
}

void EmdPatientInfoState::sortNewestFirst(std::vector<EmdPatientDetail>& rows, const DateTime& now) {
    std::stable_sort(rows.begin(), rows.end(), [&now](const EmdPatientDetail& a, const EmdPatientDetail& b) {
        return a.createdDate.value_or(now) > b.createdDate.value_or(now);
    });
}

QCoro::Task<void> EmdPatientInfoState::getEmdPatientDetails() {
    const QString number = registerNumber_.trimmed();
    if (number.isEmpty()) co_return;
    if (!isRegisterNumberText(number)) {
        Ports::popup().info(QStringLiteral("Register_number_letters_digits_only"));
        co_return;
    }
    const LoadSlot::Ticket ticket = load_.begin();
    isLoading_ = true;
    details_.clear();
    shownDetails_.clear();
    selectedDetail_.reset();
    emit changed();
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().getEmdPatientDetails(number.toStdString()));
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        reply_ = reply.result;
        details_ = reply.result->details.value_or(std::vector<EmdPatientDetail>());
        sortNewestFirst(details_, Clock::now());
        shownDetails_ = details_;
        isLoading_ = false;
        emit changed();
        co_return;
    }
    isLoading_ = false;
    emit changed();
    co_await Ports::popup().error(messageOr(reply.message, QStringLiteral("Error")));
}

// The referral approvals.

EmdApprovalListState::EmdApprovalListState(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)) {}

QCoro::Task<void> EmdApprovalListState::getEmdApprovalList() {
    const QString number = QString::fromStdString(patient_.nationalityId.value_or("")).trimmed();
    if (!isRegisterNumberText(number)) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().getEmdApprovalList(number.toStdString()));
    if (!ticket || !reply.isSuccess) co_return;
    approvals_ = reply.result ? reply.result->data : std::vector<EmdApproval>();
    emit changed();
}

// The discharge-date extension.

ExtendDateState::ExtendDateState(std::optional<DateTime> date, QObject* parent)
    : QObject(parent), selectedDate_(std::move(date)) {}

void ExtendDateState::setSelectedDate(std::optional<DateTime> date) {
    selectedDate_ = std::move(date);
    emit changed();
}

// The ward transfer.

IPDTransferWardState::IPDTransferWardState(Admission admission, QObject* parent)
    : QObject(parent), admission_(std::move(admission)) {}

void IPDTransferWardState::initState() {
    (void)getCurrentWard();
    initForm();
}

void IPDTransferWardState::initForm() {
    const Admission& a = admission_;
    detailFields_ = {
        HIS_LOCAL::readOnlyText(1, "Emr", Json(a.emrNo.value_or(""))),
        HIS_LOCAL::readOnlyText(2, "Admission_date", a.admissionDate ? Json(a.admissionDate->toDateString()) : Json()),
        HIS_LOCAL::readOnlyText(3, "Day_of_stay", Json(a.dayOfStay ? std::to_string(*a.dayOfStay) : std::string())),
        HIS_LOCAL::readOnlyText(4, "Attending_doctor", Json(a.practitioner ? a.practitioner->fullName() : std::string())),
    };
    emit changed();
}

QCoro::Task<void> IPDTransferWardState::getCurrentWard() {
    if (!admission_.locationId || admission_.locationId->empty()) co_return;
    const std::string wardId = admission_.location ? admission_.location->parentId.value_or("") : std::string();
    if (wardId.empty()) co_return;
    const LoadSlot::Ticket ticket = ward_.begin();
    const auto reply = co_await guardedReply(PmsApi::getLocation(wardId));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    currentWard_ = reply.result;
    emit changed();
}

void IPDTransferWardState::setPriority(std::optional<QString> value) {
    priority_ = std::move(value);
    emit changed();
}

void IPDTransferWardState::setTargetWard(std::optional<Location> ward) {
    targetWard_ = std::move(ward);
    emit changed();
}

void IPDTransferWardState::setDiagnoseId(std::optional<std::string> id) {
    diagnoseId_ = std::move(id);
    emit changed();
}

void IPDTransferWardState::setRemarks(QString text) { remarks_ = std::move(text); }

QString IPDTransferWardState::startingDiagnosisText() const {
    if (!admission_.admissionQueue || !admission_.admissionQueue->primaryDiagnosis) return {};
    return QString::fromStdString(admission_.admissionQueue->primaryDiagnosis->getIcd10WithCode());
}

QCoro::Task<bool> IPDTransferWardState::transferPatient() {
    const LoadSlot::Ticket ticket = send_.begin();
    CreateBodyTransferLocation body(Clock::now());
    body.admissionId = admission_.id;
    body.priority = priority_.value_or(QStringLiteral("ROUTINE")).toStdString();
    if (targetWard_) {
        body.toLocationId = targetWard_->id;
        body.toBaseType = targetWard_->baseType;
    }
    body.reason = remarks_.toStdString();
    body.fromBaseType = admission_.baseType;
    body.diagnoseId = diagnoseId_;
    const auto reply = co_await guardedReply(IpdRepoImpl::instance().transferLocation(body));
    if (!ticket) co_return false;
    if (!reply.isSuccess) {
        (void)Ports::popup().error(messageOr(reply.message, QStringLiteral("Failed")));
        co_return false;
    }
    co_return true;
}

} // namespace his

#include "moc_stay_dialog_states.cpp"
