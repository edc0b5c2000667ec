/*
 * Holds the demo data in memory as JSON documents keyed by file name, with an optional store that
 * carries changes across runs. Loading parses the seed files and turns their date placeholders
 * into dates around the current time; attaching a store then replays its saved records over that
 * data, so loading has to come first. Lookups and edits go through collections, which are arrays
 * created on demand, and edits are also written to the store when one is attached. A failed write
 * does not undo the change in memory but sets a flag that the caller collects afterwards.
 */
#include "demo_data.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "demo_store.h"

namespace his::demo {
namespace {

// Uses the machine's local time zone. The longest format used here yields 19 characters, so 32
// bytes leave room for the terminator.
std::string formatted(long long seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

// "{{today}}", "{{today-3}}", "{{today+1}}" in the data become dates around the given day, and
// "{{now-25m}}" a local date and time minutes around it.
void fillDates(Json& value, long long now) {
    // Walks arrays and objects recursively and rewrites only string values; object keys stay as
    // they are.
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        for (std::size_t at = s.find("{{today"); at != std::string::npos; at = s.find("{{today", at)) {
            const std::size_t end = s.find("}}", at);
            if (end == std::string::npos) break;
            // The 7 skips "{{today", so "{{today-3}}" leaves "-3", which becomes minus 259200
            // seconds. A shift that is not a number makes stoll throw, which loadSeed reports as
            // an unreadable file.
            const std::string shift = s.substr(at + 7, end - at - 7);
            long long days = 0;
            if (!shift.empty()) days = std::stoll(shift);
            const std::string date = formatted(now + days * 86400, "%Y-%m-%d");
            s.replace(at, end + 2 - at, date);
            // Continues after the inserted date, so one string can hold several placeholders.
            at += date.size();
        }
        // "{{now-25m}}": the local date and time that many minutes before (or after) the start.
        for (std::size_t at = s.find("{{now"); at != std::string::npos; at = s.find("{{now", at)) {
            const std::size_t end = s.find("m}}", at);
            if (end == std::string::npos) break;
            const std::string shift = s.substr(at + 5, end - at - 5);
            const long long minutes = shift.empty() ? 0 : std::stoll(shift);
            const std::string moment = formatted(now + minutes * 60, "%Y-%m-%dT%H:%M:%S");
            s.replace(at, end + 3 - at, moment);
            at += moment.size();
        }
        value = s;
    } else if (value.is_structured()) {
        for (auto& child : value) fillDates(child, now);
    }
}

std::string idOf(const Json& record) { return record.is_object() ? textOf(record.value("id", Json())) : std::string(); }

} // namespace

// Stops at the first file that fails to parse; files loaded before it stay in memory.
bool DemoData::loadSeed(const std::string& folder, std::string* error) {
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
            // The key is the file name without its extension: "abc.json" is reached as "abc".
            files_[entry.path().stem().string()] = std::move(data);
        } catch (const std::exception& e) {
            if (error) *error = "Cannot read " + entry.path().string() + ": " + e.what();
            return false;
        }
    }
    return true;
}

void DemoData::attach(DemoStore& store) {
    store_ = &store;
    for (const DemoStore::Stored& stored : store.records()) {
        Json& list = collection(stored.collection);
        // A stored entry without a body marks a deletion. It becomes null here, and the parse is
        // told not to throw, so unparsable text comes back as discarded and is handled the same
        // way.
        Json record = stored.body ? Json::parse(*stored.body, nullptr, false) : Json();
        auto at = list.begin();
        while (at != list.end() && idOf(*at) != stored.id) ++at;
        if (record.is_discarded() || record.is_null()) {
            if (at != list.end()) list.erase(at);
        } else if (at != list.end()) {
            *at = std::move(record);
        } else {
            list.push_back(std::move(record));
        }
    }
}

const Json* DemoData::file(const std::string& name) const {
    const auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

// Only the first slash splits the name: "a/b" is member "b" of document "a". Missing levels are
// created, and an outer value that is not an object is replaced by an empty one.
Json* DemoData::slot(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos) return &files_[name];
    Json& outer = files_[name.substr(0, slash)];
    if (!outer.is_object()) outer = Json::object();
    return &outer[name.substr(slash + 1)];
}

Json& DemoData::collection(const std::string& name) {
    Json& list = *slot(name);
    if (!list.is_array()) list = Json::array();
    return list;
}

// The pointer refers into the collection's array, so adding to or removing from that collection
// can invalidate it.
Json* DemoData::find(const std::string& name, const std::string& value, const std::string& key) {
    for (auto& record : collection(name))
        if (record.is_object())
            if (const Json* field = fieldAt(record, key); field && textOf(*field) == value) return &record;
    return nullptr;
}

Json DemoData::add(const std::string& name, Json record) {
    if (!record.contains("id") || record["id"].is_null() || textOf(record["id"]).empty())
        record["id"] = name.substr(name.find('/') + 1) + "-new-" + std::to_string(nextNumber("id:" + name));
    if (!record.contains("dateCreated")) record["dateCreated"] = nowText();
    collection(name).push_back(record);
    keep(name, record);
    return record;
}

// Does nothing without a store or for a record without an id, since the id is the storage key.
void DemoData::keep(const std::string& name, const Json& record) {
    const std::string id = idOf(record);
    if (!store_ || id.empty()) return;
    if (!store_->put(name, id, record.dump())) storeFailed_ = true;
}

bool DemoData::remove(const std::string& name, const std::string& id) {
    Json& list = collection(name);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (idOf(*it) == id) {
            list.erase(it);
            // Saving an empty body instead of just dropping the entry keeps a seed record from
            // reappearing when the seed is loaded again.
            if (store_ && !store_->put(name, id, std::nullopt)) storeFailed_ = true;
            return true;
        }
    return false;
}

long long DemoData::nextNumber(const std::string& sequence, long long first) {
    long long last = store_ ? store_->counter(sequence) : counters_[sequence];
    // The counter holds the last number handed out, and zero means none yet. With first at 100,
    // last becomes 99 and the call returns 100.
    if (last == 0) last = first - 1;
    ++last;
    if (store_) {
        if (!store_->setCounter(sequence, last)) storeFailed_ = true;
    } else {
        counters_[sequence] = last;
    }
    return last;
}

// Reading clears the flag, so each report covers only failures since the previous call.
bool DemoData::takeStoreFailure() {
    const bool failed = storeFailed_;
    storeFailed_ = false;
    return failed;
}

long long DemoData::now() const {
    // A nonzero now_ fixes the clock for every date derived here; zero means the system time.
    if (now_) return now_;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string DemoData::today() const { return dayOf(now()); }
std::string DemoData::dayOf(long long seconds) const { return formatted(seconds, "%Y-%m-%d"); }
std::string DemoData::nowText() const { return formatted(now(), "%Y-%m-%dT%H:%M:%S"); }

} // namespace his::demo
