#pragma once

// A described form's field: an in-memory ordered map from key to value that the caller and the
// form's rows share, and FormModel, its typed reading.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include <QCoroTask>

class QWidget;

namespace his {

class FormDescription;
using FormDescriptionPtr = std::shared_ptr<FormDescription>;
using FormDescriptions = std::vector<FormDescriptionPtr>;

// The search of a suggestion field (the same type as AppAutoCompleteAsync's).
using AutocompleteSearch = std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString text)>;
// Draws one suggestion line from the suggestion's value and the typed text.
using SuggestionLineBuilder = std::function<QWidget*(const QString& value, const QString& typed)>;

// std::monostate is a key held with no value (null).
using DescValue = std::variant<std::monostate, QString, int, bool, QStringList, std::vector<DropdownItem>,
                               FormDescriptionPtr, AutocompleteSearch, SuggestionLineBuilder>;

class FormDescription {
public:
    FormDescription() = default;
    FormDescription(std::initializer_list<std::pair<QString, DescValue>> entries);
    static FormDescriptionPtr make(std::initializer_list<std::pair<QString, DescValue>> entries) {
        return std::make_shared<FormDescription>(entries);
    }

    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value under key; nullptr when the key is absent.
    const DescValue* find(const QString& key) const;
    // Replaces the value of a present key in place, or adds the key at the end.
    void set(const QString& key, DescValue value);
    void remove(const QString& key);
    const std::vector<std::pair<QString, DescValue>>& entries() const { return entries_; }

    // The value under key when it holds a T; none when absent, null or of another type.
    template <class T>
    std::optional<T> get(const QString& key) const {
        const DescValue* v = find(key);
        if (!v) return std::nullopt;
        if (const T* t = std::get_if<T>(v)) return *t;
        return std::nullopt;
    }

private:
    std::vector<std::pair<QString, DescValue>> entries_;
};

// The typed reading of one description; absent keys read as absent.
struct FormModel {
    std::optional<int> id;
    std::optional<QString> type;
    std::optional<QString> label;
    std::optional<QString> labelFirst, labelSecond;
    std::optional<QString> hint;
    std::optional<QString> hintFirst, hintSecond;
    std::optional<QString> format;
    std::optional<QStringList> options;
    std::optional<QString> selected;
    std::optional<QString> value;
    std::optional<int> limit;
    std::optional<QStringList> list;
    std::optional<QString> position;
    std::optional<bool> buttonValue;
    std::optional<bool> isSwitched;
    std::optional<bool> required;
    std::optional<QString> text;
    std::optional<bool> isEnabled;
    std::optional<int> maxLines;
    AutocompleteSearch fetchSuggestions;
    std::optional<QString> trailingText;
    std::shared_ptr<FormModel> child;
    std::optional<QString> key;
    std::optional<QString> suffixText;
    SuggestionLineBuilder asyncWidgetChild;

    // The form's reading: absent "options" and "list" become empty lists.
    static FormModel fromMap(const FormDescription& map);
    // The record pop-ups' reading: absent "options" and "list" stay absent.
    static FormModel fromJson(const FormDescription& map);
    // The keys in their fixed order, absent values and "fetchSuggestions" as null; "child" only
    // when present; "suffixText" and "asyncWidgetChild" are not written.
    Json toJson() const;
};

} // namespace his
