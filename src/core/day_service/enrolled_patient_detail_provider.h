#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/emr/encounter.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// State of a preventive enrolled patient: the episode with its visits and its patient, the chosen
// type of conclusion and the two forms of the details screen. Starts loading the episode at
// creation; a holder without a usable episode id (empty, or with "/" or "..") loads nothing.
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
    // The conclusion choices, labels as they stand: values "0", "1", "2".
    static const std::vector<DropdownItem>& typeOfConclusionOptions();
    const std::optional<QString>& selectedTypeOfConclusion() const { return selectedTypeOfConclusion_; }
    void onChangeSelectedTypeOfConclusion(const std::optional<QString>& value);
    // The field descriptions of the details screen's forms, labels and options translated:
    // "Enrolled_date" (id 4, now) and "Administered_date" (id 1, a day later); then the
    // "Doctor" (id 2) and "Type" (id 1) dropdowns with nothing chosen.
    const std::vector<Json>& form() const { return form_; }
    const std::vector<Json>& form2() const { return form2_; }
    // An id that can be sent as one segment of the episode's address.
    static bool isEpisodeId(const QString& id);

    // The picture picked in this episode's conclusion dialogs (none at first); the dialogs of
    // another episode have their own.
    const std::optional<QByteArray>& image() const { return image_; }
    void setImage(QByteArray bytes);
    // What a conclusion form reports: nothing is kept, the dialogs are told.
    void onChangeValues(const Json& values);

    // The episode's type as its translation key, each blank-separated word capitalised
    // ("CHRONIC_MANAGEMENT" → "Chronic_management"); "" without one.
    static QString typeKey(const std::optional<std::string>& episodeType);
    // The name of the practitioner of a status change, from the practitioners the workstation
    // keeps; "" when that practitioner is not kept.
    static QString practitionerNameOf(const EpisodeStatus& status);

    // Loads the episode and its visits. A failed read changes nothing; errors go to the log.
    QCoro::Task<void> getEpisode();
    // The visits of the given ids (up to 100); empty on failure.
    static QCoro::Task<std::vector<Visit>> getVisits(std::vector<std::string> visitIds);

private:
    QString episodeId_;
    std::optional<Episode> episode_;
    std::optional<Patient> patient_;
    std::optional<QString> selectedTypeOfConclusion_;
    std::vector<Json> form_;
    std::vector<Json> form2_;
    std::optional<QByteArray> image_;
    // Only the newest episode request may fill the holder.
    unsigned episodeGeneration_ = 0;
};

} // namespace his
