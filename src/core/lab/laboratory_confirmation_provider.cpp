/*
 * Loads a period's visits and analysis lines and keeps the lists, lookups and marks built on them.
 * A page load fills visits_, applies a standing search to get shownVisits_ and, with the matrix
 * on, goes on to load the lines into maps_. Sorting, cell lookup and bulk marking join the two by
 * visit id. Each load takes a ticket from its own slot and drops its answer if the ticket has
 * lapsed after the wait.
 */
#include "core/lab/laboratory_confirmation_provider.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include <QDebug>
#include <QPointer>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/delay_timer.h"
#include "core/base/notifier.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A line without a status or name gives "", which equals neither marking name, so bulk marking and
// taps pass it over.
std::string statusNameOf(const SpecimenDetail& line) {
    return line.status ? line.status->nameMn.value_or("") : std::string();
}

// A result that reads whole as a number.
std::optional<double> numberOf(const std::string& text) {
    bool ok = false;
    // The whole text must parse: " 5.2 " gives 5.2, while "5.2 mg" and an empty text give nothing
    // and are compared as text.
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

CreateBodyLabTypes typesBody(const DateTime& start, const DateTime& end, const std::set<std::string>& ids) {
    CreateBodyLabTypes body(start, end);
    body.typeIds.assign(ids.begin(), ids.end());
    // An empty choice means all types, so the flag has to go with the empty id list; with two ids
    // chosen it is false.
    body.allType = ids.empty();
    return body;
}

void logSearch(const QString& text) { qDebug().noquote() << "Search value: " + text; }

} // namespace HIS_LOCAL
} // namespace

ConfirmationMatrixMaps ConfirmationMatrixMaps::build(std::vector<SpecimenDetails> answer) {
    ConfirmationMatrixMaps maps;
    // The last line of each name, found first so that only those are copied.
    std::unordered_map<std::string, std::size_t> column;
    // These point into answer, so the copies below must be made before its lines are moved out.
    // For names A, B, A this ends as A with the third line and B with the second, with counts 2
    // and 1.
    std::vector<std::pair<std::string, const SpecimenDetail*>> last;
    std::vector<int> counts;
    for (const SpecimenDetails& visit : answer) {
        for (const SpecimenDetail& line : visit.data) {
            // Both arms yield a temporary string that the reference keeps alive for the loop body.
            // Lines without a name share the column "".
            const std::string& name = line.nameMn ? *line.nameMn : std::string();
            // last.size() is the index the new entry is about to get; for a known name try_emplace
            // changes nothing and returns the old index.
            const auto [at, added] = column.try_emplace(name, last.size());
            if (added) {
                last.emplace_back(name, &line);
                counts.push_back(1);
            } else {
                last[at->second].second = &line;
                ++counts[at->second];
            }
        }
    }
    maps.detailByName.reserve(last.size());
    for (std::size_t i = 0; i < last.size(); ++i) {
        maps.detailByName.emplace_back(last[i].first, *last[i].second);
        maps.countByName.emplace(last[i].first, counts[i]);
    }
    // Must come last: a repeated visit id overwrites the earlier lines, which would leave pointers
    // in last dangling.
    for (SpecimenDetails& visit : answer) maps.detailsByVisit[visit.visitId.value_or("")] = std::move(visit.data);
    return maps;
}

// Both list pointers start on one shared list, which relies on visits_ being declared before
// shownVisits_.
LaboratoryConfirmationProvider::LaboratoryConfirmationProvider(QObject* parent)
    : QObject(parent), visits_(std::make_shared<std::vector<LabVisit>>()), shownVisits_(visits_),
      periodStart_(Clock::now()), periodEnd_(Clock::now()), searchTimer_(new DelayTimer(this)) {
    visitFilter_.setRange(100, 0);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    connect(searchTimer_, &DelayTimer::timeout, this, &LaboratoryConfirmationProvider::runSearch);
    (void)fetchVisit();
}

LaboratoryConfirmationProvider::~LaboratoryConfirmationProvider() = default;

