#pragma once

// Where the sample hospital keeps what was written in it: one SQLite database, in memory for a
// run or in a file that later runs open again. It holds the records as they stand after each
// write (a removed one as a mark), in the order they were first written, and the counters that
// number new records. Every statement is prepared with bound values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace his::demo {

class DemoStore {
public:
    // One record as written; `body` is empty for a removed one.
    struct Stored {
        std::string collection;
        std::string id;
        std::optional<std::string> body;
    };

    // The file "sample-hospital.sqlite" inside the folder (made when missing), or memory when
    // the folder is empty. Null with a message when it cannot be opened or was written by another
    // layout of this store.
    static std::unique_ptr<DemoStore> open(const std::string& folder, std::string* error);
    static constexpr const char* kFileName = "sample-hospital.sqlite";

    ~DemoStore();
    DemoStore(const DemoStore&) = delete;
    DemoStore& operator=(const DemoStore&) = delete;

    // The database file, "" in memory.
    const std::string& path() const { return path_; }

    // The writes between begin() and commit() reach the file together.
    bool begin() { return run("BEGIN", nullptr); }
    bool commit() { return run("COMMIT", nullptr); }
    // Every record and counter forgotten.
    bool reset(std::string* error = nullptr);
    // The records in the order they were first written.
    std::vector<Stored> records() const;
    // Keeps the record's text under its collection and id (replacing an earlier one, which keeps
    // its place); `body` empty marks it removed.
    bool put(const std::string& collection, const std::string& id, const std::optional<std::string>& body);
    // A counter's last value, 0 when never set.
    long long counter(const std::string& name) const;
    bool setCounter(const std::string& name, long long value);
    // How many records are kept (removed ones included).
    long long size() const;

private:
    explicit DemoStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    bool run(const char* sql, std::string* error) const;

    sqlite3* db_;
    std::string path_;
};

} // namespace his::demo
