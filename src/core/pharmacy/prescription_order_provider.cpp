/*
 * Runs a prescription dialog's state from the first drug search to the sent body. Order lines are
 * loose form values, filled from a saved prescription, a picked drug or a template;
 * preparePrescriptionDrugs checks and converts them for both save and saveAsTemplate. Groups, the
 * pending group choice and the cache of decoded drugs all refer to a line by its position in
 * orderItems_, so adding or removing a line has to keep them in step. Each network call takes a
 * ticket from a slot before it waits and tests it afterwards, before touching members. changed()
 * tells the view to read the state again.
 */
#include "core/pharmacy/prescription_order_provider.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/app/workstation_helpers.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/odoo_filter.h"
#include "core/net/reply_message.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/pharmacy/prescription_dosing.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Group numbers run from 0 to 14. A group that has lost its lines still counts towards this limit,
// because removal empties a group without dropping it.
constexpr std::size_t kMaxGroups = 15;

// Turns a sell condition into the spelling the lines keep: "a-b" becomes "a_b". Every place that
// fills "drugPrescriptionType" from a drug goes through here, so the lines agree.
std::string sellType(const std::string& condition) {
    std::string out = condition;
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

std::optional<std::string> optText(const std::optional<QString>& text) {
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

// An absent text becomes an explicit JSON null, which present() and textForm treat like a missing
// key.
Json optJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }

// The text form of a value: texts as they are, anything else as JSON.
std::string textForm(const FormValue* v) {
    // Missing and null both give an empty text, which the sell type check relies on. Dates are
    // handled before json() is asked for. A text comes back without quotes, while the number 2
    // gives "2".
    if (!v || v->isNull()) return {};
    if (v->isDateTime()) return v->dateTime().toIsoString();
    const Json& j = v->json();
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// A date counts as filled, and so does an empty text; only a missing or null value does not.
bool present(const FormValue* v) { return v && (v->isDateTime() || !v->isNull()); }

// An ERP id as a whole number: whole JSON numbers and digit texts; nothing otherwise.
std::optional<std::int64_t> wholeId(const FormValue* v) {
    // Examples: 12, 12.0 and "12" all give 12, while 12.5, "-12", "12a" and an empty text give
    // nothing.
    if (!v || v->isDateTime()) return std::nullopt;
    const Json& j = v->json();
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // NaN fails the first test and infinity the second. The bound lies just under 2^53, up to
        // which a double holds each whole number exactly, so the cast neither overflows nor
        // rounds.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15) return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    if (j.is_string()) {
        const auto& t = j.get_ref<const std::string&>();
        if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return StringExtensions::extractFirstInt(t);
    }
    return std::nullopt;
}

// Writes two groups as "[[0, 2], [3]]", and a group without lines as "[]".
std::string groupsText(const std::vector<std::vector<int>>& groups) {
    std::string out = "[";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g) out += ", ";
        out += "[";
        for (std::size_t i = 0; i < groups[g].size(); ++i) out += (i ? ", " : "") + std::to_string(groups[g][i]);
        out += "]";
    }
    return out + "]";
}

// Names a line in an error toast: the drug's name when its JSON has one, else its place counted
// from one, so position 0 reads "#1".
QString lineName(const FormValues& line, std::size_t position) {
    if (const auto* drug = line.find("drug"); drug && !drug->isDateTime() && drug->json().is_object()) {
        const auto it = drug->json().find("name");
        if (it != drug->json().end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    }
    return QStringLiteral("#%1").arg(position + 1);
}

// The line as a template or a saved prescription gives it.
FormValues lineOf(const PrescriptionDetails& d, Json drug, std::optional<std::string> sell) {
    // Each key is set even when its source is absent. In initPrescription these entries are laid
    // over the record's own JSON, so a null here also replaces what that JSON held under the same
    // key.
    FormValues line;
    line.set("drug", std::move(drug));
    line.set("odooId", d.odooId ? Json(*d.odooId) : Json());
    line.set("dose", d.dose ? *d.dose : Json());
    line.set("frequency", optJson(d.frequency));
    line.set("duration", optJson(d.duration));
    line.set("priority", optJson(d.priority));
    line.set("routeOfAdministration", optJson(d.routeOfAdministration));
    line.set("prnTermOfUse", optJson(d.prnTermOfUse));
    line.set("drugPrescriptionType", optJson(sell));
    return line;
}

} // namespace HIS_LOCAL
} // namespace

