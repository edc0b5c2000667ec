/*
 * Holds the choice of performer and booking for one service until save hands both to the onSave
 * callback. start sets the tabs and launches a search whose reply fills the dropdown; the user's
 * choices then pass through select, which ties the booking to the performer it was made for. A
 * slot or queue place has to be chosen after the performer, because changing the performer empties
 * the booking. Views follow the state through the changed signal.
 */
#include "core/reception/choose_practitioner_state.h"

#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/practitioner_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

template <class R> std::vector<DropdownItem> performerItemsOf(const std::vector<R>& records) {
    std::vector<DropdownItem> out;
    for (const R& r : records) {
        std::string label;
        // Only practitioners build their label with fullName; other records use their name, or an
        // empty label when it is missing.
        if constexpr (std::is_same_v<R, Practitioner>) label = r.fullName();
        else label = r.name.value_or("");
        // The item's value is the whole record as JSON text, so choosePerformer can rebuild the
        // record without another request. selectedValue writes the selection in the same form,
        // which lets the dropdown find the matching item.
        out.emplace_back(QString::fromStdString(label), QString::fromStdString(r.toJson().dump()));
    }
    return out;
}

std::vector<DropdownItem> specialityItemsOf(const std::vector<Specialty>& specialities) {
    std::vector<DropdownItem> out;
    for (const Specialty& s : specialities)
        out.emplace_back(QString::fromStdString(s.name.value_or("")),
                         s.id ? std::optional<QString>(QString::fromStdString(*s.id)) : std::nullopt);
    return out;
}

// The chosen record's keys after the kind's own first entry.
FormValues bookingOf(FormValues head, const Json& record, const char* idKey) {
    // The record's keys are laid over the head, so a record with its own "type" or "date" replaces
    // the head's entry. idKey is written last and therefore wins. A slot with id "7" ends up with
    // "appointmentSlotId" "7" beside its other keys; without an id that entry is null.
    const FormValues fields = FormValues::fromJson(record);
    for (const auto& [key, value] : fields.entries()) head.set(key, value);
    const auto id = record.find("id");
    head.set(idKey, id == record.end() ? Json() : *id);
    return head;
}

} // namespace HIS_LOCAL
} // namespace

ChoosePractitionerState::ChoosePractitionerState(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // An empty service stands in for null, because the other methods dereference the pointer
    // without a check.
    if (!options_.service) options_.service = std::make_shared<const Service>();
}

void ChoosePractitionerState::start() {
    // Equipment has no tabs and no preselected room; the first changed signal comes with the
    // search reply.
    if (options_.isEquipment) {
        tabIndex_ = 1;
        (void)searchEquipment();
        return;
    }
    tabs_ = {QStringLiteral("Location"), QStringLiteral("Doctor")};
    // The room tab opens first only when the service names a room; otherwise the doctor tab does.
    tabIndex_ = options_.service->locationId ? 0 : 1;
    selectServiceLocation();
    emit changed();
    (void)searchPractitioner();
}

void ChoosePractitionerState::selectServiceLocation() {
    const Service& service = *options_.service;
    if (!service.locationId) return;
    Location room = service.location.value_or(Location());
    // The location record can be absent or lack its id. The service's own locationId fills the
    // gap, since canSave refuses a performer without an id.
    if (!room.id) room.id = service.locationId;
    selected_ = std::move(room);
}

void ChoosePractitionerState::select(std::optional<Performer> performer) {
    // The kind is compared as well as the id, because a doctor and a device could carry equal ids.
    // Selecting nothing is never the same, so it also drops the booking.
    const bool same = selected_ && performer && performerId(*selected_) == performerId(*performer) &&
                      selected_->index() == performer->index();
    selected_ = std::move(performer);
    // Another performer's slot never goes out under this one.
    if (!same) booking_ = FormValues();
}

QCoro::Task<void> ChoosePractitionerState::searchPractitioner() {
    const LoadSlot::Ticket ticket = performers_.begin();
    BaseFilter filter;
    filter.setFilterAnd("id", "EQ", Json(options_.service->id.value_or("")), "services");
    filter.setRange(100, 0);
    const auto reply = co_await PractitionerRepoImpl::instance().searchPractitioner(filter);
    // The ticket is tested first after the wait, before any member is touched. On a stale ticket
    // or a failed reply the earlier list and selection stay as they were.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    performerItems_ = HIS_LOCAL::performerItemsOf(reply.result->data);
    // A single match needs no choice from the user and is selected at once.
    if (reply.result->data.size() == 1) select(reply.result->data.front());
    emit changed();
}

QCoro::Task<void> ChoosePractitionerState::searchEquipment() {
    const LoadSlot::Ticket ticket = performers_.begin();
    BaseFilter filter;
    filter.setRange(100, 0);
    const auto reply = co_await PmsApi::searchEquipment(filter);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    performerItems_ = HIS_LOCAL::performerItemsOf(reply.result->data);
    emit changed();
    if (reply.result->data.size() == 1) {
        const Equipment device = reply.result->data.front();
        select(device);
        emit changed();
        co_await getSpecialties(device.specialityIds);
    }
}

