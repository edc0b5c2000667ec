/*
 * Holds the state behind the dialogs of a stay: the insurance claim, the insurer's service
 * history, referral approvals, a new discharge date and the ward transfer. Setters store a value,
 * and most of them emit changed() so that the view reads it again. Requests run as coroutines that
 * take a LoadSlot ticket or a QPointer before waiting and check it afterwards, so a replaced or
 * orphaned request writes nothing. The claim is the most involved: initState() leads through
 * init() to getHicsCost(), which looks up three codes together and then asks for the cost.
 */
#include "core/inpatient/stay_dialog_states.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A value's text: a text as it stands, a number as written, anything else empty.
std::string textOf(const std::optional<Json>& value) {
    // Only a missing or null value gives empty text. The number 400 gives "400", and a boolean,
    // array or object comes out as its JSON text.
    if (!value || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

std::optional<std::int64_t> numberOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a", an empty text and a
    // value too large for 64 bits give nothing.
    const qint64 n = QString::fromStdString(*text).trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

// The first suggestion's document read as R; nothing when there is none or it does not read.
template <class R> std::optional<std::pair<R, QString>> firstDocument(const std::vector<AutocompleteItem>& items) {
    if (items.empty()) return std::nullopt;
    try {
        return std::pair<R, QString>(R::fromJson(parseJsonOrThrow(items.front().value.toStdString())), items.front().label);
    } catch (const std::exception& e) {
        // An unreadable document counts as nothing found, so callers keep the values they had.
        diag::print(std::string("insurance lookup: ") + e.what());
        return std::nullopt;
    }
}

QCoro::Task<std::vector<AutocompleteItem>> lookedUp(
    const std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString)>& source, QString text) {
    // An empty code would match every entry: nothing is asked.
    if (!source || text.isEmpty()) co_return std::vector<AutocompleteItem>();
    // A failing source ends as an empty list instead of an exception, which lets getHicsCost()
    // wait for several lookups in a row without one failure skipping the rest.
    try {
        co_return co_await source(std::move(text));
    } catch (const std::exception& e) {
        diag::print(std::string("insurance lookup: ") + e.what());
        co_return std::vector<AutocompleteItem>();
    }
}

// The sub-types of a code; nothing is asked without one (the search would answer every sub-type).
QCoro::Task<std::vector<AutocompleteItem>> lookedUpSubType(
    const std::function<QCoro::Task<std::vector<AutocompleteItem>>(std::string)>& source, std::optional<std::int64_t> code) {
    if (!code || !source) co_return std::vector<AutocompleteItem>();
    try {
        // The source takes the code as text, so 12 is asked as "12"; leading zeros and blanks were
        // lost when numberOf() read it.
        co_return co_await source(std::to_string(*code));
    } catch (const std::exception& e) {
        diag::print(std::string("insurance lookup: ") + e.what());
        co_return std::vector<AutocompleteItem>();
    }
}

// The value is passed as Json, so a null stays null in the field and is not turned into an empty
// text.
Json readOnlyText(int id, const char* labelKey, Json value) {
    Json field = Json::object();
    field["type"] = "text";
    field["label"] = translate(labelKey).toStdString();
    field["id"] = id;
    field["isEnabled"] = false;
    field["value"] = std::move(value);
    return field;
}

} // namespace HIS_LOCAL
} // namespace

// The insurance claim.

IpdInsuranceInfoState::IpdInsuranceInfoState(Admission admission, std::optional<EmdDiagnosis> emdDiagnosis,
                                             InsuranceCodeSources sources, QObject* parent)
    : QObject(parent), admission_(std::move(admission)), sources_(std::move(sources)),
      emdDiagnosis_(std::move(emdDiagnosis)) {}

