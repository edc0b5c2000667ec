/*
 * Keeps the editable results of one specimen in step with the server. A fetch empties the table,
 * loads the lines and then asks for the reference texts of the "TEXT" ones. Typed text goes into
 * the entries, and the send body is built from those entries rather than from the lines. A
 * successful send or receipt starts a new fetch. Each coroutine tests its ticket after a request
 * and stops without touching the state if the ticket no longer holds.
 */
#include "core/lab/lab_result_entry_state.h"

#include <algorithm>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/lab/sample_reception.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_result_entry_detail {

// The line ids double as analysis ids here: they go into the analysis search, and referenceOf
// looks the answers up by line id.
std::vector<std::string> textLineIds(const std::vector<SpecimenDetail>& lines) {
    std::vector<std::string> ids;
    for (const SpecimenDetail& line : lines)
        if (line.rtype == "TEXT") ids.push_back(line.id.value_or(""));
    return ids;
}

// One search covers the whole id list, so a table with many text lines costs a single extra
// request.
BaseFilter analysisSearch(const std::vector<std::string>& ids) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("id", "EQ", Json(ids));
    return filter;
}

// The stored value is JSON and need not be a string, hence textForm. An absent value and a JSON
// null both give an empty text.
QString referenceTextOf(const LabAnalyze& analysis) {
    if (!analysis.referenceText || analysis.referenceText->is_null()) return {};
    return QString::fromStdString(textForm(*analysis.referenceText));
}

} // namespace lab_result_entry_detail
using namespace lab_result_entry_detail;

LabResultEntryState::LabResultEntryState(Specimen specimen, QObject* parent)
    : QObject(parent), specimen_(std::move(specimen)) {}

// None has two meanings: the id is not listed, or its line has no result yet.
std::optional<std::string> LabResultEntryState::resultOf(const std::string& lineId) const {
    const auto found = results_.find(lineId);
    return found == results_.end() ? std::nullopt : found->second;
}

// Both copies are written because lines() shows one and inputResultBody reads the other. A cleared
// field is stored as "", not as none. No signal is emitted, and a line index past the end is
// ignored.
void LabResultEntryState::setResult(std::size_t line, const QString& text) {
    if (line >= lines_.size()) return;
    const std::string typed = text.toStdString();
    lines_[line].result = typed;
    results_[lines_[line].id.value_or("")] = typed;
}

// A found analysis wins even when its text is empty; the line's own text serves only when the
// search gave no such analysis.
QString LabResultEntryState::referenceOf(const SpecimenDetail& line) const {
    if (line.rtype == "DETAIL") return QString::fromStdString(line.reference.value_or(""));
    const auto found = analysisTexts_.find(line.id.value_or(""));
    if (found != analysisTexts_.end()) return found->second;
    return QString::fromStdString(line.referenceText.value_or(""));
}

// A line without a status counts as not analysed.
bool LabResultEntryState::isAnalysed(const SpecimenDetail& line) {
    return line.status && line.status->nameMn == kAnalysed;
}

// Without the empty check a table with no lines would count as all ticked, since 0 equals 0.
bool LabResultEntryState::isAllTicked() const { return !lines_.empty() && selection_.size() == lines_.size(); }

void LabResultEntryState::toggle(const std::string& lineId) {
    // erase returns 0 when the id was not ticked, and only then is it inserted.
    if (!selection_.erase(lineId)) selection_.insert(lineId);
    emit changed();
}

void LabResultEntryState::toggleAll(bool ticked) {
    if (ticked) {
        for (const SpecimenDetail& line : lines_)
            if (isAnalysed(line)) selection_.insert(line.id.value_or(""));
    } else {
        selection_.clear();
    }
    emit changed();
}

