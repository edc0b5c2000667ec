#pragma once

#include <vector>

#include <QWidget>

#include "core/app/notification_item.h"
#include "core/app/notification_list_provider.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppIconButton;
class AppLoadingAnimation;
class HeaderPanel;

// One notification: the bed icon, its title and, under it, its age. A tap is announced by
// tapped(); the tile itself does not change.
class NotificationListTile : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListTile(NotificationItem item, QWidget* parent = nullptr);
    const NotificationItem& item() const { return item_; }

signals:
    void tapped(const NotificationItem& item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NotificationItem item_;
};

// The header's notification button and its panel over its NotificationListProvider, which
// searches the logged practitioner's sent notifications once, when the view is created. A tap
// on a tile asks the holder to mark it read.
class NotificationListWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListWidget(QWidget* parent = nullptr);
    ~NotificationListWidget() override;

    NotificationListProvider& holder() { return holder_; }
    const std::vector<NotificationItem>& notifications() const { return holder_.notifications(); }
    bool isLoading() const { return holder_.isLoading(); }
    AppIconButton* button() const { return button_; }
    HeaderPanel* panel() const { return panel_; }
    void retranslate();

private:
    void rebuild();

    NotificationListProvider holder_;
    AppIconButton* button_;
    HeaderPanel* panel_ = nullptr;
    QLabel* heading_ = nullptr;
    AppLoadingAnimation* loader_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
};

} // namespace his
