#pragma once

// Registration with an appointment ("/quick-appointment"): on the left, in a card, the patient
// search field over the full registration panel, which is built anew for every new patient map
// of the holder; on the right the appointment calendar over the holder's days (two parts to
// three). A refresh of the tab while it is current starts the holder again.

#include <QPointer>
#include <QWidget>

#include "core/reception/reception_quick_appointment_provider.h"

namespace his {

class AppPatientField;
class AppointmentCalendarLayout;
class CreateProfileDrawer;
class RebuildHost;

class PatientCreateWithAppointmentScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/quick-appointment";

    explicit PatientCreateWithAppointmentScreen(QWidget* parent = nullptr);

    ReceptionQuickAppointmentProvider& holder() { return holder_; }
    AppPatientField* patientField() const { return patientField_; }
    CreateProfileDrawer* panel() const;
    AppointmentCalendarLayout* calendar() const { return calendar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPatientSide();
    void fitPatientSide();
    CreateProfileDrawer* buildPanel(QWidget* parent);
    void render();

    ReceptionQuickAppointmentProvider holder_;
    AppPatientField* patientField_ = nullptr;
    RebuildHost* panelHost_ = nullptr;
    QWidget* patientCard_ = nullptr;
    AppointmentCalendarLayout* calendar_ = nullptr;
    // The holder's revision the panel was built from, and the host's own rising key.
    int shownRevision_ = 0;
    int panelKey_ = 0;
};

} // namespace his