// With ids a, b, c: from b, down gives c and up gives a; from c, down gives none.
std::optional<std::string> LabResultEntryState::neighbourOf(const std::string& lineId, bool down) const {
    const auto at = std::find(ids_.begin(), ids_.end(), lineId);
    if (at == ids_.end()) return std::nullopt;
    if (down) {
        if (at + 1 == ids_.end()) return std::nullopt;
        return *(at + 1);
    }
    if (at == ids_.begin()) return std::nullopt;
    return *(at - 1);
}

// Ids without a result are sent too, with none as their result. Lines sharing an id produce one
// entry.
CreateBodyInputResult LabResultEntryState::inputResultBody() const {
    CreateBodyInputResult body;
    for (const std::string& id : ids_) {
        LabResults line;
        line.id = id;
        line.result = resultOf(id);
        body.results.push_back(std::move(line));
    }
    body.specimenId = specimen_.id;
    return body;
}

CreateBodyCollect LabResultEntryState::receiveBody() const { return receivedBody({specimen_.id.value_or("")}); }

void LabResultEntryState::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

// The first line with an id decides its entry: ids A, B, A with results 1, 2, 3 give the order A,
// B and the result 1 for A. The maps must be empty beforehand, or old entries would win over the
// fetched ones.
void LabResultEntryState::takeLines(std::vector<SpecimenDetail> lines) {
    lines_ = std::move(lines);
    for (const SpecimenDetail& line : lines_) {
        const std::string id = line.id.value_or("");
        if (results_.emplace(id, line.result).second) ids_.push_back(id);
    }
}

QCoro::Task<void> LabResultEntryState::getDetails() {
    const std::string id = specimen_.id.value_or("");
    if (id.empty()) co_return;
    const LoadSlot::Ticket ticket = details_.begin();
    // What is sent is what the last fetch showed: the entries start again from its lines.
    lines_.clear();
    ids_.clear();
    results_.clear();
    analysisTexts_.clear();
    setLoading(true);
    emit linesChanged();
    ResponseHelper<ListResponse<SpecimenDetail>> found = co_await PmsApi::specimenDetail(id);
    if (!ticket) co_return;
    // A failed fetch leaves the table empty but still reaches the end of the loading below.
    if (found.isSuccess && found.result) {
        takeLines(std::move(found.result->data));
        const std::vector<std::string> noted = textLineIds(lines_);
        if (!noted.empty()) {
            const ResponseHelper<ListResponse<LabAnalyze>> analyses =
                co_await LabRepoImpl::instance().searchLabTestAnalyze(analysisSearch(noted));
            if (!ticket) co_return;
            // If this search fails the lines stay, and referenceOf falls back to their own texts.
            if (analyses.isSuccess && analyses.result)
                for (const LabAnalyze& analysis : analyses.result->data)
                    analysisTexts_[analysis.id.value_or("")] = referenceTextOf(analysis);
        }
    }
    setLoading(false);
    emit linesChanged();
}

QCoro::Task<void> LabResultEntryState::inputResult() {
    // Loading is true from creation, so this also blocks a send before the first fetch has
    // finished.
    if (loading_) co_return;
    const LoadSlot::Ticket ticket = send_.begin();
    setLoading(true);
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::inputLabResult(inputResultBody());
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // The fetch ends the loading; the lines then show the server's results.
        (void)getDetails();
        const QString message = QStringLiteral("Successful");
        co_await Ports::popup().success(message);
        co_return;
    }
    // The typed entries are untouched on failure, so they can be sent again.
    setLoading(false);
    const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
    co_await Ports::popup().error(message);
}

// Unlike inputResult, this neither checks nor sets the loading flag; only the fetch after a
// success does.
QCoro::Task<void> LabResultEntryState::receiveSpecimen() {
    const LoadSlot::Ticket ticket = receive_.begin();
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::createNewCollect(receiveBody());
    if (!ticket) co_return;
    if (reply.isSuccess) {
        Notifier::success(translate("Successfully_received"));
        (void)getDetails();
        co_return;
    }
    const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
    co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_lab_result_entry_state.cpp"
