#pragma once

// The appointment request to another hospital from the FHIR tab: the toolbar's calendar button,
// and the drawer it opens (service and practitioner searches, the day strip, the slot chips, the
// practitioner and patient cards, the note and "Book_an_appointment").

#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "core/fhir/fhir_appointment_request.h"
// The accessors hand out guarded pointers, so these types are needed whole.
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_loading.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppCircleAvatar;
class AppFormField;
class AppLinearCalendar;
class AppOutlinedButton;
class FlowLayout;
class FormScope;
class TitleDrawer;

// One slot as a chip: "HH:mm - HH:mm" in one of three looks (chosen, free, other).
class FhirSlotWidget : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { chosen, free, other };
    FhirSlotWidget(FhirSlot slot, std::optional<std::string> chosenSlotId, QWidget* parent = nullptr);
    const FhirSlot& slotRecord() const { return slot_; }
    Look look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FhirSlot slot_;
    Look look_;
};

// A label over its value (at most three lines).
class FhirInfoItem : public QWidget {
    Q_OBJECT
public:
    FhirInfoItem(const QString& label, const std::optional<QString>& value, QWidget* parent = nullptr);
    QString valueText() const;

private:
    QLabel* value_;
};

// The chosen practitioner between two dividers: name, specialties, gender and code.
class FhirPractitionerDoctorInfo : public QWidget {
    Q_OBJECT
public:
    explicit FhirPractitionerDoctorInfo(const std::optional<FhirPractitioner>& practitioner, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QLabel* specialtyLabel() const { return specialty_; }
    QLabel* genderLabel() const { return gender_; }
    QLabel* codeLabel() const { return code_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* name_;
    QLabel* specialty_;
    QLabel* gender_;
    QLabel* code_;
    QString specialtyText_;
};

// The patient's card: the photo from the other hospital's file address, two columns of items
// and an empty "Red_flags" column.
class FhirPatientInfo : public QFrame {
    Q_OBJECT
public:
    FhirPatientInfo(const FhirPatient& patient, const std::string& base, QWidget* parent = nullptr);
    AppCircleAvatar* avatar() const { return avatar_; }
    // The photo's address (empty when the patient has no photo or the address is refused).
    const QUrl& photoUrl() const { return photoUrl_; }
    // The shown value of an item by its label key; empty when none.
    QString itemValue(const char* labelKey) const;
    static QUrl photoAddress(const FhirPatient& patient, const std::string& base);

private:
    AppCircleAvatar* avatar_;
    QUrl photoUrl_;
};

class FhirCreateAppointmentDrawer : public QWidget, public FhirAppointmentRequestView {
    Q_OBJECT
public:
    FhirCreateAppointmentDrawer(FhirPatient patient, std::string fhirLink, std::optional<FhirHospital> hospital,
                                QWidget* parent = nullptr);
    ~FhirCreateAppointmentDrawer() override;

    FhirAppointmentRequestProvider& holder() { return holder_; }
    TitleDrawer* title() const { return title_; }
    AppAutoCompleteAsync* serviceSearch() const { return serviceSearch_; }
    // Null until a service is chosen; made again for every other service.
    AppAutoCompleteAsync* practitionerSearch() const { return practitionerSearch_; }
    AppLinearCalendar* dayStrip() const { return dayStrip_; }
    QFrame* slotBox() const { return slotBox_; }
    std::vector<FhirSlotWidget*> slotChips() const;
    FhirPractitionerDoctorInfo* practitionerInfo() const { return practitionerInfo_; }
    FhirPatientInfo* patientInfo() const { return patientInfo_; }
    AppFormField* noteField() const { return note_; }
    AppOutlinedButton* bookButton() const { return book_; }
    AppFullScreenLoader* loader() const { return loader_; }

    bool validateForm() override;
    void closeDrawer() override;

private:
    QWidget* buildBody(QWidget* parent);
    void render();
    void renderPractitionerSearch();
    void renderSlots();
    void renderPractitionerInfo();
    void discard(QWidget* widget);

    FhirAppointmentRequestProvider holder_;
    FormScope* form_;
    TitleDrawer* title_ = nullptr;
    AppAutoCompleteAsync* serviceSearch_ = nullptr;
    QWidget* practitionerBox_ = nullptr;
    QPointer<AppAutoCompleteAsync> practitionerSearch_;
    std::optional<std::string> practitionerSearchFor_;
    bool practitionerSearchShown_ = false;
    AppLinearCalendar* dayStrip_ = nullptr;
    QFrame* slotBox_ = nullptr;
    FlowLayout* slotFlow_ = nullptr;
    std::string shownSlots_;
    QWidget* practitionerInfoBox_ = nullptr;
    QPointer<FhirPractitionerDoctorInfo> practitionerInfo_;
    std::string shownPractitioner_;
    FhirPatientInfo* patientInfo_ = nullptr;
    AppFormField* note_ = nullptr;
    AppOutlinedButton* book_ = nullptr;
    QPointer<AppFullScreenLoader> loader_;
};

// The FHIR tab's calendar button: nothing without a patient; a tap opens the drawer for the
// chosen hospital of the tab, in a modal surface a press beside it does not close.
class FhirCreateAppointmentRequestBtn : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 20;
    static constexpr const char* kIconAsset = "assets/svg/appointments/calendar-appointment.svg";

    explicit FhirCreateAppointmentRequestBtn(std::optional<FhirPatient> patient, QWidget* parent = nullptr);
    const std::optional<FhirPatient>& patient() const { return patient_; }
    QSize sizeHint() const override;
    // Opens the drawer (not awaited); nothing without a patient or a chosen hospital's link.
    void showCreateAppointment();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<FhirPatient> patient_;
};

} // namespace his
