#pragma once

// The state of one data table: the page and the filter sent to the server, the rows, grouping,
// the selected and the checked rows, the inline new row and the stored settings. The table view
// makes one per table with the screen's description and rows; it lives as long as the view, and
// every request it starts is dropped when it goes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

// The search that turns a header search on a referenced record into ids: for an object name
// ("patient", "practitioner", "location", "speciality", "organization", "service") the page
// source that searches those records; an empty source when there is none.
using TableReferenceSources = std::function<TablePageSource(const std::string& object)>;

// One group of rows: the group value (kept with its kind) and its rows in table order.
struct TableGroup {
    Json value;
    TableRows rows;
};

class AppTableProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{500};
    static constexpr int kReferenceIdLimit = 100;

    // Takes the description's filter as its own (or a new one: no terms, 100 per page, page 0)
    // and starts on that filter's page; applies the stored settings, then loads the first page
    // when the description has a fetch and no rows are given.
    AppTableProvider(std::shared_ptr<AppTableMeta> meta, TableRows rows = {},
                     TableReferenceSources references = {}, QObject* parent = nullptr);
    ~AppTableProvider() override;

    // State.
    const AppTableMeta& meta() const { return *meta_; }
    const std::shared_ptr<AppTableMeta>& sharedMeta() const { return meta_; }
    const BaseFilter& filter() const { return *filter_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    const TableRows& rows() const { return rows_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& groupBy() const { return groupBy_; }
    // Empty when the rows are not grouped.
    const std::vector<TableGroup>& groupedRows() const { return groupedRows_; }
    const TableRow& selectedRow() const { return selectedRow_; }
    const TableRows& checkedRows() const { return checkedRows_; }
    const std::vector<std::string>& checkedIds() const { return checkedIds_; }
    bool isChecked(const TableRow& row) const;
    bool isAllChecked() const { return checkedRows_.size() == rows_.size(); }
    const TableRows& addingRows() const { return addingRows_; }
    const Json& addingData() const { return addingData_; }
    // The columns rows can be grouped by (string, status and status-text columns, hidden ones
    // included): label = the column's label, value = its key.
    std::vector<DropdownItem> columns() const;
    // The value at `key` in every row's map, the integer 0 where there is none.
    std::vector<Json> getColumnDataByKey(const std::string& key) const;

    // Loading. Only the latest fetch applies its reply; loading lasts until it is in.
    QCoro::Task<void> fetchData();
    void onChangePage(int page);
    void onChangeItemCount(int count);
    // Sorts by the part of the key after its first "/"; back to the first page.
    void onChangeSort(const std::string& key, bool ascending);
    // A header-search change of one column. Each column keeps its latest change; all pending
    // changes apply kSearchDelay after the last one, then the first page is fetched.
    void onChangeFilter(const std::string& key, const QString& value, const std::string& operation,
                        const std::optional<std::string>& searchObj = {},
                        const std::optional<std::string>& searchKey = {});
    // Whether header-search changes are waiting for their delay or being applied.
    bool isSearchPending() const;

    // Grouping of the given rows by the item's column (value: the column key). Picking the
    // active grouping again from the menu ungroups.
    void onChangeGroupBy(const DropdownItem& item, const TableRows& rows, bool fromMenu);

    // Selection and checks.
    void onChangeSelectedRow(const TableRow& row);
    void onPressArrow(bool down);
    void onChangeCheckedRow(const TableRow& row);
    void onChangeCheckAll();

    // The inline new row.
    void addNewRow(const TableRow& templateRow);
    void onChangeAddingData(Json values);
    bool validate() const;
    void saveData();
    void clearData();

    // The description.
    void updateMeta(std::shared_ptr<AppTableMeta> meta);
    // Merges the stored settings over the description (column order, widths, visibility, page
    // size, row height, rules); stored settings that do not read or lack a column change nothing.
    void getTableConfig();
    // Stores the description's settings under its table key; nothing without a key.
    void saveTableConfig();

signals:
    void changed();

private:
    struct SearchChange {
        std::string column;  // the column key: one pending change per column
        std::string field;
        std::string object;
        QString value;
        std::string operation;
        std::optional<std::string> searchObj;
    };

    void notifyListeners() { emit changed(); }
    void startFetch();
    QCoro::Task<void> applySearches();
    // Applies one change to the filter; false when it must not lead to a fetch.
    QCoro::Task<bool> applySearch(SearchChange change, LoadSlot::Ticket ticket);
    void removeTerms(const std::string& key, const std::string& object);
    void removeReferenceTerms(const std::string& object);
    bool hasUnmatchedReference() const { return !unmatchedReferences_.empty(); }

    std::shared_ptr<AppTableMeta> meta_;
    std::shared_ptr<BaseFilter> filter_;
    TableReferenceSources references_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    TableRows rows_;
    std::optional<QString> groupBy_;
    std::vector<TableGroup> groupedRows_;
    TableRow selectedRow_;
    TableRows addingRows_;
    TableRows checkedRows_;
    std::vector<std::string> checkedIds_;
    Json addingData_ = Json::object();
    bool isLoading_ = false;
    std::vector<SearchChange> pendingSearches_;
    DelayTimer* searchTimer_ = nullptr;
    bool applyingSearches_ = false;
    // Objects whose last reference search found nobody: the table shows no rows meanwhile.
    std::vector<std::string> unmatchedReferences_;
    // Objects whose id terms this holder set (the only id terms a cleared search removes).
    std::vector<std::string> referenceTermObjects_;
    LoadSlot fetchSlot_{this};
    LoadSlot searchSlot_{this};
};

} // namespace his