const std::vector<DropdownItem>& IpdInsuranceInfoState::complexityGrades() {
    // The list is built on the first call and kept for the whole run, so the returned reference
    // stays valid. Label and value are the same letter, which getHicsCost() compares with a word
    // of the group's name.
    static const std::vector<DropdownItem> grades = [] {
        std::vector<DropdownItem> items;
        for (const char* grade : {"A", "B", "C", "X"}) {
            DropdownItem item;
            item.label = QString::fromLatin1(grade);
            item.value = QString::fromLatin1(grade);
            items.push_back(std::move(item));
        }
        return items;
    }();
    return grades;
}

QCoro::Task<void> IpdInsuranceInfoState::initState() {
    const std::string emdType = admission_.patient ? admission_.patient->emdType.value_or("") : std::string();
    // The patient's own type is only a starting value: init() replaces it with the claim line's
    // type, or clears it, when the line already has a service number. A type without a number
    // leaves the field untouched.
    if (!emdType.empty())
        if (const std::optional<int> type = insuranceTypeNumber(QString::fromStdString(emdType)))
            insuranceType_ = QString::number(*type);
    co_await init();
}

QCoro::Task<void> IpdInsuranceInfoState::init() {
    // Without a service number nothing has been registered yet, so the method leaves the fields as
    // they are and asks nothing.
    if (!emdDiagnosis_ || !emdDiagnosis_->parentServiceNumber || emdDiagnosis_->parentServiceNumber->empty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    // The line is copied into the coroutine, so the values used after the wait are the ones the
    // lookup was started with.
    const EmdDiagnosis line = *emdDiagnosis_;
    icd9Text_ = QString::fromStdString(line.icd9Code.value_or("") + " - " + line.icd9Name.value_or(""));
    // The service is registered with the insurer: its fields are shown, not edited.
    isEditable_ = false;
    // The line is put into the same JSON form that getHicsCost() reads from a chosen group, so a
    // stored claim and a new choice share one path.
    Json drg = Json::object();
    drg["drgcode"] = line.drgCode.value_or("");
    drg["hssubtypecode"] = HIS_LOCAL::textOf(line.hicsServiceId);
    drg["icd10code"] = line.icdCode.value_or("");
    drg["icd9code"] = line.icd9Code.value_or("");
    co_await getHicsCost(QString::fromStdString(drg.dump()));
    if (!self) co_return;
    insuranceType_ = line.freeTypeId && !line.freeTypeId->is_null()
                         ? std::optional<QString>(QString::fromStdString(HIS_LOCAL::textOf(line.freeTypeId)))
                         : std::nullopt;
    // The grade has to be set after getHicsCost(). The document built above has no drgnamel, so
    // that call clears the grade when it handles the cost reply.
    complexityGrade_ = line.abcType ? std::optional<QString>(QString::fromStdString(*line.abcType)) : std::nullopt;
    // This also needs the finished lookup, which writes hsSubTypeText_. With code "J18", sub-type
    // "Ward" and grade "A" the text reads "J18 - Ward A".
    drgText_ = QString::fromStdString(line.icdCode.value_or("")) + QStringLiteral(" - ") + hsSubTypeText_ +
               QStringLiteral(" ") + QString::fromStdString(line.abcType.value_or(""));
    emit changed();
}

QCoro::Task<void> IpdInsuranceInfoState::getHicsCost(QString drgText) {
    QPointer<IpdInsuranceInfoState> self(this);
    // Every choice's lookup runs to its end; only the newest one writes what it found.
    const LoadSlot::Ticket ticket = drgChoice_.begin();
    // A count is kept because lookups can overlap: when two run and the first ends, the count
    // falls to 1 and loading stays on.
    ++runningLookups_;
    setLoading(true);
    try {
        // A text that does not read throws here, before drgDiagnose_ or any shown text is changed,
        // and goes on to the handler below.
        const DrgDiagnose drg = DrgDiagnose::fromJson(parseJsonOrThrow(drgText.toStdString()));
        drgDiagnose_ = drg;
        icd9Text_ = QString::fromStdString(drg.icd9code.value_or(""));
        emit changed();
        // The three look-ups run together; none of them can end the others.
        const QString icd10Code = QString::fromStdString(drg.icd10code.value_or(""));
        const QString icd9Code = QString::fromStdString(drg.icd9code.value_or(""));
        const std::optional<std::int64_t> subTypeCode = HIS_LOCAL::numberOf(drg.hssubtypecode);
        // A QCoro task starts when it is called, so all three requests are on their way before the
        // first wait. Waiting for them one after another costs only as long as the slowest.
        QCoro::Task<std::vector<AutocompleteItem>> icd10 = HIS_LOCAL::lookedUp(sources_.icd10, icd10Code);
        QCoro::Task<std::vector<AutocompleteItem>> icd9 = HIS_LOCAL::lookedUp(sources_.icd9, icd9Code);
        QCoro::Task<std::vector<AutocompleteItem>> subType = HIS_LOCAL::lookedUpSubType(sources_.hsSubType, subTypeCode);
        const std::vector<AutocompleteItem> icd10Items = co_await std::move(icd10);
        const std::vector<AutocompleteItem> icd9Items = co_await std::move(icd9);
        const std::vector<AutocompleteItem> subTypeItems = co_await std::move(subType);
        // self comes before everything else because the object may be gone; the ticket only tells
        // whether this is still the newest choice.
        if (!self) co_return;
        if (ticket) {
            if (const auto found = HIS_LOCAL::firstDocument<ICD10>(icd10Items)) {
                icd10_ = found->first;
                icd10Text_ = QString::fromStdString(icd10_->getIcd10WithCode());
            }
            // When no entry is found, icd9Text_ keeps the bare code written before the lookups.
            if (const auto found = HIS_LOCAL::firstDocument<Icd9>(icd9Items)) {
                icd9_ = found->first;
                icd9Text_ = QString::fromStdString(icd9_->getIcd9WithCode());
            }
            // One document fills both the type and the sub-type, so the two pairs of fields stay
            // in step.
            if (const auto found = HIS_LOCAL::firstDocument<HsSubType>(subTypeItems)) {
                hsTypeText_ = found->second;
                hsSubTypeText_ = found->second;
                hsType_ = found->first;
                hsSubType_ = found->first;
            }
            emit changed();
        }
        // The cost is asked even when a newer choice has taken over; the ticket checks below keep
        // an older answer out of the fields.
        const auto reply = co_await guardedReply(EmdRepoImpl::instance().getHicsCost(drg));
        if (!self) co_return;
        // The raw body is parsed as well, because a refusal can be written inside a reply that
        // counts as successful.
        const Json body = parseJsonOrDiscarded(reply.body.value_or(""));
        // A reply that is no JSON at all is logged, and leaves no cost row.
        if (body.is_discarded()) {
            diag::print("insurance cost: the reply is not JSON");
            if (ticket) hicsCost_.reset();
        } else if (ticket) {
            // textOf() makes the number 400 and the text "400" equal, so either form is taken as a
            // refusal.
            const bool refused = body.is_object() && body.contains("code") && HIS_LOCAL::textOf(body["code"]) == "400";
            // The old cost goes first, so a refused or empty answer leaves no row from an earlier
            // choice.
            hicsCost_.reset();
            if (reply.isSuccess && !refused) {
                if (reply.result && !reply.result->data.empty()) hicsCost_ = reply.result->data.front();
            } else {
                // The insurer's own description is preferred; the general reply message is used
                // only when there is none.
                const std::string description =
                    body.is_object() && body.contains("description") ? HIS_LOCAL::textOf(body["description"]) : std::string();
                report(false, !description.empty() ? QString::fromStdString(description) : replyMessageOr(reply, QString()));
            }
            // The grade is the last word of the group's name: "Pneumonia B" gives "B", while
            // "Pneumonia" or a trailing blank gives no grade. Splitting an empty text still yields
            // one empty part, so last() has something to return.
            const QStringList words = QString::fromStdString(drg.drgnamel.value_or("")).split(QLatin1Char(' '));
            complexityGrade_.reset();
            for (const DropdownItem& grade : complexityGrades())
                if (grade.value == words.last()) complexityGrade_ = grade.value;
        }
    } catch (const std::exception& e) {
        diag::print(std::string("insurance cost: ") + e.what());
    }
    // Success and exception both arrive here, so each lookup takes back exactly the one it added
    // to the count. With the object gone there is no count left to correct.
    if (!self) co_return;
    --runningLookups_;
    setLoading(false);
}

// Looks up the diagnosis alone: it neither asks for the cost nor raises the loading count.
QCoro::Task<void> IpdInsuranceInfoState::getIcd10ByCode(QString code) {
    // An empty code would match every diagnosis: nothing is asked.
    if (code.isEmpty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const auto items = co_await HIS_LOCAL::lookedUp(sources_.icd10, code);
    if (!self) co_return;
    // When nothing is found the earlier diagnosis and its text stay, and no signal is sent.
    if (const auto found = HIS_LOCAL::firstDocument<ICD10>(items)) {
        icd10_ = found->first;
        icd10Text_ = QString::fromStdString(icd10_->getIcd10WithCode());
        emit changed();
    }
}

QCoro::Task<void> IpdInsuranceInfoState::getIcd9ByCode(QString code) {
    if (code.isEmpty()) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const auto items = co_await HIS_LOCAL::lookedUp(sources_.icd9, code);
    if (!self) co_return;
    // The record and its text change together, so the shown code always belongs to icd9_.
    if (const auto found = HIS_LOCAL::firstDocument<Icd9>(items)) {
        icd9_ = found->first;
        icd9Text_ = QString::fromStdString(icd9_->getIcd9WithCode());
        emit changed();
    }
}

// A missing code comes back as an empty list, so the current type and sub-type stay.
QCoro::Task<void> IpdInsuranceInfoState::getHsSubtype(std::optional<std::int64_t> code) {
    QPointer<IpdInsuranceInfoState> self(this);
    const auto items = co_await HIS_LOCAL::lookedUpSubType(sources_.hsSubType, code);
    if (!self) co_return;
    if (const auto found = HIS_LOCAL::firstDocument<HsSubType>(items)) {
        hsTypeText_ = found->second;
        hsSubTypeText_ = found->second;
        hsType_ = found->first;
        hsSubType_ = found->first;
        emit changed();
    }
}

// The manual flag is kept apart from the counters, so switching it off does not hide a lookup that
// is still running.
void IpdInsuranceInfoState::toggleLoading() {
    manualLoading_ = !manualLoading_;
    setLoading(manualLoading_);
}

// The argument is not used: the state is worked out anew from the flag and the counters. Callers
// must therefore change their counter before they call, as getHicsCost() does.
void IpdInsuranceInfoState::setLoading(bool) {
    isLoading_ = manualLoading_ || runningLookups_ > 0 || sending_ > 0;
    emit changed();
}

void IpdInsuranceInfoState::setInsuranceType(std::optional<QString> value) {
    insuranceType_ = std::move(value);
    emit changed();
}

void IpdInsuranceInfoState::setComplexityGrade(std::optional<QString> value) {
    complexityGrade_ = std::move(value);
    emit changed();
}

// The register number.

bool isRegisterNumberText(const QString& text) {
    // all_of() is true for an empty range, so the empty text needs its own check. Letters of any
    // script pass, so "АБ12" is accepted, and "AB-12" or a text with a blank inside is not.
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The insurance service history.

EmdPatientInfoState::EmdPatientInfoState(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)),
      registerNumber_(QString::fromStdString(patient_.nationalityId.value_or(""))) {}

// Only stores the text; the history is read when getEmdPatientDetails() is called, which also
// trims and checks it.
void EmdPatientInfoState::setRegisterNumber(QString text) {
    registerNumber_ = std::move(text);
    emit changed();
}

// Replaces the visible rows only. details_ keeps the full list that filterDetails() starts from.
void EmdPatientInfoState::setShownDetails(std::vector<EmdPatientDetail> rows) {
    shownDetails_ = std::move(rows);
    emit changed();
}

void EmdPatientInfoState::select(std::optional<EmdPatientDetail> detail) {
    selectedDetail_ = std::move(detail);
    emit changed();
}

// A row without a date counts as created now and so comes ahead of rows from the past. One fixed
// moment serves the whole sort, which keeps the comparison consistent, and rows with equal dates
// keep their order.
void EmdPatientInfoState::sortNewestFirst(std::vector<EmdPatientDetail>& rows, const DateTime& now) {
    std::stable_sort(rows.begin(), rows.end(), [&now](const EmdPatientDetail& a, const EmdPatientDetail& b) {
        return a.createdDate.value_or(now) > b.createdDate.value_or(now);
    });
}

QCoro::Task<void> EmdPatientInfoState::getEmdPatientDetails() {
    const QString number = registerNumber_.trimmed();
    if (number.isEmpty()) co_return;
    if (!isRegisterNumberText(number)) {
        Ports::popup().info(QStringLiteral("Register_number_letters_digits_only"));
        co_return;
    }
    // The ticket is taken after the checks, so an empty or malformed number does not displace a
    // load that is under way.
    const LoadSlot::Ticket ticket = load_.begin();
    isLoading_ = true;
    // Rows and selection are emptied before the wait, so nothing from an earlier number can be
    // seen or acted on meanwhile.
    details_.clear();
    shownDetails_.clear();
    selectedDetail_.reset();
    emit changed();
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().getEmdPatientDetails(number.toStdString()));
    // A replaced load leaves isLoading_ alone, because the newer load now decides when it ends.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        reply_ = reply.result;
        // A reply without details counts as an empty history and not as a failure.
        details_ = reply.result->details.value_or(std::vector<EmdPatientDetail>());
        sortNewestFirst(details_, Clock::now());
        shownDetails_ = details_;
        isLoading_ = false;
        emit changed();
        co_return;
    }
    // Loading ends before the popup is waited for; otherwise the view would stay busy until that
    // wait is over.
    isLoading_ = false;
    emit changed();
    co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
}

