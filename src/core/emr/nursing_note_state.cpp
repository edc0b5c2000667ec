/*
 * Builds a nursing note from the last review-of-systems result of a visit, lets its rows be
 * edited, and sends it as one composition. Construction starts getResult(), which turns the
 * assessment's problem entries into numbered rows in a flat map of path to value. Typing and the
 * plan dialog write into that same map, and save() sends a copy of it. dateCreated_ is the key of
 * the current entry in notes_, so shown() returns null until a load has found an assessment, and
 * the two must change together. Loading, choosing a plan and saving each have their own slot, so
 * one does not cancel another's ticket.
 */
#include "core/emr/nursing_note_state.h"

#include <array>
#include <cstdio>
#include <exception>

#include <QLoggingCategory>
#include <QRandomGenerator>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/review_systems_items.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"

// Only warnings and above are on by default, which covers the failures logged here.
Q_LOGGING_CATEGORY(nursingNoteLog, "his.emr.nursingnote", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::array<std::string_view, 6> kProblemSuffixes = {"dy648|value", "dy482|value", "dy483|value",
                                                               "dy609|value", "dy677|value", "dy582|value"};

// Index 2 turns "dv1:0/dv5:replaceKey/dv9" into "dv1:0/dv5:2/dv9". The pattern must contain the
// placeholder: without it find() gives npos and replace() throws std::out_of_range.
std::string withIndex(std::string_view pattern, int index) {
    std::string path(pattern);
    constexpr std::string_view kReplaceKey = "replaceKey";
    path.replace(path.find(kReplaceKey), kReplaceKey.size(), std::to_string(index));
    return path;
}

// A value that is not a string becomes its JSON text, so the number 3 gives "3".
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

CreateBodyTemplateIds resultsBody(const std::string& visitId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{kReviewSystemsTemplateId, kNursingNoteTemplateId};
    body.encounterId = visitId;
    body.encounterIds = std::vector<std::string>{visitId};
    return body;
}

// The last review-of-systems result of the reply; none without one.
const Json* lastAssessment(const TemplateResult& reply) {
    const auto it = reply.raw.find(kReviewSystemsTemplateId);
    if (it == reply.raw.end() || !it->is_array() || it->empty() || !it->back().is_object()) return nullptr;
    return &it->back();
}

// Logged outside the coroutines: the logging macro's holder would stay in their frames.
void logFailure(const char* step, const char* what) {
    qCWarning(nursingNoteLog).noquote() << "ERROR: nursing note" << step << what;
}

} // namespace HIS_LOCAL
} // namespace

std::string nursingProblemPath(int index) { return "dv1/dv5:" + std::to_string(index) + "/dv6:0"; }
std::string nursingPlanPath(int index) { return HIS_LOCAL::withIndex("dv1:0/dv5:replaceKey/dv9", index); }
std::string nursingEvaluationPath(int index) { return HIS_LOCAL::withIndex("dv10:0/dv12:replaceKey/dv13:0", index); }

// Compares only the end of the key, so the path before it may vary: "abc/dy482|value" matches. The
// length test comes first because a shorter key would make the start position wrap round and
// substr() throw.
bool isNursingProblemKey(std::string_view key) {
    for (std::string_view suffix : HIS_LOCAL::kProblemSuffixes)
        if (key.size() >= suffix.size() && key.substr(key.size() - suffix.size()) == suffix) return true;
    return false;
}

// The bound is exclusive, so the largest number is 0xfffff and five digits always suffice; the
// sixth char holds the terminator. Smaller numbers are padded: 0x2a gives "[#0002a]".
std::string nursingProblemCode() {
    char tag[6];
    std::snprintf(tag, sizeof tag, "%05x", QRandomGenerator::global()->bounded(0x100000));
    return std::string("[#") + tag + "]";
}

// Checks the whole answer before building, so one wrong entry rejects it all. {"Rest": ["Calm",
// "Sleeps"]} gives the plan "- Rest\n" and the evaluation "- Calm\n- Sleeps"; only the plan ends
// in a line break. An empty object is a valid answer with two empty texts.
std::optional<ChosenPlanTexts> chosenPlanTexts(const std::optional<Json>& answer) {
    if (!answer || !answer->is_object()) return std::nullopt;
    for (const auto& [plan, evaluations] : answer->items()) {
        if (!evaluations.is_array()) return std::nullopt;
        for (const Json& e : evaluations)
            if (!e.is_string()) return std::nullopt;
    }
    ChosenPlanTexts texts;
    for (const auto& [plan, evaluations] : answer->items()) {
        texts.plan += "- " + plan + "\n";
        for (const Json& e : evaluations) {
            if (!texts.evaluation.empty()) texts.evaluation += "\n";
            texts.evaluation += "- " + e.get<std::string>();
        }
    }
    return texts;
}

// The load runs up to its first suspension inside this constructor, so its first changed() comes
// before a caller can connect; read isLoading() once after construction. The view is held by
// reference and must outlive its use here.
NursingNoteState::NursingNoteState(NursingNoteView& view, std::string visitId, Admission admission, QObject* parent)
    : QObject(parent), view_(view), visitId_(std::move(visitId)), admission_(std::move(admission)) {
    getResult();
}

