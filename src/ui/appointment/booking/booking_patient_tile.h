#pragma once

// The patient cards at the end of every booking drawer: the patient tile, the duplicate
// warning and the two state-insurance cards. Each draws its holder (core/lookup).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>

#include "core/lookup/booking_patient_cards.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppCircleAvatar;
class AppGlyph;
class AppIconButton;
class AppLoadingAnimation;
class AppOutlinedButton;
class DelayTimer;

// The patient's picture, identity, contacts and red flags. A double tap opens the health
// summary; a tap on a patient of a quick registration opens the profile to complete it.
class BookAppointmentPatientListTile : public QFrame {
    Q_OBJECT
public:
    BookAppointmentPatientListTile(const Patient& patient, std::function<void(const Patient&)> onChangePatient = {},
                                   QWidget* parent = nullptr);

    // The drawer's patient at every drawing.
    void setPatient(const Patient& patient);

    BookingPatientTileState& state() { return state_; }
    // The border is drawn for a patient with a black-list reason.
    bool highlighted() const;
    AppOutlinedButton* viewButton() const { return view_; }
    AppIconButton* addRedFlagButton() const { return addFlag_; }
    // The value label of an item by its label key ("Name", "Phone", ...).
    QLabel* itemValue(const QString& labelKey) const;
    std::vector<QLabel*> redFlagLabels() const;
    AppGlyph* quickPatientMark() const { return quick_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QWidget* item(const char* labelKey, QWidget* parent);
    void render();

    BookingPatientTileState state_;
    AppCircleAvatar* avatar_ = nullptr;
    AppOutlinedButton* view_ = nullptr;
    AppIconButton* addFlag_ = nullptr;
    QVBoxLayout* flagList_ = nullptr;
    AppGlyph* quick_ = nullptr;
    std::vector<std::pair<QString, QLabel*>> values_;
    DelayTimer* tap_;
    bool afterDoubleTap_ = false;
};

// A pale red warning when the patient already has an appointment inside the slot's time.
class DuplicatedAppointmentInfo : public QFrame {
    Q_OBJECT
public:
    DuplicatedAppointmentInfo(std::optional<std::string> patientId, std::optional<AppointmentSlot> slot,
                              QWidget* parent = nullptr);
    void setInput(std::optional<std::string> patientId, std::optional<AppointmentSlot> slot);
    DuplicatedAppointmentState& state() { return state_; }
    QLabel* textLabel() const { return text_; }
    // Hidden without a duplicate.
    QWidget* box() const { return box_; }

private:
    void render();

    DuplicatedAppointmentState state_;
    QWidget* box_;
    QLabel* text_;
};

// Whether the patient is receiving a care service under the state insurance now; a tap opens
// the patient's insurance record.
class EmdInfoCard : public QFrame {
    Q_OBJECT
public:
    explicit EmdInfoCard(std::optional<Patient> patient, QWidget* parent = nullptr);
    void setPatient(std::optional<Patient> patient);
    EmdInfoState& state() { return state_; }
    QLabel* textLabel() const { return text_; }
    // Hidden without a patient's national id.
    QWidget* box() const { return box_; }
    AppLoadingAnimation* spinner() const { return spinner_; }
    // The information icon without an open service, the error icon with one.
    QWidget* infoIcon() const { return info_; }
    AppGlyph* errorIcon() const { return error_; }
    QColor boxColor() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render();

    EmdInfoState state_;
    QWidget* box_;
    QLabel* text_;
    AppLoadingAnimation* spinner_;
    QWidget* info_;
    AppGlyph* error_;
};

// Whether the citizen is covered by the state insurance; the answer goes to onResult.
class InsuranceInfoCard : public QFrame {
    Q_OBJECT
public:
    InsuranceInfoCard(std::optional<std::string> nationalityId, std::function<void(bool)> onResult,
                      QWidget* parent = nullptr);
    void setNationalityId(std::optional<std::string> nationalityId);
    InsuranceInfoState& state() { return state_; }
    QLabel* textLabel() const { return text_; }
    QWidget* warningIcon() const { return icon_; }
    QColor boxColor() const;

private:
    void render();

    InsuranceInfoState state_;
    QLabel* text_;
    QWidget* icon_;
};

} // namespace his
