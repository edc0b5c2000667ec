#pragma once

// The pharmacy dashboard ("/pharmacy-dashboard"): the ward choice, seven number cards (the
// "Total_drug" card opens the drug catalogue), the most prescribed drugs beside the drug
// reactions, the stock shortage (the ERP's reorder rules, 16 a page) beside the drug chart. The
// page renders its holder; each part fills in when its load answers.

#include <array>
#include <memory>

#include <QWidget>

#include "core/pharmacy/pharmacy_dashboard_provider.h"

namespace his {

class AppDropdown;
class AppTable;
class InfoCard;
struct AppTableMeta;

class PharmacyDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kInfoCardWidth = 250;
    static constexpr int kCardHeight = 350;
    static constexpr int kRowHeight = 34;
    static constexpr int kRowsPerPage = 10;

    explicit PharmacyDashboardScreen(QWidget* parent = nullptr);
    ~PharmacyDashboardScreen() override;

    PharmacyDashboardProvider& holder() { return holder_; }
    AppDropdown* wardField() const { return ward_; }
    InfoCard* totalDrugCard() const { return totalDrug_; }
    InfoCard* expiryCard(ExpiryWindow window) const { return expiry_[std::size_t(window)]; }
    AppTable* mostPrescribedTable() const { return mostPrescribed_; }
    AppTable* sideEffectsTable() const { return sideEffects_; }
    AppTable* stockShortageTable() const { return stockShortage_; }

    // Opens the drug catalogue in a tab.
    static void openItems();

private:
    QWidget* buildWardCard(QWidget* parent);
    QWidget* buildCards(QWidget* parent);
    QWidget* buildTables(QWidget* parent);
    QWidget* buildStock(QWidget* parent);
    void render();

    PharmacyDashboardProvider holder_;
    AppDropdown* ward_ = nullptr;
    InfoCard* totalDrug_ = nullptr;
    std::array<InfoCard*, 4> expiry_{};
    AppTable* mostPrescribed_ = nullptr;
    AppTable* sideEffects_ = nullptr;
    AppTable* stockShortage_ = nullptr;
    std::shared_ptr<AppTableMeta> mostPrescribedMeta_;
    std::shared_ptr<AppTableMeta> stockMeta_;
};

} // namespace his
