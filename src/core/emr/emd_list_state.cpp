/*
 * Runs the certificate button and the dialog that creates or updates a certificate. The button
 * searches by visit and keeps the first hit with its status. The dialog fills its values in
 * init(), loads the patient's organizations, and lets the setters change the values, with notify()
 * after each. save() checks organization, doctor and cause before it builds a body; save() and
 * update() share one send slot and end in closeWith(), which either emits finished() or shows the
 * error. The kind of a stored certificate is worked out from its reason name, so the labels here
 * are data as well as captions.
 */
#include "core/emr/emd_list_state.h"

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Days since 1970-01-01 of a civil date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Division rounds toward zero, so negative years are shifted first: -1 must land in era -1,
    // not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, and 29 February gives (153*11+2)/5 + 28 = 337
    // + 28 = 365.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day within it
    // 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The local calendar day of a date-time, counted from the epoch's.
std::int64_t localDayNumber(const DateTime& t) {
    // Converted before the date is read, because a late UTC evening may already be the next day
    // locally.
    const DateTime local = t.toLocal();
    return daysFromCivil(local.year(), local.month(), local.day());
}

// A certificate's date: the local day at midnight.
std::optional<DateTime> wholeDay(const std::optional<DateTime>& t) {
    if (!t) return std::nullopt;
    // The order matters: taking the start of day before converting could give the midnight of
    // another day.
    return t->toLocal().startOfDay();
}

// Empty text counts as absent, so an empty confirming doctor id does not make a certificate
// confirmed.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

std::optional<std::string> stdText(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return value->toStdString();
}

// The label of the item with that value, nothing when none has it.
std::optional<std::string> labelOf(const std::vector<DropdownItem>& items, const std::optional<std::string>& value) {
    // Values repeat between the lists: "2" is one cause among the disability types and another
    // among the pregnancy types. The caller must pass the list of the chosen kind.
    if (!value) return std::nullopt;
    for (const auto& item : items)
        if (item.value && item.value->toStdString() == *value) return item.label.toStdString();
    return std::nullopt;
}

// The items with their labels translated, the values kept.
std::vector<DropdownItem> translated(std::vector<DropdownItem> items) {
    for (auto& item : items) item.label = translate(item.label);
    return items;
}

bool isPregnancyReason(const std::optional<std::string>& reasonName) {
    // These names must stay equal to the labels in pregnancyTypes(). createBody() sends the label
    // as the reason name, and init() recognizes the kind by it.
    return reasonName && (*reasonName == "Жирэмсний" || *reasonName == "Амаржсаны");
}

std::optional<std::string> isoOf(const std::optional<DateTime>& date) {
    if (!date) return std::nullopt;
    return date->toIsoString();
}

// An empty name falls back just like a missing one; when the fallback is missing too, the result
// is "".
std::string lastNameOf(const Patient& p) { return filled(p.lastName) ? *p.lastName : p.firstLastName.value_or(""); }
std::string firstNameOf(const Patient& p) { return filled(p.firstName) ? *p.firstName : p.firstFirstName.value_or(""); }

} // namespace HIS_LOCAL
} // namespace

EmdListStatus emdListStatus(const std::optional<EmdList>& list) {
    if (!list) return EmdListStatus::Unknown;
    // Tested first, so a sent certificate that also has a confirming doctor reads as sent, not
    // confirmed.
    if (list->sent) return EmdListStatus::Sent;
    if (HIS_LOCAL::filled(list->confirmDoctorId)) return EmdListStatus::Confirmed;
    return EmdListStatus::Draft;
}