void EmdPatientInfoState::filterDetails(const BaseFilter& filter) {
    // Each call starts from the full list, so a new filter replaces the last one instead of
    // narrowing its result.
    std::vector<EmdPatientDetail> shown = details_;
    for (const BaseFilter::Group& group : filter.filter)
        for (const BaseFilterMapRequest& term : group) {
            if (term.key != "serviceNumber") continue;
            // The percent signs are search wildcards and are dropped, since contains() already
            // matches anywhere. "%AB1%" becomes "ab1" and keeps "xab12"; a bare "%" keeps every
            // row that has a service number.
            const QString wanted = QString::fromStdString(HIS_LOCAL::textOf(term.value)).remove(QLatin1Char('%')).toLower();
            std::vector<EmdPatientDetail> kept;
            for (EmdPatientDetail& row : shown)
                if (row.serviceNumber && QString::fromStdString(*row.serviceNumber).toLower().contains(wanted))
                    kept.push_back(std::move(row));
            // Each term works on what the one before it left, so several terms must all match,
            // whichever group they are in. Replacing the list also discards the rows that were
            // just moved out of it.
            shown = std::move(kept);
        }
    shownDetails_ = std::move(shown);
    emit changed();
}

// The phrase, which says that care is being received, may stand anywhere in the status. A row
// without a status is not cancellable.
bool EmdPatientInfoState::isCancellable(const EmdPatientDetail& row) {
    return QString::fromStdString(row.status.value_or("")).contains(QStringLiteral("Тусламж үйлчилгээг авч байна."));
}

