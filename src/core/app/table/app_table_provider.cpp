/*
 * Keeps one data table's state in step with the server: page, sort and search changes go into a
 * shared filter, a fetch sends it, and the reply replaces the rows, after which changed() tells
 * the view. Header searches wait in a queue with one entry per column; those on referenced records
 * are first resolved to ids by a search of their own. Two load slots hand out tickets, which the
 * coroutines test after an await before touching any member. Selection, checks, grouping, the
 * inline new row and the stored settings start no request themselves.
 */
#include "core/app/table/app_table_provider.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "core/base/delay_timer.h"
#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The records a header search resolves into ids before the table is searched.
constexpr const char* kReferenceObjects[] = {"patient", "speciality", "organization", "location", "practitioner", "service"};

bool isReferenceObject(const std::string& object) {
    return std::find(std::begin(kReferenceObjects), std::end(kReferenceObjects), object) != std::end(kReferenceObjects);
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void addOnce(std::vector<std::string>& list, const std::string& value) {
    if (!contains(list, value)) list.push_back(value);
}

// The search of the referenced records: people by the searched field with wildcards, the
// other records by name, the typed text in lower case.
BaseFilter referenceSearchFilter(const std::string& object, const std::string& field, const QString& value,
                                 const std::optional<std::string>& searchObj) {
    BaseFilter search;
    search.setRange(AppTableProvider::kReferenceIdLimit, 0);
    const std::string lowered = value.toLower().toStdString();
    // Only people get wildcards here: "Ann" is sent as "%ann%" for a patient but as "ann" for a
    // location.
    if (object == "patient" || object == "practitioner")
        search.setFilterAnd(field, "li", Json("%" + lowered + "%"), searchObj.value_or(""));
    else
        search.setFilterAnd("name", "li", Json(lowered));
    return search;
}

// The found records' ids in page order, at most the limit; records without an id are left out.
Json referenceIds(const TableRows& found) {
    Json ids = Json::array();
    for (const auto& row : found) {
        // The size of the list is tested, not the rows read, so rows without an id do not use up
        // the limit.
        if (ids.size() == std::size_t(AppTableProvider::kReferenceIdLimit)) break;
        Json id = row.id();
        if (!id.is_null()) ids.push_back(std::move(id));
    }
    return ids;
}

QString failureText(const ResponseMeta& reply) {
    return replyMessageOr(reply, messageOr(reply.error, translate("Error")));
}

// Group values compare by equality with their kind; numbers of either kind by value.
struct GroupValueHash {
    // Equal keys must hash alike. The integer 1 and the float 1.0 compare equal as Json but their
    // own hashes depend on the number kind, so both are hashed as a double and end up in one
    // group.
    std::size_t operator()(const Json& value) const {
        if (value.is_number()) return std::hash<double>{}(value.get<double>());
        return std::hash<Json>{}(value);
    }
};

// Groups come in the order their value is first met: the values A, B, A give group A with rows one
// and three, then group B with row two. The index holds positions rather than pointers, because
// the vector moves its groups as it grows.
std::vector<TableGroup> groupRows(const TableRows& rows, const TableColumns& columns, const std::string& key) {
    std::vector<TableGroup> groups;
    std::unordered_map<Json, std::size_t, GroupValueHash> index;
    // Rows without a value share a group with rows whose value is this very text.
    const Json none = translate("Null").toStdString();
    for (const auto& row : rows) {
        Json found = tableCellValue(row, columns, key);
        const Json& value = found.is_null() ? none : found;
        // The size before the push is the position a new group is about to take; for a known value
        // the stored position is kept.
        auto [at, isNew] = index.try_emplace(value, groups.size());
        if (isNew) groups.push_back(TableGroup{value, {}});
        groups[at->second].rows.push_back(row);
    }
    return groups;
}

// A missing key, a null and a value that shows as empty text all count as not filled in.
bool hasText(const Json& values, const std::string& key) {
    const auto entry = values.find(key);
    return entry != values.end() && !entry->is_null() && !cellText(*entry).empty();
}

} // namespace HIS_LOCAL
} // namespace

