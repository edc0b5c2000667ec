/*
 * Holds what a record's explorer shows and remembers: the result summary, the panel sizes and the
 * values its templates last loaded or saved. The summary is fetched once on construction and
 * passed on as text. Template values come in through the callbacks of recordTemplatesContext or
 * through onEntriesSaved, and both end in saveFilledTemplateData, which keeps them in two forms.
 * That function raises no signal itself, so its callers decide whether views rebuild.
 */
#include "core/emr/record_explorer_provider.h"

#include <exception>

#include <QPointer>
#include <QString>

#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/emr/record_contexts.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::string itemText(const Json& value) { return value.is_string() ? value.get<std::string>() : textForm(value); }

// A list is joined with commas, ["a", "b"] giving "a, b", and an object is reduced to its "value"
// entry, or to nothing without one. The separator depends on the text so far, so empty items at
// the start add no comma.
std::string summaryValueText(const Json& value) {
    if (value.is_array()) {
        std::string joined;
        for (const Json& item : value) joined += (joined.empty() ? "" : ", ") + itemText(item);
        return joined;
    }
    if (value.is_object()) {
        const auto it = value.find("value");
        return it == value.end() ? std::string() : itemText(*it);
    }
    return itemText(value);
}

// The key's text after its last "/".
std::string lastSegment(const std::string& key) {
    const auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// A missing or wrongly typed level gives "", which onResultLoaded takes as a reason to ignore the
// whole record.
std::string filledTemplateId(const Json& filledTemplate) {
    if (!filledTemplate.is_object()) return {};
    const auto record = filledTemplate.find("template");
    if (record == filledTemplate.end() || !record->is_object()) return {};
    const auto id = record->find("id");
    return id != record->end() && id->is_string() ? id->get<std::string>() : std::string();
}

} // namespace HIS_LOCAL
} // namespace

const char* explorerTabLabel(ExplorerTab tab) {
    switch (tab) {
    case ExplorerTab::emr: return "Emr";
    case ExplorerTab::pastVisitHistory: return "Past_visit_history";
    case ExplorerTab::files: return "Files";
    case ExplorerTab::fhir: return "FHIR";
    case ExplorerTab::medication: return "Medication";
    }
    return "";
}

std::vector<ExplorerTab> explorerTabs(EMRType type, const std::optional<std::string>& admissionId) {
    std::vector<ExplorerTab> tabs{ExplorerTab::emr, ExplorerTab::pastVisitHistory, ExplorerTab::files,
                                  ExplorerTab::fhir};
    // Medication needs both an admission id and a record kind other than outpatient; an empty id
    // counts as none.
    if (type != EMRType::outpatient && admissionId && !admissionId->empty()) tabs.push_back(ExplorerTab::medication);
    return tabs;
}

// An entry labelled "Pulse" with the value "72" gives "Pulse: 72, ", and the closing separator
// stays after the last one. Entries without a value are skipped, so the result can be empty even
// when there are entries.
std::string summaryText(const std::vector<ArcheTypeSummary>& entries) {
    std::string text;
    for (const ArcheTypeSummary& entry : entries) {
        if (!entry.value) continue;
        text += entry.label.value_or(std::string());
        text += ": " + HIS_LOCAL::summaryValueText(*entry.value) + ", ";
    }
    return text;
}

std::string toString(HistoryItemType type) {
    return type == HistoryItemType::table ? "HistoryItemType.table" : "HistoryItemType.widget";
}

// Both limits are exclusive, and a drag beyond them is refused rather than cut to the limit. The
// result tells the caller whether anything changed.
bool HistoryPane::dragListWidth(double drag) {
    const double width = listWidth + drag;
    if (width <= kMinListWidth || width >= kMaxListWidth || width == listWidth) return false;
    listWidth = width;
    return true;
}

// Together with takeEndDate this keeps the start strictly before the end: a missing, equal or
// later date is refused and the old one stays.
bool HistoryPane::takeStartDate(const std::optional<DateTime>& date) {
    if (!date || !(*date < endDate)) return false;
    startDate = *date;
    return true;
}

bool HistoryPane::takeEndDate(const std::optional<DateTime>& date) {
    if (!date || !(*date > startDate)) return false;
    endDate = *date;
    return true;
}

RecordExplorerProvider::RecordExplorerProvider(RecordExplorerArgs args, QObject* parent)
    : QObject(parent), args_(std::move(args)) {
    // Not awaited: the read guards itself against outliving the holder.
    (void)getSummary();
}

// Exceptions are caught here because the constructor drops the task and nobody would receive them.
// An empty answer leaves the summary as it was and raises no signal. The constructor must have
// filled args_ before the call, as the visit id is read at once.
QCoro::Task<void> RecordExplorerProvider::getSummary() {
    const LoadSlot::Ticket ticket = summarySlot_.begin();
    try {
        const std::vector<ArcheTypeSummary> entries = co_await ReportRepoImpl::instance().getSummary(args_.visitId);
        if (!ticket || entries.empty()) co_return;
        summary_ = summaryText(entries);
        if (args_.onSummary) args_.onSummary(summary_);
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("Result summary not read: ") + e.what());
    }
}

