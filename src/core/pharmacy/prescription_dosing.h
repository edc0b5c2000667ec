#pragma once

// The dosing rules of a prescribed drug line: the choices of the dosing dialog, the doses per
// day of each frequency code and the quantity to dispense.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/app/form/form_values.h"
#include "core/base/value_label_items.h"

namespace his::PrescriptionDosing {

// The line's key that keeps the duration picked from the list, beside the label "duration" shows.
inline constexpr const char* kDurationKey = "durationKey";
inline constexpr const char* kRoutePrefix = "Drug_";

// One as-needed term: the stored value and its label ("Pain: " and the translated key).
struct PrnTerm {
    QString value;
    QString label;
};
std::vector<PrnTerm> prnTerms();

// Translation keys, in the order the dialog offers them.
const std::vector<const char*>& routeKeys();
const std::vector<const char*>& durationKeys();
const std::vector<const char*>& priorityKeys();
const std::vector<const char*>& stopTypeKeys();
const QStringList& infusionTimes();

// Doses per day of a frequency code; 1 for a code the table does not know.
int dosesPerDay(std::string_view frequency);

// Days of a duration key ("Single_dose", "Until_complete", "Indefinite": 1; "n_days": n);
// nothing for any other text.
std::optional<std::int64_t> daysOfKey(std::string_view key);
// Days of a duration typed as text: 1 for "Single dose", "Until complete" and "Indefinite",
// else the first run of digits, else 0.
std::int64_t daysOfText(std::string_view text);
// Days of a line: from its kept duration key when it has one, else from its "duration" text.
std::int64_t durationDays(const FormValues& line);

// Doses per day times days; 0 when the line has no frequency or no duration.
double calculateQuantity(const FormValues& line);

// The entries that contain the query (case-insensitive), each as label and value.
std::vector<AutocompleteItem> listConvertToAutocomplete(const QStringList& list, const QString& query);

} // namespace his::PrescriptionDosing
