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

class BedRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<Bed> searchBed(const BaseFilter& filter) = 0;
    // The map goes out as given, less its top-level null and empty entries.
    virtual Page<BedCount> searchBedSlotCount(const Json& body) = 0;
    // The four figures: the caller reads the reply text.
    virtual One<NoResult> bedDashboardBedOccupancyRate(const CreateBodyBedDashboard& body) = 0;
    virtual One<NoResult> bedDashboardAvgLOS(const CreateBodyBedDashboard& body) = 0;
    virtual One<NoResult> bedDashboardTurnOverInterval(const CreateBodyBedDashboard& body) = 0;
    virtual One<NoResult> bedDashboardTurnOverRate(const CreateBodyBedDashboard& body) = 0;
    virtual Page<BedTag> searchBedTag(const BaseFilter& filter) = 0;
    virtual Page<BedPatient> searchBedPatient(const BaseFilter& filter) = 0;
    // A status or tag change; kept for a resend when it fails offline.
    virtual One<Bed> updateBed(std::string id, const UpdateBodyBed& body) = 0;
    virtual Page<BedPatientAssignmentMap> searchBedPatientAssignmentMap(const BaseFilter& filter) = 0;
    virtual One<BedPatientAssignmentMap> createBedPatientAssignmentMap(const CreateBodyBedPatientAssignmentMap& body) = 0;
    virtual Page<BedLocationMapModel> searchBedLocationMap(const BaseFilter& filter) = 0;
};

// There is one: instance() is the only way to one.
class BedRepoImpl : public BedRepo {
public:
    static BedRepoImpl& instance();

    Page<Bed> searchBed(const BaseFilter& filter) override;
    Page<BedCount> searchBedSlotCount(const Json& body) override;
    One<NoResult> bedDashboardBedOccupancyRate(const CreateBodyBedDashboard& body) override;
    One<NoResult> bedDashboardAvgLOS(const CreateBodyBedDashboard& body) override;
    One<NoResult> bedDashboardTurnOverInterval(const CreateBodyBedDashboard& body) override;
    One<NoResult> bedDashboardTurnOverRate(const CreateBodyBedDashboard& body) override;
    Page<BedTag> searchBedTag(const BaseFilter& filter) override;
    Page<BedPatient> searchBedPatient(const BaseFilter& filter) override;
    One<Bed> updateBed(std::string id, const UpdateBodyBed& body) override;
    Page<BedPatientAssignmentMap> searchBedPatientAssignmentMap(const BaseFilter& filter) override;
    One<BedPatientAssignmentMap> createBedPatientAssignmentMap(const CreateBodyBedPatientAssignmentMap& body) override;
    Page<BedLocationMapModel> searchBedLocationMap(const BaseFilter& filter) override;

private:
    BedRepoImpl() = default;
    BedRepoImpl(const BedRepoImpl&) = delete;
    BedRepoImpl& operator=(const BedRepoImpl&) = delete;
};

} // namespace his
