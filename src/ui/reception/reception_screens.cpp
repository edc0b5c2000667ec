#include "ui/reception/reception_screens.h"

#include "ui/frame/screen_registry.h"
#include "ui/reception/patient_answer.h"
#include "ui/reception/reception_queue_list_screen.h"

namespace his {

void registerReceptionScreens(ScreenRegistry& screens) {
    screens.addPlain<PatientAnswer>(QStringLiteral("PatientAnswer"));
    screens.addPlain<ReceptionQueueListScreen>(QStringLiteral("ReceptionQueueListScreen"));
}

} // namespace his
