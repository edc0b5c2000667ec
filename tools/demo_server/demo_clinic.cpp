// The sample hospital's reception and clinical record: registered patients, visits registered with
// their bookings, the slots with their bookings, and the compositions of the record's forms.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_desks.h"
#include "demo_hospital.h"

namespace his::demo {
namespace {

// The registration as the server stores it: what was typed, the hospital's numbers, the name and
// telephone where the lists read them and the age on the day.
Json registeredPatient(DemoData& data, const Json& body) {
    // These defaults go in before the body is copied over them, so a typed value such as another
    // "nationality" replaces its default, while a key the body leaves out keeps it.
    Json patient = Json{{"status", "ACTIVE"}, {"isEmergency", false}, {"verified", false}, {"nationality", "Mongolia"},
                        {"voided", false}};
    // Nulls are skipped so that a form sending an empty field as null doesn't wipe out a default
    // set above.
    for (const auto& [key, value] : body.items())
        if (!value.is_null()) patient[key] = value;
    // One number feeds all three identifiers: 12 gives "pat-012", "P-100012" and "HN-5012". They
    // are assigned after the body is copied, so an "id", "code" or "patientId" sent by the client
    // is overwritten.
    const long long number = nextRecordNumber(data, "patients");
    patient["id"] = numbered("pat-", number, 3);
    patient["code"] = numbered("P-", 100000 + number, 6);
    patient["patientId"] = numbered("HN-", 5000 + number, 4);
    // Each name part is looked up on its own, first at the top level and then inside "name", so a
    // body may mix the two shapes. The result is written back flat, because patientBrief and the
    // lists read "lastName", "firstName" and "fullName".
    std::string last = textAt(body, "lastName"), first = textAt(body, "firstName");
    if (last.empty()) last = textAt(body, "name/lastName");
    if (first.empty()) first = textAt(body, "name/firstName");
    patient["lastName"] = last;
    patient["firstName"] = first;
    patient["fullName"] = last + " " + first;
    // A "name" sent by the client stays in the shape it came in; otherwise one is built as a list
    // holding a single last and first name pair.
    if (!patient.contains("name")) patient["name"] = Json::array({Json{{"lastName", last}, {"firstName", first}}});
    std::string phone = textAt(body, "phoneNumber");
    if (phone.empty()) phone = textAt(body, "contact/phone");
    if (!phone.empty()) patient["phone"] = phone;
    // Keeping ten characters cuts the time off a full date-time and leaves the "yyyy-MM-dd" that
    // ageBetween parses. An empty value stays empty and skips the whole block.
    const std::string born = textAt(body, "birthDate").substr(0, 10);
    if (!born.empty()) {
        patient["birthDate"] = born;
        patient["birthdate"] = born + "T00:00:00";
        // ageBetween answers null for a date it can't parse or one after today. The birth date is
        // then stored without an age computed from it.
        const Json age = ageBetween(born, data.today());
        if (!age.is_null()) {
            patient["age"] = age["years"];
            patient["ageDuration"] = age;
        }
    }
    patient["dateCreated"] = data.nowText();
    return patient;
}

// ---- Visits and their bookings

std::string baseTypeOf(const Json* service) { return service ? textAt(*service, "baseType") : std::string(); }

// Every base type other than the two named here, including the empty one of a line without a
// service, counts as an outpatient visit. registerVisit relies on the exact text "ER" to decide
// whether to open an emergency case.
std::string visitTypeOf(const std::string& baseType) {
    if (baseType == "EMERGENCY") return "ER";
    if (baseType == "INPATIENT") return "IPD";
    return "OPD";
}

// Whether an open booking holds the slot.
bool slotTaken(DemoData& data, const std::string& slotId) {
    // Any status other than "CANCELLED" holds the slot, so cancelling a booking is enough to free
    // it. slotList uses the same test, and the two must change together or the list would show a
    // slot as free that registerVisit refuses.
    for (const auto& appointment : data.collection("appointments"))
        if (textAt(appointment, "appointmentSlotId") == slotId && textAt(appointment, "status") != "CANCELLED") return true;
    return false;
}

// A line's quantity; 1 when it names none.
long long quantityOf(const Json& line) {
    // Only a whole number above zero is taken as it stands. A quantity of 0, -2, 1.5 or the text
    // "3" falls back to 1, so a line can't be charged for nothing or for a negative amount.
    const auto it = line.find("quantity");
    return it != line.end() && it->is_number_integer() && it->get<long long>() > 0 ? it->get<long long>() : 1;
}

// Pairs a copy of the sent line with a pointer to its record in "services", which this struct
// doesn't own. linesOf adds only lines whose service was found, and addLines depends on that,
// since it reads the service without a null check.
struct VisitLine {
    Json line;             // as sent
    const Json* service;   // the service it orders, null when unknown
};

// The visit's line as the visit record lists it.
Json orderDetail(DemoData& data, const VisitLine& l, long long saleLine, const std::string& when) {
    // The sale order line's id ties this entry to its charge in the ERP, so chargeVisit has to run
    // first. The status starts as "NOT_PAID"; the billing side turns it to "PAID" once an invoice
    // of the visit has nothing left to pay.
    const long long number = data.nextNumber("orderDetails");
    Json detail{{"id", numbered("od-new-", number, 3)},
                {"serviceId", textAt(l.line, "serviceId")},
                {"serviceName", l.service ? textAt(*l.service, "name") : std::string()},
                {"saleOrderLineId", saleLine},
                {"quantity", quantityOf(l.line)},
                {"serviceBaseType", baseTypeOf(l.service)},
                {"isEmergency", baseTypeOf(l.service) == "EMERGENCY"},
                {"paymentStatus", "NOT_PAID"},
                {"dateCreated", when}};
    return detail;
}

// The booking of the primary line into its slot.
Json bookingOf(DemoData& data, const Json& visit, const Json& slot, const Json& line) {
    // The visit must already be stored with its id, patient and type, because those keys are read
    // directly from a const record. Keys that may be absent go through value() and become null.
    // Practitioner, place and time come from the slot; only the note comes from the line.
    const long long number = nextRecordNumber(data, "appointments");
    Json appointment{{"id", numbered("apt-new-", number, 3)},
                     {"visitId", visit["id"]},
                     {"patientId", visit["patientId"]},
                     {"patient", visit["patient"]},
                     {"practitionerId", slot.value("practitionerId", Json())},
                     {"status", "BOOKED"},
                     {"type", visit["type"]},
                     {"locationId", slot.value("locationId", Json())},
                     {"specialityId", visit.value("specialityId", Json())},
                     {"speciality", visit.value("speciality", Json())},
                     {"dateTime", slot.value("startDateTime", Json())},
                     {"appointmentSlotId", slot["id"]},
                     {"appointmentSlot", Json{{"startDateTime", slot.value("startDateTime", Json())},
                                              {"endDateTime", slot.value("endDateTime", Json())}}},
                     {"note", line.value("description", Json(""))},
                     {"dateCreated", data.nowText()}};
    // Set only when the slot has one, so that a booking without equipment lacks the key instead of
    // carrying a null.
    if (slot.contains("equipmentId")) appointment["equipmentId"] = slot["equipmentId"];
    return appointment;
}

// The lines on the visit, each charged on its sale order; a laboratory one orders its work.
void addLines(DemoCall& c, Json& visit, const std::vector<VisitLine>& lines) {
    // Each line goes through charge, detail and, for a laboratory service, the work order, in that
    // sequence. The first charge on a visit without a sale order creates one and writes its id
    // into the visit, so the lines after it land on the same order.
    for (const VisitLine& l : lines) {
        // The price is the service's own, never one sent in the line, and 0 when the service has
        // none. A price of 20000 with a quantity of 3 adds 60000 to the order's total. The
        // returned id is what orderDetail stores next.
        const long long saleLine = chargeVisit(c.data, visit, textAt(*l.service, "name"), l.service->value("price", 0.0), quantityOf(l.line));
        visit["orderDetails"].push_back(orderDetail(c.data, l, saleLine, c.data.nowText()));
        // The practitioner of the call is named as the one ordering; the line's own practitioner
        // is used only when the call has none.
        if (isLaboratory(*l.service)) {
            std::string by = c.practitionerId();
            if (by.empty()) by = textAt(l.line, "practitionerId");
            orderLaboratory(c.data, visit, *l.service, by);
        }
    }
    // Readers can count on "orderDetails" being there. The visit is kept again afterwards because
    // the keep inside chargeVisit runs before the new detail has been pushed.
    if (!visit.contains("orderDetails")) visit["orderDetails"] = Json::array();
    c.data.keep("visits", visit);
}

// The body's lines with their services; an unknown service answers why.
std::optional<std::string> linesOf(DemoData& data, const Json& lines, std::vector<VisitLine>& out) {
    // An empty optional means every line was accepted; a text is the reason for refusal, which
    // callers put into a 400 answer. On refusal `out` may already hold the lines before the bad
    // one, so it must not be used. Callers run this before addLines, so that a bad line leaves
    // nothing half charged.
    if (!lines.is_array() || lines.empty()) return "Required: \"orderDetails\"";
    for (const auto& line : lines) {
        const Json* service = data.find("services", textAt(line, "serviceId"));
        if (!service) return "No service " + textAt(line, "serviceId");
        out.push_back({line, service});
    }
    return std::nullopt;
}

// "POST /main/order-detail/many": lines added to the visit the body names (the record's orders).
// A line naming a planned administration ("productUsageId", a nurse's "given") marks that dose
// given by the line's practitioner instead; it is not charged.
DemoReply addOrderLines(DemoCall& c) {
    Json* visit = c.data.find("visits", textOf(c.field("visitId")));
    if (!visit) return errorReply(400, "No visit " + textOf(c.field("visitId")));
    Json lines = Json::array();
    // The doses are only collected in this pass and marked afterwards. An unknown administration
    // id further down the list therefore answers 404 before any dose has changed.
    std::vector<Json*> given;
    if (c.field("orderDetails").is_array())
        for (const auto& line : c.field("orderDetails")) {
            const std::string usageId = textAt(line, "productUsageId");
            if (usageId.empty()) {
                lines.push_back(line);
                continue;
            }
            Json* usage = c.data.find("product_usages", usageId);
            if (!usage) return errorReply(404, "No administration " + usageId);
            given.push_back(usage);
        }
    for (Json* usage : given) {
        (*usage)["status"] = "GIVEN";
        (*usage)["usedDate"] = c.data.nowText();
        (*usage)["usedById"] = c.practitionerId();
        c.data.keep("product_usages", *usage);
    }
    // A body holding nothing but doses ends here, because linesOf would refuse the empty list that
    // is left. A body with neither doses nor lines goes on and gets that refusal.
    if (!given.empty() && lines.empty()) return jsonReply(*visit);
    std::vector<VisitLine> ordered;
    if (const auto refused = linesOf(c.data, lines, ordered)) return errorReply(400, *refused);
    addLines(c, *visit, ordered);
    return jsonReply(*visit);
}

// An admitting line ("admissionQueueId" and "bedId" in its data) approves its request and takes
// its bed.
void admitLines(DemoData& data, const Json& lines) {
    for (const auto& line : lines) {
        if (Json* request = data.find("admission_queues", textAt(line, "admissionQueueId"))) (*request)["status"] = "APPROVED";
        if (Json* bed = data.find("beds", textAt(line, "bedId"))) (*bed)["status"] = "OCCUPIED";
    }
}

// "POST /main/visit/complete": a new visit of the patient with its order lines (or lines added to
// the visit the body names), each charged on the visit's sale order; a line into a slot books it,
// a line into a queue enters the patient there, an admitting line approves its request. Refused when the patient or a service is unknown
// or the slot is taken.
// An emergency visit puts its patient into the emergency queue: a case with a queue ticket.
void openEmergencyCase(DemoData& data, const Json& visit) {
    // The ticket and the case share one number: 4 gives "que-er-new-004" and "er-case-new-004".
    // The ticket is added first because the case stores its id as "queueEntryId".
    const long long number = nextRecordNumber(data, "emergency_cases");
    const Json* patient = data.find("patients", textAt(visit, "patientId"));
    const Json ticket = data.add("emergency_tickets", Json{{"id", numbered("que-er-new-", number, 3)},
                                                           {"visitId", visit["id"]},
                                                           {"patientId", visit["patientId"]},
                                                           {"status", "IN_PROGRESS"},
                                                           {"emd", visit.value("emd", Json(false))},
                                                           {"specialityId", visit.value("specialityId", Json())},
                                                           {"speciality", visit.value("speciality", Json())},
                                                           {"dateCreated", data.nowText()},
                                                           {"voided", false}});
    // The case embeds the full patient record as it is now, not the brief used on visits, and null
    // when the patient isn't found.
    data.add("emergency_cases", Json{{"id", numbered("er-case-new-", number, 3)},
                                     {"voided", false},
                                     {"patientId", visit["patientId"]},
                                     {"patient", patient ? *patient : Json()},
                                     {"visitId", visit["id"]},
                                     {"queueEntryId", ticket["id"]},
                                     {"specialityId", visit.value("specialityId", Json())},
                                     {"status", "ARRIVED"},
                                     {"arrivalTime", data.nowText()},
                                     {"dateCreated", data.nowText()}});
}

// Everything that can be refused (patient, services, slot, visit id) is checked before the first
// record is added, so an error answer leaves the data untouched. After that the order matters: the
// visit is created or found, its lines are charged, and only then do the booking, the emergency
// case and the queue entry copy its id and patient. A new check belongs in the first half.
DemoReply registerVisit(DemoCall& c) {
    const Json lines = c.field("orderDetails");
    const Json* patient = c.data.find("patients", textOf(c.field("patientId")));
    if (!patient) return errorReply(400, "No patient " + textOf(c.field("patientId")));
    std::vector<VisitLine> ordered;
    if (const auto refused = linesOf(c.data, lines, ordered)) return errorReply(400, *refused);
    // One call makes at most one booking and one queue entry; when several lines name a slot or a
    // queue, the last one counts. slotLine and queueLine point into `lines`, which must therefore
    // stay alive until the end of the function.
    const Json* slot = nullptr;
    const Json* slotLine = nullptr;
    const Json* queueLine = nullptr;
    for (const auto& line : lines) {
        // Each named slot has to exist and have no open booking. The test looks at the
        // appointments, as the slot record itself isn't changed by a booking made here.
        if (!textAt(line, "appointmentSlotId").empty()) {
            slot = c.data.find("appointment_slots", textAt(line, "appointmentSlotId"));
            if (!slot) return errorReply(400, "No slot " + textAt(line, "appointmentSlotId"));
            if (slotTaken(c.data, textAt(*slot, "id"))) return errorReply(400, "Цаг захиалагдсан байна.");
            slotLine = &line;
        }
        if (!textAt(line, "queueId").empty()) queueLine = &line;
    }

    // An empty id means a new visit is wanted. An id that matches nothing is an error and does not
    // silently start a new visit.
    const std::string visitId = textOf(c.field("visitId"));
    Json* visit = visitId.empty() ? nullptr : c.data.find("visits", visitId);
    if (!visitId.empty() && !visit) return errorReply(404, "No visit " + visitId);
    if (!visit) {
        // There is always a first line, because linesOf refuses an empty list. It decides the new
        // visit's speciality, type and "emd" flag; further lines have no say in these.
        const Json& first = ordered.front().line;
        // A slot outranks the line: its practitioner, place and start time are used for the visit,
        // so that the visit and its booking agree. Without a slot, the line's values and the
        // current time are taken.
        std::string practitionerId = slot ? textAt(*slot, "practitionerId") : textAt(first, "practitionerId");
        const Json* practitioner = c.data.find("practitioners", practitionerId);
        const Json* speciality = c.data.find("disciplines", textAt(first, "specialityId"));
        const std::string when = slot ? textAt(*slot, "startDateTime") : c.data.nowText();
        // The same number names the visit and its episode, so 41 gives "vis-041" and "epi-041". It
        // is drawn once here and must not be drawn again for the episode.
        const long long number = nextRecordNumber(c.data, "visits");
        Json made{{"id", numbered("vis-", number, 3)},
                  {"patientId", (*patient)["id"]},
                  {"patient", patientBrief(*patient)},
                  {"practitionerId", practitionerId},
                  {"practitioner", practitioner ? practitionerBrief(*practitioner) : Json()},
                  {"specialityId", textAt(first, "specialityId")},
                  {"speciality", speciality ? *speciality : Json()},
                  {"locationId", slot ? textAt(*slot, "locationId") : textAt(first, "locationId")},
                  {"status", "SCHEDULED"},
                  {"type", visitTypeOf(baseTypeOf(ordered.front().service))},
                  {"visitDate", when},
                  {"startDate", when},
                  {"dateCreated", c.data.nowText()},
                  {"emd", first.contains("emd") && first["emd"].is_boolean() && first["emd"].get<bool>()},
                  {"duration", 0},
                  {"voided", false},
                  {"orderDetails", Json::array()}};
        // The visit opens an episode of its own.
        const Json episode = c.data.add("episodes", Json{{"id", numbered("epi-", number, 3)},
                                                        {"patientId", made["patientId"]},
                                                        {"title", "Цогцын үзлэг"},
                                                        {"status", "ACTIVE"},
                                                        {"startDate", when},
                                                        {"plannedStartDate", when},
                                                        {"visits", Json::array({Json{{"id", made["id"]}, {"status", "SCHEDULED"}, {"visitDate", when}}})},
                                                        {"practitionerId", practitionerId}});
        // Visit and episode refer to each other. The episode can be stored first because the
        // visit's id is already fixed in `made`; the visit then takes the episode's id before it
        // is stored itself.
        made["episodeId"] = episode["id"];
        c.data.add("visits", made);
        // `made` is a local copy, so the stored record is fetched again. Lines added to the copy
        // would never reach the stored visit.
        visit = c.data.find("visits", made["id"].get<std::string>());
    }
    addLines(c, *visit, ordered);
    admitLines(c.data, lines);
    // Booked last of the slot's steps, since bookingOf reads the stored visit. This also applies
    // when the lines were added to an existing visit.
    if (slot) c.data.add("appointments", bookingOf(c.data, *visit, *slot, *slotLine));
    // Only a visit created by this call opens a case. Adding lines to an emergency visit that
    // already exists would otherwise put the patient into the queue a second time.
    if (textAt(*visit, "type") == "ER" && visitId.empty()) openEmergencyCase(c.data, *visit);
    if (queueLine) {
        // The entry names the queue and practitioner of the line that asked for the queue, while
        // the service shown is that of the first line. The check-in time is the line's own, or now
        // when it gives none.
        const Json entry{{"id", numbered("que-new-", nextRecordNumber(c.data, "queue"), 3)},
                         {"visitId", (*visit)["id"]},
                         {"patientId", (*visit)["patientId"]},
                         {"patient", (*visit)["patient"]},
                         {"queueId", textAt(*queueLine, "queueId")},
                         {"practitionerId", textAt(*queueLine, "practitionerId")},
                         {"status", "WAITING"},
                         {"checkInAt", queueLine->value("checkInAt", Json(c.data.nowText()))},
                         {"service", Json{{"id", ordered.front().service->value("id", Json())},
                                          {"name", ordered.front().service->value("name", Json())}}}};
        c.data.add("queue", entry);
    }
    return jsonReply(*visit);
}

// "POST .../get-appointment-slot-list": the slots the filter finds, each with its open booking
// and that booking's patient, as the appointment list reads them.
DemoReply slotList(DemoCall& c) {
    // Filtering and paging work on the plain slots, before the rows are reshaped below. A filter
    // therefore names fields of the slot, not of the booking.
    Json result = page(matching(c.data.collection("appointment_slots"), Json::array(), c.body), c.body);
    // The open bookings are indexed by slot once, so each row needs a lookup instead of a scan of
    // all appointments. emplace keeps the first booking it meets for a slot. The pointers refer to
    // the stored appointments, so nothing may be added to that collection while the map is in use.
    std::map<std::string, const Json*> bookings;
    for (const auto& appointment : c.data.collection("appointments"))
        if (textAt(appointment, "status") != "CANCELLED" && !textAt(appointment, "appointmentSlotId").empty())
            bookings.emplace(textAt(appointment, "appointmentSlotId"), &appointment);
    for (auto& row : result["data"]) {
        // The slot is copied out first because the row it came from is overwritten with a new
        // object that contains it.
        const Json slot = row;
        const auto booking = bookings.find(textAt(slot, "id"));
        // An open booking wins over the slot's stored status, which registerVisit leaves as it
        // was.
        row = Json{{"status", booking != bookings.end() ? Json("BOOKED") : slot.value("status", Json())},
                   {"appointmentSlot", slot},
                   {"practitionerId", slot.value("practitionerId", Json())},
                   {"locationId", slot.value("locationId", Json())}};
        if (slot.contains("practitioner")) row["practitioner"] = slot["practitioner"];
        if (slot.contains("location")) row["location"] = slot["location"];
        if (booking != bookings.end()) {
            Json appointment = *booking->second;
            // The row already carries the slot at its top level, so the nested one is dropped.
            // This happens on a copy, and the stored booking keeps its own.
            appointment.erase("appointmentSlot");
            row["patientId"] = appointment.value("patientId", Json());
            if (appointment.contains("patient")) row["patient"] = appointment["patient"];
            row["appointment"] = std::move(appointment);
        }
    }
    return jsonReply(result);
}

// ---- The record's forms: compositions of a template saved in a visit

const char* kCompositions = "compositions";

// Lets a request send either one value or a list: "a" gives one text, ["a", "b"] gives two, and
// null gives none. The template ids and visit ids of the composition reads all pass through here.
std::vector<std::string> texts(const Json& list) {
    std::vector<std::string> out;
    if (list.is_array())
        for (const auto& item : list) out.push_back(textOf(item));
    else if (!list.is_null())
        out.push_back(textOf(list));
    return out;
}

// A stored composition as the reads give it: its values with the time it was saved.
Json flat(const Json& composition) {
    // Works on a copy, so the stored values stay as the form sent them. "dateCreated" is written
    // last and replaces a form field of the same name; it is null when the record has no such
    // time. Data that isn't a map reads as an empty one.
    Json values = composition.value("data", Json::object());
    if (!values.is_object()) values = Json::object();
    values["dateCreated"] = composition.value("dateCreated", Json());
    return values;
}

// Template id -> the compositions of the visits (oldest first) or of the patient (newest first).
Json resultsOf(DemoData& data, const std::vector<std::string>& templates, const std::set<std::string>& visits,
               const std::string& patientId) {
    // An empty `patientId` selects by the given visits, any other value by patient, in which case
    // the visits are ignored. Each asked template gets a list from the start, so one without
    // compositions answers [] and is not left out.
    Json out = Json::object();
    for (const std::string& id : templates) out[id] = Json::array();
    for (const auto& composition : data.collection(kCompositions)) {
        const std::string templateId = textAt(composition, "templateId");
        if (!out.contains(templateId)) continue;
        const bool ours = patientId.empty() ? visits.count(textAt(composition, "visitId")) > 0
                                            : textAt(composition, "patientId") == patientId;
        if (!ours) continue;
        // Compositions are read in stored order. Appending keeps that order, while inserting at
        // the front turns it round: stored A, B, C comes out as C, B, A.
        if (patientId.empty()) out[templateId].push_back(flat(composition));
        else out[templateId].insert(out[templateId].begin(), flat(composition));
    }
    return out;
}

// Accepts both the single and the plural key and merges them. The set drops repeated ids, so a
// visit named under both keys is handled once. With neither key the set is empty and no visit
// matches.
std::set<std::string> visitsOf(const Json& body) {
    std::set<std::string> visits;
    for (const char* key : {"encounterId", "encounterIds"})
        if (body.is_object() && body.contains(key))
            for (const std::string& id : texts(body[key])) visits.insert(id);
    return visits;
}

// "POST /encounter/encounter/composition": the form's values saved in the visit; answers them
// as stored, in a list.
DemoReply saveComposition(DemoCall& c) {
    const Json* visit = c.data.find("visits", textOf(c.field("visitId")));
    if (!visit) return errorReply(400, "No visit " + textOf(c.field("visitId")));
    Json values = c.field("data");
    // The values may arrive as JSON text. Exceptions are switched off for this parse, so bad text
    // gives a discarded value, which is not an object and ends in the 400 below.
    if (values.is_string()) values = Json::parse(values.get<std::string>(), nullptr, false);
    if (!values.is_object()) return errorReply(400, "\"data\" is not a map of values");
    // The patient's id is copied from the visit so that resultsOf can select by patient without
    // looking up each composition's visit.
    const Json stored = c.data.add(kCompositions, Json{{"id", numbered("cmp-", nextRecordNumber(c.data, kCompositions), 3)},
                                                      {"templateId", c.field("templateId")},
                                                      {"visitId", (*visit)["id"]},
                                                      {"patientId", visit->value("patientId", Json())},
                                                      {"creatorUserId", c.practitionerId()},
                                                      {"data", values}});
    return jsonReply(Json::array({flat(stored)}));
}

// The name of a template of the catalogue; its id when it has none there.
std::string templateName(DemoData& data, const std::string& id) {
    // The id is tried as the catalogue record's own id first and then against its "templateId"
    // field, since a composition may carry either.
    if (const Json* found = data.find("openehr_templates", id)) return textAt(*found, "name");
    if (const Json* found = data.find("openehr_templates", id, "templateId")) return textAt(*found, "name");
    return id;
}

// "POST /encounter/encounter/templates": each visit's filled templates, once each.
DemoReply filledTemplates(DemoCall& c) {
    // Every asked visit gets a key, with an empty list when nothing was filled in for it.
    Json out = Json::object();
    for (const std::string& visit : visitsOf(c.body)) {
        Json list = Json::array();
        std::set<std::string> seen;
        for (const auto& composition : c.data.collection(kCompositions)) {
            const std::string templateId = textAt(composition, "templateId");
            // The visit is compared first, so `seen` only takes in templates of this visit.
            // Swapping the two tests would let another visit's composition mark a template as seen
            // and hide it here.
            if (textAt(composition, "visitId") != visit || !seen.insert(templateId).second) continue;
            list.push_back(Json{{"id", templateId}, {"name", templateName(c.data, templateId)}});
        }
        out[visit] = list;
    }
    return jsonReply(out);
}

// "POST /encounter/template/elements": each asked template's element tree; a template without
// one of its own shows the sample examination form.
DemoReply templateElements(DemoCall& c) {
    Json out = Json::object();
    const Json* trees = c.data.file("template_elements");
    for (const std::string& id : texts(c.field("templateIds"))) {
        // Falls back in steps: the template's own tree, then the file's "default", then an empty
        // object. With no tree file at all, each asked id still gets an answer.
        const Json* own = trees && trees->is_object() && trees->contains(id) ? &(*trees)[id] : nullptr;
        out[id] = own ? *own : (trees && trees->contains("default") ? (*trees)["default"] : Json::object());
    }
    return jsonReply(out);
}

// "POST /elastic/general/search-general": the hospital's people, places and units by name, each
// a hit {id, name, modelType} as the command palette's "@" lists them.
DemoReply generalSearch(DemoCall& c) {
    // Says where each kind of record keeps its display name, since people use "fullName" and
    // places and units use "name". A further kind needs only another row in the table.
    struct Kind {
        const char* collection;
        const char* modelType;
        const char* nameKey;
    };
    constexpr Kind kinds[] = {{"patients", "PATIENT", "fullName"},
                              {"practitioners", "PRACTITIONER", "fullName"},
                              {"locations", "LOCATION", "name"},
                              {"departments", "ORGANIZATION", "name"}};
    // All records are first reduced to the common hit shape, and the search and paging run on
    // those. The request can therefore only match on "id", "name" and "modelType", and one page
    // can mix several kinds.
    Json hits = Json::array();
    for (const Kind& kind : kinds)
        for (const auto& record : c.data.collection(kind.collection))
            hits.push_back(Json{{"id", record.value("id", Json())}, {"name", textAt(record, kind.nameKey)}, {"modelType", kind.modelType}});
    return jsonReply(page(matching(hits, Json::array(), c.body), c.body));
}

// A draft plan from a create body for one patient, the activities (an object keyed by service
// id) turned into the list the plan's read answers, each with no tasks yet.
Json carePlanOf(DemoCall& c, const Json& patientId) {
    // The patient is passed in and not read from the body, which lets createCarePlanMany call this
    // once for each patient with the same body. Only the listed keys are copied; status, time and
    // "voided" are set here whatever the client sent.
    Json plan = Json::object();
    for (const char* key : {"practitionerId", "title", "description", "episodeId", "startDate", "endDate", "baseType",
                            "episodeType", "packageId"})
        plan[key] = c.field(key);
    plan["patientId"] = patientId;
    plan["status"] = "DRAFT";
    plan["dateCreated"] = c.data.nowText();
    plan["voided"] = false;
    plan["activities"] = Json::array();
    const Json activities = c.field("activities");
    // {"svc-1": {"frequency": 2}} becomes a list entry with "serviceId" "svc-1" and "frequency" 2.
    // Entries whose value isn't an object are passed over, and activities that aren't an object
    // leave the list empty.
    if (activities.is_object())
        for (const auto& [serviceId, given] : activities.items()) {
            if (!given.is_object()) continue;
            Json activity = Json::object();
            // The number is drawn for each activity of each plan, so plans made together by
            // createCarePlanMany don't share activity ids.
            activity["id"] = "cpa-new-" + std::to_string(c.data.nextNumber("careplan-activity"));
            activity["voided"] = false;
            activity["serviceId"] = serviceId;
            for (const char* key : {"frequency", "repeatCount", "startDate"}) activity[key] = given.value(key, Json());
            activity["status"] = "DRAFT";
            activity["tasks"] = Json::array();
            plan["activities"].push_back(std::move(activity));
        }
    // Patient, practitioner and package are embedded as they are now, so later changes to those
    // records don't show in the plan. One that isn't found just leaves its key out and doesn't
    // refuse the plan.
    if (const Json* patient = c.data.find("patients", textOf(plan["patientId"]))) plan["patient"] = patientBrief(*patient);
    if (const Json* doctor = c.data.find("practitioners", textOf(plan["practitionerId"])))
        plan["practitioner"] = *doctor;
    if (const Json* package = c.data.find("service_packages", textOf(plan["packageId"])))
        plan["servicePackage"] = *package;
    return c.data.add("care_plans", std::move(plan));
}

// "POST /main/careplan/": the plan of the body's patient.
DemoReply createCarePlan(DemoCall& c) {
    if (!c.body.is_object()) return errorReply(400, "A record is expected");
    return jsonReply(carePlanOf(c, c.field("patientId")));
}

// "POST /main/careplan/many": the same plan for every patient of "patientIds", the list of them.
DemoReply createCarePlanMany(DemoCall& c) {
    if (!c.body.is_object()) return errorReply(400, "A record is expected");
    const Json patients = c.field("patientIds");
    if (!patients.is_array() || patients.empty()) return errorReply(400, "No patients to enrol");
    Json plans = Json::array();
    // Every id in the list yields its own stored plan, in the order given; an id listed twice
    // yields two plans.
    for (const Json& patientId : patients) plans.push_back(carePlanOf(c, patientId));
    return jsonReply(plans);
}

// "POST /nursing/nursing-problem/": a problem entry from its create body, each plan with its
// ward and its evaluations, every part with an id of its own, as the search answers them.
DemoReply createNursingProblem(DemoCall& c) {
    if (!c.body.is_object()) return errorReply(400, "A record is expected");
    const std::string now = c.data.nowText();
    // Starts a plan or an evaluation with an id from the named sequence. All parts share the one
    // `now` taken above, so an entry's pieces carry the same creation time.
    const auto part = [&](const char* prefix, const char* sequence) {
        Json made = Json::object();
        made["id"] = std::string(prefix) + std::to_string(c.data.nextNumber(sequence));
        made["dateCreated"] = now;
        made["voided"] = false;
        return made;
    };
    Json entry = Json::object();
    entry["voided"] = false;
    entry["problemNumber"] = c.field("problemNumber");
    entry["plans"] = Json::array();
    const Json plans = c.field("problemPlan");
    // Anything other than a list is treated as an empty one, so an entry without plans is still
    // stored. The evaluations below are handled in the same way.
    for (const auto& given : plans.is_array() ? plans : Json::array()) {
        if (!given.is_object()) continue;
        Json plan = part("npp-", "nursing-problem-plan");
        plan["locationId"] = given.value("locationId", Json());
        plan["plan"] = given.value("plan", Json());
        plan["nursingProblemEvaluation"] = Json::array();
        const Json evaluations = given.value("evaluationList", Json::array());
        for (const auto& text : evaluations.is_array() ? evaluations : Json::array()) {
            Json evaluation = part("npe-", "nursing-problem-evaluation");
            // An evaluation that isn't an object is kept with a null text and is not skipped, so
            // the number of evaluations matches what was sent.
            evaluation["evaluation"] = text.is_object() ? text.value("evaluation", Json()) : Json();
            evaluation["nursingProblemPlanId"] = plan["id"];
            plan["nursingProblemEvaluation"].push_back(std::move(evaluation));
        }
        entry["plans"].push_back(std::move(plan));
    }
    // The entry's id is read from what add returns, so the plans can't name it beforehand. It is
    // written into them on the stored record afterwards, and the entry is then kept again.
    const Json added = c.data.add("nursing_problems", std::move(entry));
    Json* stored = c.data.find("nursing_problems", textOf(added["id"]));
    if (!stored) return errorReply(500, "The entry was not kept");
    for (auto& plan : (*stored)["plans"]) plan["nursingProblemId"] = (*stored)["id"];
    c.data.keep("nursing_problems", *stored);
    return jsonReply(*stored);
}

// "DELETE /nursing/nursing-problem-plan/{id}" and ".../nursing-problem-evaluation/{id}" (the
// route's "part"): the plan or the evaluation taken out of its entry.
DemoReply deleteNursingProblemPart(DemoCall& c) {
    // Both delete routes share this handler; the route's "part" setting tells them apart and
    // counts as "plan" when absent. The whole collection is searched, because the request names
    // only the part and not its entry.
    const std::string id = c.param("id");
    const bool evaluation = c.spec.value("part", "plan") == "evaluation";
    for (auto& entry : c.data.collection("nursing_problems")) {
        if (!entry.contains("plans") || !entry["plans"].is_array()) continue;
        Json& plans = entry["plans"];
        for (auto plan = plans.begin(); plan != plans.end(); ++plan) {
            if (!evaluation) {
                if (textOf(plan->value("id", Json())) != id) continue;
                // Erasing makes the loop's iterator invalid, so the function returns at once and
                // never steps it. The evaluation branch below does the same; to remove several
                // parts, the loop would have to continue from erase's result.
                plans.erase(plan);
                c.data.keep("nursing_problems", entry);
                return jsonReply(Json::object());
            }
            if (!plan->contains("nursingProblemEvaluation") || !(*plan)["nursingProblemEvaluation"].is_array()) continue;
            Json& evaluations = (*plan)["nursingProblemEvaluation"];
            for (auto e = evaluations.begin(); e != evaluations.end(); ++e) {
                if (textOf(e->value("id", Json())) != id) continue;
                evaluations.erase(e);
                c.data.keep("nursing_problems", entry);
                return jsonReply(Json::object());
            }
        }
    }
    return errorReply(404, "Not found: " + id);
}

// A ward's goods-issue picking as the ERP keeps it: a number id and reference, the draft state,
// the scheduled time as its date, the ward's relations as [id, name], and no move lines of the
// create commands (the ERP turns those into records of their own).
DemoReply createStockPicking(DemoCall& c) {
    if (!c.body.is_object()) return errorReply(400, "A record is expected");
    // The visit id is what links the picking to a visit, so both null and an empty text are
    // refused before a number is used up.
    if (c.field("qor_visit_id").is_null() || textOf(c.field("qor_visit_id")).empty())
        return errorReply(400, "qor_visit_id is required");
    const long long id = c.data.nextNumber("id:erp/stock.picking", 7201);
    char name[32];
    // Five digits is the least width: id 7201 gives "WH/OUT/07201", and a longer id is written in
    // full. The buffer has room for the longest long long.
    std::snprintf(name, sizeof name, "WH/OUT/%05lld", id);
    Json picking = Json::object();
    picking["id"] = id;
    picking["name"] = name;
    // A note that isn't text is stored as false, which is how the ERP shows an empty text field.
    picking["note"] = c.field("note").is_string() ? c.field("note") : Json(false);
    picking["state"] = "draft";
    picking["date"] = c.field("scheduled_date");
    picking["scheduled_date"] = c.field("scheduled_date");
    picking["qor_visit_id"] = c.field("qor_visit_id");
    picking["is_signed"] = c.field("is_signed");
    picking["picking_type_id"] = Json::array({c.field("picking_type_id"), "Тасгийн эмийн олголт"});
    // The signed-in user's name is shown as the creator, with a general title when there is no
    // user or no name. The id beside it comes from the request's "user_id".
    const std::string user = c.user ? textOf(c.user->value("info", Json::object()).value("fullName", Json())) : "";
    picking["create_uid"] = Json::array({c.field("user_id"), user.empty() ? "Сувилагч" : user});
    // The record goes straight into the collection and is then kept explicitly, as its numeric id
    // has already been assigned above.
    c.data.collection("erp/stock.picking").push_back(picking);
    c.data.keep("erp/stock.picking", picking);
    return jsonReply(Json{{"id", id}});
}

// The blood bank's counts over the stock units: a unit of a component whose code starts with the
// asked one ("WHOLE" counts "WHOLE_BLOOD") is counted under its group.
bool sameComponent(const std::string& unit, const std::string& asked) {
    // The underscore is part of the test, so "WHOLE" matches "WHOLE_BLOOD" but not "WHOLEBLOOD".
    // An empty request matches every component, which is what "bloodComponentStat" relies on.
    return asked.empty() || unit == asked || unit.rfind(asked + "_", 0) == 0;
}

Json stockCounts(DemoCall& c, const std::string& component, bool asValue) {
    // The map would give the groups sorted by key, so this list remembers the order in which they
    // first appear in the stock.
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, long long> counts;
    for (const Json& unit : c.data.collection("blood_stocks")) {
        if (textOf(unit.value("status", Json())) != "IN_STOCK") continue;
        const std::string type = textOf(unit.value("componentType", Json()));
        if (!sameComponent(type, component)) continue;
        const auto key = std::make_pair(type, textOf(unit.value("bloodGroup", Json())));
        // The check has to come before the increment, because counts[key] creates the key. Units
        // A, B, A give the order A, B with counts 2 and 1.
        if (!counts.count(key)) order.push_back(key);
        ++counts[key];
    }
    Json data = Json::array();
    for (const auto& key : order) {
        Json item = {{"componentType", key.first}, {"bloodGroup", key.second}, {"count", counts[key]}};
        if (asValue) item["value"] = std::to_string(counts[key]);
        data.push_back(item);
    }
    // "count" is the number of groups, not of units: five units in two groups answer 2 here, and
    // the five are spread over the items' own counts.
    return Json{{"count", data.size()}, {"data", data}};
}

} // namespace

// Ties each action name to its handler. The handlers sit in the unnamed namespace and can be
// reached from outside only through this table, so a renamed key cuts its handler off.
void addClinicActions(DemoActions& actions) {
    actions["registerPatient"] = [](DemoCall& c) {
        if (!c.body.is_object()) return errorReply(400, "A record is expected");
        // An emergency patient may come in without a name; every other registration needs one.
        const bool emergency = c.field("isEmergency").is_boolean() && c.field("isEmergency").get<bool>();
        const std::vector<std::string> missing = missingKeys(c.body, Json::array({"lastName", "firstName"}));
        // The missing names are listed in one message, each in quotes and separated by commas, as
        // in: Required: "lastName", "firstName".
        if (!emergency && !missing.empty()) {
            std::string names;
            for (const std::string& key : missing) names += (names.empty() ? "\"" : ", \"") + key + "\"";
            return errorReply(400, "Required: " + names);
        }
        return jsonReply(c.data.add("patients", registeredPatient(c.data, c.body)));
    };
    actions["registerVisit"] = registerVisit;
    actions["bloodComponentStat"] = [](DemoCall& c) { return jsonReply(stockCounts(c, "", false)); };
    actions["bloodComponentCount"] = [](DemoCall& c) {
        return jsonReply(stockCounts(c, textOf(c.field("componentType")), true));
    };
    // Counts orders by status with the same first-seen ordering as stockCounts. Orders without a
    // status are left out, and the outer "count" is the number of different statuses.
    actions["bloodOrderDash"] = [](DemoCall& c) {
        std::vector<std::string> order;
        std::map<std::string, long long> counts;
        for (const Json& record : c.data.collection("blood_orders")) {
            const std::string status = textOf(record.value("status", Json()));
            if (status.empty()) continue;
            if (!counts.count(status)) order.push_back(status);
            ++counts[status];
        }
        Json data = Json::array();
        for (const std::string& status : order) data.push_back({{"status", status}, {"count", counts[status]}});
        return jsonReply(Json{{"count", data.size()}, {"data", data}});
    };
    actions["addOrderLines"] = addOrderLines;
    actions["createStockPicking"] = createStockPicking;
    actions["slotList"] = slotList;
    actions["saveComposition"] = saveComposition;
    actions["compositionResults"] = [](DemoCall& c) {
        return jsonReply(resultsOf(c.data, texts(c.field("templateIds")), visitsOf(c.body), {}));
    };
    actions["compositionResultsByPatient"] = [](DemoCall& c) {
        // The patient may be named by "patientId" or, failing that, by "id".
        std::string patientId = textOf(c.field("patientId"));
        if (patientId.empty()) patientId = textOf(c.field("id"));
        // An empty id would switch resultsOf to selecting by visits, so a placeholder takes its
        // place when the request names no patient.
        return jsonReply(resultsOf(c.data, texts(c.field("templateIds")), {}, patientId.empty() ? "-" : patientId));
    };
    actions["compositionResultsMany"] = [](DemoCall& c) {
        Json out = Json::object();
        const std::vector<std::string> templates = texts(c.field("templateIds"));
        // The answer is nested one level deeper than the other two reads: visit id, then template
        // id, then the compositions. Each visit is resolved by a separate call, since resultsOf
        // would merge several visits into one list.
        for (const std::string& visit : visitsOf(c.body)) out[visit] = resultsOf(c.data, templates, {visit}, {});
        return jsonReply(out);
    };
    actions["filledTemplates"] = filledTemplates;
    actions["templateElements"] = templateElements;
    actions["generalSearch"] = generalSearch;
    actions["createNursingProblem"] = createNursingProblem;
    actions["createCarePlan"] = createCarePlan;
    actions["createCarePlanMany"] = createCarePlanMany;
    actions["deleteNursingProblemPart"] = deleteNursingProblemPart;
}

// ---- Shared by the desks

Json patientBrief(const Json& patient) {
    // Keys the patient lacks are left out and not set to null. Visits, plans and e-receipts embed
    // this copy, so a field their readers need has to be in this list.
    Json brief = Json::object();
    for (const char* key : {"id", "code", "name", "lastName", "firstName", "fullName", "gender", "birthdate", "age",
                            "ageDuration", "nationalityId", "phone", "contact"})
        if (patient.contains(key)) brief[key] = patient[key];
    const std::string last = textAt(patient, "lastName");
    if (!last.empty()) {
        // The first letter of the last name (UTF-8), then the first name.
        const auto lead = static_cast<unsigned char>(last[0]);
        // The first byte tells how many bytes the letter takes: below 0x80 one, from 0xE0 three,
        // from 0xF0 four, otherwise two. "Б" starts with 0xD0 and takes two; cutting after one
        // byte would leave invalid UTF-8 in the answer.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        brief["nameSm"] = last.substr(0, length) + ". " + textAt(patient, "firstName");
    }
    return brief;
}

Json practitionerBrief(const Json& practitioner) {
    // Both keys are always present, null where the record has no value, unlike in patientBrief.
    return Json{{"id", practitioner.value("id", Json())}, {"fullName", practitioner.value("fullName", Json())}};
}

// The width is a minimum, filled with zeros: 7 with width 3 gives "007", while 1234 stays "1234".
// Ids thus keep growing past the width without being cut. A width must stay below the buffer's 32
// characters.
std::string numbered(const std::string& prefix, long long number, int width) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width, number);
    return prefix + digits;
}