QCoro::Task<void> EmdPatientInfoState::cancel(std::string serviceNumber, QObject* screen) {
    // A new call replaces a running one, whose later steps then end at their ticket checks without
    // a message.
    const LoadSlot::Ticket ticket = cancel_.begin();
    if (serviceNumber.empty()) {
        co_await Ports::popup().error(QStringLiteral("Энэ үзлэг тухайн эмнэлэг дээр бүртгэгдээгүй байна."));
        co_return;
    }
    // The hospital's claim line of exactly this service number.
    BaseFilter filter;
    filter.setFilterAnd("parentServiceNumber", "EQ", Json(serviceNumber));
    filter.setRange(100, 0);
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().searchEmdDiagnosis(filter));
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
        co_return;
    }
    // A service can be cancelled here only if this hospital holds a claim line for it; an empty
    // result is answered like a missing service number.
    if (!reply.result || reply.result->data.empty()) {
        co_await Ports::popup().error(QStringLiteral("Энэ үзлэг тухайн эмнэлэг дээр бүртгэгдээгүй байна."));
        co_return;
    }
    const EmdDiagnosis line = reply.result->data.front();
    const bool cancelled = co_await cancelService(serviceNumber, line, screen);
    if (!ticket) co_return;
    // The history is read again so that the rows show the state after the cancellation. It uses
    // its own slot, load_, and does not disturb this ticket.
    if (cancelled) co_await getEmdPatientDetails();
    else co_await Ports::popup().error(QStringLiteral("Error"));
}

