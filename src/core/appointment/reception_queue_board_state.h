#pragma once

// The waiting-room board's state: its mode and pictures from the environment, today's open
// appointments and queue tickets, the called patients with their rooms, and the two timers (a
// refresh every 10 seconds, a page turn of the carousel every 60) that end with the board.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

class ReceptionQueueBoardState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefresh{10000};
    static constexpr std::chrono::milliseconds kPageTurn{60000};
    static constexpr int kRows = 100;

    // The practitioner of the session at the moment of asking; none while unknown.
    using PractitionerSource = std::function<std::optional<Practitioner>()>;

    // A called appointment or ticket, as the call list needs it.
    struct CalledRecord {
        std::optional<Patient> patient;
        std::optional<std::string> patientId;
        std::string locationName;
    };

    // No source: the application's logged practitioner.
    explicit ReceptionQueueBoardState(PractitionerSource practitioner = {}, QObject* parent = nullptr);
    ~ReceptionQueueBoardState() override;

    // Reads the environment, starts the first loads and the two timers.
    void start();

    // The mode as configured ("individual" when absent).
    const std::string& mode() const { return mode_; }
    bool individual() const { return mode_ == "individual"; }
    bool group() const { return mode_ == "group"; }
    // The file ids that may become one path segment each, in the configured order.
    const std::vector<std::string>& fileIds() const { return fileIds_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<QueueEntry>& queueEntries() const { return queueEntries_; }
    const std::vector<Patient>& calledPatients() const { return calledPatients_; }
    // The room of a called patient; "" when none.
    std::string patientRoom(const std::string& patientId) const;
    // In the order they were recorded.
    const std::vector<Patient>& inServicePatients() const { return inServicePatients_; }
    // The carousel's page; page n shows file n modulo the number of files.
    int page() const { return page_; }
    std::size_t total() const { return appointments_.size() + queueEntries_.size(); }
    // The number shown large: the first called patient's code, else the first in service's.
    std::string calledNumber() const;

    void setPractitioner();
    void setActivePatient(const Patient& patient);
    void processData(const std::vector<CalledRecord>& records);
    void timeListener();
    // The three searches of one refresh, side by side.
    void refresh();

    QCoro::Task<void> searchAppointment();
    QCoro::Task<void> searchQueue();
    QCoro::Task<void> callPatient();

    // The searches as they are sent.
    static BaseFilter appointmentFilter(const std::string& mode, const std::optional<Practitioner>& practitioner,
                                        const std::string& day);
    static BaseFilter queueFilter(const std::string& mode, const std::optional<Practitioner>& practitioner,
                                  const std::string& day);
    // queueType: RECEPTION_QUEUE_TYPE as configured (none when absent).
    static BaseFilter calledAppointmentFilter(const std::optional<std::string>& queueType, const std::string& day);
    static BaseFilter calledQueueFilter(const std::string& day);
    // The ids of RECEPTION_FILE_IDS that can be one path segment ("/" and ".." left out).
    static std::vector<std::string> readFileIds(const std::optional<std::string>& value);

signals:
    void changed();
    // The called patients were rebuilt: the number shakes.
    void called();
    void pageTurned(int page);

private:
    PractitionerSource practitionerSource_;
    std::optional<std::string> queueType_;
    std::string mode_ = "individual";
    std::vector<std::string> fileIds_;
    std::optional<Practitioner> practitioner_;
    std::vector<Appointment> appointments_;
    std::vector<QueueEntry> queueEntries_;
    std::vector<Patient> calledPatients_;
    std::vector<std::pair<std::string, std::string>> patientRooms_;
    std::vector<Patient> inServicePatients_;
    int page_ = 0;
    DelayTimer* refreshTimer_ = nullptr;
    DelayTimer* pageTimer_ = nullptr;
    LoadSlot appointmentLoad_{this};
    LoadSlot queueLoad_{this};
    LoadSlot callLoad_{this};
};

} // namespace his
