#pragma once

// The choice between a practitioner booking and a device booking for a patient.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QFrame>

#include "core/patient/patient.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppSvg;

// A labelled 170 × 170 picture tile; it grows to 1.1 times while the pointer is over it.
class TypeCard : public QFrame {
    Q_OBJECT
public:
    // practitioner: the practitioner card, else the device card.
    TypeCard(bool practitioner, std::function<void()> onTap, QWidget* parent = nullptr);
    bool practitioner() const { return practitioner_; }
    double scale() const { return scale_; }
    QWidget* tile() const { return tile_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setScale(double scale);

    bool practitioner_;
    std::function<void()> onTap_;
    double scale_ = 1.0;
    QWidget* tile_;
    AppSvg* picture_;
};

// Answers true for the practitioner card, false for the device card.
class DialogChooseAppointmentType : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit DialogChooseAppointmentType(QWidget* parent);
    TypeCard* practitionerCard() const { return practitionerCard_; }
    TypeCard* deviceCard() const { return deviceCard_; }

private:
    TypeCard* practitionerCard_;
    TypeCard* deviceCard_;
};

// Asks for the kind of booking, then opens its drawer for the first patient: the practitioner
// drawer for outpatient services (title, slot and patient tile on) or the device drawer. The
// drawer's answer: true after a booking.
QCoro::Task<std::optional<bool>> showChooseAppointmentType(QWidget* parent, std::vector<Patient> patients);

} // namespace his