PrescriptionOrderDialogProvider::PrescriptionOrderDialogProvider(
    std::optional<Prescription> prescription, std::function<void()> onSaved, DialogType type, QString patientId,
    QString visitId, std::optional<QString> baseType, std::optional<QString> admissionId, PrescriptionOrderView* view,
    QObject* parent)
    : QObject(parent), type(type), prescription_(std::move(prescription)), onSaved_(std::move(onSaved)),
      patientId_(std::move(patientId)), visitId_(std::move(visitId)), baseType_(std::move(baseType)),
      admissionId_(std::move(admissionId)), view_(view), debounceTimer_(new DelayTimer(this)) {
    // One shot per pause in typing: with the 500 ms delay, texts entered at 0, 200 and 400 ms lead
    // to one search at about 900 ms. The slot reads searchText_ when the timer fires, so it
    // searches for the latest text.
    debounceTimer_->setSingleShot(true);
    debounceTimer_->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    connect(debounceTimer_, &DelayTimer::timeout, this, [this] { (void)searchDrug(searchText_); });
    (void)searchDrug(QString());
    (void)getPrescriptionPackages();
    // Both coroutines above have only been started here; their dropped tasks carry on by
    // themselves and their answers touch drugs_ and packages_, not the lines, so filling the lines
    // does not wait for them.
    initPrescription();
}

PrescriptionOrderDialogProvider::~PrescriptionOrderDialogProvider() = default;

// True between a change of the text and the start of its search, a gap that isLoading() does not
// cover.
bool PrescriptionOrderDialogProvider::searchPending() const { return debounceTimer_->isActive(); }

void PrescriptionOrderDialogProvider::setSearchText(const QString& text) {
    searchText_ = text;
    debounceSearch();
}

void PrescriptionOrderDialogProvider::debounceSearch() { debounceTimer_->start(); }

