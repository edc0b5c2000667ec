/*
 * Turns ticked template fields into an AQL query and its answer into a table with patient names. A
 * chosen template's element tree is flattened into a list of fields that can be ticked; the ticks
 * become query text, which runs one page at a time. Each successful answer rebuilds the columns,
 * then starts a lookup of the patients its rows refer to, so the table appears first and the names
 * follow. Each awaited fetch holds a ticket of its own slot, and a ticket that no longer holds
 * ends the coroutine before members are touched.
 */
#include "core/emr/open_ehr_query_builder_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QChar>
#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/date_extensions.h"
#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/net/reply_message.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Paths and node ids are pasted into the query text unescaped, so this list, with letters, digits
// and blanks, bounds what can reach the query. Adding a mark here widens that for both.
constexpr std::string_view kPathMarks = "_-./[]',:";

// The template of a suggestion's value; none when the text does not read as one.
std::optional<Template> templateOf(const QString& text) {
    try {
        return Template::fromJson(parseJsonOrThrow(text.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("Query builder: the chosen template does not read: ") + e.what());
        return std::nullopt;
    }
}

// One id is asked for, which is why chooseTemplate reads just the first element of the reply.
CreateBodyTemplateIds treeBody(const std::string& templateId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{templateId};
    return body;
}

// Every " a_a" piece taken out of an answer's column path.
std::string withoutAlias(std::string path) {
    constexpr std::string_view alias = "a_a";
    // The search resumes at the erased position because the rest has moved left into it:
    // "a_a/content/value" becomes "/content/value", the form the tickable nodes are keyed by.
    for (auto at = path.find(alias); at != std::string::npos; at = path.find(alias, at)) path.erase(at, alias.size());
    return path;
}

// The position of a column named "#<digits>"; none for any other name.
std::optional<int> columnNumber(const Json& column) {
    const auto name = column.find("name");
    if (name == column.end() || !name->is_string()) return std::nullopt;
    const std::string& text = name->get_ref<const std::string&>();
    // At least one digit and at most nine, so the sum below cannot overflow: "#12" gives 12, while
    // "#" and "#1x" give none.
    if (text.size() < 2 || text.size() > 10 || text[0] != '#') return std::nullopt;
    long long number = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    if (number > 1000000) return std::nullopt;
    return int(number);
}

std::string columnPath(const Json& column) {
    const auto path = column.find("path");
    return path != column.end() && path->is_string() ? path->get<std::string>() : std::string();
}

// With the path "/content/x" and the node id "n" this gives "SELECT a_a/content/x,
// a_a/context/start_time/value, e/ehr_id/value FROM EHR e CONTAINS COMPOSITION a_a[n]". The EHR id
// must stay the last column, since lookUpPatients reads it from the last item of a row. The two
// fixed columns must also match kStartTimePath and kEhrIdPath, by which buildColumns recognises
// them.
std::string queryOf(const std::vector<std::string>& paths, const std::string& nodeId) {
    std::string text = "SELECT ";
    for (const auto& path : paths) text += "a_a" + path + ", ";
    text += "a_a/context/start_time/value, e/ehr_id/value FROM EHR e CONTAINS COMPOSITION a_a[" + nodeId + "]";
    return text;
}

// Rounds up, so 101 results at 50 a page make 3 pages and 100 make 2. A fetch of 0 or less gives 0
// instead of dividing by it.
std::int64_t pagesOf(std::int64_t resultSize, std::int64_t fetch) {
    if (fetch <= 0) return 0;
    return resultSize / fetch + (resultSize % fetch ? 1 : 0);
}

void logQuery(const std::string& query) { diag::print("AQL query: " + query); }

} // namespace HIS_LOCAL
} // namespace

OpenEhrQueryBuilderProvider::OpenEhrQueryBuilderProvider(QObject* parent) : QObject(parent) {}

// Decoded to UTF-16 first, so letters of other alphabets pass as letters and not as stray bytes.
// An empty text passes too; a caller that needs some text has to test for that itself.
bool OpenEhrQueryBuilderProvider::isAqlPath(std::string_view text) {
    const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (const QChar c : wide) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ')) continue;
        // The range test comes before the narrowing to char, which could otherwise turn a wide
        // character into one of the marks.
        if (c.unicode() < 128 && HIS_LOCAL::kPathMarks.find(char(c.unicode())) != std::string_view::npos) continue;
        return false;
    }
    return true;
}

bool OpenEhrQueryBuilderProvider::isSelected(std::string_view aqlPath) const {
    return std::find(selection_.begin(), selection_.end(), aqlPath) != selection_.end();
}

