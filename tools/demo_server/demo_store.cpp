/*
 * Keeps records, removal marks and counters in a SQLite database through short-lived prepared
 * statements. Opening makes the folder and the tables when they are missing, marks a new database
 * with its layout and refuses one marked otherwise. After that, the store owns the connection and
 * closes it when destroyed. Writes are upserts, so callers need not know whether a record or
 * counter exists.
 */
#include "demo_store.h"

#include <filesystem>

#include <sqlite3.h>

namespace his::demo {
namespace {

// The layout of the database; a file of another layout is refused rather than misread.
constexpr const char* kLayout = "1";

// A null body marks a removed record, and seq holds the order of first writing. IF NOT EXISTS lets
// the same text run on a database that already has its tables.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS records (
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    body TEXT,
    seq INTEGER NOT NULL,
    PRIMARY KEY (collection, id));
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)sql";

// One prepared statement, finalized on every road out.
class Statement {
public:
    // When the SQL cannot be prepared the pointer stays null, step() then reports SQLITE_ERROR,
    // and finalizing null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int at, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before
        // step(). Parameters count from 1, while the columns read below count from 0.
        sqlite3_bind_text(stmt_, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int at, const std::optional<std::string>& text) {
        if (text) return bind(at, *text);
        sqlite3_bind_null(stmt_, at);
        return *this;
    }
    Statement& bind(int at, long long value) {
        sqlite3_bind_int64(stmt_, at, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok() ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::optional<std::string> text(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        // The text belongs to the statement and lasts until its next step, so it is copied out.
        // The size is asked for after the text, as it is the length of that converted form.
        const auto* at = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return std::string(at, std::size_t(sqlite3_column_bytes(stmt_, column)));
    }
    long long number(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

std::unique_ptr<DemoStore> DemoStore::open(const std::string& folder, std::string* error) {
    std::string path;
    if (!folder.empty()) {
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        if (code) {
            if (error) *error = "Cannot make the store folder " + folder + ": " + code.message();
            return nullptr;
        }
        path = (std::filesystem::path(folder) / kFileName).string();
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = "Cannot open the store " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite can hand back a connection even when opening failed, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so the early returns below close it. Statements
    // declared after it are destroyed first, which matters because sqlite3_close refuses a
    // connection with unfinished statements.
    std::unique_ptr<DemoStore> store(new DemoStore(db, path));
    if (!store->run(kSchema, error)) return nullptr;
    {
        // An existing mark is left alone, so a file of another layout still shows its own value to
        // the check below.
        Statement mark(db, "INSERT INTO meta (key, value) VALUES ('layout', ?1) ON CONFLICT (key) DO NOTHING");
        if (mark.bind(1, std::string(kLayout)).step() != SQLITE_DONE) {
            if (error) *error = "Cannot write the store " + path + ": " + sqlite3_errmsg(db);
            return nullptr;
        }
    }
    Statement layout(db, "SELECT value FROM meta WHERE key = 'layout'");
    if (layout.step() != SQLITE_ROW || layout.text(0) != std::optional<std::string>(kLayout)) {
        if (error) *error = "The store " + path + " was written by another version of the sample hospital; start it with --reset";
        return nullptr;
    }
    return store;
}

DemoStore::~DemoStore() { sqlite3_close(db_); }

bool DemoStore::run(const char* sql, std::string* error) const {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = "The store " + path_ + " refused a change: " + (message ? message : "");
    // The message is allocated by SQLite and must be released with its own function; null is
    // accepted.
    sqlite3_free(message);
    return false;
}

// The meta table is not touched, so the layout mark survives.
bool DemoStore::reset(std::string* error) { return run("DELETE FROM records; DELETE FROM counters;", error); }

std::vector<DemoStore::Stored> DemoStore::records() const {
    std::vector<Stored> out;
    // Collection and id are NOT NULL in the schema, which is why they can be read without a check;
    // the body is passed on as it may be null.
    Statement all(db_, "SELECT collection, id, body FROM records ORDER BY seq");
    while (all.step() == SQLITE_ROW) out.push_back(Stored{*all.text(0), *all.text(1), all.text(2)});
    return out;
}

bool DemoStore::put(const std::string& collection, const std::string& id, const std::optional<std::string>& body) {
    // A new record gets the highest seq plus one, so after 1 and 2 comes 3. On a conflict just the
    // body changes: a removed record that is written again returns to its old place.
    Statement write(db_,
                    "INSERT INTO records (collection, id, body, seq) "
                    "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) + 1 FROM records)) "
                    "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body");
    return write.bind(1, collection).bind(2, id).bind(3, body).step() == SQLITE_DONE;
}

long long DemoStore::counter(const std::string& name) const {
    Statement read(db_, "SELECT value FROM counters WHERE name = ?1");
    // No row and a failed read both give 0.
    return read.bind(1, name).step() == SQLITE_ROW ? read.number(0) : 0;
}

bool DemoStore::setCounter(const std::string& name, long long value) {
    Statement write(db_, "INSERT INTO counters (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    return write.bind(1, name).bind(2, value).step() == SQLITE_DONE;
}

long long DemoStore::size() const {
    Statement count(db_, "SELECT COUNT(*) FROM records");
    return count.step() == SQLITE_ROW ? count.number(0) : 0;
}

} // namespace his::demo
