#include "demo_hospital.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace his::demo {
namespace {

// Lower case of the Latin and Cyrillic letters (Mongolian included), other code points as they are.
char32_t lowerOf(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    if (c == 0x04E8 || c == 0x04AE) return c + 1;
    return c;
}

std::string lowered(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0xC0 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2));
        if (i + len > text.size()) len = 1;
        char32_t c = len == 1 ? b : (b & (0xFFu >> (len + 1)));
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        c = lowerOf(c);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

std::string dateOf(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

// "{{today}}", "{{today-3}}", "{{today+1}}" in the data become dates around the given day.
void fillDates(Json& value, long long now) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        for (std::size_t at = s.find("{{today"); at != std::string::npos; at = s.find("{{today", at)) {
            const std::size_t end = s.find("}}", at);
            if (end == std::string::npos) break;
            const std::string shift = s.substr(at + 7, end - at - 7);
            long long days = 0;
            if (!shift.empty()) days = std::stoll(shift);
            const std::string date = dateOf(now + days * 86400);
            s.replace(at, end + 2 - at, date);
            at += date.size();
        }
        value = s;
    } else if (value.is_structured()) {
        for (auto& child : value) fillDates(child, now);
    }
}

// The values at a "/"- or "."-separated path inside a record; a list on the way gives the values
// of each of its entries.
void collect(const Json& at, const std::vector<std::string>& parts, std::size_t i, std::vector<const Json*>& out) {
    if (at.is_array() && i < parts.size()) {
        for (const auto& item : at) collect(item, parts, i, out);
        return;
    }
    if (i == parts.size()) {
        out.push_back(&at);
        return;
    }
    if (!at.is_object()) return;
    const auto it = at.find(parts[i]);
    if (it != at.end()) collect(*it, parts, i + 1, out);
}

std::vector<const Json*> valuesAt(const Json& record, const std::string& path) {
    std::vector<const Json*> out;
    collect(record, split(path, path.find('/') != std::string::npos ? '/' : '.'), 0, out);
    return out;
}

const Json* fieldAt(const Json& record, const std::string& path) {
    const auto all = valuesAt(record, path);
    return all.empty() ? nullptr : all.front();
}

std::string conditionPath(const Json& condition) {
    std::string key = textOf(condition.value("key", Json()));
    const Json obj = condition.value("obj", Json());
    if (obj.is_string() && !obj.get<std::string>().empty()) return obj.get<std::string>() + "/" + key;
    return key;
}

std::vector<Json> valuesOf(const Json& v) {
    if (v.is_array()) return std::vector<Json>(v.begin(), v.end());
    if (v.is_string() && v.get<std::string>().find(',') != std::string::npos) {
        std::vector<Json> out;
        for (const auto& part : split(v.get<std::string>(), ',')) out.emplace_back(part);
        return out;
    }
    return {v};
}

bool numberLike(const Json& v) { return v.is_number(); }

