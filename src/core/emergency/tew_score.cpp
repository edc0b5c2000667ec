/*
 * Holds the rules of the score card as functions without changing state: column to points, total
 * to level, level to colour and back, and cell text to the range a typed number must fit. The
 * range table is the base for checking typed text, for deciding whether a field needs a number and
 * for choosing which saved texts to translate. At the end of the path, buildBody turns the
 * choices, total and countdown of an assessment into the request body, looking each row up by its
 * name.
 */
#include "core/emergency/tew_score.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "core/emergency/emergency_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his::tew_score {

namespace {

// The ceiling of the cells open upward ("50 or more", "160 or more", "more than 199").
constexpr double kPhysiologicalCeiling = 300;

// The table is built on the first call and then shared. Its keys are the cell texts themselves, so
// a changed space, dash or degree sign in the score data makes a cell lose its range.
const std::map<QString, Range>& ranges() {
    static const std::map<QString, Range> table = [] {
        // These two characters are built from their code points, because the ring above and the en
        // dash look much like the degree sign and the hyphen but would not match them.
        const QString ring = QString(QChar(0x02DA));
        const QString enDash = QString(QChar(0x2013));
        const std::vector<std::pair<QString, Range>> rows = {
            {QStringLiteral("less than 9"), {0, 9}},
            {QStringLiteral("less than 20"), {0, 20}},
            {QStringLiteral("less than 41"), {0, 41}},
            {QStringLiteral("less than 60"), {0, 60}},
            {QStringLiteral("less than 70"), {0, 70}},
            {QStringLiteral("less than 71"), {0, 71}},
            {QStringLiteral("20 - 25"), {20, 25}},
            {QStringLiteral("26 - 39"), {26, 39}},
            {QStringLiteral("40 - 49"), {40, 49}},
            {QStringLiteral("50 or more"), {50, kPhysiologicalCeiling}},
            {QStringLiteral("70 - 79"), {70, 79}},
            {QStringLiteral("80 - 130"), {80, 130}},
            {QStringLiteral("131 - 159"), {131, 159}},
            {QStringLiteral("160 or more"), {160, kPhysiologicalCeiling}},
            {QStringLiteral("Feels Cold Under 35") + ring, {0, 35}},
            {QStringLiteral("35") + ring + QStringLiteral(" - 38.4") + ring, {35, 38.4}},
            {QStringLiteral("Feels Hot Over 38.4") + ring, {38.4, 200}},
            {QStringLiteral("less than 15"), {0, 15}},
            {QStringLiteral("15 - 16"), {15, 16}},
            {QStringLiteral("17 - 21"), {17, 21}},
            {QStringLiteral("22 - 26"), {22, 26}},
            {QStringLiteral("27 - more"), {27, 200}},
            {QStringLiteral("60 - 79"), {60, 79}},
            {QStringLiteral("80 - 99"), {80, 99}},
            {QStringLiteral("100 - 129"), {100, 129}},
            {QStringLiteral("130 or more"), {130, 200}},
            {QStringLiteral("9 - 14"), {9, 14}},
            {QStringLiteral("15 - 20"), {15, 20}},
            {QStringLiteral("21 - 29"), {21, 29}},
            {QStringLiteral("41-50"), {41, 50}},
            {QStringLiteral("51 - 100"), {51, 100}},
            {QStringLiteral("101 - 110"), {101, 110}},
            {QStringLiteral("111 - 129"), {111, 129}},
            {QStringLiteral("71 - 80"), {71, 80}},
            {QStringLiteral("81-100"), {81, 100}},
            {QStringLiteral("101 - 199"), {101, 199}},
            {QStringLiteral("more than 199"), {199, kPhysiologicalCeiling}},
            {QStringLiteral("Cold OR Under 35") + ring, {0, 35}},
            {QStringLiteral("Hot OR Over 38.4") + ring, {38.4, 200}},
            {QStringLiteral("more than 29"), {29, 200}},
            {QStringLiteral("more than 129"), {129, 200}},
            {QStringLiteral("Less than 80%"), {0, 80}},
            {QStringLiteral("80% - 89%"), {80, 89}},
            {QStringLiteral("90% - 94%"), {90, 94}},
            {QStringLiteral("95% - 100%"), {95, 100}},
            {QStringLiteral("~21%"), {0, 21}},
            {QStringLiteral("24%") + enDash + QStringLiteral("40%"), {24, 40}},
            {QStringLiteral("40%") + enDash + QStringLiteral("60%"), {40, 60}},
            {QStringLiteral(">60%"), {60, 100}},
        };
        return std::map<QString, Range>(rows.begin(), rows.end());
    }();
    return table;
}

// Reads the whole text as a number with a decimal point, whatever the user's language: "38.4" is
// read, while "38,4" and "38.4 C" give nothing.
std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The reading of one saved row: its value text and points, or none without a choice.
TriageReading readingOf(const std::map<QString, ScoreKey>& choices, const QString& row) {
    const auto at = choices.find(row);
    if (at == choices.end()) return {};
    return {at->second.valueText.toStdString(), at->second.points};
}

// For the rows sent as a value without points.
std::optional<std::string> valueOf(const std::map<QString, ScoreKey>& choices, const QString& row) {
    return readingOf(choices, row).value;
}

} // namespace

const QStringList& headers() {
    static const QStringList texts = {QString(),          QStringLiteral("3"), QStringLiteral("2"),
                                      QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                      QStringLiteral("2"), QStringLiteral("3")};
    return texts;
}

