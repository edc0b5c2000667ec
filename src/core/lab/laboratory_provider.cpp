/*
 * Loads a page of specimens and looks up the practitioners named in their process steps. Paging,
 * filter and date changes all lead to fetchProcess(), which fills specimens_ and then waits for
 * processSpecimen() to build processMap_. setSpecimen() joins halfway with a list handed in. Each
 * of the two tasks raises its own counter when it starts and leaves the state alone if the number
 * has changed after a wait.
 */
#include "core/lab/laboratory_provider.h"

#include <algorithm>
#include <unordered_set>

#include <QPointer>

#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/lab/lab_repo.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace laboratory_provider_detail {

// One step that names a user, with its specimen and type.
struct NamedStep {
    std::string specimenId;
    std::string type;
    std::string userId;
};

// namedStepsOf() dereferences userId without a further test, so this must refuse a missing id as
// well as an empty one.
bool stepNamesUser(const LabSpecimenProcess& step) { return step.userId && !step.userId->empty(); }

std::vector<NamedStep> namedStepsOf(const std::vector<Specimen>& specimens) {
    std::vector<NamedStep> steps;
    for (const auto& specimen : specimens)
        for (const auto& step : specimen.processes)
            if (stepNamesUser(step)) steps.push_back({specimen.id.value_or(""), step.type.value_or(""), *step.userId});
    return steps;
}

// The steps' users without repeats, in order of first occurrence.
std::vector<std::string> stepUsersOf(const std::vector<NamedStep>& steps) {
    std::vector<std::string> users;
    std::unordered_set<std::string> seen;
    // Users u2, u1, u2 give u2, u1, so each person is asked for once.
    for (const auto& step : steps)
        if (seen.insert(step.userId).second) users.push_back(step.userId);
    return users;
}

CreateBodyIdsMap practitionersOnly(std::vector<std::string> users) {
    CreateBodyIdsMap body;
    body.practitionerIds = std::move(users);
    return body;
}

// Every step's practitioner record merged into its specimen's entry of its type; a step without a
// type has no entry to go in.
LaboratoryProvider::ProcessMap processMapOf(const std::vector<NamedStep>& steps, const IdsMapResponse& people) {
    LaboratoryProvider::ProcessMap map;
    for (const auto& step : steps) {
        if (step.type.empty()) continue;
        Json& entry = map[step.specimenId][step.type];
        // A new entry starts as null and is made an object here, so a step whose practitioner is
        // not found still leaves an empty entry.
        if (!entry.is_object()) entry = Json::object();
        const auto person = people.practitioners.find(step.userId);
        if (person == people.practitioners.end() || !person->second.is_object()) continue;
        // Steps of the same specimen and type share one entry: {name: A, phone: 1} followed by
        // {name: B} gives {name: B, phone: 1}.
        for (const auto& [key, value] : person->second.items()) entry[key] = value;
    }
    return map;
}

} // namespace laboratory_provider_detail
using namespace laboratory_provider_detail;

LaboratoryProvider::LaboratoryProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(Clock::now()) {
    filter_.setRange(100, 0);
    fetch();
}

LaboratoryProvider& AppProviders::laboratory() { return holder<LaboratoryProvider>(); }

void LaboratoryProvider::fetch() {
    isLoading_ = true;
    // Not awaited: the task guards itself against outliving the holder.
    (void)fetchProcess();
}

void LaboratoryProvider::prepareFilter() {
    // Runs before each request and sets period, order and range on whatever filter
    // onChangeFilter() stored.
    filter_.setFilterAnd("dateCreated", "BET", Helper::dateToBaseFilterBet(startDate_, endDate_));
    filter_.setSort(false, "dateChanged");
    filter_.setRange(kPageSize, page_);
}

QCoro::Task<void> LaboratoryProvider::fetchProcess() {
    QPointer<LaboratoryProvider> self(this);
    // If load 5 is waiting when load 6 starts, 5 finds the counter at 6 and stops without touching
    // the newer list.
    const unsigned generation = ++listGeneration_;
    isLoading_ = true;
    notifyListeners();
    prepareFilter();
    ResponseHelper<ListResponse<Specimen>> found;
    try {
        found = co_await LabRepoImpl::instance().searchSpecimen(filter_);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // self comes first, because the counter is a member and cannot be read once the provider is
    // gone.
    if (!self || generation != listGeneration_) co_return;
    if (found.isSuccess && found.result) {
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
        specimens_ = std::move(found.result->data);
        // Awaited so that loading ends only after the practitioner lookup is done.
        co_await processSpecimen();
        if (!self || generation != listGeneration_) co_return;
    }
    // Reached after a failure too; the earlier specimens and totals then stay in place.
    isLoading_ = false;
    notifyListeners();
}

QCoro::Task<void> LaboratoryProvider::processSpecimen() {
    QPointer<LaboratoryProvider> self(this);
    // Counted apart from the list loads, because setSpecimen() starts this lookup without one.
    const unsigned generation = ++processGeneration_;
    // Copied out before the wait, as specimens_ may be replaced while the answer is on its way.
    const std::vector<NamedStep> steps = namedStepsOf(specimens_);
    std::vector<std::string> users = stepUsersOf(steps);
    if (users.empty()) co_return;
    ResponseHelper<IdsMapResponse> people;
    try {
        people = co_await PmsApi::getEntityMap(practitionersOnly(std::move(users)));
    } catch (const std::exception& e) {
        people.fail(e.what());
    }
    if (!self || generation != processGeneration_) co_return;
    const bool found = people.isSuccess && people.result && !people.result->practitioners.empty();
    // A failed or empty answer clears the map, so no entries of an earlier list are left behind.
    processMap_ = found ? processMapOf(steps, *people.result) : ProcessMap();
}

void LaboratoryProvider::setSpecimen(std::vector<Specimen> specimens) {
    // A list load still under way must not overwrite the scan's finds.
    ++listGeneration_;
    isLoading_ = false;
    specimens_ = std::move(specimens);
    // The list handed in is complete, so its size is the total and it starts at page 0.
    totalCount_ = int(specimens_.size());
    page_ = 0;
    (void)processSpecimen();
    notifyListeners();
}

void LaboratoryProvider::changeBarCode(const std::string& barcode, const Specimen& specimen) {
    const auto listed = std::find_if(specimens_.begin(), specimens_.end(),
                                     [&](const Specimen& s) { return s.id == specimen.id; });
    // A specimen outside the loaded list changes nothing, and listeners are not told.
    if (listed == specimens_.end()) return;
    listed->barcode = barcode;
    ++listVersion_;
    notifyListeners();
}

void LaboratoryProvider::onChangePage(int page) {
    page_ = page;
    (void)fetchProcess();
}

void LaboratoryProvider::onChangeFilter(const BaseFilter& filter) {
    // Replaces the stored filter whole, so earlier conditions are gone unless the new one carries
    // them.
    filter_ = filter;
    (void)fetchProcess();
}

void LaboratoryProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    // Both ends must be stored before fetch(), which builds the filter from them before its first
    // wait.
    startDate_ = start;
    endDate_ = end;
    fetch();
}

} // namespace his

#include "moc_laboratory_provider.cpp"
