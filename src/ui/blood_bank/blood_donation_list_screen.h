#pragma once

// The donation list ("/blood-donation"): the donations with their bag's barcode in one card, ten
// a page from the server. A row's menu shows or edits the donation in the bag details form (both
// need the examination the donation follows), deletes it with a reason or shows and prints its
// bag's barcode label.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_donation_provider.h"
#include "core/blood_bank/donor_records.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class BloodDonationListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-donation";

    explicit BloodDonationListScreen(QWidget* parent = nullptr);
    ~BloodDonationListScreen() override;

    BloodDonationProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> open(BloodDonation donation, DialogType mode);
    QCoro::Task<void> remove(BloodDonation donation);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodDonationProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
