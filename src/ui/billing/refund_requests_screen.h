#pragma once

// The refund requests ("/refund-requests"): the newest 100 in a grid of 10 rows a page; a double
// click opens the request's detail in a tab.

#include <QWidget>

#include "core/billing/refund_providers.h"

namespace his {

class AppTable;
class RebuildHost;

class RefundRequestsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "refund_requests";

    explicit RefundRequestsScreen(QWidget* parent = nullptr);
    ~RefundRequestsScreen() override;

    RefundRequestsProvider& holder() { return holder_; }
    AppTable* table() const;

private:
    QWidget* buildGrid(QWidget* parent);
    void render();

    RefundRequestsProvider holder_;
    int revision_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
