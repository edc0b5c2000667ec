#pragma once

// The state of the day-and-time picker of the booking forms: the slots of the shown day for a
// device, a practitioner or a room, and the waiting rooms with their queue numbers of that day.
// The caller learns the user's choice through callbacks and never a choice the user did not make.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment_slot.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"

namespace his {

// Whose slots are shown.
struct AppointmentTimeOwner {
    std::optional<Equipment> equipment;
    std::optional<Practitioner> practitioner;
    std::optional<Location> location;
};

// The slot search of a day: the owner's term (device over practitioner over room), the whole day
// "BET" and "ACTIVE"; none without an owner.
std::optional<BaseFilter> appointmentTimeSlotFilter(const AppointmentTimeOwner& owner, const DateTime& day);
// The waiting rooms of a kind ("baseType" is sent even without a kind) that are "ACTIVE".
BaseFilter appointmentTimeRoomFilter(const std::optional<std::string>& baseType);
// A room's entries checked in on the day.
BaseFilter appointmentTimeEntryFilter(const std::string& queueId, const DateTime& day);
// A room as the room dropdown holds it: its JSON text.
QString queueRoomValue(const QueueRoom& room);
// The room a dropdown value stands for; none when it does not read as a room.
std::optional<QueueRoom> queueRoomOfValue(const std::optional<QString>& value);

class AppointmentTimeState : public QObject {
    Q_OBJECT
public:
    // What the caller was told and a reload took back.
    enum class Choice { slot, queue };

    struct Options {
        AppointmentTimeOwner owner;
        bool showSlot = true;
        bool showQueue = false;
        std::optional<std::string> queueBaseType;
        // A slot chosen before: its start is the first shown day.
        std::optional<AppointmentSlot> slot;
        std::function<void(const AppointmentSlot&)> onSelectedSlot;
        std::function<void(const DateTime&, const QueueRoom&)> onSelectedQueue;
        // What was reported is no longer chosen (another day, room or owner).
        std::function<void(Choice)> onCleared;
    };

    explicit AppointmentTimeState(Options options, QObject* parent = nullptr);

    // Loads the slots and, with the queue offered, the rooms.
    void start();
    // The caller's rebuild: reloads when the shown owner or the device or practitioner changes.
    void setOwner(AppointmentTimeOwner owner);
    void onSelectedDate(const DateTime& date);
    void onChangeRoom(const std::optional<QString>& value);
    // The "+N" chip.
    void onSelectedQueuePriority();
    void onSelectedSlot(const AppointmentSlot& slot);
    // Whether the "Queue" tab is the one shown; showing it offers its free number.
    void setQueueVisible(bool visible);

    const Options& options() const { return options_; }
    const AppointmentTimeOwner& owner() const { return options_.owner; }
    const DateTime& date() const { return date_; }
    bool slotsLoading() const { return slotsLoading_; }
    bool entriesLoading() const { return entriesLoading_; }
    bool loading() const { return slotsLoading_ || entriesLoading_; }
    const std::optional<AppointmentSlot>& selectedSlot() const { return selectedSlot_; }
    const std::optional<QueueRoom>& selectedRoom() const { return selectedRoom_; }
    const std::vector<AppointmentSlot>& daySlots() const { return slots_; }
    const std::vector<QueueEntry>& queueEntries() const { return queueEntries_; }
    const std::vector<QueueRoom>& rooms() const { return rooms_; }
    std::optional<int> queueNumber() const { return queueNumber_; }
    bool queueVisible() const { return queueVisible_; }
    // The number "+N" offers: entries + 1 while the selected room gives out more; none otherwise.
    std::optional<int> nextQueueNumber() const;

    QCoro::Task<void> searchSlot();
    QCoro::Task<void> searchRooms();
    QCoro::Task<void> searchQueueEntry();

signals:
    void changed();

private:
    void clearSlotChoice();
    void clearQueueChoice();
    void offerQueueNumber();

    Options options_;
    DateTime date_;
    bool slotsLoading_ = false;
    bool entriesLoading_ = false;
    std::optional<AppointmentSlot> selectedSlot_;
    bool slotReported_ = false;
    std::optional<QueueRoom> selectedRoom_;
    std::vector<AppointmentSlot> slots_;
    std::vector<QueueEntry> queueEntries_;
    std::optional<int> queueNumber_;
    std::vector<QueueRoom> rooms_;
    bool queueVisible_ = false;
    LoadSlot slotLoad_{this};
    LoadSlot roomLoad_{this};
    LoadSlot entryLoad_{this};
};

} // namespace his
