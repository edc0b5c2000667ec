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

class AppointmentRepoImpl : public BaseRepo {
public:
    static AppointmentRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<Appointment>(const BaseFilter&)> searchAppointment{
        "POST", "BASE_URL/appointment/appointment/search"};
    static constexpr Sends<PageCall<AppointmentSlot>(const BaseFilter&)> searchAppointmentSlot{
        "POST", "BASE_URL/appointment/appointment-slot/search"};
    static constexpr Sends<PageCall<SlotWithAppointment>(const BaseFilter&)> searchAppointmentSlotWithAppointment{
        "POST", "BASE_URL/appointment/appointment-slot/get-appointment-slot-list"};
    // No result: the reply text is the new invoice's id. Sent without a body.
    static constexpr Sends<Call<NoResult>(std::string)> createInvoice{
        "POST", "BASE_URL/odoo/account/create-invoice/{}", {}, BodyRule::asGiven};
    static constexpr Sends<RowsCall<AppointmentAudit>(std::string)> searchAppointmentAudit{
        "BASE_URL/appointment/appointment-audit/entity/audit/{}"};
    static constexpr Sends<RowsCall<AppointmentSlotAudit>(std::string)> getAppointmentSlotAudit{
        "BASE_URL/appointment/appointment-slot-audit/entity/audit/{}"};
    static constexpr Sends<PageCall<AppointmentNote>(const BaseFilter&)> searchAppointmentNote{
        "POST", "BASE_URL/appointment/appointment-note/search"};
    static constexpr Sends<Call<AppointmentNote>(const CreateBodyAppointmentNote&)> createAppointmentNote{
        "POST", "BASE_URL/appointment/appointment-note/"};
    // Registers a visit whose primary order is the appointment (visit_registration.h); the result is
    // the visit's id.
    One<std::string> createAppointment(const CreateBodyAppointment& body);
    static constexpr Sends<Call<Appointment>(std::string)> book{"PUT", "BASE_URL/appointment/appointment/{}/book"};
    static constexpr Sends<Call<Appointment>(std::string, const UpdateBodyAppointment&)> updateAppointment{
        "PUT", "BASE_URL/appointment/appointment/{}"};
    // `url`: the other hospital's address (its FHIR address without "/fhir"); sent without the
    // "Authorization" header.
    One<Appointment> createPublicAppointment(std::string url, const CreateBodyAppointment& body);
    static constexpr Sends<Call<Appointment>(const CreateBodyCancelAppointment&)> cancelAppointment{
        "POST", "BASE_URL/appointment/appointment/cancel-appointment"};
    static constexpr Sends<Call<AppointmentSlot>(std::string)> enableAppointmentSlot{
        "PUT", "BASE_URL/appointment/appointment-slot/{}/enable"};
    One<AppointmentSlot> disableAppointmentSlot(std::string id, std::optional<std::string> reason);
    static constexpr Sends<Call<Appointment>(const CreateBodyAppointmentTransfer&)> transferAppointment{
        "POST", "BASE_URL/appointment/appointment/transfer-appointment"};
    // Sent without a body.
    static constexpr Sends<Call<Appointment>(std::string)> calling{
        "PUT", "BASE_URL/appointment/appointment/{}/status/calling", {}, BodyRule::asGiven};
    static constexpr Sends<Call<Appointment>(std::string)> getAppointment{"GET", "BASE_URL/appointment/appointment/{}"};
};

} // namespace his
