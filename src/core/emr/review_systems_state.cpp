/*
 * Keeps the state behind the review sheet: the picked nursing problems, the column map that ticks,
 * choices, notes and problems all write into, and the loading and saving around it.
 * NursingProblemsState rebuilds its keys after each pick or note and hands the result to a
 * callback, through which the sheet merges it into its column. The sheet emits changed after each
 * edit so that the view can redraw. Its coroutines take a ticket before they suspend and test it
 * on resuming, before they touch any member.
 */
#include "core/emr/review_systems_state.h"

#include <algorithm>

#include <QLoggingCategory>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/emr/encounter_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"

// The default threshold is warning, so the debug lines of logTick appear only when logging rules
// enable them.
Q_LOGGING_CATEGORY(reviewSystemsLog, "his.emr.reviewsystems", QtWarningMsg)

namespace his {

namespace {
namespace HIS_LOCAL {

// The leading colon is part of the match, so indexed() has to put a colon back in front of the
// number.
constexpr std::string_view kReplaceKey = ":replaceKey";

// Label and value must both agree, so two codes with the same value but different labels are
// separate picks.
bool sameCode(const TemplateElementInputCode& a, const TemplateElementInputCode& b) {
    return a.value == b.value && a.label == b.label;
}

// For i = 2, "dy481:replaceKey/dy483" becomes "dy481:2/dy483". A key without the placeholder comes
// back unchanged whatever i is.
std::string indexed(const std::string& groupKey, std::size_t i) {
    std::string path = groupKey;
    const auto at = path.find(kReplaceKey);
    if (at != std::string::npos) path.replace(at, kReplaceKey.size(), ":" + std::to_string(i));
    return path;
}

CreateBodyTemplateIds inputsBody() {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{kReviewSystemsTemplateId};
    return body;
}

void logTick(const std::string& column, bool ticked, const std::string& marker) {
    qCDebug(reviewSystemsLog).noquote() << "date" << QString::fromStdString(column) << ", value" << ticked
                                       << "Local key:" << QString::fromStdString(marker);
}

void logFailure(const char* step, const std::exception& e) {
    qCWarning(reviewSystemsLog).noquote() << "ERROR:" << step << e.what();
}

} // namespace HIS_LOCAL
} // namespace

// --- The problems column

const std::vector<NursingProblemGroup>& nursingProblemGroups() {
    // The display keys equal the paths of the lines in section 7 of the checklist, which is how
    // the numbers reach those cells. A group without one still writes its codes but gets no
    // summary.
    static const std::vector<NursingProblemGroup> groups = {
        {"dy452/dy460/dy468/dy476/dy479/dy481:replaceKey/dy483", 21, "dt65/remove/dy479"},
        {"dy452/dy460/dy468/dy476/dy622/dy645:replaceKey/dy648", 16, "dt65/remove/dy622"},
        {"dy452/dy460/dy468/dy476/dy584/dy607:replaceKey/dy609", 11, "dt65/remove/dy584"},
        {"dy452/dy460/dy468/dy476/dy547/dy578:replaceKey/dy582", 20, "dt65/remove/dy547"},
        {"dy452/dy460/dy468/dy476/dy667/dy675:replaceKey/dy677", 12, "dt65/remove/dy667"},
        {"dy1/dy19/dy20/dy21/dy26/dy127:replaceKey/dy128", 33, std::nullopt},
        {"dy221/dy223/dy225:0/dy232/dy236:0/dy237", 6, std::nullopt},
        {"dy274/dy300/dy328:0/dy329", NursingProblemGroup::kNoteRows, std::nullopt},
        {"dy274/dy300/dy303/dy311:0/dy312", NursingProblemGroup::kNoteRows, std::nullopt},
    };
    return groups;
}

// For a key ending in "dy481:replaceKey/dy483" this gives "dy483", the abbreviation groupCodes
// looks up; a key without a slash is returned whole.
std::string sliceKey(std::string_view groupKey) {
    const auto at = groupKey.rfind('/');
    return std::string(at == std::string_view::npos ? groupKey : groupKey.substr(at + 1));
}

// "12. Text" gives "12"; a label without ". " is returned whole.
std::string problemNumber(std::string_view label) {
    const auto at = label.find(". ");
    return std::string(at == std::string_view::npos ? label : label.substr(0, at));
}

std::vector<TemplateElementInputCode> groupCodes(const NursingProblemGroup& group, const InputsByAbv& inputs) {
    const auto found = inputs.find(sliceKey(group.key));
    if (found == inputs.end() || found->second.inputs.empty()) return {};
    return found->second.inputs.front().codes;
}

NursingProblemsState::NursingProblemsState(std::function<void(const ProblemsChange&)> onChanged)
    : onChanged_(std::move(onChanged)) {}

const std::vector<TemplateElementInputCode>& NursingProblemsState::selected(const std::string& groupKey) const {
    // Shared empty list, so that a reference can be returned for a group nothing was picked in. A
    // reference to a real list should not be kept across toggle, which may move or change it.
    static const std::vector<TemplateElementInputCode> none;
    for (const auto& [key, codes] : selected_)
        if (key == groupKey) return codes;
    return none;
}

bool NursingProblemsState::isSelected(const std::string& groupKey, const TemplateElementInputCode& code) const {
    const auto& codes = selected(groupKey);
    return std::any_of(codes.begin(), codes.end(),
                       [&code](const TemplateElementInputCode& c) { return HIS_LOCAL::sameCode(c, code); });
}

void NursingProblemsState::toggle(const std::string& groupKey, const TemplateElementInputCode& code) {
    auto entry = std::find_if(selected_.begin(), selected_.end(), [&groupKey](const auto& e) { return e.first == groupKey; });
    if (entry == selected_.end()) {
        selected_.emplace_back(groupKey, std::vector<TemplateElementInputCode>{});
        entry = std::prev(selected_.end());
    }
    auto& codes = entry->second;
    const auto at = std::find_if(codes.begin(), codes.end(),
                                 [&code](const TemplateElementInputCode& c) { return HIS_LOCAL::sameCode(c, code); });
    // The position in the list becomes the index in the path, so picks keep their order. Removing
    // the first of three moves the others from 1 and 2 to 0 and 1, which is why generateData
    // rebuilds every key.
    if (at == codes.end()) codes.push_back(code);
    else codes.erase(at);
    generateData();
}

void NursingProblemsState::setNote(const std::string& groupKey, const std::string& text) {
    // Notes are not listed in written_, so they survive each rebuild in generateData.
    values_[groupKey] = text;
    generateData();
}

ProblemsChange NursingProblemsState::generateData() {
    ProblemsChange change;
    // Keys of the previous round are reported as removed even if they are written again below.
    // This drops an index that is no longer used, such as 2 after three picks shrink to two.
    change.removed = written_;
    for (const std::string& key : written_) values_.erase(key);
    written_.clear();
    // Kept apart from values_ so that the display text is part of the change but not of the
    // lasting values.
    Json summary = Json::object();
    for (const NursingProblemGroup& group : groups()) {
        const auto& codes = selected(group.key);
        std::string numbers;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::string path = HIS_LOCAL::indexed(group.key, i);
            const std::string label = codes[i].getLabel().value_or("");
            for (const char* suffix : {"|terminology", "|code", "|value"}) written_.push_back(path + suffix);
            values_[path + "|terminology"] = "local";
            values_[path + "|code"] = codes[i].value.value_or("");
            values_[path + "|value"] = label;
            // Labels starting "3. " and "12. " give "3, 12".
            numbers += (numbers.empty() ? "" : ", ") + problemNumber(label);
        }
        if (group.displayKey) {
            // Reported as removed each time, so the summary disappears once the group's last pick
            // is gone.
            change.removed.push_back(*group.displayKey);
            if (!codes.empty()) summary[*group.displayKey] = numbers;
        }
    }
    change.set = values_;
    for (auto it = summary.begin(); it != summary.end(); ++it) change.set[it.key()] = *it;
    if (onChanged_) onChanged_(change);
    return change;
}