int compareValues(const Json& a, const Json& b) {
    if (numberLike(a) && numberLike(b)) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::string x = textOf(a), y = textOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool sameValue(const Json& field, const Json& value) {
    if (field.is_array()) {
        for (const auto& item : field)
            if (sameValue(item, value)) return true;
        return false;
    }
    if (field.is_boolean() || value.is_boolean()) return lowered(textOf(field)) == lowered(textOf(value));
    return textOf(field) == textOf(value);
}

bool matchesValue(const Json* field, const std::string& op, const Json& value) {
    if (!field) return value.is_null() && (op == "eq" || op == "=");
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return true;
    if (op == "li" || op == "like" || op == "ilike") {
        std::string needle = lowered(textOf(value));
        std::erase(needle, '%');
        if (field->is_array()) {
            for (const auto& item : *field)
                if (lowered(textOf(item)).find(needle) != std::string::npos) return true;
            return false;
        }
        return lowered(textOf(*field)).find(needle) != std::string::npos;
    }
    if (op == "in" || op == "inn") {
        for (const auto& v : valuesOf(value))
            if (sameValue(*field, v)) return true;
        return false;
    }
    if (op == "date") return textOf(*field).substr(0, 10) == textOf(value).substr(0, 10);
    if (op == "bet") {
        // Bounds as a list, "a,b" or "a - b".
        std::vector<Json> bounds = valuesOf(value);
        if (value.is_string())
            if (const auto dash = value.get<std::string>().find(" - "); dash != std::string::npos)
                bounds = {Json(value.get<std::string>().substr(0, dash)), Json(value.get<std::string>().substr(dash + 3))};
        if (bounds.size() < 2) return true;
        const std::string text = textOf(*field);
        return text >= textOf(bounds[0]).substr(0, 10) && text.substr(0, 10) <= textOf(bounds[1]).substr(0, 10);
    }
    if (op == "gr" || op == ">") return compareValues(*field, value) > 0;
    if (op == "gre" || op == ">=") return compareValues(*field, value) >= 0;
    if (op == "le" || op == "<=") return compareValues(*field, value) <= 0;
    if (op == "ls" || op == "<") return compareValues(*field, value) < 0;
    if (value.is_array()) {
        for (const auto& v : value)
            if (sameValue(*field, v)) return true;
        return false;
    }
    return sameValue(*field, value);
}

bool matches(const Json& record, const Json& condition) {
    std::string op = lowered(textOf(condition.value("operation", Json("EQ"))));
    std::erase(op, '%');
    const Json value = condition.value("value", Json());
    const auto fields = valuesAt(record, conditionPath(condition));
    // "INN" true: the field holds a value; "IN" true: it holds none.
    if ((op == "in" || op == "inn") && value.is_boolean()) {
        bool present = false;
        for (const Json* field : fields)
            if (!field->is_null()) present = true;
        return (op == "inn" ? present : !present) == value.get<bool>();
    }
    if (op == "neq") {
        for (const Json* field : fields)
            if (sameValue(*field, value)) return false;
        return true;
    }
    if (fields.empty()) return matchesValue(nullptr, op, value);
    for (const Json* field : fields)
        if (matchesValue(field, op, value)) return true;
    return false;
}

// A condition on a field no record of the list has is one the sample data does not model: it
// is left out rather than emptying every list.
bool modelled(const Json& records, const Json& condition) {
    const std::string path = conditionPath(condition);
    for (const auto& record : records)
        if (fieldAt(record, path)) return true;
    return false;
}

std::vector<Json> groupsOf(const Json& filter) {
    std::vector<Json> groups;
    if (!filter.is_array()) return groups;
    for (const auto& item : filter) {
        if (item.is_array()) groups.push_back(item);
        else if (item.is_object()) groups.push_back(Json::array({item}));
    }
    return groups;
}

Json errorBody(const std::string& message) { return Json{{"message", message}}; }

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

} // namespace

bool pathRefused(const std::string& path) {
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return true;
    const std::string low = lowered(path);
    return low.find("%2e") != std::string::npos || low.find("%2f") != std::string::npos ||
           low.find("%5c") != std::string::npos || low.find("%00") != std::string::npos;
}