int LaboratoryConfirmationProvider::countOf(const std::string& name) const {
    const auto found = maps_.countByName.find(name);
    return found == maps_.countByName.end() ? 0 : found->second;
}

QCoro::Task<void> LaboratoryConfirmationProvider::fetchVisit() {
    const LoadSlot::Ticket ticket = visitLoad_.begin();
    // Emptied in place, so whoever shares this list sees it empty at once. A list narrowed by a
    // search is separate and keeps its rows until a load succeeds.
    visits_->clear();
    visitFilter_.setFilterAnd("dateCreated", "BET", Helper::dateToBaseFilterBet(periodStart_, periodEnd_));
    visitFilter_.setSort(false, "dateChanged");
    visitFilter_.setRange(kPageSize, currentPage_);
    ResponseHelper<ListResponse<LabVisit>> found;
    try {
        found = co_await PmsApi::searchLabVisits(visitFilter_);
    } catch (const std::exception& e) {
        // A thrown error becomes a failed reply, so both kinds of failure end in the one message
        // below.
        found.fail(e.what());
    }
    // Checked before any member is touched, because a newer load may have begun during the wait.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        pageCount_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
        // A new list rather than a refill, so shownVisits_ has to be pointed again below or it
        // would stay on the old one.
        visits_ = std::make_shared<std::vector<LabVisit>>(std::move(found.result->data));
        // A standing search narrows the new rows as well.
        shownVisits_ = searched_ ? matching(searchText_) : visits_;
        if (viewByMatrix_) {
            // The lines have a slot of their own, so this load's ticket must be checked again
            // after the wait.
            co_await getVisitDetails();
            if (!ticket) co_return;
        }
    } else {
        Notifier::error(replyMessageOr(found, translate("Failed")));
    }
    notifyListeners();
}

QCoro::Task<void> LaboratoryConfirmationProvider::getVisitDetails() {
    const LoadSlot::Ticket ticket = detailLoad_.begin();
    // Only the cells go blank here; the names and counts stay until the answer replaces all three
    // maps together.
    maps_.detailsByVisit.clear();
    std::vector<SpecimenDetails> answer;
    try {
        answer = co_await LabRepoImpl::instance().getDetails(HIS_LOCAL::typesBody(periodStart_, periodEnd_, chosenTypeIds_));
    } catch (const std::exception&) {
        // A failed load counts as an answer without lines, so the rebuilt maps are empty and no
        // message is shown.
        answer.clear();
    }
    if (!ticket) co_return;
    maps_ = ConfirmationMatrixMaps::build(std::move(answer));
    notifyListeners();
}

void LaboratoryConfirmationProvider::search(const QString& text) {
    searchText_ = text;
    // Restarting pushes the run back: texts at 0, 200 and 400 ms lead to one search at 900 ms. The
    // text itself is stored at once, so a reload in between may already narrow by it.
    searchTimer_->stop();
    searchTimer_->start();
}

void LaboratoryConfirmationProvider::runSearch() {
    HIS_LOCAL::logSearch(searchText_);
    // Stays set from here on. An empty text is contained in every string, so it lists each visit
    // that has a patient.
    searched_ = true;
    shownVisits_ = matching(searchText_);
    notifyListeners();
}

LaboratoryConfirmationProvider::VisitList LaboratoryConfirmationProvider::matching(const QString& text) const {
    // The visits are copied into a new list, so sorting a narrowed matrix leaves the order of
    // visits_ alone.
    auto shown = std::make_shared<std::vector<LabVisit>>();
    for (const LabVisit& visit : *visits_)
        if (matches(visit, text)) shown->push_back(visit);
    return shown;
}

bool LaboratoryConfirmationProvider::matches(const LabVisit& visit, const QString& text) {
    if (!visit.patient) return false;
    const Patient& patient = *visit.patient;
    // The text must appear unbroken inside one field and is not trimmed, so a trailing space
    // counts.
    const auto holds = [&](const std::string& value) {
        return QString::fromStdString(value).contains(text, Qt::CaseInsensitive);
    };
    return holds(patient.fullName()) || holds(patient.nationalityId.value_or("")) || holds(patient.code.value_or(""));
}

