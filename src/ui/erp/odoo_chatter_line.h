#pragma once

// One message of the ERP chatter: the avatar, the author and how long ago the message was
// written (the full time as the tooltip), one line per recorded field change, and the body in a
// bubble when it has one. Shows only what it is given; makes no call.

#include <vector>

#include <QFrame>
#include <QWidget>

#include "core/messaging/mail_records.h"

class QLabel;

namespace his {

class SafeHtmlView;

// One field change: "• ", the old value, an arrow, the new value and the field's label.
class TrackingLine : public QWidget {
    Q_OBJECT
public:
    explicit TrackingLine(const MailTracking& tracking, QWidget* parent = nullptr);

    QLabel* oldValueLabel() const { return old_; }
    QLabel* newValueLabel() const { return new_; }
    QLabel* fieldLabel() const { return field_; }

private:
    QLabel* old_ = nullptr;
    QLabel* new_ = nullptr;
    QLabel* field_ = nullptr;
};

// The speech bubble of a body: its top-left corner square, the others rounded.
class ChatterBubble : public QFrame {
    Q_OBJECT
public:
    explicit ChatterBubble(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OdooChatterLine : public QWidget {
    Q_OBJECT
public:
    OdooChatterLine(const MailMessage& message, std::vector<MailTracking> trackings, QWidget* parent = nullptr);

    const std::vector<MailTracking>& trackings() const { return trackings_; }
    QList<TrackingLine*> trackingLines() const;
    // Null when the body is empty.
    ChatterBubble* bubble() const { return bubble_; }

    // "yyyy-MM-dd HH:mm:ss.SSS".
    static QString fullTime(const DateTime& time);

private:
    std::vector<MailTracking> trackings_;
    ChatterBubble* bubble_ = nullptr;
};

} // namespace his