// --- The sheet

ReviewSystemsSheet::ReviewSystemsSheet(ReviewSystemsView& view, std::optional<std::string> visitId,
                                       Admission admission, QObject* parent)
    : QObject(parent),
      view_(view),
      visitId_(std::move(visitId)),
      admission_(std::move(admission)),
      items_(reviewSystemsItems()),
      columnKey_(DateTimeFormatting::formatPattern(Clock::now(), "yyyy/MM/dd HH:mm")),
      problems_([this](const ProblemsChange& change) { applyProblems(change); }) {
    // The task is not awaited, so the constructor returns while the request is pending and items_
    // still has only the fixed lines.
    getInputs();
}

QCoro::Task<void> ReviewSystemsSheet::getInputs() {
    const LoadSlot::Ticket ticket = load_.begin();
    try {
        const auto reply =
            co_await EncounterRepoImpl::instance().getEncounterTemplateElementsInputsByAbv(HIS_LOCAL::inputsBody());
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        inputs_ = inputsByAbv(reply.result->inputs);
        // This replaces child lists inside items_, so node pointers taken earlier may no longer
        // hold; changed tells the view to read the tree again.
        processData(items_, nullptr, inputs_);
        isLoading_ = false;
        emit changed();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("inputs", e);
    }
}

void ReviewSystemsSheet::onChangeCheckBox(const OeVSMT& node, bool ticked, const OeVSMT* parent) {
    HIS_LOCAL::logTick(columnKey_, ticked, markerKey(node, parent));
    // The qualifier is needed because the member of the same name hides the free function.
    his::onChangeCheckBox(column_, items_, node, ticked, parent);
    emit changed();
}

