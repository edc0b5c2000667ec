/*
 * Keeps a cart of services and products beside a paged catalogue search, and turns the cart into a
 * visit registration or into order lines. Cart edits change groups_ together with
 * addedServiceIds_, which has to hold the ids of what the groups hold, and then emit changed().
 * Searches, package loads and saves each take a ticket from their own LoadSlot and test it after a
 * wait before touching members, so an overtaken reply is dropped. save() builds its body with
 * saveBody(), sends it and, unless settings_.isOrder is set, hands the ticket to poll(), which
 * waits for the booking.
 */
#include "core/reception/select_service_provider.h"

#include <algorithm>

#include <QCoroTimer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/billing/billing_repos.h"
#include "core/directory/practitioner_repo.h"
#include "core/directory/service_repo.h"
#include "core/orders/emd_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/env.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kLaboratory = "LABORATORY";
constexpr const char* kRadiology = "RADIOLOGY";

// The entry's body with the values laid over it.
FormValues laidOver(const std::optional<FormValues>& body, const FormValues& values) {
    // Keys in values win and the others stay: {urgent: false, notes: "x"} under {urgent: true}
    // gives {urgent: true, notes: "x"}. A missing body counts as empty, so the result is a usable
    // body either way.
    FormValues out = body.value_or(FormValues());
    for (const auto& [key, value] : values.entries()) out.set(key, value);
    return out;
}

