/*
 * Keeps template entries that were typed but not yet saved, sends them to the server, and offers
 * what stays behind when the visit is opened again. A tracker compares the last entered values
 * with the last saved ones and, when destroyed, hands the difference to saveOrKeep or, during a
 * running save, to keep. Drafts live in a local box under one key per visit and template, and are
 * removed after the server took them, already holds them, or the user declined them. The sending
 * coroutines share a process-wide set of busy keys, marked before the first wait and released once
 * the outcome is known.
 */
#include "core/emr/template_drafts.h"

#include <exception>
#include <set>

#include <QStringList>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/encounter_repo.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"
#include "core/templates/value_map.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// These two words are the stored form that fromJson matches exactly; a draft with another word is
// not read back, so changing one would orphan entries already in the box.
const char* kindText(TemplateDraftKind kind) {
    return kind == TemplateDraftKind::archetypeResults ? "archetypeResults" : "composition";
}

// A missing key and a value that is not text both read as empty text, which fromJson then rejects
// for the visit and template ids but accepts for the patient and the name.
std::string textAt(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The drafts being sent or offered in this process, by key: nothing else sends them meanwhile.
std::set<std::string>& busyKeys() {
    static std::set<std::string> keys;
    return keys;
}

bool isBusy(const std::string& key) { return busyKeys().count(key) != 0; }

CreateBodyEncounterComposition compositionOf(const TemplateDraft& draft) {
    return CreateBodyEncounterComposition::of(draft.templateId, draft.visitId, draft.values);
}

// One result per archetype with entries, each entry one item, all stamped now.
std::vector<CreateBodyArchTypeResult> archetypeResultsOf(const TemplateDraft& draft) {
    // Blank archetypes are skipped, but once one entry counts, the blank ones beside it are sent
    // too: {"a": {"x": "", "y": 5}, "b": {"z": ""}} gives one body for a with two items and none
    // for b.
    std::vector<CreateBodyArchTypeResult> bodies;
    if (!draft.values.is_object()) return bodies;
    const DateTime now = Clock::now();
    for (const auto& [archetypeId, entries] : draft.values.items()) {
        if (!entries.is_object() || !hasTemplateEntries(entries)) continue;
        CreateBodyArchTypeResult body(now);
        body.archetypeId = archetypeId;
        body.patientId = draft.patientId;
        body.visitId = draft.visitId;
        body.resultType = "EPISODE";
        for (const auto& [code, value] : entries.items()) body.results.emplace_back(code, CreateBodyArchTypeResultItem(now, value));
        bodies.push_back(std::move(body));
    }
    return bodies;
}

// The drafts of the visit nobody is sending or offering, marked as offered.
std::vector<TemplateDraft> takeOfferable(const std::string& visitId) {
    // There is no wait between the busy check and the insert, so two offers running on the same
    // thread cannot both take a draft. The caller has to release every key returned here.
    std::vector<TemplateDraft> drafts;
    for (TemplateDraft& draft : TemplateDrafts::keptFor(visitId)) {
        if (isBusy(draft.key())) continue;
        busyKeys().insert(draft.key());
        drafts.push_back(std::move(draft));
    }
    return drafts;
}

void release(const std::vector<TemplateDraft>& drafts) {
    for (const TemplateDraft& draft : drafts) busyKeys().erase(draft.key());
}

QString offerMessage(const std::vector<TemplateDraft>& drafts) {
    QStringList names;
    for (const TemplateDraft& draft : drafts)
        names << (draft.name.empty() ? translate("No name") : translate(draft.name));
    return translate("Kept_template_entries_message") + QStringLiteral("\n") + names.join(QStringLiteral(", "));
}

void keptToast() { Notifier::warning(translate("Template_entries_kept")); }

// The drafts still in the cache box move to the kept box; one kept there since is newer and
// stays. A draft whose copy could not be written stays where it was.
void adoptCachedDrafts() {
    for (const Json& entry : HiveQorImpl::getListData(TemplateDrafts::kCacheBox)) {
        const std::optional<TemplateDraft> draft = TemplateDraft::fromJson(entry);
        if (!draft) continue;
        const std::string key = draft->key();
        // The write is tried only when the kept box has nothing under this key. Deleting the
        // cached entry comes last, so a failed write never costs the one copy.
        if (!HiveQorImpl::getData(TemplateDrafts::kBox, key) && !HiveQorImpl::setData(TemplateDrafts::kBox, draft->toJson()))
            continue;
        HiveQorImpl::deleteData(TemplateDrafts::kCacheBox, key);
    }
}

// Whether the visit's current fill of the draft's template holds what the draft would send.
QCoro::Task<bool> alreadyStored(TemplateDraft draft) {
    // Archetype results are not compared with the server, so they go on to the offer.
    if (draft.kind != TemplateDraftKind::composition) co_return false;
    const auto reply = co_await EncounterRepoImpl::instance().getCurrentFill(draft.templateId, draft.visitId);
    // A failed or empty reply counts as not stored: the draft is then offered rather than dropped
    // on an uncertain answer.
    co_return reply.isSuccess && reply.result && ValueMap::sendsTheSame(reply.result->values, draft.values);
}

} // namespace HIS_LOCAL
} // namespace