QCoro::Task<void> PrescriptionOrderDialogProvider::searchDrug(QString text) {
    // Starting a search takes a new ticket, so typing on while an answer is under way leaves only
    // the holder of a valid ticket to write the list.
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    emit changed();
    const Json value(text.toStdString());
    BaseOdooFilter filter;
    // Odoo filters put operators before their operands, so three "|" join the four conditions
    // added below. Another field needs one more "|", or the last condition would be joined by
    // "and".
    for (int i = 0; i < 3; ++i) filter.setFilterAnd({}, {}, Json(), std::string("|"));
    for (const char* field : {"name", "name_en", "service_code", "name_mn"}) filter.setFilterAnd(field, "ilike", value);
    filter.setRange(kSearchLimit, 0);
    auto reply = co_await PharmacyRepoImpl::instance().searchDrug(std::move(filter));
    // Leaving here keeps isLoading_ as it is, since the flag then belongs to the search that took
    // over the slot.
    if (!ticket) co_return;
    // A failed search keeps the list (the repository shows the toast); any answer replaces it.
    if (reply.isSuccess && reply.result) drugs_ = std::move(reply.result->data);
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> PrescriptionOrderDialogProvider::getPrescriptionPackages() {
    const LoadSlot::Ticket ticket = library_.begin();
    BaseFilter filter;
    filter.setRange(kPackagePageSize, 0);
    auto reply = co_await PharmacyRepoImpl::instance().searchPrescriptionPackage(std::move(filter));
    // A failed read keeps the templates already held, and so does a ticket that no longer holds.
    if (!ticket || !reply.isSuccess) co_return;
    packages_ = reply.result ? std::move(reply.result->data) : std::vector<PrescriptionPackage>{};
    if (!packages_.empty()) emit changed();
}

void PrescriptionOrderDialogProvider::initPrescription() {
    if (!prescription_ || !prescription_->details) return;
    for (const PrescriptionDetails& d : *prescription_->details) {
        // Taken before the line is appended, so it is the index the line is about to get; the
        // groups store this index.
        const int position = static_cast<int>(orderItems_.size());
        // The ids are kept as text because addMoreOrderItem and removeOrderItem work with the
        // drug's own text id.
        if (d.odooId) selectedDrugIds_.insert(std::to_string(*d.odooId));
        FormValues line = FormValues::fromJson(d.toJson());
        const FormValues kept = HIS_LOCAL::lineOf(d, d.drug ? d.drug->toJson() : Json(),
                                                  d.drug ? std::optional<std::string>(HIS_LOCAL::sellType(d.drug->drugSellCondition))
                                                         : std::nullopt);
        line.set("id", d.id ? Json(*d.id) : Json());
        // Laid on last so that the form's version of the drug, the texts and the sell type wins
        // over the record's plain JSON.
        for (const auto& [key, value] : kept.entries()) line.set(key, value);
        orderItems_.push_back(std::move(line));
        // The saved group numbers give the groups back.
        if (d.groupNumber && *d.groupNumber >= 0 && static_cast<std::size_t>(*d.groupNumber) < HIS_LOCAL::kMaxGroups) {
            const auto g = static_cast<std::size_t>(*d.groupNumber);
            // Groups keep their saved numbers: if the first line seen has number 2, groups 0 and 1
            // are created empty and the line goes into group 2. Negative numbers and those from 15
            // up leave the line without a group.
            if (drugGroups_.size() <= g) drugGroups_.resize(g + 1);
            drugGroups_[g].push_back(position);
        }
    }
    // One empty entry per line, meaning "not decoded yet"; drugOf fills an entry when it is first
    // asked for.
    drugCache_.assign(orderItems_.size(), std::nullopt);
}

void PrescriptionOrderDialogProvider::addMoreOrderItem(const Drug& drug) {
    const std::string id = drug.id.value_or(std::string());
    selectedDrugIds_.insert(id);
    FormValues line;
    line.set("drug", drug.toJson());
    // A drug without a product id gets 0 here. wholeId accepts that 0, which is why
    // preparePrescriptionDrugs also asks the drug itself for its product id.
    line.set("odooId", Json(drug.productId().value_or(0)));
    line.set("dose", drug.dose);
    line.set("priority", "Routine");
    line.set("drugPrescriptionType", HIS_LOCAL::sellType(drug.drugSellCondition));
    line.set("requestedDate", Clock::now());
    orderItems_.push_back(std::move(line));
    // The drug is already decoded, so it goes straight into the cache. This entry must be added
    // with each line, as drugOf indexes the cache without checking its size.
    drugCache_.emplace_back(std::make_shared<const Drug>(drug));
    emit changed();
}

void PrescriptionOrderDialogProvider::updateOrderItem(int position, FormValues line) {
    if (position < 0 || static_cast<std::size_t>(position) >= orderItems_.size()) return;
    orderItems_[position] = std::move(line);
    // The new values may hold another drug, so the cached one is dropped and drugOf decodes again.
    // The position stays the same, and with it the line's group.
    drugCache_[position].reset();
    emit changed();
}

void PrescriptionOrderDialogProvider::removeOrderItem(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= orderItems_.size()) return;
    // The drug has to be read before the erasures below, after which this position belongs to the
    // next line.
    if (const auto drug = drugOf(position); drug && drug->id) selectedDrugIds_.erase(*drug->id);
    orderItems_.erase(orderItems_.begin() + position);
    drugCache_.erase(drugCache_.begin() + position);
    // The groups follow their lines: the removed position goes, later ones move up.
    for (auto& group : drugGroups_) {
        // Erasing comes before the shift. With {0, 2, 3} and position 2 removed, the group becomes
        // {0, 3} and then {0, 2}; shifting first would turn 3 into 2 and lose that line as well.
        group.erase(std::remove(group.begin(), group.end(), position), group.end());
        for (int& p : group)
            if (p > position) --p;
    }
    // A half-made group choice follows the same rule: it is dropped with its own line and moves up
    // by one when an earlier line goes.
    if (pendingGroupIndex_ == position) pendingGroupIndex_.reset();
    else if (pendingGroupIndex_ && *pendingGroupIndex_ > position) --*pendingGroupIndex_;
    emit changed();
}

