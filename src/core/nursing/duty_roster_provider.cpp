/*
 * Turns a department's shifts in a period into a grid of practitioners by days, and sends shift
 * creations and deletions. A load runs in one direction: the department search picks the first
 * department, the roster search fetches its shifts, groupShifts indexes them by day and
 * practitioner, and buildRosterGrid lays them out for the view. The period must be set before a
 * load, because the filter reads it and the grid takes its columns from it. Each load takes a
 * ticket from its LoadSlot and checks it after the await, so an overtaken reply is dropped.
 * Successful creations and deletions start a fresh roster load instead of editing the grid in
 * place.
 */
#include "core/nursing/duty_roster_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "core/app/calendar/period_chooser_model.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/list_response.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/organization.h"
#include "core/net/reply_message.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// 64-bit on purpose: one day in microseconds is 86,400,000,000, which would overflow a 32-bit
// product in setPeriod.
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// A missing time stays missing, so a copied shift without a break does not gain one.
std::optional<DateTime> later(const std::optional<DateTime>& time, int days) {
    if (!time) return std::nullopt;
    return time->addSeconds(days * kDaySeconds);
}

std::string hourText(const DateTime& time) { return DateTimeFormatting::formatPattern(time, "HH a"); }

// The id of a practitioner's written form; nothing for text that is no such map.
std::optional<std::string> practitionerIdOf(const QString& value) {
    // The picked value comes in as text, so it is parsed with a check at each step: valid JSON, an
    // object, and a string under "id". A failure at any step gives nothing, which
    // searchPractitioner passes on as a load without a practitioner condition.
    const JsonParsed parsed = parseJsonLimited(value.toStdString());
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    const Json& json = parsed.value;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

// One pass fills both views of the shifts: byDay for lookup by date and practitioner, and rows for
// the vertical order. Shifts of practitioners A, B, A give the rows A, B; the third shift joins
// A's list and only refreshes the practitioner held in row 0.
RosterShifts groupShifts(const std::vector<DutyRoster>& shifts) {
    RosterShifts grouped;
    for (const DutyRoster& shift : shifts) {
        if (!shift.startTime || !shift.practitionerId) continue;
        const std::string& practitionerId = *shift.practitionerId;
        // This key must have the same form as the one buildRosterGrid makes from its column days,
        // or the shift would never be found there.
        grouped.byDay[shift.startTime->toDateString()][practitionerId].push_back(shift);
        auto row = std::find_if(grouped.rows.begin(), grouped.rows.end(),
                                [&](const RosterShifts::Row& r) { return r.practitionerId == practitionerId; });
        if (row == grouped.rows.end())
            grouped.rows.push_back({practitionerId, shift.practitioner});
        else
            row->practitioner = shift.practitioner;
    }
    return grouped;
}

// Cells are emitted column by column, and row by row within a column. With 7 days and 3
// practitioners there are 21 empty cells, plus one cell for each shift found. A shift whose start
// day is not among the days gets no cell, though its practitioner still has a row.
RosterGrid buildRosterGrid(const std::vector<DateTime>& days, const RosterShifts& shifts) {
    RosterGrid grid;
    grid.headers = days;
    for (int column = 0; column < static_cast<int>(days.size()); ++column) {
        const DateTime& day = days[static_cast<std::size_t>(column)];
        const auto onDay = shifts.byDay.find(day.toDateString());
        for (int row = 0; row < static_cast<int>(shifts.rows.size()); ++row) {
            // The empty cell goes in before either lookup can skip ahead, so the grid has no
            // holes, and it precedes the shifts that lie over it. Two shifts on one day share the
            // same column and row.
            grid.cells.push_back({column, row, day, std::nullopt});
            if (onDay == shifts.byDay.end()) continue;
            const auto own = onDay->second.find(shifts.rows[static_cast<std::size_t>(row)].practitionerId);
            if (own == onDay->second.end()) continue;
            for (const DutyRoster& shift : own->second) grid.cells.push_back({column, row, day, shift});
        }
    }
    return grid;
}

QString shiftChipText(const std::optional<DateTime>& start, const std::optional<DateTime>& end) {
    std::string text;
    if (start) text = HIS_LOCAL::hourText(*start);
    if (start && end) text += " - ";
    if (end) text += HIS_LOCAL::hourText(*end);
    return QString::fromStdString(text);
}

// The division drops the fraction: 08:00 to 16:30 is 8 hours. An end before the start gives a
// negative number or zero.
std::optional<std::int64_t> shiftHours(const std::optional<DateTime>& start, const std::optional<DateTime>& end) {
    if (!start || !end) return std::nullopt;
    return (end->toEpochMicros() - start->toEpochMicros()) / (std::int64_t(3600) * 1000 * 1000);
}

std::string dutyRosterAuditPath(const std::string& shiftId) { return "appointment/duty-roster/entity/audit/" + shiftId; }

// If the chooser yields no period, the roster falls back to today alone, which setPeriod turns
// into a single column.
NurseDutyRosterProvider::NurseDutyRosterProvider(QObject* parent) : QObject(parent) {
    PeriodChooserState week(Clock::now(), std::vector<CalendarOption>{CalendarOption::week});
    const std::optional<CalendarPeriod> period = week.computePeriod();
    const DateTime today = Clock::now().startOfDay();
    setPeriod(period ? period->start : today, period ? period->end : today);
}

// Labels follow the order of rosterShifts_.rows, so a label's index matches the row number of the
// grid cells.
std::vector<QString> NurseDutyRosterProvider::rowLabels() const {
    std::vector<QString> labels;
    labels.reserve(rosterShifts_.rows.size());
    for (const RosterShifts::Row& row : rosterShifts_.rows)
        labels.push_back(row.practitioner ? QString::fromStdString(row.practitioner->fullName()) : QString());
    return labels;
}

void NurseDutyRosterProvider::setPeriod(const DateTime& start, const DateTime& end) {
    // Whole days between the ends; the extra one below makes both ends count. Monday 00:00 to
    // Sunday 00:00 is a span of 6 and gives 7 columns, and so does an end later on that Sunday. An
    // end before the start is held at 0, so there is always at least one column.
    const std::int64_t span = (end.toEpochMicros() - start.toEpochMicros()) / (HIS_LOCAL::kDaySeconds * 1000 * 1000);
    const std::int64_t count = std::max<std::int64_t>(span, 0) + 1;
    days_.clear();
    for (std::int64_t i = 0; i < count; ++i) days_.push_back(start.addSeconds(i * HIS_LOCAL::kDaySeconds));
    periodStart_ = start;
    periodEnd_ = end;
}

QCoro::Task<void> NurseDutyRosterProvider::open() {
    co_await searchOrganization();
}

QCoro::Task<void> NurseDutyRosterProvider::searchOrganization() {
    const LoadSlot::Ticket ticket = departmentsLoad_.begin();
    BaseFilter filter;
    filter.setRange(kPageSize, 0);
    ResponseHelper<ListResponse<Organization>> found;
    try {
        found = co_await PmsApi::searchOrganization(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // Checked before any member is touched after the await; until then only locals of the
    // coroutine have changed.
    if (!ticket) co_return;
    if (!found.isSuccess || !found.result) {
        failLoad(found.ownMessage());
        co_return;
    }
    // The old list is cleared only once a good reply is in hand, so a failed search leaves the
    // options as they were.
    departments_.clear();
    for (const Organization& organization : found.result->data)
        departments_.emplace_back(QString::fromStdString(organization.name.value_or("")),
                                  QString::fromStdString(organization.id.value_or("")));
    // Without a department no roster load follows, so the loading flag has to be ended here;
    // otherwise dutyRoster ends it.
    if (found.result->data.empty()) {
        loading_ = false;
        notify();
        co_return;
    }
    department_ = found.result->data.front().id;
    notify();
    co_await dutyRoster();
}

BaseFilter NurseDutyRosterProvider::rosterFilter(const std::optional<std::string>& practitionerId) const {
    BaseFilter filter;
    filter.setRange(kPageSize, 0);
    filter.setFilterAnd("startTime", "BET", Json(Helper::dateToBaseFilterBet(periodStart_, periodEnd_)));
    // The condition is sent even when no department is chosen, with a null value; the practitioner
    // condition is left out when there is none.
    filter.setFilterAnd("organizationId", "EQ", department_ ? Json(*department_) : Json());
    if (practitionerId) filter.setFilterAnd("practitionerId", "EQ", Json(*practitionerId));
    return filter;
}

// The practitioner is an argument and is not stored, so a reload without it, such as the one after
// a create or delete, shows the whole department again.
QCoro::Task<void> NurseDutyRosterProvider::dutyRoster(std::optional<std::string> practitionerId) {
    const LoadSlot::Ticket ticket = rosterLoad_.begin();
    loading_ = true;
    loadError_.reset();
    notify();
    const BaseFilter filter = rosterFilter(practitionerId);
    ResponseHelper<ListResponse<DutyRoster>> found;
    try {
        found = co_await NursingRepoImpl::instance().searchDutyRoster(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // An overtaken load also leaves loading_ alone, because the newer load has set it and will end
    // it.
    if (!ticket) co_return;
    if (!found.isSuccess || !found.result) {
        // The grid from the last good load stays behind the message.
        failLoad(found.message);
        co_return;
    }
    // The order matters: groupShifts reads shifts_, and buildCalendar reads the grouped result.
    // buildCalendar notifies while loading_ is still true, so listeners get a second signal once
    // it is false.
    shifts_ = std::move(found.result->data);
    rosterShifts_ = groupShifts(shifts_);
    buildCalendar();
    loading_ = false;
    notify();
}

// Callers check their ticket first, so an overtaken load cannot put its error over a newer one.
void NurseDutyRosterProvider::failLoad(const std::optional<std::string>& message) {
    loading_ = false;
    loadError_ = messageOr(message, translate("Error"));
    notify();
}

// The generation rises after the grid is replaced and before the signal, so a listener that sees a
// new number also reads the new grid.
void NurseDutyRosterProvider::buildCalendar() {
    grid_ = buildRosterGrid(days_, rosterShifts_);
    ++gridGeneration_;
    notify();
}

// The days change at once, but the drawn grid keeps its old headers until the load lands. The
// timer has this object as its context, so the load is not started if the object is destroyed
// first.
void NurseDutyRosterProvider::onChangeStartEnd(DateTime start, DateTime end) {
    setPeriod(start, end);
    QTimer::singleShot(0, this, [this] { (void)dutyRoster(); });
}

void NurseDutyRosterProvider::onChangeOrganization(std::string organizationId) {
    // Must be set before the load starts, since dutyRoster builds its filter from it before its
    // first suspension.
    department_ = std::move(organizationId);
    (void)dutyRoster();
}

void NurseDutyRosterProvider::searchPractitioner(const AutocompleteItem& picked) {
    (void)dutyRoster(HIS_LOCAL::practitionerIdOf(picked.value));
}

void NurseDutyRosterProvider::clearSearchPractitioner() { (void)dutyRoster(); }

// Start, end and break move by the same amount, so an overnight shift keeps its length: 5 March
// 22:00 to 6 March 06:00 copied by 2 days becomes 7 March 22:00 to 8 March 06:00. The source
// shift's id is not carried over.
CreateBodyDutyRoster NurseDutyRosterProvider::copyOf(const DutyRoster& shift, int days) {
    CreateBodyDutyRoster body;
    body.practitionerId = shift.practitionerId;
    body.organizationId = shift.organizationId;
    body.startTime = HIS_LOCAL::later(shift.startTime, days);
    body.endTime = HIS_LOCAL::later(shift.endTime, days);
    body.dutyTypeId = shift.dutyTypeId;
    body.status = shift.status.value_or(kDutyRosterAssigned);
    body.breakTime = HIS_LOCAL::later(shift.breakTime, days);
    body.acceptOverTime = shift.acceptOverTime;
    return body;
}

// Copies are sent one at a time, and a failure does not stop the rest. With a count of 3 where the
// second fails, 2 is returned and the popup names the second date. A count of 0 or less sends
// nothing. Each success starts its own reload, which overtakes the one before it.
QCoro::Task<int> NurseDutyRosterProvider::repeatDuty(int count, DutyRoster shift) {
    QPointer<NurseDutyRosterProvider> self(this);
    int created = 0;
    QStringList failedDays;
    int day = 1;
    while (day <= count) {
        const CreateBodyDutyRoster body = copyOf(shift, day);
        ResponseHelper<DutyRoster> sent = co_await createDutyRoster(body);
        // The provider may be destroyed during the await, so the loop ends here before it starts
        // another create through it.
        if (!self) co_return created;
        if (sent.isSuccess)
            ++created;
        else
            failedDays.push_back(QString::fromStdString(body.startTime ? body.startTime->toDateString() : std::string()));
        ++day;
    }
    if (!failedDays.isEmpty()) {
        const QString message = translate("Shifts_not_copied") + QStringLiteral(": ") + failedDays.join(QStringLiteral(", "));
        co_await Ports::popup().error(message);
    }
    co_return created;
}

// The reload is started but not awaited, so the caller has its answer before the grid shows the
// new shift. A failure is returned and not shown here; repeatDuty collects such failures for its
// popup.
QCoro::Task<ResponseHelper<DutyRoster>> NurseDutyRosterProvider::createDutyRoster(CreateBodyDutyRoster body) {
    QPointer<NurseDutyRosterProvider> self(this);
    ResponseHelper<DutyRoster> sent;
    try {
        sent = co_await NursingRepoImpl::instance().createDutyRoster(body);
    } catch (const std::exception& e) {
        sent.fail(e.what());
    }
    if (self && sent.isSuccess) (void)dutyRoster();
    co_return sent;
}

QCoro::Task<ResponseHelper<NoResult>> NurseDutyRosterProvider::deleteShift(std::string shiftId, std::string reason) {
    QPointer<NurseDutyRosterProvider> self(this);
    ResponseHelper<NoResult> sent;
    try {
        sent = co_await NursingRepoImpl::instance().deleteDutyRoster(shiftId, DeleteBody(reason));
    } catch (const std::exception& e) {
        sent.fail(e.what());
    }
    // self is tested because the request can outlive the provider; the reply is still returned to
    // the caller in that case.
    if (self && sent.isSuccess) (void)dutyRoster();
    co_return sent;
}

} // namespace his

#include "moc_duty_roster_provider.cpp"
