#pragma once

#include <vector>

#include <QFrame>

#include "core/messaging/mail_channel.h"
#include "core/messaging/messenger_list_provider.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppIconButton;
class HeaderPanel;

// One chat channel of the header's chat list: its name and last write time ("HH:mm") above,
// the time again and a small brand badge below. No tap action.
class MessengerListTile : public QFrame {
    Q_OBJECT
public:
    explicit MessengerListTile(const MailChannel& channel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The header's chat button and its panel over its MessengerListProvider, which searches the
// chat channels once, when the view is created.
class MessengerListWidget : public QWidget {
    Q_OBJECT
public:
    explicit MessengerListWidget(QWidget* parent = nullptr);
    ~MessengerListWidget() override;

    MessengerListProvider& holder() { return holder_; }
    const std::vector<MailChannel>& channels() const { return holder_.channels(); }
    bool isSearching() const { return holder_.isSearching(); }
    AppIconButton* button() const { return button_; }
    HeaderPanel* panel() const { return panel_; }
    void retranslate();

    // "HH:mm" of the channel's last write time, "" without one.
    static QString writeTime(const MailChannel& channel);

private:
    void rebuild();

    MessengerListProvider holder_;
    AppIconButton* button_;
    HeaderPanel* panel_ = nullptr;
    QLabel* heading_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
};

} // namespace his