// Applies the same test of duration and frequency as preparePrescriptionDrugs, so the dialog can
// mark a line before sending; sell type and ids are checked only there.
bool PrescriptionOrderDialogProvider::hasFilledRequiredFields(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= orderItems_.size()) return false;
    const FormValues& line = orderItems_[position];
    return HIS_LOCAL::present(line.find("duration")) && HIS_LOCAL::present(line.find("frequency"));
}

std::shared_ptr<const Drug> PrescriptionOrderDialogProvider::drugOf(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= orderItems_.size()) return nullptr;
    // An entry has three states: empty is not decoded yet, a null pointer is decoded without a
    // usable drug, and anything else is the drug.
    auto& cached = drugCache_[position];
    if (!cached) {
        // Set to null before decoding, so a drug that fails to read is logged once and not tried
        // again until the line is replaced.
        cached = std::shared_ptr<const Drug>();
        const FormValue* v = orderItems_[position].find("drug");
        if (v && !v->isDateTime() && v->json().is_object()) {
            try {
                cached = std::make_shared<const Drug>(Drug::fromJson(v->json()));
            } catch (const std::exception& e) {
                diag::printError(std::string("prescription line drug: ") + e.what());
            }
        }
    }
    return *cached;
}

std::optional<int> PrescriptionOrderDialogProvider::groupOf(int position) const {
    for (std::size_t g = 0; g < drugGroups_.size(); ++g)
        if (std::find(drugGroups_[g].begin(), drugGroups_[g].end(), position) != drugGroups_[g].end())
            return static_cast<int>(g);
    return std::nullopt;
}

// Groups are made in two picks. Picking 2 and then 5 creates {2, 5}; picking 5 and then 7 finds
// the group of 5 and makes it {2, 5, 7}. Only the group of the first pick is looked up.
void PrescriptionOrderDialogProvider::onSelectItem(int position) {
    if (!pendingGroupIndex_) {
        pendingGroupIndex_ = position;
    } else {
        const int first = *pendingGroupIndex_;
        // Cleared before the outcome is known, so the next pick starts afresh even when the limit
        // refuses a new group.
        pendingGroupIndex_.reset();
        if (const auto g = groupOf(first)) {
            drugGroups_[*g].push_back(position);
        } else if (drugGroups_.size() >= HIS_LOCAL::kMaxGroups) {
            Notifier::info(translate("Drug_group_limit"));
        } else {
            drugGroups_.push_back({first, position});
        }
    }
    printGroups("ADDED : ");
    emit changed();
}

// An emptied group stays in the list on purpose of numbering: dropping it would renumber the later
// groups, and with them their colours and the numbers sent.
void PrescriptionOrderDialogProvider::removeItemFromGroup(int position) {
    for (auto& group : drugGroups_)
        if (const auto it = std::find(group.begin(), group.end(), position); it != group.end()) group.erase(it);
    printGroups("REMOVED : ");
    emit changed();
}

// The group number is the index into the colour table; a line without a group, or with a number
// past the table's end, has no colour.
std::optional<Argb> PrescriptionOrderDialogProvider::getGroupColor(int position) const {
    const auto g = groupOf(position);
    const auto& colors = prescriptionGroupColors();
    if (!g || static_cast<std::size_t>(*g) >= colors.size()) return std::nullopt;
    return colors[*g];
}

void PrescriptionOrderDialogProvider::printGroups(const char* prefix) {
    diag::print(prefix + HIS_LOCAL::groupsText(drugGroups_));
}

