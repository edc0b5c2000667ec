#pragma once

// One refund request ("/refund-request/:id"), read-only: the refunded services on the left, the
// summary with the total on the right.

#include <QString>
#include <QWidget>

#include "core/billing/refund_providers.h"

namespace his {

class AppTable;
class RebuildHost;

class RefundRequestDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kItemsTableKey = "refund_items";

    explicit RefundRequestDetailScreen(const QString& id, QWidget* parent = nullptr);
    ~RefundRequestDetailScreen() override;

    RefundRequestDetailProvider& holder() { return holder_; }
    AppTable* itemsTable() const;
    // "1,234,567₮"; empty without a total.
    static QString totalText(const Refund& refund);

private:
    QWidget* buildBody(QWidget* parent);
    QWidget* buildItems(const Refund& refund, QWidget* parent);
    QWidget* buildSummary(const Refund& refund, QWidget* parent);
    void render();

    RefundRequestDetailProvider holder_;
    int revision_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
