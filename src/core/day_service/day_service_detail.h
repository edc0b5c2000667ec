#pragma once

// What the day-service detail page shows of the entry it was opened with: the patient and the
// dates, read from the row the work screen or a list handed over (its record as JSON text).

#include <optional>
#include <string>

#include <QVariant>

namespace his {

struct DayServiceDetail {
    std::string patientName;
    std::string nationalId;
    std::string age;
    std::string gender;     // the code, "MALE" / "FEMALE" as the record holds it
    std::string title;      // the episode's title
    std::string status;
    std::string startDate;  // "yyyy-MM-dd HH:mm", "" when not given
    std::string endDate;
};

// None when the argument is absent or not a JSON object (as text or as a map); every field it
// does not give stays empty.
std::optional<DayServiceDetail> readDayServiceDetail(const std::optional<QVariant>& queue);

} // namespace his
