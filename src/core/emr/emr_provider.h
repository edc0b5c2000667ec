#pragma once

// The state of one open clinical record: the visit, its patient and episode, the visit's latest
// insurance claim line and the radiology study, loaded together by init().

#include <cstdint>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/emr/emr_type.h"
#include "core/emr/encounter.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"
#include "core/patient/patient.h"
#include "core/radiology/radiology_records.h"
#include "core/reception/visit.h"

namespace his {

struct EmrRecordArgs {
    bool emd = false;
    std::string patientId;
    std::string visitId;
    std::optional<EMRType> type;
    std::optional<std::string> studyId;
    std::optional<std::string> navigationPath;
};

class EmrProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString visitId READ visitIdText CONSTANT)
    Q_PROPERTY(QString patientId READ patientIdText CONSTANT)
public:
    // Starts init() at once, without waiting for it.
    explicit EmrProvider(EmrRecordArgs args, QObject* parent = nullptr);

    const std::string& patientId() const { return args_.patientId; }
    const std::string& visitId() const { return args_.visitId; }
    QString visitIdText() const { return QString::fromStdString(args_.visitId); }
    QString patientIdText() const { return QString::fromStdString(args_.patientId); }
    const std::optional<EMRType>& type() const { return args_.type; }
    bool emd() const { return args_.emd; }
    const std::optional<std::string>& studyId() const { return args_.studyId; }
    const std::optional<std::string>& navigationPath() const { return args_.navigationPath; }

    bool isLoading() const { return isLoading_; }
    const std::optional<Patient>& patient() const { return patient_; }
    const std::optional<Visit>& visit() const { return visit_; }
    // Its visits sorted by creation time, oldest first.
    const std::optional<Episode>& episode() const { return episode_; }
    // 1-based place of this visit among the episode's visits.
    int visitSequence() const { return visitSequence_; }
    const std::optional<EmdDiagnosis>& emdDiagnosis() const { return emdDiagnosis_; }
    const std::string& emdDescription() const { return emdDescription_; }
    const std::optional<int>& insuredTypeCode() const { return insuredTypeCode_; }
    const std::optional<RadiologyStudy>& study() const { return study_; }
    const std::optional<std::int64_t>& durationSeconds() const { return durationSeconds_; }

    // Whole seconds since the visit's actual start; without one its stored duration; 0 without
    // a visit or either value.
    std::int64_t getEncounterSeconds() const;
    // The visit's stored duration in whole seconds; 0 without one.
    std::int64_t storedSeconds() const;
    // The counted duration the hold and end actions send; set by the counter, not notified.
    void setDuration(std::int64_t seconds) { durationSeconds_ = seconds; }
    // Takes the visit a status change answered; the duration becomes its stored seconds.
    void setVisit(Visit visit);
    // Stores the encounter duration of the visit; not awaited, a failure is only logged. Static so
    // a counter going away with its screen still reaches the repository.
    static void saveDuration(std::string visitId, std::int64_t seconds);

    // One load run: visit, patient, claim line and study together, all awaited; a call while a
    // run is under way does nothing. Never throws.
    QCoro::Task<void> init();
    // The single loads; each keeps its field as it was when the read fails.
    QCoro::Task<void> getVisit();
    QCoro::Task<void> getEpisode();
    QCoro::Task<void> getPatient();
    // Outpatient and emergency records only.
    QCoro::Task<void> getEmdDiagnosis();
    // Only with a study id; does not notify by itself.
    QCoro::Task<void> getStudy();

    // The examination text meant for the insurance claim.
    void setEmdDescription(std::string text);

    // The visit's status; Unknown without a loaded visit or for a text the table does not know.
    VisitStatus visitStatus() const;
    // The status as the server sent it ("IN_PROGRESS", "COMPLETE", ...); "" without a loaded visit.
    std::string visitStatusText() const;

signals:
    void changed();

private:
    void notify() { emit changed(); }

    EmrRecordArgs args_;
    bool isLoading_ = false;
    std::optional<Patient> patient_;
    std::optional<Visit> visit_;
    std::optional<Episode> episode_;
    int visitSequence_ = 1;
    std::optional<EmdDiagnosis> emdDiagnosis_;
    std::string emdDescription_;
    std::optional<int> insuredTypeCode_;
    std::optional<RadiologyStudy> study_;
    std::optional<std::int64_t> durationSeconds_;
    LoadSlot visitSlot_{this};
    LoadSlot episodeSlot_{this};
    LoadSlot patientSlot_{this};
    LoadSlot diagnosisSlot_{this};
    LoadSlot studySlot_{this};
};

} // namespace his
