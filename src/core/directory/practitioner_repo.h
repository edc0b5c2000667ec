#pragma once

// The practitioner area: practitioners, their roles and service packages, and the role menu.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"
#include "core/directory/directory_endpoints.h"

namespace his {

struct Practitioner;
struct CreateBodyPractitionerPackageService;
struct UpdateBodyPractitioner;
struct DeleteBody;
struct SideBarMenuModel;

class PractitionerRepoImpl : public BaseRepo {
public:
    static PractitionerRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<Call<Practitioner>(std::string)> getPractitioner{
        "GET", "BASE_URL/main/practitioner/{}/full"};
    static constexpr Sends<PageCall<Practitioner>(const BaseFilter&)> searchPractitioner{
        "POST", "BASE_URL/main/practitioner/search", "practitioners"};
    // The packages of the reply page; empty on any failure.
    QCoro::Task<std::vector<PractitionerPackageService>> searchPractitionerPackageService(const BaseFilter& filter);
    static constexpr Sends<Call<PractitionerPackageService>(std::string, const CreateBodyPractitionerPackageService&)> updatePractitionerPackageService{
        "PUT", "BASE_URL/main/practitioner-package-service/{}"};
    static constexpr Sends<Call<PractitionerPackageService>(const CreateBodyPractitionerPackageService&)> createPractitionerPackageService{
        "POST", "BASE_URL/main/practitioner-package-service/"};
    // The sidebar menu of the logged-in user's roles; empty on any failure.
    QCoro::Task<std::vector<SideBarMenuModel>> getMenu();
    static constexpr Sends<Call<Practitioner>(std::string, const UpdateBodyPractitioner&)> updatePractitioner{
        "PUT", "BASE_URL/main/practitioner/{}"};
    static constexpr Sends<Call<>(std::string, const DeleteBody&)> deletePractitionerPackageService{
        "DELETE", "BASE_URL/main/practitioner-package-service/{}"};
    static constexpr Sends<PageCall<PractitionerRole>(const BaseFilter&)> searchPractitionerRole{
        RequestHelperFactory::searchPractitionerRole};

    // The menu items of a menu reply's text: "item" read as a list of menu entries; empty when the
    // text is not JSON or "item" is not a list of objects.
    static std::vector<SideBarMenuModel> readMenu(const std::string& body);
};

} // namespace his
