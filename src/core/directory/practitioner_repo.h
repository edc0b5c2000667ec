#pragma once

// The practitioner area: practitioners, their roles and service packages, and the role menu.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Practitioner;
struct PractitionerRole;
struct PractitionerPackageService;
struct CreateBodyPractitionerPackageService;
struct UpdateBodyPractitioner;
struct DeleteBody;
struct SideBarMenuModel;

class PractitionerRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual One<Practitioner> getPractitioner(std::string id) = 0;
    virtual Page<Practitioner> searchPractitioner(const BaseFilter& filter) = 0;
    // The packages of the reply page; empty on any failure.
    virtual QCoro::Task<std::vector<PractitionerPackageService>> searchPractitionerPackageService(const BaseFilter& filter) = 0;
    virtual One<PractitionerPackageService> updatePractitionerPackageService(
        std::string id, const CreateBodyPractitionerPackageService& body) = 0;
    virtual One<PractitionerPackageService> createPractitionerPackageService(
        const CreateBodyPractitionerPackageService& body) = 0;
    // The sidebar menu of the logged-in user's roles; empty on any failure.
    virtual QCoro::Task<std::vector<SideBarMenuModel>> getMenu() = 0;
    virtual One<Practitioner> updatePractitioner(std::string id, const UpdateBodyPractitioner& body) = 0;
    virtual One<NoResult> deletePractitionerPackageService(std::string id, const DeleteBody& body) = 0;
    virtual Page<PractitionerRole> searchPractitionerRole(const BaseFilter& filter) = 0;

    // The menu items of a menu reply's text: "item" read as a list of menu entries; empty when the
    // text is not JSON or "item" is not a list of objects.
    static std::vector<SideBarMenuModel> readMenu(const std::string& body);
};

class PractitionerRepoImpl : public PractitionerRepo {
public:
    static PractitionerRepoImpl& instance();

    One<Practitioner> getPractitioner(std::string id) override;
    Page<Practitioner> searchPractitioner(const BaseFilter& filter) override;
    QCoro::Task<std::vector<PractitionerPackageService>> searchPractitionerPackageService(const BaseFilter& filter) override;
    One<PractitionerPackageService> updatePractitionerPackageService(
        std::string id, const CreateBodyPractitionerPackageService& body) override;
    One<PractitionerPackageService> createPractitionerPackageService(
        const CreateBodyPractitionerPackageService& body) override;
    QCoro::Task<std::vector<SideBarMenuModel>> getMenu() override;
    One<Practitioner> updatePractitioner(std::string id, const UpdateBodyPractitioner& body) override;
    One<NoResult> deletePractitionerPackageService(std::string id, const DeleteBody& body) override;
    Page<PractitionerRole> searchPractitionerRole(const BaseFilter& filter) override;
};

} // namespace his
