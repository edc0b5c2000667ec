#pragma once

// The rows of a small in-memory table that are edited in place: each row with the edit state of
// its own and a key that stays with it, so a step that waited (a question) finds its row again
// after others came or went.

#include <cstdint>
#include <optional>
#include <vector>

namespace his {

template <class Row, class Edit>
class EditedRows {
public:
    struct Entry {
        Row row;
        Edit edit;
        std::uint64_t key = 0;
    };

    explicit EditedRows(std::vector<Row> rows = {}) {
        for (Row& row : rows) append(std::move(row));
    }

    void append(Row row, Edit edit = {}) { entries_.push_back({std::move(row), std::move(edit), ++lastKey_}); }
    // False when no row holds the key any longer.
    bool removeKey(std::uint64_t key) {
        const std::optional<int> at = indexOf(key);
        if (!at) return false;
        entries_.erase(entries_.begin() + *at);
        return true;
    }
    std::optional<int> indexOf(std::uint64_t key) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key == key) return int(i);
        return std::nullopt;
    }

    int size() const { return int(entries_.size()); }
    bool valid(int index) const { return index >= 0 && index < size(); }
    Entry& at(int index) { return entries_.at(std::size_t(index)); }
    const Entry& at(int index) const { return entries_.at(std::size_t(index)); }
    std::vector<Row> rows() const {
        std::vector<Row> out;
        out.reserve(entries_.size());
        for (const Entry& e : entries_) out.push_back(e.row);
        return out;
    }

private:
    std::vector<Entry> entries_;
    std::uint64_t lastKey_ = 0;
};

} // namespace his
