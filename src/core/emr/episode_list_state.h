#pragma once

// The episodes of a visit's record: the header card's text and colour, the patient's episode
// list (choosing an episode for the visit and attaching the visit to it), the new episode's
// create step and the table of an episode's visits.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/app/form/form_values.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_bodies.h"
#include "core/net/load_slot.h"

namespace his {

class EmrProvider;
struct Practitioner;

// The header card's text: "Put_to_episode" (translated) without an episode or without either
// planned date; else both planned dates as "MMMM dd, yyyy" joined by " - ", then " (", the
// number of the episode's visits and " encounter)", the whole through the translator.
QString episodeCardText(const std::optional<Episode>& episode);
// The card's border: the episode status colour of the upper-cased status; none (the brand
// colour) without an episode or for a status the table does not know.
std::optional<Argb> episodeCardColor(const std::optional<Episode>& episode);

// What the episode list and the create form are opened with: the visit and its patient.
struct EpisodeListInputs {
    std::string visitId;
    std::string patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> episodeId;  // the episode the visit already belongs to
    bool emd = false;

    // The open record's visit (its loaded visit's location and episode).
    static EpisodeListInputs of(const EmrProvider& record);
    // Whether the visit belongs to an episode: then no episode can be chosen.
    bool hasEpisode() const { return episodeId && !episodeId->empty(); }
};

// What the create form is opened with.
struct EpisodeCreateInputs {
    std::string patientId;
    std::string visitId;  // "" for none
    std::optional<std::string> locationId;
    bool emd = false;
};

// The create body of the form's values: the values, then the patient, the visit as the only
// visit (none without one), the location, the insurance flag, no speciality and the practitioner.
// Throws RecordReadError when a value has the wrong type.
CreateBodyEpisode episodeCreateBody(const FormValues& values, const EpisodeCreateInputs& inputs,
                                    const std::optional<std::string>& practitionerId);

// The signed-in practitioner; none: the application state's.
using LoggedPractitioner = std::function<std::shared_ptr<const Practitioner>()>;

// The create step of the new episode's form. Popups go through Ports::popup().
class EpisodeCreateState : public QObject {
    Q_OBJECT
public:
    explicit EpisodeCreateState(EpisodeCreateInputs inputs, LoggedPractitioner logged = {}, QObject* parent = nullptr);

    const EpisodeCreateInputs& inputs() const { return inputs_; }

    // Sends the episode; on success `created` (the dialog closes with it), then the "Success"
    // popup; on failure the server's message or "Error" and the form stays.
    QCoro::Task<void> create(FormValues values);

signals:
    void created(const Episode& episode);

private:
    EpisodeCreateInputs inputs_;
    LoggedPractitioner logged_;
    LoadSlot createSlot_{this};
};

// The patient's episode list: the chosen episode and the table's identity key.
class EpisodeListState : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;

    explicit EpisodeListState(EpisodeListInputs inputs, QObject* parent = nullptr);

    const EpisodeListInputs& inputs() const { return inputs_; }
    // Check boxes are offered only while the visit has no episode.
    bool offersChoice() const { return !inputs_.hasEpisode(); }
    const std::optional<Episode>& selected() const { return selected_; }
    bool isSelected(const Episode& episode) const;
    // Ticking chooses the episode, unticking clears the choice.
    void setChecked(const Episode& episode, bool checked);
    // "Apply" is offered only with a choice.
    bool canApply() const { return selected_.has_value(); }

    // Raised to have the table built afresh.
    int tableKey() const { return tableKey_; }
    void reloadTable();
    // The table of the current key, its own filter starting with the patient's term: 10 rows of
    // 34, the header search (none over "#") and the page bar. The "#" column's cells are the
    // screen's. A failed search shows the error popup.
    std::shared_ptr<AppTableMeta> tableMeta() const;

    EpisodeCreateInputs createInputs() const;

    // Attaches the visit to the chosen episode: only "visitIds" is sent, the episode's visits
    // followed by this one. Without a choice the error popup "Please select an episode".
    QCoro::Task<void> updateEncounterEpisode();

signals:
    void changed();

private:
    EpisodeListInputs inputs_;
    std::optional<Episode> selected_;
    int tableKey_ = 0;
    LoadSlot updateSlot_{this};
};

// The visits of an episode, by their ids: 10 rows of 34, header search, page bar and summary;
// each row's menu offers "Cancel" (a visit neither "COMPLETE" nor "COMPLETED") and "Open".
std::shared_ptr<AppTableMeta> encounterListTable(const Episode& episode);

} // namespace his
