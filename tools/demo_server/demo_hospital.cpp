#include "demo_hospital.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "demo_search.h"
#include "demo_store.h"

namespace his::demo {
namespace {

std::string base64Url(const std::string& s) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = -6;
    for (unsigned char c : s) {
        value = (value << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out += table[(value >> bits) & 0x3F];
            bits -= 6;
        }
    }
    if (bits > -6) out += table[((value << 8) >> (bits + 8)) & 0x3F];
    return out;
}

std::string fromBase64Url(const std::string& s) {
    std::string out;
    unsigned value = 0;
    int bits = -8;
    for (char c : s) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '-' || c == '+') d = 62;
        else if (c == '_' || c == '/') d = 63;
        else break;
        value = (value << 6) + unsigned(d);
        bits += 6;
        if (bits >= 0) {
            out += char((value >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

int digit(const std::string& s, std::size_t at) { return at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) ? s[at] - '0' : -1; }

// The value at a slash path of an object; null when any step is missing.
const Json* pathIn(const Json& value, const std::string& path) {
    const Json* at = &value;
    for (const std::string& part : split(path, '/')) {
        if (!at->is_object()) return nullptr;
        const auto it = at->find(part);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

// A route's "{key}" in a JSON pointer replaced by the escaped path parameter.
std::string filledPointer(std::string pointer, const std::map<std::string, std::string>& params) {
    for (const auto& [key, value] : params) {
        std::string escaped;
        for (char c : value) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        for (std::size_t at = pointer.find("{" + key + "}"); at != std::string::npos;
             at = pointer.find("{" + key + "}", at + escaped.size()))
            pointer.replace(at, key.size() + 2, escaped);
    }
    return pointer;
}

} // namespace

std::string DemoCall::param(const std::string& key) const {
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

Json DemoCall::field(const std::string& key) const {
    if (!body.is_object()) return Json();
    const auto it = body.find(key);
    return it == body.end() ? Json() : *it;
}

std::string DemoCall::practitionerId() const {
    if (!user || !user->contains("claims")) return {};
    return textOf((*user)["claims"].value("practitionerId", Json()));
}

DemoReply jsonReply(const Json& value, int status) { return {status, value.dump(), ""}; }

DemoReply errorReply(int status, const std::string& message) { return {status, Json{{"message", message}}.dump(), ""}; }

bool pathRefused(const std::string& path) {
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return true;
    const std::string low = lowered(path);
    return low.find("%2e") != std::string::npos || low.find("%2f") != std::string::npos ||
           low.find("%5c") != std::string::npos || low.find("%00") != std::string::npos;
}

std::vector<std::string> missingKeys(const Json& body, const Json& required) {
    std::vector<std::string> missing;
    if (!required.is_array()) return missing;
    for (const auto& key : required) {
        const std::string path = textOf(key);
        const Json* value = body.is_object() ? pathIn(body, path) : nullptr;
        if (!value || value->is_null() || (value->is_string() && value->get<std::string>().empty()) ||
            (value->is_array() && value->empty()))
            missing.push_back(path);
    }
    return missing;
}

DemoHospital::DemoHospital() {
    addBaseActions();
    addClinicActions(actions_);
    addLabActions(actions_);
    addBillingActions(actions_);
    addMessagingActions(actions_);
    addPharmacyActions(actions_);
}

DemoHospital::~DemoHospital() = default;

std::string DemoHospital::replyText(const Json& value) const {
    std::string text = value.dump();
    static const std::string mark = "{{origin}}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + origin_.size()))
        text.replace(at, mark.size(), origin_);
    return text;
}

bool DemoHospital::open(const Options& options, std::string* error) {
    if (!data_.loadSeed(options.seed, error)) return false;
    const Json* routes = data_.file("routes");
    if (!routes || !routes->is_array()) {
        if (error) *error = "No routes.json (a list of routes) in " + options.seed;
        return false;
    }
    for (const auto& spec : *routes) {
        Route r;
        r.method = spec.value("method", "GET");
        r.segments = split(spec.value("path", ""), '/');
        r.spec = spec;
        r.text = r.method + " " + spec.value("path", "");
        const std::string action = spec.value("action", "reply");
        if (!actions_.count(action)) {
            if (error) *error = "routes.json: unknown action \"" + action + "\" of " + r.text;
            return false;
        }
        // The first of two equal routes answers every request: the second would be dead data.
        for (const Route& earlier : routes_)
            if (earlier.text == r.text) {
                if (error) *error = "routes.json: " + r.text + " is listed twice";
                return false;
            }
        routes_.push_back(std::move(r));
    }
    store_ = DemoStore::open(options.store, error);
    if (!store_) return false;
    if (options.reset && !store_->reset(error)) return false;
    data_.attach(*store_);
    return true;
}

std::string DemoHospital::storePath() const { return store_ ? store_->path() : std::string(); }

std::vector<std::pair<std::string, std::string>> DemoHospital::demoUsers() const {
    std::vector<std::pair<std::string, std::string>> out;
    const Json* session = data_.file("session");
    if (!session) return out;
    for (const auto& user : session->value("users", Json::array()))
        out.emplace_back(user.value("username", ""), user.value("password", ""));
    return out;
}

Json DemoHospital::file(const std::string& name) const {
    const Json* found = data_.file(name);
    return found ? *found : Json();
}

DemoReply DemoHospital::handleErpWeb(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (pathRefused(path)) return errorReply(400, "Refused path");
    return erpWebReply(data_, path);
}

DemoReply DemoHospital::handle(const DemoRequest& request) {
    std::lock_guard lock(mutex_);
    if (pathRefused(request.path)) return errorReply(400, "Refused path");
    const auto segments = split(request.path, '/');
    for (const Route& route : routes_) {
        if (route.method != request.method) continue;
        std::map<std::string, std::string> params;
        bool fits = true;
        std::size_t i = 0;
        for (; i < route.segments.size(); ++i) {
            const std::string& want = route.segments[i];
            if (want == "*") {
                i = segments.size();
                break;
            }
            if (i >= segments.size()) {
                fits = false;
                break;
            }
            if (want.size() > 2 && want.front() == '{' && want.back() == '}') params[want.substr(1, want.size() - 2)] = segments[i];
            else if (want != segments[i]) {
                fits = false;
                break;
            }
        }
        if (!fits || (i != segments.size() && route.segments.back() != "*")) continue;
        Json body;
        if (!request.body.empty()) body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded()) body = Json();
        DemoReply reply = answer(route, params, request, body);
        reply.route = route.text;
        return reply;
    }
    return errorReply(404, "The demo server has no route for " + request.method + " " + request.path);
}

DemoReply DemoHospital::answer(const Route& route, const std::map<std::string, std::string>& params,
                               const DemoRequest& request, const Json& body) {
    const std::vector<std::string> missing = missingKeys(body, route.spec.value("required", Json::array()));
    if (!missing.empty()) {
        std::string names;
        for (const std::string& key : missing) names += (names.empty() ? "\"" : ", \"") + key + "\"";
        return errorReply(400, "Required: " + names);
    }
    DemoCall call{data_, route.spec, params, request, body, userOf(request.authorization)};
    // One request's writes reach the store together.
    const bool grouped = store_->begin();
    DemoReply reply;
    try {
        reply = actions_.at(route.spec.value("action", "reply"))(call);
    } catch (const Json::exception& e) {
        // A value of another type than the record's (a text where a number belongs).
        reply = errorReply(400, std::string("The request does not read: ") + e.what());
    }
    const bool committed = !grouped || store_->commit();
    if (data_.takeStoreFailure() || !committed) return errorReply(500, "The sample hospital could not keep the change");
    return reply;
}

// The signed-in user's entry of session.json, found by the token's subject.
const Json* DemoHospital::userOf(const std::string& authorization) const {
    std::string subject;
    const auto dot = authorization.find('.');
    const auto second = dot == std::string::npos ? dot : authorization.find('.', dot + 1);
    if (second != std::string::npos) {
        const Json claims = Json::parse(fromBase64Url(authorization.substr(dot + 1, second - dot - 1)), nullptr, false);
        if (claims.is_object()) subject = textOf(claims.value("sub", Json()));
    }
    const Json* session = data_.file("session");
    if (subject.empty() || !session || !session->contains("users")) return nullptr;
    for (const auto& user : (*session)["users"])
        if (user.contains("claims") && textOf(user["claims"].value("sub", Json())) == subject) return &user;
    return nullptr;
}

Json DemoHospital::login(const Json& body, int& status) {
    const std::string name = body.is_object() ? textOf(body.value("username", Json())) : "";
    const std::string password = body.is_object() ? textOf(body.value("password", Json())) : "";
    const Json* session = data_.file("session");
    for (const auto& user : session ? session->value("users", Json::array()) : Json::array()) {
        if (user.value("username", "") != name || user.value("password", "") != password) continue;
        const long long t = data_.now();
        Json claims = user.value("claims", Json::object());
        claims["exp"] = t + 12 * 3600;
        claims["iat"] = t;
        const std::string token =
            base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(claims.dump()) + ".demo";
        return Json{{"access_token", token}, {"refresh_token", "demo-refresh-" + name},
                    {"expires_in", 43200}, {"refresh_expires_in", 86400}};
    }
    status = 401;
    return Json{{"message", "Нэвтрэх нэр эсвэл нууц үг буруу байна."}};
}

// Birth date, age and gender read from a register number: two letters, then YYMMDD (months from
// 21 for births from 2000), a serial digit and a gender digit (odd for men).
Json DemoHospital::registerNumber(const Json& body) const {
    const std::string number = body.is_object() ? textOf(body.value("registerNumber", Json())) : "";
    std::string digits;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() != 8) return Json::object();
    int year = digit(digits, 0) * 10 + digit(digits, 1);
    int month = digit(digits, 2) * 10 + digit(digits, 3);
    const int day = digit(digits, 4) * 10 + digit(digits, 5);
    if (month > 20) {
        month -= 20;
        year += 2000;
    } else {
        year += 1900;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return Json::object();
    const std::string today = data_.today();
    const int thisYear = std::stoi(today.substr(0, 4));
    const int thisMonthDay = std::stoi(today.substr(5, 2)) * 100 + std::stoi(today.substr(8, 2));
    const int age = thisYear - year - (month * 100 + day > thisMonthDay ? 1 : 0);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return Json{{"age", age}, {"birthDate", date}, {"gender", digit(digits, 7) % 2 ? "MALE" : "FEMALE"}};
}

// The ERP relay: the body names a model ("model", or "params"."model"); its records are the list
// "erp/<model>". A method an action is named after ("erp <model> <method>") does what that action
// does; one the route's "answers" name ("<model> <method>") answers that; a "read" answers the
// records whose ids its first argument names (one id or a list); any other method a search page of
// all of them.
DemoReply DemoHospital::erpCall(DemoCall& c) {
    std::string model = textOf(c.field("model"));
    const Json params = c.field("params");
    if (model.empty() && params.is_object()) model = textOf(params.value("model", Json()));
    const std::string method = textOf(c.field("method"));
    if (const auto own = actions_.find("erp " + model + " " + method); own != actions_.end()) return own->second(c);
    const Json answers = c.spec.value("answers", Json::object());
    if (answers.is_object() && answers.contains(model + " " + method)) return jsonReply(answers[model + " " + method]);
    const Json& records = data_.collection("erp/" + model);
    if (method == "read") {
        Json ids = params.is_array() && !params.empty() ? params[0] : Json();
        if (!ids.is_array()) ids = Json::array({ids});
        Json found = Json::array();
        for (const auto& record : records)
            for (const auto& id : ids)
                if (record.is_object() && textOf(record.value("id", Json())) == textOf(id)) found.push_back(record);
        return jsonReply(found);
    }
    // The models the route names under "searched" answer a web_search_read with the page its
    // domain asks for; the others with all their records.
    const Json searched = c.spec.value("searched", Json::array());
    if (method == "web_search_read" && searched.is_array() && std::find(searched.begin(), searched.end(), Json(model)) != searched.end()) {
        // The models under "newestFirst" answer in the ERP's own order for them: the highest id first.
        const Json newest = c.spec.value("newestFirst", Json::array());
        if (newest.is_array() && std::find(newest.begin(), newest.end(), Json(model)) != newest.end()) {
            Json sorted = records;
            const auto idOf = [](const Json& r) { return r.is_object() ? r.value("id", Json(0)) : Json(0); };
            std::stable_sort(sorted.begin(), sorted.end(), [&](const Json& a, const Json& b) {
                const Json x = idOf(a), y = idOf(b);
                if (x.is_number() && y.is_number()) return x.get<double>() > y.get<double>();
                return textOf(x) > textOf(y);
            });
            return jsonReply(erpSearchPage(sorted, params));
        }
        return jsonReply(erpSearchPage(records, params));
    }
    return jsonReply(Json{{"records", records}, {"length", records.size()}});
}

// {"nurseId": {"collection": "practitioners", "as": "nurse"}}: the referenced record joined in;
// a target's own "join" is applied to the joined copy.
static void joinReferences(DemoData& data, const Json& joins, Json& record) {
    if (!joins.is_object()) return;
    for (const auto& [key, target] : joins.items())
        if (record.contains(key))
            if (const Json* joined = data.find(target.value("collection", ""), textOf(record[key]))) {
                Json copy = *joined;
                joinReferences(data, target.value("join", Json::object()), copy);
                record[target.value("as", key)] = std::move(copy);
            }
}

// {"numbers": ["bloodDonorId", ...]}: keys the server keeps as integers, however they were sent
// (a number's text arrives from fields the client holds as text).
static void storeAsNumbers(const Json& spec, Json& record) {
    for (const auto& key : spec.value("numbers", Json::array())) {
        const std::string name = key.get<std::string>();
        if (!record.contains(name) || !record[name].is_string()) continue;
        const std::string text = record[name].get<std::string>();
        if (!text.empty() && text.size() < 19 && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            record[name] = std::stoll(text);
    }
}

void DemoHospital::addBaseActions() {
    DemoActions& a = actions_;
    a["reply"] = [this](DemoCall& c) {
        return DemoReply{c.spec.value("status", 200), replyText(c.spec.value("reply", Json::object())), ""};
    };
    a["now"] = [](DemoCall& c) { return jsonReply(Json(c.data.nowText())); };
    a["file"] = [this](DemoCall& c) {
        // "pointer" may name path parameters ("/records/{type}"); a pointer that finds nothing
        // answers "otherwise".
        const Json* found = c.data.file(c.spec.value("file", ""));
        if (!found) return errorReply(500, "Missing data file");
        if (!c.spec.contains("pointer")) return DemoReply{200, replyText(*found), ""};
        const Json::json_pointer at(filledPointer(c.spec["pointer"].get<std::string>(), c.params));
        if (!found->contains(at)) return DemoReply{200, replyText(c.spec.value("otherwise", Json())), ""};
        return DemoReply{200, replyText(found->at(at)), ""};
    };
    a["login"] = [this](DemoCall& c) {
        int status = 200;
        const Json reply = login(c.body, status);
        return jsonReply(reply, status);
    };
    a["userInfo"] = [](DemoCall& c) {
        if (!c.user) return errorReply(401, "Not signed in");
        return jsonReply(c.user->value("info", Json::object()));
    };
    // The signed-in user's menu: the menu of session.json's "menus" the user's entry names.
    a["menu"] = [](DemoCall& c) {
        if (!c.user) return errorReply(401, "Not signed in");
        const Json* session = c.data.file("session");
        const std::string name = textOf(c.user->value("menu", Json()));
        const Json* menu = session ? pathIn(*session, "menus/" + name) : nullptr;
        return jsonReply(menu ? *menu : Json{{"item", Json::array()}});
    };
    a["entityMap"] = [](DemoCall& c) {
        // {"patientIds": [...], ...} -> {"patients": {id: record}, ...} from the named lists; a kind's
        // "idKeys" are the keys an id may be found under, in turn ("id" unless given).
        Json out = Json::object();
        const Json kinds = c.spec.value("kinds", Json::object());
        for (const auto& [idsKey, target] : kinds.items()) {
            const std::string list = target.value("collection", "");
            const Json idKeys = target.value("idKeys", Json::array({"id"}));
            Json found = Json::object();
            const Json ids = c.field(idsKey);
            if (ids.is_array())
                for (const auto& id : ids)
                    for (const auto& key : idKeys)
                        if (const Json* record = c.data.find(list, textOf(id), textOf(key))) {
                            found[textOf(id)] = *record;
                            break;
                        }
            out[target.value("reply", list)] = found;
        }
        return jsonReply(out);
    };
    a["registerNumber"] = [this](DemoCall& c) { return jsonReply(registerNumber(c.body)); };
    a["erp"] = [this](DemoCall& c) { return erpCall(c); };
    a["search"] = [](DemoCall& c) {
        const Json& stored = c.data.collection(c.spec.value("collection", ""));
        const Json& joins = c.spec.value("readJoin", Json::object());
        // {"readJoin": {...}}: the referenced records joined in as they are now, before the search.
        Json joined;
        if (!joins.empty()) {
            joined = Json::array();
            for (Json record : stored) {
                joinReferences(c.data, joins, record);
                joined.push_back(std::move(record));
            }
        }
        const Json& records = joins.empty() ? stored : joined;
        // {"self": "visit"}: the client's terms on that object are on the record itself.
        const std::string self = c.spec.value("self", "");
        Json body = self.empty() ? c.body : termsOnRecord(c.body, self);
        // {"sort": [...]}: the order of a search whose body asks for none (the newest first).
        const bool sorted = body.is_object() && body.contains("sort") && body["sort"].is_array() && !body["sort"].empty();
        if (!sorted && c.spec.contains("sort")) {
            if (!body.is_object()) body = Json::object();
            body["sort"] = c.spec["sort"];
        }
        return jsonReply(page(matching(records, c.spec.value("where", Json::array()), body), body, c.spec.value("reply", "") == "list"));
    };
    a["list"] = [](DemoCall& c) {
        Json where = c.spec.value("where", Json::array());
        for (const auto& [key, value] : c.params)
            where.push_back(Json{{"key", c.spec.value("paramKey", key)}, {"operation", "EQ"}, {"value", value}});
        const Json& records = c.data.collection(c.spec.value("collection", ""));
        const Json all{{"range", {{"count", 1000}, {"page", 0}}}};
        return jsonReply(page(matching(records, where, Json::object()), all));
    };
    const auto read = [](DemoCall& c) {
        const std::string id = c.param(c.spec.value("param", "id"));
        // "collections": several lists looked through in order.
        const Json lists = c.spec.value("collections", Json::array({c.spec.value("collection", "")}));
        for (const auto& list : lists)
            for (const auto& key : c.spec.value("idKeys", Json::array({"id"})))
                if (const Json* record = c.data.find(textOf(list), id, textOf(key))) return jsonReply(*record);
        if (c.spec.contains("missing")) return jsonReply(c.spec["missing"]);
        return errorReply(404, "Not found: " + id);
    };
    a["read"] = read;
    a["first"] = read;
    a["create"] = [](DemoCall& c) {
        if (!c.body.is_object()) return errorReply(400, "A record is expected");
        Json record = c.spec.value("defaults", Json::object());
        for (const auto& [k, v] : c.body.items()) record[k] = v;
        const Json set = c.spec.value("set", Json::object());
        for (const auto& [k, v] : set.items()) record[k] = v;
        // {"copy": {"date": "startDate"}}: a key the server fills from another key of the body.
        const Json copies = c.spec.value("copy", Json::object());
        for (const auto& [k, from] : copies.items())
            if (!record.contains(k) && record.contains(textOf(from))) record[k] = record[textOf(from)];
        storeAsNumbers(c.spec, record);
        const std::string name = c.spec.value("collection", "");
        // {"numericId": 9000}: a new record's id is a number's text from there on (records that
        // others refer to by an integer).
        if (c.spec.contains("numericId") && textOf(record.value("id", Json())).empty())
            record["id"] = std::to_string(c.data.nextNumber("id:" + name, c.spec["numericId"].get<long long>()));
        const Json added = c.data.add(name, std::move(record));
        if (c.spec.contains("replyWith")) return jsonReply(c.spec["replyWith"]);
        return jsonReply(added);
    };
    a["update"] = [](DemoCall& c) {
        // The record's id from the path, or from the body's "idKey" entry; "findBy" names the
        // record's key that value is matched against ("id" unless given).
        const std::string name = c.spec.value("collection", "");
        const std::string idKey = c.spec.value("idKey", "");
        const std::string id = idKey.empty() ? c.param("id") : textOf(c.field(idKey));
        Json* record = c.data.find(name, id, c.spec.value("findBy", "id"));
        if (!record) return errorReply(404, "Not found: " + id);
        if (c.body.is_object())
            for (const auto& [k, v] : c.body.items())
                if (k != "id" && k != idKey) (*record)[k] = v;
        const Json set = c.spec.value("set", Json::object());
        for (const auto& [k, v] : set.items()) (*record)[k] = v;
        storeAsNumbers(c.spec, *record);
        joinReferences(c.data, c.spec.value("join", Json::object()), *record);
        c.data.keep(name, *record);
        return jsonReply(*record);
    };
    a["mark"] = [](DemoCall& c) {
        // {"collection", "idKey": the body's key of the value, "matchKey": the record's key it
        // is found by, "copy": body keys kept on the record, "set", "remove": keys taken away,
        // "numberKey" + "numberPrefix": a new serial number, "create": a record made when none
        // matches, "quiet", "replyWith"}: marks one record (an insurer's seal on a visit's claim line)
        // and answers as the insurer would.
        const std::string name = c.spec.value("collection", "");
        const std::string value = textOf(c.field(c.spec.value("idKey", "id")));
        const std::string matchKey = c.spec.value("matchKey", "id");
        // "quiet": nothing to mark is no error (the insurer answers the same).
        const bool quiet = c.spec.value("quiet", false);
        Json* record = value.empty() ? nullptr : c.data.find(name, value, matchKey);
        if (!record && !value.empty() && c.spec.value("create", false)) {
            c.data.add(name, Json{{"id", value}, {matchKey, value}, {"voided", false}});
            record = c.data.find(name, value, matchKey);
        }
        if (!record) {
            if (quiet) return jsonReply(c.spec.value("replyWith", Json::object()));
            if (value.empty()) return errorReply(400, "Required: \"" + c.spec.value("idKey", "id") + "\"");
            return errorReply(404, "Not found: " + value);
        }
        const Json copied = c.spec.value("copy", Json::array());
        const Json set = c.spec.value("set", Json::object());
        const Json removed = c.spec.value("remove", Json::array());
        if (c.body.is_object())
            for (const auto& key : copied)
                if (c.body.contains(key.get<std::string>())) (*record)[key.get<std::string>()] = c.body[key.get<std::string>()];
        for (const auto& [k, v] : set.items()) (*record)[k] = v;
        for (const auto& key : removed) record->erase(key.get<std::string>());
        if (c.spec.contains("numberKey"))
            (*record)[c.spec["numberKey"].get<std::string>()] =
                c.spec.value("numberPrefix", "") + std::to_string(c.data.nextNumber("mark:" + name, 1000));
        c.data.keep(name, *record);
        return jsonReply(c.spec.value("replyWith", Json::object()));
    };
    a["updateMany"] = [](DemoCall& c) {
        // {"idsKey": "surgeryIds", "set": {...}}: the fixed values on every record the body's list names.
        const std::string name = c.spec.value("collection", "");
        const Json ids = c.field(c.spec.value("idsKey", "ids"));
        if (!ids.is_array()) return errorReply(400, "A list of ids is expected");
        const Json set = c.spec.value("set", Json::object());
        for (const auto& id : ids) {
            Json* record = c.data.find(name, textOf(id));
            if (!record) return errorReply(404, "Not found: " + textOf(id));
            for (const auto& [k, v] : set.items()) (*record)[k] = v;
            c.data.keep(name, *record);
        }
        return jsonReply(Json::object());
    };
    a["updateEach"] = [](DemoCall& c) {
        // A body of record id -> the keys to set on that record (the tasks' batch status); nothing
        // changes when one of the ids is not found.
        if (!c.body.is_object()) return errorReply(400, "A map of ids is expected");
        const std::string name = c.spec.value("collection", "");
        for (const auto& [id, changes] : c.body.items())
            if (!c.data.find(name, id)) return errorReply(404, "Not found: " + id);
        for (const auto& [id, changes] : c.body.items()) {
            Json* record = c.data.find(name, id);
            if (changes.is_object())
                for (const auto& [k, v] : changes.items()) (*record)[k] = v;
            c.data.keep(name, *record);
        }
        return jsonReply(Json::object());
    };
    a["delete"] = [](DemoCall& c) {
        const std::string id = c.param("id");
        if (!c.data.remove(c.spec.value("collection", ""), id)) return errorReply(404, "Not found: " + id);
        return jsonReply(Json::object());
    };
}

} // namespace his::demo