long long DemoHospital::now() const {
    if (now_) return now_;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string DemoHospital::today() const { return dateOf(now()); }

std::string DemoHospital::replyText(const Json& value) const {
    std::string text = value.dump();
    static const std::string mark = "{{origin}}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + origin_.size()))
        text.replace(at, mark.size(), origin_);
    return text;
}

std::string DemoHospital::nowText() const {
    const std::time_t t = static_cast<std::time_t>(now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[24];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return buffer;
}

bool DemoHospital::load(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path root = fs::canonical(folder, code);
    if (code) {
        if (error) *error = "Cannot open the data folder " + folder + ": " + code.message();
        return false;
    }
    const long long day = now();
    for (const auto& entry : fs::directory_iterator(root, code)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        try {
            Json data = Json::parse(in);
            fillDates(data, day);
            files_[entry.path().stem().string()] = std::move(data);
        } catch (const std::exception& e) {
            if (error) *error = "Cannot read " + entry.path().string() + ": " + e.what();
            return false;
        }
    }
    const auto routes = files_.find("routes");
    if (routes == files_.end() || !routes->second.is_array()) {
        if (error) *error = "No routes.json (a list of routes) in " + root.string();
        return false;
    }
    for (const auto& spec : routes->second) {
        Route r;
        r.method = spec.value("method", "GET");
        r.segments = split(spec.value("path", ""), '/');
        r.spec = spec;
        r.text = r.method + " " + spec.value("path", "");
        routes_.push_back(std::move(r));
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> DemoHospital::demoUsers() const {
    std::vector<std::pair<std::string, std::string>> out;
    const auto session = files_.find("session");
    if (session == files_.end()) return out;
    const Json users = session->second.value("users", Json::array());
    for (const auto& user : users)
        out.emplace_back(user.value("username", ""), user.value("password", ""));
    return out;
}

Json DemoHospital::file(const std::string& name) const {
    const auto it = files_.find(name);
    return it == files_.end() ? Json() : it->second;
}

Json& DemoHospital::collection(const std::string& name) {
    Json& list = files_[name];
    if (!list.is_array()) list = Json::array();
    return list;
}

Json* DemoHospital::findById(const std::string& name, const std::string& id) {
    for (auto& record : collection(name))
        if (record.is_object() && textOf(record.value("id", Json())) == id) return &record;
    return nullptr;
}

std::string DemoHospital::nextId(const std::string& name) {
    return name + "-new-" + std::to_string(++counters_[name]);
}

DemoReply DemoHospital::handle(const DemoRequest& request) {
    std::lock_guard lock(mutex_);
    if (pathRefused(request.path)) return {400, errorBody("Refused path").dump(), ""};
    const auto segments = split(request.path, '/');
    for (const Route& route : routes_) {
        if (route.method != request.method) continue;
        Params params;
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
    return {404, errorBody("The demo server has no route for " + request.method + " " + request.path).dump(), ""};
}

Json DemoHospital::search(const Json& spec, const Json& body) {
    const Json& records = collection(spec.value("collection", ""));
    std::vector<Json> groups = groupsOf(body.is_object() ? body.value("filter", Json()) : Json());
    const Json fixed = spec.value("where", Json::array());
    std::vector<const Json*> hits;
    for (const auto& record : records) {
        bool fixedHolds = true;
        for (const auto& c : fixed)
            if (!matches(record, c)) fixedHolds = false;
        if (!fixedHolds) continue;
        bool any = groups.empty();
        for (const auto& group : groups) {
            bool all = true;
            for (const auto& c : group)
                if (c.is_object() && modelled(records, c) && !matches(record, c)) all = false;
            if (all) any = true;
        }
        if (any) hits.push_back(&record);
    }
    const Json sort = body.is_object() ? body.value("sort", Json::array()) : Json::array();
    if (sort.is_array() && !sort.empty() && sort[0].is_object()) {
        const std::string name = textOf(sort[0].value("name", Json()));
        const bool ascending = sort[0].value("ascending", true);
        if (!name.empty())
            std::stable_sort(hits.begin(), hits.end(), [&](const Json* a, const Json* b) {
                const Json* x = fieldAt(*a, name);
                const Json* y = fieldAt(*b, name);
                const int order = compareValues(x ? *x : Json(), y ? *y : Json());
                return ascending ? order < 0 : order > 0;
            });
    }
    int count = 100, page = 0;
    if (body.is_object() && body.contains("range") && body["range"].is_object()) {
        count = std::max(1, body["range"].value("count", 100));
        page = std::max(0, body["range"].value("page", 0));
    }
    const int total = int(hits.size());
    Json data = Json::array();
    for (int at = page * count; at < total && at < (page + 1) * count; ++at) data.push_back(*hits[std::size_t(at)]);
    if (spec.value("reply", "") == "list") return data;
    return Json{{"data", data}, {"page", page}, {"count", count}, {"totalCount", total},
                {"totalPage", (total + count - 1) / count}};
}

Json DemoHospital::login(const Json& body, int& status) {
    const std::string name = body.is_object() ? textOf(body.value("username", Json())) : "";
    const std::string password = body.is_object() ? textOf(body.value("password", Json())) : "";
    const Json users = files_["session"].value("users", Json::array());
    for (const auto& user : users) {
        if (user.value("username", "") != name || user.value("password", "") != password) continue;
        const long long t = now();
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

// The signed-in user's record, found by the token's subject.
Json DemoHospital::userInfo(const std::string& authorization) {
    std::string subject;
    const auto dot = authorization.find('.');
    const auto second = dot == std::string::npos ? dot : authorization.find('.', dot + 1);
    if (second != std::string::npos) {
        const Json claims = Json::parse(fromBase64Url(authorization.substr(dot + 1, second - dot - 1)), nullptr, false);
        if (claims.is_object()) subject = textOf(claims.value("sub", Json()));
    }
    const Json users = files_["session"].value("users", Json::array());
    for (const auto& user : users)
        if (user.contains("claims") && textOf(user["claims"].value("sub", Json())) == subject) return user.value("info", Json::object());
    return Json();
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
    const std::string today = dateOf(now());
    const int thisYear = std::stoi(today.substr(0, 4));
    const int thisMonthDay = std::stoi(today.substr(5, 2)) * 100 + std::stoi(today.substr(8, 2));
    const int age = thisYear - year - (month * 100 + day > thisMonthDay ? 1 : 0);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return Json{{"age", age}, {"birthDate", date}, {"gender", digit(digits, 7) % 2 ? "MALE" : "FEMALE"}};
}

// The ERP relay: the body names a model ("model", or "params"."model"); its records come from
// erp.json as they are. A "read" answers the list of the records whose ids its first argument
// names (one id or a list); a method the route's "answers" name ("model method") its answer; any
// other method a search page of all of them.
Json DemoHospital::erpCall(const Json& spec, const Json& body) {
    std::string model;
    if (body.is_object()) model = textOf(body.value("model", Json()));
    if (model.empty() && body.is_object() && body.contains("params") && body["params"].is_object())
        model = textOf(body["params"].value("model", Json()));
    const Json answers = spec.value("answers", Json::object());
    const std::string call = model + " " + (body.is_object() ? textOf(body.value("method", Json())) : std::string());
    if (answers.is_object() && answers.contains(call)) return answers[call];
    const Json& erp = files_["erp"];
    Json records = erp.is_object() && erp.contains(model) ? erp[model] : Json::array();
    if (body.is_object() && textOf(body.value("method", Json())) == "read") {
        const Json params = body.value("params", Json());
        Json ids = params.is_array() && !params.empty() ? params[0] : Json();
        if (!ids.is_array()) ids = Json::array({ids});
        Json found = Json::array();
        for (const auto& record : records)
            for (const auto& id : ids)
                if (record.is_object() && textOf(record.value("id", Json())) == textOf(id)) found.push_back(record);
        return found;
    }
    return Json{{"records", records}, {"length", records.size()}};
}

DemoReply DemoHospital::answer(const Route& route, const Params& params, const DemoRequest& request,
                               const Json& body) {
    const Json& spec = route.spec;
    const std::string action = spec.value("action", "reply");
    const std::string name = spec.value("collection", "");
    const auto param = [&](const std::string& key) {
        const auto it = params.find(key);
        return it == params.end() ? std::string() : it->second;
    };
    if (action == "reply") return {spec.value("status", 200), replyText(spec.value("reply", Json::object())), ""};
    if (action == "now") return {200, Json(nowText()).dump(), ""};
    if (action == "file") {
        // "pointer" may name path parameters ("/records/{type}"); a pointer that finds nothing
        // answers "otherwise".
        const auto it = files_.find(spec.value("file", ""));
        if (it == files_.end()) return {500, errorBody("Missing data file").dump(), ""};
        if (!spec.contains("pointer")) return {200, replyText(it->second), ""};
        std::string pointer = spec["pointer"].get<std::string>();
        for (const auto& [key, value] : params) {
            std::string escaped;
            for (char c : value) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
            for (std::size_t at = pointer.find("{" + key + "}"); at != std::string::npos;
                 at = pointer.find("{" + key + "}", at + escaped.size()))
                pointer.replace(at, key.size() + 2, escaped);
        }
        const Json::json_pointer at(pointer);
        if (!it->second.contains(at)) return {200, replyText(spec.value("otherwise", Json())), ""};
        return {200, replyText(it->second.at(at)), ""};
    }
    if (action == "login") {
        int status = 200;
        Json reply = login(body, status);
        return {status, reply.dump(), ""};
    }
    if (action == "entityMap") {
        // {"patientIds": [...], ...} -> {"patients": {id: record}, ...} from the named lists.
        Json out = Json::object();
        const Json kinds = spec.value("kinds", Json::object());
        for (const auto& [idsKey, target] : kinds.items()) {
            const std::string list = target.value("collection", "");
            Json found = Json::object();
            if (body.is_object() && body.contains(idsKey) && body[idsKey].is_array())
                for (const auto& id : body[idsKey])
                    if (Json* record = findById(list, textOf(id))) found[textOf(id)] = *record;
            out[target.value("reply", list)] = found;
        }
        return {200, out.dump(), ""};
    }
    if (action == "userInfo") {
        Json info = userInfo(request.authorization);
        if (info.is_null()) return {401, errorBody("Not signed in").dump(), ""};
        return {200, info.dump(), ""};
    }
    if (action == "registerNumber") return {200, registerNumber(body).dump(), ""};
    if (action == "erp") return {200, erpCall(spec, body).dump(), ""};
    if (action == "search") return {200, search(spec, body).dump(), ""};
    if (action == "list") {
        Json query = Json::object();
        Json where = spec.value("where", Json::array());
        for (const auto& [key, value] : params) where.push_back(Json{{"key", spec.value("paramKey", key)}, {"operation", "EQ"}, {"value", value}});
        Json s = spec;
        s["where"] = where;
        return {200, search(s, Json{{"range", {{"count", 1000}, {"page", 0}}}}).dump(), ""};
    }
    if (action == "read" || action == "first") {
        const Json keys = spec.value("idKeys", Json::array({"id"}));
        const std::string id = param(spec.value("param", "id"));
        for (const auto& key : keys)
            for (const auto& record : collection(name))
                if (const Json* field = fieldAt(record, textOf(key)); field && textOf(*field) == id)
                    return {200, record.dump(), ""};
        if (spec.contains("missing")) return {200, spec["missing"].dump(), ""};
        return {404, errorBody("Not found: " + id).dump(), ""};
    }
    if (action == "create") {
        if (!body.is_object()) return {400, errorBody("A record is expected").dump(), ""};
        Json record = spec.value("defaults", Json::object());
        for (const auto& [k, v] : body.items()) record[k] = v;
        const Json set = spec.value("set", Json::object());
        for (const auto& [k, v] : set.items()) record[k] = v;
        if (!record.contains("id") || record["id"].is_null() || textOf(record["id"]).empty()) record["id"] = nextId(name);
        if (!record.contains("dateCreated")) record["dateCreated"] = nowText();
        collection(name).push_back(record);
        if (spec.contains("replyWith")) return {200, spec["replyWith"].dump(), ""};
        return {200, record.dump(), ""};
    }
    if (action == "update") {
        // The record's id from the path, or from the body's "idKey" entry.
        const std::string idKey = spec.value("idKey", "");
        const std::string id = idKey.empty() ? param("id") : (body.is_object() ? textOf(body.value(idKey, Json())) : "");
        Json* record = findById(name, id);
        if (!record) return {404, errorBody("Not found: " + id).dump(), ""};
        if (body.is_object())
            for (const auto& [k, v] : body.items())
                if (k != "id" && k != idKey) (*record)[k] = v;
        const Json set = spec.value("set", Json::object());
        for (const auto& [k, v] : set.items()) (*record)[k] = v;
        // {"nurseId": {"collection": "practitioners", "as": "nurse"}}: the referenced record joined in.
        const Json joins = spec.value("join", Json::object());
        for (const auto& [key, target] : joins.items())
            if (record->contains(key))
                if (const Json* joined = findById(target.value("collection", ""), textOf((*record)[key])))
                    (*record)[target.value("as", key)] = *joined;
        return {200, record->dump(), ""};
    }
    if (action == "delete") {
        Json& list = collection(name);
        const std::string id = param("id");
        for (auto it = list.begin(); it != list.end(); ++it)
            if (textOf(it->value("id", Json())) == id) {
                list.erase(it);
                return {200, "{}", ""};
            }
        return {404, errorBody("Not found: " + id).dump(), ""};
    }
    return {500, errorBody("Unknown action " + action).dump(), ""};
}

} // namespace his::demo
