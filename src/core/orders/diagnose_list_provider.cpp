/*
 * Runs the paged index search behind the dialog's table. The table calls the fetch function stored
 * in its description; the header terms become a query, the query an address, and the documents of
 * the reply become both table rows and kept copies. A failed search is flagged and answered with
 * an empty page, while a request overtaken by another changes nothing here. Ticked rows come back
 * through onSelected(), outlive later searches until other rows are ticked, and are what apply()
 * reads.
 */
#include "core/orders/diagnose_list_provider.h"

#include <algorithm>
#include <exception>
#include <limits>

#include <QPointer>
#include <QString>

#include "core/net/endpoint.h"
#include "core/net/pms_api.h"

Q_LOGGING_CATEGORY(indexQueryLog, "his.index.query", QtWarningMsg)

namespace his {

namespace diagnose_list_detail {
// The answer of a page source whose holder has gone.
QCoro::Task<TablePageReply> noPage() {
    TablePageReply reply;
    reply.fail("closed");
    co_return reply;
}
} // namespace diagnose_list_detail

namespace {
namespace HIS_LOCAL {

AppTableColumnMeta text(std::string key, std::string label, std::optional<double> width = std::nullopt) {
    return readOnlyColumn(std::move(key), std::move(label), EnumTableColumnType::string, width);
}

AppTableColumnMeta money(std::string key, std::string label) {
    return readOnlyColumn(std::move(key), std::move(label), EnumTableColumnType::currency);
}

// In "drg1" the unfiltered list holds just the documents that have an icd10code; the other cores
// start from all their documents.
IndexQuery defaultQueryOf(const std::string& core) {
    return {"OR", core == "drg1" ? "icd10code:*" : "*:*"};
}

// A typed value as a prefix term of the index: upper case, no "%", escaped.
std::string prefixTerm(const std::string& key, const Json& value) {
    // Typing "e11%" under PARENT gives PARENT:E11*. The star is added after the escaping, so it
    // stays a wildcard while typed special characters do not.
    QString typed = QString::fromStdString(cellText(value)).toUpper();
    typed.remove(QLatin1Char('%'));
    return key + ":" + solrEscape(typed.toStdString()) + "*";
}

// Outside the coroutine: the logging macro's holder is a type of Qt's anonymous namespace, which
// a coroutine frame must not hold.
void logQuery(const IndexQuery& query) {
    qCDebug(indexQueryLog) << "parameter:" << QString::fromStdString(query.op + " " + query.q);
}

} // namespace HIS_LOCAL
} // namespace

TableColumns diagnoseColumns(const std::string& core) {
    using HIS_LOCAL::money;
    using HIS_LOCAL::text;
    // Both fixed columns have an empty key, which keeps them out of the keys that the header
    // search accepts.
    TableColumns columns{{0, readOnlyColumn("", "", EnumTableColumnType::checkbox, 42)},
                         {8, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 80)}};
    // Columns stay in the order of these calls whatever their number: drgtypecode has number 13
    // but stands between icd9code and drgnamel.
    auto add = [&columns](int number, AppTableColumnMeta c) { columns.push_back({number, std::move(c)}); };
    if (core == "drg1") {
        add(2, text("hssubtypecode", "hssubtypecode"));
        add(3, text("drgcode", "drgcode"));
        add(4, text("icd10code", "ICD_10"));
        add(5, text("icd9code", "Procedure diagnosis ICD9"));
        add(13, text("drgtypecode", "drgtypecode"));
        add(6, text("drgnamel", "drgnamel", 200));
        add(11, text("drgtypenamel", "drgtypenamel", 200));
        add(7, text("drgcost", "drgcost"));
        add(10, money("amounthi", "Даатгалаас"));
        add(9, money("amountcit", "Эмчлүүлэгчээс"));
        add(12, money("amounttotal", "Total"));
    } else if (core == "ICDALL") {
        add(1, text("PARENT", "Parent", 100));
        add(2, text("codeValue", "Code", 70));
        add(3, text("NAMEL", "NAMEL"));
        add(4, text("DESCL", "DESCL"));
        add(5, text("NAMEF", "NAMEF"));
        add(6, text("descfValue", "DESCF"));
    } else if (core == "ICD9") {
        add(1, text("ICD9PARENT", "Parent", 100));
        add(2, text("codeValue", "Code", 70));
        add(3, text("ICD9NAMEL", "NAMEL"));
        add(4, text("ICD9DESCF", "DESCF"));
        add(5, text("ICD9NAMEF", "NAMEF"));
        add(6, text("ICD9DESCL", "DESCL"));
    }
    return columns;
}

IndexQuery diagnoseQuery(const BaseFilter& filter, const std::vector<std::string>& knownKeys, IndexQuery fallback) {
    std::vector<std::string> groups;
    for (const auto& group : filter.filter) {
        std::string joined;
        for (const auto& term : group) {
            const std::string key = term.key.value_or("");
            // A term with a filled obj is passed over, and so is a key that is no column of this
            // core, so only known column names get into the query text.
            if (!term.obj.value_or("").empty()) continue;
            if (std::find(knownKeys.begin(), knownKeys.end(), key) == knownKeys.end()) continue;
            if (!joined.empty()) joined += " AND ";
            joined += HIS_LOCAL::prefixTerm(key, term.value);
        }
        // A group whose terms were all passed over adds nothing; an empty alternative would spoil
        // the query.
        if (!joined.empty()) groups.push_back(std::move(joined));
    }
    if (groups.empty()) return fallback;
    if (groups.size() == 1) return {"AND", groups.front()};
    std::string alternatives;
    // Two groups A and B give "(A) OR (B)". The brackets keep the ANDs inside a group together; a
    // single group is returned above without them.
    for (const auto& group : groups) alternatives += (alternatives.empty() ? "(" : " OR (") + group + ")";
    return {"AND", alternatives};
}

