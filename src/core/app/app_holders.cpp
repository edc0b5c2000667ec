/*
 * Defines the constructors of four state holders; each passes its parent to QObject, which then
 * deletes it with the parent, and one also keeps an episode id.
 */
#include "core/diet/diet_provider.h"
#include "core/lab/laboratory_provider.h"
#include "core/billing/payment_provider.h"
#include "core/day_service/enrolled_patient_detail_provider.h"

namespace his {

PaymentProvider::PaymentProvider(QObject* parent) : QObject(parent) {}
DietProvider::DietProvider(QObject* parent) : QObject(parent) {}
LaboratoryProvider::LaboratoryProvider(QObject* parent) : QObject(parent) {}
EnrolledPatientDetailProvider::EnrolledPatientDetailProvider(QString episodeId, QObject* parent)
    : QObject(parent), episodeId_(std::move(episodeId)) {}

} // namespace his
