#include "core/lab/laboratory_provider.h"

#include "core/app/app_providers.h"

namespace his {

LaboratoryProvider::LaboratoryProvider(QObject* parent) : QObject(parent) {}

LaboratoryProvider& AppProviders::laboratory() { return holder<LaboratoryProvider>(); }

} // namespace his
