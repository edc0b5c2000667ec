#pragma once

// The review of merge requests: the holder of the four merge-request calls, the details
// dialog's state (the pair of patients, the buttons by status, confirm, swap and delete) and
// the state of one patient card.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class PatientMergeProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kListSize = 100;
    enum class Start { loadList, idle };

    // With loadList the first page of requests is searched at once.
    explicit PatientMergeProvider(Start start = Start::loadList, QObject* parent = nullptr);

    const std::vector<MergeRequest>& requests() const { return requests_; }
    int count() const { return count_; }
    int totalCount() const { return totalCount_; }
    bool success() const { return success_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool loading() const { return loading_; }

    // The first 100 requests, no terms, no sort. A failure keeps what was held.
    QCoro::Task<void> searchList();
    // Each clears the error and the success flag first; success or the reply's message after.
    QCoro::Task<void> approveRequest(std::string id);
    QCoro::Task<void> changeRequest(std::string id, std::string primaryId, std::string secondaryId);
    // Sends the reason "No".
    QCoro::Task<void> deleteMergeRequest(std::string id);

    static BaseFilter listFilter();

signals:
    void changed();

private:
    void startAction();
    template <class Reply> void finishAction(const Reply& reply);

    std::vector<MergeRequest> requests_;
    int count_ = 0;
    int totalCount_ = 0;
    bool success_ = false;
    std::optional<std::string> errorMessage_;
    bool loading_ = false;
    LoadSlot list_{this};
    LoadSlot action_{this};
};

// The details dialog of one request. The pair starts as (secondary, primary): the secondary
// patient's card on the left. Confirm and delete ask first; every outcome goes to a popup.
class PatientMergeDetailsController : public QObject {
    Q_OBJECT
public:
    struct Request {
        std::string id;
        std::string status;
        std::string primaryPatientId;
        std::string secondaryPatientId;
    };
    enum class Buttons { pending, merged, none };

    PatientMergeDetailsController(Request request, std::function<void()> onUpdate, QObject* parent = nullptr);

    MergeRequestStatus status() const { return fromWire<MergeRequestStatus>(status_); }
    // The status as the request came, or as a confirm set it.
    const std::string& statusText() const { return status_; }
    // (left card, right card).
    const std::pair<std::string, std::string>& pair() const { return pair_; }
    Buttons buttons() const { return buttonsFor(status()); }
    bool busy() const { return busy_; }
    // Rises whenever the cards are to be built again.
    int revision() const { return revision_; }
    PatientMergeProvider& provider() { return provider_; }

    static Buttons buttonsFor(MergeRequestStatus status);

    // After a "Yes": approves; success turns the dialog to the approved state and reloads the list.
    QCoro::Task<void> confirm();
    // Makes the left patient primary; success reverses the pair. Rebuilds and reloads either way.
    QCoro::Task<void> swap();
    // After a "Yes": deletes; rebuilds and reloads either way.
    QCoro::Task<void> remove();

signals:
    void changed();

private:
    QCoro::Task<bool> ask(QString question);
    QCoro::Task<void> report(QString successKey);
    void rebuildAndUpdate();

    std::string id_;
    std::string status_;
    std::pair<std::string, std::string> pair_;
    std::function<void()> onUpdate_;
    PatientMergeProvider provider_{PatientMergeProvider::Start::idle, this};
    bool busy_ = false;
    int revision_ = 0;
};

// The last and the first name of the patient's first name entry; "" where missing.
QString mergePatientLastName(const std::optional<Patient>& patient);
QString mergePatientFirstName(const std::optional<Patient>& patient);

// One patient card: the patient read by id; the loading flag holds until the read ends.
class PatientMergeCardState : public QObject {
    Q_OBJECT
public:
    struct Line {
        QString label;  // a translation key
        QString value;
    };

    explicit PatientMergeCardState(std::string patientId, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<Patient>& patient() const { return patient_; }
    // Code, names, national id in full, gender translated, status as stored; "" where missing.
    std::vector<Line> lines() const;
    QString imagePath() const;

    QCoro::Task<void> load();

signals:
    void changed();

private:
    std::string patientId_;
    std::optional<Patient> patient_;
    bool loading_ = true;
    LoadSlot read_{this};
};

} // namespace his