AppTableProvider::AppTableProvider(std::shared_ptr<AppTableMeta> meta, TableRows rows,
                                   TableReferenceSources references, QObject* parent)
    : QObject(parent),
      meta_(meta ? std::move(meta) : std::make_shared<AppTableMeta>()),
      references_(std::move(references)),
      rows_(std::move(rows)),
      searchTimer_(new DelayTimer(this)) {
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDelay);
    connect(searchTimer_, &DelayTimer::timeout, this, [this] { (void)applySearches(); });
    // The filter is shared with the description, not copied, so whoever else holds it sees the
    // sorts and searches made here.
    if (meta_->filter) {
        filter_ = meta_->filter;
        page_ = filter_->range.page;
    } else {
        filter_ = std::make_shared<BaseFilter>();
    }
    // The stored page size applies to the first page already.
    getTableConfig();
    if (meta_->fetch && rows_.empty()) startFetch();
}

AppTableProvider::~AppTableProvider() = default;

// Compares by id text, so a record stays checked when a later fetch brings it again as a new row.
bool AppTableProvider::isChecked(const TableRow& row) const {
    return HIS_LOCAL::contains(checkedIds_, row.idText());
}

std::vector<DropdownItem> AppTableProvider::columns() const {
    std::vector<DropdownItem> items;
    for (const auto& entry : meta_->columns) {
        const auto type = entry.column.type;
        if (type == EnumTableColumnType::string || type == EnumTableColumnType::status ||
            type == EnumTableColumnType::statusText)
            items.emplace_back(QString::fromStdString(entry.column.label), QString::fromStdString(entry.column.key));
    }
    return items;
}

std::vector<Json> AppTableProvider::getColumnDataByKey(const std::string& key) const {
    std::vector<Json> values;
    values.reserve(rows_.size());
    for (const auto& row : rows_) {
        Json value = tableCellValue(row, meta_->columns, key);
        values.push_back(value.is_null() ? Json(0) : std::move(value));
    }
    return values;
}

void AppTableProvider::startFetch() {
    // Not awaited: the fetch guards itself against newer fetches and a closed holder.
    (void)fetchData();
}

QCoro::Task<void> AppTableProvider::fetchData() {
    if (!meta_->fetch) co_return;
    // Taken before the check below, so that a fetch already under way goes stale and cannot refill
    // a table that is emptied here.
    const LoadSlot::Ticket ticket = fetchSlot_.begin();
    if (hasUnmatchedReference()) {
        // A referenced search found nobody: no record can match, so nothing is asked.
        rows_.clear();
        totalPage_ = 0;
        totalCount_ = 0;
        isLoading_ = false;
        notifyListeners();
        co_return;
    }
    isLoading_ = true;
    // The range is written only at this point; callers just set the page or the page size and
    // start a fetch.
    filter_->setRange(meta_->itemCount, page_);
    notifyListeners();
    // A copy, because updateMeta() may replace the description during the await and the source
    // must outlive the call.
    const TablePageSource fetch = meta_->fetch;
    TablePageReply reply;
    // The text is kept for later instead of being shown in the handler, so a fetch that is no
    // longer wanted fails silently.
    std::optional<QString> thrown;
    try {
        reply = co_await fetch(*filter_);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = translate("Error");
    }
    // Nothing of this object may be used before this test, as it may be gone. When a newer fetch
    // took over, isLoading_ is left for that one to clear.
    if (!ticket) co_return;
    if (thrown) {
        Notifier::error(*thrown);
    } else if (reply.isSuccess) {
        // Only a success changes the rows and totals; one without a result empties the table,
        // while after a failure the earlier rows stay.
        if (reply.result) {
            rows_ = std::move(reply.result->data);
            totalPage_ = reply.result->totalPage;
            totalCount_ = reply.result->totalCount;
        } else {
            rows_.clear();
            totalPage_ = 0;
            totalCount_ = 0;
        }
    }
    isLoading_ = false;
    notifyListeners();
}

void AppTableProvider::onChangePage(int page) {
    page_ = page;
    if (meta_->fetch) startFetch();
}

void AppTableProvider::onChangeItemCount(int count) {
    meta_->itemCount = count;
    // The old page may not exist at the new size: of 250 records, page 4 is the last at 50 per
    // page, but at 100 per page the last is page 2.
    page_ = 0;
    startFetch();
}

