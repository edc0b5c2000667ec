/*
 * Finds the rows in a parsed page reply, turns a page back into a tree and reads single rows into
 * typed records. of() gives null for a shape it does not take, and ofTree() wraps a tree for that
 * case. The chosen Items value later tells toJson() how to rebuild the reply around its rows.
 */
#include "core/net/joined_page.h"

#include "core/base/schema.h"

namespace his {

std::shared_ptr<JoinedPage> JoinedPage::of(std::shared_ptr<const ParsedReply> reply, bool join) {
    if (!reply || !reply->ok()) return nullptr;
    const JsonView root = reply->root();
    auto page = std::make_shared<JoinedPage>();
    std::optional<JsonView> list;
    if (root.isArray()) {
        page->items = Items::list;
        list = root;
    } else if (root.isObject()) {
        const auto data = root.find("data");
        const auto result = root.find("result");
        if (join) {
            // The join leaves a reply with a "result" object as it is, and joins a reply without
            // an item list as one item: the tree road reads those.
            if (result && result->isObject()) return nullptr;
            if (data && data->isArray()) {
                list = data;
            } else if (result && result->isArray()) {
                page->items = Items::resultAsData;
                list = result;
            }
        } else if (data && !data->isNull()) {
            // Without a join any "data" that is not null wins, even one that is not a list; that
            // page is then refused below.
            list = data;
        } else if (result && !result->isNull()) {
            page->items = Items::result;
            list = result;
        }
    }
    if (!list || !list->isArray()) return nullptr;
    const auto items = list->items();
    page->rows.reserve(items.size());
    for (const auto& item : items) {
        // One row that is not an object sends the whole page to the tree reader.
        if (!item.isObject()) return nullptr;
        page->rows.push_back(JoinedObject{item, {}});
    }
    // The rows were taken from this reply's root, so the page keeps it alive with them.
    page->reply = std::move(reply);
    return page;
}

std::shared_ptr<JoinedPage> JoinedPage::ofTree(Json tree) {
    auto page = std::make_shared<JoinedPage>();
    page->tree = std::move(tree);
    return page;
}

Json JoinedPage::toJson() const {
    if (tree) return *tree;
    Json rowsTree = Json::array();
    // Rows under "result" are unchanged, so the reply's own tree already holds them.
    if (items != Items::result) {
        rowsTree.get_ref<Json::array_t&>().reserve(rows.size());
        for (const auto& row : rows) rowsTree.push_back(row.toJson());
    }
    // A bare list comes out wrapped as {"data": [...]}.
    if (items == Items::list) {
        Json out = Json::object();
        out["data"] = std::move(rowsTree);
        return out;
    }
    Json out = reply->root().toJson();
    // Replaces "data" or adds it; for resultAsData the original "result" stays beside it.
    if (items != Items::result) out["data"] = std::move(rowsTree);
    return out;
}

struct JoinedRowReader::Memo {
    SchemaCore::JoinedMemo memo;
};

JoinedRowReader::JoinedRowReader(const std::type_info& record)
    : table_(tableReaderOf(record)), memo_(std::make_unique<Memo>()) {}

// Defined here because unique_ptr needs the complete Memo to delete it.
JoinedRowReader::~JoinedRowReader() = default;

bool JoinedRowReader::read(const JoinedObject& row, void* record) {
    try {
        static_cast<const SchemaCore*>(table_)->readJoined(row, record, memo_->memo);
        return true;
    } catch (const JsonTypeMismatch&) {
        // Only a type mismatch is answered with false; other exceptions pass through.
        // readJoinedPage() then overwrites the record with the mapper's.
        return false;
    }
}

namespace joined_detail {

// Needs a page with a reply; readJoinedPage() handles tree pages before calling it.
bool readCounters(const JoinedPage& page, ListPageInfo& info) {
    return list_detail::readListCountersView(page.reply->root(), info);
}

} // namespace joined_detail

} // namespace his
