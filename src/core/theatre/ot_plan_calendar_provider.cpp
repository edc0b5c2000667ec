/*
 * Keeps the theatre calendar in step with a chosen date range. A range change works out the rows,
 * lays empty cells over them for the theatres at hand, then asks for the surgeries, whose reply
 * turns into blocks on the same rows. Theatres load on their own and may arrive before or after
 * that, so their reply repeats the layout when a range is already set. Rows must be current before
 * cells, and cells and blocks both depend on the theatre order, since a column is an index into
 * that list. Each search takes a ticket and drops its reply when the ticket no longer holds.
 */
#include "core/theatre/ot_plan_calendar_provider.h"

#include <utility>

#include <QString>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One request for the first page of 100 theatres; their order in the reply becomes the column
// order.
BaseFilter theatreFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

std::vector<OTPlanCalendarProvider::SurgeryPtr> sharedSurgeries(std::vector<Surgery> surgeries) {
    std::vector<OTPlanCalendarProvider::SurgeryPtr> out;
    out.reserve(surgeries.size());
    for (Surgery& surgery : surgeries) out.push_back(std::make_shared<Surgery>(std::move(surgery)));
    return out;
}

QString failureText(const ResponseMeta& reply) {
    return replyMessageOr(reply, QString::fromStdString(reply.error.value_or(std::string())));
}

} // namespace HIS_LOCAL
} // namespace

OTPlanCalendarProvider::OTPlanCalendarProvider(std::optional<std::string> surgeryId, QObject* parent)
    : QObject(parent), rangeStart_(Clock::now()), rangeEnd_(rangeStart_), rows_(OtCalendarModel::initialRows()) {
    // Not awaited: each request checks its ticket after its reply.
    (void)searchOt();
    // An empty id counts as no id, so the calendar opens on today. With a real id no range is
    // applied here: getSurgery does it after its reply, because the day is known only then.
    if (!surgeryId || surgeryId->empty()) {
        const DateTime now = Clock::now();
        onChangeDate(now, now);
        return;
    }
    isListView_ = false;
    surgeryId_ = std::move(surgeryId);
    (void)getSurgery();
}

std::vector<std::string> OTPlanCalendarProvider::headers() const {
    std::vector<std::string> names;
    names.reserve(theatres_.size());
    for (const OperationTheatre& theatre : theatres_) names.push_back(theatre.name.value_or(std::string()));
    return names;
}

// The index is computed from the current theatres and rows, while the cells may still be those of
// an earlier layout, hence the second bound check. The pointer goes into cells_ and is good only
// until generatePlainSlot lays the cells out again.
const OtEmptyCell* OTPlanCalendarProvider::emptyCellAt(int column, int row, int sixtieth) const {
    const std::optional<std::size_t> index = OtCalendarModel::cellIndexAt(theatres_.size(), rows_, column, row, sixtieth);
    if (!index || *index >= cells_.size()) return nullptr;
    return &cells_[*index];
}

// The pointer goes into theatres_, so it must not be kept across a new reply of searchOt.
const OperationTheatre* OTPlanCalendarProvider::theatreOf(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= theatres_.size()) return nullptr;
    return &theatres_[static_cast<std::size_t>(column)];
}

void OTPlanCalendarProvider::onChangeDate(DateTime start, DateTime end) {
    rangeStart_ = start;
    rangeEnd_ = end;
    // From here on searchOt knows there is a layout to redo when the theatres arrive.
    rangeApplied_ = true;
    calculateRowLabels();
    generatePlainSlot();
    (void)searchSurgeries();
}

void OTPlanCalendarProvider::calculateRowLabels() {
    rows_ = OtCalendarModel::rows(rangeStart_, rangeEnd_);
    ++layoutVersion_;
    notifyListeners();
}