QString emdListStatusLabel(const std::string& status) {
    // No certificate, draft, confirmed, sent.
    constexpr const char* kCaptionTextKeys[] = {"Лист үүсгэх", "Лист үүссэн", "Лист баталгаажсан", "Лист илгээгдсэн"};
    // Empty status means there is no certificate yet and gets the caption for creating one. It is
    // handled before the conversion because an unknown status gives no caption at all.
    if (status.empty()) return QString::fromUtf8(kCaptionTextKeys[0]);
    switch (fromWire<EmdListStatus>(status)) {
    case EmdListStatus::Draft: return QString::fromUtf8(kCaptionTextKeys[1]);
    case EmdListStatus::Confirmed: return QString::fromUtf8(kCaptionTextKeys[2]);
    case EmdListStatus::Sent: return QString::fromUtf8(kCaptionTextKeys[3]);
    case EmdListStatus::Unknown: break;
    }
    return {};
}

std::optional<Argb> emdListStatusColor(const std::string& status) {
    switch (fromWire<EmdListStatus>(status)) {
    case EmdListStatus::Confirmed: return material::kGreen;
    case EmdListStatus::Sent: return material::kBlue;
    case EmdListStatus::Draft:
    case EmdListStatus::Unknown: break;
    }
    // Drafts and unknown statuses have no colour of their own; the caller chooses what to show.
    return std::nullopt;
}

// Both ends count: the 1st to the 3rd is 3 days, and a single day is 1. Nothing is clamped, so an
// end before the start gives zero or less, such as -1 for the 3rd to the 1st.
std::optional<std::int64_t> inclusiveDayCount(const std::optional<DateTime>& start, const std::optional<DateTime>& end) {
    if (!start || !end) return std::nullopt;
    // Calendar days: the times of day do not count.
    return HIS_LOCAL::localDayNumber(*end) - HIS_LOCAL::localDayNumber(*start) + 1;
}

const std::vector<DropdownItem>& emdListKinds() {
    // The values are the exact strings that cause() compares with and init() assigns; a change
    // here must be made there too.
    static const std::vector<DropdownItem> items{{QStringLiteral("Хөдөлмөрийн чадвар алдсан"), QStringLiteral("DISABILITY")},
                                                 {QStringLiteral("Жирэмсэн амаржсан"), QStringLiteral("PREGNANT")}};
    return items;
}

const std::vector<DropdownItem>& disabilityTypes() {
    // createBody() sends the chosen value as the reason id and this untranslated label as the
    // reason name. Translation happens only in causeTypes(), for display.
    static const std::vector<DropdownItem> items{{QStringLiteral("Ердийн өвчин"), QStringLiteral("1")},
                                                 {QStringLiteral("Ахуйн осол"), QStringLiteral("2")},
                                                 {QStringLiteral("Мэргэжилээс шалтгаалах өвчин"), QStringLiteral("3")},
                                                 {QStringLiteral("Үйлдвэрийн осол"), QStringLiteral("4")}};
    return items;
}

const std::vector<DropdownItem>& pregnancyTypes() {
    // The labels double as stored reason names, which isPregnancyReason() looks for when a
    // certificate is reopened.
    static const std::vector<DropdownItem> items{{QStringLiteral("Амаржсаны"), QStringLiteral("2")},
                                                 {QStringLiteral("Жирэмсний"), QStringLiteral("1")}};
    return items;
}

// --- the button ---

EmdListButtonState::EmdListButtonState(std::string visitId, std::optional<Admission> admission, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), admission_(std::move(admission)) {}

QCoro::Task<void> EmdListButtonState::getEmdList() {
    const LoadSlot::Ticket ticket = search_.begin();
    BaseFilter filter;
    filter.setFilterAnd("visitId", "EQ", visitId_);
    filter.setRange(100, 0);
    const auto reply = co_await EmdRepoImpl::instance().searchEmdList(filter);
    if (!ticket) co_return;
    // A failed or empty search leaves the earlier status and list in place and emits nothing. Of
    // several certificates, the first in the reply is used.
    if (reply.isSuccess && reply.result && !reply.result->data.empty()) setList(reply.result->data.front());
}