// A missing value and one that is not text both come back as nothing, so line() can fall back to
// the settings.
std::optional<std::string> textOf(const FormValue* value) {
    if (!value || !value->json().is_string()) return std::nullopt;
    return value->json().get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

std::optional<std::string> performerId(const Performer& performer) {
    return std::visit([](const auto& p) { return p.id; }, performer);
}

// An unnamed equipment or location gives an empty text. The last branch relies on Location being
// the one alternative left: std::get throws on another type, so a further kind of performer needs
// its own branch above it.
std::string LcAddedService::performerName() const {
    if (!performer) return {};
    if (const auto* p = std::get_if<Practitioner>(&*performer)) return p->nameSm();
    if (const auto* e = std::get_if<Equipment>(&*performer)) return e->name.value_or("");
    return std::get<Location>(*performer).name.value_or("");
}

SelectServiceProvider::SelectServiceProvider(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), debounce_(new DelayTimer(this)),
      serviceBaseType_(settings_.packageMode ? HIS_LOCAL::kLaboratory : "All"), pollTriesLeft_(settings_.maxAnswers),
      scheduledDate_(Clock::now()), visitId_(settings_.visitId) {
    debounce_->setSingleShot(true);
    debounce_->setInterval(std::chrono::milliseconds(500));
    // The text is read when the timer fires, not when it starts, so the search uses the latest
    // searchText_.
    connect(debounce_, &DelayTimer::timeout, this, [this] { (void)searchServices(searchText_); });
    (void)searchServices(QString());
    (void)getEmdHicsExams();
    // The key is worked out before the entry is moved, since it reads the entry's service.
    // Starting entries pass the same duplicate check as later ones, but onChanged is not called
    // for them.
    for (LcAddedService& entry : settings_.services) {
        const std::string key = groupKey(*entry.service);
        addToGroup(key, std::move(entry));
    }
    // The entries were moved from, so the emptied shells are dropped from the settings.
    settings_.services.clear();
}

SelectServiceProvider::~SelectServiceProvider() = default;

// The product type is tested first, so a product goes to "Product" whatever its base type. A
// service without a base type goes to the group with the empty key.
std::string SelectServiceProvider::groupKey(const Service& service) {
    if (service.productType == std::optional<std::string>("product")) return kProductGroup;
    return service.baseType.value_or("");
}

// ---- catalogue ----

void SelectServiceProvider::setSearchText(const QString& text) {
    searchText_ = text;
    debounce_->start();
}

// Builds two groups that differ in the searched field, name or code, so the exclusions and the
// tab's conditions are repeated in both. Text "glu" on tab "LABORATORY" gives a name group with
// the three excluded base types, name LI "%glu%", baseType EQ "LABORATORY" and productType EQ
// "service", then the same for code. "All" adds no tab condition, and "Products" filters on the
// product type alone.
BaseFilter SelectServiceProvider::catalogueFilter(const QString& text, const std::string& tab, int page) {
    BaseFilter filter;
    const std::string like = "%" + text.toStdString() + "%";
    for (const char* field : {"name", "code"}) {
        BaseFilter::Group group;
        for (const char* excluded : {"OT", "EMERGENCY", "IPD"}) group.emplace_back("baseType", "NEQ", Json(excluded));
        group.emplace_back(field, "LI", Json(like));
        if (tab == "Products") {
            group.emplace_back("productType", "EQ", Json("product"));
        } else if (tab != "All") {
            group.emplace_back("baseType", "EQ", Json(tab));
            group.emplace_back("productType", "EQ", Json("service"));
        }
        filter.filter.push_back(std::move(group));
    }
    filter.setSort(true, "baseType");
    filter.setRange(kPageSize, page);
    return filter;
}

QCoro::Task<void> SelectServiceProvider::searchServices(QString text, bool loadMore) {
    // isLoading_ is also set by save(), so a further page is refused then too. A fresh search is
    // not refused: it takes a new ticket and overtakes the running one.
    if (loadMore && (isLoading_ || isLoadingMore_)) co_return;
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = !loadMore;
    isLoadingMore_ = loadMore;
    emit changed();
    // page_ is the next page to ask for, and a fresh search starts again at 0.
    const int page = loadMore ? page_ : 0;
    const BaseFilter filter = catalogueFilter(text, serviceBaseType_, page);
    try {
        const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
        // A newer search owns the flags and the list by now, so an overtaken one leaves without
        // clearing either.
        if (!ticket) co_return;
        // A failed search keeps what was shown.
        if (reply.isSuccess && reply.result) {
            totalCount_ = reply.result->totalCount;
            // The old list is dropped once the new one has arrived, not when the search starts, so
            // the view keeps its rows while waiting.
            if (!loadMore) services_.clear();
            services_.insert(services_.end(), reply.result->data.begin(), reply.result->data.end());
            // An empty page does not advance the counter. After page 0 brings rows page_ is 1; if
            // page 1 then comes back empty it stays 1, and the next request asks for page 1 again.
            page_ = reply.result->data.empty() ? page : page + 1;
        }
    } catch (const std::exception& e) {
        diag::print(std::string("service catalogue: ") + e.what());
        if (!ticket) co_return;
    }
    isLoading_ = false;
    isLoadingMore_ = false;
    emit changed();
}

void SelectServiceProvider::setServiceBaseType(const std::string& tab) {
    serviceBaseType_ = tab;
    page_ = 0;
    emit changed();
    if (tab == kPackagesTab) {
        // The cancelled search returns at its ticket test without clearing the loading flags, so
        // they are cleared here; otherwise the view would go on showing a load.
        search_.cancel();
        isLoading_ = isLoadingMore_ = false;
        (void)searchServicePackages();
    } else {
        (void)searchServices(searchText_);
    }
}

QCoro::Task<void> SelectServiceProvider::searchServicePackages() {
    const LoadSlot::Ticket ticket = packagesSlot_.begin();
    BaseFilter filter;
    const std::optional<std::string> practitioner =
        settings_.loggedPractitionerId ? settings_.loggedPractitionerId() : std::nullopt;
    // Without a logged practitioner the condition is still sent, with a null value.
    filter.filter.push_back({BaseFilterMapRequest("practitionerId", "EQ", practitioner ? Json(*practitioner) : Json())});
    filter.filter.push_back({BaseFilterMapRequest("visibleToAll", "EQ", Json(true))});
    filter.setRange(100, 0);
    std::vector<PractitionerPackageService> found =
        co_await PractitionerRepoImpl::instance().searchPractitionerPackageService(filter);
    // An empty answer keeps the packages already shown.
    if (!ticket || found.empty()) co_return;
    packages_ = std::move(found);
    emit changed();
}

QCoro::Task<void> SelectServiceProvider::getEmdHicsExams() {
    if (!settings_.emd) co_return;
    const std::string marker = Env::value("HICS_EXAM_SERVER_MARKER");
    // The empty marker has to be tested by itself, because find() with an empty text matches at
    // position 0 and would let every server through.
    if (marker.empty() || Env::value("BASE_URL").find(marker) == std::string::npos) co_return;
    // No LoadSlot is used here, so a QPointer tells after the wait whether the provider still
    // exists.
    const QPointer<SelectServiceProvider> self(this);
    const auto reply = co_await EmdRepoImpl::instance().getHicsExam();
    if (!self || !reply.isSuccess || !reply.result) co_return;
    // A later exam with the same code replaces the earlier one, and exams without a code share the
    // empty key.
    for (const EmdHicsExam& exam : reply.result->data) emdHicsExams_[exam.examCode.value_or("")] = exam;
    emit changed();
}

// Null when no exam with that code was loaded. The pointer leads into the map, so it belongs to
// the provider and must not outlive it.
const EmdHicsExam* SelectServiceProvider::getEmdHicsExam(const std::string& code) const {
    const auto it = emdHicsExams_.find(code);
    return it == emdHicsExams_.end() ? nullptr : &it->second;
}

// ---- cart ----

std::vector<LcAddedService>* SelectServiceProvider::group(const std::string& key) {
    // Groups sit in a vector to keep the order in which they were first used, hence the linear
    // search. The returned pointer goes stale when a group is added to or cleared from groups_, so
    // use it at once.
    for (auto& [k, entries] : groups_)
        if (k == key) return &entries;
    return nullptr;
}

// A service without an id does not count as added, so it can be put in the cart more than once.
bool SelectServiceProvider::isAdded(const std::optional<std::string>& serviceId) const {
    return serviceId && addedServiceIds_.count(*serviceId) > 0;
}

bool SelectServiceProvider::addToGroup(const std::string& key, LcAddedService entry) {
    // Copied first, because the entry is moved into its group before the id is recorded.
    const std::optional<std::string> id = entry.service->id;
    if (isAdded(id)) {
        Notifier::info(QStringLiteral("Service already added"));
        return false;
    }
    std::vector<LcAddedService>* entries = group(key);
    if (!entries) entries = &groups_.emplace_back(key, std::vector<LcAddedService>()).second;
    entries->push_back(std::move(entry));
    if (id) addedServiceIds_.insert(*id);
    return true;
}

// Copies the entries group by group in the order the groups were created. saveBody() builds its
// lines in this order.
std::vector<LcAddedService> SelectServiceProvider::allServices() const {
    std::vector<LcAddedService> out;
    for (const auto& [key, entries] : groups_) out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

void SelectServiceProvider::returnServices() const {
    if (settings_.onChanged) settings_.onChanged(allServices());
}

// The owner and the view are told even when the service was refused as a duplicate.
void SelectServiceProvider::addService(LcAddedService entry) {
    const std::string key = groupKey(*entry.service);
    addToGroup(key, std::move(entry));
    returnServices();
    emit changed();
}

// Goes through addService(), so services already in the cart are skipped one by one and onChanged
// runs once for each service, not once for the package.
void SelectServiceProvider::addPackage(const PractitionerPackageService& package) {
    for (const Service& service : package.services) addService(LcAddedService(std::make_shared<const Service>(service)));
}

// The index counts within the group. The id is not compared with the entry at that index, so both
// must describe the same entry, or addedServiceIds_ and the group drift apart.
void SelectServiceProvider::removeService(int index, const std::string& groupKey,
                                          const std::optional<std::string>& serviceId) {
    std::vector<LcAddedService>* entries = group(groupKey);
    if (!entries || index < 0 || std::size_t(index) >= entries->size()) return;
    // A group whose last entry goes stays in groups_ with an empty list, so code that asks whether
    // a kind is present has to look at the size.
    entries->erase(entries->begin() + index);
    if (serviceId) addedServiceIds_.erase(*serviceId);
    // The primary line goes with its service.
    if (serviceId && mainServiceId_ == serviceId) mainServiceId_.reset();
    returnServices();
    emit changed();
}

// An entry without a price adds nothing: 3 of a service at 10 and 1 without a price total 30.
Money SelectServiceProvider::getTotal() const {
    Money total;
    for (const auto& [key, entries] : groups_)
        for (const LcAddedService& entry : entries) {
            const Money price = entry.service->price.value_or(Money());
            total += price.times(entry.quantity);
        }
    return total;
}

// Changes the first entry whose service equals the given one and stops there, which is why the
// arguments can be moved inside the loop. The body replaces the old one whole instead of being
// laid over it.
void SelectServiceProvider::updatePerformer(const LcAddedService& entry, Performer performer, FormValues body) {
    for (auto& [key, entries] : groups_)
        for (LcAddedService& e : entries)
            if (e.service == entry.service) {
                e.performer = std::move(performer);
                e.additionalBody = std::move(body);
                // The first service to get a performer becomes the primary line, unless one is
                // already chosen.
                if (!mainServiceId_) mainServiceId_ = e.service->id;
                emit changed();
                return;
            }
}

void SelectServiceProvider::updateMainAppointmentServiceId(const std::optional<std::string>& id) {
    mainServiceId_ = id;
    emit changed();
}

// This matters when settings_.isOrder is set: save() then registers a visit instead of adding
// order lines. No value counts as false.
void SelectServiceProvider::togglePaySeparate(std::optional<bool> value) {
    paySeparate_ = value.value_or(false);
    emit changed();
}

// Only "scheduledDate" changes in each body, and entries without a body get one.
void SelectServiceProvider::onChangeAllScheduledDate(const DateTime& date) {
    for (auto& [key, entries] : groups_)
        for (LcAddedService& e : entries) e.additionalBody = HIS_LOCAL::laidOver(e.additionalBody, {{"scheduledDate", date}});
    scheduledDate_ = date;
    emit changed();
}

// True when there are no laboratory entries. One entry without a body, without "urgent" or with
// any value but true makes it false.
bool SelectServiceProvider::labAllAsap() const {
    for (const auto& [key, entries] : groups_) {
        if (key != HIS_LOCAL::kLaboratory) continue;
        for (const LcAddedService& e : entries) {
            const FormValue* urgent = e.additionalBody ? e.additionalBody->find("urgent") : nullptr;
            if (!urgent || urgent->json() != Json(true)) return false;
        }
    }
    return true;
}

void SelectServiceProvider::labAllAsapChange(std::optional<bool> value) {
    if (std::vector<LcAddedService>* lab = group(HIS_LOCAL::kLaboratory))
        for (LcAddedService& e : *lab)
            if (e.additionalBody) e.additionalBody->set("urgent", Json(value.value_or(false)));
    emit changed();
}

// The index counts within the laboratory group, not the whole cart; one out of range is ignored
// without a signal.
void SelectServiceProvider::onChangeLabPriority(int index, bool urgent) {
    std::vector<LcAddedService>* lab = group(HIS_LOCAL::kLaboratory);
    if (!lab || index < 0 || std::size_t(index) >= lab->size()) return;
    (*lab)[index].additionalBody = HIS_LOCAL::laidOver((*lab)[index].additionalBody, {{"urgent", Json(urgent)}});
    emit changed();
}

void SelectServiceProvider::onChangeLabAdditional(int index, const FormValues& values) {
    std::vector<LcAddedService>* lab = group(HIS_LOCAL::kLaboratory);
    if (!lab || index < 0 || std::size_t(index) >= lab->size()) return;
    (*lab)[index].additionalBody = HIS_LOCAL::laidOver((*lab)[index].additionalBody, values);
    emit changed();
}

void SelectServiceProvider::onChangeRadiologyAdditional(int index, const FormValues& values) {
    std::vector<LcAddedService>* radiology = group(HIS_LOCAL::kRadiology);
    if (!radiology || index < 0 || std::size_t(index) >= radiology->size()) return;
    (*radiology)[index].additionalBody = HIS_LOCAL::laidOver((*radiology)[index].additionalBody, values);
    emit changed();
}

void SelectServiceProvider::onChangedQuantity(int index, int quantity) {
    std::vector<LcAddedService>* products = group(kProductGroup);
    if (!products || index < 0 || std::size_t(index) >= products->size()) return;
    (*products)[index].quantity = quantity;
    emit changed();
}

// ---- saving ----

OrderDetailComplete SelectServiceProvider::line(const LcAddedService& entry) const {
    const Service& service = *entry.service;
    const FormValues body = entry.additionalBody.value_or(FormValues());
    OrderDetailComplete out;
    out.serviceId = service.id;
    out.specialityId = HIS_LOCAL::textOf(body.find("specialityId"));
    // A speciality in the entry's own body comes before the one in the settings.
    if (!out.specialityId) out.specialityId = settings_.specialityId;
    out.quantity = entry.quantity;
    // The performer's type decides which of the three ids is filled; the other two are left unset
    // for the blanking at the end.
    if (entry.performer) {
        const std::optional<std::string> id = performerId(*entry.performer);
        if (std::holds_alternative<Practitioner>(*entry.performer)) out.practitionerId = id;
        else if (std::holds_alternative<Equipment>(*entry.performer)) out.equipmentId = id;
        else out.locationId = id;
    }
    const FormValue* byEmd = body.find("byEmd");
    out.emd = byEmd && byEmd->json().is_boolean() ? byEmd->json().get<bool>() : false;
    // The id is tested first because two empty optionals compare equal: without it, a service with
    // no id would become primary while no main service is chosen.
    out.primary = service.id && service.id == mainServiceId_;
    out.basedOnId = visitId_;
    out.fromBaseType = settings_.fromBaseType;
    // The nested records the booking map brings stay out of the line.
    for (const auto& [key, value] : body.entries())
        if (key != "practitioner" && key != "speciality" && key != "service") out.extraFields.set(key, value);
    // Set after the copy above, so the service's code replaces one from the body, and null does so
    // when the service has none.
    out.extraFields.set("examCode", service.examCode ? Json(*service.examCode) : Json());
    // The line's own keys win, an empty one too (a room leaves "practitionerId" empty).
    const std::pair<const char*, bool> own[] = {
        {"serviceId", bool(out.serviceId)},     {"specialityId", bool(out.specialityId)},
        {"practitionerId", bool(out.practitionerId)}, {"locationId", bool(out.locationId)},
        {"basedOnId", bool(out.basedOnId)},     {"episodeId", bool(out.episodeId)},
        {"fromBaseType", bool(out.fromBaseType)}, {"equipmentId", bool(out.equipmentId)}};
    // With a Location as performer, a "practitionerId" of "p1" left in the body is turned into
    // null here, so the old doctor does not travel with the room. Keys the body lacks are not
    // added.
    for (const auto& [key, set] : own)
        if (!set && out.extraFields.find(key)) out.extraFields.set(key, Json());
    return out;
}

std::pair<std::optional<CreateBodyMultipleOrder>, QString> SelectServiceProvider::saveBody() const {
    const std::string patientId = settings_.getPatientId ? settings_.getPatientId() : std::string();
    const auto productGroup = std::find_if(groups_.begin(), groups_.end(),
                                           [](const auto& g) { return g.first == kProductGroup; });
    // Counts entries instead of testing for the group, since an emptied product group stays in the
    // list.
    const std::size_t products = productGroup == groups_.end() ? 0 : productGroup->second.size();
    if (visitId_ && products > 0) return {std::nullopt, QStringLiteral("Product_cannot_be_added_to_existing_visit")};
    if (patientId.empty()) return {std::nullopt, QStringLiteral("Please_select_a_patient")};
    std::vector<OrderDetailComplete> lines;
    for (const LcAddedService& entry : allServices()) lines.push_back(line(entry));
    // Products must be alone in the order: 2 products and 1 service give 2 against 3 lines and are
    // refused, while 2 products alone give 2 against 2 and pass.
    if (products > 0 && products != lines.size())
        return {std::nullopt, QStringLiteral("Product_with_service_cannot_be_added_together")};
    CreateBodyMultipleOrder body(std::move(lines), patientId);
    body.specialityId = settings_.specialityId;
    body.parentId = settings_.parentId;
    body.visitId = visitId_;
    return {std::move(body), QString()};
}

QCoro::Task<void> SelectServiceProvider::save() {
    // One save at a time: a second press must not register the visit twice.
    if (saving_) co_return;
    std::pair<std::optional<CreateBodyMultipleOrder>, QString> checked = saveBody();
    // The refusal comes before saving_ is set, so there is nothing to undo.
    if (!checked.first) {
        const QString refusal = checked.second;
        co_await Ports::popup().error(refusal);
        co_return;
    }
    // The pointer stays valid across the waits because checked lives in this coroutine's frame.
    const CreateBodyMultipleOrder* body = &*checked.first;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    saving_ = true;
    isLoading_ = true;
    emit changed();
    // Order lines are added only for an order that is not paid separately; every other save
    // registers a visit.
    const bool registers = !settings_.isOrder || paySeparate_;
    if (!registers) {
        const auto reply = co_await PaymentOrderRepo().orderDetailMany(*body);
        if (!ticket) co_return;
        if (!reply.isSuccess) {
            std::optional<std::string> message = reply.ownMessage();
            co_await onError(std::move(message), QStringList());
            co_return;
        }
    }
    std::string savedVisit = visitId_.value_or("");
    const Json sent = body->toJson();
    // A visit kept after a timeout is reused only if the body is the same as the one sent then. A
    // changed quantity makes them differ, and a new visit is registered.
    const bool keptVisit = registers && keptVisit_ && keptVisit_->second == sent;
    if (registers && !keptVisit) {
        keptVisit_.reset();
        const auto reply = co_await VisitRepoImpl::instance().complete(*body);
        if (!ticket) co_return;
        const std::optional<std::string> id = registeredVisitId(reply.body);
        // A successful reply without a visit id also counts as a failure, because there would be
        // nothing to poll for. It carries no message of its own, so onError() shows "Error".
        if (!reply.isSuccess || !id) {
            QStringList messages;
            for (const std::string& m : reply.validations()) messages << QString::fromStdString(m);
            std::optional<std::string> message;
            if (!reply.isSuccess) message = reply.ownMessage();
            co_await onError(std::move(message), std::move(messages));
            co_return;
        }
        savedVisit = *id;
    } else if (keptVisit) {
        savedVisit = keptVisit_->first;
    }
    if (!keptVisit) Notifier::success(translate("Successfully"));
    pollTriesLeft_ = settings_.maxAnswers;
    returnServices();
    // An order is finished here without polling. The cart and the flags are reset before onSave
    // runs, so the callback sees the provider ready for the next order.
    if (settings_.isOrder) {
        groups_.clear();
        addedServiceIds_.clear();
        resetVisit();
        isLoading_ = false;
        emit changed();
        if (settings_.onSave) settings_.onSave(savedVisit, {});
        co_return;
    }
    emit changed();
    // saving_ stays set during the polling, so further presses of save are ignored until poll()
    // ends it.
    co_await poll(savedVisit, sent, ticket);
}

QCoro::Task<void> SelectServiceProvider::poll(std::string visitId, Json sent, LoadSlot::Ticket ticket) {
    // Polling stops both on success and when the tries run out, so this flag tells the two apart.
    // It lives in this frame, which is still there while the check writes to it.
    bool booked = false;
    co_await QCoro::sleepFor(settings_.pollInterval);
    if (!ticket) co_return;
    LoadSlot::PollCheck check = [this, visitId, &booked](const LoadSlot::Ticket& t) -> QCoro::Task<bool> {
        // Captures belong to the closure and t to the caller, so what is needed after the wait is
        // copied into this coroutine's own frame. The ticket copy is tested before any member is
        // touched.
        const LoadSlot::Ticket mine = t;
        const std::string id = visitId;
        bool* done = &booked;
        if (pollTriesLeft_ < 1) co_return true;
        const std::optional<bool> answer = co_await VisitRepoImpl::instance().checkAllBooked(id);
        if (!mine) co_return true;
        if (answer == std::optional<bool>(true)) {
            *done = true;
            co_return true;
        }
        // A "not yet" and a missing answer cost one try alike. With maxAnswers at 30, the 30th
        // such answer brings the counter to 0 and returns true, which ends the polling with booked
        // still false.
        --pollTriesLeft_;
        co_return pollTriesLeft_ < 1;
    };
    const LoadSlot::PollEnd end = co_await saveSlot_.poll(settings_.pollInterval, std::move(check));
    // The provider may be gone or a newer save may own the state, so no member is touched.
    if (end == LoadSlot::PollEnd::holderGone || end == LoadSlot::PollEnd::overtaken) co_return;
    if (!booked) {
        // Saving the same cart again asks about this visit instead of registering another.
        keptVisit_ = std::make_pair(visitId, std::move(sent));
        // The cart itself is left as it was; releasing saving_ here lets the user press save
        // again.
        resetVisit();
        pollTriesLeft_ = settings_.maxAnswers;
        isLoading_ = false;
        emit changed();
        Notifier::error(QStringLiteral("Error: Timeout"));
        co_return;
    }
    keptVisit_.reset();
    resetVisit();
    pollTriesLeft_ = settings_.maxAnswers;
    // The callback may delete this provider, so it is copied out of settings_ first, and the
    // QPointer is tested before clearAll() runs on the object.
    const auto onSave = settings_.onSave;
    const QPointer<SelectServiceProvider> self(this);
    if (onSave) onSave(visitId, {});
    if (self) clearAll();
}

// Also releases saving_. A path that ends a save must come through here or onError(), or save()
// will ignore every later press.
void SelectServiceProvider::resetVisit() {
    visitId_ = settings_.visitId;
    saving_ = false;
}

QCoro::Task<void> SelectServiceProvider::onError(std::optional<std::string> message, QStringList messages) {
    // State is restored before the popup is awaited, so nothing of the object is needed after it
    // closes.
    saving_ = false;
    pollTriesLeft_ = settings_.maxAnswers;
    isLoading_ = false;
    emit changed();
    const QString text = message && !message->empty() ? QString::fromStdString(*message) : QStringLiteral("Error");
    co_await Ports::popup().warning(text, messages);
}

void SelectServiceProvider::clearAll() {
    groups_.clear();
    addedServiceIds_.clear();
    mainServiceId_.reset();
    services_.clear();
    page_ = 0;
    totalCount_ = 0;
    isLoading_ = false;
    isLoadingMore_ = false;
    // Cancelled so that a running search cannot refill the list just emptied. The empty text set
    // next starts the timer, which loads the first page afresh.
    search_.cancel();
    setSearchText(QString());
    emit changed();
}

} // namespace his

#include "moc_select_service_provider.cpp"
