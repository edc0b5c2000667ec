/*
 * Keeps a field description as a list of key and value pairs searched from the front, and converts
 * it to a FormModel and from there to JSON. Both readings share one function that looks each key
 * up by its literal name and leaves the member absent when the value is missing or of another
 * type; a flag decides how two absent lists come out. The JSON is written from the model alone, so
 * a key the model has no member for is dropped on the way.
 */
#include "ui/common/json_form/form_description.h"

#include <algorithm>

namespace his {

// Goes through set, so a repeated key keeps its first place and takes its last value: a=1, b=2,
// a=3 ends as a=3, b=2.
FormDescription::FormDescription(std::initializer_list<std::pair<QString, DescValue>> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

// The pointer aims into entries_, so a later set or remove can invalidate it; read it before
// changing the description.
const DescValue* FormDescription::find(const QString& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

void FormDescription::set(const QString& key, DescValue value) {
    for (auto& entry : entries_)
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    // Reached when no entry has the key, which keeps keys unique and lets find stop at its first
    // match.
    entries_.emplace_back(key, std::move(value));
}

void FormDescription::remove(const QString& key) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
}

namespace {
namespace HIS_LOCAL {

FormModel read(const FormDescription& m, bool emptyLists) {
    FormModel f;
    f.id = m.get<int>("id");
    f.type = m.get<QString>("type");
    f.label = m.get<QString>("label");
    f.labelFirst = m.get<QString>("labelFirst");
    f.labelSecond = m.get<QString>("labelSecond");
    f.hint = m.get<QString>("hint");
    f.hintFirst = m.get<QString>("hintFirst");
    f.hintSecond = m.get<QString>("hintSecond");
    f.format = m.get<QString>("format");
    f.options = m.get<QStringList>("options");
    f.selected = m.get<QString>("selected");
    f.value = m.get<QString>("value");
    f.limit = m.get<int>("limit");
    f.list = m.get<QStringList>("list");
    f.position = m.get<QString>("position");
    f.buttonValue = m.get<bool>("buttonValue");
    f.isSwitched = m.get<bool>("isSwitched");
    f.required = m.get<bool>("required");
    f.text = m.get<QString>("text");
    f.isEnabled = m.get<bool>("isEnabled");
    f.maxLines = m.get<int>("maxLines");
    // A missing function becomes an empty std::function, which must be tested before it is called,
    // since calling an empty one throws.
    f.fetchSuggestions = m.get<AutocompleteSearch>("fetchSuggestions").value_or(AutocompleteSearch{});
    f.trailingText = m.get<QString>("trailingText");
    // The key may hold a null pointer, hence the second test. The recursion passes the same flag
    // down, and the chain of children has to end for it to return.
    if (auto child = m.get<FormDescriptionPtr>("child"); child && *child)
        f.child = std::make_shared<FormModel>(read(**child, emptyLists));
    f.key = m.get<QString>("key");
    f.suffixText = m.get<QString>("suffixText");
    f.asyncWidgetChild = m.get<SuggestionLineBuilder>("asyncWidgetChild").value_or(SuggestionLineBuilder{});
    if (emptyLists) {
        // An "options" value held as DropdownItem entries is not a QStringList, so it counts as
        // absent and becomes an empty list here.
        if (!f.options) f.options = QStringList{};
        if (!f.list) f.list = QStringList{};
    }
    return f;
}

Json text(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
template <class T>
Json plain(const std::optional<T>& v) { return v ? Json(*v) : Json(nullptr); }
// Absent gives null but an empty list gives [], so a missing "options" is written as [] after
// fromMap and as null after fromJson.
Json texts(const std::optional<QStringList>& v) {
    if (!v) return nullptr;
    Json out = Json::array();
    for (const QString& s : *v) out.push_back(s.toStdString());
    return out;
}

} // namespace HIS_LOCAL
} // namespace

FormModel FormModel::fromMap(const FormDescription& map) { return HIS_LOCAL::read(map, true); }
FormModel FormModel::fromJson(const FormDescription& map) { return HIS_LOCAL::read(map, false); }

Json FormModel::toJson() const {
    Json j = Json::object();
    j["id"] = HIS_LOCAL::plain(id);
    j["type"] = HIS_LOCAL::text(type);
    j["label"] = HIS_LOCAL::text(label);
    j["hint"] = HIS_LOCAL::text(hint);
    j["format"] = HIS_LOCAL::text(format);
    j["options"] = HIS_LOCAL::texts(options);
    j["selected"] = HIS_LOCAL::text(selected);
    j["value"] = HIS_LOCAL::text(value);
    j["limit"] = HIS_LOCAL::plain(limit);
    j["list"] = HIS_LOCAL::texts(list);
    j["position"] = HIS_LOCAL::text(position);
    j["buttonValue"] = HIS_LOCAL::plain(buttonValue);
    j["text"] = HIS_LOCAL::text(text);
    j["isEnabled"] = HIS_LOCAL::plain(isEnabled);
    j["required"] = HIS_LOCAL::plain(required);
    j["maxLines"] = HIS_LOCAL::plain(maxLines);
    j["fetchSuggestions"] = nullptr;  // a function has no JSON form
    j["labelFirst"] = HIS_LOCAL::text(labelFirst);
    j["labelSecond"] = HIS_LOCAL::text(labelSecond);
    j["hintFirst"] = HIS_LOCAL::text(hintFirst);
    j["hintSecond"] = HIS_LOCAL::text(hintSecond);
    j["isSwitched"] = HIS_LOCAL::plain(isSwitched);
    j["trailingText"] = HIS_LOCAL::text(trailingText);
    if (child) j["child"] = child->toJson();
    j["key"] = HIS_LOCAL::text(key);
    return j;
}

} // namespace his
