#pragma once

// The FHIR tab of a clinical record: the records another hospital holds of the patient, copied
// into the hospital server's record store by a batch job, read by resource type and grouped.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_explorer_provider.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/net/guarded_poll.h"
#include "core/net/load_slot.h"

namespace his {

// A row of a record table: the record's object as the server sent it, under "data".
struct LcMapData : BaseBody {
    HIS_RECORD(LcMapData, BaseBody)
    Json data = Json::object();
};


// The address of another hospital's query and public interfaces: its FHIR link without a trailing
// "/fhir" segment.
std::string fhirHospitalBase(const std::string& fhirLink);

class EmrFhirTabProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{5000};
    static constexpr const char* kBatchCollection = "batch-job";
    // The card view of one record of a card type, made under parent.
    using CardViewMaker = std::function<QObject*(const std::string& type, const Json& record, QObject* parent)>;

    // The resource types searched, in order, and whether each shows as a table.
    static const std::vector<std::pair<std::string, bool>>& resourceTypes();

    // From the batch list: the patient's id in the record store and the hospital the records came
    // from; from the record explorer: neither.
    explicit EmrFhirTabProvider(std::optional<std::string> patientId = std::nullopt,
                                std::optional<FhirHospital> hospital = std::nullopt, QObject* parent = nullptr);

    // The open record whose patient the tab reads at the moment of use.
    void setRecord(EmrProvider* record) { record_ = record; }
    bool hasRecord() const { return !record_.isNull(); }
    void setCardViewMaker(CardViewMaker maker) { cardViewMaker_ = std::move(maker); }
    void setPollInterval(std::chrono::milliseconds interval) { interval_ = interval; }

    bool hospitalGiven() const { return hospitalGiven_; }
    const std::optional<FhirHospital>& hospital() const { return hospital_; }
    const DateTime& startDate() const { return pane_.startDate; }
    const DateTime& endDate() const { return pane_.endDate; }
    // Records found by type, in the order their searches answered.
    const std::vector<std::pair<std::string, std::vector<Json>>>& resourceData() const { return resourceData_; }
    const std::vector<RecordExplorerHistory>& groups() const { return groups_; }
    const std::optional<RecordExplorerHistoryItem<Json>>& selectedItem() const { return selectedItem_; }
    const std::optional<RecordExplorerHistory>& selectedGroup() const { return selectedGroup_; }
    bool loading() const { return loading_; }
    const std::optional<std::string>& patientId() const { return patientId_; }
    const std::optional<FhirPatient>& patient() const { return patient_; }
    bool batchJobDone() const { return batchJobDone_; }
    double listWidth() const { return pane_.listWidth; }

    // Looks the patient up (which clears what was shown), then searches every type at once and
    // builds the groups from what arrived. A newer search drops the replies of this one.
    QCoro::Task<void> search();
    QCoro::Task<void> getPatient();
    QCoro::Task<void> searchResource(std::string type);
    void initResources();
    static std::string groupChildTitle(const std::string& type, const Json& record);
    static std::string getBaseOn(const Json& record);

    // Opens the hospital choice for the record's patient and waits for that hospital's job.
    QCoro::Task<void> chooseHospital();
    // Opens the batch list; a hospital taken there becomes the chosen one (nothing is searched).
    QCoro::Task<void> showBatchList();
    // Asks every interval until no job of the record's patient is waiting or running, then
    // searches; gives up after GuardedPoll::kFailureLimit failed asks in a row (pollStopped) and
    // rests while the tab is hidden; ends with the holder or stop().
    QCoro::Task<LoadSlot::PollEnd> startBatchJobTimer();
    void stop();
    // The tab was shown or hidden.
    void setScreenShown(bool shown) { poll_.setScreenShown(shown); }
    // The poll gave up; its last error shows beside the retry.
    bool pollStopped() const { return poll_.gaveUp(); }
    const QString& pollError() const { return poll_.error(); }
    void retryPoll() { poll_.retry(); }

    void onChangeStartDate(const std::optional<DateTime>& date);
    void onChangeEndDate(const std::optional<DateTime>& date);
    // Adds a drag's movement to the list width; kept only strictly between the limits.
    void onUpdateListWidth(double drag);

    void selectGroup(const RecordExplorerHistory& group);
    void selectItem(const RecordExplorerHistoryItem<Json>& item);
    void setGroupExpanded(const std::string& title, bool expanded);

signals:
    void changed();

private:
    // Clears the patient id, the patient and every record shown for them.
    void forgetPatient();
    // Forgets the patient, then looks one up; a look-up at a chosen hospital that finds nobody
    // says so and leaves no patient id.
    QCoro::Task<void> lookUp(LoadSlot::Ticket ticket);
    QCoro::Task<void> searchType(LoadSlot::Ticket ticket, std::string type);
    // One poll check: done when no job of the patient waits or runs.
    QCoro::Task<GuardedPoll::Step> checkJobs(LoadSlot::Ticket ticket, std::string nationalId);
    QCoro::Task<void> tellFailedJob(LoadSlot::Ticket ticket, std::string nationalId);
    const Patient* recordPatient() const;

    std::optional<std::string> givenPatientId_;
    bool hospitalGiven_ = false;
    QPointer<EmrProvider> record_;
    CardViewMaker cardViewMaker_;
    std::chrono::milliseconds interval_ = kPollInterval;
    HistoryPane pane_;
    std::vector<std::pair<std::string, std::vector<Json>>> resourceData_;
    std::vector<RecordExplorerHistory> groups_;
    std::optional<RecordExplorerHistoryItem<Json>> selectedItem_;
    std::optional<RecordExplorerHistory> selectedGroup_;
    bool loading_ = false;
    std::optional<std::string> patientId_;
    std::optional<FhirPatient> patient_;
    bool batchJobDone_ = true;
    std::optional<FhirHospital> hospital_;
    LoadSlot search_{this};
    GuardedPoll poll_{this, [this] { emit changed(); }};
};

} // namespace his
