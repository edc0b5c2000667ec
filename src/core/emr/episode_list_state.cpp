/*
 * Backs three screens around a visit's episodes: the header card, the patient's episode list with
 * its create step, and the table of one episode's visits. EpisodeListInputs::of copies what is
 * needed out of the open record; the list state keeps those inputs with at most one chosen
 * episode, and passes a subset of them on to the create step. Both tables are built the same way:
 * a starting filter, then a fetch that wraps a repository search so that a failed page raises a
 * popup. Creating and attaching check their input first, then take a slot ticket, and test it
 * after the call before going further.
 */
#include "core/emr/episode_list_state.h"

#include <exception>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/emr/emr_provider.h"
#include "core/emr/encounter_repo.h"
#include "core/net/reply_message.h"
#include "core/reception/visit_repo.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {
namespace episode_detail {

// A failed page shows the error popup; the table keeps what it had (none at first).
QCoro::Task<TablePageReply> reportFailure(TablePageSource source, BaseFilter filter) {
    TablePageReply reply = co_await source(std::move(filter));
    // The popup's result is dropped rather than awaited, so the table gets the failed reply
    // without waiting for the user to close the message.
    if (!reply.isSuccess) (void)Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
    co_return reply;
}

// Each fetch hands reportFailure its own copy of the source and the filter. The coroutine takes
// both by value, so they live in its frame while the request is pending, even if the table drops
// this function meanwhile.
TablePageSource withErrorPopup(TablePageSource source) {
    return [source = std::move(source)](BaseFilter filter) { return reportFailure(source, std::move(filter)); };
}

} // namespace episode_detail

namespace {
namespace HIS_LOCAL {

constexpr const char* kCardDate = "MMMM dd, yyyy";

// The visits' ids in order, leaving out a visit without one.
Json idsOf(const std::vector<Visit>& visits) {
    // Starts as an array so that an episode without visits gives [] and not null.
    Json ids = Json::array();
    for (const Visit& visit : visits)
        if (visit.id) ids.push_back(*visit.id);
    return ids;
}

// The table's first filter: the term, page 0 of 10.
std::shared_ptr<BaseFilter> startingFilter(const char* key, Json value) {
    auto filter = std::make_shared<BaseFilter>();
    filter->setFilterAnd(key, "EQ", std::move(value));
    filter->setRange(EpisodeListState::kRowsPerPage, 0);
    return filter;
}

AppTableColumnMeta statusColumn(AppTableColumnMeta column, const ColorTable& colors) {
    column.colors = colors;
    return column;
}

// Turns an exception from reading the form into an empty result, so that create can answer with
// its popup instead of letting the exception leave the coroutine.
std::optional<CreateBodyEpisode> readCreateBody(const FormValues& values, const EpisodeCreateInputs& inputs,
                                                const std::optional<std::string>& practitionerId) {
    try {
        return episodeCreateBody(values, inputs, practitionerId);
    } catch (const std::exception& e) {
        diag::print(std::string("Episode form not read: ") + e.what());
        return std::nullopt;
    }
}

// Every visit's id; nothing when a visit has none.
std::optional<std::vector<std::string>> visitIdsOf(const Episode& episode) {
    // All or nothing: one visit that cannot give its id makes the whole list empty, because the
    // caller sends the list as the episode's complete set of visits.
    try {
        return episode.getVisitIds();
    } catch (const std::exception& e) {
        diag::print(std::string("Episode visits not read: ") + e.what());
        return std::nullopt;
    }
}

AppTableCellActionMeta menuEntry(const char* label) {
    AppTableCellActionMeta action;
    action.label = label;
    return action;
}

} // namespace HIS_LOCAL
} // namespace

// With both dates set, the fallback pattern gives for example "March 03, 2025 - March 10, 2025 (",
// then the plural text for the visit count and ")". A translated pattern may order the date parts
// differently. One missing date is enough to fall back to the "Put_to_episode" text.
QString episodeCardText(const std::optional<Episode>& episode) {
    if (!episode || !episode->plannedStartDate || !episode->plannedEndDate) return translate("Put_to_episode");
    const std::string pattern = translatedPattern("Date_pattern_full_day_padded", HIS_LOCAL::kCardDate);
    const std::string dates = DateTimeFormatting::formatPattern(*episode->plannedStartDate, pattern) + " - " +
                              DateTimeFormatting::formatPattern(*episode->plannedEndDate, pattern);
    return QString::fromStdString(dates) + QStringLiteral(" (") +
           translatePlural("Encounter_count", static_cast<long long>(episode->visits.size())) + QStringLiteral(")");
}

