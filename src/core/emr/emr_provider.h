#pragma once

// The state of one open clinical record: the visit, its patient and episode, the visit's latest
// insurance claim line and the radiology study, loaded together by init(); and the operations
// that start the examination and send, seal and cancel the visit's insurance service.

#include <cstddef>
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

// The fixed values of the visit's insurance service.
namespace emd_service {
// The archetypes whose results hold the main and the additional diagnosis under "a5".
inline constexpr const char* kMainDiagnosisArchetype = "6857e577d590854ab8815b41";
inline constexpr const char* kAdditionalDiagnosisArchetype = "6858cb42d590854ab8816fac";
// The service sub-type that must belong to an episode.
inline constexpr std::int64_t kEpisodeSubTypeCode = 20120;
// The episode made for such a service: its title and planned length.
inline constexpr const char* kEpisodeTitle = "Цогцын үзлэг";
inline constexpr std::int64_t kEpisodeSeconds = 2592000;  // 30 days
// The fewest characters of the examination text the insurance takes.
inline constexpr std::size_t kDescriptionLength = 300;
} // namespace emd_service

// What the indication dialog answered: the care-service type the patient comes from, the
// indicated service and the justification; all empty when it closed without saving.
struct ZaaltChoice {
    std::optional<std::int64_t> fromServiceId;
    std::optional<std::int64_t> toServiceId;
    std::optional<std::string> approvalDesc;
};

// The practitioner id of the stored signed-in user; "" without one.
std::string loggedUserPractitionerId();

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

    // Starts the examination: a loaded visit that is neither complete nor running becomes
    // "IN_PROGRESS" at the server's time; the tab is marked started once the server took it. A
    // refusal changes nothing. Never throws.
    QCoro::Task<void> encounterToProgress();
    // Builds the visit's insurance service from its diagnosis results and sends it; true once
    // the insurance took it, nothing when a check stopped it or it failed (each shown to the
    // user over `screen`). Never throws.
    QCoro::Task<std::optional<bool>> saveEmdService(QObject* screen);
    // Opens the indication dialog with the text as its description's start.
    QCoro::Task<ZaaltChoice> showDialogZaalt(QObject* screen, std::string descriptions);
    // Creates an episode of 30 days for the visit and reloads the visit; the new episode's id,
    // nothing (silently) when it failed.
    QCoro::Task<std::optional<std::string>> createEpisode();
    // Sends the visit's episode to the insurance (the seal).
    QCoro::Task<void> sendEpisode(QObject* screen);
    // Cancels the insurance service of the claim line after asking the reason; once cancelled
    // the claim line and the visit's start code are dropped.
    QCoro::Task<void> cancelEmdService(QObject* screen);
    // The register number of the signed-in practitioner; without one the error popup
    // "Please_configure_the_nationality_id" and nothing.
    std::optional<std::string> getNationality(QObject* screen) const;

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
    LoadSlot progressSlot_{this};
    LoadSlot serviceSlot_{this};
    LoadSlot episodeCreateSlot_{this};
    LoadSlot sendSlot_{this};
    LoadSlot cancelSlot_{this};
};

} // namespace his
