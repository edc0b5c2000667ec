#include "core/emr/emr_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/tab_controller.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/emr/encounter_bodies.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/orders/emd_repo.h"
#include "core/patient/patient_repo.h"
#include "core/radiology/radiology_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/color_tables.h"
#include "core/store/option_lists.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void logFailure(const char* what, const std::exception& error) {
    diag::print(std::string("Record state: ") + what + ": " + error.what());
}

BaseFilter claimLinesOfVisit(const std::string& visitId) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("visitId", "EQ", Json(visitId));
    filter.setSort(true, "dateCreated");
    return filter;
}

// Oldest first; a visit without a readable creation time goes first.
void sortByCreation(std::vector<Visit>& visits) {
    std::stable_sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) {
        const auto& da = a.dateCreated;
        const auto& db = b.dateCreated;
        if (!db) return false;
        if (!da) return true;
        return *da < *db;
    });
}

// The insured category: the category named by the patient's insurance type, else 1 (children's
// category) under 18 without one.
std::optional<int> insuredCategory(const Patient& patient) {
    if (patient.emdType && !patient.emdType->empty())
        return insuranceTypeNumber(QString::fromStdString(*patient.emdType));
    const std::int64_t years = patient.ageDuration ? patient.ageDuration->years.value_or(0) : 0;
    if (years < 18) return 1;
    return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

EmrProvider::EmrProvider(EmrRecordArgs args, QObject* parent) : QObject(parent), args_(std::move(args)) {
    // Not awaited: the run guards itself against outliving the holder.
    (void)init();
}

std::int64_t EmrProvider::storedSeconds() const {
    if (!visit_) return 0;
    const auto& it = visit_->duration;
    if (!it || !it->is_number()) return 0;
    if (it->is_number_float()) {
        const double value = it->get<double>();
        return value > 0 && value < 9.0e15 ? static_cast<std::int64_t>(value) : 0;
    }
    return it->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX))
                                    : std::max<std::int64_t>(it->get<std::int64_t>(), 0);
}

std::int64_t EmrProvider::getEncounterSeconds() const {
    if (!visit_) return 0;
    if (const auto start = visit_->actualStartDateTime) {
        const auto now = Clock::now().checkedEpochMicros();
        const auto from = start->checkedEpochMicros();
        if (now && from) return std::max<std::int64_t>((*now - *from) / 1000000, 0);
    }
    return storedSeconds();
}

void EmrProvider::setVisit(Visit visit) {
    visit_ = std::move(visit);
    durationSeconds_ = storedSeconds();
    notify();
}

void EmrProvider::saveDuration(std::string visitId, std::int64_t seconds) {
    [](std::string id, std::int64_t counted) -> QCoro::Task<void> {
        try {
            auto reply = co_await EncounterRepoImpl::instance().updateEncounterDuration(
                std::move(id), UpdateBodyEncounterStatus(counted));
            if (!reply.isSuccess) diag::print("Record state: encounter duration not stored");
        } catch (const std::exception& e) {
            HIS_LOCAL::logFailure("encounter duration not stored", e);
        }
    }(std::move(visitId), seconds);
}

std::string EmrProvider::visitStatusText() const {
    return visit_ ? visit_->status.value_or(std::string()) : std::string();
}

VisitStatus EmrProvider::visitStatus() const { return fromWire<VisitStatus>(visitStatusText()); }

QCoro::Task<void> EmrProvider::init() {
    if (isLoading_) co_return;
    QPointer<EmrProvider> self(this);
    isLoading_ = true;
    notify();
    // Started together; each catches its own failures, so awaiting them one by one waits for all.
    QCoro::Task<void> visit = getVisit();
    QCoro::Task<void> patient = getPatient();
    QCoro::Task<void> diagnosis = getEmdDiagnosis();
    QCoro::Task<void> study = getStudy();
    co_await std::move(visit);
    co_await std::move(patient);
    co_await std::move(diagnosis);
    co_await std::move(study);
    if (!self) co_return;
    isLoading_ = false;
    notify();
}

QCoro::Task<void> EmrProvider::getVisit() {
    const LoadSlot::Ticket ticket = visitSlot_.begin();
    try {
        auto reply = co_await VisitRepoImpl::instance().getVisit(args_.visitId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        visit_ = std::move(reply.result);
        (void)getEpisode();
        if (visitStatus() == VisitStatus::InProgress && args_.navigationPath) {
            const auto start = visit_->actualStartDateTime;
            if (start)
                Ports::tabs().updateStartDate(tabAddress(*args_.navigationPath), start,
                                              colorOfLowered(appointmentStatusColor(), QStringLiteral("in_service")));
        }
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("visit not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getEpisode() {
    const auto episodeId = visit_ ? visit_->episodeId : std::nullopt;
    if (!episodeId || episodeId->empty()) co_return;
    const LoadSlot::Ticket ticket = episodeSlot_.begin();
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEpisode(*episodeId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        episode_ = std::move(reply.result);
        HIS_LOCAL::sortByCreation(episode_->visits);
        const auto& visits = episode_->visits;
        for (std::size_t i = 0; i < visits.size(); ++i) {
            if (visits[i].id && *visits[i].id == args_.visitId) {
                visitSequence_ = int(i) + 1;
                break;
            }
        }
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("episode not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getPatient() {
    const LoadSlot::Ticket ticket = patientSlot_.begin();
    try {
        auto reply = co_await PatientRepoImpl::instance().getPatient(args_.patientId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        patient_ = std::move(reply.result);
        insuredTypeCode_ = HIS_LOCAL::insuredCategory(*patient_);
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("patient not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getEmdDiagnosis() {
    const EMRType type = args_.type.value_or(EMRType::outpatient);
    if (type != EMRType::outpatient && type != EMRType::emergency) co_return;
    const LoadSlot::Ticket ticket = diagnosisSlot_.begin();
    try {
        auto reply = co_await EmdRepoImpl::instance().searchEmdDiagnosis(HIS_LOCAL::claimLinesOfVisit(args_.visitId));
        if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
        emdDiagnosis_ = std::move(reply.result->data.back());
        emdDescription_ = emdDiagnosis_->description.value_or(std::string());
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("claim lines not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getStudy() {
    if (!args_.studyId || args_.studyId->empty()) co_return;
    const LoadSlot::Ticket ticket = studySlot_.begin();
    try {
        auto reply = co_await RadiologyRepoImpl::instance().getStudy(*args_.studyId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        study_ = std::move(reply.result);
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("study not loaded", e);
    }
}

void EmrProvider::setEmdDescription(std::string text) {
    emdDescription_ = std::move(text);
    notify();
}

} // namespace his

#include "moc_emr_provider.cpp"
