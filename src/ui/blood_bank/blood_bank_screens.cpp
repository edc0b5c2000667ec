/*
 * Binds the blood bank's screen ids to the widget classes that show them, in a registry the caller
 * owns. The one function keeps no state and builds no screen itself; it makes one addPlain call
 * per screen, from the donor list to the adverse reactions.
 */
#include "ui/blood_bank/blood_bank_screens.h"

#include "core/app/screen_names.h"
#include "ui/blood_bank/blood_adverse_reaction_screen.h"
#include "ui/blood_bank/blood_bag_cancellation_screen.h"
#include "ui/blood_bank/blood_camps_screen.h"
#include "ui/blood_bank/blood_cross_match_screen.h"
#include "ui/blood_bank/blood_donation_list_screen.h"
#include "ui/blood_bank/blood_donor_list_screen.h"
#include "ui/blood_bank/blood_orders_screen.h"
#include "ui/blood_bank/blood_request_screen.h"
#include "ui/blood_bank/blood_stock_screen.h"
#include "ui/blood_bank/divav_eduv_dashboard.h"
#include "ui/blood_bank/donor_examine_list_screen.h"
#include "ui/blood_bank/resource_screen.h"
#include "ui/blood_bank/sample_collection_screen.h"
#include "ui/frame/screen_registry.h"

namespace his {

// In each call the template argument is the widget class and the function argument its id. The two
// share a name by convention only, and nothing here checks the pairing. A new screen needs its
// header included above and a line here, or this function leaves its id unregistered.
void registerBloodBankScreens(ScreenRegistry& screens) {
    screens.addPlain<BloodDonorListScreen>(Screen::BloodDonorListScreen);
    screens.addPlain<DonorExamineListScreen>(Screen::DonorExamineListScreen);
    screens.addPlain<BloodDonationListScreen>(Screen::BloodDonationListScreen);
    screens.addPlain<BloodBagCancellationScreen>(Screen::BloodBagCancellationScreen);
    screens.addPlain<BloodOrdersScreen>(Screen::BloodOrdersScreen);
    screens.addPlain<SampleCollectionScreen>(Screen::SampleCollectionScreen);
    screens.addPlain<BloodStockScreen>(Screen::BloodStockScreen);
    screens.addPlain<BloodRequestScreen>(Screen::BloodRequestScreen);
    screens.addPlain<BloodCampsScreen>(Screen::BloodCampsScreen);
    screens.addPlain<ResourceScreen>(Screen::ResourceScreen);
    screens.addPlain<DivavEduvDashboard>(Screen::DivavEduvDashboard);
    screens.addPlain<BloodCrossMatchScreen>(Screen::BloodCrossMatchScreen);
    screens.addPlain<BloodAdverseReactionScreen>(Screen::BloodAdverseReactionScreen);
}

} // namespace his
