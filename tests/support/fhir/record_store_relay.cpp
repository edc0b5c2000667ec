/*
 * Answers the record store's HTTP routes from a FHIR server, so that a stub hospital shows what
 * that server holds. A query's filter becomes a FHIR search in searchOf, run() fetches the matches
 * and drops those that fail the conditions the server was not given, and documentOf adds the
 * store's own fields to the records of the page. Profile lists take a shorter way through one
 * table row and are not paged. The other hospital also forwards requests under "/fhir" and writes
 * patients and appointments; since nothing is cached here, a later query asks the server anew.
 */
#include "support/fhir/record_store_relay.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <httplib.h>

#include <QString>

#include "core/base/json_parse.h"

namespace his::test {
namespace {

constexpr const char* kLoinc = "http://loinc.org";
constexpr const char* kPriceExtension = "urn:qorvane:price";

// The FHIR search behind a profile of the record lists and the vital-sign collections: a resource
// type, and for the observation profiles the LOINC code that marks them.
struct ProfileSearch {
    const char* name;
    const char* type;
    const char* code;  // "": none
    // A Composition is searched by its kind of document under "type", where an Observation has
    // "code".
    const char* codeParam = "code";
};

// Names are compared exactly, case included, so "encounter" is found and "Encounter" is not. Each
// profile that kVitalCollections names must have a row here: searchOf uses the looked-up row
// without testing it for null.
constexpr ProfileSearch kProfiles[] = {
    {"PatientSummary", "Composition", "60591-5", "type"},
    {"Immunization", "Immunization", ""},
    {"Condition", "Condition", ""},
    {"encounter", "Encounter", ""},
    {"AllergyIntolerance", "AllergyIntolerance", ""},
    {"CarePlan", "CarePlan", ""},
    {"appointment", "Appointment", ""},
    {"Procedure", "Procedure", ""},
    {"Flag", "Flag", ""},
    {"FamilyMemberHistory", "FamilyMemberHistory", ""},
    {"task", "Task", ""},
    {"SubstanceUse", "Observation", "74204-9"},
    {"DietType", "Observation", "81663-7"},
    {"AlcoholUse", "Observation", "74013-4"},
    {"SmokingStatus", "Observation", "72166-2"},
    {"BloodPressure", "Observation", "85354-9"},
    {"HeartRate", "Observation", "8867-4"},
    {"BodyTemperature", "Observation", "8310-5"},
    {"BodyHeight", "Observation", "8302-2"},
    {"BodyWeight", "Observation", "29463-7"},
    {"BMI", "Observation", "39156-5"},
    {"RespiratoryRate", "Observation", "9279-1"},
};

// The vital-sign collections of the query interface, by the profile they hold.
constexpr std::pair<const char*, const char*> kVitalCollections[] = {
    {"blood_pressure", "BloodPressure"}, {"heart_rate", "HeartRate"}, {"body_temperature", "BodyTemperature"},
    {"body_height", "BodyHeight"},       {"body_weight", "BodyWeight"}, {"bmi", "BMI"},
    {"respiratory_rate", "RespiratoryRate"},
};

const ProfileSearch* profileNamed(const std::string& name) {
    for (const auto& p : kProfiles)
        if (name == p.name) return &p;
    return nullptr;
}

// A filter or collection this relay cannot translate; query answers it with 400, apart from the
// FHIR server's refusals, which become 502.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

StubReply messageReply(int status, const std::string& message) {
    Json body = Json::object();
    body["message"] = message;
    return StubReply::json(body.dump(), status);
}

// The text a "$regex" filter looks for: the typed text, its escapes taken off.
std::string unescaped(const std::string& pattern) {
    // A backslash is dropped and the character after it kept, so "St\. Ann" gives "St. Ann" and a
    // doubled backslash gives one. A backslash at the very end has nothing to escape and stays.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
        out += pattern[i];
    }
    return out;
}

// Takes a plain string as it is and the unescaped text of a "$regex"; the pattern is then looked
// for as literal text, not matched as an expression. Other shapes are refused with the key named,
// so that a test sees which filter was wrong.
std::string textOf(const Json& value, const std::string& key) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_object() && value.contains("$regex") && value["$regex"].is_string())
        return unescaped(value["$regex"].get<std::string>());
    throw Refused("the filter of \"" + key + "\" is neither text nor a \"$regex\": " + value.dump());
}

