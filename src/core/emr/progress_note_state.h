#pragma once

// The notes of the hand-built progress note: free-text notes, each one element of the template's
// repeating note path (the PROGRESS_NOTE_KEY setting with ":replaceIndex" where the index goes),
// kept in one value map with keys without the leading "/".

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "core/base/json.h"

namespace his {

class ProgressNoteState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kReplaceIndex = ":replaceIndex";

    // Starts with one empty note, then takes `initialValues` when they are not empty. The key is
    // read from the settings.
    explicit ProgressNoteState(const Json& initialValues = Json::object(), QObject* parent = nullptr);

    // The template the notes are saved under.
    static std::string templateId();
    // False without a note path holding ":replaceIndex": no note can be kept or saved.
    bool canWork() const { return key_.has_value(); }
    // The note path of an index ("" when the note cannot work).
    std::string getKey(int index) const;
    // The index of a note path; none for another key.
    std::optional<int> indexOf(const std::string& key) const;

    const Json& values() const { return values_; }
    // One line per entry of the values.
    int lineCount() const { return int(values_.size()); }
    // The text of the note of an index; "" when there is none.
    QString noteAt(int index) const;
    // Typing into a line: keeps the text, tells nothing.
    void setNote(int index, const QString& text);
    // An empty note after the last one (never over a kept note).
    void addNew();
    // Removes the note of that index; the later notes move down one index.
    void remove(int index);
    void clear();
    // The values without the audit entries; empty when the note cannot work.
    Json getValues() const;
    // Takes a copy of the map without the audit entries.
    void setInitialValues(const Json& values);

signals:
    void changed();

private:
    std::optional<std::string> key_;
    Json values_ = Json::object();
};

} // namespace his