void LaboratoryConfirmationProvider::onChooseType(const std::vector<LabTestType>& types) {
    // The new choice replaces the old one. The load then runs up to its first wait before
    // returning, so listeners are told when the old cells are already gone.
    chosenTypeIds_.clear();
    for (const LabTestType& type : types) chosenTypeIds_.insert(type.id.value_or(""));
    (void)getVisitDetails();
    notifyListeners();
}

void LaboratoryConfirmationProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    periodStart_ = start;
    periodEnd_ = end;
    // The old page index could lie past the end of a shorter period.
    currentPage_ = 0;
    (void)fetchVisit();
}

void LaboratoryConfirmationProvider::onChangePage(int page) {
    currentPage_ = page;
    (void)fetchVisit();
}

QCoro::Task<void> LaboratoryConfirmationProvider::toggleViewByMatrix(std::optional<bool> value) {
    QPointer<LaboratoryConfirmationProvider> self(this);
    // Sets the view rather than flipping it; no value means off.
    viewByMatrix_ = value.value_or(false);
    if (viewByMatrix_) {
        co_await getVisitDetails();
        // The provider may have been destroyed during the wait, so self is tested before the
        // members are used.
        if (!self) co_return;
    }
    notifyListeners();
}

// The pointer leads into maps_, so it holds only until the next getVisitDetails() clears or
// rebuilds them.
const SpecimenDetail* LaboratoryConfirmationProvider::getSpecimenDetail(const std::string& visitId,
                                                                        const std::string& name) const {
    const auto found = maps_.detailsByVisit.find(visitId);
    if (found == maps_.detailsByVisit.end()) return nullptr;
    for (const SpecimenDetail& line : found->second)
        if (line.nameMn.value_or("") == name) return &line;
    return nullptr;
}

std::string LaboratoryConfirmationProvider::cellKey(const std::string& visitId, const SpecimenDetail& line) {
    // Visit "v1" and line "7" give "v1-7". Built from ids and not from positions, a mark survives
    // sorting and reloading.
    return visitId + "-" + line.id.value_or("");
}

int LaboratoryConfirmationProvider::compareResults(const SpecimenDetail* a, const SpecimenDetail* b, bool ascending) {
    if (!a && !b) return 0;
    // A missing line sorts after the results when ascending and before them when descending. The
    // direction is settled here because these returns skip the negation at the end.
    if (!a) return ascending ? 1 : -1;
    if (!b) return ascending ? -1 : 1;
    const std::string ra = a->result.value_or("");
    const std::string rb = b->result.value_or("");
    int outcome = 0;
    const auto na = HIS_LOCAL::numberOf(ra);
    const auto nb = HIS_LOCAL::numberOf(rb);
    // As numbers 9 comes before 10, which text order would reverse. Mixed pairs fall back to text,
    // so 9 < 10, "10" < "5x" and "5x" < "9" can form a circle; std::sort must not be given such an
    // order.
    if (na && nb)
        outcome = *na < *nb ? -1 : (*nb < *na ? 1 : 0);
    else
        outcome = ra.compare(rb) < 0 ? -1 : (ra.compare(rb) > 0 ? 1 : 0);
    // Equal results stay 0 in both directions, so ties keep their order.
    return ascending ? outcome : -outcome;
}

