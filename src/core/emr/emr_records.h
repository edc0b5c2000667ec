#pragma once

// Records of the clinical record that the encounter repository builds or reads.

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/inpatient/allergy.h"

namespace his {

// The node paths of the vital-sign composition's values, from the environment's VITAL_SIGN_*
// keys with every ":magnitude" written "|magnitude"; a missing key is an empty path, which finds
// nothing.
struct VitalSignPaths {
    std::string weight, weightUnit, height, heightUnit, systolic, diastolic, bmi, pulse, temperature,
        temperatureUnit, respiratoryRate;

    static VitalSignPaths fromEnv();
};

// One set of vital signs as the record's columns and the history show them. Texts are empty when
// the composition has no value for them.
// How a blood pressure is coloured: high when the systolic value is above 139 or the diastolic
// above 89, normal when they are at least 90 and 60, else low; one missing value counts as 0,
// both missing is not measured.
enum class BloodPressureLevel { high, normal, low, notMeasured };
BloodPressureLevel bloodPressureLevel(std::optional<double> systolic, std::optional<double> diastolic);

struct LcOpenEhrVitalSign : BaseBody {
    HIS_BODY(LcOpenEhrVitalSign, BaseBody)
    std::string weightFull;  // "72.0 kg": the weight as a decimal, a blank, the unit
    std::string heightFull;
    std::string bmi;     // as stored
    std::string bpFull;  // "120.0/80.0", a missing value as 0
    std::string pulse;   // the whole number, cut toward zero
    std::string temp;    // as stored, a blank, the unit
    std::optional<DateTime> date;
    std::optional<double> bpMax;  // 0 when a composition has none; none in history rows
    std::optional<double> bpMin;
    std::string respiratoryRate;  // not written
    // Whether the composition held either pressure (bpMax and bpMin are 0 for it all the same).
    bool bpMeasured = false;  // not written

    // The level of the measured pressures; not measured when the set holds neither.
    BloodPressureLevel pressureLevel() const;

    // A flat composition map read by the environment's paths. A number path holding something
    // other than a text reads as absent; "dateCreated" that is not an ISO text gives no date.
    // Throws RecordReadError when the composition is not a map.
    static LcOpenEhrVitalSign fromJson(const Json& composition);
    static LcOpenEhrVitalSign fromComposition(const Json& composition, const VitalSignPaths& paths);
};

// The diagnoses of one flat diagnosis composition.
struct LcDiagnose : BaseBody {
    HIS_BODY(LcDiagnose, BaseBody)
    std::vector<std::string> primaryDiagnoses;
    std::vector<std::string> secondaryDiagnoses;
    std::vector<std::string> complication;
    std::vector<std::string> differentialDiagnosis;
    std::optional<std::string> creatorUserId;
    std::optional<std::string> dateCreated;

    // Read with the environment's DIAGNOSE_PRIMARY_KEY (none: no primary diagnoses).
    static LcDiagnose fromJson(const Json& composition);
    // `primaryKey`: the primary diagnosis path with ":replaceIndex" where a repeat index stands.
    // Each key of the map, in order, that ends like one of the four kinds and is that kind's path
    // with its own repeat indices adds its text (a null adds nothing). Throws RecordReadError for
    // a value that is not a text.
    static LcDiagnose fromComposition(const Json& composition, const std::optional<std::string>& primaryKey);
};

} // namespace his