// Points fall towards the middle column and rise again, so columns 1 and 5 both give 2.
int pointsOf(int column) {
    static constexpr std::array<int, kValueColumns> points = {3, 2, 1, 0, 1, 2, 3};
    // Keeps a column outside 0 to 6 from reading past the array.
    if (column < 0 || column >= kValueColumns) return 0;
    return points[std::size_t(column)];
}

// The limits are tested in rising order, so each line handles what the ones before let through: a
// total of 8 fails the first two tests and gives level 3.
int levelOf(int total) {
    if (total <= 3) return 5;
    if (total <= 6) return 4;
    if (total <= 9) return 3;
    if (total <= 12) return 2;
    return 1;
}

std::optional<Argb> colorOf(int level) { return triagePointColor().find(level); }

// Searches the colour table by value; if two levels shared a colour, the first row would win.
std::optional<int> levelOfColor(Argb color) {
    for (const auto& [level, argb] : triagePointColor().rows())
        if (argb == color) return level;
    return std::nullopt;
}

std::optional<Range> rangeOf(const QString& cellText) {
    const auto at = ranges().find(cellText);
    if (at == ranges().end()) return std::nullopt;
    return at->second;
}

std::size_t rangeCount() { return ranges().size(); }

QString shownChoice(const QString& valueText) {
    // The card's word cells, saved as the card writes them.
    static constexpr const char* kWordTextKeys[] = {"Walking", "With help", "Stretcher/immobile", "Alert",
                                                   "Reacts to voice", "Reacts to pain", "Unresponsive", "No", "Yes"};
    const bool word = std::any_of(std::begin(kWordTextKeys), std::end(kWordTextKeys),
                                  [&](const char* key) { return valueText == QLatin1String(key); });
    // A typed number such as "85" is neither a word nor a key of the range table, so it is
    // returned untranslated.
    return word || rangeOf(valueText) ? translate(valueText) : valueText;
}

QString boundText(double bound) {
    // Fifteen significant digits print 38.4 as "38.4", without the binary rounding tail that 17
    // digits would show.
    QString text = QString::number(bound, 'g', 15);
    // 35 prints as "35" and becomes "35.0"; a text with an exponent is left alone, since ".0"
    // after it would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

Validation validateInput(const QString& typed, const QString& cellText) {
    // An empty field passes before the range is looked up, so clearing a cell is not an error.
    if (typed.isEmpty()) return {true, {}};
    const auto range = rangeOf(cellText);
    if (!range) return {true, {}};
    const auto value = numberOf(typed);
    // No toast here: needsNumber is true for just this case, and the field shows its own message.
    if (!value) return {false, {}};
    // For the cell "26 - 39", 39 passes, while 39.5 is refused with "Value must be between 26.0
    // and 39.0".
    if (*value >= range->min && *value <= range->max) return {true, {}};
    return {false, QStringLiteral("Value must be between ") + boundText(range->min) + QStringLiteral(" and ") +
                       boundText(range->max)};
}

bool needsNumber(const QString& typed, const QString& cellText) {
    return !typed.isEmpty() && rangeOf(cellText) && !numberOf(typed);
}

// The upper ages are included: 3 is still in the youngest group, 12 in the middle one and 13 in
// the oldest.
QString ageGroupOf(std::optional<std::int64_t> age) {
    if (!age || *age <= 3) return kAgeInfant;
    if (*age <= 12) return kAgeChild;
    return kAgeOlder;
}

// A row without a choice yields an empty reading, so an incomplete card can still be turned into a
// body. The total is copied from the assessment and not added up again here, so the caller must
// keep it in step with the choices.
CreateBodyEmergencyQueue buildBody(const EmergencyCase& emergencyCase, const Assessment& assessment) {
    const auto& c = assessment.choices;
    TriageReadings readings;
    readings.mobility = readingOf(c, QStringLiteral("Mobility"));
    readings.respiratoryRate = readingOf(c, QStringLiteral("RR"));
    readings.hearthRate = readingOf(c, QStringLiteral("HR"));
    readings.bodyTemperature = readingOf(c, QStringLiteral("Temp"));
    readings.responsivenessAVPU = readingOf(c, QStringLiteral("AVPU"));
    readings.trauma = readingOf(c, QStringLiteral("Trauma"));
    readings.sbp = readingOf(c, QStringLiteral("SBP"));
    // The row name ends in the subscript two (U+2082); with a plain "2" the lookup would find no
    // choice.
    readings.spo2 = valueOf(c, QStringLiteral("SpO") + QChar(0x2082));
    readings.fio2 = valueOf(c, QStringLiteral("FiO") + QChar(0x2082));
    readings.totalScore = assessment.totalScore;
    CreateBodyEmergencyQueue body(emergencyCase.id, assessment.triageTime, emergencyCase.arrivalTime, readings);
    // Without a picked colour the level stays as the body's constructor left it.
    if (assessment.pickedLevel) body.triageLevel = *assessment.pickedLevel;
    const auto next = assessment.nextTriageSeconds;
    // An unknown countdown counts as not overdue, while exactly zero counts as overdue by 0
    // minutes.
    body.overDued = next && *next <= 0;
    // The countdown is negative once the time has passed, so the sign is turned: -150 seconds
    // gives 2 whole minutes.
    if (body.overDued) body.overdueMin = -*next / 60;
    return body;
}

} // namespace his::tew_score