void OTPlanCalendarProvider::generatePlainSlot() {
    cells_ = OtCalendarModel::emptyCells(theatres_, rangeStart_, rows_);
    // The old blocks were placed on the former rows, so they go at once; new ones come with
    // generateSlots.
    blocks_.clear();
    ++slotsVersion_;
    notifyListeners();
}

void OTPlanCalendarProvider::generateSlots() {
    blocks_ = OtCalendarModel::blocks(theatres_, surgeries_, rows_);
    ++slotsVersion_;
    notifyListeners();
}

BaseFilter OTPlanCalendarProvider::surgeryFilter() const {
    BaseFilter filter;
    filter.setRange(100, 0);
    // Both conditions are joined: planned start within the range, and status other than "QUEUED".
    filter.setFilterAnd("plannedStartDateTime", "BET", Json(Helper::dateToBaseFilterBet(rangeStart_, rangeEnd_)));
    filter.setFilterAnd("status", "NEQ", Json("QUEUED"));
    return filter;
}

QCoro::Task<void> OTPlanCalendarProvider::searchSurgeries() {
    const LoadSlot::Ticket ticket = surgerySearch_.begin();
    notifyListeners();
    BaseFilter filter = surgeryFilter();
    ResponseHelper<ListResponse<Surgery>> reply = co_await OtRepoImpl::instance().searchEverySurgery(std::move(filter));
    // Checked before any member is touched, so a superseded reply can neither replace the
    // surgeries nor show its error.
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) {
        Notifier::error(HIS_LOCAL::failureText(reply));
        co_return;
    }
    surgeries_ = HIS_LOCAL::sharedSurgeries(std::move(reply.result->data));
    generateSlots();
    getPractitioners();
    notifyListeners();
}

void OTPlanCalendarProvider::getPractitioners() {
    for (const SurgeryPtr& surgery : surgeries_) (void)Surgery::getPractitioners(surgery);
}

QCoro::Task<void> OTPlanCalendarProvider::getSurgery() {
    const LoadSlot::Ticket ticket = surgeryRead_.begin();
    const std::string id = surgeryId_.value_or(std::string());
    ResponseHelper<Surgery> reply = co_await guardedReply(OtRepoImpl::getSurgery(id));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    planSurgery_ = std::make_shared<Surgery>(std::move(*reply.result));
    // A surgery without a planned start opens the calendar on today. Passing the same day twice
    // makes a one-day range.
    const DateTime day = planSurgery_->plannedStartDateTime.value_or(Clock::now());
    onChangeDate(day, day);
}

QCoro::Task<void> OTPlanCalendarProvider::searchOt() {
    const LoadSlot::Ticket ticket = theatreSearch_.begin();
    const BaseFilter filter = HIS_LOCAL::theatreFilter();
    ResponseHelper<ListResponse<OperationTheatre>> reply = co_await guardedReply(OtRepoImpl::searchOt(filter));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    theatres_ = std::move(reply.result->data);
    // A range laid out before the theatres came is laid out again, column by column.
    if (rangeApplied_) {
        generatePlainSlot();
        // The surgeries may have come first and been laid out against no theatres, so their blocks
        // are built again from the list already held, without another search.
        generateSlots();
    }
    notifyListeners();
}

void OTPlanCalendarProvider::changeIsListView() {
    isListView_ = !isListView_;
    notifyListeners();
}

// A cell whose column has no theatre changes the time only, and the surgery keeps the theatre it
// had. Nothing is sent to the server here.
bool OTPlanCalendarProvider::placePlanSurgery(const OtEmptyCell& cell) {
    if (!planSurgery_) return false;
    const OperationTheatre* theatre = theatreOf(cell.column);
    if (theatre) {
        planSurgery_->operationTheatre = *theatre;
        planSurgery_->operationTheatreId = theatre->id;
    }
    planSurgery_->plannedStartDateTime = cell.dateTime;
    return true;
}

} // namespace his

#include "moc_ot_plan_calendar_provider.cpp"
