/*
 * Turns a care-plan line into the text of an order-table row, and that text into cells.
 * toStringLineList splits what toStringLine joined, so the order in which values are added there
 * is the order of the columns.
 */
#include "core/nursing/nursing_care_plan_lines.h"

#include <QString>
#include <QStringList>

#include "core/base/date_extensions.h"
#include "core/nursing/care_plan_status.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "IN PROGRESS" gives "In Progress", translated when it is a known key.
std::string statusText(const std::optional<std::string>& status) {
    if (!status) return {};
    // Only spaces separate words, so "IN_PROGRESS" is handled as one word. The words are joined
    // again before the label is looked up, as the key is the whole phrase.
    QStringList words = QString::fromStdString(*status).split(QLatin1Char(' '));
    for (QString& word : words) word = QString::fromStdString(statusKey(word.toStdString()));
    return statusKeyLabel(words.join(QLatin1Char(' ')).toStdString()).toStdString();
}

} // namespace HIS_LOCAL
} // namespace

std::string toStringLine(const NursingCarePlan& line, std::optional<std::string> /*dateFormat*/) {
    // A line without a service gets an empty one, so code and name still take their places and
    // later values keep their columns.
    const Service service = line.service.value_or(Service());
    EmrTableCells cells;
    cells.add(service.code.value_or(""))
        .add(service.name.value_or(""))
        .add(HIS_LOCAL::statusText(line.status))
        .add(DateTimeFormatting::toStringFormatted(line.startDateTime, "MMM dd yyyy"))
        .add(line.practitioner ? line.practitioner->fullName() : std::string())
        .add(DateTimeFormatting::toStringFormatted(line.startDateTime, "HH:mm"));
    return cells.line();
}

std::vector<EmrTableRowItem> toStringLineList(const NursingCarePlan& line, std::optional<std::string> dateFormat) {
    return splitEmrTableLine(toStringLine(line, std::move(dateFormat)));
}

} // namespace his