void AppTableProvider::onChangeSort(const std::string& key, bool ascending) {
    filter_->setSort(ascending, splitAtFirstSlash(key).back());
    page_ = 0;
    if (meta_->fetch) startFetch();
    // The fetch has already run up to its first suspension, so the filter passed on carries the
    // new range, unless an unmatched reference ended the fetch early. A table without a fetch
    // reports the change too.
    if (meta_->onFilterChanged) meta_->onFilterChanged(*filter_);
}

void AppTableProvider::onChangeFilter(const std::string& key, const QString& value, const std::string& operation,
                                      const std::optional<std::string>& searchObj,
                                      const std::optional<std::string>& searchKey) {
    // The key "patient/name" gives object "patient" and field "name"; a plain "code" gives an
    // empty object and field "code". An explicit searchObj or searchKey takes precedence over its
    // part.
    const auto parts = splitAtFirstSlash(key);
    SearchChange change;
    change.column = key;
    change.object = searchObj ? *searchObj : (parts.size() == 2 ? parts.front() : std::string());
    change.field = searchKey ? *searchKey : parts.back();
    change.value = value;
    change.operation = operation;
    change.searchObj = searchObj;
    const auto same = std::find_if(pendingSearches_.begin(), pendingSearches_.end(),
                                   [&](const SearchChange& pending) { return pending.column == key; });
    // A newer change of the same column takes the place of the waiting one, so only the last text
    // typed is searched.
    if (same != pendingSearches_.end()) *same = std::move(change);
    else pendingSearches_.push_back(std::move(change));
    searchTimer_->start();
}

bool AppTableProvider::isSearchPending() const {
    // The flag is needed beside the queue, since a running pass has already moved its changes out
    // of it.
    return searchTimer_->isActive() || applyingSearches_ || !pendingSearches_.empty();
}

QCoro::Task<void> AppTableProvider::applySearches() {
    // A pass under way takes the new changes once their delay is over.
    if (applyingSearches_) co_return;
    applyingSearches_ = true;
    // Passes never overlap, so this ticket goes stale only when the holder goes; that is why the
    // early return in the loop leaves applyingSearches_ set.
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    // Changes may arrive while a search is awaited. If their delay is still running, the loop ends
    // and the timeout starts the next pass; if it ran out meanwhile, that timeout returned at the
    // flag and this loop must take them.
    while (!pendingSearches_.empty() && !searchTimer_->isActive()) {
        // The batch is moved out so that changes queued during an await do not disturb the
        // iteration; clear() is needed because a moved-from vector has no guaranteed content.
        std::vector<SearchChange> batch = std::move(pendingSearches_);
        pendingSearches_.clear();
        bool refetch = false;
        for (auto& change : batch) {
            const bool applied = co_await applySearch(std::move(change), ticket);
            if (!ticket) co_return;
            // One applied change is enough for a fetch, and the whole batch leads to a single one.
            refetch = refetch || applied;
        }
        if (!refetch) continue;
        page_ = 0;
        if (meta_->fetch) startFetch();
        if (meta_->onFilterChanged) meta_->onFilterChanged(*filter_);
    }
    applyingSearches_ = false;
}

QCoro::Task<bool> AppTableProvider::applySearch(SearchChange change, LoadSlot::Ticket ticket) {
    const bool reference = HIS_LOCAL::isReferenceObject(change.object);
    // The column's previous terms go first, so a new text replaces the old one. The id terms of a
    // reference have another key and stay until its search has answered.
    removeTerms(change.field, change.object);
    if (change.value.isEmpty()) {
        if (reference) removeReferenceTerms(change.object);
        co_return true;
    }
    if (!reference) {
        const std::string typed = change.value.toStdString();
        // With "li" the text "ab" becomes "%ab%"; other operations send it as typed, numbers
        // included, as text.
        const Json value = change.operation == "li" ? Json("%" + typed + "%") : Json(typed);
        filter_->setFilterAnd(change.field, change.operation, value, change.object);
        co_return true;
    }
    const TablePageSource search = references_ ? references_(change.object) : TablePageSource();
    TablePageReply found;
    if (search) {
        try {
            found = co_await search(HIS_LOCAL::referenceSearchFilter(change.object, change.field, change.value,
                                                                     change.searchObj));
        } catch (const std::exception& e) {
            found.fail(e.what());
        }
    } else {
        found.fail(std::string());  // no search for this record kind: the plain "Error"
    }
    if (!ticket) co_return false;
    if (!found.isSuccess) {
        // The rows stay as they were, and so do the terms of an earlier search.
        Notifier::error(HIS_LOCAL::failureText(found));
        co_return false;
    }
    const Json ids = HIS_LOCAL::referenceIds(found.result ? found.result->data : TableRows());
    const std::string idKey = change.object + "Id";
    if (ids.empty()) {
        // This call also lifts the unmatched mark, so the mark has to be set after it. Returning
        // true then starts the fetch that empties the table without asking the server.
        removeReferenceTerms(change.object);
        HIS_LOCAL::addOnce(unmatchedReferences_, change.object);
        co_return true;
    }
    // Without this, fetchData() would go on showing no rows although the search now has matches.
    std::erase(unmatchedReferences_, change.object);
    // The ids are set twice, without and with the object: patients 3 and 8 give "patientId" EQ [3,
    // 8] in both forms. removeReferenceTerms() matches both and must be kept in line with this.
    filter_->setFilterAnd(idKey, "EQ", ids);
    filter_->setFilterAnd(idKey, "EQ", ids, change.object);
    HIS_LOCAL::addOnce(referenceTermObjects_, change.object);
    co_return true;
}

