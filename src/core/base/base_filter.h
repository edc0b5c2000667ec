#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"

namespace his {

// One condition of a search filter: `key` of the searched record (or of the related record named
// by `obj`, a "/"-joined path) compared by `operation` ("EQ", "NEQ", "LI", "BET", "DATE", "GR",
// "LE", "INN", "IN"; "eq" and "li" also come in lower case) with `value`.
struct BaseFilterMapRequest : BaseBody {
    HIS_RECORD(BaseFilterMapRequest, BaseBody)
    BaseFilterMapRequest();
    BaseFilterMapRequest(std::string key, std::string operation, Json value, std::optional<std::string> obj = {});

    std::optional<std::string> key;
    std::optional<std::string> operation;
    Json value;
    std::optional<std::string> obj;

    // The ERP domain operator for this condition's operation.
    std::string getOperationByJsonRcp() const;
};

// The page asked for: `count` records per page, `page` from 0.
struct BaseRangeRequest : BaseBody {
    HIS_RECORD(BaseRangeRequest, BaseBody)
    BaseRangeRequest() = default;
    BaseRangeRequest(int count, int page) : count(count), page(page) {}
    int count = 100;
    int page = 0;
};

struct BaseSortRequest : BaseBody {
    HIS_RECORD(BaseSortRequest, BaseBody)
    BaseSortRequest() = default;
    BaseSortRequest(bool ascending, std::string name) : ascending(ascending), name(std::move(name)) {}
    bool ascending = true;
    std::optional<std::string> name;
};

// The search description of every list request. The groups of `filter` are alternatives; the
// conditions of a group all hold.
struct BaseFilter : BaseBody {
    HIS_RECORD(BaseFilter, BaseBody)
    using Group = std::vector<BaseFilterMapRequest>;

    std::vector<Group> filter;
    BaseRangeRequest range;
    std::vector<BaseSortRequest> sort;

    // Appends a condition to the first group, replacing the conditions there with the same key,
    // operation and obj. Later groups are left alone.
    void setFilterAnd(const std::string& key, const std::string& operation, const Json& value,
                      const std::string& obj = {});
    void setRange(int count, int page) { range = BaseRangeRequest(count, page); }
    void setSort(bool ascending, const std::string& name) { sort = {BaseSortRequest(ascending, name)}; }
};

} // namespace his
