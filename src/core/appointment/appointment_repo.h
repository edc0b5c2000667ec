#pragma once

// The appointment area: appointments, bookable slots, notes, change history, booking at another
// hospital, and the ERP invoice of a visit.

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Appointment;
template <class R> struct Audit;
using AppointmentAudit = Audit<Appointment>;
struct AppointmentSlot;
using AppointmentSlotAudit = Audit<AppointmentSlot>;
struct AppointmentNote;
struct SlotWithAppointment;
struct CreateBodyAppointment;
struct CreateBodyAppointmentNote;
struct CreateBodyAppointmentTransfer;
struct CreateBodyCancelAppointment;
struct UpdateBodyAppointment;

class AppointmentRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<Appointment> searchAppointment(const BaseFilter& filter) = 0;
    virtual Page<AppointmentSlot> searchAppointmentSlot(const BaseFilter& filter) = 0;
    virtual Page<SlotWithAppointment> searchAppointmentSlotWithAppointment(const BaseFilter& filter) = 0;
    // No result: the reply text is the new invoice's id.
    virtual One<NoResult> createInvoice(std::string visitId) = 0;
    virtual Page<AppointmentAudit> searchAppointmentAudit(std::string appointmentId) = 0;
    virtual Page<AppointmentSlotAudit> getAppointmentSlotAudit(std::string id) = 0;
    virtual Page<AppointmentNote> searchAppointmentNote(const BaseFilter& filter) = 0;
    virtual One<AppointmentNote> createAppointmentNote(const CreateBodyAppointmentNote& body) = 0;
    // Registers a visit whose primary order is the appointment (visit_registration.h); the result is
    // the visit's id.
    virtual One<std::string> createAppointment(const CreateBodyAppointment& body) = 0;
    virtual One<Appointment> book(std::string id) = 0;
    virtual One<Appointment> updateAppointment(std::string id, const UpdateBodyAppointment& body) = 0;
    // `url`: the other hospital's address (its FHIR address without "/fhir"); sent without the
    // "Authorization" header.
    virtual One<Appointment> createPublicAppointment(std::string url, const CreateBodyAppointment& body) = 0;
    virtual One<Appointment> cancelAppointment(const CreateBodyCancelAppointment& body) = 0;
    virtual One<AppointmentSlot> enableAppointmentSlot(std::string id) = 0;
    virtual One<AppointmentSlot> disableAppointmentSlot(std::string id, std::optional<std::string> reason) = 0;
    virtual One<Appointment> transferAppointment(const CreateBodyAppointmentTransfer& body) = 0;
    virtual One<Appointment> calling(std::string id) = 0;
    virtual One<Appointment> getAppointment(std::string id) = 0;
};

class AppointmentRepoImpl : public AppointmentRepo {
public:
    static AppointmentRepoImpl& instance();

    Page<Appointment> searchAppointment(const BaseFilter& filter) override;
    Page<AppointmentSlot> searchAppointmentSlot(const BaseFilter& filter) override;
    Page<SlotWithAppointment> searchAppointmentSlotWithAppointment(const BaseFilter& filter) override;
    One<NoResult> createInvoice(std::string visitId) override;
    Page<AppointmentAudit> searchAppointmentAudit(std::string appointmentId) override;
    Page<AppointmentSlotAudit> getAppointmentSlotAudit(std::string id) override;
    Page<AppointmentNote> searchAppointmentNote(const BaseFilter& filter) override;
    One<AppointmentNote> createAppointmentNote(const CreateBodyAppointmentNote& body) override;
    One<std::string> createAppointment(const CreateBodyAppointment& body) override;
    One<Appointment> book(std::string id) override;
    One<Appointment> updateAppointment(std::string id, const UpdateBodyAppointment& body) override;
    One<Appointment> createPublicAppointment(std::string url, const CreateBodyAppointment& body) override;
    One<Appointment> cancelAppointment(const CreateBodyCancelAppointment& body) override;
    One<AppointmentSlot> enableAppointmentSlot(std::string id) override;
    One<AppointmentSlot> disableAppointmentSlot(std::string id, std::optional<std::string> reason) override;
    One<Appointment> transferAppointment(const CreateBodyAppointmentTransfer& body) override;
    One<Appointment> calling(std::string id) override;
    One<Appointment> getAppointment(std::string id) override;
};

} // namespace his