QCoro::Task<void> OpenEhrQueryBuilderProvider::chooseTemplate(QString templateJson) {
    // Parsed before the slot is begun, so a text that does not read leaves the present template
    // and its running fetch alone.
    std::optional<Template> chosen = HIS_LOCAL::templateOf(templateJson);
    if (!chosen) co_return;
    const LoadSlot::Ticket ticket = tree_.begin();
    template_ = std::move(chosen);
    fillable_.clear();
    selection_.clear();
    const std::optional<std::string> id = template_->id;
    // Without an id there is no tree to fetch, and the template stays chosen with nothing to tick.
    treeLoading_ = id.has_value();
    emit changed();
    if (!id) co_return;
    const CreateBodyTemplateIds body = HIS_LOCAL::treeBody(*id);
    const auto reply = co_await EncounterRepoImpl::getEncounterTemplateElements(body);
    if (!ticket) co_return;
    treeLoading_ = false;
    if (reply.isSuccess && reply.result && !reply.result->elements.empty()) {
        element_ = reply.result->elements.front().second;
        collectFillable(element_->childs);
    }
    emit changed();
}

// Walks the tree depth first, parents before children. The first node with a given path is kept
// and later ones are passed over, so a path stands for one tickable field.
void OpenEhrQueryBuilderProvider::collectFillable(const TemplateNodes& nodes) {
    for (const TemplateNode& node : nodes) {
        if (!node) continue;
        if (node->isFillable() && !node->hidden) {
            const std::string path = node->aqlPath.value_or("");
            if (!findKeyed(fillable_, path)) {
                if (isAqlPath(path)) {
                    fillable_.emplace_back(path, node);
                } else if (refusedPaths_.insert(path).second) {
                    diag::print("Query builder: a node whose path is not an AQL path is left out: " + path);
                }
            }
        }
        // Outside the test above on purpose: a hidden or unfillable node is not offered itself,
        // but its children still may be.
        collectFillable(node->childs);
    }
}

// Unticking needs no check, while ticking needs a path that collectFillable accepted. An unknown
// path changes nothing and raises no signal.
void OpenEhrQueryBuilderProvider::toggle(const std::string& aqlPath) {
    const auto it = std::find(selection_.begin(), selection_.end(), aqlPath);
    if (it != selection_.end()) selection_.erase(it);
    else if (findKeyed(fillable_, aqlPath)) selection_.push_back(aqlPath);
    else return;
    emit changed();
}

std::optional<std::string> OpenEhrQueryBuilderProvider::queryText() const {
    if (selection_.empty() || !template_) return std::nullopt;
    const std::string nodeId = template_->nodeId.value_or("");
    // Emptiness is tested apart because isAqlPath accepts an empty text, which would leave "a_a[]"
    // in the query.
    if (nodeId.empty() || !isAqlPath(nodeId)) return std::nullopt;
    for (const auto& path : selection_)
        if (!isAqlPath(path)) return std::nullopt;
    return HIS_LOCAL::queryOf(selection_, nodeId);
}

// Having no tick is a quiet no-op; having ticks but no usable node id is logged and shown as an
// error.
QCoro::Task<void> OpenEhrQueryBuilderProvider::apply() {
    if (selection_.empty()) co_return;
    std::optional<std::string> query = queryText();
    if (!query) {
        diag::print("Query builder: the template's node id is not an AQL path: " +
                    (template_ ? template_->nodeId.value_or("") : std::string()));
        const QString message = QStringLiteral("Error");
        co_await Ports::popup().error(message);
        co_return;
    }
    co_await run(std::move(*query), 0);
}

// Pages count from 0. The query repeated is the last one that was answered, not the present ticks,
// so ticking between pages does not mix two queries in one table.
QCoro::Task<void> OpenEhrQueryBuilderProvider::changePage(int page) {
    if (!lastQuery_ || page < 0) co_return;
    co_await run(*lastQuery_, page);
}

