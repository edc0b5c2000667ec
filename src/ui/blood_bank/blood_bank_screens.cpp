#include "ui/blood_bank/blood_bank_screens.h"

#include "core/app/screen_names.h"
#include "ui/blood_bank/blood_donation_list_screen.h"
#include "ui/blood_bank/blood_donor_list_screen.h"
#include "ui/blood_bank/blood_request_screen.h"
#include "ui/blood_bank/blood_stock_screen.h"
#include "ui/blood_bank/donor_examine_list_screen.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerBloodBankScreens(ScreenRegistry& screens) {
    screens.addPlain<BloodDonorListScreen>(Screen::BloodDonorListScreen);
    screens.addPlain<DonorExamineListScreen>(Screen::DonorExamineListScreen);
    screens.addPlain<BloodDonationListScreen>(Screen::BloodDonationListScreen);
    screens.addPlain<BloodStockScreen>(Screen::BloodStockScreen);
    screens.addPlain<BloodRequestScreen>(Screen::BloodRequestScreen);
}

} // namespace his
