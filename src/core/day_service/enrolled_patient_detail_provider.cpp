#include "core/day_service/enrolled_patient_detail_provider.h"

#include <utility>

#include "core/app/app_providers.h"

namespace his {

EnrolledPatientDetailProvider::EnrolledPatientDetailProvider(QString episodeId, QObject* parent)
    : QObject(parent), episodeId_(std::move(episodeId)) {}

// The application-wide holder belongs to no episode yet.
EnrolledPatientDetailProvider& AppProviders::enrolledPatientDetail() {
    return holder<EnrolledPatientDetailProvider>(
        [](QObject* parent) { return new EnrolledPatientDetailProvider(QString(), parent); });
}

} // namespace his