void AppTableProvider::removeTerms(const std::string& key, const std::string& object) {
    if (filter_->filter.empty()) return;
    // Only the first list of terms is searched. A missing key or object counts as empty text, so
    // an empty object finds the terms set without one.
    std::erase_if(filter_->filter.front(), [&](const BaseFilterMapRequest& term) {
        return term.key.value_or("") == key && term.obj.value_or("") == object;
    });
}

void AppTableProvider::removeReferenceTerms(const std::string& object) {
    std::erase(unmatchedReferences_, object);
    // Id terms that came with the screen's filter survive the clearing of a search that never set
    // any; the unmatched mark is lifted in either case.
    if (!HIS_LOCAL::contains(referenceTermObjects_, object)) return;
    std::erase(referenceTermObjects_, object);
    if (filter_->filter.empty()) return;
    const std::string idKey = object + "Id";
    std::erase_if(filter_->filter.front(), [&](const BaseFilterMapRequest& term) {
        const std::string obj = term.obj.value_or("");
        return term.key.value_or("") == idKey && term.operation.value_or("") == "EQ" && (obj.empty() || obj == object);
    });
}

void AppTableProvider::onChangeGroupBy(const DropdownItem& item, const TableRows& rows, bool fromMenu) {
    // Only the menu toggles. Any other call with the active label groups again, which is how the
    // groups follow new rows, since they are built nowhere else.
    if (fromMenu && groupBy_ == item.label) {
        groupBy_.reset();
        groupedRows_.clear();
    } else {
        groupBy_ = item.label;
        groupedRows_ = HIS_LOCAL::groupRows(rows, meta_->columns, item.value.value_or(QString()).toStdString());
    }
    notifyListeners();
}

void AppTableProvider::onChangeSelectedRow(const TableRow& row) {
    // Picking the selected row again clears the selection; an empty row stands for none.
    selectedRow_ = row == selectedRow_ ? TableRow() : row;
    notifyListeners();
}

void AppTableProvider::onPressArrow(bool down) {
    if (rows_.empty()) return;
    const auto at = selectedRow_ ? std::find(rows_.begin(), rows_.end(), selectedRow_) : rows_.end();
    if (down) {
        // No selection, or one that left the rows, counts as before the first row.
        if (at == rows_.end()) selectedRow_ = rows_.front();
        else if (at + 1 != rows_.end()) selectedRow_ = *(at + 1);
    } else if (!selectedRow_) {
        // Up without a selection starts at the last row. At either end the selection stays put
        // instead of wrapping, and up leaves a selection that is no longer among the rows as it
        // is.
        selectedRow_ = rows_.back();
    } else if (at != rows_.end() && at != rows_.begin()) {
        selectedRow_ = *(at - 1);
    }
    notifyListeners();
}

void AppTableProvider::onChangeCheckedRow(const TableRow& row) {
    const std::string id = row.idText();
    const auto at = std::find(checkedIds_.begin(), checkedIds_.end(), id);
    if (at != checkedIds_.end()) {
        // The checked row of that id, also when it came with an earlier page.
        checkedRows_.erase(checkedRows_.begin() + (at - checkedIds_.begin()));
        checkedIds_.erase(at);
    } else {
        checkedRows_.push_back(row);
        checkedIds_.push_back(id);
    }
    if (meta_->onChangeChecked) meta_->onChangeChecked(checkedRows_);
    notifyListeners();
}

