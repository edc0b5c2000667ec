#pragma once

// The state of one patient profile's view tree. The profile screen makes it and hands it down
// (a ContextScope<PatientProvider*>); views below it read whether the profile is shown inside a
// dialog, and the appointment history reads the patient's appointments it loads.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/net/load_slot.h"

namespace his {

class PatientProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kAppointmentCount = 100;

    explicit PatientProvider(bool inDialog = false, QObject* parent = nullptr) : QObject(parent), inDialog_(inDialog) {}

    bool inDialog() const { return inDialog_; }
    const std::string& patientId() const { return patientId_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    int count() const { return count_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }

    // The latest 100 appointments of the patient (highest id first); another patient than the
    // last one empties the list first. Notifies also after a failure, which keeps what was held.
    QCoro::Task<void> getAppointment(std::string patientId);
    // Forgets the patient and its list; does not notify.
    void reset();

    static BaseFilter appointmentFilter(const std::string& patientId);

signals:
    void changed();

private:
    bool inDialog_;
    std::string patientId_;
    std::vector<Appointment> appointments_;
    int count_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    LoadSlot search_{this};
};

} // namespace his
