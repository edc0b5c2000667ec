#include "demo_hospital.h"

namespace his::demo {

void addClinicActions(DemoActions& actions) { (void)actions; }

} // namespace his::demo
