#pragma once

// The messaging screen ("/discuss"): the signed-in user's ERP channels and direct chats on the
// left (a fifth of the width), the messages of the chosen one with the message input on the right.

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "core/messaging/discuss_provider.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace his {

class AppFormField;
class MsgInput;
class MsgListTile;
class TextController;

class DiscussScreen : public QWidget {
    Q_OBJECT
public:
    explicit DiscussScreen(QWidget* parent = nullptr);

    DiscussProvider& provider() { return provider_; }
    // The channel and chat rows, in order.
    QList<QWidget*> channelRows() const;
    QList<QWidget*> chatRows() const;
    QList<QToolButton*> toggles() const;
    QList<AppFormField*> nameFields() const;
    QWidget* rightPane() const { return right_; }
    QLabel* activeName() const { return activeName_; }
    QLabel* activeDescription() const { return activeDescription_; }
    QLabel* notLinkedNote() const { return notLinked_; }
    QScrollArea* messageList() const { return messagesArea_; }
    QList<MsgListTile*> tiles() const;
    MsgInput* input() const { return input_; }

private:
    void refresh();
    void rebuildLists();
    void rebuildMessages();
    QWidget* header(const QString& title, const char* name);
    QWidget* channelRow(const MailChannel& channel, const char* name);

    DiscussProvider provider_;
    TextController* channelName_;
    QWidget* left_;
    QVBoxLayout* leftLayout_;
    QWidget* lists_ = nullptr;
    QLabel* notLinked_;
    QWidget* right_;
    QLabel* activeName_;
    QLabel* activeDescription_;
    QScrollArea* messagesArea_;
    QWidget* messagesHolder_;
    QVBoxLayout* messagesLayout_;
    MsgInput* input_;
    bool scrollToEnd_ = false;
    // What the lists and the message list show, to rebuild them only when it changed.
    std::vector<std::string> shownLists_;
    std::vector<std::string> shownMessages_;
};

} // namespace his
