#pragma once

// The toast column: small tinted boxes at the top-right of the main shell, newest on top. The
// host lives inside the main window (a child of its top-level widget, out of any layout), never
// takes the keyboard, and is the notifier every part of the program reaches through
// his::Notifier (or the Toast functions below).

#include <cstdint>
#include <vector>

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/base/notifier.h"

class QTimer;
class QVBoxLayout;
class QScrollArea;

namespace his {

enum class ToastType { info, success, warning, error };
// "ToastType." and the value's name.
QString toString(ToastType type);

struct ToastMessage {
    QString description;
    ToastType type = ToastType::info;
    DateTime expiresAt;
    QStringList messages;
    std::uint64_t id = 0;  // the identity the close cross is bound to

    // 70, or 70 + 15 per character of the headline when there are detail lines.
    int height() const;
};

// The tint and accent colours of a kind.
QColor toastTint(ToastType type);
QColor toastAccent(ToastType type);

// The one process-wide list of toasts, newest first.
struct ToastMessages {
    static std::vector<ToastMessage>& messages();
};

class ToastWidget : public QWidget, public INotifier {
    Q_OBJECT
public:
    // Mounts over `window` (its top-level widget) and installs itself as the notifier.
    explicit ToastWidget(QWidget* window);
    ~ToastWidget() override;

    void addMessage(ToastMessage message);
    // Removes every toast whose expiry lies before now (the 3 s sweep).
    void checkMessageTime();
    void closeMessageByHandler(int index);
    void closeMessage(std::uint64_t id);

    // The room reserved for the list: the sum of the toasts' heights.
    int reservedHeight() const;
    // The tile of a toast (objectName "toastTile"), nullptr when gone.
    QWidget* tileFor(std::uint64_t id) const;
    QTimer* sweepTimer() const { return timer_; }

    // INotifier
    void error(const QString& description, const QStringList& messages) override;
    void success(const QString& description) override;
    void info(const QString& description) override;
    void warning(const QString& description) override;

    // The sweep interval (3000 ms) and the lifetimes (10 s error, 3 s others).
    static int sweepMs();
    static std::int64_t lifetimeSeconds(ToastType type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add(const QString& description, ToastType type, const QStringList& messages);
    void removeAt(size_t index);
    void place();
    void syncVisibility();
    QWidget* buildTile(const ToastMessage& message);

    QPointer<QWidget> window_;
    QTimer* timer_;
    QScrollArea* scroll_;
    QVBoxLayout* list_;
    QHash<std::uint64_t, QWidget*> tiles_;
    std::uint64_t nextId_ = 1;
};

// The four entry points; without a mounted host they show nothing.
namespace Toast {
void error(const QString& description, const QStringList& messages = {});
void success(const QString& description);
void info(const QString& description);
void warning(const QString& description);
} // namespace Toast

} // namespace his
