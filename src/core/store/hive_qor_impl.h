#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_view.h"

class QString;

namespace his {

enum class HiveStatus { Ok, NotFound, Failed };

// One entry read: the value when Ok; Failed when the store could not be read or the stored
// value does not parse (`error` says which).
struct HiveRead {
    HiveStatus status = HiveStatus::NotFound;
    std::optional<Json> value;
    std::string error;
};

// A box read whole: every readable value in key order. `failed` when the box could not be read
// to its end (the values before the failure are kept); `skipped` counts values that do not parse.
struct HiveList {
    std::vector<Json> values;
    bool failed = false;
    std::size_t skipped = 0;
    std::string error;
};

// A store file found damaged when the store was opened: its bytes were moved to `movedTo`, a
// fresh file was started, and the rows that could still be read were copied into it.
struct HiveDamage {
    std::string file;
    std::string movedTo;
    std::string reason;
    std::size_t kept = 0;
    // The rows that could not be read: those whose value does not parse, and the row ids each
    // damaged stretch of the file spans (rows are numbered in the order they were written). When a
    // stretch has no readable row after it: the rows the file's key index lists, less those read.
    // Nothing when neither tells.
    std::optional<std::size_t> unreadable = 0;
    bool incomplete = false;  // some of it could not be read
    bool queue = false;       // the file of the kept boxes ("failedRequests" and the kept template entries)
};

// The local record store: named boxes of key → JSON value in SQLite files in the store's home
// folder. The cache boxes share one file; the kept boxes, what the user entered and no server has
// taken yet (the "failedRequests" queue and the kept template entries), have their own, written
// with full synchronous durability, so a queued write survives a killed process. Every write is
// one transaction. Values come back in key order, numeric keys first in numeric order.
// Every failed read or write is logged as an error. All calls are synchronous and come from the
// UI thread.
class HiveQorImpl {
public:
    static constexpr std::string_view kFailedRequests = "failedRequests";
    // Template entries kept for a record that went away before they were saved (TemplateDrafts).
    static constexpr std::string_view kTemplateDrafts = "keptTemplateDrafts";
    // The boxes above: not cache.
    static bool isKeptBox(std::string_view box);

    // Opens (creating when missing) the store in the folder. Each file is checked first
    // (SQLite's quick check, the entries table's layout); a damaged one is moved aside to
    // "<file>.damaged-<UTC yyyyMMdd-HHmmss>" (never deleted), a fresh one is started and what
    // can still be read of the old one is copied into it (takeDamage reports it). False with a
    // message only when the folder or a file cannot be used at all (no access, busy, disk full).
    static bool init(const QString& homeFolder, std::string* error = nullptr);
    // Creates the files of the store in the folder that are missing, empty, as init would start
    // them, each made whole beside its place and then renamed into it (one flush of the file and
    // one of the folder rather than a synced journal per step). Its connections are its own, so it
    // may run on any thread: a workstation's first start makes the files while the window is
    // built, and init only opens them. Existing files are left to init's checks. False when a
    // file could not be created (init then says why).
    static bool createMissingFiles(const QString& homeFolder);
    // True when a file of the store in the folder is missing (createMissingFiles has work).
    static bool filesMissing(const QString& homeFolder);
    // <documents folder>
    static QString defaultHomeFolder();
    static bool isOpen();
    // Closes the files (tests, shutdown).
    static void close();
    // The damaged files init has moved aside since the last call; each is reported once.
    static std::vector<HiveDamage> takeDamage();

    // Stores the records of a reply: every item of its "data" list (or, when "data" is absent or
    // null, its "result" list) under the item's "id", or the whole object under its own "id".
    // Anything else stores nothing and is no failure. False when the store could not write
    // (nothing of the reply is written); a failed write to the "failedRequests" queue is also
    // shown through the error toast. Never throws.
    static bool setData(std::string_view box, const Json& map);
    // The same for a parsed reply: an object as setData takes it, a list as the "data" of one.
    // Each record is stored as the text setData writes for its tree, written without the tree.
    static bool setData(std::string_view box, const JsonView& reply);
    static HiveRead readData(std::string_view box, std::string_view key);
    // The value of readData; nothing when absent, unreadable or failed.
    static std::optional<Json> getData(std::string_view box, std::string_view key);
    // The same, shared with the store's memo of a cache box's records rather than copied.
    static std::shared_ptr<const Json> getSharedData(std::string_view box, std::string_view key);
    static HiveList readListData(std::string_view box);
    // The values of readListData.
    static std::vector<Json> getListData(std::string_view box);
    // Removes one entry of a box; true when it is gone (also when it was never there).
    static bool deleteData(std::string_view box, std::string_view key);
    // True when the entry is gone (also when it was never there).
    static bool deleteFailedRequest(std::string_view id);
    // Empties every cache box on disk, opened in this run or not. The kept boxes are not cache
    // and stay. False when the store could not be emptied.
    static bool clearHives();

    // Shows "Error deleting failed request: " + error and "Error saving failed request: " +
    // error (the UI installs its toast; the default prints it).
    static void setErrorToast(std::function<void(const std::string&)> toast);
};

} // namespace his
