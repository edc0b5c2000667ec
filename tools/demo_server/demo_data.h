#pragma once

// The sample hospital's records: the data files of one folder read at start (dates filled in
// around the day they are read), with what later runs wrote laid over them from the store, and
// every change written through to the store as it is made.

#include <map>
#include <optional>
#include <string>

#include "demo_search.h"

namespace his::demo {

class DemoStore;

class DemoData {
public:
    // Reads every "*.json" directly inside the folder; false with a message when one cannot be
    // read.
    bool loadSeed(const std::string& folder, std::string* error);
    // Lays the store's records over the seed and writes every later change to it. The store
    // outlives this holder.
    void attach(DemoStore& store);
    DemoStore* store() const { return store_; }

    // A data file; null when there is none.
    const Json* file(const std::string& name) const;
    // The list of records of a collection: a data file ("patients"), or a list inside one, named
    // with a slash ("erp/account.move"). Made empty when missing.
    Json& collection(const std::string& name);
    // The first record whose "id" (or the given key) reads as the text; null when none.
    Json* find(const std::string& collection, const std::string& value, const std::string& key = "id");

    // Adds the record (a new id and "dateCreated" when it has none) and keeps it; answers the
    // record as added.
    Json add(const std::string& collection, Json record);
    // Keeps a record of the collection as it now stands (after a change in place).
    void keep(const std::string& collection, const Json& record);
    // Removes the record with the id; false when there is none.
    bool remove(const std::string& collection, const std::string& id);
    // The next number of a sequence, counted on from `first` - 1 the first time; kept.
    long long nextNumber(const std::string& sequence, long long first = 1);
    // True once a write could not be kept by the store (and clears the mark).
    bool takeStoreFailure();

    // Seconds since the epoch: the fixed time when set, else the real clock.
    long long now() const;
    void setNow(long long seconds) { now_ = seconds; }
    std::string today() const;                      // "yyyy-MM-dd"
    std::string dayOf(long long seconds) const;      // "yyyy-MM-dd"
    std::string nowText() const;                    // "yyyy-MM-ddTHH:mm:ss", local time

private:
    Json* slot(const std::string& name);

    std::map<std::string, Json> files_;  // file name without ".json" -> contents
    std::map<std::string, long long> counters_;  // without a store
    DemoStore* store_ = nullptr;
    bool storeFailed_ = false;
    long long now_ = 0;
};

} // namespace his::demo
