#pragma once

// Visits: their registration with order lines, reads, searches and changes.

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Visit;
struct CreateBodyMultipleOrder;

// The registered visit's id taken from the reply text; nothing when the text is empty, not JSON,
// not a map, or its "id" is not text.
std::optional<std::string> registeredVisitId(const std::optional<std::string>& replyText);

class VisitRepoImpl : public BaseRepo {
public:
    static VisitRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Whether every order of the visit is booked: the reply text exactly "true" or "false";
    // nothing for a failed call or any other text.
    QCoro::Task<std::optional<bool>> checkAllBooked(std::string visitId);
    // Registers a visit with its order lines; the reply text is the registered visit.
    static constexpr Sends<Call<NoResult>(const CreateBodyMultipleOrder&)> complete{
        "POST", "BASE_URL/main/visit/complete"};
    static constexpr Sends<PageCall<Visit>(const BaseFilter&)> searchVisit{"POST", "BASE_URL/main/visit/search"};
    static constexpr Sends<Call<Visit>(std::string)> getVisit{"GET", "BASE_URL/main/visit/{}"};
    static constexpr Sends<Call<Visit>(std::string, const Visit&)> updateVisit{"PUT", "BASE_URL/main/visit/{}"};
};

} // namespace his
