#pragma once

#include <QWidget>

class QLabel;

namespace his {

class AppIconButton;
class AppPatientField;
class MessengerListWidget;
class NotificationListWidget;

// The bar across the top of the frame's right-hand side, 56 pixels high on the surface colour:
// the patient search field, free space, the failed-request button (only while requests wait in
// the offline queue), the chat list, the notification list and the place of the profile menu.
// The queue is counted once, when the header is created.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget* parent = nullptr);

    AppPatientField* patientField() const { return patientField_; }
    MessengerListWidget* messenger() const { return messenger_; }
    NotificationListWidget* notifications() const { return notifications_; }
    // The readable requests of the offline queue at creation.
    int failedRequestCount() const { return failedCount_; }
    // Where the profile menu goes (objectName "profileMenuSlot").
    QWidget* profileMenuSlot() const { return profileSlot_; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static int countFailedRequests();

    int failedCount_ = 0;
    AppPatientField* patientField_;
    AppIconButton* failedButton_ = nullptr;
    MessengerListWidget* messenger_;
    NotificationListWidget* notifications_;
    QWidget* profileSlot_;
};

} // namespace his
