/*
 * Declares the data that the client sends to book, change, transfer, annotate or cancel an
 * appointment, to change a queue entry and to disable a slot, plus one record of daily counts that
 * is read back. Each body is a plain struct whose describe(), defined in the .cpp, maps members to
 * JSON keys. Most members are optional, so that a value that was not given differs from an empty
 * one. The two booking bodies also carry a shared pointer to the patient, which stays out of their
 * mapping.
 */
#pragma once

// Bodies that create and change appointments and queue entries.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// A forward declaration is enough: a shared_ptr to an incomplete type can be held, copied and
// destroyed, so users of this header need not include the patient record.
struct Patient;

// Books a patient into a slot. The patient is held for the caller, not written.
struct CreateBodyAppointment : BaseBody {
    // The last three constructor parameters default to no value, so a caller may stop after
    // specialityId; the nine before them must be given.
    HIS_BODY(CreateBodyAppointment, BaseBody)
    CreateBodyAppointment(std::optional<std::string> appointmentSlotId, DateTime dateTime, bool emd,
                          std::optional<std::string> locationId, std::shared_ptr<const Patient> patient,
                          std::optional<std::string> patientId, std::optional<std::string> serviceId,
                          std::optional<std::string> serviceType, std::optional<std::string> specialityId,
                          std::optional<std::string> description = std::nullopt,
                          std::optional<std::string> externalHospitalId = std::nullopt,
                          std::optional<bool> isOnline = std::nullopt);
    // The id of the chosen slot, an optional because the slot record's own id may be absent.
    std::optional<std::string> appointmentSlotId;
    // Not optional: a caller must have a start time before it can construct this body, which is
    // why the booking builders test the slot's startDateTime first.
    DateTime dateTime;
    // Plain bool, so this body states yes or no, whereas the queue body can also leave it unset.
    bool emd = false;
    std::optional<std::string> locationId;
    // Shared and const: copies of the body point at one patient record, and none of them can
    // change it.
    std::shared_ptr<const Patient> patient;
    std::optional<std::string> patientId;
    std::optional<std::string> serviceId;
    // The booking builders fill this with the service's baseType, for example "OUTPATIENT".
    std::optional<std::string> serviceType;
    std::optional<std::string> specialityId;
    // Holds the notes typed by the user for a given slot or a device, and an empty string for the
    // other bookings.
    std::optional<std::string> description;
    std::optional<std::string> externalHospitalId;
    // No value means that the caller did not say, as in a device booking; that differs from false.
    std::optional<bool> isOnline;
};

// Puts a patient into a waiting-room queue. The patient is held, not written.
struct CreateBodyAppointmentQueue : BaseBody {
    HIS_BODY(CreateBodyAppointmentQueue, BaseBody)
    CreateBodyAppointmentQueue(std::optional<DateTime> checkInAt, std::optional<bool> emd,
                               std::optional<std::string> locationId, std::shared_ptr<const Patient> patient,
                               std::optional<std::string> patientId, std::optional<std::string> practitionerId,
                               std::optional<std::string> queueId, std::optional<std::string> serviceId,
                               std::optional<std::string> specialityId);
    // The id of the chosen waiting room.
    std::optional<std::string> queueId;
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> serviceId;
    // Starts as an empty string and not as no value; assign nullopt to leave it unset.
    std::optional<std::string> priorityComment = std::string();
    // The date picked together with the room; the booking builder refuses to build this body
    // without one.
    std::optional<DateTime> checkInAt;
    std::optional<std::string> specialityId;
    // Not set by the constructor; it stays without a value unless assigned afterwards, like
    // basedOnId.
    std::optional<std::string> parentVisitId;
    std::optional<bool> emd;
    std::optional<std::string> basedOnId;
    std::optional<std::string> locationId;
    std::shared_ptr<const Patient> patient;
};

// Changes an appointment; callers set only what they change.
struct UpdateBodyAppointment : BaseBody {
    HIS_BODY(UpdateBodyAppointment, BaseBody)
    std::optional<std::string> patientId;
    // Names the slot, and with it the time, because this body has no date of its own.
    std::optional<std::string> appointmentSlotId;
    std::optional<std::string> status;
    std::optional<std::string> description;
    std::optional<std::string> comments;
    std::optional<std::string> serviceId;
    std::optional<std::string> practitionerId;
};

