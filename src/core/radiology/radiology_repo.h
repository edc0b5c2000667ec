/*
 * Declares the radiology requests as static constants, each pairing a typed signature with an HTTP
 * method and an address. The signature fixes what goes in, a filter, an id or a body, and whether
 * one record or a page of them comes back. The class adds no data members of its own, so the
 * shared instance carries no radiology state.
 */
#pragma once

// The radiology area: imaging orders, studies and their states, study reports and the radiology
// service catalogue. Nothing is cached, answered offline or queued.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

// The signatures below need no more than these names; code that uses the records or bodies must
// include the headers that define them.
struct RadiologyOrder;
struct RadiologyStudy;
struct RadiologyStudyReport;
struct RadiologyService;
struct CreateBodyRadiologyOrder;
struct CreateBodyRadiologyStudyReport;
struct CreateBodyRadiologyStudyStatus;

class RadiologyRepoImpl : public BaseRepo {
public:
    static RadiologyRepoImpl& instance();
    // One is a task for a single record, Page a task for a list of them.
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<RadiologyOrder>(const BaseFilter&)> searchRadiologyOrder{
        "POST", "BASE_URL/radiology/order/search"};
    static constexpr Sends<PageCall<RadiologyStudyReport>(const BaseFilter&)> searchStudyReport{
        "POST", "BASE_URL/radiology/report/search"};
    static constexpr Sends<Call<RadiologyStudyReport>(const CreateBodyRadiologyStudyReport&)> createRadiologyStudyReport{
        "POST", "BASE_URL/radiology/report/"};
    // The string argument takes the place of {} in the address.
    static constexpr Sends<Call<RadiologyStudy>(std::string)> getStudy{"GET", "BASE_URL/radiology/study/{}"};
    static constexpr Sends<PageCall<RadiologyStudy>(const BaseFilter&)> searchRadiologyStudy{
        "POST", "BASE_URL/radiology/study/search"};
    static constexpr Sends<Call<RadiologyOrder>(const CreateBodyRadiologyOrder&)> createRadiologyOrder{
        "POST", "BASE_URL/radiology/order/"};
    static constexpr Sends<Call<RadiologyStudy>(const CreateBodyRadiologyStudyStatus&)> radiologyStudyChangeStatus{
        "POST", "BASE_URL/radiology/study/change-status"};
    static constexpr Sends<PageCall<RadiologyService>(const BaseFilter&)> searchRadiologyService{
        "POST", "BASE_URL/radiology/rad_service/search"};
};

} // namespace his
