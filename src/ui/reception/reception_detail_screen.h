#pragma once

// "/visitDetail": one visit with its ERP sale order. A scrolling column: the patient card (with
// the insurance claim's service number), the card of the order grid with the buttons of the
// order's state, the laboratory and radiology order forms side by side, and the order's chatter;
// a busy layer covers the page while its holder is loading.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/lookup/reception_detail_provider.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppFullScreenLoader;
class AppOutlinedButton;
class AppSolidButton;
class AppTable;
class OdooChatter;
class SimpleProfileCard;

class ReceptionDetailScreen : public QWidget, public ReceptionDetailView {
    Q_OBJECT
public:
    explicit ReceptionDetailScreen(QString visitId, QWidget* parent = nullptr);

    ReceptionDetailProvider& holder() { return holder_; }
    SimpleProfileCard* profileCard() const { return profile_; }
    AppTable* table() const;
    QWidget* ordersRow() const { return orders_; }
    OdooChatter* chatter() const;
    QWidget* overlay() const;
    QWidget* button(const char* name) const;
    QLabel* invoiceBadge() const { return badge_; }

    // ReceptionDetailView
    QCoro::Task<std::optional<QString>> askDeleteReason() override;
    QCoro::Task<std::optional<Json>> chooseInvoiceType() override;
    void openRoute(const std::string& location) override;

private:
    QWidget* buildTableCard(QWidget* parent);
    void render();
    void renderButtons();
    void renderTable();
    void renderOrders();
    void renderChatter();

    ReceptionDetailProvider holder_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    SimpleProfileCard* profile_ = nullptr;
    QVBoxLayout* tableSlot_ = nullptr;
    QPointer<AppTable> table_;
    QWidget* orders_ = nullptr;
    QPointer<OdooChatter> chatter_;
    AppFullScreenLoader* overlay_ = nullptr;
    AppOutlinedButton* coupon_ = nullptr;
    AppOutlinedButton* promotions_ = nullptr;
    AppOutlinedButton* confirm_ = nullptr;
    AppOutlinedButton* createInvoice_ = nullptr;
    QWidget* invoicesBox_ = nullptr;
    AppSolidButton* invoices_ = nullptr;
    QLabel* badge_ = nullptr;
    AppSolidButton* payDirect_ = nullptr;

    std::optional<std::string> shownPatient_;
    std::optional<std::string> shownRows_;
    std::optional<std::pair<std::int64_t, std::vector<std::int64_t>>> shownChatter_;
};

} // namespace his