QCoro::Task<bool> EmdPatientInfoState::cancelService(std::string serviceNumber, EmdDiagnosis, QObject* screen) {
    QPointer<EmdPatientInfoState> self(this);
    AppProviders* providers = AppProviders::current();
    std::shared_ptr<const Practitioner> practitioner;
    // The cancellation is sent under the logged-in user's nationality id, so the user is read
    // first. Without providers or a user the id stays empty and is treated as not configured.
    if (providers) practitioner = co_await providers->app().getLoggedUser();
    if (!self) co_return false;
    const QString regNo = practitioner ? QString::fromStdString(practitioner->nationalityId.value_or("")).trimmed() : QString();
    if (regNo.isEmpty()) {
        co_await Ports::popup().error(QStringLiteral("Please_configure_the_nationality_id"));
        co_return false;
    }
    co_return co_await EmdRepoImpl::instance().cancelForce(Clock::now(), screen, regNo.toStdString(), serviceNumber);
}

// The referral approvals.

EmdApprovalListState::EmdApprovalListState(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)) {}

QCoro::Task<void> EmdApprovalListState::getEmdApprovalList() {
    const QString number = QString::fromStdString(patient_.nationalityId.value_or("")).trimmed();
    // An empty number fails this check too, so a patient without a nationality id causes no
    // request and no popup.
    if (!isRegisterNumberText(number)) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().getEmdApprovalList(number.toStdString()));
    if (!ticket || !reply.isSuccess) co_return;
    // A successful reply without a result empties the list, while a failed one has already
    // returned and keeps the earlier approvals.
    approvals_ = reply.result ? reply.result->data : std::vector<EmdApproval>();
    emit changed();
}

