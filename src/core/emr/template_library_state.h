#pragma once

// The state of a template form's library control: the saved fills of the template, the chosen
// one, keeping the form's current fill under a title and filling the form from a chosen entry.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/templates/template_records.h"

namespace his {

class FormTemplateDialogProvider;

struct TitleAndDescription {
    QString title;
    QString description;
};

// What the library state needs of its control.
class TemplateLibraryView {
public:
    virtual ~TemplateLibraryView() = default;
    // Asks a title and a description; nothing when closed without saving.
    virtual QCoro::Task<std::optional<TitleAndDescription>> askTitleAndDescription() = 0;
};

struct TemplateLibrarySetup {
    // The template the entries belong to; empty: the form state's.
    std::string templateId;
    // The form the control sits in: saved from, filled by a choice.
    QPointer<FormTemplateDialogProvider> formState;
    // Takes a chosen entry's map instead of the form state.
    std::function<void(const Json& values)> onSelected;
    // A hand-built template's own map, kept as it is instead of the form state's (its keys carry
    // no leading "/").
    std::function<Json()> ownValues;
};

class TemplateLibraryState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    // Fetches the template's entries at once.
    TemplateLibraryState(TemplateLibraryView& view, TemplateLibrarySetup setup, QObject* parent = nullptr);

    // The template id in use: the own one, else the form state's, else "".
    std::string templateId() const;
    const std::vector<TemplateLibrary>& entries() const { return entries_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }

    // Every entry of the template (at most one page of 100); a failure keeps the list.
    QCoro::Task<void> fetchEntries();
    // Asks a title and a description and keeps the form's map under them for the logged
    // practitioner, then fetches the entries again and says "Successfully"; a failure, a missing
    // practitioner or a missing form shows the error popup. Never throws.
    QCoro::Task<void> saveAsTemplate();
    // Chooses an entry by id (none: no choice). Without onSelected, or without such an entry, the
    // form state takes the entry (or empties); otherwise onSelected takes the entry's map. An
    // entry whose data is not a JSON map changes no values and shows the error popup.
    QCoro::Task<void> onChangeLibrary(std::optional<std::string> id);

    // The map as the library keeps it: every key without its first character.
    static Json storedKeys(const Json& values);

signals:
    void changed();

private:
    const TemplateLibrary* entryOf(const std::optional<std::string>& id) const;

    TemplateLibraryView& view_;
    TemplateLibrarySetup setup_;
    std::vector<TemplateLibrary> entries_;
    std::optional<std::string> selectedId_;
    LoadSlot fetchSlot_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