std::optional<Argb> episodeCardColor(const std::optional<Episode>& episode) {
    if (!episode || !episode->status) return std::nullopt;
    return colorOfUppered(episodeStatusColor(), QString::fromStdString(*episode->status));
}

// Takes a snapshot: later changes in the record do not reach these inputs. While the record has no
// loaded visit, the location and the episode stay empty, so hasEpisode() is false.
EpisodeListInputs EpisodeListInputs::of(const EmrProvider& record) {
    EpisodeListInputs inputs;
    inputs.visitId = record.visitId();
    inputs.patientId = record.patientId();
    inputs.emd = record.emd();
    if (const auto& visit = record.visit()) {
        inputs.locationId = visit->locationId;
        inputs.episodeId = visit->episodeId;
    }
    return inputs;
}

// The form's values go in first and the fixed keys after them, so a form field that shares a name
// such as "patientId" or "emd" is overwritten by the value from the inputs.
CreateBodyEpisode episodeCreateBody(const FormValues& values, const EpisodeCreateInputs& inputs,
                                    const std::optional<std::string>& practitionerId) {
    Json map = values.toJson();
    // The assignments below need an object to write into, whatever the form produced.
    if (!map.is_object()) map = Json::object();
    map["patientId"] = inputs.patientId;
    // An empty visit id must become an empty list; otherwise the body would carry [""], a visit
    // with a blank id.
    map["visitIds"] = inputs.visitId.empty() ? Json::array() : Json::array({inputs.visitId});
    map["locationId"] = inputs.locationId ? Json(*inputs.locationId) : Json();
    map["emd"] = inputs.emd;
    map["specialityId"] = Json();
    map["practitionerId"] = practitionerId ? Json(*practitionerId) : Json();
    return CreateBodyEpisode::fromJson(map);
}

// --- the create step

EpisodeCreateState::EpisodeCreateState(EpisodeCreateInputs inputs, LoggedPractitioner logged, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), logged_(std::move(logged)) {}

QCoro::Task<void> EpisodeCreateState::create(FormValues values) {
    std::shared_ptr<const Practitioner> practitioner;
    // A supplied callback replaces the application state completely: if it returns no
    // practitioner, the application's one is not tried, and the body carries a null
    // practitionerId.
    if (logged_) practitioner = logged_();
    else if (AppProviders* providers = AppProviders::current()) practitioner = providers->app().loggedPractitioner();
    const std::optional<CreateBodyEpisode> body =
        HIS_LOCAL::readCreateBody(values, inputs_, practitioner ? practitioner->id : std::nullopt);
    // The form is read before a ticket is taken, so unreadable values send nothing and leave a
    // running request's slot alone.
    if (!body) {
        co_await Ports::popup().error(QStringLiteral("Error"));
        co_return;
    }
    const LoadSlot::Ticket ticket = createSlot_.begin();
    auto reply = co_await EncounterRepoImpl::instance().createEpisode(*body);
    // After the wait this object may be gone; a ticket that no longer holds ends the coroutine
    // before any popup or signal.
    if (!ticket) co_return;
    // A success without an episode counts as a failure, because the signal below has to carry the
    // created episode.
    if (!reply.isSuccess || !reply.result) {
        co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
        co_return;
    }
    // The dialog closes (and this state goes with it) before the popup shows.
    emit created(*reply.result);
    // Only the global popup port is used from here on, since the signal's receivers may already
    // have destroyed this object. Keep member access above the emit.
    co_await Ports::popup().success(QStringLiteral("Success"));
}

// --- the list

EpisodeListState::EpisodeListState(EpisodeListInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)) {}

// The check for an id matters: two episodes without one would otherwise compare equal, and rows
// that were not chosen would show as ticked.
bool EpisodeListState::isSelected(const Episode& episode) const {
    return selected_ && selected_->id && selected_->id == episode.id;
}

// There is a single choice: ticking a second episode replaces the first, and unticking clears it
// whichever episode is passed. The call is ignored once the visit belongs to an episode.
void EpisodeListState::setChecked(const Episode& episode, bool checked) {
    if (!offersChoice()) return;
    if (checked) selected_ = episode;
    else selected_.reset();
    emit changed();
}

void EpisodeListState::reloadTable() {
    ++tableKey_;
    emit changed();
}

