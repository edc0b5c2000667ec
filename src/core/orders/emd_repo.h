#pragma once

// The "emd" area of the hospital server, which relays to the state health-insurance service:
// insurance processes of visits and episodes, claim lines, starting, sending and cancelling
// insured services, referral approvals, the DRG cost split, sick-leave and disability list
// entries, the citizen's insurance data and organisations, and e-prescriptions of discounted
// drugs. The two cancel operations ask for the reason themselves (EmdPopups) and tell the user
// the outcome.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/net/base_repo.h"

class QObject;

namespace his {

struct DrgDiagnose;
struct EmdApproval;
struct EmdDiagnosis;
struct EmdDrugTablet;
struct EmdHicsCost;
struct EmdHicsExam;
struct EmdList;
struct EmdOrgItem;
struct EmdPatientDetails;
struct EmdProcess;
struct EmdSaveServiceResponse;
struct EmdTabletCategory;
struct CreateBodyEmdDiagnose;
struct CreateBodyEmdInsuranceComplete;
struct CreateBodyEmdList;
struct CreateBodyEmdPrescription;
struct CreateBodyEmdSendEpisode;
struct CreateBodyEmdSendService;
struct CreateBodyEmdService;
struct CreateBodyEmdZaalt;

class EmdRepo : public BaseRepo {
public:
    virtual ~EmdRepo() = default;
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;
    template <class T> using List = QCoro::Task<std::vector<T>>;

    virtual One<EmdPatientDetails> getEmdPatientDetails(std::string regNo) = 0;
    virtual Page<EmdProcess> searchInsurance(const BaseFilter& filter) = 0;
    // Without the entity join.
    virtual Page<EmdDiagnosis> searchEmdDiagnosis(const BaseFilter& filter) = 0;
    // Sends nothing and answers false.
    virtual QCoro::Task<bool> sendNotification(Json data) = 0;
    virtual One<EmdList> createEmdList(const CreateBodyEmdList& body) = 0;
    // The organisations on the citizen's social-insurance record; empty when the call failed.
    virtual List<EmdOrgItem> getOrgList(std::string regNum) = 0;
    virtual Page<EmdList> searchEmdList(const BaseFilter& filter) = 0;
    virtual Page<EmdApproval> getEmdApprovalList(std::string regNo) = 0;
    // The cost split of a DRG group; an entry without a sub-type or DRG code sends none.
    virtual Page<EmdHicsCost> getHicsCost(const DrgDiagnose& drg) = 0;
    // The amount the insurance pays for the claim line; nothing when the call failed or the
    // reply is not a decimal number.
    virtual QCoro::Task<std::optional<Money>> getPayment(std::string id) = 0;
    virtual One<EmdDiagnosis> getEmdDiagnosis(std::string id) = 0;
    virtual One<EmdList> updateEmdList(std::string id, const CreateBodyEmdList& body) = 0;
    virtual One<NoResult> sendEpisode(const CreateBodyEmdSendEpisode& body) = 0;
    // Asks for the reason over the screen, cancels the service now and shows the outcome while
    // the screen is open. False when the dialog closed without an answer (nothing is sent) or
    // the cancel failed.
    virtual QCoro::Task<bool> cancelService(QObject* screen, std::string regNo, std::string serviceNumber,
                                            std::string visitId) = 0;
    // The forced cancel at the given date; false also when the screen closed meanwhile.
    virtual QCoro::Task<bool> cancelForce(DateTime canceledDate, QObject* screen, std::string regNo,
                                          std::string serviceNumber) = 0;
    virtual One<EmdProcess> saveComplete(const CreateBodyEmdInsuranceComplete& body) = 0;
    virtual One<NoResult> addVisit(const CreateBodyEmdInsuranceComplete& body) = 0;
    // The first DRG group whose id begins with the code; nothing on failure or without a match.
    virtual QCoro::Task<std::optional<DrgDiagnose>> getDrgDiagnose(std::string code) = 0;
    virtual One<EmdSaveServiceResponse> saveService(const CreateBodyEmdService& body) = 0;
    virtual One<EmdApproval> setApproval(const CreateBodyEmdZaalt& body) = 0;
    virtual One<EmdDiagnosis> createEmdDiagnosis(const CreateBodyEmdDiagnose& body) = 0;
    virtual Page<EmdHicsExam> getHicsExam() = 0;
    virtual One<NoResult> sendEmdListDisability(std::string visitId) = 0;
    virtual One<EmdSaveServiceResponse> sendService(const CreateBodyEmdSendService& body) = 0;
    // The discounted drugs allowed for a diagnosis; an answer without its list shows an error
    // toast. Empty on failure.
    virtual List<EmdDrugTablet> getTabletByDiagnosis(std::string diagCode, std::string regNo) = 0;
    // The drug categories and a category's drugs; an answer whose code is not 200 shows an error
    // popup. Empty on failure.
    virtual List<EmdTabletCategory> tabletCategories() = 0;
    virtual List<EmdDrugTablet> tabletsByCategory(std::string category) = 0;
    // The body carries fingerprints: never logged, never kept for a resend.
    virtual One<NoResult> savePrescription(const CreateBodyEmdPrescription& body) = 0;
};

class EmdRepoImpl : public EmdRepo {
public:
    static EmdRepoImpl& instance();

