/*
 * Computes which records a page shows and which page buttons surround it, with pages counted from
 * 0 on input and from 1 on the buttons.
 */
#include "core/app/table/table_paging.h"

#include <algorithm>

namespace his {

namespace TablePaging {

Range range(int page, int pageSize, int totalCount) {
    // Widened before multiplying so large products do not overflow int. Page 2 of size 10 with 25
    // records gives 21 to 25.
    const long long first = static_cast<long long>(page) * pageSize + 1;
    const long long end = static_cast<long long>(page + 1) * pageSize;
    return Range{first, std::min<long long>(totalCount, end)};
}

// Page 5 of 10 with 5 visible gives 1, ellipsis, 3 to 7, ellipsis, 10.
std::vector<Entry> buttons(int page, int pageCount, int visible) {
    const int highestStart = (pageCount > visible ? pageCount - visible : visible) + 1;
    const int start = std::clamp(page - visible / 2, 1, std::max(1, highestStart));
    const int end = std::clamp(start + visible - 1, 1, std::max(pageCount, 1));
    std::vector<Entry> entries;
    if (start >= 2) entries.push_back(Entry{1});
    if (start >= 3) entries.push_back(Entry{0});
    for (int k = start; k <= end; ++k) entries.push_back(Entry{k});
    if (end < pageCount - 1) entries.push_back(Entry{0});
    if (end < pageCount) entries.push_back(Entry{pageCount});
    return entries;
}

} // namespace TablePaging

} // namespace his