// The query is taken by value so that the coroutine owns it while suspended; changePage passes the
// contents of lastQuery_, which another run may replace meanwhile.
QCoro::Task<void> OpenEhrQueryBuilderProvider::run(std::string query, int page) {
    const LoadSlot::Ticket ticket = query_.begin();
    // The old table goes at once, but lastQuery_, page_ and pages_ stay, so after a failure
    // changePage can still repeat the earlier query.
    columns_.clear();
    answer_.reset();
    running_ = true;
    emit changed();
    HIS_LOCAL::logQuery(query);
    // Widened before multiplying so that a high page number does not overflow int; page 3 at 50
    // rows starts at offset 150.
    const std::int64_t offset = std::int64_t(page) * fetch_;
    const auto reply = co_await EncounterRepoImpl::instance().aqlQuery(query, fetch_, offset);
    if (!ticket) co_return;
    running_ = false;
    if (!reply.isSuccess || !reply.result) {
        ++tableKey_;
        emit changed();
        const QString message = replyMessageOr(reply, QStringLiteral("Error"));
        co_await Ports::popup().error(message);
        co_return;
    }
    lastQuery_ = query;
    answer_ = *reply.result;
    resultSize_ = answer_->resultSize();
    const std::int64_t answered = answer_->fetch();
    // The page size the answer reports is used for later offsets too: if 20 comes back for a
    // request of 50, page 2 starts at 40. A report of 0 or less keeps the old size and gives 0
    // pages.
    if (answered > 0) fetch_ = int(std::min<std::int64_t>(answered, 1000000));
    pages_ = HIS_LOCAL::pagesOf(resultSize_, answered);
    page_ = page;
    buildColumns();
    ++tableKey_;
    emit changed();
    // Comes after the signal, so the rows show without waiting for the patients; their name cells
    // are empty until the lookup raises changed again.
    co_await lookUpPatients();
}

// patients_ is kept across pages and queries as a cache, and ids already in it are not asked for
// again. answer_ must be set before the call.
QCoro::Task<void> OpenEhrQueryBuilderProvider::lookUpPatients() {
    std::vector<std::string> unknown;
    for (const auto& row : answer_->rows) {
        // The EHR id is the last column queryOf selects; a row without items counts as an empty
        // id.
        const std::string ehrId = row.items.empty() ? std::string() : row.items.back().value.value_or("");
        if (!patients_.contains(ehrId)) unknown.push_back(ehrId);
    }
    const LoadSlot::Ticket ticket = lookup_.begin();
    lookingUp_ = true;
    std::vector<Patient> found = co_await EncounterRepoImpl::instance().getPatientByIhrIds(std::move(unknown));
    if (!ticket) co_return;
    lookingUp_ = false;
    for (auto& patient : found) {
        std::string ehrId = patient.ehrId.value_or("");
        if (!patients_.contains(ehrId)) patients_.emplace(std::move(ehrId), std::move(patient));
    }
    emit changed();
}

// Answer paths carry the alias and fillable_ keys do not, so it is stripped before the search. A
// path with no node gives an empty header.
std::string OpenEhrQueryBuilderProvider::labelOf(const std::string& path) const {
    const TemplateNode* node = findKeyed(fillable_, HIS_LOCAL::withoutAlias(path));
    return node && *node ? (*node)->getLabel() : std::string();
}

// The cell position comes from the column's name and not from its place in the list, so leaving
// one out does not shift the rest: "#0", "x", "#2" still read cells 0 and 2.
void OpenEhrQueryBuilderProvider::buildColumns() {
    columns_.clear();
    for (const Json& column : answer_->columns) {
        const std::optional<int> number = HIS_LOCAL::columnNumber(column);
        if (!number) {
            diag::print("Query builder: a column not named \"#<number>\" is left out: " + column.dump());
            continue;
        }
        OpenEhrQueryColumn shown;
        shown.number = *number;
        shown.path = HIS_LOCAL::columnPath(column);
        if (shown.path == kEhrIdPath) {
            shown.kind = OpenEhrQueryColumn::Kind::patient;
            shown.label = "Patient";
        } else if (shown.path == kStartTimePath) {
            shown.kind = OpenEhrQueryColumn::Kind::startTime;
            shown.label = "Date_created";
            shown.labelIsKey = true;
        } else {
            shown.label = labelOf(shown.path);
        }
        columns_.push_back(std::move(shown));
    }
}

std::string OpenEhrQueryBuilderProvider::cellText(const OpenEhrAqlResponseRowItem& row,
                                                  const OpenEhrQueryColumn& column) const {
    const OpenEhrAqlResponseItem* item = row.itemAt(std::size_t(column.number));
    if (!item) return {};
    const std::string value = item->value.value_or("");
    switch (column.kind) {
    case OpenEhrQueryColumn::Kind::patient: {
        const auto it = patients_.find(value);
        // Empty while the lookup is running, and also when it found nobody for this id.
        return it == patients_.end() ? std::string() : it->second.fullName();
    }
    case OpenEhrQueryColumn::Kind::startTime: {
        const std::optional<DateTime> time = DateTime::parseIsoToLocal(value);
        return time ? DateTimeFormatting::formatPattern(*time, "yyyy-MM-dd HH:mm:ss") : value;
    }
    case OpenEhrQueryColumn::Kind::value: break;
    }
    return value;
}

} // namespace his

#include "moc_open_ehr_query_builder_provider.cpp"
