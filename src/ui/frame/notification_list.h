#pragma once

#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/notification_item.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppIconButton;
class AppLoadingAnimation;
class HeaderPanel;

// One notification: the bed icon, its title and, under it, its age. A tap on an unread one
// asks the server to mark it read (not awaited; the tile itself does not change).
class NotificationListTile : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListTile(NotificationItem item, QWidget* parent = nullptr);
    const NotificationItem& item() const { return item_; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NotificationItem item_;
};

// The header's notification button and its panel. The logged practitioner's sent
// notifications are searched once, when the view is created.
class NotificationListWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListWidget(QWidget* parent = nullptr);
    ~NotificationListWidget() override;

    const std::vector<NotificationItem>& notifications() const { return items_; }
    bool isLoading() const { return loading_; }
    AppIconButton* button() const { return button_; }
    HeaderPanel* panel() const { return panel_; }
    void retranslate();

private:
    QCoro::Task<void> search();
    void setLoading(bool loading);
    void rebuild();

    std::vector<NotificationItem> items_;
    bool loading_ = false;
    AppIconButton* button_;
    HeaderPanel* panel_ = nullptr;
    QLabel* heading_ = nullptr;
    AppLoadingAnimation* loader_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
};

} // namespace his
