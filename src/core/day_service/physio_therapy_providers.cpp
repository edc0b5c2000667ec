/*
 * Holds the day and tab of a dashboard, and plans on which days of a treatment plan a service
 * takes place and at what time or queue text. In the planner, onChangeService sets the id the slot
 * methods work with; a chosen slot then runs day by day through placeSlot, which finds or adds the
 * service's entry in days_. Day indexes count from 0 at the plan's start and are range-checked
 * before days_ is read.
 */
#include "core/day_service/physio_therapy_providers.h"

#include <algorithm>
#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An entry whose service has no id matches nothing, not even an empty serviceId.
bool holds(const TherapyDemoModel& entry, const std::string& serviceId) {
    return entry.service.id && *entry.service.id == serviceId;
}

// The position of the day's entry of the service; -1 for none.
int entryOf(const Therapies& day, const std::string& serviceId) {
    const auto it = std::find_if(day.entries.begin(), day.entries.end(),
                                 [&](const TherapyDemoModel& entry) { return holds(entry, serviceId); });
    return it == day.entries.end() ? -1 : int(it - day.entries.begin());
}

} // namespace HIS_LOCAL
} // namespace

PhysioTherapDashboardProvider::PhysioTherapDashboardProvider(QObject* parent)
    : QObject(parent), date_(Clock::now()) {
    onInit();
}

void PhysioTherapDashboardProvider::onInit() { onTabChange(tab_); }

void PhysioTherapDashboardProvider::onTabChange(int index) {
    if (index == tab_) return;
    tab_ = index;
    emit changed();
}

void PhysioTherapDashboardProvider::onChangeDate(const DateTime& date) {
    date_ = date;
    // onInit passes the current tab, so onTabChange returns early and the new day gives one
    // notice, not two.
    onInit();
    emit changed();
}

PhysioTherapyAppointmentProvider::PhysioTherapyAppointmentProvider(PhysioTherapyModelDemoModel plan, QObject* parent)
    : QObject(parent), plan_(std::move(plan)) {
    // Reads plan_.length, so plan_ must be in place first. A length of zero or less leaves no
    // days, and every slot call is then turned away.
    initTherapies();
    if (!plan_.services.empty()) selectedServiceId_ = plan_.services.front().service.id.value_or(std::string());
}

void PhysioTherapyAppointmentProvider::initTherapies() {
    for (std::int64_t i = 0; i < plan_.length; ++i) days_.emplace_back();
}

void PhysioTherapyAppointmentProvider::onChangeService(const std::string& id) {
    selectedServiceId_ = id;
    emit changed();
}

const PhysioTherapyServiceModel* PhysioTherapyAppointmentProvider::selectedService() const {
    for (const PhysioTherapyServiceModel& service : plan_.services)
        if (service.service.id && *service.service.id == selectedServiceId_) return &service;
    return nullptr;
}

void PhysioTherapyAppointmentProvider::onChangeSlot(int dayIndex, const std::string& text, bool isTime,
                                                    bool fromRecur) {
    // Each step that went on goes on with the next day as a follow-on; one notice for the run.
    bool changedAny = false;
    int day = dayIndex;
    bool recur = fromRecur;
    // With five empty days and a day count of 3, a slot chosen on day 1 fills days 1, 2 and 3 and
    // stops at day 4. Choosing again on day 1 replaces that entry and stops at day 2, which
    // already holds the service.
    while (placeSlot(day, text, isTime, recur)) {
        changedAny = true;
        ++day;
        recur = true;
    }
    if (changedAny) emit changed();
}

bool PhysioTherapyAppointmentProvider::placeSlot(int dayIndex, const std::string& text, bool isTime, bool fromRecur) {
    if (dayIndex < 0 || dayIndex >= int(days_.size())) return false;
    const PhysioTherapyServiceModel* service = selectedService();
    if (!service) return false;
    std::optional<DateTime> time;
    if (isTime) {
        time = DateTime::parseIso(text);
        if (!time) return false;
    }
    // Counts days, not entries, before this step adds one: at 2 of 3 days the step may still add,
    // at 3 it may not. Replacing an entry is not held back by the count.
    const auto placed = std::count_if(days_.begin(), days_.end(), [this](const Therapies& day) {
        return HIS_LOCAL::entryOf(day, selectedServiceId_) >= 0;
    });
    Therapies& day = days_[std::size_t(dayIndex)];
    const int position = HIS_LOCAL::entryOf(day, selectedServiceId_);
    if (position < 0) {
        if (placed >= service->dayCount) return false;
        TherapyDemoModel entry;
        entry.service = service->service;
        if (isTime) entry.time = time;
        else entry.queue = text;
        day.entries.push_back(std::move(entry));
        return true;
    }
    // A follow-on step leaves a day that already holds the service as it is; only a directly
    // chosen day has its entry replaced.
    if (fromRecur) return false;
    TherapyDemoModel& entry = day.entries[std::size_t(position)];
    if (isTime) entry.time = time;
    else entry.queue = text;
    return true;
}

void PhysioTherapyAppointmentProvider::removeSlotItem(int dayIndex, int entryIndex) {
    if (dayIndex < 0 || dayIndex >= int(days_.size())) return;
    auto& entries = days_[std::size_t(dayIndex)].entries;
    if (entryIndex < 0 || entryIndex >= int(entries.size())) return;
    entries.erase(entries.begin() + entryIndex);
    emit changed();
}

std::string PhysioTherapyAppointmentProvider::chosenTime(int dayIndex) const {
    if (dayIndex < 0 || dayIndex >= int(days_.size())) return {};
    // The first entry of the service decides: without a time it gives "" and no further entry is
    // tried.
    for (const TherapyDemoModel& entry : days_[std::size_t(dayIndex)].entries)
        if (HIS_LOCAL::holds(entry, selectedServiceId_)) {
            return entry.time ? DateTimeFormatting::formatPattern(*entry.time, "HH:mm") : std::string();
        }
    return {};
}

DateTime PhysioTherapyAppointmentProvider::dayDate(int dayIndex) const {
    return plan_.startDate.addSeconds(std::int64_t(dayIndex) * PhysioTherapDashboardProvider::kDaySeconds);
}

} // namespace his

#include "moc_physio_therapy_providers.cpp"
