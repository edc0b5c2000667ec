/*
 * Fills the screen registry with the diet screens: three are registered by type alone, while the
 * calendar and the room get a factory because their constructors also take the diet provider.
 */
#include "ui/diet/diet_screens.h"

#include "core/app/app_providers.h"
#include "core/app/screen_names.h"
#include "ui/diet/add_diet_advice.h"
#include "ui/diet/diet_advice_sections.h"
#include "ui/diet/diet_admin_screen.h"
#include "ui/diet/diet_advice_list.h"
#include "ui/diet/diet_calendar.h"
#include "ui/diet/diet_room.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerDietScreens(ScreenRegistry& screens) {
    screens.addPlain<DietAdminScreen>(Screen::DietAdminScreen);
    screens.addPlain<AddDietAdvice>(Screen::AddDietAdvice);
    screens.addPlain<DietAdviceList>(Screen::DietAdviceList);
    screens.add(Screen::DietCalendar, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
        // Looked up each time the screen is built, not at registration, so registering needs no
        // AppProviders yet; without one the factory gives null.
        AppProviders* providers = AppProviders::current();
        if (!providers) return nullptr;
        return new DietCalendar(providers->diet(), parent);
    });
    screens.add(Screen::DietRoom, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
        AppProviders* providers = AppProviders::current();
        if (!providers) return nullptr;
        return new DietRoom(providers->diet(), parent);
    });
}

} // namespace his
