/*
 * Keeps what the advice section shows and passes it on through the callbacks in reports_. A setter
 * stores the value first, then hands it up, then emits changed(), so a listener finds both the
 * section and its receiver up to date. The category is the exception: it is handed up and not kept
 * here.
 */
#include "core/diet/diet_advice_details_state.h"

#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Calling an empty std::function throws std::bad_function_call, so a report that was left unset is
// skipped.
void handUp(const std::function<void(const QString&)>& to, const QString& text) {
    if (to) to(text);
}

// The first ten characters of the date's text: "yyyy-MM-dd".
QString dayText(const DateTime& date) { return QString::fromStdString(date.toDateString()).left(10); }

} // namespace HIS_LOCAL
} // namespace

DietAdviceDetailsState::DietAdviceDetailsState(DietAdviceReports reports, QObject* parent)
    : QObject(parent), reports_(std::move(reports)) {}

std::vector<DropdownItem> DietAdviceDetailsState::assistanceChoices() {
    return {DropdownItem(translate("Yes"), QStringLiteral("1")), DropdownItem(translate("No"), QStringLiteral("2"))};
}

void DietAdviceDetailsState::onFeedingType(const AutocompleteItem& choice) {
    feedingType_ = choice.label;
    HIS_LOCAL::handUp(reports_.feedingType, choice.label);
    emit changed();
}

void DietAdviceDetailsState::onCategory(const AutocompleteItem& choice) {
    HIS_LOCAL::handUp(reports_.category, choice.value);
    emit changed();
}

void DietAdviceDetailsState::setFrequency(const QString& text) {
    frequency_ = text;
    HIS_LOCAL::handUp(reports_.frequency, text);
    emit changed();
}

void DietAdviceDetailsState::setRestrictions(const QString& text) {
    restrictions_ = text;
    HIS_LOCAL::handUp(reports_.restrictions, text);
    emit changed();
}

void DietAdviceDetailsState::setAssistance(std::optional<QString> value) {
    assistance_ = std::move(value);
    // Compares the member, since value has been moved from; an empty optional is unequal to "1"
    // and so reports false.
    if (reports_.assistance) reports_.assistance(assistance_ == QStringLiteral("1"));
    emit changed();
}

void DietAdviceDetailsState::setStartDate(std::optional<DateTime> date) {
    startDate_ = date;
    if (date) HIS_LOCAL::handUp(reports_.startDate, HIS_LOCAL::dayText(*date));
    emit changed();
}

void DietAdviceDetailsState::setEndDate(std::optional<DateTime> date) {
    endDate_ = date;
    if (date) HIS_LOCAL::handUp(reports_.endDate, HIS_LOCAL::dayText(*date));
    emit changed();
}

} // namespace his

#include "moc_diet_advice_details_state.cpp"
