/*
 * Sends a new order and reads the created orders from a reply that is a bare list, turning a parse
 * or read error into a failed response instead of letting it escape.
 */
#include "core/lab/lab_endpoints.h"

#include "core/base/json_parse.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"

namespace his {

PmsApi::One<std::vector<LabMainOrder>> PmsApi::createNewLabOrder(const CreateBodyLabNewOrder& body) {
    auto reply = co_await send(RequestHelperFactory::createNewLabOrder(body));
    ResponseHelper<std::vector<LabMainOrder>> out(reply.meta());
    if (!reply.isSuccess) co_return out;
    try {
        const Json list = parseJsonOrThrow(reply.body.value_or(""));
        if (!list.is_array()) throw RecordReadError(LabMainOrder::kRecordName, "", "list", "value");
        // Filled apart from out, so an order that cannot be read leaves no partial result.
        std::vector<LabMainOrder> orders;
        for (const auto& e : list) orders.push_back(LabMainOrder::fromJson(e));
        out.result = std::move(orders);
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
}

} // namespace his
