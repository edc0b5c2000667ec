#pragma once

// The bag cancellation list ("/bag-cancel"): the cancelled bags in one card under a notice that
// the list is not available yet. No call fills it, so the grid shows no rows and its two row
// buttons are disabled.

#include <QWidget>

#include "core/blood_bank/donor_bag_cancellation_provider.h"

class QLabel;

namespace his {

class AppCard;
class AppTable;

class BloodBagCancellationScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/bag-cancel";
    // The grid is the window's height less this.
    static constexpr int kHeightReserve = 300;

    explicit BloodBagCancellationScreen(QWidget* parent = nullptr);
    ~BloodBagCancellationScreen() override;

    DonorBagCancellationProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    QLabel* notice() const { return notice_; }
    // The buttons of a row's "Action" cell, also offered in its row menu.
    static std::vector<AppTableCellActionMeta> rowButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitTable();

    DonorBagCancellationProvider provider_;
    AppCard* card_ = nullptr;
    QLabel* notice_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
