#pragma once

// The emergency department's server calls: cases, their closing and their triage assessments.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct EmergencyCase;
struct EmergencyTriageQueue;
struct CreateBodyEmergencyQueue;

class EmergencyRepoImpl : public BaseRepo {
public:
    static EmergencyRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<EmergencyCase>(const BaseFilter&)> searchEmergencyCase{
        "POST", "BASE_URL/emergency/emergency-case/search"};
    // Stores one assessment of a case; not kept for a resend when it fails offline.
    static constexpr Sends<Call<EmergencyTriageQueue>(const CreateBodyEmergencyQueue&)> createTriageQueue{
        "POST", "BASE_URL/emergency/emergency-triage-queue/"};
    // A case's triage history.
    static constexpr Sends<PageCall<EmergencyTriageQueue>(const BaseFilter&)> searchEmergencyTriageQueue{
        "POST", "BASE_URL/emergency/emergency-triage-queue/search"};
    static constexpr Sends<Call<EmergencyCase>(std::string)> closeCase{
        "GET", "BASE_URL/emergency/emergency-case/close/{}", {}, BodyRule::asGiven};
};

} // namespace his
