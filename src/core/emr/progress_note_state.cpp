/*
 * Keeps numbered free-text notes in one flat map, where the number is written into the key itself.
 * A key pattern from the settings is turned into a key by getKey and read back by indexOf; adding,
 * removing and counting notes rest on that pair. Without a usable pattern, notes cannot be added
 * or edited and getValues gives an empty map.
 */
#include "core/emr/progress_note_state.h"

#include <cctype>
#include <string_view>

#include "core/emr/encounter_repo.h"
#include "core/templates/value_map.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Refusing a pattern without the marker here lets getKey and indexOf use its position unchecked;
// replacing at npos would throw.
std::optional<std::string> usableKey() {
    std::optional<std::string> key = progressNoteKey();
    if (!key || key->find(ProgressNoteState::kReplaceIndex) == std::string::npos) return std::nullopt;
    return key;
}

// Works on a copy, so the caller's map keeps its audit entries. Anything but an object becomes an
// empty map.
Json withoutAudit(const Json& values) {
    Json copy = values.is_object() ? values : Json::object();
    ValueMap::removeAuditKeys(copy);
    return copy;
}

} // namespace HIS_LOCAL
} // namespace

ProgressNoteState::ProgressNoteState(const Json& initialValues, QObject* parent)
    : QObject(parent), key_(HIS_LOCAL::usableKey()) {
    if (key_) values_[getKey(0)] = "";
    // Replaces the whole map, the empty first note included, so given values are not joined by a
    // blank line.
    if (initialValues.is_object() && !initialValues.empty()) setInitialValues(initialValues);
}

std::string ProgressNoteState::templateId() { return progressNoteTemplateId(); }

// The pattern "a/b:replaceIndex/c" with index 2 gives "a/b:2/c".
std::string ProgressNoteState::getKey(int index) const {
    if (!key_) return {};
    std::string key = *key_;
    const std::string_view marker(kReplaceIndex);
    key.replace(key.find(marker), marker.size(), ":" + std::to_string(index));
    return key;
}

// The reverse of getKey: for that same pattern the prefix is "a/b:" and the suffix "/c", so
// "a/b:12/c" gives 12.
std::optional<int> ProgressNoteState::indexOf(const std::string& key) const {
    if (!key_) return std::nullopt;
    const std::size_t at = key_->find(kReplaceIndex);
    const std::string prefix = key_->substr(0, at) + ":";
    const std::string suffix = key_->substr(at + std::string_view(kReplaceIndex).size());
    // The length test makes sure something stands between prefix and suffix, and that the two do
    // not overlap in a short key.
    if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
    // Six digits at most, so that stoi cannot go out of range.
    if (digits.size() > 6) return std::nullopt;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(digits);
}

QString ProgressNoteState::noteAt(int index) const {
    if (!key_) return {};
    const auto it = values_.find(getKey(index));
    return it != values_.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

void ProgressNoteState::setNote(int index, const QString& text) {
    if (key_) values_[getKey(index)] = text.toStdString();
}

void ProgressNoteState::addNew() {
    if (!key_) return;
    int notes = 0;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (indexOf(it.key())) ++notes;
    // Starts at the number of notes and steps past taken indexes: notes 0 and 1 give 2, while
    // notes 0 and 2 also start at 2, find it taken and give 3.
    int index = notes;
    while (values_.contains(getKey(index))) ++index;
    values_[getKey(index)] = "";
    emit changed();
}

void ProgressNoteState::remove(int index) {
    if (!key_ || !values_.contains(getKey(index))) return;
    // Built as a new map, since renaming keys in the one being walked would disturb the walk.
    // Removing 1 from notes 0 to 3 keeps 0, turns 2 into 1 and 3 into 2; keys that are not notes
    // are carried over as they are.
    Json kept = Json::object();
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const std::optional<int> at = indexOf(it.key());
        if (at && *at == index) continue;
        kept[at && *at > index ? getKey(*at - 1) : it.key()] = *it;
    }
    values_ = std::move(kept);
    emit changed();
}

void ProgressNoteState::clear() {
    // Leaves no line at all, not the single empty note of the start; the next addNew begins again
    // at 0.
    values_ = Json::object();
    emit changed();
}

Json ProgressNoteState::getValues() const { return key_ ? HIS_LOCAL::withoutAudit(values_) : Json::object(); }

void ProgressNoteState::setInitialValues(const Json& values) {
    values_ = HIS_LOCAL::withoutAudit(values);
    emit changed();
}

} // namespace his

#include "moc_progress_note_state.cpp"
