#include "core/inpatient/icu_patient_list_provider.h"

#include <unordered_map>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/inpatient/id_lookup.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/endpoint.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

ICUPatientListProvider::ICUPatientListProvider(QObject* parent) : QObject(parent) {
    // Not awaited: the search checks its ticket after the reply.
    (void)searchAdmission();
}

QCoro::Task<void> ICUPatientListProvider::searchAdmission() {
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    notifyListeners();
    searchBody_.setFilterAnd("baseType", "EQ", Json("ICU"));
    searchBody_.setFilterAnd("status", "EQ", Json("ADMITTED"));
    searchBody_.setSort(false, "admissionDate");
    searchBody_.setRange(kPageSize, page_);
    auto found = co_await guardedReply(IpdRepoImpl::searchAdmission(searchBody_));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        admissions_ = std::move(found.result->data);
        totalCount_ = found.result->totalCount;
        totalPage_ = found.result->totalPage;
        // Not awaited: the diagnoses fill in when they come.
        (void)getIcds(ticket);
    }
    isLoading_ = false;
    notifyListeners();
}

QCoro::Task<void> ICUPatientListProvider::getIcds(LoadSlot::Ticket ticket) {
    std::vector<std::optional<std::string>> codes;
    for (const Admission& row : admissions_)
        codes.push_back(row.admissionQueue ? row.admissionQueue->primaryDiagnosisIcd10 : std::nullopt);
    if (IdLookup::distinctIds(codes).empty()) co_return;
    const std::unordered_map<std::string, ICD10> found = co_await IpdRepoImpl::instance().icd10ByCodes(std::move(codes));
    if (!ticket || found.empty()) co_return;
    for (Admission& row : admissions_) {
        if (!row.admissionQueue || !row.admissionQueue->primaryDiagnosisIcd10) continue;
        const auto it = found.find(*row.admissionQueue->primaryDiagnosisIcd10);
        if (it != found.end()) row.admissionQueue->primaryDiagnosis = it->second;
    }
    notifyListeners();
}

void ICUPatientListProvider::setSearchBody(BaseFilter filter) {
    searchBody_ = std::move(filter);
    page_ = 0;
    (void)searchAdmission();
}

void ICUPatientListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchAdmission();
}

QCoro::Task<bool> ICUPatientListProvider::saveBed(Admission admission, std::string bedId) {
    if (bedId.empty() || !admission.id || admission.id->empty()) co_return false;
    const QPointer<ICUPatientListProvider> self(this);
    CreateBodyBedTransfer body(Clock::now());
    body.bedId = bedId;
    body.admissionId = admission.id;
    ++sending_;
    notifyListeners();
    const auto reply = co_await guardedReply(IpdRepoImpl::instance().bedTransfer(body));
    if (!self) co_return reply.isSuccess;
    --sending_;
    notifyListeners();
    if (!reply.isSuccess) {
        (void)Ports::popup().error(replyMessageOr(reply, translate("Error")));
        co_return false;
    }
    Notifier::success(translate("Successfully"));
    (void)searchAdmission();
    co_return true;
}

std::string ICUPatientListProvider::detailsTabTitle(const Admission& admission) {
    return "ICU (" + (admission.patient ? admission.patient->fullName() : std::string()) + ")";
}

std::string ICUPatientListProvider::detailsTabPath(const Admission& admission) {
    return withQuery("/idp-details", {{"id", admission.id.value_or("")}});
}

void ICUPatientListProvider::openDetails(const Admission& admission) {
    if (!admission.id || admission.id->empty()) return;
    Ports::tabs().addTab(detailsTabTitle(admission), detailsTabPath(admission), Json(*admission.id));
}

} // namespace his

#include "moc_icu_patient_list_provider.cpp"
