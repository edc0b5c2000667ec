#pragma once

// The state of the diagnosis and DRG search dialog: one core of the search index read page by
// page (50 documents at first, then the page size chosen in the table) into the dialog's data
// table, narrowed by what is typed into the column headers, and the ticked document handed back
// on Apply.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/net/load_slot.h"
#include "core/orders/solr_response.h"

// The index queries of the dialog: debug lines, off unless the category is enabled.
Q_DECLARE_LOGGING_CATEGORY(indexQueryLog)

namespace his {

// The query part of an index request: its operator and its query text.
struct IndexQuery {
    std::string op;  // "OR" or "AND"
    std::string q;
    bool operator==(const IndexQuery&) const = default;
};

// The columns of a core's documents ("drg1", "ICDALL", "ICD9"), after the tick box and the row
// number; any other core has those two alone.
TableColumns diagnoseColumns(const std::string& core);

// The query of a table filter: every term of a known column as key:VALUE* (the value upper-cased,
// without "%", escaped for the index), the terms of a group joined by AND and several groups as
// alternatives; `fallback` when no term is left.
IndexQuery diagnoseQuery(const BaseFilter& filter, const std::vector<std::string>& knownKeys, IndexQuery fallback);

// "BASE_URL/solr/<core>/select" with indent, q.op, q, start, rows and useParams as encoded
// parameters.
std::string diagnoseAddress(const std::string& core, const IndexQuery& query, int start, int rows);

class DiagnoseListProvider : public QObject {
    Q_OBJECT
public:
    // The page size the table starts with.
    static constexpr int kRows = 50;

    // The table's description reads through this holder; the table's holder starts the first
    // search when it is made.
    explicit DiagnoseListProvider(std::string core, QObject* parent = nullptr);

    const std::string& core() const { return core_; }
    const IndexQuery& defaultQuery() const { return defaultQuery_; }
    const IndexQuery& query() const { return query_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }
    const std::vector<SolrDiagnose>& docs() const { return docs_; }
    bool isLoading() const { return isLoading_; }
    // The last search failed or its reply had no documents list: the grid is empty.
    bool searchFailed() const { return failed_; }
    int numFound() const { return numFound_; }
    int pageCount() const { return pageCount_; }
    int page() const { return page_; }
    // The documents asked for per page: the table's page size.
    int rows() const { return rows_; }
    int start() const { return page_ * rows_; }
    const std::vector<SolrDiagnose>& selected() const { return selected_; }

    // The table's page source: the filter's page, page size and header-search terms become one
    // index request.
    QCoro::Task<TablePageReply> fetch(BaseFilter filter);
    // The ticked rows; an empty list keeps the earlier choice.
    void onSelected(const TableRows& rows);
    // The first ticked document; nothing when none was ever ticked.
    std::optional<SolrDiagnose> apply() const;

signals:
    void changed();

private:
    TablePageReply showPage(std::vector<Json> docs, std::optional<std::int64_t> found, bool failed);
    TablePageReply showFailure();

    std::string core_;
    IndexQuery defaultQuery_;
    IndexQuery query_;
    std::vector<std::string> knownKeys_;
    std::shared_ptr<AppTableMeta> meta_;
    std::vector<SolrDiagnose> docs_;
    std::vector<SolrDiagnose> selected_;
    bool isLoading_ = true;
    bool failed_ = false;
    int numFound_ = 0;
    int pageCount_ = 0;
    int page_ = 0;
    int rows_ = kRows;
    LoadSlot fetchSlot_{this};
};

} // namespace his
