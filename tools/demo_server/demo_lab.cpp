#include "demo_hospital.h"

namespace his::demo {

void addLabActions(DemoActions& actions) { (void)actions; }

} // namespace his::demo
