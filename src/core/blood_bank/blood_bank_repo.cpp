#include "core/blood_bank/blood_bank_repo.h"

#include "core/base/base_bodies.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_endpoints.h"
#include "core/blood_bank/blood_bank_records.h"
#include "core/blood_bank/blood_request.h"
#include "core/templates/template_bodies.h"

namespace his {

DivavEduvRepoImpl& DivavEduvRepoImpl::instance() {
    static DivavEduvRepoImpl repo;
    return repo;
}

DivavEduvRepo::Page<BloodAdverse> DivavEduvRepoImpl::searchBloodAdverse(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodAdverse(filter));
}
DivavEduvRepo::One<BloodAdverse> DivavEduvRepoImpl::updateBloodAdverse(std::string id, const BloodAdverse& record) {
    return send(RequestHelperFactory::updateBloodAdverse(id, record));
}
DivavEduvRepo::One<BloodAdverse> DivavEduvRepoImpl::createBloodAdverse(const BloodAdverse& record) {
    return send(RequestHelperFactory::createBloodAdverse(record));
}
DivavEduvRepo::One<NoResult> DivavEduvRepoImpl::deleteBloodAdverse(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteBloodAdverse(id, body));
}
DivavEduvRepo::One<BloodStockCount> DivavEduvRepoImpl::searchBloodComponentCount(const BloodComponentSearchBody& body) {
    return send(RequestHelperFactory::searchBloodComponentCount(body));
}
DivavEduvRepo::One<BloodOrderDash> DivavEduvRepoImpl::searchBloodOrderDash(const StartEndDateBody& body) {
    return send(RequestHelperFactory::searchBloodOrderDash(body));
}
DivavEduvRepo::One<BloodStockCount> DivavEduvRepoImpl::searchBloodComponentStat(const StartEndDateBody& body) {
    return send(RequestHelperFactory::searchBloodComponentStat(body));
}
DivavEduvRepo::Page<BloodOrder> DivavEduvRepoImpl::searchBloodOrder(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodOrder(filter));
}
DivavEduvRepo::One<BloodOrder> DivavEduvRepoImpl::updateBloodOrder(std::string id, const BloodOrder& record) {
    return send(RequestHelperFactory::updateBloodOrder(id, record));
}
DivavEduvRepo::One<BloodOrder> DivavEduvRepoImpl::createBloodOrder(const BloodOrder& record) {
    return send(RequestHelperFactory::createBloodOrder(record));
}
DivavEduvRepo::Page<BloodDonation> DivavEduvRepoImpl::searchBloodDonation(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodDonation(filter));
}
DivavEduvRepo::One<NoResult> DivavEduvRepoImpl::deleteBloodDonation(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteBloodDonation(id, body));
}
DivavEduvRepo::One<BloodDonation> DivavEduvRepoImpl::updateBloodDonation(std::string id, const CreateBodyBloodDonation& body) {
    return send(RequestHelperFactory::updateBloodDonation(id, body));
}
DivavEduvRepo::Page<BloodDonor> DivavEduvRepoImpl::searchDonor(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchDonor(filter));
}
DivavEduvRepo::One<BloodDonor> DivavEduvRepoImpl::createDonor(const CreateBodyDonor& body) {
    return send(RequestHelperFactory::createDonor(body));
}
DivavEduvRepo::One<NoResult> DivavEduvRepoImpl::deleteDonor(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteDonor(id, body));
}
DivavEduvRepo::One<BloodDonor> DivavEduvRepoImpl::updateDonor(std::string id, const CreateBodyDonor& body) {
    return send(RequestHelperFactory::updateDonor(id, body));
}
DivavEduvRepo::One<BloodDonorExamination> DivavEduvRepoImpl::createBloodDonorExamination(const BloodDonorExamination& record) {
    return send(RequestHelperFactory::createBloodDonorExamination(record));
}
DivavEduvRepo::Page<BloodRequest> DivavEduvRepoImpl::searchBloodRequest(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodRequest(filter));
}
DivavEduvRepo::One<NoResult> DivavEduvRepoImpl::deleteBloodRequest(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteBloodRequest(id, body));
}
DivavEduvRepo::One<BloodRequest> DivavEduvRepoImpl::updateBloodRequest(std::string id, const CreateBodyBloodRequest& body) {
    return send(RequestHelperFactory::updateBloodRequest(id, body));
}
DivavEduvRepo::One<BloodStock> DivavEduvRepoImpl::createBloodStock(const BloodStock& record) {
    return send(RequestHelperFactory::createBloodStock(record));
}
DivavEduvRepo::Page<BloodStock> DivavEduvRepoImpl::searchBloodStock(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodStock(filter));
}
DivavEduvRepo::One<BloodStock> DivavEduvRepoImpl::updateBloodStock(std::string id, const BloodStock& record) {
    return send(RequestHelperFactory::updateBloodStock(id, record));
}
DivavEduvRepo::Page<BloodDonorExamination> DivavEduvRepoImpl::searchBloodDonorExamination(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodDonorExamination(filter));
}
DivavEduvRepo::One<NoResult> DivavEduvRepoImpl::deleteBloodDonorExamination(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteBloodDonorExamination(id, body));
}
DivavEduvRepo::One<BloodDonorExamination> DivavEduvRepoImpl::updateBloodDonorExamination(std::string id, const BloodDonorExamination& record) {
    return send(RequestHelperFactory::updateBloodDonorExamination(id, record));
}
DivavEduvRepo::One<BloodDonation> DivavEduvRepoImpl::createBloodDonation(const CreateBodyBloodDonation& body) {
    return send(RequestHelperFactory::createBloodDonation(body));
}
DivavEduvRepo::Page<BloodBag> DivavEduvRepoImpl::searchBloodBag(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchBloodBag(filter));
}
DivavEduvRepo::One<BloodRequest> DivavEduvRepoImpl::createBloodRequest(const CreateBodyBloodRequest& body) {
    return send(RequestHelperFactory::createBloodRequest(body));
}

} // namespace his