// The pointer dies when getResult() clears notes_, so take it anew after each await.
NursingNoteEntry* NursingNoteState::shown() {
    const auto it = notes_.find(dateCreated_);
    return it == notes_.end() ? nullptr : &it->second;
}

const NursingNoteEntry* NursingNoteState::shown() const {
    const auto it = notes_.find(dateCreated_);
    return it == notes_.end() ? nullptr : &it->second;
}

QString NursingNoteState::textAt(const std::string& path) const {
    const NursingNoteEntry* entry = shown();
    if (!entry) return {};
    const auto it = entry->values.find(path);
    return it != entry->values.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Without a shown assessment the text is dropped.
void NursingNoteState::setText(const std::string& path, const QString& text) {
    if (NursingNoteEntry* entry = shown()) entry->values[path] = text.toStdString();
}

QCoro::Task<void> NursingNoteState::getResult() {
    const LoadSlot::Ticket ticket = load_.begin();
    isLoading_ = true;
    emit changed();
    try {
        const auto reply = co_await EncounterRepoImpl::instance().getCompositionResults(HIS_LOCAL::resultsBody(visitId_));
        if (!ticket) co_return;
        if (reply.isSuccess && reply.result) {
            // Reached only on success: a failed reply keeps the old rows, while a good one
            // replaces them along with any typed text. With no assessment in it, both members stay
            // empty and shown() gives null.
            notes_.clear();
            dateCreated_.clear();
            if (const Json* last = HIS_LOCAL::lastAssessment(*reply.result)) {
                // An assessment without a creation time as text is keyed by the current time, so
                // it can still be shown.
                const auto created = last->find("dateCreated");
                const std::string key = created != last->end() && created->is_string() ? created->get<std::string>()
                                                                                       : Clock::now().toIsoString();
                NursingNoteEntry entry;
                for (const auto& [path, value] : last->items())
                    if (isNursingProblemKey(path) && !value.is_null()) entry.problems.push_back(HIS_LOCAL::textOf(value));
                // Row numbers follow the order in which the problems were collected. The first
                // gets "dv1/dv5:0/dv6:0|value" with its text, plus a terminology and a fresh code
                // under the same base.
                for (std::size_t i = 0; i < entry.problems.size(); ++i) {
                    const std::string base = nursingProblemPath(static_cast<int>(i));
                    entry.values[base + "|value"] = entry.problems[i];
                    entry.values[base + "|terminology"] = "external";
                    entry.values[base + "|code"] = nursingProblemCode();
                }
                dateCreated_ = key;
                notes_.emplace(key, std::move(entry));
            }
        }
    } catch (const std::exception& e) {
        // Logging touches no member, so it may precede the ticket test.
        HIS_LOCAL::logFailure("results", e.what());
        if (!ticket) co_return;
    }
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> NursingNoteState::choosePlan(int index, std::string problem) {
    const LoadSlot::Ticket ticket = plan_.begin();
    Json arguments = Json::object();
    arguments["problem"] = problem;
    const std::optional<Json> answer = co_await openDialog(templates_dialogs::kChoosePlan, arguments);
    if (!ticket) co_return;
    const std::optional<ChosenPlanTexts> texts = chosenPlanTexts(answer);
    // Looked up after the dialog, since a load may have replaced the entry meanwhile. An answer of
    // the wrong shape, or none, leaves the row's texts as they were.
    NursingNoteEntry* entry = shown();
    if (!texts || !entry) co_return;
    entry->values[nursingPlanPath(index)] = texts->plan;
    entry->values[nursingEvaluationPath(index)] = texts->evaluation;
    // setText() does not raise this, so typing never causes the fields to be rebuilt.
    ++tableKey_;
    emit changed();
}

QCoro::Task<void> NursingNoteState::save() {
    if (isSaving_) co_return;
    if (visitId_.empty()) {
        Notifier::error(translate("Template_needs_visit"));
        co_return;
    }
    const NursingNoteEntry* entry = shown();
    if (!entry) {
        Notifier::info(translate("Nursing_note_without_assessment"));
        co_return;
    }
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    // A copy, so typing during the request changes the entry but not what is sent.
    Json data = entry->values;
    isSaving_ = true;
    emit changed();
    try {
        const auto reply = co_await EncounterRepoImpl::instance().createEncounterComposition(
            CreateBodyEncounterComposition::of(kNursingNoteTemplateId, visitId_, std::move(data)));
        if (!ticket) co_return;
        isSaving_ = false;
        emit changed();
        // The flag is cleared before this, so the state can save again even when nobody is there
        // to see the outcome.
        if (!view_.isStillShown()) co_return;
        if (reply.isSuccess) {
            // From here on no member is read, so closing the note may also end this state.
            view_.closeSaved();
            Notifier::success(translate("Successfully_saved"));
        } else {
            Notifier::error(replyMessageOr(reply, translate("Error")));
        }
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("save", e.what());
        if (!ticket) co_return;
        isSaving_ = false;
        emit changed();
    }
}

} // namespace his

#include "moc_nursing_note_state.cpp"
