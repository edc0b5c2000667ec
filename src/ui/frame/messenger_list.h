#pragma once

#include <vector>

#include <QCoroTask>
#include <QFrame>

#include "core/messaging/mail_channel.h"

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

// The header's chat button and its panel of chat channels, searched once when the view is
// created.
class MessengerListWidget : public QWidget {
    Q_OBJECT
public:
    explicit MessengerListWidget(QWidget* parent = nullptr);
    ~MessengerListWidget() override;

    const std::vector<MailChannel>& channels() const { return channels_; }
    bool isSearching() const { return searching_; }
    AppIconButton* button() const { return button_; }
    HeaderPanel* panel() const { return panel_; }
    void retranslate();

    // "HH:mm" of the channel's last write time, "" without one.
    static QString writeTime(const MailChannel& channel);

private:
    QCoro::Task<void> search();
    void rebuild();

    std::vector<MailChannel> channels_;
    bool searching_ = false;
    AppIconButton* button_;
    HeaderPanel* panel_ = nullptr;
    QLabel* heading_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
};

} // namespace his
