#pragma once

// The flat request functions: shared server calls that belong to no single repository, each
// sending one description of RequestHelperFactory. The generic ones are here; each server area
// declares its own in its endpoint table, in this namespace, one line each.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/crud.h"
#include "core/net/request_helper_factory.h"

namespace his {

class DateTime;

namespace PmsApi {

template <class T> using One = QCoro::Task<ResponseHelper<T>>;
template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

inline constexpr Sending<RequestHelperFactory::getEntityMap> getEntityMap{};

One<NoResult> createRequest(std::string urlTemplate, Json body);
One<NoResult> updateRequest(std::string urlTemplate, Json body);
One<NoResult> getSolr(std::string urlTemplate);
One<NoResult> uploadFiles(std::vector<PickedFile> files);
// The entries of an audit history, in reply order; rows that do not read are left out (logged).
One<std::vector<BaseAudit>> searchAudit(std::string path);
// The server's clock as it wrote it; nothing on failure or an unreadable reply.
QCoro::Task<std::optional<DateTime>> getSystemDate();
// The server clock's reply text read as getSystemDate reads it.
std::optional<DateTime> readSystemDate(const std::string& body);

} // namespace PmsApi
} // namespace his