// All or nothing: the first line that fails shows its toast and empties the result, so save and
// saveAsTemplate need only test for an empty list. The form's lines stay unchanged, as the
// conversions are made on a copy.
std::vector<PrescriptionDrug> PrescriptionOrderDialogProvider::preparePrescriptionDrugs() {
    std::vector<PrescriptionDrug> out;
    for (std::size_t i = 0; i < orderItems_.size(); ++i) {
        const FormValues& line = orderItems_[i];
        if (HIS_LOCAL::textForm(line.find("drugPrescriptionType")).empty()) {
            Notifier::error(translate("Please input sell type"));
            return {};
        }
        if (!HIS_LOCAL::present(line.find("duration")) || !HIS_LOCAL::present(line.find("frequency"))) {
            Notifier::error(translate("Please fill all required fields"));
            return {};
        }
        const auto drug = drugOf(static_cast<int>(i));
        // Both tests are needed: the line's own "odooId" must be a whole number, and a drug that
        // decodes must have a product id. A line whose drug does not decode is judged by "odooId"
        // alone.
        if (!HIS_LOCAL::wholeId(line.find("odooId")) || (drug && !drug->productId())) {
            Notifier::error(translate("Drug_line_without_id"), {HIS_LOCAL::lineName(line, i)});
            return {};
        }
        FormValues copy = line;
        std::string route = HIS_LOCAL::textForm(line.find("routeOfAdministration"));
        // Repeats until no prefix is left, so "Drug_Oral" is sent as "Oral". The printing code
        // puts the prefix back to translate the route.
        for (auto at = route.find(PrescriptionDosing::kRoutePrefix); at != std::string::npos;
             at = route.find(PrescriptionDosing::kRoutePrefix))
            route.erase(at, std::string_view(PrescriptionDosing::kRoutePrefix).size());
        copy.set("routeOfAdministration", route);
        // The days are worked out from the untouched line, which still has its duration key:
        // "7_days" is sent as the number 7.
        copy.set("duration", Json(PrescriptionDosing::durationDays(line)));
        const auto group = groupOf(static_cast<int>(i));
        // Set even without a group, so a number the line brought from a saved prescription is
        // replaced by its present state.
        copy.set("groupNumber", group ? Json(*group) : Json());
        // Numbers go out as text, 2 as "2"; a value that is absent or null is left alone, not sent
        // as an empty text.
        for (const char* key : {"dose", "dailyDose"})
            if (HIS_LOCAL::present(line.find(key))) copy.set(key, HIS_LOCAL::textForm(line.find(key)));
        try {
            out.push_back(PrescriptionDrug::fromJson(copy));
        } catch (const std::exception& e) {
            diag::printError(std::string("prescription line: ") + e.what());
            Notifier::error(translate("Error"), {HIS_LOCAL::lineName(line, i)});
            return {};
        }
    }
    return out;
}

QCoro::Task<void> PrescriptionOrderDialogProvider::save() {
    std::vector<PrescriptionDrug> drugs = preparePrescriptionDrugs();
    if (drugs.empty()) co_return;
    // Shared with saveAsTemplate, so the two kinds of sending compete for one slot.
    const LoadSlot::Ticket ticket = sending_.begin();
    const auto practitionerId = Helper::loggedInPractitionerId();
    if (!practitionerId) {
        const QString message = translate("User not logged in");
        co_await Ports::popup().error(message);
        co_return;
    }
    CreateBodyPrescription body;
    body.patientId = patientId_.toStdString();
    body.practitionerId = practitionerId;
    body.visitId = visitId_.toStdString();
    body.drugs = std::move(drugs);
    body.baseType = HIS_LOCAL::optText(baseType_);
    body.admissionId = HIS_LOCAL::optText(admissionId_);
    // Editing needs the id of a saved prescription; without one the body is sent as a new
    // prescription.
    const bool edit = type == DialogType::edit && prescription_ && prescription_->id;
    ResponseHelper<Prescription> reply;
    if (edit) reply = co_await PharmacyRepoImpl::updatePrescription(*prescription_->id, body);
    else reply = co_await PharmacyRepoImpl::createPrescription(body);
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, translate("Error"));
        co_await Ports::popup().error(message);
        co_return;
    }
    // The callback may delete this object, so the guard is tested before view_ is read. No member
    // is touched after the view is asked to close.
    const QPointer<PrescriptionOrderDialogProvider> self(this);
    if (onSaved_) onSaved_();
    if (!self) co_return;
    if (view_) view_->closeWithResult(true);
    Notifier::success(translate("Successfully"));
}

