/*
 * Keeps form values as a list of key and value pairs in insertion order and converts them from and
 * to JSON. Lookups scan the list from the front; set replaces a value in place, and read falls
 * back from the whole key to a walk through nested maps.
 */
#include "core/app/form/form_values.h"

namespace his {

const Json& FormValue::json() const {
    // Static, because the caller receives a reference that must outlive this call.
    static const Json kNull;
    const auto* j = std::get_if<Json>(&value_);
    return j ? *j : kNull;
}

Json FormValue::toJson() const {
    if (isDateTime()) return dateTime().toIsoString();
    return std::get<Json>(value_);
}

FormValues::FormValues(std::initializer_list<Entry> entries) {
    for (const auto& [k, v] : entries) set(k, v);
}

FormValues FormValues::fromJson(const Json& map) {
    FormValues out;
    if (!map.is_object()) return out;
    for (auto it = map.begin(); it != map.end(); ++it) out.entries_.emplace_back(it.key(), FormValue(*it));
    return out;
}

void FormValues::set(const std::string& key, FormValue value) {
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

const FormValue* FormValues::find(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

std::optional<FormValue> FormValues::read(std::string_view key) const {
    if (const FormValue* whole = find(key)) return *whole;
    const auto dot = key.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const FormValue* top = find(key.substr(0, dot));
    if (!top) return std::nullopt;
    // A date-time at the top level gives null here, so the first map test below ends the read with
    // nothing.
    const Json* level = &top->json();
    std::string_view rest = key.substr(dot + 1);
    while (true) {
        if (!level->is_object()) return std::nullopt;
        const auto next = rest.find('.');
        // With no dot left, next is npos and substr takes all of rest. For "a.b.c" the first pass
        // looks up "b" and descends, and the second looks up "c" and returns it.
        const auto it = level->find(std::string(rest.substr(0, next)));
        if (it == level->end()) return std::nullopt;
        if (next == std::string_view::npos) return FormValue(*it);
        level = &*it;
        rest = rest.substr(next + 1);
    }
}

Json FormValues::toJson() const {
    Json out = Json::object();
    auto& object = out.get_ref<Json::object_t&>();
    // Appends to the underlying container without searching for the key, so it relies on the
    // entries having distinct keys.
    for (const auto& [k, v] : entries_) object.emplace_back(k, v.toJson());
    return out;
}

} // namespace his
