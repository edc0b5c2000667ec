#pragma once

// The form explorer's five lists (archetypes, archetype templates, openEHR templates, openEHR
// forms and the templates filled in the visit), each searched 500 ms after its text last
// changed; how an entry opens its form; and the save of a form's templates together.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json.h"
#include "core/emr/emr_type.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

// In the order of the explorer's tabs.
enum class FormListKind { archTypes, archTypeTemplates, templates, openEhrForms, filledTemplates };

// The tab label's translation key.
const char* formListLabel(FormListKind kind);
// The search field's label key; none for the filled templates, which have no field.
const char* formListFieldLabel(FormListKind kind);

class FormExplorerList : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{500};

    // Does not search yet: start() runs the first search.
    FormExplorerList(FormListKind kind, std::string visitId, QObject* parent = nullptr);

    FormListKind kind() const { return kind_; }
    const std::vector<Json>& rows() const { return rows_; }
    const std::string& text() const { return text_; }
    bool hasField() const { return kind_ != FormListKind::filledTemplates; }
    // What an entry shows: an archetype's "label", else the "name"; "" without one.
    static std::string rowLabel(FormListKind kind, const Json& row);
    // What the entry at `index` shows; a filled template numbered from 1: "1. Name".
    std::string entryLabel(std::size_t index) const;

    // The first search (the filled templates: their read).
    void start();
    // Restarts the 500 ms wait; the search then takes the text as it is.
    void setText(std::string text);
    // Searches with the current text now. Never throws.
    QCoro::Task<void> search();

signals:
    void changed();

private:
    QCoro::Task<void> searchDefinitions(LoadSlot::Ticket ticket);
    QCoro::Task<void> searchPages(LoadSlot::Ticket ticket);
    QCoro::Task<void> getVisitFilledTemplates(LoadSlot::Ticket ticket);

    FormListKind kind_;
    std::string visitId_;
    std::vector<Json> rows_;
    std::string text_;
    DelayTimer* timer_;
    LoadSlot slot_{this};
};

// Where an entry is opened from: the explorer's patient, visit and kind, and the record kind of
// the record state above it, when there is one.
struct FormOpenPlace {
    std::string patientId;
    std::string visitId;
    EMRType explorerType = EMRType::outpatient;
    std::optional<EMRType> recordType;
};

struct FormOpening {
    DialogKey<Json, Json> dialog = templates_dialogs::kTemplateForm;
    Json arguments;
};

// The dialog and its arguments for an entry, none closed by a tap outside. An archetype or
// archetype template goes by its id with the record kind when a record state is above, else
// whole (an archetype with the explorer's kind); both in create mode. A template opens as a
// dialog with the library and buttons, to fill (create mode) or, filled, to view; a form in
// create mode.
FormOpening formOpening(FormListKind kind, const Json& row, const FormOpenPlace& place);

// Runs every save at once and waits for all; the indexes of those that failed or threw, in
// order.
QCoro::Task<std::vector<std::size_t>> saveTogether(std::vector<std::function<QCoro::Task<bool>()>> saves);

} // namespace his
