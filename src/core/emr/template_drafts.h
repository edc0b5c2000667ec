#pragma once

// What a record's template panel had entered and not saved when it went away (its tab closed,
// its record screen gone). With auto-save it is saved as leaving the view saves it; when that
// cannot be done (no network, a refused save, a save of the form still under way) it is kept in
// the local record store, beside the offline queue (clearing the cache leaves it), and offered
// again when the record of the same visit opens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/store/hive_qor_impl.h"

namespace his {

// How a template's entries are saved: as an openEHR composition of the visit, or as one
// archetype result per archetype of an archetype template.
enum class TemplateDraftKind { composition, archetypeResults };

struct TemplateDraft {
    TemplateDraftKind kind = TemplateDraftKind::composition;
    std::string visitId;
    std::string templateId;
    std::string patientId;  // the patient of archetype results
    std::string name;       // the template's name, for the offer
    // composition: node path → value; archetype results: archetype id → (element code → value).
    Json values = Json::object();
    std::optional<DateTime> keptAt;

    // One draft per visit and template.
    std::string key() const;
    Json toJson() const;
    // Nothing for a stored entry that does not read as a draft.
    static std::optional<TemplateDraft> fromJson(const Json& json);
};

// Whether a value map holds anything entered: a value that is not null, empty text or an empty
// list or map (looked into).
bool hasTemplateEntries(const Json& values);

namespace TemplateDrafts {

inline constexpr std::string_view kBox = HiveQorImpl::kTemplateDrafts;
// Where drafts were kept before: a cache box, which clearing the cache empties. What it still
// holds is moved into kBox when drafts are next kept, read or forgotten.
inline constexpr std::string_view kCacheBox = "templateDrafts";

// Writes the draft into the local record store over the one of the same visit and template.
void keep(const TemplateDraft& draft);
// The drafts kept for the visit, in key order.
std::vector<TemplateDraft> keptFor(const std::string& visitId);
// Removes the kept draft of the visit and template when it still holds these values: a draft
// kept again since then stays.
void forget(const TemplateDraft& draft);

// Sends the entries as the template's panel saves them: the composition {templateId, visitId,
// data}, or the archetype results of every archetype with entries. True when the server took
// them. Never throws.
QCoro::Task<bool> send(TemplateDraft draft);
// Keeps the draft first (so a process that ends before the reply loses nothing), then, with a
// network, sends it; the kept copy goes once the server took it. A draft that stays kept is told
// in a toast. Touches no view: its panel may be gone. Never throws.
QCoro::Task<bool> saveOrKeep(TemplateDraft draft);
// Offers the visit's kept drafts with a confirmation naming their templates: yes sends them
// (each leaves the store once taken; a refused one stays and a toast tells it), no drops them,
// no answer keeps them for the next opening. A composition the visit already holds as its
// template's current fill (the form's own save reached the server as its panel went away) is
// dropped without an offer. Drafts being sent or offered elsewhere are left out. Answers the
// drafts the server took. Never throws.
QCoro::Task<std::vector<TemplateDraft>> offerKept(std::string visitId);

} // namespace TemplateDrafts

// The going-away side of a template panel: what its form entered since its last save, and on
// destruction, with auto-save, the detached save (or keep) of it. It holds copies only, so it
// never touches the panel or the form.
class TemplateDraftTracker {
public:
    // `where` names the template and where it saves; its values are not read.
    TemplateDraftTracker(TemplateDraft where, bool autoSave);
    ~TemplateDraftTracker();
    TemplateDraftTracker(const TemplateDraftTracker&) = delete;
    TemplateDraftTracker& operator=(const TemplateDraftTracker&) = delete;

    bool autoSave() const { return autoSave_; }
    // The form's values after a change of what was entered.
    void entered(const Json& values);
    // The form saved these values.
    void saved(const Json& values);
    // A save of the form is under way (started and not yet ended): going away meanwhile keeps
    // the entries without sending them, as that save may still reach the server.
    void saveStarted() { ++saving_; }
    void saveEnded() {
        if (saving_ > 0) --saving_;
    }
    // What was entered and not saved: nothing when nothing was entered since the last save.
    std::optional<Json> unsaved() const;
    // The program is quitting, before any reply could come: with auto-save, what is unsaved is
    // kept, and going away afterwards does nothing more.
    void keepUnsaved();

private:
    // The draft to save or keep; nothing when there is nothing to.
    std::optional<TemplateDraft> pending() const;

    TemplateDraft where_;
    bool autoSave_;
    int saving_ = 0;
    bool done_ = false;
    std::optional<Json> entered_;
    std::optional<Json> lastSaved_;
};

} // namespace his