// Members that are not strings are written as JSON text: 7 becomes "7". An empty list is accepted
// and gives no values.
std::vector<std::string> listOf(const Json& value, const std::string& key) {
    if (!value.is_object() || !value.contains("$in") || !value["$in"].is_array())
        throw Refused("the filter of \"" + key + "\" is no \"$in\" list: " + value.dump());
    std::vector<std::string> out;
    for (const Json& v : value["$in"]) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    return out;
}

// A comma between the values of a FHIR parameter means "or", so one search covers the whole list:
// "a" and "b" give "a,b".
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : ",") + t;
    return out;
}

// The ids of the resources a search found.
std::vector<std::string> idsOf(const FhirClient::Found& found) {
    std::vector<std::string> ids;
    for (const Json& r : found.resources) ids.push_back(r.value("id", ""));
    return ids;
}

// A FHIR search and what the store keeps of its matches besides.
struct Search {
    std::string type;
    FhirParams params;
    std::vector<std::function<bool(const Json&)>> keep;  // what a match must pass besides
    bool nothing = false;                   // a step found nothing: no search at all
};

// Translates a filter key by key, and may already ask the server while doing so: roles and
// schedules are looked up first, as the final search needs ids from them. A key without a
// translation is refused instead of skipped, since skipping it would return more records than were
// asked for. The keys narrow the result together: each adds a parameter or a condition, and a
// match must pass them all.
Search searchOf(const FhirClient& fhir, const std::string& system, const std::string& collection, const Json& filter) {
    if (!filter.is_object()) throw Refused("the filter is no object");
    Search s;
    auto refuseKey = [&](const std::string& key) {
        throw Refused("the record store's " + collection + " has no filter \"" + key + "\"");
    };
    // Handles the collections whose filters are plain references: each allowed key is paired with
    // the search parameter that takes its text.
    auto referenceKeys = [&](const char* type, std::initializer_list<std::pair<const char*, const char*>> keys) {
        s.type = type;
        for (const auto& [key, value] : filter.items()) {
            bool known = false;
            for (const auto& [name, param] : keys)
                if (key == name) {
                    s.params.emplace_back(param, textOf(value, key));
                    known = true;
                }
            if (!known) refuseKey(key);
        }
    };
    if (collection == "patient") {
        s.type = "Patient";
        for (const auto& [key, value] : filter.items()) {
            // The national number is searched as a token, system|value, so the same number under
            // another system does not match.
            if (key == "_id") s.params.emplace_back("_id", textOf(value, key));
            else if (key == "nationalityId") s.params.emplace_back("identifier", system + "|" + textOf(value, key));
            else refuseKey(key);
        }
    } else if (collection == "healthcare_service") {
        s.type = "HealthcareService";
        for (const auto& [key, value] : filter.items()) {
            // ":contains" finds the text anywhere in the name, as a "$regex" filter expects;
            // without it a FHIR string search matches from the start.
            if (key == "name") s.params.emplace_back("name:contains", textOf(value, key));
            else refuseKey(key);
        }
    } else if (collection == "practitioner") {
        s.type = "Practitioner";
        for (const auto& [key, value] : filter.items()) {
            if (key == "name.text") {
                // The server searches a name's parts; the store looks into each name's whole text.
                const QString wanted = QString::fromStdString(textOf(value, key));
                // The text is captured by value, as run() calls the condition after this block has
                // ended. QString ignores case beyond ASCII too, so "ÇELIK" finds "çelik".
                s.keep.push_back([wanted](const Json& practitioner) {
                    for (const Json& name : practitioner.value("name", Json::array()))
                        if (QString::fromStdString(name.value("text", "")).contains(wanted, Qt::CaseInsensitive)) return true;
                    return false;
                });
            } else if (key == "contained._id") {
                // The services a practitioner works in are the practitioner's roles.
                std::vector<std::string> practitioners;
                // One role search per service; a practitioner found under any of them is taken,
                // and a role without a practitioner is passed over.
                for (const auto& service : listOf(value, key))
                    for (const Json& role : fhir.search("PractitionerRole", {{"service", service}}).resources) {
                        const std::string reference =
                            role.contains("practitioner") ? role["practitioner"].value("reference", "") : std::string();
                        // 13 is the length of "Practitioner/": "Practitioner/12" gives "12".
                        // References of another form are left out.
                        if (reference.rfind("Practitioner/", 0) == 0) practitioners.push_back(reference.substr(13));
                    }
                // Stops run() from sending the search, whose _id would have no value.
                if (practitioners.empty()) s.nothing = true;
                s.params.emplace_back("_id", joined(practitioners));
            } else {
                refuseKey(key);
            }
        }
    } else if (collection == "slot") {
        s.type = "Slot";
        for (const auto& [key, value] : filter.items()) {
            if (key == "schedule.reference") {
                // "Schedule/<practitioner id>@<yyyy-MM-dd>": the practitioner's schedules, that day.
                const std::string reference = textOf(value, key);
                // For "Schedule/12@2025-03-04" the '@' is at 11, so the id is the 2 characters
                // from 9 on, "12", and the day is "2025-03-04".
                const auto at = reference.find('@');
                if (reference.rfind("Schedule/", 0) != 0 || at == std::string::npos)
                    throw Refused("no schedule reference of the store: " + reference);
                const std::string practitioner = reference.substr(9, at - 9);
                const std::string day = reference.substr(at + 1);
                // The id in the store's reference is the practitioner's, not that of a FHIR
                // Schedule, so the schedules are found by their actor.
                const auto schedules = idsOf(fhir.search("Schedule", {{"actor", "Practitioner/" + practitioner}}));
                if (schedules.empty()) s.nothing = true;
                std::vector<std::string> references;
                for (const auto& id : schedules) references.push_back("Schedule/" + id);
                s.params.emplace_back("schedule", joined(references));
                // The day is compared as text with the beginning of start, in the slot's own
                // offset: "2025-03-04T23:30:00-05:00" is a slot of 4 March here, though it is 5
                // March in UTC.
                s.keep.push_back([day](const Json& slot) { return slot.value("start", "").rfind(day, 0) == 0; });
            } else if (key == "status") {
                const std::string status = textOf(value, key);
                // ACTIVE is the store's word for a free slot; statusWord makes the same change the
                // other way.
                if (status != "ACTIVE") throw Refused("no slot status of the store: " + status);
                s.params.emplace_back("status", "free");
            } else {
                refuseKey(key);
            }
        }
    } else if (collection == "service_request") {
        referenceKeys("ServiceRequest", {{"encounter.reference", "encounter"}});
    } else if (collection == "appointment_response") {
        referenceKeys("AppointmentResponse", {{"appointment.reference", "appointment"}});
    } else {
        // Two look-ups lead to the code: "blood_pressure" names the profile BloodPressure, whose
        // row has 85354-9. The code is added for an empty filter as well, so that observations of
        // another kind do not get in.
        const char* profile = nullptr;
        for (const auto& [name, held] : kVitalCollections)
            if (collection == name) profile = held;
        if (!profile) throw Refused("the record store has no collection \"" + collection + "\"");
        referenceKeys("Observation", {{"encounter.reference", "encounter"}});
        s.params.emplace_back("code", std::string(kLoinc) + "|" + profileNamed(profile)->code);
    }
    return s;
}

