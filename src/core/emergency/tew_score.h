#pragma once

// The TEW score card's rules: the points of the seven value columns, the level and colour of a
// total, the value ranges of the cells that take a typed number, and the assessment body.

#include <cstdint>
#include <map>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/base/date_time.h"
#include "core/base/string_extensions.h"
#include "core/emergency/emergency_bodies.h"

namespace his {

struct EmergencyCase;

// The choice made in one row of the card.
struct ScoreKey {
    int column = 0;     // 0 to 6
    QString valueText;  // the chosen cell's text, or the number typed into it
    int points = 0;     // from the column
    bool operator==(const ScoreKey&) const = default;
};

namespace tew_score {

inline constexpr int kValueColumns = 7;
// The highest total nine rows of three points allow.
inline constexpr int kMaxTotal = 27;

// The eight texts over the table: the name column, then each value column's points.
const QStringList& headers();
// 3, 2, 1, 0, 1, 2, 3 from left to right; 0 for any other column.
int pointsOf(int column);
// Up to 3 → 5, 4–6 → 4, 7–9 → 3, 10–12 → 2, 13 and above → 1.
int levelOf(int total);
// The colour of a level 1–6 (triagePointColor); nothing for any other level.
std::optional<Argb> colorOf(int level);
// The level 1–6 whose colour this is; nothing for another colour.
std::optional<int> levelOfColor(Argb color);

// The bounds a number typed into a cell must lie within, both included.
struct Range {
    double min = 0;
    double max = 0;
};
// The range of a cell text (matched character for character); nothing for a cell that takes
// any value. The table's 49 entries.
std::optional<Range> rangeOf(const QString& cellText);
std::size_t rangeCount();

// A saved choice as a screen shows it: a ranged or word cell's text (a translation key,
// "less than 20", "Walking") in the current language, anything else (a typed number) as it stands.
QString shownChoice(const QString& valueText);

// A bound as the toast prints it: shortest form, with ".0" when integral ("35.0", "38.4").
QString boundText(double bound);

// The outcome of a typed text in a chosen cell.
struct Validation {
    bool ok = false;
    QString toast;  // "Value must be between A and B" when out of range; empty otherwise
};
// Ok when the text is empty, the cell has no range, or the text reads as a number within the
// range. A text that is not a number in a ranged cell is refused without a toast.
Validation validateInput(const QString& typed, const QString& cellText);
// True when the field should show "Must_be_a_number": a typed text that does not read as a
// number in a cell that has a range.
bool needsNumber(const QString& typed, const QString& cellText);

// Age group texts, and the one for an age in years (none → the youngest).
inline const QString kAgeInfant = QStringLiteral("0-3 age");
inline const QString kAgeChild = QStringLiteral("3-12 age");
inline const QString kAgeOlder = QStringLiteral("Older than 12 age");
QString ageGroupOf(std::optional<std::int64_t> age);

// What a saved assessment says besides the choices.
struct Assessment {
    std::map<QString, ScoreKey> choices;  // row name → choice
    int totalScore = 0;                   // always the sum of the choices' points
    std::optional<int> pickedLevel;       // a colour picked by hand, as its level
    DateTime triageTime;
    std::optional<std::int64_t> nextTriageSeconds;  // the case's countdown; zero or less: due
};
// The body of one assessment of the case: the nine saved rows by name ("SpO₂", "FiO₂" with
// the subscript two), the total, the picked level as "triageLevel", and "overDued" /
// "overdueMin" from the countdown.
CreateBodyEmergencyQueue buildBody(const EmergencyCase& emergencyCase, const Assessment& assessment);

} // namespace tew_score
} // namespace his
