#pragma once

// The arithmetic of a table's pagination: the record range of a page and the page buttons
// around the current page.

#include <string>
#include <vector>

namespace his {

namespace TablePaging {

// The records a page shows: page p (from 0) of size s out of t records is p × s + 1 to the
// smaller of t and (p + 1) × s.
struct Range {
    long long first = 0;
    long long last = 0;
};
Range range(int page, int pageSize, int totalCount);

// One entry of the page-button row: a page number (from 1), or an ellipsis (page 0).
struct Entry {
    int page = 0;
    bool isEllipsis() const { return page == 0; }
    bool operator==(const Entry&) const = default;
};

// The row for current page p (from 0), n pages and v visible buttons: the window of v buttons
// ending at the current page once it moved, with page 1 and an ellipsis in front of it and an
// ellipsis and page n behind it where they are not in the window. With no pages, page 1 alone.
std::vector<Entry> buttons(int page, int pageCount, int visible);

} // namespace TablePaging

} // namespace his