// Visit "12" with template "7" gives "12|7". The same text serves as the stored id and as the busy
// mark, so all three have to change together.
std::string TemplateDraft::key() const { return visitId + "|" + templateId; }

Json TemplateDraft::toJson() const {
    Json out = Json::object();
    // The box is later read and cleared by key(), so the id written here must equal it.
    out["id"] = key();
    out["kind"] = HIS_LOCAL::kindText(kind);
    out["visitId"] = visitId;
    out["templateId"] = templateId;
    out["patientId"] = patientId;
    out["name"] = name;
    out["values"] = values;
    out["keptAt"] = keptAt ? Json(keptAt->toIsoString()) : Json();
    return out;
}

std::optional<TemplateDraft> TemplateDraft::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    TemplateDraft draft;
    const std::string kind = HIS_LOCAL::textAt(json, "kind");
    // An unknown kind is refused instead of falling back to the default, since the kind decides
    // which request the values are sent with.
    if (kind == "archetypeResults") draft.kind = TemplateDraftKind::archetypeResults;
    else if (kind != "composition") return std::nullopt;
    draft.visitId = HIS_LOCAL::textAt(json, "visitId");
    draft.templateId = HIS_LOCAL::textAt(json, "templateId");
    draft.patientId = HIS_LOCAL::textAt(json, "patientId");
    draft.name = HIS_LOCAL::textAt(json, "name");
    const auto values = json.find("values");
    if (draft.visitId.empty() || draft.templateId.empty() || values == json.end() || !values->is_object())
        return std::nullopt;
    draft.values = *values;
    draft.keptAt = DateTime::parseIso(HIS_LOCAL::textAt(json, "keptAt"));
    return draft;
}

// Recurses until it meets one real value. Numbers and booleans count even when zero or false:
// {"a": 0} holds an entry, {"a": {"b": ["", null]}} does not.
bool hasTemplateEntries(const Json& values) {
    if (values.is_null()) return false;
    if (values.is_string()) return !values.get_ref<const std::string&>().empty();
    if (values.is_object() || values.is_array()) {
        for (const Json& value : values)
            if (hasTemplateEntries(value)) return true;
        return false;
    }
    return true;
}

namespace TemplateDrafts {

void keep(const TemplateDraft& draft) {
    HIS_LOCAL::adoptCachedDrafts();
    TemplateDraft stamped = draft;
    // A draft that already carries a time keeps it, so keeping it again does not make it look
    // newer.
    if (!stamped.keptAt) stamped.keptAt = Clock::now();
    HiveQorImpl::setData(kBox, stamped.toJson());
}

std::vector<TemplateDraft> keptFor(const std::string& visitId) {
    HIS_LOCAL::adoptCachedDrafts();
    std::vector<TemplateDraft> drafts;
    for (const Json& entry : HiveQorImpl::getListData(kBox))
        if (auto draft = TemplateDraft::fromJson(entry); draft && draft->visitId == visitId) drafts.push_back(std::move(*draft));
    return drafts;
}

void forget(const TemplateDraft& draft) {
    HIS_LOCAL::adoptCachedDrafts();
    const std::string key = draft.key();
    const std::optional<Json> stored = HiveQorImpl::getData(kBox, key);
    if (!stored) return;
    const auto current = TemplateDraft::fromJson(*stored);
    // With {"a": 1} sent and {"a": 2} kept meanwhile, the values differ and the newer draft stays.
    // A stored entry that no longer reads as a draft is deleted.
    if (current && current->values != draft.values) return;
    HiveQorImpl::deleteData(kBox, key);
}

QCoro::Task<bool> send(TemplateDraft draft) {
    try {
        if (draft.kind == TemplateDraftKind::composition) {
            const auto reply =
                co_await EncounterRepoImpl::instance().createEncounterComposition(HIS_LOCAL::compositionOf(draft));
            co_return reply.isSuccess;
        }
        std::vector<CreateBodyArchTypeResult> bodies = HIS_LOCAL::archetypeResultsOf(draft);
        // With nothing to send the draft counts as taken, so callers forget it instead of offering
        // it again and again.
        if (bodies.empty()) co_return true;
        const auto saved = co_await ReportRepoImpl::instance().createArchTypeResult(std::move(bodies));
        // An empty list of saved results is treated as a refusal.
        co_return !saved.empty();
    } catch (const std::exception& e) {
        diag::printError(std::string("Template entries not sent: ") + e.what());
    }
    co_return false;
}

QCoro::Task<bool> saveOrKeep(TemplateDraft draft) {
    const std::string key = draft.key();
    try {
        keep(draft);
        // While an earlier draft of the same key is being sent, the newer values just stay in the
        // box; the earlier send's forget sees different values and leaves them there.
        if (HIS_LOCAL::isBusy(key) || connectivityMonitor().isOffline()) {
            HIS_LOCAL::keptToast();
            co_return false;
        }
        HIS_LOCAL::busyKeys().insert(key);
        // The draft is passed as a copy because forget needs its values after the reply.
        const bool taken = co_await send(draft);
        HIS_LOCAL::busyKeys().erase(key);
        if (taken) forget(draft);
        else HIS_LOCAL::keptToast();
        co_return taken;
    } catch (const std::exception& e) {
        HIS_LOCAL::busyKeys().erase(key);
        diag::printError(std::string("Template entries not saved: ") + e.what());
    }
    co_return false;
}

QCoro::Task<std::vector<TemplateDraft>> offerKept(std::string visitId) {
    std::vector<TemplateDraft> taken;
    // Declared outside the try block so that the handler can still release the busy marks.
    std::vector<TemplateDraft> drafts;
    try {
        drafts = HIS_LOCAL::takeOfferable(visitId);
        std::vector<TemplateDraft> unsaved;
        for (const TemplateDraft& draft : drafts) {
            const bool stored = co_await HIS_LOCAL::alreadyStored(draft);
            if (!stored) {
                unsaved.push_back(draft);
                continue;
            }
            forget(draft);
            // This draft leaves the list here, so the release calls further down no longer cover
            // its key.
            HIS_LOCAL::busyKeys().erase(draft.key());
        }
        drafts = std::move(unsaved);
        if (drafts.empty()) co_return taken;
        const QString title = translate("Kept_template_entries");
        const QString message = HIS_LOCAL::offerMessage(drafts);
        const std::optional<bool> answer = co_await Ports::popup().confirmation(title, message);
        // A clear no drops the drafts; a missing answer skips this and leaves them in the box.
        // Both then release the marks.
        if (answer && !*answer)
            for (const TemplateDraft& draft : drafts) forget(draft);
        if (!answer || !*answer) {
            HIS_LOCAL::release(drafts);
            co_return taken;
        }
        bool refused = false;
        for (const TemplateDraft& draft : drafts) {
            const bool sent = co_await send(draft);
            if (sent) {
                forget(draft);
                taken.push_back(draft);
            } else {
                refused = true;
            }
        }
        // The marks are held until the last draft has been tried, and a refused draft remains in
        // the box. However many were refused, one toast tells it.
        HIS_LOCAL::release(drafts);
        if (refused) Notifier::error(translate("Template_entries_not_saved"));
    } catch (const std::exception& e) {
        HIS_LOCAL::release(drafts);
        diag::printError(std::string("Kept template entries not offered: ") + e.what());
    }
    co_return taken;
}

} // namespace TemplateDrafts