// Adds a note to an existing appointment, with the practitioner it belongs to.
struct CreateBodyAppointmentNote : BaseBody {
    HIS_BODY(CreateBodyAppointmentNote, BaseBody)
    CreateBodyAppointmentNote() = default;
    // Parameters and members share their names; inside the parentheses of the initializers the
    // name means the parameter, so each move is from the argument.
    CreateBodyAppointmentNote(std::optional<std::string> appointmentId, std::optional<std::string> note,
                              std::optional<std::string> practitionerId)
        : appointmentId(std::move(appointmentId)), note(std::move(note)), practitionerId(std::move(practitionerId)) {}
    std::optional<std::string> appointmentId;
    std::optional<std::string> note;
    std::optional<std::string> practitionerId;
};

// Cancels an appointment by its id and gives the reason.
struct CreateBodyCancelAppointment : BaseBody {
    HIS_BODY(CreateBodyCancelAppointment, BaseBody)
    CreateBodyCancelAppointment() = default;
    CreateBodyCancelAppointment(std::optional<std::string> appointmentId, std::optional<std::string> reason)
        : appointmentId(std::move(appointmentId)), cancellationReason(std::move(reason)) {}
    std::optional<std::string> appointmentId;
    std::optional<std::string> cancellationReason;
};

// Moves an appointment to another slot; both are named by id.
struct CreateBodyAppointmentTransfer : BaseBody {
    HIS_BODY(CreateBodyAppointmentTransfer, BaseBody)
    CreateBodyAppointmentTransfer() = default;
    // Three optional strings in a row: a mix-up of the two ids compiles, so keep the order
    // appointment first, target slot second.
    CreateBodyAppointmentTransfer(std::optional<std::string> appointmentId, std::optional<std::string> transferToSlotId,
                                  std::optional<std::string> description)
        : appointmentId(std::move(appointmentId)), transferToSlotId(std::move(transferToSlotId)),
          description(std::move(description)) {}
    std::optional<std::string> appointmentId;
    std::optional<std::string> transferToSlotId;
    std::optional<std::string> description;
};

// Gives the reason for taking a slot out of use; which slot is meant is not part of the body.
struct CreateBodySlotDisable : BaseBody {
    HIS_BODY(CreateBodySlotDisable, BaseBody)
    CreateBodySlotDisable() = default;
    // explicit keeps an optional string from turning into a body unnoticed where a body is
    // expected.
    explicit CreateBodySlotDisable(std::optional<std::string> reason) : reason(std::move(reason)) {}
    std::optional<std::string> reason;
};

// Changes an entry of a waiting-room queue; it is filled member by member.
struct UpdateBodyQueueEntry : BaseBody {
    HIS_BODY(UpdateBodyQueueEntry, BaseBody)
    std::optional<std::string> queueId;
    std::optional<std::string> patientId;
    // A whole number, in contrast to status and priorityComment, which are text.
    std::optional<std::int64_t> priority;
    std::optional<std::string> priorityComment;
    std::optional<std::string> status;
    std::optional<std::string> practitionerId;
    std::optional<std::string> locationId;
};

// The appointment dashboard's counts for a day. Only read.
struct DailyAppointmentPatientCount {
    static constexpr const char* kRecordName = "DailyAppointmentPatientCount";
    using BaseRecord = void;
    // Used for reading, through fromJson(); this struct is not a BaseBody.
    static void describe(Schema<DailyAppointmentPatientCount>& s);
    static DailyAppointmentPatientCount fromJson(const Json& json);
    // The first three counts are optional, so a missing figure can be told from zero.
    std::optional<std::int64_t> appointments;
    std::optional<std::int64_t> totalPatients;
    std::optional<std::int64_t> newPatients;
    // This count and cancelled are plain numbers that start at 0, so a missing figure and a zero
    // look alike.
    std::int64_t confirmed = 0;
    std::int64_t cancelled = 0;
};

} // namespace his
