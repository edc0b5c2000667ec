/*
 * Maps appointments, and slots paired with an appointment, to and from JSON, and builds the
 * display texts made from them. The describe methods tie each key to a member, a computed value or
 * a check; readRecord and writeRecord take the record type, so a change to a key belongs in its
 * describe. Computed keys draw on the patient, service, practitioner and slot through the methods
 * further down. The table texts start from cells(), which fixes their order.
 */
#include "core/appointment/appointment.h"

#include <QString>

#include "core/base/schema.h"
#include "core/base/date_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {

// A key the reply may carry that is type-checked and dropped.
template <class A> void appointmentAcceptText(A&, const Json& v) {
    // Only the type counts: a number here throws JsonTypeMismatch, while a text leaves the record
    // unchanged.
    if (!v.is_string()) throw JsonTypeMismatch{"text"};
}

} // namespace

void Appointment::describe(Schema<Appointment>& s) {
    using A = Appointment;
    // Own base readers: "id" required, the two audit dates in the zone they state, nothing else.
    s.required("id", &BaseTableId::id)
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZone)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZone);
    // Only the reader is cleared; the entries themselves stay in the schema. The result of
    // fieldFor is dereferenced untested, so each key listed has to be one it finds.
    for (const char* key : {"creatorUserId", "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                            "voidReason", "voided", "creatorUser", "modifierUser"})
        s.fieldFor(key)->read = nullptr;

    // Gives JSON null whatever the record holds, for the keys below that have no member behind
    // them.
    const auto null = [](const A&) { return Json(); };
    s.field("locationId", &A::locationId)
        .field("patientId", &A::patientId)
        .field("paymentStatus", &A::paymentStatus)
        .field("patient", &A::patient)
        .field("practitionerId", &A::practitionerId)
        .field("practitioner", &A::practitioner)
        .field("appointmentId", &A::appointmentId)
        .field("appointmentNumber", &A::appointmentNumber)
        .field("description", &A::description)
        .field("dateTime", &A::dateTime)
        .field("appointmentKind", &A::appointmentKind)
        .field("cancellationReason", &A::cancellationReason)
        .field("service", &A::service)
        .field("status", &A::status)
        .derived("startTime", [](const A&) { return Json("09:00"); })
        .derived("endTime", [](const A&) { return Json("09:30"); })
        .custom("lastModified", appointmentAcceptText<A>,
                [](const A& a, Json& out) {
                    // The text read under this key was dropped, so the value written comes from
                    // dateChanged and can differ from the one received.
                    out = writeDateTime(a.dateChanged);
                    return true;
                })
        .custom("created", appointmentAcceptText<A>,
                [](const A& a, Json& out) {
                    // As with lastModified, the incoming text has no influence: dateCreated is the
                    // source.
                    out = writeDateTime(a.dateCreated);
                    return true;
                })
        .custom("patientFull", appointmentAcceptText<A>,
                [](const A& a, Json& out) {
                    // Rebuilt from the patient on writing, so a changed patient shows here even if
                    // the reply carried another text.
                    out = a.patientFull();
                    return true;
                })
        .derived("serviceFull", [](const A& a) { return Json(a.serviceFull()); })
        .field("comments", &A::comments)
        .derived("age", [](const A& a) { return a.age(); })
        .derived("gender", [](const A& a) { return a.patient && a.patient->gender ? Json(*a.patient->gender) : Json(); })
        .field("isOnline", &A::isOnline)
        .field("appointmentSlot", &A::appointmentSlot)
        .field("serviceId", &A::serviceId)
        .field("equipmentId", &A::equipmentId)
        .field("notes", &A::appointmentNotes)
        .field("visitId", &A::visitId)
        .field("lastNote", &A::lastNote)
        .derived("primaryDiagnosis", null)
        .derived("vitalSignData", null)
        .field("priority", &A::priority)
        .derived("dateOrPriority", [](const A& a) { return Json(a.dateOrPriority()); })
        .field("location", &A::location)
        .field("organizationId", &A::organizationId)
        .field("organization", &A::organization)
        .derived("pracNameSm", [](const A& a) { return a.pracNameSm(); })
        .field("specialityId", &A::specialityId)
        .field("speciality", &A::speciality)
        .field("emd", &A::emd)
        .field("visit", &A::visit)
        .field("parentVisitId", &A::parentVisitId)
        .derived("primaryDiagnosisValue", null)
        .derived("emdDiagnosis", null)
        .field("externalHospitalId", &A::externalHospitalId)
        .field("basedOnId", &A::basedOnId)
        // Read, never written.
        .readOnly("totalAmount", &A::amount)
        .readOnly("appointmentSlotId", &A::appointmentSlotId)
        .custom(
            "preAmount",
            [](A&, const Json& v) {
                // The amount is checked for its type and then dropped, as no member keeps it.
                if (!v.is_number()) throw JsonTypeMismatch{"number"};
            },
            nullptr)
        .custom("orderDetailId", appointmentAcceptText<A>, nullptr)
        .custom("purpose", appointmentAcceptText<A>, nullptr)
        .custom("checkInTime", [](A&, const Json& v) { (void)readDateTime(v, DateRead::KeepZone); }, nullptr);
}
HIS_RECORD_DEFAULTS(Appointment)

void SlotWithAppointment::describe(Schema<SlotWithAppointment>& s) {
    using W = SlotWithAppointment;
    // Takes the base entries for identity and audit out of the schema, leaving the pair to be
    // described by the fields added below.
    for (const char* key : {"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"})
        s.remove(key);
    s.field("appointmentSlot", &W::appointmentSlot)
        .field("appointment", &W::appointment)
        .field("status", &W::status)
        .field("locationId", &W::locationId)
        .field("practitionerId", &W::practitionerId)
        .field("serviceId", &W::serviceId)
        .field("patientId", &W::patientId)
        .field("practitioner", &W::practitioner)
        .field("patient", &W::patient)
        .field("service", &W::service)
        .derived("serviceFull", [](const W& w) {
            // Without a service this is an empty text, unlike Appointment::serviceFull, which
            // formats an empty Service instead.
            return Json(w.service ? servicePriceLine(w.service->code.value_or(""), *w.service) : std::string());
        })
        .derived("patientFull", [](const W& w) {
            const auto part = [](const std::optional<std::string>& text) { return text.value_or(""); };
            // Has to match Appointment::patientFull, including the space before each line break
            // and the " \n \n" for a missing patient.
            return Json(w.patient ? w.patient->fullName() + " \n" + part(w.patient->nationalityId) + " \n" +
                                        w.patient->getPhoneNumber()
                                  : std::string(" \n \n"));
        })
        .field("location", &W::location);
}

// Reads the record and then completes the slot: one that came without a service takes over that of
// the appointment. A service the slot already has is kept, and the pair's own `service` field
// plays no part.
SlotWithAppointment SlotWithAppointment::fromJson(const Json& json) {
    SlotWithAppointment w = readRecord<SlotWithAppointment>(json);
    if (w.appointmentSlot && !w.appointmentSlot->service && w.appointment && w.appointment->service)
        w.appointmentSlot->service = w.appointment->service;
    return w;
}
Json SlotWithAppointment::toJson() const { return writeRecord(*this); }

// Name, nationality id and phone number, parted by " \n". Both breaks are there even when the id
// is missing or there is no patient, so a reader that splits the text still finds three parts.
std::string Appointment::patientFull() const {
    if (!patient) return " \n \n";
    return patient->fullName() + " \n" + patient->nationalityId.value_or("") + " \n" + patient->getPhoneNumber();
}

std::string Appointment::serviceFull() const {
    return servicePriceLine(service ? service->code.value_or("") : "", service ? *service : Service{});
}

// Three outcomes: JSON null without a patient, "" for a patient whose age is unknown, and
// otherwise the age as text, so 42 becomes "42" and not a number.
Json Appointment::age() const {
    if (!patient) return Json();
    return patient->age ? std::to_string(*patient->age) : std::string();
}

// The slot decides as soon as there is one. A priority of 3 gives "3" only for an appointment
// without a slot; with a slot it is ignored, even when the slot has no start time.
std::string Appointment::dateOrPriority() const {
    // A slot without a start time gives "".
    if (appointmentSlot) {
        const auto& start = appointmentSlot->startDateTime;
        return start ? DateTimeFormatting::formatPattern(*start, "yyyy-MM-dd HH:mm") : std::string();
    }
    return priority ? std::to_string(*priority) : std::string();
}

Json Appointment::pracNameSm() const { return practitionerShortName(practitioner, true); }

// The one source for both table forms, so toStringLine and toStringLineList agree on the order:
// service code, service name, status, day, practitioner, time. A missing part is still added, as
// an empty text, which keeps the later ones in their place.
EmrTableCells Appointment::cells() const {
    std::string statusText;
    // The capitalized status code is the key for the translation, not the code as stored.
    if (status) statusText = translate(capitalizeCode(QString::fromStdString(*status))).toStdString();
    std::string day, time;
    if (appointmentSlot && appointmentSlot->startDateTime) {
        day = DateTimeFormatting::formatPattern(*appointmentSlot->startDateTime, "MMM dd yyyy");
        time = DateTimeFormatting::formatPattern(*appointmentSlot->startDateTime, "HH:mm");
    }
    const std::string code = service ? service->code.value_or("") : "";
    const std::string name = service ? service->name.value_or("") : "";
    const std::string prac = practitioner ? practitioner->fullName() : "";
    EmrTableCells out;
    out.add(code).add(name).add(statusText).add(day).add(prac).add(time);
    return out;
}

std::string Appointment::toStringLine() const { return cells().line(); }

// The argument is ignored; the items are the same for any value.
std::vector<EmrTableRowItem> Appointment::toStringLineList(std::optional<std::string>) const {
    return cells().items();
}

// Joins the notes with line breaks between them and none at the end. A note without text still
// takes its line: "a", no text and "b" give "a\n\nb".
std::string Appointment::getNotes() const {
    if (!appointmentNotes) return {};
    std::string out;
    for (std::size_t i = 0; i < appointmentNotes->size(); ++i) {
        if (i) out += "\n";
        out += (*appointmentNotes)[i].note.value_or("");
    }
    return out;
}

} // namespace his
