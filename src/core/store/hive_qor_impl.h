#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_view.h"

class QString;

namespace his {

// The local record store: named boxes of key → JSON value in SQLite files in the store's home
// folder. The cache boxes share one file; the "failedRequests" queue has its own, written with
// full synchronous durability, so a queued write survives a killed process. Every write is one
// transaction. Values come back in key order, numeric keys first in numeric order.
// All calls are synchronous and come from the UI thread.
class HiveQorImpl {
public:
    static constexpr std::string_view kFailedRequests = "failedRequests";

    // Opens (creating when missing) the store in the folder. A file there that is not a database
    // is moved aside to "<file>.corrupt" and a fresh one is started; false with a message only
    // when the folder or a file cannot be opened at all.
    static bool init(const QString& homeFolder, std::string* error = nullptr);
    // <documents folder>
    static QString defaultHomeFolder();
    static bool isOpen();
    // Closes the files (tests, shutdown).
    static void close();

    // Stores the records of a reply: every item of its "data" list (or, when "data" is absent or
    // null, its "result" list) under the item's "id", or the whole object under its own "id".
    // Anything else stores nothing. Never throws.
    static void setData(std::string_view box, const Json& map);
    // The same for a parsed reply: an object as setData takes it, a list as the "data" of one.
    // Each record is stored as the text setData writes for its tree, written without the tree.
    static void setData(std::string_view box, const JsonView& reply);
    // Nothing when absent or unreadable.
    static std::optional<Json> getData(std::string_view box, std::string_view key);
    // Every readable value of the box in key order; empty on failure.
    static std::vector<Json> getListData(std::string_view box);
    // Removes one entry of a box; true when it is gone (also when it was never there).
    static bool deleteData(std::string_view box, std::string_view key);
    // True when the entry is gone (also when it was never there).
    static bool deleteFailedRequest(std::string_view id);
    // Empties every cache box on disk, opened in this run or not. The "failedRequests" queue is
    // not cache and stays.
    static void clearHives();

    // Shows "Error deleting failed request: " + error (the UI installs its toast; the default
    // prints it).
    static void setErrorToast(std::function<void(const std::string&)> toast);
};

} // namespace his
