#pragma once

// The rows of a dialog's repeated lines (services, role pairs): each row gets a key that stays
// with it while rows before it come and go, so a view keeps each row's widgets (and what was
// typed in them) by key. Positions out of range change nothing.

#include <cstddef>
#include <vector>

namespace his {

// Row has an `int key` member.
template <class Row> class KeyedRows {
public:
    const std::vector<Row>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // Appends a row with a fresh key.
    Row& add(Row row = {}) {
        row.key = nextKey_++;
        rows_.push_back(std::move(row));
        return rows_.back();
    }
    bool remove(int index) {
        if (!at(index)) return false;
        rows_.erase(rows_.begin() + index);
        return true;
    }
    Row* at(int index) { return index >= 0 && std::size_t(index) < rows_.size() ? &rows_[std::size_t(index)] : nullptr; }
    const Row* at(int index) const {
        return index >= 0 && std::size_t(index) < rows_.size() ? &rows_[std::size_t(index)] : nullptr;
    }
    // The position of the row with the key; -1 when it is gone.
    int indexOf(int key) const {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].key == key) return int(i);
        return -1;
    }

private:
    std::vector<Row> rows_;
    int nextKey_ = 0;
};

} // namespace his