void EmdListButtonState::setList(EmdList list) {
    // The status must be taken before the list is moved away on the next line.
    status_ = toWireString(emdListStatus(list));
    emdList_ = std::move(list);
    emit changed();
}

// --- the dialog ---

EmdListDialogState::EmdListDialogState(EmdListDialogInputs inputs, EmdListDialogOptions options, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), options_(std::move(options)) {
    // The values are filled before the organization request begins, so the form has content while
    // that reply is pending. The returned task is dropped and the request runs on by itself.
    init();
    getOrgList();
}

EmdRepo& EmdListDialogState::repo() const {
    // A repository given in the options takes precedence over the shared instance, for reads as
    // well as sends.
    return options_.repo ? *options_.repo : static_cast<EmdRepo&>(EmdRepoImpl::instance());
}

std::shared_ptr<const Practitioner> EmdListDialogState::practitioner() const {
    // A supplied function is final: when it returns null, the app's own practitioner is not
    // consulted. Callers must handle null, as save() and init() do.
    if (options_.loggedPractitioner) return options_.loggedPractitioner();
    AppProviders* providers = AppProviders::current();
    return providers ? providers->app().loggedPractitioner() : nullptr;
}

QString EmdListDialogState::title() const { return translate(isNew() ? "Лист үүсгэх" : "Лист засварлах"); }

std::vector<DropdownItem> EmdListDialogState::maternityTypes() const { return HIS_LOCAL::translated(pregnancyTypes()); }

std::vector<DropdownItem> EmdListDialogState::causeTypes() const { return HIS_LOCAL::translated(disabilityTypes()); }

bool EmdListDialogState::canUpdate() const {
    if (isNew()) return false;
    // An existing certificate can be updated until both doctors are filled in: with a general
    // doctor but no confirming one this is true, with both it is false.
    return !HIS_LOCAL::filled(inputs_.emdList->generalDoctorId) || !HIS_LOCAL::filled(inputs_.emdList->confirmDoctorId);
}

QString EmdListDialogState::dayCountText() const {
    const auto days = inclusiveDayCount(values_.startDate, values_.endDate);
    // Empty text when either date is missing, rather than a misleading 0.
    return days ? QString::number(*days) : QString();
}

void EmdListDialogState::init() {
    // Only the form values are reset; the loaded organizations and the selected one stay.
    values_ = {};
    if (!inputs_.emdList) {
        // The end date is suggested from the discharge, cut to its local day. Without an admission
        // or a discharge date it stays empty.
        if (inputs_.admission) values_.endDate = HIS_LOCAL::wholeDay(inputs_.admission->dischargeDate);
        if (const auto doctor = practitioner()) {
            values_.generalDoctorId = doctor->id;
            values_.generalDoctorName = doctor->fullName();
        }
        values_.startDate = Clock::today();
    } else {
        const EmdList& list = *inputs_.emdList;
        // The kind is derived from the reason name; any other name, or none, makes it a
        // disability.
        values_.listType = HIS_LOCAL::isPregnancyReason(list.reasonName) ? "PREGNANT" : "DISABILITY";
        values_.reasonId = list.reasonId;
        // The one stored reason id goes into both cause fields, and cause() reads only the field
        // of the current kind. With id "1" and kind DISABILITY, the pregnancy field also holds "1"
        // but has no effect until the kind is switched.
        values_.disabilityType = list.reasonId;
        values_.pregnancyType = list.reasonId;
        values_.icdCode = list.icdCode;
        values_.generalDoctorId = list.generalDoctorId;
        values_.generalDoctorName = list.generalDoctorName;
        values_.confirmDoctorId = list.confirmDoctorId;
        values_.confirmDoctorName = list.confirmDoctorName;
        // createBody() sends the start date as the created date as well, so the created date is
        // read back as the start.
        values_.startDate = list.createdDate;
        values_.endDate = list.endDate;
    }
    notify();
}

