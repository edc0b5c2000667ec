#include "core/day_service/enrolled_patient_detail_provider.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/app_providers.h"
#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/reception/visit_repo.h"

namespace his {
namespace enrolled_patient_detail {

BaseFilter visitsFilter(const std::vector<std::string>& visitIds) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("id", "EQ", Json(visitIds), "visit");
    return filter;
}

void logError(const char* what, const std::exception& error) {
    diag::print(std::string(what) + ": " + error.what());
}

} // namespace enrolled_patient_detail

EnrolledPatientDetailProvider::EnrolledPatientDetailProvider(QString episodeId, QObject* parent)
    : QObject(parent), episodeId_(std::move(episodeId)) {
    // Not awaited: the task guards itself against outliving the holder.
    (void)getEpisode();
}

QCoro::Task<void> EnrolledPatientDetailProvider::getEpisode() {
    if (episodeId_.isEmpty()) co_return;
    QPointer<EnrolledPatientDetailProvider> self(this);
    const unsigned generation = ++episodeGeneration_;
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEpisode(episodeId_.toStdString());
        if (!self || generation != episodeGeneration_ || !reply.isSuccess) co_return;
        std::optional<Episode> loaded = std::move(reply.result);
        if (loaded) {
            auto visits = co_await getVisits(loaded->getVisitIds());
            if (!self || generation != episodeGeneration_) co_return;
            loaded->visits = std::move(visits);
        }
        patient_ = loaded ? loaded->patient : std::nullopt;
        episode_ = std::move(loaded);
        emit changed();
    } catch (const std::exception& e) {
        enrolled_patient_detail::logError("Episode not loaded", e);
    }
}

QCoro::Task<std::vector<Visit>> EnrolledPatientDetailProvider::getVisits(std::vector<std::string> visitIds) {
    try {
        auto reply = co_await VisitRepoImpl::instance().searchVisit(enrolled_patient_detail::visitsFilter(visitIds));
        if (reply.isSuccess && reply.result) co_return std::move(reply.result->data);
    } catch (const std::exception& e) {
        enrolled_patient_detail::logError("Visits not loaded", e);
    }
    co_return std::vector<Visit>();
}

// The application-wide holder belongs to no episode.
EnrolledPatientDetailProvider& AppProviders::enrolledPatientDetail() {
    return holder<EnrolledPatientDetailProvider>(
        [](QObject* parent) { return new EnrolledPatientDetailProvider(QString(), parent); });
}

} // namespace his

#include "moc_enrolled_patient_detail_provider.cpp"
