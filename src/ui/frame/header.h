#pragma once

#include <QWidget>

#include "core/app/header_provider.h"

class QLabel;

namespace his {

class AppIconButton;
class AppPatientField;
class MessengerListWidget;
class NotificationListWidget;
class ProfileMenuWidget;

// The bar across the top of the frame's right-hand side, 56 pixels high on the surface colour:
// the patient search field, free space, the failed-request button (only while requests wait in
// the offline queue), the chat list, the notification list and the profile menu in its place.
// The queue is counted once, when the header is created, by its HeaderProvider.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget* parent = nullptr);

    HeaderProvider& holder() { return holder_; }
    AppPatientField* patientField() const { return patientField_; }
    MessengerListWidget* messenger() const { return messenger_; }
    NotificationListWidget* notifications() const { return notifications_; }
    // The readable requests of the offline queue at creation.
    int failedRequestCount() const { return holder_.failedRequestCount(); }
    // Where the profile menu goes (objectName "profileMenuSlot").
    QWidget* profileMenuSlot() const { return profileSlot_; }
    ProfileMenuWidget* profileMenu() const { return profileMenu_; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HeaderProvider holder_;
    AppPatientField* patientField_;
    AppIconButton* failedButton_ = nullptr;
    MessengerListWidget* messenger_;
    NotificationListWidget* notifications_;
    QWidget* profileSlot_;
    ProfileMenuWidget* profileMenu_ = nullptr;
};

} // namespace his
