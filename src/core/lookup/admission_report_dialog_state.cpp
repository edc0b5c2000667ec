/*
 * Keeps the choices of a report dialog and hands them out as one value for the export. Edits come
 * in through the on..., add, remove and toggle methods, which update the members and emit
 * changed(), and choice() takes a snapshot of them. Date edits go through ReportDateRange, so the
 * start never passes the end by way of these setters.
 */
#include "core/lookup/admission_report_dialog_state.h"

#include <algorithm>

#include "core/base/clock.h"
#include "core/base/wire_enum.h"
#include "core/lookup/appointment_1b_report.h"
#include "core/store/option_lists.h"

namespace his {

AdmissionReportDialogState::AdmissionReportDialogState(QObject* parent)
    : QObject(parent), category_(categories().front()), startDate_(Clock::now().addSeconds(-kPeriod)), endDate_(Clock::now()) {}

const std::vector<QString>& AdmissionReportDialogState::categories() {
    static const std::vector<QString> list = {QStringLiteral("practitioner"), QStringLiteral("specialty"), QStringLiteral("diagnoses")};
    return list;
}

bool AdmissionReportDialogState::isChosen(const DropdownItem& age) const {
    return std::any_of(chosenAges_.begin(), chosenAges_.end(), [&](const DropdownItem& i) { return i.value == age.value; });
}

// Comparing sizes is enough while callers add bands from constAges() alone, since addAge refuses a
// value that is already chosen.
bool AdmissionReportDialogState::allAgesChosen() const { return chosenAges_.size() == constAges().size(); }

bool AdmissionReportDialogState::onStartDateChanged(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    const bool accepted = range.setStart(date);
    // A refused date leaves range.start as it was, so this assignment then changes nothing.
    // Listeners are told either way, which lets a view show the kept date again.
    startDate_ = range.start;
    emit changed();
    return accepted;
}

bool AdmissionReportDialogState::onEndDateChanged(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    const bool accepted = range.setEnd(date);
    endDate_ = range.end;
    emit changed();
    return accepted;
}

void AdmissionReportDialogState::onCategoryChanged(const std::optional<QString>& category) {
    category_ = category.value_or(categories().front());
    emit changed();
}

void AdmissionReportDialogState::addAge(const DropdownItem& age) {
    if (isChosen(age)) return;
    chosenAges_.push_back(age);
    emit changed();
}

void AdmissionReportDialogState::removeAge(const DropdownItem& age) {
    std::erase_if(chosenAges_, [&](const DropdownItem& i) { return i.value == age.value; });
    emit changed();
}

void AdmissionReportDialogState::toggleAllAges(std::optional<bool> all) {
    chosenAges_ = all.value_or(false) ? constAges() : std::vector<DropdownItem>{};
    emit changed();
}

AdmissionReportChoice AdmissionReportDialogState::choice() const {
    AdmissionReportChoice out;
    const auto category = fromWire<AdmissionReportCategory>(category_.toStdString());
    // category_ is free text, so one that matches no known grouping falls back to the
    // practitioner, the same default as a cleared field.
    out.category = category == AdmissionReportCategory::Unknown ? AdmissionReportCategory::Practitioner : category;
    out.startDate = startDate_;
    out.endDate = endDate_;
    out.ageBands = chosenAges_;
    return out;
}

} // namespace his

#include "moc_admission_report_dialog_state.cpp"
