/*
 * Tells the screen registry how to build the reception pages. Pages that need only a parent go
 * through addPlain, the visit detail takes its visit id from the typed route arguments, and two
 * pages use their own factories, which look up the current AppProviders when they run rather than
 * at registration.
 */
#include "ui/reception/reception_screens.h"

#include "core/app/app_providers.h"
#include "core/store/injector.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/reception/episode_list_screen.h"
#include "ui/reception/patient_answer.h"
#include "ui/reception/practitioner_profile_screen.h"
#include "ui/reception/reception_detail_screen.h"
#include "ui/reception/reception_queue_list_screen.h"
#include "ui/reception/reception_screen.h"
#include "ui/reception/reception_visit_create_screen.h"

namespace his {

void registerReceptionScreens(ScreenRegistry& screens) {
    screens.addPlain<PatientAnswer>(Screen::PatientAnswer);
    screens.addPlain<ReceptionScreen>(Screen::ReceptionScreen);
    screens.addPlain<EpisodeListScreen>(Screen::EpisodeListScreen);
    screens.addRouted<VisitDetailArgs>(Screen::ReceptionDetailScreen, [](const VisitDetailArgs& args, QWidget* parent) {
        return new ReceptionDetailScreen(args.visitId, parent);
    });
    screens.addPlain<ReceptionQueueListScreen>(Screen::ReceptionQueueListScreen);
    screens.add(Screen::ReceptionVisitCreteScreen,
                [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
                    // The screen takes the app provider by reference, so without current providers
                    // there is nothing to bind and the factory returns null.
                    AppProviders* providers = AppProviders::current();
                    if (!providers) return nullptr;
                    return new ReceptionVisitCreteScreen(providers->app(), parent);
                });
    screens.add(Screen::PractitionerProfileScreen,
                [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
                    // This screen takes the side bar by pointer, so it is built without providers
                    // too and then receives null.
                    AppProviders* providers = AppProviders::current();
                    return new PractitionerProfileScreen(sharedPref(), providers ? &providers->sideBar() : nullptr, parent);
                });
}

} // namespace his
