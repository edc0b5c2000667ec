#pragma once

// The message input under the messages: the chosen files above an auto-growing text field with
// its attach button, and "Send". Return sends once per press, Shift+Return breaks the line.

#include <cstddef>
#include <functional>

#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include "core/messaging/msg_input_state.h"

class QPlainTextEdit;
class QToolButton;
class QHBoxLayout;
class QScrollArea;

namespace his {

class AppSolidButton;
class DiscussProvider;

class MsgInput : public QWidget {
    Q_OBJECT
public:
    // The text box grows with its text up to this height.
    static constexpr int kMaxBoxHeight = 150;

    explicit MsgInput(DiscussProvider& discuss, QWidget* parent = nullptr);

    MsgInputState& state() { return state_; }
    QPlainTextEdit* field() const { return field_; }
    QToolButton* attachButton() const { return attach_; }
    AppSolidButton* sendButton() const { return send_; }
    QWidget* box() const { return box_; }
    // The chips of the chosen files, in order.
    QList<QWidget*> fileChips() const;

    // Lets the user choose files through the process-wide picker and adds them to the state.
    QCoro::Task<void> chooseFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    void fitHeight();

    MsgInputState state_;
    QFrame* box_;
    QScrollArea* chipsArea_;
    QWidget* chips_;
    QHBoxLayout* chipsLayout_;
    QPlainTextEdit* field_;
    QToolButton* attach_;
    AppSolidButton* send_;
    std::size_t shownFiles_ = 0;
};

// One chosen file above the field: a PDF icon for the exact extension "pdf", else a picture icon,
// the name and a close button that removes it.
class ChosenFileChip : public QFrame {
    Q_OBJECT
public:
    ChosenFileChip(const PickedFile& file, std::function<void()> onRemove, QWidget* parent = nullptr);
    bool showsPdfIcon() const { return pdf_; }
    QToolButton* closeButton() const { return close_; }
    // The text after the last dot of the name; empty without one.
    static QString extensionOf(const QString& name);

private:
    bool pdf_ = false;
    QToolButton* close_;
};

} // namespace his