// The discharge-date extension.

ExtendDateState::ExtendDateState(std::optional<DateTime> date, QObject* parent)
    : QObject(parent), selectedDate_(std::move(date)) {}

// Only holds the picked date, where an empty value clears it; nothing is sent from here.
void ExtendDateState::setSelectedDate(std::optional<DateTime> date) {
    selectedDate_ = std::move(date);
    emit changed();
}

// The ward transfer.

IPDTransferWardState::IPDTransferWardState(Admission admission, QObject* parent)
    : QObject(parent), admission_(std::move(admission)) {}

// The ward's lookup is started and not waited for, so the form is filled at once and currentWard_
// follows with its own changed().
void IPDTransferWardState::initState() {
    (void)getCurrentWard();
    initForm();
}

void IPDTransferWardState::initForm() {
    const Admission& a = admission_;
    // The four fields are rebuilt as a whole from the admission. A missing admission date becomes
    // a JSON null, while the other missing values become empty texts.
    detailFields_ = {
        HIS_LOCAL::readOnlyText(1, "Emr", Json(a.emrNo.value_or(""))),
        HIS_LOCAL::readOnlyText(2, "Admission_date", a.admissionDate ? Json(a.admissionDate->toDateString()) : Json()),
        HIS_LOCAL::readOnlyText(3, "Day_of_stay", Json(a.dayOfStay ? std::to_string(*a.dayOfStay) : std::string())),
        HIS_LOCAL::readOnlyText(4, "Attending_doctor", Json(a.practitioner ? a.practitioner->fullName() : std::string())),
    };
    emit changed();
}