QCoro::Task<void> ChoosePractitionerState::getSpecialties(std::vector<std::string> ids) {
    // Specialities have a slot of their own, apart from the one the two performer searches share.
    const LoadSlot::Ticket ticket = specialities_.begin();
    BaseFilter filter;
    Json values = Json::array();
    for (const std::string& id : ids) values.push_back(id);
    filter.setFilterAnd("id", "EQ", values);
    filter.setRange(100, 0);
    const auto reply = co_await PmsApi::searchSpeciality(filter);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    specialityItems_ = HIS_LOCAL::specialityItemsOf(reply.result->data);
    if (!specialityItems_.empty() && specialityItems_.front().value)
        specialityId_ = specialityItems_.front().value->toStdString();
    emit changed();
}

void ChoosePractitionerState::chooseSpecialty(const std::optional<QString>& id) {
    specialityId_ = id ? std::optional<std::string>(id->toStdString()) : std::nullopt;
    emit changed();
}

std::optional<QString> ChoosePractitionerState::selectedValue() const {
    // A room is not among the dropdown's items, so it is shown as no value.
    if (!selected_ || std::holds_alternative<Location>(*selected_)) return std::nullopt;
    const Json json = std::visit([](const auto& p) { return p.toJson(); }, *selected_);
    return QString::fromStdString(json.dump());
}

void ChoosePractitionerState::choosePerformer(const std::optional<QString>& value) {
    if (!value) {
        select(std::nullopt);
        emit changed();
        return;
    }
    const JsonParsed parsed = parseJsonLimited(value->toStdString());
    // Unreadable text leaves the current choice untouched and sends no signal.
    if (!parsed.ok()) return;
    // Both conversions run before any member is changed, so a record that makes fromJson throw is
    // logged and the previous choice stays.
    try {
        if (options_.isEquipment) {
            const Equipment device = Equipment::fromJson(parsed.value);
            select(device);
            emit changed();
            (void)getSpecialties(device.specialityIds);
            return;
        }
        const Practitioner doctor = Practitioner::fromJson(parsed.value);
        // A doctor's record carries its specialities in full, while a device holds only their ids
        // and needs the request made by getSpecialties.
        specialityItems_ = HIS_LOCAL::specialityItemsOf(doctor.specialities);
        if (!specialityItems_.empty() && specialityItems_.front().value)
            specialityId_ = specialityItems_.front().value->toStdString();
        select(doctor);
    } catch (const std::exception& e) {
        diag::print(std::string("performer choice: ") + e.what());
        return;
    }
    emit changed();
}

void ChoosePractitionerState::onTabTab(int index) {
    // Switching tabs drops performer and booking; going back to tab 0 restores the service's room,
    // yet save stays refused until a new slot or queue place is chosen.
    select(std::nullopt);
    tabIndex_ = index;
    if (index == 0) selectServiceLocation();
    booking_ = FormValues();
    emit changed();
}

void ChoosePractitionerState::chooseSlot(const Json& slot) {
    // The whole booking is replaced, so keys of an earlier queue choice never mix with those of a
    // slot.
    booking_ = HIS_LOCAL::bookingOf(FormValues{{"type", "slot"}}, slot, "appointmentSlotId");
    emit changed();
}

void ChoosePractitionerState::chooseQueue(const DateTime& day, const Json& room) {
    booking_ = HIS_LOCAL::bookingOf(FormValues{{"type", "queue"}, {"date", day}}, room, "queueId");
    emit changed();
}

void ChoosePractitionerState::setByEmd(bool checked) {
    byEmdChecked_ = checked;
    emit changed();
}

void ChoosePractitionerState::setHasInsurance(bool insured) {
    hasInsurance_ = insured;
    emit changed();
}

bool ChoosePractitionerState::showEmdCheckBox() const {
    // An emd that is not set counts the same as false.
    return options_.service->emd == std::optional<bool>(true) && hasInsurance_;
}

bool ChoosePractitionerState::save() {
    // canSave guarantees both a selection and its id, which the dereferences below rely on.
    if (!canSave()) return false;
    // The ids are added to a copy, so booking_ keeps only what the slot or queue gave.
    FormValues out = booking_;
    const Json id(*performerId(*selected_));
    out.set(options_.isEquipment ? "equipmentId" : "practitionerId", id);
    out.set("specialityId", specialityId_ ? Json(*specialityId_) : Json());
    // The tick survives when insurance is taken away, but it is then sent as false.
    out.set("byEmd", Json(byEmdChecked_ && hasInsurance_));
    if (options_.onSave) options_.onSave(*selected_, out);
    return true;
}

} // namespace his

#include "moc_choose_practitioner_state.cpp"
