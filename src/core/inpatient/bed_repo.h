#pragma once

// Beds: their tags, the patients in them, bookings, the bed positions of a location and the
// bed-dashboard figures.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Bed;
struct BedTag;
struct BedPatient;
struct BedCount;
struct BedPatientAssignmentMap;
struct BedLocationMapModel;
struct CreateBodyBedDashboard;
struct CreateBodyBedPatientAssignmentMap;
struct UpdateBodyBed;

class BedRepoImpl : public BaseRepo {
public:
    static BedRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<Bed>(const BaseFilter&)> searchBed{"POST", "BASE_URL/ipd/bed/search"};
    // The map goes out as given, less its top-level null and empty entries.
    static constexpr Sends<PageCall<BedCount>(const Json&)> searchBedSlotCount{
        "POST", "BASE_URL/ipd/bed/bedSlotCountById"};
    // The four figures: the caller reads the reply text.
    static constexpr Sends<Call<NoResult>(const CreateBodyBedDashboard&)> bedDashboardBedOccupancyRate{
        "POST", "BASE_URL/ipd/dashboard/bed-occupancy-rate"};
    static constexpr Sends<Call<NoResult>(const CreateBodyBedDashboard&)> bedDashboardAvgLOS{
        "POST", "BASE_URL/ipd/dashboard/average-length-of-stay"};
    static constexpr Sends<Call<NoResult>(const CreateBodyBedDashboard&)> bedDashboardTurnOverInterval{
        "POST", "BASE_URL/ipd/dashboard/bed-turnover-interval"};
    static constexpr Sends<Call<NoResult>(const CreateBodyBedDashboard&)> bedDashboardTurnOverRate{
        "POST", "BASE_URL/ipd/dashboard/bed-turnover-rate"};
    static constexpr Sends<PageCall<BedTag>(const BaseFilter&)> searchBedTag{"POST", "BASE_URL/ipd/bed-tag/search"};
    static constexpr Sends<PageCall<BedPatient>(const BaseFilter&)> searchBedPatient{
        "POST", "BASE_URL/ipd/bed-patient/search"};
    // A status or tag change; kept for a resend when it fails offline.
    static constexpr Sends<Call<Bed>(std::string, const UpdateBodyBed&)> updateBed{"PUT", "BASE_URL/ipd/bed/{}"};
    static constexpr Sends<PageCall<BedPatientAssignmentMap>(const BaseFilter&)> searchBedPatientAssignmentMap{
        "POST", "BASE_URL/ipd/bed-patient-assignment-map/search"};
    static constexpr Sends<Call<BedPatientAssignmentMap>(const CreateBodyBedPatientAssignmentMap&)> createBedPatientAssignmentMap{
        "POST", "BASE_URL/ipd/bed-patient-assignment-map/"};
    // The bed positions; a row that does not read (an id that is not text, "voided" not a
    // boolean) fails the whole page, since its reader takes the first row's bed.
    Page<BedLocationMapModel> searchBedLocationMap(BaseFilter filter);

private:
    BedRepoImpl() = default;
    BedRepoImpl(const BedRepoImpl&) = delete;
    BedRepoImpl& operator=(const BedRepoImpl&) = delete;
};

// There is one: instance() is the only way to one.

} // namespace his
