/*
 * Gathers the blood bank's server requests as static members of one class. Each request member is
 * a Sends object whose template argument spells the call's signature and whose initializer is the
 * RequestHelperFactory builder it stands for. Requests that take a BaseFilter are typed PageCall,
 * the others Call with a single result type. The members are constexpr, so they share no mutable
 * state and this class asks for no order of calls.
 */
#pragma once

// The blood bank's server calls: donors and their examinations, donations and bags, stock,
// requests to other hospitals, patient orders, adverse reactions and the dashboard counts. Every
// request is the flat builder of the same name; bodies go out whole, nulls included.

#include <string>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/base_repo.h"
#include "core/net/response_helper.h"
#include "core/blood_bank/blood_bank_endpoints.h"

namespace his {

// Declarations are enough because the signatures below use these bodies only by reference; code
// that fills one in needs the header that defines it.
struct DeleteBody;
struct StartEndDateBody;
struct BloodComponentSearchBody;
struct CreateBodyBloodDonation;
struct CreateBodyBloodRequest;
struct CreateBodyDonor;

// An object of this class has no data of its own, so the shared instance carries no state. Updates
// and deletions take a string first and the body second, while creations take the body alone.
class DivavEduvRepoImpl {
public:
    static DivavEduvRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<BloodAdverse>(const BaseFilter&)> searchBloodAdverse{
        RequestHelperFactory::searchBloodAdverse};
    // The BloodAdverse record is itself the body, for update and creation alike, and the reply is
    // typed as the same record.
    static constexpr Sends<Call<BloodAdverse>(std::string, const BloodAdverse&)> updateBloodAdverse{
        RequestHelperFactory::updateBloodAdverse};
    static constexpr Sends<Call<BloodAdverse>(const BloodAdverse&)> createBloodAdverse{
        RequestHelperFactory::createBloodAdverse};
    // Deletions carry a DeleteBody besides the string and are typed NoResult, so the reply has no
    // record to read.
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteBloodAdverse{
        RequestHelperFactory::deleteBloodAdverse};
    // Shares the result type BloodStockCount with searchBloodComponentStat but takes a
    // BloodComponentSearchBody where that one takes a StartEndDateBody, so the two cannot stand in
    // for each other.
    static constexpr Sends<Call<BloodStockCount>(const BloodComponentSearchBody&)> searchBloodComponentCount{
        RequestHelperFactory::searchBloodComponentCount};
    static constexpr Sends<Call<BloodOrderDash>(const StartEndDateBody&)> searchBloodOrderDash{
        RequestHelperFactory::searchBloodOrderDash};
    static constexpr Sends<Call<BloodStockCount>(const StartEndDateBody&)> searchBloodComponentStat{
        RequestHelperFactory::searchBloodComponentStat};
    static constexpr Sends<PageCall<BloodOrder>(const BaseFilter&)> searchBloodOrder{
        RequestHelperFactory::searchBloodOrder};
    static constexpr Sends<Call<BloodOrder>(std::string, const BloodOrder&)> updateBloodOrder{
        RequestHelperFactory::updateBloodOrder};
    static constexpr Sends<Call<BloodOrder>(const BloodOrder&)> createBloodOrder{
        RequestHelperFactory::createBloodOrder};
    static constexpr Sends<PageCall<BloodDonation>(const BaseFilter&)> searchBloodDonation{
        RequestHelperFactory::searchBloodDonation};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteBloodDonation{
        RequestHelperFactory::deleteBloodDonation};
    // Donations are read as BloodDonation but written as CreateBodyBloodDonation, for update and
    // creation alike, so a record from a search must first be turned into that body.
    static constexpr Sends<Call<BloodDonation>(std::string, const CreateBodyBloodDonation&)> updateBloodDonation{
        RequestHelperFactory::updateBloodDonation};
    static constexpr Sends<PageCall<BloodDonor>(const BaseFilter&)> searchDonor{RequestHelperFactory::searchDonor};
    static constexpr Sends<Call<BloodDonor>(const CreateBodyDonor&)> createDonor{RequestHelperFactory::createDonor};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteDonor{
        RequestHelperFactory::deleteDonor};
    // Donors follow the same split: BloodDonor comes back, CreateBodyDonor goes out.
    static constexpr Sends<Call<BloodDonor>(std::string, const CreateBodyDonor&)> updateDonor{
        RequestHelperFactory::updateDonor};
    // Examinations need no separate body type; the BloodDonorExamination that a search gives can
    // be sent back as it is.
    static constexpr Sends<Call<BloodDonorExamination>(const BloodDonorExamination&)> createBloodDonorExamination{
        RequestHelperFactory::createBloodDonorExamination};
    static constexpr Sends<PageCall<BloodRequest>(const BaseFilter&)> searchBloodRequest{
        RequestHelperFactory::searchBloodRequest};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteBloodRequest{
        RequestHelperFactory::deleteBloodRequest};
    // Requests are written as CreateBodyBloodRequest and read as BloodRequest, so a field added to
    // one has to be considered in the other.
    static constexpr Sends<Call<BloodRequest>(std::string, const CreateBodyBloodRequest&)> updateBloodRequest{
        RequestHelperFactory::updateBloodRequest};
    // Stock entries use BloodStock as both body and result, here and in updateBloodStock.
    static constexpr Sends<Call<BloodStock>(const BloodStock&)> createBloodStock{
        RequestHelperFactory::createBloodStock};
    static constexpr Sends<PageCall<BloodStock>(const BaseFilter&)> searchBloodStock{
        RequestHelperFactory::searchBloodStock};
    static constexpr Sends<Call<BloodStock>(std::string, const BloodStock&)> updateBloodStock{
        RequestHelperFactory::updateBloodStock};
    static constexpr Sends<PageCall<BloodDonorExamination>(const BaseFilter&)> searchBloodDonorExamination{
        RequestHelperFactory::searchBloodDonorExamination};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteBloodDonorExamination{
        RequestHelperFactory::deleteBloodDonorExamination};
    static constexpr Sends<Call<BloodDonorExamination>(std::string, const BloodDonorExamination&)> updateBloodDonorExamination{
        RequestHelperFactory::updateBloodDonorExamination};
    static constexpr Sends<Call<BloodDonation>(const CreateBodyBloodDonation&)> createBloodDonation{
        RequestHelperFactory::createBloodDonation};
    static constexpr Sends<PageCall<BloodBag>(const BaseFilter&)> searchBloodBag{RequestHelperFactory::searchBloodBag};
    static constexpr Sends<Call<BloodRequest>(const CreateBodyBloodRequest&)> createBloodRequest{
        RequestHelperFactory::createBloodRequest};
};

} // namespace his
