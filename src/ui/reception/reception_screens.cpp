#include "ui/reception/reception_screens.h"

#include "ui/frame/screen_registry.h"
#include "ui/reception/patient_answer.h"

namespace his {

void registerReceptionScreens(ScreenRegistry& screens) {
    screens.addPlain<PatientAnswer>(QStringLiteral("PatientAnswer"));
}

} // namespace his
