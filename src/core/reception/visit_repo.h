#pragma once

// Visits: their registration with order lines, reads, searches and changes.

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Visit;
struct CreateBodyMultipleOrder;

class VisitRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Whether every order of the visit is booked: the reply text exactly "true" or "false";
    // nothing for a failed call or any other text.
    virtual QCoro::Task<std::optional<bool>> checkAllBooked(std::string visitId) = 0;
    // Registers a visit with its order lines; the reply text is the registered visit.
    virtual One<NoResult> complete(const CreateBodyMultipleOrder& body) = 0;
    virtual Page<Visit> searchVisit(const BaseFilter& filter) = 0;
    virtual One<Visit> getVisit(std::string id) = 0;
    virtual One<Visit> updateVisit(std::string id, const Visit& visit) = 0;
};

class VisitRepoImpl : public VisitRepo {
public:
    static VisitRepoImpl& instance();

    QCoro::Task<std::optional<bool>> checkAllBooked(std::string visitId) override;
    One<NoResult> complete(const CreateBodyMultipleOrder& body) override;
    Page<Visit> searchVisit(const BaseFilter& filter) override;
    One<Visit> getVisit(std::string id) override;
    One<Visit> updateVisit(std::string id, const Visit& visit) override;
};

} // namespace his
