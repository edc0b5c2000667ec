// The sample hospital's laboratory: an ordered laboratory service becomes its main order, its
// specimen (with its barcode) and the specimen's analysis lines, under the visit's laboratory visit;
// collection, reception, results, confirmation and retests move them on, and the result reads
// (the specimen's lines, the visit's results, a patient's matrix) answer from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "demo_desks.h"
#include "demo_hospital.h"

namespace his::demo {
namespace {

// Keeps the state of laboratory work in four collections of DemoData and moves it step by step.
// Orders create a specimen and its lines; the later actions change the lines' statuses, and the
// specimen's status follows: collectOrReceive sets both alike, while settleSpecimen derives it
// from the lines after results, confirmations and retests. moveSpecimen then writes the history
// step and copies the status into the main orders. The functions work through pointers to the
// stored records, so a change has to be followed by data.keep for that record. A request that is
// refused leaves the records as they were, because the checks run before the first change.
const char* kSpecimens = "sample_tubes";
const char* kLines = "analysis_lines";
const char* kOrders = "lab_orders";
// A laboratory visit has the same id as the visit it belongs to, so one visit id finds the visit,
// its laboratory visit and, through "visitId", its specimens.
const char* kLabVisits = "lab_visits";
const char* kAnalyses = "lab_analyzes";

// The statuses of specimens and their lines, in the order they are reached.
struct Status {
    // Compared as whole text, "$" included; moveSpecimen relies on that form when it builds
    // "$collected" from "collected".
    const char* id;
    const char* nameMn;
    const char* nameEn;
};
// The position in this table is the rank settleSpecimen compares, from 0 for "$ordered" to 7 for
// "$released". Moving or inserting a row therefore changes which line holds its specimen back.
// "$retested" (4) ranks above "$analyzed" (3), so a specimen with one line of each is "$analyzed".
// No action here sets "$released".
constexpr Status kStatuses[] = {
    {"$ordered", "захиалсан", "ordered"},           {"$collected", "сорьц авсан", "collected"},
    {"$received", "хүлээн авсан", "received"},       {"$analyzed", "хийсэн", "analyzed"},
    {"$retested", "дахин хийх", "retested"},          {"$confirmbegin", "баталгаажуулж эхэлсэн", "confirm begin"},
    {"$confirmed", "баталгаажсан", "confirmed"},      {"$released", "олгосон", "released"},
};

const Status* statusNamed(const std::string& id) {
    for (const Status& s : kStatuses)
        if (id == s.id) return &s;
    return nullptr;
}

// A status missing from the table still gives a record, but with its id alone; readers of the
// names need a fallback, as moveSpecimen has.
Json statusRecord(const std::string& id) {
    const Status* s = statusNamed(id);
    return s ? Json{{"id", s->id}, {"nameMn", s->nameMn}, {"nameEn", s->nameEn}} : Json{{"id", id}};
}

bool oneOf(const std::string& value, std::initializer_list<const char*> among) {
    return std::any_of(among.begin(), among.end(), [&](const char* s) { return value == s; });
}

std::string lineStatus(const Json& line) { return textAt(line, "status/id"); }

// The reference range of an analysis: its first range for everyone ("low-high"), or its text.
void putReference(Json& line, const Json& analysis) {
    // A missing type is treated as "DETAIL". Only "TEXT" takes the text; every other type goes
    // through the ranges below.
    const std::string kind = textAt(analysis, "referenceType");
    line["rtype"] = kind.empty() ? "DETAIL" : kind;
    if (kind == "TEXT") {
        line["referenceText"] = textAt(analysis, "referenceText");
        return;
    }
    // The first range with both bounds is taken, and one lacking either is passed over: with {low
    // 4} followed by {low 3.5, high 5.1} the line gets 3.5 and 5.1. When none has both, the line
    // has no "low" and "high", and flagOf leaves its results without a flag.
    for (const auto& range : analysis.value("refs", Json::array())) {
        if (!range.contains("low") || !range.contains("high")) continue;
        line["low"] = range["low"];
        line["high"] = range["high"];
        line["reference"] = textOf(range["low"]) + "-" + textOf(range["high"]);
        return;
    }
}

// The line of one analysis of a specimen, as stored: its own id is the specimen's and the
// analysis's, so that one analysis can be ordered in many specimens.
Json lineOf(const Json& analysis, const Json& specimen) {
    // Joined with a slash, specimen "S" and analysis "A" give "S/A". "analyzeId" and "specimenId"
    // are stored beside it because the actions look lines up by those two and never take the
    // joined id apart. The names, unit and range are copied from the analysis, so the line keeps
    // what it was ordered with.
    Json line{{"id", textAt(specimen, "id") + "/" + textAt(analysis, "id")},
              {"analyzeId", analysis["id"]},
              {"specimenId", specimen["id"]},
              {"code", analysis.value("loincCode", analysis.value("code", Json()))},
              {"typeId", analysis.value("typeId", Json())},
              {"type", textAt(analysis, "type/nameMn")},
              {"nameMn", analysis.value("nameMn", Json())},
              {"nameEn", analysis.value("nameEn", Json())},
              {"unit", textAt(analysis, "unit/name")},
              {"specimen", textAt(analysis, "sample/nameMn")},
              {"deviceName", textAt(analysis, "equipment/name")},
              {"barcode", specimen.value("barcode", Json())},
              {"status", statusRecord("$ordered")}};
    putReference(line, analysis);
    return line;
}

// A line as the replies give it: with its analysis's id as its own.
Json lineView(const Json& line) {
    // Works on a copy, so the stored line keeps its joined id and its "analyzeId". Clients thus
    // know a line only by its analysis's id, which is unique within a specimen but not across a
    // visit; that is why inputResults and changeLines ask for the specimen id too.
    Json view = line;
    view["id"] = line.value("analyzeId", line.value("id", Json()));
    view.erase("analyzeId");
    return view;
}

// The pointers lead to the stored lines themselves: a change made through them changes the record,
// and needs data.keep afterwards. An unknown specimen id gives an empty list, not an error.
std::vector<Json*> linesOf(DemoData& data, const std::string& specimenId) {
    std::vector<Json*> out;
    for (auto& line : data.collection(kLines))
        if (textAt(line, "specimenId") == specimenId) out.push_back(&line);
    return out;
}

// Takes a visit's id or a laboratory visit's, as the two are equal. The pointers lead to the
// stored specimens, as in linesOf.
std::vector<Json*> specimensOf(DemoData& data, const std::string& visitId) {
    std::vector<Json*> out;
    for (auto& specimen : data.collection(kSpecimens))
        if (textAt(specimen, "visitId") == visitId) out.push_back(&specimen);
    return out;
}

// The flag of a result against the line's range: "H" above, "L" below, "" within or unread.
std::string flagOf(const Json& line, const std::string& result) {
    // Lines with a text reference have no bounds and end here, as does an empty result.
    if (!line.contains("low") || !line.contains("high") || result.empty()) return {};
    char* end = nullptr;
    const double value = std::strtod(result.c_str(), &end);
    // strtod reads the number at the start and ignores what follows, so "5.2 high" counts as 5.2,
    // while "<5" or "negative" yields no number and no flag.
    if (end == result.c_str()) return {};
    // The bounds themselves are within the range: with 3.5 to 5.1, a result of 5.1 has no flag,
    // 5.2 gives "H" and 3.4 gives "L". Both bounds have to be JSON numbers, since get<double>()
    // throws on text.
    if (value > line["high"].get<double>()) return "H";
    if (value < line["low"].get<double>()) return "L";
    return {};
}

// An id without a practitioner record, the empty one included, still gives an object with that id,
// so history steps can be written when nobody is known.
Json practitionerOf(DemoData& data, const std::string& id) {
    const Json* found = data.find("practitioners", id);
    return found ? practitionerBrief(*found) : Json{{"id", id}};
}

// The specimen reaches the status: its history step, its lines that had not gone further, the
// main orders that name it, and who did it when.
void moveSpecimen(DemoData& data, Json& specimen, const std::string& status, const std::string& by) {
    // The lines are not touched here: collectOrReceive and settleSpecimen both call this after the
    // lines have been given their statuses.
    specimen["statusId"] = status;
    specimen["status"] = statusRecord(status);
    specimen["dateChanged"] = data.nowText();
    // The step's number is the count of steps before it plus one. orderLaboratory writes "-p1", so
    // the first move adds "-p2". Steps are only appended, which means that a specimen sent back
    // keeps its earlier ones.
    specimen["processes"].push_back(Json{{"id", textAt(specimen, "id") + "-p" + std::to_string(specimen["processes"].size() + 1)},
                                         {"dateCreated", data.nowText()},
                                         {"specimenId", specimen["id"]},
                                         {"type", status},
                                         {"userId", by},
                                         {"note", ""},
                                         {"practitioner", practitionerOf(data, by)}});
    // Builds the field names from the step: "$collected" fills "collectedUserId" and
    // "collectedDate". The other statuses, such as "$received", leave their user and time only in
    // the history. patientMatrix reads the "confirmedDate" written here.
    for (const char* step : {"collected", "analyzed", "confirmed"})
        if (status == std::string("$") + step) {
            specimen[std::string(step) + "UserId"] = by;
            specimen[std::string(step) + "Date"] = data.nowText();
        }
    data.keep(kSpecimens, specimen);
    const Json named = statusRecord(status);
    // Each main order carries its own copy of the specimen's status, for which orderLaboratory
    // chose the form. Without this loop the orders would go on showing the status they were
    // created with.
    for (auto& order : data.collection(kOrders)) {
        if (textAt(order, "specimen/id") != textAt(specimen, "id")) continue;
        order["specimen"]["status"] = Json{{"nameEn", named.value("nameEn", status)}, {"nameMn", named.value("nameMn", status)}};
        data.keep(kOrders, order);
    }
    if (Json* labVisit = data.find(kLabVisits, textAt(specimen, "visitId"))) {
        (*labVisit)["dateChanged"] = data.nowText();
        data.keep(kLabVisits, *labVisit);
    }
}

// Stores the whole line, so fields set just before the call are kept with it. The specimen is left
// alone; the caller settles or moves it once all its lines are done.
void setLineStatus(DemoData& data, Json& line, const std::string& status) {
    line["status"] = statusRecord(status);
    data.keep(kLines, line);
}

// The specimen's status after its lines moved: the least advanced of them.
void settleSpecimen(DemoData& data, Json& specimen, const std::string& by) {
    const std::vector<Json*> lines = linesOf(data, textAt(specimen, "id"));
    // A specimen without lines has nothing to derive a status from and keeps the one it has.
    if (lines.empty()) return;
    // An id missing from the table ranks after all the others, so it decides the specimen's status
    // only when every line has such an id.
    auto rank = [](const std::string& id) {
        for (std::size_t i = 0; i < std::size(kStatuses); ++i)
            if (id == kStatuses[i].id) return i;
        return std::size(kStatuses);
    };
    // Takes the lowest rank: lines at "$confirmed" (6) and "$analyzed" (3) make the specimen
    // "$analyzed". It can also go back, as when one line of a confirmed specimen is sent to
    // "$retested" (4).
    std::string least = lineStatus(*lines.front());
    for (const Json* line : lines)
        if (rank(lineStatus(*line)) < rank(least)) least = lineStatus(*line);
    // An unchanged status adds no history step. Entering the first of two results leaves the
    // specimen at "$received", and only the second one moves it to "$analyzed".
    if (least != textAt(specimen, "statusId")) moveSpecimen(data, specimen, least, by);
}

// ---- Orders

// "POST /laboratory/main_order/many-input": the services of the body ordered for its visit.
DemoReply orderFromLaboratory(DemoCall& c) {
    Json* visit = c.data.find("visits", textOf(c.field("visitId")));
    if (!visit) return errorReply(400, "No visit " + textOf(c.field("visitId")));
    const Json services = c.field("services");
    // All services are looked up before one is charged or ordered, so an unknown id at the end of
    // the list cannot leave the visit half ordered. A service listed twice is charged twice and
    // gets two specimens.
    std::vector<const Json*> ordered;
    for (const auto& entry : services.is_array() ? services : Json::array()) {
        const Json* service = c.data.find("services", textAt(entry, "serviceId"));
        if (!service || !isLaboratory(*service)) return errorReply(400, "No laboratory service " + textAt(entry, "serviceId"));
        ordered.push_back(service);
    }
    if (ordered.empty()) return errorReply(400, "Required: \"services\"");
    // The practitioner named in the body goes before the signed-in user, who is used only when the
    // body names none.
    std::string by = textOf(c.field("practitionerId"));
    if (by.empty()) by = c.practitionerId();
    for (const Json* service : ordered) {
        // A service without a price is charged as 0.0.
        chargeVisit(c.data, *visit, textAt(*service, "name"), service->value("price", 0.0), 1);
        orderLaboratory(c.data, *visit, *service, by);
    }
    return jsonReply(Json::object());
}

// "POST /laboratory/specimen/new-laborder": the barcodes of the main orders that lack one (every
// order here has its specimen's); answers the orders.
DemoReply labelOrders(DemoCall& c) {
    // Reads only: the barcode was put on the order when orderLaboratory created it. One unknown id
    // refuses the whole list, and no ids give an empty array.
    Json out = Json::array();
    const Json ids = c.field("ids");
    for (const auto& id : ids.is_array() ? ids : Json::array()) {
        const Json* order = c.data.find(kOrders, textOf(id));
        if (!order) return errorReply(400, "No order " + textOf(id));
        out.push_back(*order);
    }
    return jsonReply(out);
}

// ---- Specimens

// "POST /laboratory/specimen/collect-receive-multiple": the specimens collected, or received in
// the laboratory (one taken there needs no collection first); one gone further is refused.
DemoReply collectOrReceive(DemoCall& c) {
    const std::string type = textOf(c.field("type"));
    if (!oneOf(type, {"$collected", "$received"})) return errorReply(400, "\"type\" is \"$collected\" or \"$received\"");
    // The specimens are gathered and checked here and moved in a second loop, so one that is too
    // far along refuses the request before another has changed.
    std::vector<Json*> specimens;
    const Json ids = c.field("specimenIds");
    for (const auto& id : ids.is_array() ? ids : Json::array()) {
        Json* specimen = c.data.find(kSpecimens, textOf(id));
        if (!specimen) return errorReply(400, "No specimen " + textOf(id));
        const std::string now = textAt(*specimen, "statusId");
        const bool fits = type == "$collected" ? now == "$ordered" : oneOf(now, {"$ordered", "$collected"});
        if (!fits) return errorReply(400, "The specimen " + textAt(*specimen, "barcode") + " is " + statusRecord(now).value("nameEn", now) + " already");
        specimens.push_back(specimen);
    }
    for (Json* specimen : specimens) {
        // The lines go first and take the same status as the specimen, which keeps the specimen
        // equal to its least advanced line, as settleSpecimen expects to find it later.
        for (Json* line : linesOf(c.data, textAt(*specimen, "id"))) setLineStatus(c.data, *line, type);
        moveSpecimen(c.data, *specimen, type, c.practitionerId());
    }
    return jsonReply(Json{{"message", "OK"}});
}

// "POST /laboratory/specimen/input-result": the results of the specimen's lines that take one
// (received, analysed or sent back), flagged against their ranges; the others are left as they are.
DemoReply inputResults(DemoCall& c) {
    Json* specimen = c.data.find(kSpecimens, textOf(c.field("specimenId")));
    if (!specimen) return errorReply(400, "No specimen " + textOf(c.field("specimenId")));
    const Json results = c.field("results");
    bool entered = false;
    for (const auto& result : results.is_array() ? results : Json::array()) {
        const std::string value = textAt(result, "result");
        // An empty value is skipped, so a result that was entered can be replaced but not cleared.
        if (value.empty()) continue;
        for (Json* line : linesOf(c.data, textAt(*specimen, "id"))) {
            if (textAt(*line, "analyzeId") != textAt(result, "id")) continue;
            // A line being confirmed or already confirmed takes no new result until retestResults
            // sends it back. Lines not yet received are passed over as well.
            if (!oneOf(lineStatus(*line), {"$received", "$analyzed", "$retested"})) continue;
            (*line)["result"] = value;
            (*line)["flag"] = flagOf(*line, value);
            (*line)["performedTechnicianId"] = c.practitionerId();
            (*line)["performedDate"] = c.data.nowText();
            // Has to come after the four fields above, because this call is what stores them. It
            // also brings a retested line back to "$analyzed", from where it can be confirmed
            // again.
            setLineStatus(c.data, *line, "$analyzed");
            entered = true;
        }
    }
    // Reached without a change to any record, since every change above sets the flag.
    if (!entered) return errorReply(400, "No line of the specimen takes a result");
    // Called once, after all the results, so that the specimen moves at most one step for the
    // request.
    settleSpecimen(c.data, *specimen, c.practitionerId());
    return jsonReply(Json{{"message", "OK"}});
}

// "POST /laboratory/specimen/confirm-result" and ".../retest-result": the chosen lines (analysis
// and specimen ids side by side) move to the status; confirming needs a result.
DemoReply changeLines(DemoCall& c, const std::string& status) {
    const Json analyses = c.field("analyzeIds"), specimens = c.field("specimenIds");
    if (!analyses.is_array() || analyses.empty()) return errorReply(400, "No analysis is chosen");
    // The two lists are read in pairs by position, so a specimen with two chosen lines has its id
    // in the list twice: analyses [A, B] go with specimens [S, S].
    if (!specimens.is_array() || specimens.size() != analyses.size()) return errorReply(400, "Every analysis needs its specimen");
    std::vector<Json*> lines;
    for (std::size_t i = 0; i < analyses.size(); ++i) {
        Json* found = nullptr;
        for (Json* line : linesOf(c.data, textOf(specimens[i])))
            if (textAt(*line, "analyzeId") == textOf(analyses[i])) found = line;
        if (!found) return errorReply(400, "No analysis " + textOf(analyses[i]) + " in the specimen " + textOf(specimens[i]));
        // The check applies to confirming only. A "$retested" line is refused here although it may
        // still hold its old result, until inputResults gives it a new one. Lines already
        // "$confirmed" pass, so repeating a confirmation is no error.
        if (status != "$retested" && !oneOf(lineStatus(*found), {"$analyzed", "$confirmbegin", "$confirmed"}))
            return errorReply(400, textAt(*found, "nameMn") + " has no result to confirm");
        lines.push_back(found);
    }
    // Each specimen is settled once, after all its lines have moved. Settling after every line
    // could record a step in between: with lines at "$analyzed" and "$confirmbegin" both going to
    // "$confirmed", the first move alone would put the specimen at "$confirmbegin".
    std::set<std::string> touched;
    for (Json* line : lines) {
        setLineStatus(c.data, *line, status);
        touched.insert(textAt(*line, "specimenId"));
    }
    for (const std::string& id : touched)
        if (Json* specimen = c.data.find(kSpecimens, id)) settleSpecimen(c.data, *specimen, c.practitionerId());
    return jsonReply(Json{{"message", "OK"}});
}

// ---- Reads

// "GET /laboratory/specimen/detail/{specimenId}": the specimen's lines.
DemoReply specimenLines(DemoCall& c) {
    // An unknown specimen answers an empty page with status 200. All lines are sent at once, which
    // is why the page is 0 of 1 and both counts are the same.
    Json rows = Json::array();
    for (Json* line : linesOf(c.data, c.param("specimenId"))) rows.push_back(lineView(*line));
    return jsonReply(Json{{"data", rows}, {"page", 0}, {"count", rows.size()}, {"totalCount", rows.size()}, {"totalPage", 1}});
}

// An empty set of types lets every line through. The rows are the copies made by lineView, so
// callers may change or filter them freely.
Json visitLines(DemoData& data, const std::string& visitId, const std::set<std::string>& types = {}) {
    Json rows = Json::array();
    for (Json* specimen : specimensOf(data, visitId))
        for (Json* line : linesOf(data, textAt(*specimen, "id")))
            if (types.empty() || types.count(textAt(*line, "typeId"))) rows.push_back(lineView(*line));
    return rows;
}

// "GET /laboratory/visits/analyzes/{id}": the lines of the laboratory visit's specimens.
DemoReply visitAnalyses(DemoCall& c) {
    const Json rows = visitLines(c.data, c.param("id"));
    return jsonReply(Json{{"data", rows}, {"page", 0}, {"count", rows.size()}, {"totalCount", rows.size()}, {"totalPage", 1}});
}

// "GET /laboratory/visits/analyze-parameters/{visitId}/{lineId}": an analysis line's parameter
// lines; here each analysis is its own one parameter.
DemoReply lineParameters(DemoCall& c) {
    Json rows = Json::array();
    // The line is matched by its analysis's id, because visitLines has already replaced the stored
    // id. An analysis ordered in two specimens of the visit gives two rows.
    for (const Json& line : visitLines(c.data, c.param("visitId")))
        if (textAt(line, "id") == c.param("lineId")) rows.push_back(line);
    return jsonReply(Json{{"data", rows}, {"page", 0}, {"count", rows.size()}, {"totalCount", rows.size()}, {"totalPage", 1}});
}

// "POST /laboratory/visits/analyses_types": the lines of the period's laboratory visits, of the
// chosen types unless every type is asked for.
DemoReply periodLines(DemoCall& c) {
    // The first ten characters are the date part of a "YYYY-MM-DD" text, which sorts as text in
    // the order of the days. Cutting off the time makes the last day count in full.
    const std::string from = textOf(c.field("startDate")).substr(0, 10), to = textOf(c.field("endDate")).substr(0, 10);
    std::set<std::string> types;
    // Only the JSON value true asks for every type; an absent key or the text "true" leads to the
    // chosen ids being read.
    if (!c.field("allType").is_boolean() || !c.field("allType").get<bool>())
        for (const auto& id : c.field("typeIds").is_array() ? c.field("typeIds") : Json::array()) types.insert(textOf(id));
    Json out = Json::array();
    for (const auto& labVisit : c.data.collection(kLabVisits)) {
        const std::string day = textAt(labVisit, "dateCreated").substr(0, 10);
        // Both ends belong to the period, and an empty one leaves that side open.
        if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
        Json rows = visitLines(c.data, textAt(labVisit, "id"), types);
        // Laboratory visits without a matching line are left out of the answer.
        if (!rows.empty()) out.push_back(Json{{"visitId", labVisit["id"]}, {"data", rows}});
    }
    return jsonReply(out);
}

// A visit's results as the result view reads them: the visit, and each specimen with its lines
// (only those of `ids` when given).
Json visitResult(DemoData& data, const std::string& visitId, const std::set<std::string>& ids = {}) {
    const Json* visit = data.find("visits", visitId);
    Json specimens = Json::array();
    for (Json* specimen : specimensOf(data, visitId)) {
        Json detail = Json::array();
        for (Json* line : linesOf(data, textAt(*specimen, "id"))) {
            if (!ids.empty() && !ids.count(textAt(*line, "analyzeId"))) continue;
            // putReference gives a line either a numeric "reference" or a "referenceText", and the
            // reply shows whichever there is under one key. A line without a result yet is listed
            // with null.
            detail.push_back(Json{{"nameMn", line->value("nameMn", Json())}, {"nameEn", line->value("nameEn", Json())},
                                  {"reference", line->value("reference", line->value("referenceText", Json()))},
                                  {"result", line->value("result", Json())}, {"unit", line->value("unit", Json())},
                                  {"flag", line->value("flag", Json())}});
        }
        // With chosen ids, a specimen holding none of them is dropped; without ids it is shown
        // even when it has no lines.
        if (!ids.empty() && detail.empty()) continue;
        // A copy, so that "detail" goes into the reply and not into the stored specimen.
        Json shown = *specimen;
        shown["detail"] = detail;
        specimens.push_back(shown);
    }
    // An unknown visit still answers, with the id alone and whatever specimens carry it.
    Json head{{"id", visitId}};
    if (visit)
        for (const char* key : {"saleOrderName", "dateCreated", "specialityId", "patientId"})
            if (visit->contains(key)) head[key] = (*visit)[key];
    return Json{{"visit", head}, {"specimens", specimens}};
}

// "GET /laboratory/visits/get-matrix/{patientId}": the patient's confirmed results.
DemoReply patientMatrix(DemoCall& c) {
    Json rows = Json::array();
    for (const auto& specimen : c.data.collection(kSpecimens)) {
        if (textAt(specimen, "patientId") != c.param("id")) continue;
        for (Json* line : linesOf(c.data, textAt(specimen, "id"))) {
            // The line's own status decides, not the specimen's, so one confirmed line shows while
            // its neighbours are still waiting. Lines at "$confirmbegin" are not shown.
            if (lineStatus(*line) != "$confirmed") continue;
            Json row = lineView(*line);
            // "confirmedDate" is written when the whole specimen reaches "$confirmed". With one
            // line of two confirmed for the first time it is still absent, and the row shows the
            // specimen's last change instead.
            row["confirmedDate"] = specimen.value("confirmedDate", specimen.value("dateChanged", Json()));
            rows.push_back(row);
        }
    }
    return jsonReply(Json{{"data", rows}, {"page", 0}, {"count", rows.size()}, {"totalCount", rows.size()}, {"totalPage", 1}});
}

} // namespace

bool isLaboratory(const Json& service) { return textAt(service, "baseType") == "LABORATORY"; }

// Creates the specimen, its lines and the main order anew on every call, and the laboratory visit
// only if there is none. Charging is left to the caller, as orderFromLaboratory does it, and so is
// checking that the service is a laboratory one.
void orderLaboratory(DemoData& data, Json& visit, const Json& service, const std::string& practitionerId) {
    const Json* patient = data.find("patients", textAt(visit, "patientId"));
    const long long number = nextRecordNumber(data, kSpecimens);
    const long long barcode = data.nextNumber("lab:barcode", 26100000 + static_cast<long long>(data.collection(kSpecimens).size()));
    // Any of these four may be missing. The specimen then goes without that part, while the order
    // below gets an empty name for the type, sample or tube.
    const Json* type = data.find("lab_types", textAt(service, "labTypeId"));
    const Json* sample = data.find("lab_samples", textAt(service, "sampleId"));
    const Json* tube = data.find("lab_tubes", textAt(service, "tubeId"));
    const Json* equipment = data.find("lab_equipments", textAt(service, "equipmentId"));
    const std::string now = data.nowText();
    Json specimen{{"id", numbered("spc-", number, 3)},
                  {"dateCreated", now},
                  {"dateChanged", now},
                  {"barcode", std::to_string(barcode)},
                  {"visitId", visit["id"]},
                  {"patientId", visit["patientId"]},
                  {"statusId", "$ordered"},
                  {"priority", "R"},
                  {"typeId", textAt(service, "labTypeId")},
                  {"mainType", "GENERAL"},
                  {"urgent", false},
                  {"visit", Json{{"id", visit["id"]}, {"saleOrderName", visit.value("saleOrderName", Json())}}},
                  {"status", statusRecord("$ordered")},
                  {"department", Json{{"id", "dep-lab"}, {"name", "Лаборатори"}}}};
    // The first history step is written directly, as there is no earlier status to move from;
    // moveSpecimen counts on from it.
    specimen["processes"] = Json::array({Json{{"id", textAt(specimen, "id") + "-p1"},
                                              {"dateCreated", now},
                                              {"specimenId", specimen["id"]},
                                              {"type", "$ordered"},
                                              {"userId", practitionerId},
                                              {"note", ""},
                                              {"practitioner", practitionerOf(data, practitionerId)}}});
    if (patient) {
        Json brief = patientBrief(*patient);
        brief.erase("nameSm");
        specimen["patient"] = brief;
    }
    if (type) specimen["type"] = Json{{"id", (*type)["id"]}, {"nameMn", (*type)["nameMn"]}, {"nameEn", (*type)["nameEn"]}};
    if (sample) specimen["sample"] = Json{{"id", (*sample)["id"]}, {"nameMn", (*sample)["nameMn"]}, {"nameEn", (*sample)["nameEn"]}};
    if (tube) specimen["tube"] = Json{{"id", (*tube)["id"]}, {"name", (*tube)["name"]}};
    if (equipment) specimen["equipment"] = Json{{"id", (*equipment)["id"]}, {"name", (*equipment)["name"]}};
    data.add(kSpecimens, specimen);
    // Ids without an analysis record are skipped silently. If none is found the specimen has no
    // lines, so inputResults refuses it and its status moves only by collection and reception.
    for (const auto& analysisId : service.value("labAnalyzeIds", Json::array()))
        if (const Json* analysis = data.find(kAnalyses, textOf(analysisId))) data.add(kLines, lineOf(*analysis, specimen));

    // "specimen/id" is the link moveSpecimen searches by, and the status beside it is the copy it
    // keeps up to date. The barcode is the specimen's own.
    Json order{{"id", numbered("lmo-", nextRecordNumber(data, kOrders), 3)},
               {"visitId", visit["id"]},
               {"patientId", visit["patientId"]},
               {"patient", Json{{"id", visit["patientId"]}, {"fullName", textAt(visit, "patient/fullName")}, {"code", textAt(visit, "patient/code")}}},
               {"service", Json{{"id", service["id"]}, {"name", service["name"]}, {"nameMn", service["name"]},
                                {"type", Json{{"nameMn", type ? textAt(*type, "nameMn") : std::string()}}},
                                {"sample", Json{{"nameMn", sample ? textAt(*sample, "nameMn") : std::string()}}},
                                {"tube", Json{{"name", tube ? textAt(*tube, "name") : std::string()}}}}},
               {"creatorUserId", practitionerId},
               {"priority", "R"},
               {"urgent", false},
               {"dateCreated", now},
               {"barcode", specimen["barcode"]},
               {"specimen", Json{{"id", specimen["id"]}, {"status", Json{{"nameEn", "ordered"}, {"nameMn", "захиалсан"}}}}}};
    data.add(kOrders, order);

    // Several services of one visit share a laboratory visit, so only the first order adds it. Its
    // "statusId" is read from the visit's payment status at that moment.
    if (!data.find(kLabVisits, textAt(visit, "id"))) {
        const Json* creator = data.find("practitioners", practitionerId);
        data.add(kLabVisits, Json{{"id", visit["id"]},
                                  {"visitId", visit["id"]},
                                  {"patientId", visit["patientId"]},
                                  {"patient", specimen.value("patient", Json())},
                                  {"statusId", textAt(visit, "paymentStatus") == "paid" ? "paid" : "pending"},
                                  {"creatorUserId", practitionerId},
                                  {"creatorUser", creator ? practitionerBrief(*creator) : Json()},
                                  {"dateCreated", now},
                                  {"dateChanged", now},
                                  {"visit", specimen["visit"]}});
    }
}

// The keys are the action names that routes.json refers to, so renaming one here means renaming it
// there.
void addLabActions(DemoActions& actions) {
    actions["orderLaboratory"] = orderFromLaboratory;
    actions["labelOrders"] = labelOrders;
    actions["collectOrReceive"] = collectOrReceive;
    actions["inputResults"] = inputResults;
    // The status is checked here because changeLines writes the one it is given without looking it
    // up.
    actions["confirmResults"] = [](DemoCall& c) {
        const std::string status = textOf(c.field("statusId"));
        if (!oneOf(status, {"$confirmbegin", "$confirmed"})) return errorReply(400, "\"statusId\" is \"$confirmbegin\" or \"$confirmed\"");
        return changeLines(c, status);
    };
    actions["retestResults"] = [](DemoCall& c) { return changeLines(c, "$retested"); };
    actions["specimenLines"] = specimenLines;
    actions["visitAnalyses"] = visitAnalyses;
    actions["lineParameters"] = lineParameters;
    actions["periodLines"] = periodLines;
    actions["visitResult"] = [](DemoCall& c) { return jsonReply(visitResult(c.data, c.param("id"))); };
    // Missing or empty "ids" leave the set empty, which visitResult takes as no choice, and the
    // full results are answered.
    actions["visitResultOf"] = [](DemoCall& c) {
        std::set<std::string> ids;
        for (const auto& id : c.field("ids").is_array() ? c.field("ids") : Json::array()) ids.insert(textOf(id));
        return jsonReply(visitResult(c.data, textOf(c.field("visitId")), ids));
    };
    actions["patientMatrix"] = patientMatrix;
}

} // namespace his::demo