std::string RecordExplorerProvider::emdDescriptionForFront() const {
    // Counted in UTF-16 units, since size() of the UTF-8 string counts bytes and Cyrillic letters
    // take two each: a five-letter word would count as 10.
    const auto length = QString::fromStdString(summary_).size();
    return "Даатгалд зориулсан үзлэгийн 300 тэмдэгтээс " + std::to_string(length) + " тэмдэгт оруулсан байна.\n " +
           summary_;
}

void RecordExplorerProvider::toggleHeight() {
    // A height above the initial one, dragged or toggled, goes back to the initial height;
    // otherwise the tall one is taken.
    explorerHeight_ = explorerHeight_ > kInitialHeight ? kInitialHeight : kTallHeight;
    emit changed();
}

void RecordExplorerProvider::onUpdateExplorerHeight(double deltaY) {
    const double candidate = explorerHeight_ + deltaY;
    // The lower limit is exclusive and there is no upper one here; a refused drag raises no
    // signal.
    if (candidate <= kMinDragHeight || candidate == explorerHeight_) return;
    explorerHeight_ = candidate;
    emit changed();
}

void RecordExplorerProvider::toggleExpanded() {
    isExpanded_ = !isExpanded_;
    emit changed();
}

void RecordExplorerProvider::addTemplateInputs(const std::map<std::string, Json>& inputs) {
    for (const auto& [abbreviation, input] : inputs) templateInputs_[abbreviation] = input;
}

// savedValues_ merges over what was remembered, keyed by the last part of the path, so "a/b/pulse"
// is stored as "pulse" and fields absent from this save survive. lastValues_ is replaced outright
// and keeps whole keys, which a comparison with a template's current map needs.
void RecordExplorerProvider::saveFilledTemplateData(const std::vector<std::pair<std::string, Json>>& valuesByTemplate) {
    for (const auto& [templateId, values] : valuesByTemplate) {
        Json remembered = savedValues_.count(templateId) ? savedValues_[templateId] : Json::object();
        if (!remembered.is_object()) remembered = Json::object();
        if (values.is_object())
            for (auto it = values.begin(); it != values.end(); ++it) remembered[HIS_LOCAL::lastSegment(it.key())] = it.value();
        savedValues_[templateId] = std::move(remembered);
        lastValues_[templateId] = values.is_object() ? values : Json::object();
    }
}

// Points into the store, so a later save for the same template changes what the pointer shows;
// copy the map to keep it. Null means nothing was loaded or saved for that id.
const Json* RecordExplorerProvider::lastValues(const std::string& templateId) const {
    const auto it = lastValues_.find(templateId);
    return it == lastValues_.end() ? nullptr : &it->second;
}

void RecordExplorerProvider::onEntriesSaved(const std::vector<std::pair<std::string, Json>>& valuesByTemplate) {
    saveFilledTemplateData(valuesByTemplate);
    emit changed();
}

void RecordExplorerProvider::onResultLoaded(const Json& filledTemplate) {
    const std::string id = HIS_LOCAL::filledTemplateId(filledTemplate);
    if (id.empty()) return;
    const auto values = filledTemplate.find("values");
    saveFilledTemplateData({{id, values == filledTemplate.end() ? Json::object() : *values}});
    // The older record of the same template goes before the new one is appended, so there is one
    // per id and the last loaded stands at the end.
    std::erase_if(filledTemplates_, [&](const Json& kept) { return HIS_LOCAL::filledTemplateId(kept) == id; });
    filledTemplates_.push_back(filledTemplate);
    emit changed();
}

// The visit id and the expanded flag are read now and do not follow the explorer, so a new context
// is needed after toggleExpanded.
TemplateFormContext recordTemplatesContext(RecordExplorerProvider& explorer) {
    // The callbacks may be called after the explorer is destroyed; the QPointer is null by then
    // and they do nothing.
    const QPointer<RecordExplorerProvider> held(&explorer);
    TemplateFormContext context;
    context.mode = DialogType::create;
    context.visitId = explorer.visitId();
    context.expanded = explorer.isExpanded();
    context.onTemplateSaved = [held](const std::string& templateId, const Json& values) {
        if (held) held->saveFilledTemplateData({{templateId, values}});
    };
    context.onResultLoaded = [held](const Json& filledTemplate) {
        if (held) held->onResultLoaded(filledTemplate);
    };
    // Set to an empty lambda because calling an unset std::function throws.
    context.onTemplateChanged = [](const std::string&, const Json&) {};
    return context;
}

} // namespace his

#include "moc_record_explorer_provider.cpp"
