#pragma once

// The state of the TEW score card of one emergency case: the score table of the patient's age
// group, one choice per row, the total and its colour, and the save of one assessment.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/json.h"
#include "core/base/string_extensions.h"
#include "core/base/value_label_items.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/tew_score.h"

namespace his {

class TewScoreProvider : public QObject {
    Q_OBJECT
public:
    // One row of the table: the parameter's name and its seven cell texts ("" cannot be chosen).
    using ScoreRow = std::pair<QString, QStringList>;

    static const QString& assetFile();  // "assets/data/score_data.json"

    // Takes the age group from the patient's age and reads the score table once the event loop
    // runs. `nextTriageSeconds` is the case's countdown (zero or less: due), when known.
    explicit TewScoreProvider(EmergencyCase emergencyCase, std::optional<std::int64_t> nextTriageSeconds = {},
                              QObject* parent = nullptr);

    const EmergencyCase& emergencyCase() const { return case_; }
    const QStringList& headers() const { return tew_score::headers(); }
    const std::vector<DropdownItem>& ageGroups() const;
    const QString& ageGroup() const { return ageGroup_; }
    const std::vector<ScoreRow>& rows() const { return rows_; }
    const std::map<QString, ScoreKey>& choices() const { return choices_; }
    int totalScore() const { return totalScore_; }
    std::optional<Argb> triageColor() const { return triageColor_; }
    std::optional<int> pickedLevel() const { return pickedLevel_; }
    // Why the score table could not be read; empty while it could.
    const QString& loadError() const { return loadError_; }
    bool saving() const { return saving_; }
    // A row chosen, the table read and no save running.
    bool canSave() const;

    // Reads the score table (by default the application's asset) and takes the current group's rows.
    void getScoreData(const QString& file = {});
    // The rows of another age group (none: no rows); the choices stay.
    void setAge(const std::optional<QString>& group);
    // The choice of a row: the column, its points and the value text.
    void changeSelection(const QString& parameter, int column, const QString& text);
    void calculateTotalScore();
    void calculateTriageColor();
    // A colour picked by hand: shown, and saved as its level; the total stays the sum of the
    // choices. The next choice returns to the total's colour.
    void onChoseColor(Argb color);
    // True when the typed text may be taken; an out-of-range number shows the error toast.
    bool validateInput(const QString& typed, const QString& cellText);
    // Saves one assessment; the created record, or nothing after the server's message.
    QCoro::Task<std::optional<EmergencyTriageQueue>> updatePatient();

signals:
    void changed();

private:
    void takeRows();

    EmergencyCase case_;
    std::optional<std::int64_t> nextTriageSeconds_;
    Json scoreData_;
    std::vector<ScoreRow> rows_;
    std::map<QString, ScoreKey> choices_;
    QString ageGroup_ = tew_score::kAgeInfant;
    int totalScore_ = 0;
    std::optional<Argb> triageColor_;
    std::optional<int> pickedLevel_;
    QString loadError_;
    bool saving_ = false;
};

} // namespace his
