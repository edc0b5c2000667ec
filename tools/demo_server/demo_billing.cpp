#include "demo_hospital.h"

namespace his::demo {

void addBillingActions(DemoActions& actions) { (void)actions; }

} // namespace his::demo
