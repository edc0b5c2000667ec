/*
 * Turns the chosen day into three count lists with matching chart points. onChangeDate() takes a
 * ticket and a copy of the day and hands both to each request in turn, so a change of day during a
 * wait cannot mix two days. Each step sends its body through countPage(), stores a good page with
 * keep() and reports through answered(). A failed step leaves its earlier counts and chart
 * standing.
 */
#include "core/lab/laboratory_dashboard_provider.h"

#include <exception>
#include <string>
#include <utility>

#include <QString>

#include "core/base/clock.h"
#include "core/lab/lab_repo.h"
#include "core/net/response_helper.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The page of a count call, or none when it failed or carried no page.
template <class R, class Send> QCoro::Task<std::optional<ListResponse<R>>> countPage(const Send& send, Json body) {
    ResponseHelper<ListResponse<R>> reply;
    try {
        QCoro::Task<ResponseHelper<ListResponse<R>>> sent = send(std::move(body));
        reply = co_await std::move(sent);
    } catch (const std::exception& e) {
        // Errors thrown while sending or waiting end up as a failed reply, so callers have only
        // "no page" to handle.
        reply.fail(e.what());
    }
    // Success without a result also counts as no page, which keeps a caller from replacing its
    // counts with nothing.
    if (!reply.isSuccess || !reply.result) co_return std::nullopt;
    co_return std::move(*reply.result);
}

// Replaces the page and its points.
template <class R, class Label>
void keep(ListResponse<R> page, ListResponse<R>& stored, std::vector<ChartData>& chart, Label label) {
    // The points are built from the stored page, so point i belongs to row i. A row with count 12
    // and label "Blood" gives (12, 12, "Blood"); a missing label becomes "".
    stored = std::move(page);
    chart.clear();
    for (const R& row : stored.data) {
        const double count = double(row.count.value_or(0));
        chart.emplace_back(count, count, QString::fromStdString(label(row).value_or(std::string())));
    }
}

} // namespace HIS_LOCAL
} // namespace

LaboratoryDashboardProvider::LaboratoryDashboardProvider(QObject* parent) : QObject(parent) {
    // Dropping the task does not stop it: a QCoro task starts at once and runs on by itself.
    QCoro::Task<void> first = onChangeDate();
    Q_UNUSED(first);
}

const DateTime& LaboratoryDashboardProvider::currentDate() const {
    // Read once and then kept, so the day shown does not change by itself at midnight.
    if (!currentDate_) currentDate_ = Clock::now();
    return *currentDate_;
}

Json LaboratoryDashboardProvider::requestBody(const DateTime& day) {
    Json body = Json::object();
    body["date"] = day.toDateString();
    return body;
}

void LaboratoryDashboardProvider::addDate() {
    // The day moves before any count arrives, so until the steps answer the stored counts are
    // still those of an earlier day.
    currentDate_ = currentDate().addSeconds(kSecondsPerDay);
    QCoro::Task<void> step = onChangeDate();
    Q_UNUSED(step);
}

void LaboratoryDashboardProvider::subtractDate() {
    currentDate_ = currentDate().addSeconds(-kSecondsPerDay);
    // Each step of the day takes a new ticket, so after several quick steps only the last chain
    // runs to its end.
    QCoro::Task<void> step = onChangeDate();
    Q_UNUSED(step);
}

QCoro::Task<void> LaboratoryDashboardProvider::onChangeDate() {
    const LoadSlot::Ticket ticket = load_.begin();
    // A copy, because currentDate() returns a reference to the member that addDate() and
    // subtractDate() overwrite.
    const DateTime day = currentDate();
    co_await getDashboardTypeStats(ticket, day);
    // Leaving here also keeps the remaining requests for an outdated day from being sent.
    if (!ticket) co_return;
    co_await getDashboardTypePriority(ticket, day);
    if (!ticket) co_return;
    co_await getDashboardTypeService(ticket, day);
    if (!ticket) co_return;
    emit changed();
}

void LaboratoryDashboardProvider::answered() {
    // Falls with the first answer, even a failed one, so loading ends before the other two counts
    // are in.
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> LaboratoryDashboardProvider::getDashboardTypeStats(LoadSlot::Ticket ticket, DateTime day) {
    const Json body = requestBody(day);
    QCoro::Task<std::optional<ListResponse<LabDashboardType>>> sent = HIS_LOCAL::countPage<LabDashboardType>(LabRepoImpl::labDashboardType, body);
    std::optional<ListResponse<LabDashboardType>> page = co_await std::move(sent);
    // Without a valid ticket nothing is stored and no listener is told.
    if (!ticket) co_return;
    if (page) HIS_LOCAL::keep(std::move(*page), typeCounts_, typeChart_, [](const LabDashboardType& r) { return r.type; });
    answered();
}

QCoro::Task<void> LaboratoryDashboardProvider::getDashboardTypePriority(LoadSlot::Ticket ticket, DateTime day) {
    const Json body = requestBody(day);
    QCoro::Task<std::optional<ListResponse<LabDashboardPriority>>> sent = HIS_LOCAL::countPage<LabDashboardPriority>(LabRepoImpl::labDashboardPriority, body);
    std::optional<ListResponse<LabDashboardPriority>> page = co_await std::move(sent);
    if (!ticket) co_return;
    if (page) {
        HIS_LOCAL::keep(std::move(*page), priorityCounts_, priorityChart_,
                        [](const LabDashboardPriority& r) { return r.priority; });
    }
    answered();
}

QCoro::Task<void> LaboratoryDashboardProvider::getDashboardTypeService(LoadSlot::Ticket ticket, DateTime day) {
    const Json body = requestBody(day);
    QCoro::Task<std::optional<ListResponse<LabDashboardService>>> sent = HIS_LOCAL::countPage<LabDashboardService>(LabRepoImpl::labDashboardService, body);
    std::optional<ListResponse<LabDashboardService>> page = co_await std::move(sent);
    if (!ticket) co_return;
    if (page) {
        HIS_LOCAL::keep(std::move(*page), serviceCounts_, serviceChart_,
                        [](const LabDashboardService& r) { return r.service; });
    }
    answered();
}

} // namespace his

#include "moc_laboratory_dashboard_provider.cpp"