QCoro::Task<void> PrescriptionOrderDialogProvider::saveAsTemplate(QString name, QString description) {
    std::vector<PrescriptionDrug> drugs = preparePrescriptionDrugs();
    if (drugs.empty()) co_return;
    const LoadSlot::Ticket ticket = sending_.begin();
    CreateBodyPrescriptionPackage body;
    body.name = name.toStdString();
    body.practitionerId = Helper::loggedInPractitionerId();
    body.description = description.toStdString();
    body.drugs = std::move(drugs);
    auto reply = co_await PharmacyRepoImpl::createPrescriptionPackage(body);
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, translate("Error"));
        co_await Ports::popup().error(message);
        co_return;
    }
    (void)getPrescriptionPackages();
    Notifier::success(translate("Successfully"));
}

QCoro::Task<void> PrescriptionOrderDialogProvider::loadPackage(std::optional<std::string> packageId) {
    // The ticket is taken before the test for an id, so choosing no template also retires a load
    // still under way, which could otherwise add its lines to the cleared list.
    const LoadSlot::Ticket ticket = package_.begin();
    orderItems_.clear();
    drugCache_.clear();
    selectedDrugIds_.clear();
    emit changed();
    if (!packageId) co_return;
    const auto chosen = std::find_if(packages_.begin(), packages_.end(),
                                     [&](const PrescriptionPackage& p) { return p.id == packageId; });
    // An id the library lacks leaves no selected template and no lines, so the loop below sends no
    // request.
    selectedPackage_ = chosen == packages_.end() ? std::nullopt : std::optional<PrescriptionPackage>(*chosen);
    // A copy, because selectedPackage_ can be replaced while the search is awaited.
    const std::vector<PrescriptionDetails> lines =
        selectedPackage_ && selectedPackage_->details ? *selectedPackage_->details : std::vector<PrescriptionDetails>{};
    std::vector<std::int64_t> ids;
    // Each id is asked for once: lines with 7, 7, 9 and 12 give three ids and a page size of 3.
    for (const auto& d : lines)
        if (d.odooId && std::find(ids.begin(), ids.end(), *d.odooId) == ids.end()) ids.push_back(*d.odooId);
    // Every distinct drug of the template, a page at a time until all have come or a page is short.
    std::vector<Drug> found;
    const int limit = static_cast<int>(ids.size());
    int page = 0;
    while (limit > 0) {
        BaseOdooFilter filter;
        filter.setFilterAnd("id", "in", Json(ids));
        filter.setRange(limit, page);
        ResponseHelper<ListResponse<Drug>> reply = co_await PharmacyRepoImpl::instance().searchDrug(filter);
        if (!ticket) co_return;
        std::size_t got = 0;
        if (reply.isSuccess && reply.result) {
            got = reply.result->data.size();
            for (auto& d : reply.result->data) found.push_back(std::move(d));
        }
        // A failed page counts as zero drugs and ends the loop; lines whose drugs had not come by
        // then are reported as missing.
        if (got == 0 || found.size() >= ids.size() || got < static_cast<std::size_t>(limit)) break;
        ++page;
    }
    QStringList missing;
    for (const auto& d : lines) {
        const std::string id = d.odooId ? std::to_string(*d.odooId) : std::string();
        selectedDrugIds_.insert(id);
        const auto drug = std::find_if(found.begin(), found.end(), [&](const Drug& x) { return x.id == id; });
        if (drug == found.end()) {
            const QString name = d.drug && d.drug->name ? QString::fromStdString(*d.drug->name) : QString::fromStdString(id);
            if (!missing.contains(name)) missing << name;
            continue;
        }
        // The drug data and the sell type come from the search just made, not from the copy kept
        // in the template; dose, frequency and the rest come from the template.
        orderItems_.push_back(HIS_LOCAL::lineOf(d, drug->toJson(), HIS_LOCAL::sellType(drug->drugSellCondition)));
        drugCache_.emplace_back(std::make_shared<const Drug>(*drug));
    }
    if (!missing.isEmpty()) Notifier::warning(translate("Template_drugs_not_found") + ": " + missing.join(", "));
    emit changed();
}

} // namespace his

#include "moc_prescription_order_provider.cpp"
