#pragma once

// What the nursing lists keep of a page reply: its rows and totals when it succeeded (none and
// zero for a success without a page); a failure leaves them as they were.

#include <utility>
#include <vector>

#include "core/base/list_response.h"
#include "core/net/response_helper.h"

namespace his {

template <class R>
void takeNursingPage(ResponseHelper<ListResponse<R>>& found, std::vector<R>& rows, int& totalPage, int& totalCount) {
    if (!found.isSuccess) return;
    if (found.result) {
        rows = std::move(found.result->data);
        totalPage = found.result->totalPage;
        totalCount = found.result->totalCount;
    } else {
        rows.clear();
        totalPage = 0;
        totalCount = 0;
    }
}

} // namespace his
