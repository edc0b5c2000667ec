#pragma once

// The pharmacy's ward drug-order collections ("/pharmacy-orders"): the ward chooser, the period,
// "Create_pharmacy_order" opening the creation dialog with that period, and the grid of
// collections whose double click opens one's detail in a tab.

#include <QWidget>

#include <QCoroTask>

#include "core/pharmacy/pharmacy_orders_provider.h"

namespace his {

class AppDropdown;
class AppSimpleCalendar;
class AppSolidButton;
class AppTable;
class RebuildHost;
struct TableRow;

class PharmacyOrdersScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;
    static constexpr int kRowsPerPage = 10;

    explicit PharmacyOrdersScreen(QWidget* parent = nullptr);
    ~PharmacyOrdersScreen() override;

    PharmacyOrdersProvider& holder() { return holder_; }
    AppDropdown* wardField() const { return ward_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppSolidButton* createButton() const { return create_; }
    AppTable* table() const;

    // Opens the creation dialog with the chosen period.
    QCoro::Task<void> showCreatePharmacyOrderDialog();
    // The collection's detail in a tab of its own.
    static void openDetail(const PharmacyOrderCollection& collection);

private:
    QWidget* buildGrid(QWidget* parent);
    void render();

    PharmacyOrdersProvider holder_;
    AppDropdown* ward_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppSolidButton* create_ = nullptr;
    RebuildHost* host_ = nullptr;
};

} // namespace his
