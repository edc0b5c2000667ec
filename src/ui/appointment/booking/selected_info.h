#pragma once

// Summaries of what a booking is made with: the practitioner, the device, the room and the
// service.

#include <functional>
#include <optional>

#include <QFrame>
#include <QMargins>
#include <QString>

#include "core/appointment/appointment_slot.h"

class QLabel;

namespace his {

class AppCheckbox;

// Picture, name and specialities of a practitioner, gender and (when given) fee at the right.
class SelectedDoctorInfo : public QFrame {
    Q_OBJECT
public:
    SelectedDoctorInfo(const std::optional<Practitioner>& practitioner, std::optional<Money> fee,
                       Qt::Alignment alignment = Qt::AlignLeft, std::optional<QMargins> padding = {},
                       QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QLabel* specialtyLabel() const { return specialty_; }
    QLabel* genderLabel() const { return gender_; }
    // Null without a fee.
    QLabel* feeLabel() const { return fee_; }
    // "Male", "Female" translated; empty for any other gender.
    static QString genderText(const std::optional<std::string>& gender);

private:
    QLabel* name_;
    QLabel* specialty_;
    QLabel* gender_;
    QLabel* fee_ = nullptr;
};

// The device's round picture, name and specialities.
class SelectedDeviceInfo : public QFrame {
    Q_OBJECT
public:
    SelectedDeviceInfo(const std::optional<Equipment>& equipment, Qt::Alignment alignment = Qt::AlignLeft,
                       std::optional<QMargins> padding = {}, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QLabel* specialityLabel() const { return speciality_; }
    QLabel* detailLabel() const { return detail_; }

private:
    QLabel* name_;
    QLabel* speciality_;
    QLabel* detail_;
};

// A room's name and its ward.
class SelectedLocationInfo : public QFrame {
    Q_OBJECT
public:
    explicit SelectedLocationInfo(const std::optional<Location>& location, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QLabel* wardLabel() const { return ward_; }

private:
    QLabel* name_;
    QLabel* ward_;
};

// A service in a light box: picture, name, fee, and the online and EMD boxes when the caller
// takes their changes.
class SelectedServiceInfo : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString icon = QStringLiteral("assets/svg/appointments/mri.svg");
        std::optional<Service> service;
        std::optional<bool> isOnline;
        std::function<void(bool)> onChangeOnline;
        std::optional<bool> emd;
        std::function<void(bool)> onChangeEmd;
    };
    explicit SelectedServiceInfo(Options options, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QLabel* feeLabel() const { return fee_; }
    // Null when not offered.
    AppCheckbox* onlineBox() const { return online_; }
    AppCheckbox* emdBox() const { return emd_; }
    bool emdMuted() const { return emdMuted_; }

private:
    QLabel* name_;
    QLabel* fee_;
    AppCheckbox* online_ = nullptr;
    AppCheckbox* emd_ = nullptr;
    bool emdMuted_ = false;
};

} // namespace his
