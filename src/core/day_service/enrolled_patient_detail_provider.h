#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/emr/encounter.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// State of a preventive enrolled patient: the episode with its visits and its patient (the rest is
// filled by the preventive screens). Starts loading the episode at creation; a holder without an
// episode id loads nothing.
class EnrolledPatientDetailProvider : public QObject {
    Q_OBJECT
public:
    explicit EnrolledPatientDetailProvider(QString episodeId, QObject* parent = nullptr);
signals:
    void changed();

public:
    const QString& episodeId() const { return episodeId_; }
    // The loaded episode, its visits replaced by the ones loaded for it.
    const std::optional<Episode>& episode() const { return episode_; }
    const std::optional<Patient>& patient() const { return patient_; }

    // Loads the episode and its visits. A failed read changes nothing; errors go to the log.
    QCoro::Task<void> getEpisode();
    // The visits of the given ids (up to 100); empty on failure.
    static QCoro::Task<std::vector<Visit>> getVisits(std::vector<std::string> visitIds);

private:
    QString episodeId_;
    std::optional<Episode> episode_;
    std::optional<Patient> patient_;
    // Only the newest episode request may fill the holder.
    unsigned episodeGeneration_ = 0;
};

} // namespace his
