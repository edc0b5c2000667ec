#pragma once

// The emergency department's server calls: cases, their closing and their triage assessments.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct EmergencyCase;
struct EmergencyTriageQueue;
struct CreateBodyEmergencyQueue;

class EmergencyRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<EmergencyCase> searchEmergencyCase(const BaseFilter& filter) = 0;
    // Stores one assessment of a case; not kept for a resend when it fails offline.
    virtual One<EmergencyTriageQueue> createTriageQueue(const CreateBodyEmergencyQueue& body) = 0;
    // A case's triage history.
    virtual Page<EmergencyTriageQueue> searchEmergencyTriageQueue(const BaseFilter& filter) = 0;
    virtual One<EmergencyCase> closeCase(std::string caseId) = 0;
};

class EmergencyRepoImpl : public EmergencyRepo {
public:
    static EmergencyRepoImpl& instance();

    Page<EmergencyCase> searchEmergencyCase(const BaseFilter& filter) override;
    One<EmergencyTriageQueue> createTriageQueue(const CreateBodyEmergencyQueue& body) override;
    Page<EmergencyTriageQueue> searchEmergencyTriageQueue(const BaseFilter& filter) override;
    One<EmergencyCase> closeCase(std::string caseId) override;
};

} // namespace his