    One<EmdPatientDetails> getEmdPatientDetails(std::string regNo) override;
    Page<EmdProcess> searchInsurance(const BaseFilter& filter) override;
    Page<EmdDiagnosis> searchEmdDiagnosis(const BaseFilter& filter) override;
    QCoro::Task<bool> sendNotification(Json data) override;
    One<EmdList> createEmdList(const CreateBodyEmdList& body) override;
    List<EmdOrgItem> getOrgList(std::string regNum) override;
    Page<EmdList> searchEmdList(const BaseFilter& filter) override;
    Page<EmdApproval> getEmdApprovalList(std::string regNo) override;
    Page<EmdHicsCost> getHicsCost(const DrgDiagnose& drg) override;
    QCoro::Task<std::optional<Money>> getPayment(std::string id) override;
    One<EmdDiagnosis> getEmdDiagnosis(std::string id) override;
    One<EmdList> updateEmdList(std::string id, const CreateBodyEmdList& body) override;
    One<NoResult> sendEpisode(const CreateBodyEmdSendEpisode& body) override;
    QCoro::Task<bool> cancelService(QObject* screen, std::string regNo, std::string serviceNumber,
                                    std::string visitId) override;
    QCoro::Task<bool> cancelForce(DateTime canceledDate, QObject* screen, std::string regNo,
                                  std::string serviceNumber) override;
    One<EmdProcess> saveComplete(const CreateBodyEmdInsuranceComplete& body) override;
    One<NoResult> addVisit(const CreateBodyEmdInsuranceComplete& body) override;
    QCoro::Task<std::optional<DrgDiagnose>> getDrgDiagnose(std::string code) override;
    One<EmdSaveServiceResponse> saveService(const CreateBodyEmdService& body) override;
    One<EmdApproval> setApproval(const CreateBodyEmdZaalt& body) override;
    One<EmdDiagnosis> createEmdDiagnosis(const CreateBodyEmdDiagnose& body) override;
    Page<EmdHicsExam> getHicsExam() override;
    One<NoResult> sendEmdListDisability(std::string visitId) override;
    One<EmdSaveServiceResponse> sendService(const CreateBodyEmdSendService& body) override;
    List<EmdDrugTablet> getTabletByDiagnosis(std::string diagCode, std::string regNo) override;
    List<EmdTabletCategory> tabletCategories() override;
    List<EmdDrugTablet> tabletsByCategory(std::string category) override;
    One<NoResult> savePrescription(const CreateBodyEmdPrescription& body) override;
};

} // namespace his
