#include "core/diet/diet_provider.h"

#include "core/app/app_providers.h"

namespace his {

DietProvider::DietProvider(QObject* parent) : QObject(parent) {}

DietProvider& AppProviders::diet() { return holder<DietProvider>(); }

} // namespace his
