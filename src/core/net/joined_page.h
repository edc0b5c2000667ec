#pragma once

// A page reply on the list road: parsed once by the fast parser, joined on that form (each row
// points at the one tree of each record it references) and read into typed records from it.
// Shapes only the tree reader handles, and text the fast parser refuses, keep the tree road.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_view.h"
#include "core/base/list_response.h"
#include "core/net/request_helper.h"

namespace his {

struct JoinedPage {
    // Set: the page as a tree (the tree road); nothing else is used then.
    std::optional<Json> tree;

    std::shared_ptr<const ParsedReply> reply;
    // Where the rows are in the reply: its "data", its "result" (read as it came), its "result"
    // that the join copies to "data", or the reply itself is the list.
    enum class Items { data, result, resultAsData, list };
    Items items = Items::data;
    std::vector<JoinedObject> rows;
    // What the rows' joined trees live in: the join's records, and the merged objects that are
    // a row's own.
    std::shared_ptr<void> records;
    std::deque<Json> owned;
    // Where the rows' sets are.
    JoinedSetStore sets;
    // The shared trees the join has numbered (JoinedObject::Set::tree).
    std::uint32_t sharedTrees = 0;

    // The page parsed and with its items in the place the tree road reads them from, all of them
    // objects; none for any other shape (read it as a tree then). `join`: the items are where
    // the entity join puts them.
    static std::shared_ptr<JoinedPage> of(std::shared_ptr<const ParsedReply> reply, bool join);
    static std::shared_ptr<JoinedPage> ofTree(Json tree);

    // The page as the tree road gives it.
    Json toJson() const;
};

// Reads rows of a page into records of one type by its field table: the records whose reader
// is their table's (HIS_RECORD_DEFAULTS). Rows that hold the same joined tree read it once.
class JoinedRowReader {
public:
    explicit JoinedRowReader(const std::type_info& record);
    ~JoinedRowReader();
    JoinedRowReader(const JoinedRowReader&) = delete;
    JoinedRowReader& operator=(const JoinedRowReader&) = delete;

    explicit operator bool() const { return table_ != nullptr; }
    // False on a type error: read the row's tree then, for the record or the error. `record`
    // stays where it is while this reader is used (later rows may copy from it).
    bool read(const JoinedObject& row, void* record);

private:
    struct Memo;
    const void* table_ = nullptr;
    std::unique_ptr<Memo> memo_;
};

namespace joined_detail {
// The counters of the page; false when the tree reader would refuse one.
bool readCounters(const JoinedPage& page, ListPageInfo& info);
} // namespace joined_detail

// The page read into records by `mapper`: what ListResponse<T>::fromJson gives for the page's
// tree, errors and the rows left out included.
template <class T> ListResponse<T> readJoinedPage(const JoinedPage& page, JsonReader<T> mapper) {
    if (page.tree) return ListResponse<T>::fromJson(*page.tree, mapper);
    ListResponse<T> out;
    if (!joined_detail::readCounters(page, out)) return ListResponse<T>::fromJson(page.toJson(), mapper);
    out.data.reserve(page.rows.size());
    if constexpr (std::is_default_constructible_v<T> && requires(const Json& j) { T::fromJson(j); }) {
        JoinedRowReader table(mapper == readerOf<T>() ? typeid(T) : typeid(void));
        if (table) {
            // Per row, whether it was kept; empty while every row read.
            std::vector<bool> kept;
            for (std::size_t i = 0; i < page.rows.size(); ++i) {
                // Read in place: the reader may copy from earlier rows, so a left-out row stays
                // until every row is read.
                T& record = out.data.emplace_back();
                const int before = out.leftOut.count;
                list_detail::readItem(i, out.leftOut, [&] {
                    if (!table.read(page.rows[i], &record)) record = mapper(page.rows[i].toJson());
                });
                if (out.leftOut.count == before) continue;
                if (kept.empty()) kept.assign(page.rows.size(), true);
                kept[i] = false;
            }
            if (!kept.empty()) {
                std::size_t to = 0;
                for (std::size_t i = 0; i < out.data.size(); ++i)
                    if (kept[i]) {
                        if (to != i) out.data[to] = std::move(out.data[i]);
                        ++to;
                    }
                out.data.erase(out.data.begin() + std::ptrdiff_t(to), out.data.end());
            }
            return out;
        }
    }
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        list_detail::readItem(i, out.leftOut, [&] { out.data.push_back(mapper(page.rows[i].toJson())); });
    return out;
}

} // namespace his