void ReviewSystemsSheet::onChooseChoice(const OeVSMT& node, const std::optional<QString>& code) {
    his::onChooseChoice(column_, node, code);
    emit changed();
}

QCoro::Task<void> ReviewSystemsSheet::showTextInputDialog(const OeVSMT& node) {
    const LoadSlot::Ticket ticket = note_.begin();
    // Taken before the wait, because the tree can be refilled while the dialog is open and node
    // might then no longer exist.
    const std::string key = noteKey(node);
    const std::optional<QString> text = co_await view_.askNote();
    // No text leaves the old note alone, while an empty text is stored as an empty note.
    if (!ticket || !text) co_return;
    column_[key] = text->toStdString();
    emit changed();
}

void ReviewSystemsSheet::addValues(const Json& map) {
    for (auto it = map.begin(); it != map.end(); ++it) column_[it.key()] = *it;
    emit changed();
}

void ReviewSystemsSheet::applyProblems(const ProblemsChange& change) {
    // Removal has to come before addValues, since a key can be in both lists and would otherwise
    // be lost.
    for (const std::string& key : change.removed) column_.erase(key);
    addValues(change.set);
}

QCoro::Task<void> ReviewSystemsSheet::save() {
    // saving_ blocks a second save while one is under way.
    if (!visitId_ || visitId_->empty() || saving_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    saving_ = true;
    emit changed();
    try {
        // The payload is built before the wait, so edits made during the request are not part of
        // it.
        const auto reply = co_await EncounterRepoImpl::instance().createEncounterComposition(
            CreateBodyEncounterComposition::of(kReviewSystemsTemplateId, *visitId_, reviewSystemsPayload(column_)));
        if (!ticket) co_return;
        saving_ = false;
        emit changed();
        // The state is already reset at this point, so a view that is no longer shown only misses
        // the closing and the message.
        if (!view_.isStillShown()) co_return;
        if (reply.isSuccess) {
            view_.closeSaved();
            Notifier::success(translate("Successfully_saved"));
        } else {
            Notifier::error(replyMessageOr(reply, translate("Error")));
        }
    } catch (const std::exception& e) {
        // Logged before the ticket test, so the failure is recorded even when the ticket no longer
        // holds.
        HIS_LOCAL::logFailure("save", e);
        if (!ticket) co_return;
        saving_ = false;
        emit changed();
    }
}

} // namespace his

#include "moc_review_systems_state.cpp"