TemplateDraftTracker::TemplateDraftTracker(TemplateDraft where, bool autoSave)
    : where_(std::move(where)), autoSave_(autoSave) {
    // Values passed in are cleared, so a draft gets its values from entered() alone.
    where_.values = Json::object();
}

// saveOrKeep owns its copy of the draft and QCoro tasks start at once, so the local copy is
// written before this returns and the send can outlive the tracker. Exceptions are caught because
// one leaving a destructor would end the program.
TemplateDraftTracker::~TemplateDraftTracker() {
    try {
        std::optional<TemplateDraft> draft = pending();
        if (!draft) return;
        if (saving_ > 0) {
            TemplateDrafts::keep(*draft);
            HIS_LOCAL::keptToast();
            return;
        }
        (void)TemplateDrafts::saveOrKeep(std::move(*draft));
    } catch (const std::exception& e) {
        diag::printError(std::string("Template entries lost: ") + e.what());
    }
}

std::optional<TemplateDraft> TemplateDraftTracker::pending() const {
    // Without a visit id a draft could not be read back, as fromJson refuses it.
    if (done_ || !autoSave_ || where_.visitId.empty()) return std::nullopt;
    std::optional<Json> values = unsaved();
    if (!values) return std::nullopt;
    TemplateDraft draft = where_;
    draft.values = std::move(*values);
    return draft;
}

void TemplateDraftTracker::keepUnsaved() {
    if (const std::optional<TemplateDraft> draft = pending()) TemplateDrafts::keep(*draft);
    // Set after pending() has run, because pending() returns nothing once done_ is true. From then
    // on the destructor neither keeps nor sends.
    done_ = autoSave_;
}

void TemplateDraftTracker::entered(const Json& values) { entered_ = values; }

void TemplateDraftTracker::saved(const Json& values) {
    lastSaved_ = values;
    // Entries changed while the save ran stay pending: after saved({"a": 1}) with {"a": 2}
    // entered, entered_ is left alone and unsaved() returns {"a": 2}.
    if (entered_ && *entered_ == values) entered_.reset();
}

std::optional<Json> TemplateDraftTracker::unsaved() const {
    if (!entered_ || !entered_->is_object() || !hasTemplateEntries(*entered_)) return std::nullopt;
    // Covers a form changed back to what it last saved: {"a": 1} saved, {"a": 2} entered, then
    // {"a": 1} again leaves nothing to save.
    if (lastSaved_ && *lastSaved_ == *entered_) return std::nullopt;
    return entered_;
}

} // namespace his
