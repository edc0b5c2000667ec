#pragma once

// The inpatient details screen's state: one admission, the claim line of its visit, the stay's
// visits (its own visit, then the child visits newest first) and the visit the embedded record
// shows, with the stay's sending actions (bed transfer, discharge-date extension, cancelling a
// discharge). Every read has its own slot, and a reload drops what the reads before it still
// bring.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/orders/emd_records.h"
#include "core/reception/visit.h"

namespace his {

// What the stay's action row offers, in its order.
enum class StayAction {
    changeDoctor,
    transferWard,
    transferBed,
    extendDischargeDate,
    history,
    sealHistory,
    surgery,
    discharge,
    cancelDischarge,
};

class IPDPatientDetailsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/idp-details";

    // Nothing is read until getAdmission.
    explicit IPDPatientDetailsProvider(std::string admissionId, QObject* parent = nullptr);

    const std::string& admissionId() const { return admissionId_; }
    // Absent until loaded and again during every reload.
    const std::optional<Admission>& admission() const { return admission_; }
    const std::vector<Visit>& visits() const { return visits_; }
    const std::optional<std::string>& selectedVisitId() const { return selectedVisitId_; }
    const std::optional<EmdDiagnosis>& emdDiagnosis() const { return emdDiagnosis_; }
    // Why the last load ended without an admission; empty while none failed.
    const QString& loadError() const { return loadError_; }
    // Raised at every admission stored, so a view knows the stay was loaded anew.
    int loadCount() const { return loadCount_; }
    // The admission's own visit was read (or failed, or there is none): the record can open.
    bool visitsRead() const { return visitsRead_; }
    // A bed transfer, an extension or a discharge cancellation is on its way.
    bool isSending() const { return sending_ > 0; }

    // Clears the admission, reads it, then the claim line; the visits and the primary diagnosis
    // follow without being awaited. An id that is empty or holds "/", "?" or "#" sends nothing.
    QCoro::Task<void> getAdmission();
    // The claim line of the admission's visit; a failure keeps the one read before.
    QCoro::Task<void> getEmdDiagnosis();
    // The admission's own visit, then its child visits.
    QCoro::Task<void> getVisits();
    QCoro::Task<void> getChildVisit();
    // The index entry of the request's primary diagnosis code, kept on the request.
    QCoro::Task<void> getIcd10();
    void onChangeVisit(std::optional<std::string> visitId);

    // Each answers whether the server took it; success reloads the stay.
    QCoro::Task<bool> saveBed(std::string bedId);
    // Without the signed-in user's practitioner id an error popup, nothing sent.
    QCoro::Task<bool> extendDischargeDate(DateTime date);
    QCoro::Task<bool> cancelDischargeDialog(QString notes);

    // The actions of a stay in this status, in the row's order.
    static std::vector<StayAction> actionsFor(const std::optional<std::string>& status);
    static const char* labelKey(StayAction action);
    // "yyyy-MM-dd" of the visit date, else of its creation, else empty.
    static QString visitLabel(const Visit& visit);
    // The eleven header facts: label key and shown value.
    std::vector<std::pair<const char*, QString>> headerFacts() const;
    // Where the extension's picker starts: the planned discharge date, else tomorrow.
    DateTime extensionStart() const;
    // The audit paths of the admission and of its visit's claim line, ids as encoded segments.
    std::string admissionAuditPath() const;
    std::string sealAuditPath() const;

    static bool isUsableId(const std::string& id);

signals:
    void changed();

private:
    // Sends, then reloads and says so (a popup or a toast); a refusal shows the server's message.
    template <class T> QCoro::Task<bool> sendAndReload(QCoro::Task<ResponseHelper<T>> call, bool successPopup);

    std::string admissionId_;
    std::optional<Admission> admission_;
    std::vector<Visit> visits_;
    std::optional<std::string> selectedVisitId_;
    std::optional<EmdDiagnosis> emdDiagnosis_;
    QString loadError_;
    int loadCount_ = 0;
    bool visitsRead_ = false;
    int sending_ = 0;
    LoadSlot admissionSlot_{this};
    LoadSlot claimSlot_{this};
    LoadSlot visitSlot_{this};
    LoadSlot childSlot_{this};
    LoadSlot icdSlot_{this};
};

// The doctor-change dialog's state: the admission, the reason and the transfer day.
class IPDDoctorProvider : public QObject {
    Q_OBJECT
public:
    explicit IPDDoctorProvider(Admission admission, QObject* parent = nullptr);

    const Admission& admission() const { return admission_; }
    const QString& reason() const { return reason_; }
    void setReason(QString text);
    const std::optional<DateTime>& transferDate() const { return transferDate_; }
    void setTransferDate(std::optional<DateTime> date);

    // Sends the request; answers whether the server took it. A failure shows the server's
    // message.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    Admission admission_;
    QString reason_;
    std::optional<DateTime> transferDate_;
    LoadSlot save_{this};
};

} // namespace his
