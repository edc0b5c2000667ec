#pragma once

// The audit trail of a record: one block per saved state with its date, its author and the fields
// that differ from the state listed before it. Embedded as AuditHistoryFeed (the feed alone) or
// shown as DialogAuditHistory (the frame with a busy indicator and the not-found view).

#include <string>

#include <QWidget>

#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AuditHistoryProvider;
struct AuditFeedBlock;

// The blocks of a holder's feed, rebuilt whenever the holder changes.
class AuditFeedView : public QWidget {
    Q_OBJECT
public:
    explicit AuditFeedView(AuditHistoryProvider* holder, QWidget* parent = nullptr);
    void render();

private:
    QWidget* blockView(const AuditFeedBlock& block);

    AuditHistoryProvider* holder_;
    QVBoxLayout* layout_;
};

// The feed of the record's history, without a frame, busy indicator or not-found view.
class AuditHistoryFeed : public QWidget {
    Q_OBJECT
public:
    explicit AuditHistoryFeed(std::string auditPath, QWidget* parent = nullptr);
    AuditHistoryProvider& holder() { return *holder_; }

private:
    AuditHistoryProvider* holder_;
};

// The modal form, titled "History", 70 % of the window wide; a press outside does not close it.
class DialogAuditHistory : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DialogAuditHistory(QWidget* parent, std::string auditPath);
    AuditHistoryProvider& holder() { return *holder_; }

private:
    void render();

    AuditHistoryProvider* holder_;
    QWidget* progress_;
    AuditFeedView* feed_;
    QWidget* notFound_;
};

} // namespace his