QCoro::Task<void> EmdListDialogState::getOrgList() {
    const LoadSlot::Ticket ticket = orgSlot_.begin();
    // A patient without a national id is looked up with empty text.
    auto organizations = co_await repo().getOrgList(inputs_.patient.nationalityId.value_or(""));
    if (!ticket) co_return;
    if (organizations.empty()) {
        // The busy sign ends: the dialog has nothing more to wait for.
        loading_ = false;
        notify();
        Ports::popup().info("No_organization_found");
        co_return;
    }
    // List, selected copy, index and busy flag are all set before notify(), so listeners see them
    // in agreement. The first organization is preselected.
    organizations_ = std::move(organizations);
    selectedOrganization_ = organizations_.front();
    selectedIndex_ = 0;
    loading_ = false;
    notify();
}

void EmdListDialogState::setListType(const std::optional<QString>& value) {
    // The causes already picked for either kind are kept, so switching back restores the earlier
    // choice.
    values_.listType = HIS_LOCAL::stdText(value);
    notify();
}

void EmdListDialogState::setDisabilityType(const std::optional<QString>& value) {
    values_.disabilityType = HIS_LOCAL::stdText(value);
    notify();
}

void EmdListDialogState::setPregnancyType(const std::optional<QString>& value) {
    values_.pregnancyType = HIS_LOCAL::stdText(value);
    notify();
}

bool EmdListDialogState::setStartDate(const std::optional<DateTime>& date) {
    const std::optional<DateTime> day = HIS_LOCAL::wholeDay(date);
    // Days are compared, not times, and equality is allowed: with an end on the 10th, a start on
    // the 10th is accepted and one on the 11th refused. A missing date on either side skips the
    // check.
    if (day && values_.endDate && HIS_LOCAL::localDayNumber(*day) > HIS_LOCAL::localDayNumber(*values_.endDate)) {
        Notifier::error(translate("Start_date_must_be_before_end_date"));
        // Notifies on refusal too, so that a field showing the rejected date can return to the
        // kept one.
        notify();
        return false;
    }
    values_.startDate = day;
    notify();
    return true;
}

bool EmdListDialogState::setEndDate(const std::optional<DateTime>& date) {
    const std::optional<DateTime> day = HIS_LOCAL::wholeDay(date);
    // Mirrors setStartDate(): the same day passes, an earlier one is refused and the old end date
    // stays. Passing none clears the date.
    if (day && values_.startDate && HIS_LOCAL::localDayNumber(*day) < HIS_LOCAL::localDayNumber(*values_.startDate)) {
        Notifier::error(translate("End_date_must_be_after_start_date"));
        notify();
        return false;
    }
    values_.endDate = day;
    notify();
    return true;
}

void EmdListDialogState::selectOrganization(std::optional<std::size_t> index) {
    // No index, or one past the end, clears the selection, after which save() asks for an
    // organization. The copy and the index always change together.
    if (index && *index < organizations_.size()) {
        selectedOrganization_ = organizations_[*index];
        selectedIndex_ = index;
    } else {
        selectedOrganization_.reset();
        selectedIndex_.reset();
    }
    notify();
}

// The cause of the chosen kind: its value and label. `complete` is false when a kind is chosen
// but none of its causes.
EmdListDialogState::Cause EmdListDialogState::cause() const {
    Cause c;
    if (values_.listType == "DISABILITY") {
        c.id = values_.disabilityType;
        c.name = HIS_LOCAL::labelOf(disabilityTypes(), c.id);
    } else if (values_.listType == "PREGNANT") {
        c.id = values_.pregnancyType;
        c.name = HIS_LOCAL::labelOf(pregnancyTypes(), c.id);
    }
    // With no kind chosen the cause counts as complete and both id and name are sent empty. A
    // value not found in its kind's list has no label and is incomplete, just like a missing one.
    c.complete = !values_.listType || c.name.has_value();
    return c;
}