long long nextRecordNumber(DemoData& data, const std::string& collection) {
    // The sequence is offered the collection's size plus one as its first number, so 12 sample
    // records lead to 13. The "record:" prefix keeps it apart from sequences such as
    // "orderDetails" that are named directly.
    return data.nextNumber("record:" + collection, static_cast<long long>(data.collection(collection).size()) + 1);
}

Json ageBetween(const std::string& birthDate, const std::string& today) {
    int by = 0, bm = 0, bd = 0, ty = 0, tm = 0, td = 0;
    // Only the three leading numbers are read, so a time after the date does no harm. Fewer than
    // three numbers in either text answers null, which callers must check before reading "years".
    if (std::sscanf(birthDate.c_str(), "%d-%d-%d", &by, &bm, &bd) != 3 || std::sscanf(today.c_str(), "%d-%d-%d", &ty, &tm, &td) != 3)
        return Json();
    int years = ty - by, months = tm - bm, days = td - bd;
    // Days are settled before months, because borrowing a month can push the months below zero. A
    // borrowed month counts as 30 days. Born on day 25 of month 11 and read on day 10 of month 3
    // four calendar years later, the differences 4, -8, -15 become 4, -9, 15 and then 3 years, 3
    // months, 15 days.
    if (days < 0) {
        --months;
        days += 30;
    }
    if (months < 0) {
        --years;
        months += 12;
    }
    // Years can only be negative here when the birth date lies after today: even one day ahead
    // borrows a month and then a year, giving -1.
    if (years < 0) return Json();
    return Json{{"years", years}, {"months", months}, {"days", days}};
}

} // namespace his::demo