std::vector<Json> run(const FhirClient& fhir, const Search& s) {
    if (s.nothing) return {};
    std::vector<Json> out;
    // The loop holds a reference into the returned Found, which keeps that temporary alive until
    // the loop ends; its resources can therefore be moved out. With an empty keep list each match
    // passes.
    for (Json& r : fhir.search(s.type, s.params).resources)
        if (std::all_of(s.keep.begin(), s.keep.end(), [&](const auto& keep) { return keep(r); })) out.push_back(std::move(r));
    return out;
}

// Gives the store's spelling of a slot status: "busy-unavailable" becomes "BUSY_UNAVAILABLE",
// while "free" is the exception with a word of its own.
std::string statusWord(std::string status) {
    if (status == "free") return "ACTIVE";
    for (auto& c : status) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return status;
}

int intParam(const RecordedRequest& r, const char* name, int fallback) {
    const auto it = r.params.find(name);
    if (it == r.params.end()) return fallback;
    // stoi throws on text without a leading number and on a number beyond int; both give the
    // fallback. "12x" still counts as 12.
    try {
        return std::stoi(it->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The last path segment after `prefix`, or "" when the path is not below it.
std::string tailAfter(const std::string& path, const std::string& prefix) {
    // With the prefix "/report/api/query/execute/", a path that goes on with "slot" gives "slot";
    // "slot/1" gives "", which the callers take as no match.
    if (path.rfind(prefix, 0) != 0) return {};
    const std::string tail = path.substr(prefix.size());
    return tail.find('/') == std::string::npos ? tail : std::string();
}

StubReply fhirPassThrough(int port, const RecordedRequest& r) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    const std::string target = r.path + (r.query.empty() ? "" : "?" + r.query);
    httplib::Headers headers;
    const std::string contentType = r.header("content-type").empty() ? "application/fhir+json" : r.header("content-type");
    auto send = [&]() -> httplib::Result {
        if (r.method == "POST") return client.Post(target, headers, r.body, contentType);
        if (r.method == "PUT") return client.Put(target, headers, r.body, contentType);
        if (r.method == "DELETE") return client.Delete(target, headers);
        return client.Get(target, headers);
    };
    const httplib::Result result = send();
    if (!result) return messageReply(502, "the FHIR server did not answer");
    StubReply reply = StubReply::json(result->body, result->status);
    // The server's content type replaces that of the plain JSON reply; its other headers are not
    // passed on.
    reply.contentType = result->get_header_value("Content-Type");
    return reply;
}

} // namespace

// Works on its own copy and adds fields to the FHIR resource, keeping the elements it came with. A
// nationalityId or price already there wins over the derived one. Of several identifiers with the
// national system, the last one with a value is taken.
Json RecordStoreRelay::documentOf(Json resource) const {
    const std::string type = resource.value("resourceType", "");
    if (type == "Patient" && !resource.contains("nationalityId")) {
        for (const Json& identifier : resource.value("identifier", Json::array()))
            if (identifier.value("system", "") == nationalIdSystem && identifier.contains("value"))
                resource["nationalityId"] = identifier["value"];
    }
    if (type == "HealthcareService" && !resource.contains("price")) {
        for (const Json& extension : resource.value("extension", Json::array()))
            if (extension.value("url", "") == kPriceExtension && extension.contains("valueMoney"))
                resource["price"] = extension["valueMoney"].value("value", Json());
    }
    // The status is replaced, not added to, which is why book reads its slot straight from the
    // server: it tests for "free".
    if (type == "Slot" && resource.contains("status") && resource["status"].is_string())
        resource["status"] = statusWord(resource["status"].get<std::string>());
    return resource;
}

StubReply RecordStoreRelay::query(const std::string& collection, const Json& filter, int page, int count) const {
    const FhirClient fhir(fhirPort);
    try {
        // The matches are fetched in full before the page is cut: the conditions in keep are
        // tested on this side, so the server's own total and pages would not agree with what is
        // left.
        const std::vector<Json> found = run(fhir, searchOf(fhir, nationalIdSystem, collection, filter));
        const auto total = static_cast<long long>(found.size());
        // At least 1, so that the division below has no zero; the answer still reports the count
        // that was asked for.
        const long long size = std::max(count, 1);
        Json data = Json::array();
        // Pages count from 0. With 12 found and a size of 5, page 2 runs from 10 up to min(12, 15)
        // and holds 2 records, and totalPages is (12 + 4) / 5 = 3. A page past the end has empty
        // data.
        for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
            data.push_back(documentOf(found[static_cast<std::size_t>(i)]));
        Json answer = Json::object();
        answer["page"] = page;
        answer["count"] = count;
        answer["totalRecords"] = total;
        answer["totalPages"] = (total + size - 1) / size;
        answer["data"] = std::move(data);
        return StubReply::json(answer.dump());
    } catch (const Refused& e) {
        return messageReply(400, e.what());
    } catch (const FhirRefused& e) {
        return messageReply(502, e.what());
    }
}

// Answers with a bare JSON array of the whole search, in the server's order, where query wraps one
// page in an object with totals.
StubReply RecordStoreRelay::profileRecords(const std::string& profile, const std::string& patientId) const {
    const ProfileSearch* search = profileNamed(profile);
    if (!search) return messageReply(404, "the record store keeps no profile \"" + profile + "\"");
    FhirParams params{{"patient", "Patient/" + patientId}};
    // An empty code string begins with its terminating zero, so a profile without a code is
    // searched by patient alone.
    if (*search->code) params.emplace_back(search->codeParam, std::string(kLoinc) + "|" + search->code);
    try {
        Json list = Json::array();
        for (Json& r : FhirClient(fhirPort).search(search->type, params).resources) list.push_back(documentOf(std::move(r)));
        return StubReply::json(list.dump());
    } catch (const FhirRefused& e) {
        return messageReply(502, e.what());
    }
}

void RecordStoreRelay::serveOwnStore(StubServer& stub) const {
    // The handler captures a copy of the relay, so it does not depend on the original object
    // staying alive. A body that does not parse is no object, and query answers it with 400.
    stub.onAny([relay = *this](const RecordedRequest& r) {
        if (r.method == "POST") {
            if (const std::string collection = tailAfter(r.path, "/report/api/query/execute/"); !collection.empty())
                return relay.query(collection, parseJsonOrDiscarded(r.body), intParam(r, "page", 0), intParam(r, "count", 10));
        }
        if (r.method == "GET" && r.path.rfind("/report/", 0) == 0) {
            // "/report/{profile}/patient/{id}"
            const std::string rest = r.path.substr(8);
            // For "/report/encounter/patient/12" the rest is "encounter/patient/12". The slash
            // found is at 9, which gives the profile "encounter", and skipping the 9 characters of
            // "/patient/" gives the id "12".
            const auto slash = rest.find("/patient/");
            if (slash != std::string::npos) return relay.profileRecords(rest.substr(0, slash), rest.substr(slash + 9));
        }
        return messageReply(404, "the own hospital's stub has no route " + r.method + " " + r.path);
    });
}

void RecordStoreRelay::serveOtherHospital(StubServer& stub) const {
    stub.onAny([relay = *this](const RecordedRequest& r) {
        // Tested with the slash, so that a path such as "/fhirx" does not go to the FHIR server.
        // The forwarded path keeps its "/fhir", which is where that server has its resources too.
        if (r.path == "/fhir" || r.path.rfind("/fhir/", 0) == 0) return fhirPassThrough(relay.fhirPort, r);
        if (r.method == "POST") {
            if (const std::string collection = tailAfter(r.path, "/report/api/query/execute/"); !collection.empty())
                return relay.query(collection, parseJsonOrDiscarded(r.body), intParam(r, "page", 0), intParam(r, "count", 10));
            if (r.path == "/main/public/patient/quick-create") return relay.registerPatient(parseJsonOrDiscarded(r.body));
            if (r.path == "/appointment/public/appointment/") return relay.book(parseJsonOrDiscarded(r.body));
        }
        return messageReply(404, "the other hospital's stub has no route " + r.method + " " + r.path);
    });
}

// The new Patient gets the national number as an identifier under nationalIdSystem, the same pair
// the patient query searches by, so that a later query can find it. The reply has just the id the
// server gave.
StubReply RecordStoreRelay::registerPatient(const Json& body) const {
    if (!body.is_object()) return messageReply(400, "the registration is no object");
    Json patient = Json::object();
    patient["resourceType"] = "Patient";
    Json identifier = Json::object();
    identifier["system"] = nationalIdSystem;
    identifier["value"] = body.value("nationalityId", "");
    patient["identifier"] = Json::array({identifier});
    Json name = Json::object();
    name["family"] = body.value("lastName", "");
    name["given"] = Json::array({body.value("firstName", "")});
    patient["name"] = Json::array({name});
    std::string gender = body.value("gender", "");
    for (auto& c : gender) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // These are the four codes FHIR allows. "MALE" arrives here as "male"; another word is left
    // out of the resource.
    if (gender == "male" || gender == "female" || gender == "other" || gender == "unknown") patient["gender"] = gender;
    // A FHIR birthDate has no time: "1990-05-01T00:00:00Z" is cut to "1990-05-01". Text under 10
    // characters is left out.
    if (const std::string birth = body.value("birthDate", ""); birth.size() >= 10) patient["birthDate"] = birth.substr(0, 10);
    if (const std::string phone = body.value("phone", ""); !phone.empty()) {
        Json telecom = Json::object();
        telecom["system"] = "phone";
        telecom["value"] = phone;
        patient["telecom"] = Json::array({telecom});
    }
    const FhirAnswer answer = FhirClient(fhirPort).post("Patient", patient);
    // A refusal goes back with the server's own status and body, not as the 502 that queries give.
    if (!answer.ok()) return StubReply::json(answer.body, answer.status);
    Json reply = Json::object();
    reply["id"] = answer.json().value("id", "");
    return StubReply::json(reply.dump());
}

// Reads the slot, tests it, writes the appointment and then marks the slot. The order matters: a
// refused appointment returns before the slot is touched, so that it stays free.
StubReply RecordStoreRelay::book(const Json& body) const {
    if (!body.is_object()) return messageReply(400, "the appointment is no object");
    const FhirClient fhir(fhirPort);
    const std::string slotId = body.value("appointmentSlotId", "");
    const FhirAnswer slotAnswer = fhir.get("Slot/" + slotId);
    if (!slotAnswer.ok()) return StubReply::json(slotAnswer.body, slotAnswer.status);
    // Kept whole because the PUT further down replaces the stored slot: apart from the status it
    // has to go back as it came.
    Json slot = slotAnswer.json();
    if (slot.value("status", "") != "free") return messageReply(409, "The slot is no longer free");
    Json appointment = Json::object();
    appointment["resourceType"] = "Appointment";
    appointment["status"] = "booked";
    if (const std::string note = body.value("description", ""); !note.empty()) appointment["description"] = note;
    // The times come from the slot, not from the request, so that the two agree.
    appointment["start"] = slot["start"];
    appointment["end"] = slot["end"];
    Json slotReference = Json::object();
    slotReference["reference"] = "Slot/" + slotId;
    appointment["slot"] = Json::array({slotReference});
    if (const std::string requester = body.value("externalHospitalId", ""); !requester.empty())
        appointment["comment"] = "Requested by " + requester;
    Json actor = Json::object();
    // This is the FHIR server's id of the patient, the one registerPatient returns, and not the
    // national number.
    actor["reference"] = "Patient/" + body.value("patientId", "");
    Json participant = Json::object();
    participant["actor"] = actor;
    participant["status"] = "accepted";
    appointment["participant"] = Json::array({participant});
    if (const std::string service = body.value("serviceId", ""); !service.empty()) {
        Json basedOn = Json::object();
        basedOn["reference"] = "HealthcareService/" + service;
        Json extension = Json::object();
        extension["url"] = "urn:qorvane:appointment-service";
        extension["valueReference"] = basedOn;
        appointment["extension"] = Json::array({extension});
    }
    const FhirAnswer created = fhir.post("Appointment", appointment);
    if (!created.ok()) return StubReply::json(created.body, created.status);
    slot["status"] = "busy";
    // Once this is stored, another booking of the slot gets the 409 above, and a slot query with
    // status ACTIVE no longer lists it.
    const FhirAnswer taken = fhir.put("Slot/" + slotId, slot);
    if (!taken.ok()) return StubReply::json(taken.body, taken.status);
    Json reply = Json::object();
    reply["id"] = created.json().value("id", "");
    return StubReply::json(reply.dump());
}

} // namespace his::test