CreateBodyEmdList EmdListDialogState::createBody(const Practitioner& doctor) const {
    const Patient& patient = inputs_.patient;
    // Dereferenced without a test: save() must have made sure that an organization is selected.
    const EmdOrgItem& org = *selectedOrganization_;
    const Cause c = cause();
    const auto start = HIS_LOCAL::isoOf(values_.startDate);
    // The designated initializers must follow the order in which the fields are declared. The
    // general doctor is the practitioner passed in, not the one held in the form values.
    return CreateBodyEmdList({.address = patient.getAddress(),
                              .admissionId = inputs_.admission ? inputs_.admission->id : std::nullopt,
                              .aimagCode = org.province,
                              .aimagId = org.provinceId,
                              .createdDate = start,
                              .endDate = HIS_LOCAL::isoOf(values_.endDate),
                              .firstName = HIS_LOCAL::firstNameOf(patient),
                              .generalDoctorId = doctor.id,
                              .generalDoctorName = doctor.fullName(),
                              .icdCode = inputs_.icdCode,
                              .lastName = HIS_LOCAL::lastNameOf(patient),
                              .orgName = org.orgName,
                              .patientId = patient.id,
                              .phone = patient.phone,
                              .reasonId = c.id,
                              .reasonName = c.name,
                              .regId = patient.nationalityId,
                              .startDate = start,
                              .treatedDays = inclusiveDayCount(values_.startDate, values_.endDate),
                              .visitId = inputs_.visitId});
}

CreateBodyEmdList EmdListDialogState::updateBody() const {
    // An update carries only the two doctors; dates, cause and organization are not part of it.
    return CreateBodyEmdList({.confirmDoctorId = values_.confirmDoctorId,
                              .confirmDoctorName = values_.confirmDoctorName,
                              .generalDoctorId = values_.generalDoctorId,
                              .generalDoctorName = values_.generalDoctorName});
}

QCoro::Task<void> EmdListDialogState::save() {
    // All three checks come before the slot is taken, so a refused save does not disturb a request
    // already under way.
    if (!selectedOrganization_) {
        Ports::popup().info("Please_select_organization");
        co_return;
    }
    // The shared pointer lives in the coroutine's frame and keeps the practitioner alive across
    // the awaits below.
    const auto doctor = practitioner();
    if (!doctor) {
        co_await Ports::popup().error("Practitioner_not_found");
        co_return;
    }
    if (!cause().complete) {
        // A kind without its cause would reach the insurance service without a reason.
        Ports::popup().info("Please_choose_list_cause");
        co_return;
    }
    // The same slot serves update(), so the two kinds of send are tracked together. Without a
    // valid ticket the reply is dropped and no message appears.
    const LoadSlot::Ticket ticket = sendSlot_.begin();
    auto reply = co_await repo().createEmdList(createBody(*doctor));
    if (ticket) co_await closeWith(std::move(reply));
}

QCoro::Task<void> EmdListDialogState::update() {
    if (isNew()) co_return;
    const LoadSlot::Ticket ticket = sendSlot_.begin();
    // A certificate without an id is sent with empty text in its place.
    auto reply = co_await repo().updateEmdList(inputs_.emdList->id.value_or(""), updateBody());
    if (ticket) co_await closeWith(std::move(reply));
}

// The reply is taken by value because it must outlive the suspension while the error popup is
// open.
QCoro::Task<void> EmdListDialogState::closeWith(ResponseHelper<EmdList> reply) {
    // A success without a certificate is treated as an error, since finished() has to carry one.
    if (reply.isSuccess && reply.result) {
        Notifier::success(translate("Successfully"));
        // Emitted last, with no member used afterwards, because a listener may close the dialog in
        // response.
        emit finished(*reply.result);
        co_return;
    }
    const QString message = replyMessageOr(reply, QStringLiteral("Error"));
    co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_emd_list_state.cpp"