void AppTableProvider::onChangeCheckAll() {
    if (isAllChecked()) {
        checkedRows_.clear();
        checkedIds_.clear();
    } else {
        // Replaces the earlier checks, so rows checked on other pages are dropped.
        checkedRows_ = rows_;
        checkedIds_.clear();
        for (const auto& row : rows_) checkedIds_.push_back(row.idText());
    }
    if (meta_->onChangeChecked) meta_->onChangeChecked(checkedRows_);
    notifyListeners();
}

void AppTableProvider::addNewRow(const TableRow& templateRow) {
    // One new row at a time; a second request is ignored until the first is saved or cancelled.
    if (!addingRows_.empty()) return;
    addingRows_.push_back(templateRow);
    notifyListeners();
}

void AppTableProvider::onChangeAddingData(Json values) {
    // Replaces the earlier values as a whole. Anything but an object becomes an empty one, because
    // saveData() writes a key into it.
    addingData_ = values.is_object() ? std::move(values) : Json::object();
}

bool AppTableProvider::validate() const {
    // Hidden columns count as well, since only the required flag is looked at.
    for (const auto& entry : meta_->columns)
        if (entry.column.required && !HIS_LOCAL::hasText(addingData_, entry.column.key)) return false;
    return true;
}

void AppTableProvider::saveData() {
    if (!validate()) return;
    addingData_["id"] = 0;
    // The callback gets the values before they are reset, and the new row closes without waiting
    // for an outcome.
    if (meta_->onCreate) meta_->onCreate(addingData_);
    addingData_ = Json::object();
    addingRows_.clear();
    notifyListeners();
}

void AppTableProvider::clearData() {
    addingRows_.clear();
    // A cancelled new row leaves nothing behind for the next one.
    addingData_ = Json::object();
    notifyListeners();
}

void AppTableProvider::updateMeta(std::shared_ptr<AppTableMeta> meta) {
    // A null description keeps the current one. The filter, page and rows are not taken from the
    // new one; filter_ stays the one chosen in the constructor.
    if (meta) meta_ = std::move(meta);
    notifyListeners();
}

void AppTableProvider::getTableConfig() {
    if (!meta_->tableKey || !Injector::instance().hasSharedPref()) return;
    const auto stored = sharedPref().getTableConfig(*meta_->tableKey);
    if (!stored) return;
    // Read into a separate object, so that settings that fail halfway leave the description
    // untouched.
    AppTableMeta read;
    try {
        read = AppTableMeta::fromJson(*stored);
    } catch (const std::exception&) {
        // Left as stored until the settings dialog saves over it.
        return;
    }
    // A column the screen gained since the settings were stored voids them all.
    for (const auto& entry : meta_->columns)
        if (!findColumn(read.columns, entry.number)) return;
    // The order, width and visibility come from the stored settings, everything else of a column
    // from the screen. With screen columns 1, 2, 3 and stored 3, 1, 9, 2 the result is 3, 1, 2.
    TableColumns merged;
    for (const auto& storedEntry : read.columns) {
        const AppTableColumnMeta* screen = findColumn(meta_->columns, storedEntry.number);
        // Skips stored columns the screen no longer has and repeated numbers. No screen column
        // gets lost, as the loop above found each of them in the stored list.
        if (!screen || findColumn(merged, storedEntry.number)) continue;
        NumberedColumn entry{storedEntry.number, *screen};
        entry.column.width = storedEntry.column.width;
        entry.column.show = storedEntry.column.show;
        merged.push_back(std::move(entry));
    }
    meta_->columns = std::move(merged);
    meta_->itemCount = read.itemCount;
    meta_->rowHeight = read.rowHeight;
    meta_->conditions = std::move(read.conditions);
    notifyListeners();
}

void AppTableProvider::saveTableConfig() {
    if (!meta_->tableKey) return;
    // Without a preferences store the settings still hold for this description, and the view is
    // told all the same.
    if (Injector::instance().hasSharedPref()) sharedPref().saveTableConfig(*meta_->tableKey, meta_->toJson());
    notifyListeners();
}

} // namespace his

#include "moc_app_table_provider.cpp"
