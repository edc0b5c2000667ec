/*
 * Ties the parts of a search request to their JSON keys and keeps its conditions free of
 * duplicates. Each describe hands Schema the key and member pairs of one type, so a new member
 * needs its pair there too. setFilterAnd builds a condition through the constructor and places it
 * in the first group, creating that group when there is none.
 */
#include "core/base/base_filter.h"

#include "core/base/schema.h"

namespace his {

BaseFilterMapRequest::BaseFilterMapRequest() = default;

BaseFilterMapRequest::BaseFilterMapRequest(std::string key_, std::string operation_, Json value_,
                                           std::optional<std::string> obj_)
    : key(std::move(key_)), operation(std::move(operation_)), value(std::move(value_)) {
    // An empty obj is stored as absent, so the default argument of setFilterAnd and an omitted obj
    // give the same condition.
    if (obj_ && !obj_->empty()) obj = std::move(obj_);
}

void BaseFilterMapRequest::describe(Schema<BaseFilterMapRequest>& s) {
    s.field("key", &BaseFilterMapRequest::key)
        .field("operation", &BaseFilterMapRequest::operation)
        .field("value", &BaseFilterMapRequest::value)
        .field("obj", &BaseFilterMapRequest::obj);
}
HIS_RECORD_DEFAULTS(BaseFilterMapRequest)

std::string BaseFilterMapRequest::getOperationByJsonRcp() const {
    const std::string original = operation.value_or("");
    std::string op = original;
    // Percent signs are dropped for the lookup only: "li%" gives "ilike", while an operation the
    // table lacks comes back with its signs. The match is case-sensitive.
    std::erase(op, '%');
    static constexpr std::pair<std::string_view, std::string_view> kOperators[] = {
        {"=", "=="}, {">", ">"}, {"<", "<"}, {"le", "<="}, {"gr", ">"}, {"neq", "!="}, {"li", "ilike"}};
    for (const auto& [from, to] : kOperators)
        if (op == from) return std::string(to);
    return original;
}

void BaseRangeRequest::describe(Schema<BaseRangeRequest>& s) {
    s.field("count", &BaseRangeRequest::count).field("page", &BaseRangeRequest::page);
}
HIS_RECORD_DEFAULTS(BaseRangeRequest)

void BaseSortRequest::describe(Schema<BaseSortRequest>& s) {
    s.field("ascending", &BaseSortRequest::ascending).field("name", &BaseSortRequest::name);
}
HIS_RECORD_DEFAULTS(BaseSortRequest)

void BaseFilter::describe(Schema<BaseFilter>& s) {
    s.field("filter", &BaseFilter::filter).field("range", &BaseFilter::range).field("sort", &BaseFilter::sort);
}
HIS_RECORD_DEFAULTS(BaseFilter)

void BaseFilter::setFilterAnd(const std::string& key, const std::string& operation, const Json& value,
                              const std::string& obj) {
    BaseFilterMapRequest condition(key, operation, value, obj);
    if (filter.empty()) {
        filter.push_back(Group{std::move(condition)});
        return;
    }
    auto& group = filter.front();
    // The value is not compared, so a second call with the same key, operation and obj replaces
    // the first one's value and moves the condition to the end.
    std::erase_if(group, [&](const BaseFilterMapRequest& c) {
        return c.key.value_or("") == key && c.operation.value_or("") == operation &&
               c.obj.value_or("") == obj;
    });
    group.push_back(std::move(condition));
}

} // namespace his