QCoro::Task<void> IPDTransferWardState::getCurrentWard() {
    if (!admission_.locationId || admission_.locationId->empty()) co_return;
    // The ward is the parent of the admission's location, so an admission without a location or
    // parent asks nothing.
    const std::string wardId = admission_.location ? admission_.location->parentId.value_or("") : std::string();
    if (wardId.empty()) co_return;
    const LoadSlot::Ticket ticket = ward_.begin();
    const auto reply = co_await guardedReply(PmsApi::getLocation(wardId));
    // A failed read keeps currentWard_ as it was and shows no message.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    currentWard_ = reply.result;
    emit changed();
}

// An empty value is allowed; transferPatient() then sends "ROUTINE".
void IPDTransferWardState::setPriority(std::optional<QString> value) {
    priority_ = std::move(value);
    emit changed();
}

void IPDTransferWardState::setTargetWard(std::optional<Location> ward) {
    targetWard_ = std::move(ward);
    emit changed();
}

void IPDTransferWardState::setDiagnoseId(std::optional<std::string> id) {
    diagnoseId_ = std::move(id);
    emit changed();
}

// This setter emits nothing; the text is simply read when transferPatient() builds the body.
void IPDTransferWardState::setRemarks(QString text) { remarks_ = std::move(text); }

QString IPDTransferWardState::startingDiagnosisText() const {
    // The diagnosis comes from the admission's queue entry, and either link may be missing; the
    // text is empty then.
    if (!admission_.admissionQueue || !admission_.admissionQueue->primaryDiagnosis) return {};
    return QString::fromStdString(admission_.admissionQueue->primaryDiagnosis->getIcd10WithCode());
}

QCoro::Task<bool> IPDTransferWardState::transferPatient() {
    const LoadSlot::Ticket ticket = send_.begin();
    CreateBodyTransferLocation body(Clock::now());
    body.admissionId = admission_.id;
    body.priority = priority_.value_or(QStringLiteral("ROUTINE")).toStdString();
    if (targetWard_) {
        // The ward's id and base type are taken from the same record, so the two always describe
        // one destination.
        body.toLocationId = targetWard_->id;
        body.toBaseType = targetWard_->baseType;
    }
    body.reason = remarks_.toStdString();
    body.fromBaseType = admission_.baseType;
    body.diagnoseId = diagnoseId_;
    const auto reply = co_await guardedReply(IpdRepoImpl::instance().transferLocation(body));
    // A replaced call reports false without a message, so false alone does not mean that the
    // server refused.
    if (!ticket) co_return false;
    // The popup is not waited for, so the caller gets its false at once while the message is still
    // open.
    if (!reply.isSuccess) {
        (void)Ports::popup().error(replyMessageOr(reply, QStringLiteral("Failed")));
        co_return false;
    }
    co_return true;
}

} // namespace his

#include "moc_stay_dialog_states.cpp"