std::shared_ptr<AppTableMeta> EpisodeListState::tableMeta() const {
    using K = EnumTableColumnType;
    using E = Episode;
    AppTableColumnMeta check = readOnlyColumn("", "#", K::string, 40);
    check.disableSearch = true;
    auto meta = pagedTableMeta({
        {1, std::move(check)},
        {2, recordColumn<E>("title", "Title", &E::title)},
        {12, recordColumn<E>("plannedStartDate", "Planned_start_time", &E::plannedStartDate, K::datetime)},
        {8, recordColumn<E>("endDateTime", "Planned_end_time", &E::plannedEndDate, K::datetime)},
        {10, recordColumn<E>("comment", "Comment", &E::comment)},
        {11, HIS_LOCAL::statusColumn(recordColumn<E>("status", "Status", &E::status, K::status), encounterStatusColor())},
    });
    // Must agree with the page size that startingFilter puts in the filter; both come from
    // kRowsPerPage.
    meta->itemCount = kRowsPerPage;
    meta->filter = HIS_LOCAL::startingFilter("patientId", Json(inputs_.patientId));
    // The search is wrapped twice: pageSource adapts the repository call to the table, and
    // withErrorPopup adds the message for a failed page.
    meta->fetch = episode_detail::withErrorPopup(
        pageSource([](BaseFilter filter) { return EncounterRepoImpl::instance().searchEpisode(filter); }));
    return meta;
}

EpisodeCreateInputs EpisodeListState::createInputs() const {
    return {inputs_.patientId, inputs_.visitId, inputs_.locationId, inputs_.emd};
}

// Works from the full visit list held in the chosen episode, adds this visit and sends the result
// as an update. Everything the request needs is copied into locals before the wait, so changing
// the choice meanwhile does not alter what is sent.
QCoro::Task<void> EpisodeListState::updateEncounterEpisode() {
    if (!selected_) {
        co_await Ports::popup().error(QStringLiteral("Please select an episode"));
        co_return;
    }
    std::optional<std::vector<std::string>> ids = HIS_LOCAL::visitIdsOf(*selected_);
    if (!ids) {
        // Sending the ids that read would take the others out of the episode.
        co_await Ports::popup().error(QStringLiteral("Error"));
        co_return;
    }
    CreateBodyEpisode body;
    body.visitIds = std::move(*ids);
    // For an episode holding visits a and b, and this visit c, the update carries a, b, c. Sending
    // c alone would drop a and b from the episode.
    body.visitIds.push_back(inputs_.visitId);
    const std::string episodeId = selected_->id.value_or("");
    const LoadSlot::Ticket ticket = updateSlot_.begin();
    const auto reply = co_await EncounterRepoImpl::instance().updateEpisode(episodeId, body);
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
        co_return;
    }
    emit changed();
}

// --- an episode's visits

std::shared_ptr<AppTableMeta> encounterListTable(const Episode& episode) {
    using K = EnumTableColumnType;
    using V = Visit;
    auto meta = pagedTableMeta({
        {2, readOnlyColumn("visitDate", "Date", K::datetime)},
        // The visit keeps its joined records in its map.
        {0, readOnlyColumn("practitioner/fullName", "Practitioner", K::string, 200)},
        {5, recordColumn<V>("serviceName", "Service", &V::serviceName, K::string, 200)},
        {1, readOnlyColumn("location/name", "Location")},
        {12, readOnlyColumn("speciality/name", "Specialty")},
        {16, HIS_LOCAL::statusColumn(recordColumn<V>("status", "Status", &V::status, K::status), visitStatusColor())},
    });
    meta->itemCount = EpisodeListState::kRowsPerPage;
    meta->showSummary = true;
    // The rows come from a visit search restricted to the ids the episode holds now, not from the
    // visits stored in it. A visit without an id therefore does not appear, and one attached later
    // needs a newly built table.
    meta->filter = HIS_LOCAL::startingFilter("id", HIS_LOCAL::idsOf(episode.visits));
    meta->fetch = episode_detail::withErrorPopup(
        pageSource([](BaseFilter filter) { return VisitRepoImpl::instance().searchVisit(filter); }));
    // Runs per row. A row that yields no visit, or a visit without a status, is treated as having
    // an empty status text; "Open" is added in every case, after "Cancel" where that applies.
    meta->rowActions = [](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const V* visit = row.as<V>();
        const std::string status = visit ? visit->status.value_or("") : std::string();
        // The wire says "COMPLETE"; "COMPLETED" is refused as well.
        if (fromWire<VisitStatus>(status) != VisitStatus::Complete && status != "COMPLETED")
            actions.push_back(HIS_LOCAL::menuEntry("Cancel"));
        actions.push_back(HIS_LOCAL::menuEntry("Open"));
        return actions;
    };
    return meta;
}

} // namespace his

#include "moc_episode_list_state.cpp"