void LaboratoryConfirmationProvider::sortByDetail(const std::string& name) {
    // Sorting by A, A and then B gives ascending, descending, ascending.
    const bool ascending = sortName_ == name ? !sortAscending_ : true;
    sortName_ = name;
    sortAscending_ = ascending;
    // An insertion sort: stable, and safe with an order that mixes numbers and texts.
    std::vector<LabVisit>& rows = *shownVisits_;
    // Rows before i are already in order; each pass finds the place j for row i among them. Until
    // a first search these rows are visits_ itself, so its order changes too.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::size_t j = i;
        const SpecimenDetail* moving = getSpecimenDetail(rows[i].id.value_or(""), name);
        while (j > 0 && compareResults(moving, getSpecimenDetail(rows[j - 1].id.value_or(""), name), ascending) < 0) --j;
        // Moves row i to j and shifts the rows between up by one: 3, 5, 4 with i = 2 and j = 1
        // becomes 3, 4, 5.
        if (j != i) std::rotate(rows.begin() + std::ptrdiff_t(j), rows.begin() + std::ptrdiff_t(i),
                                rows.begin() + std::ptrdiff_t(i + 1));
    }
    notifyListeners();
}

void LaboratoryConfirmationProvider::toggleAll() {
    // A single mark in either set makes this a clearing step; marking everything needs both sets
    // empty.
    if (retestKeys_.empty() && confirmKeys_.empty()) {
        // Walks the whole loaded page, including visits that a search keeps out of the matrix.
        for (const LabVisit& visit : *visits_) {
            const std::string id = visit.id.value_or("");
            const auto found = maps_.detailsByVisit.find(id);
            if (found == maps_.detailsByVisit.end()) continue;
            for (const SpecimenDetail& line : found->second) {
                // A mark asks for the opposite status: confirmed lines go to the retest set and
                // retest lines to the confirm set.
                const std::string status = HIS_LOCAL::statusNameOf(line);
                if (status == kConfirmedName)
                    retestKeys_.insert(cellKey(id, line));
                else if (status == kRetestName)
                    confirmKeys_.insert(cellKey(id, line));
            }
        }
    } else {
        retestKeys_.clear();
        confirmKeys_.clear();
    }
    notifyListeners();
}

void LaboratoryConfirmationProvider::toggleAllByVisitId(const std::string& visitId) {
    QPointer<LaboratoryConfirmationProvider> self(this);
    const auto found = maps_.detailsByVisit.find(visitId);
    if (found != maps_.detailsByVisit.end()) {
        // Copied: a listener may not change the lines, but the keys are taken first.
        std::vector<std::pair<std::string, bool>> flips;
        // Keys and targets are gathered in a local list first, because a listener called below
        // could reload the lines and end this iteration's range.
        for (const SpecimenDetail& line : found->second) {
            const std::string status = HIS_LOCAL::statusNameOf(line);
            if (status == kConfirmedName)
                flips.emplace_back(cellKey(visitId, line), true);
            else if (status == kRetestName)
                flips.emplace_back(cellKey(visitId, line), false);
        }
        for (const auto& [key, retest] : flips) {
            auto& keys = retest ? retestKeys_ : confirmKeys_;
            // erase() returns 0 when the key was not marked, and only then is it added. Each line
            // flips by itself, so a partly marked visit ends with the opposite part marked.
            if (!keys.erase(key)) keys.insert(key);
            notifyListeners();
            // A listener may delete the provider, so self is tested before the next key set is
            // used.
            if (!self) return;
        }
    }
    notifyListeners();
}

void LaboratoryConfirmationProvider::toggleConfirmed(const std::string& key) {
    if (!confirmKeys_.erase(key)) confirmKeys_.insert(key);
    notifyListeners();
}

void LaboratoryConfirmationProvider::toggleReTest(const std::string& key) {
    if (!retestKeys_.erase(key)) retestKeys_.insert(key);
    notifyListeners();
}

void LaboratoryConfirmationProvider::onTapDetail(const std::string& visitId, const SpecimenDetail* line) {
    if (!line) return;
    // Key and status are copied before any listener runs, as line may point into maps_ and is not
    // read after that.
    const std::string key = cellKey(visitId, *line);
    const std::string status = HIS_LOCAL::statusNameOf(*line);
    if (status == kConfirmedName)
        toggleReTest(key);
    else if (status == kRetestName)
        toggleConfirmed(key);
    notifyListeners();
}

} // namespace his

#include "moc_laboratory_confirmation_provider.cpp"