std::string diagnoseAddress(const std::string& core, const IndexQuery& query, int start, int rows) {
    return withQuery(endpoint("BASE_URL/solr/{}/select", {core}), {{"indent", "true"},
                                                                   {"q.op", query.op},
                                                                   {"q", query.q},
                                                                   {"start", start},
                                                                   {"rows", rows},
                                                                   {"useParams", ""}});
}

// The members are set up in the order of their declaration: core_ takes the moved name first, and
// the default query is then worked out from core_, not from the emptied parameter.
DiagnoseListProvider::DiagnoseListProvider(std::string core, QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      defaultQuery_(HIS_LOCAL::defaultQueryOf(core_)),
      query_(defaultQuery_),
      meta_(std::make_shared<AppTableMeta>()) {
    meta_->type = EnumTableType::full;
    meta_->rowHeight = 34;
    meta_->itemCount = kRows;
    meta_->columns = diagnoseColumns(core_);
    for (const auto& entry : meta_->columns)
        if (!entry.column.key.empty()) knownKeys_.push_back(entry.column.key);
    // The description is shared and may outlive this object, so its functions hold a guarded
    // pointer. Once the provider is gone, a fetch answers "closed" and a tick is ignored.
    QPointer<DiagnoseListProvider> self(this);
    meta_->fetch = [self](BaseFilter filter) {
        return self ? self->fetch(std::move(filter)) : diagnose_list_detail::noPage();
    };
    meta_->onChangeChecked = [self](const TableRows& rows) {
        if (self) self->onSelected(rows);
    };
}

QCoro::Task<TablePageReply> DiagnoseListProvider::fetch(BaseFilter filter) {
    // The ticket is drawn before the wait, and page, page size and query are stored at once, so
    // the getters already describe the request under way. start() needs both numbers: page 2 of 50
    // rows starts at 100.
    const LoadSlot::Ticket ticket = fetchSlot_.begin();
    page_ = std::max(0, filter.range.page);
    rows_ = filter.range.count > 0 ? filter.range.count : kRows;
    query_ = diagnoseQuery(filter, knownKeys_, defaultQuery_);
    HIS_LOCAL::logQuery(query_);
    const std::string address = diagnoseAddress(core_, query_, start(), rows_);
    ResponseHelper<NoResult> reply;
    try {
        reply = co_await PmsApi::getSolr(address);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Checked before any member is touched after the wait. An overtaken request leaves the grid
    // state alone and does not emit changed().
    if (!ticket) {
        TablePageReply overtaken;
        overtaken.fail("overtaken");
        co_return overtaken;
    }
    if (!reply.isSuccess) co_return showFailure();
    std::optional<SolrDocuments> read = readSolrDocuments(reply.body);
    if (!read) co_return showFailure();
    co_return showPage(std::move(read->docs), read->numFound, false);
}

TablePageReply DiagnoseListProvider::showPage(std::vector<Json> docs, std::optional<std::int64_t> found, bool failed) {
    docs_.clear();
    ListResponse<TableRow> page;
    for (auto& doc : docs) {
        if (!doc.is_object()) continue;  // not a document: left out
        SolrDiagnose diagnose = SolrDiagnose::fromJson(doc);
        // The kept copy is made first, because the row then takes the document by move.
        docs_.push_back(diagnose);
        page.data.push_back(TableRow::of(std::move(diagnose)));
    }
    // A missing count is taken as 0, and the upper bound keeps the total within an int. The pages
    // are rounded up: 101 documents at 50 per page give (101 + 49) / 50 = 3, and none give 0.
    const std::int64_t count = std::clamp<std::int64_t>(found.value_or(0), 0, std::numeric_limits<int>::max() - rows_);
    numFound_ = int(count);
    pageCount_ = int((count + rows_ - 1) / rows_);
    isLoading_ = false;
    failed_ = failed;
    page.totalCount = numFound_;
    page.totalPage = pageCount_;
    page.page = page_;
    page.count = int(page.data.size());
    TablePageReply reply;
    reply.isSuccess = true;
    reply.statusCode = 200;
    reply.result = std::move(page);
    emit changed();
    return reply;
}

// The reply counts as successful; searchFailed() is what tells this case from a search without
// hits.
TablePageReply DiagnoseListProvider::showFailure() {
    // An empty grid that says so; the table clears its rows as for an empty page.
    return showPage({}, 0, true);
}

void DiagnoseListProvider::onSelected(const TableRows& rows) {
    std::vector<SolrDiagnose> ticked;
    // Rows that carry another type of record are skipped, and if nothing remains the earlier
    // choice stays and no signal goes out.
    for (const TableRow& row : rows)
        if (const SolrDiagnose* doc = row.as<SolrDiagnose>()) ticked.push_back(*doc);
    if (ticked.empty()) return;
    selected_ = std::move(ticked);
    emit changed();
}

std::optional<SolrDiagnose> DiagnoseListProvider::apply() const {
    if (selected_.empty()) return std::nullopt;
    return selected_.front();
}

} // namespace his

#include "moc_diagnose_list_provider.cpp"
