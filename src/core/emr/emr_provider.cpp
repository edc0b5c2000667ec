/*
 * Holds the state of one open medical record (visit, episode, patient, claim line, study) and runs
 * the server calls that change it. The constructor starts init, which loads the parts side by
 * side; the episode follows from getVisit, since its id comes with the visit. A failed load is
 * logged and leaves the earlier value in place. Changes take over the visit the server answers
 * with or start a reload. saveEmdService draws on nearly all of this state, so the patient and the
 * insurance text must be there before it can send.
 */
#include "core/emr/emr_provider.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/tab_controller.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/field_readers.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/encounter_bodies.h"
#include "core/emr/encounter_repo.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_popups.h"
#include "core/orders/emd_repo.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient_repo.h"
#include "core/radiology/radiology_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/color_tables.h"
#include "core/store/injector.h"
#include "core/store/option_lists.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/templates/archetype_records.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void logFailure(const char* what, const std::exception& error) {
    diag::print(std::string("Record state: ") + what + ": " + error.what());
}

// The sort matters to getEmdDiagnosis, which takes the last row of the answer as the record's
// claim line.
BaseFilter claimLinesOfVisit(const std::string& visitId) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("visitId", "EQ", Json(visitId));
    filter.setSort(true, "dateCreated");
    return filter;
}

// Oldest first; a visit without a readable creation time goes first.
void sortByCreation(std::vector<Visit>& visits) {
    std::stable_sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) {
        const auto& da = a.dateCreated;
        const auto& db = b.dateCreated;
        // This test must come first: two visits without a time then compare as equal and keep
        // their order, whereas otherwise each would claim to precede the other, which
        // std::stable_sort does not allow. No time, 3 May, 1 May becomes no time, 1 May, 3 May.
        if (!db) return false;
        if (!da) return true;
        return *da < *db;
    });
}

// The insured category: the category named by the patient's insurance type, else 1 (children's
// category) under 18 without one.
std::optional<int> insuredCategory(const Patient& patient) {
    if (patient.emdType && !patient.emdType->empty())
        return insuranceTypeNumber(QString::fromStdString(*patient.emdType));
    // Reached only without an insurance type, as a set type decides alone, even for a child. An
    // age that is not known reads as 0 and gives 1, as 17 does; 18 gives nothing, and
    // saveEmdService then stops with a notice.
    const std::int64_t years = patient.ageDuration ? patient.ageDuration->years.value_or(0) : 0;
    if (years < 18) return 1;
    return std::nullopt;
}

// The length notice of the insurance text, shown as it stands (it has no translation).
constexpr const char* kShortDescription = "Даатгалд зориулсан үзлэгийн 300 тэмдэгт оруулна уу";

// An id that is absent or empty is no id.
std::optional<std::string> given(const std::optional<std::string>& id) {
    return id && !id->empty() ? id : std::nullopt;
}

// Looks the member up without throwing: a value that is no object, a missing key and a member that
// is not text all give "", which the callers take as not given.
std::string textMember(const Json& map, const char* key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The value of the first item map of the result that holds "a5"; null when none does.
const Json* diagnosisValue(const ArcheTypeResult& result) {
    // Static so that its address stays valid after the return. It lets an "a5" without a value be
    // told from no "a5" at all: the caller skips a result only in the second case.
    static const Json none;
    for (const ArcheTypeResultMap& items : result.results)
        for (const auto& [code, item] : items)
            if (code == "a5") return item.value ? &*item.value : &none;
    return nullptr;
}

// The code before the first " - " of "code - name", trimmed; nothing without " - ".
std::optional<std::string> codeBeforeName(const std::string& text) {
    // "J10 - Influenza" gives "J10". "J10-Influenza" has no spaced dash and gives nothing, so the
    // caller keeps the additional code it already had.
    const std::size_t dash = text.find(" - ");
    if (dash == std::string::npos) return std::nullopt;
    return QString::fromStdString(text.substr(0, dash)).trimmed().toStdString();
}

TemplateResultSearch diagnosisResults(const std::string& visitId) {
    TemplateResultSearch search;
    search.archetypeIds = std::vector<std::string>{emd_service::kMainDiagnosisArchetype,
                                                   emd_service::kAdditionalDiagnosisArchetype};
    search.visitIds = std::vector<std::string>{visitId};
    return search;
}

// The DRG group's sub-type as the service id; a code that is not an integer fails the send.
std::int64_t serviceIdOf(const std::optional<std::string>& subTypeCode) {
    // The exception ends in saveEmdService's catch, before anything of the service is sent, and
    // its text is shown to the user. An absent code fails the same way, with "" in the message.
    const auto id = subTypeCode ? field_readers::wholeNumber(Json(*subTypeCode)) : std::nullopt;
    if (!id) throw std::invalid_argument("hssubtypecode is not an integer: \"" + subTypeCode.value_or("") + "\"");
    return *id;
}

// Reads the practitioner from the running application's state, while loggedUserPractitionerId
// reads the stored user. An empty id counts as none, so it is not sent as "".
std::optional<std::string> loggedPractitionerOfApp() {
    AppProviders* providers = AppProviders::current();
    const auto practitioner = providers ? providers->app().loggedPractitioner() : nullptr;
    return practitioner ? given(practitioner->id) : std::nullopt;
}

QString messageOr(const std::optional<std::string>& message, const char* key) {
    // The his:: is needed: inside this namespace the plain name means this function, which expects
    // a translation key and not a finished text.
    return his::messageOr(message, translate(key));
}

// The visit's start as the update sends it.
Visit startedVisit(const std::string& visitId, const std::string& practitionerId, const std::optional<DateTime>& at) {
    return Visit::partial(visitId, {.status = toWireString(VisitStatus::InProgress),
                                    .practitionerId = practitionerId,
                                    .actualStartDateTime = at});
}

Json zaaltArguments(std::string descriptions) { return Json{{"descriptions", std::move(descriptions)}}; }

ZaaltChoice zaaltChoiceOf(const std::optional<Json>& answer) {
    ZaaltChoice choice;
    // A dialog closed without an answer gives an empty choice, and saveEmdService refuses a choice
    // that lacks either service id.
    if (!answer || !answer->is_object()) return choice;
    const auto number = [&](const char* key) {
        const auto it = answer->find(key);
        return it == answer->end() ? std::nullopt : field_readers::wholeNumber(*it);
    };
    choice.fromServiceId = number("typeCode");
    choice.toServiceId = number("subTypeCode");
    if (const auto it = answer->find("description"); it != answer->end() && it->is_string())
        choice.approvalDesc = it->get<std::string>();
    return choice;
}

} // namespace HIS_LOCAL
} // namespace

std::string loggedUserPractitionerId() {
    // The preferences may not be registered yet; that case, no stored user and a user without a
    // text id all give "".
    if (!Injector::instance().hasSharedPref()) return {};
    const auto user = sharedPref().getLoggedInUser();
    return user ? HIS_LOCAL::textMember(*user, "practitionerId") : std::string();
}

EmrProvider::EmrProvider(EmrRecordArgs args, QObject* parent) : QObject(parent), args_(std::move(args)) {
    // Not awaited: the run guards itself against outliving the holder.
    (void)init();
}

std::int64_t EmrProvider::storedSeconds() const {
    if (!visit_) return 0;
    // A missing or negative stored duration counts as 0, so a counter cannot start below zero.
    return std::max<std::int64_t>(visit_->duration.value_or(0), 0);
}

std::int64_t EmrProvider::getEncounterSeconds() const {
    if (!visit_) return 0;
    if (const auto start = visit_->actualStartDateTime) {
        const auto now = Clock::now().checkedEpochMicros();
        const auto from = start->checkedEpochMicros();
        // A start at 10:00:00 and a clock at 10:01:30.9 differ by 90,900,000 microseconds, which
        // gives 90 whole seconds. A start that lies ahead of this clock gives 0. If either time
        // cannot be converted, the stored duration is used below.
        if (now && from) return std::max<std::int64_t>((*now - *from) / 1000000, 0);
    }
    return storedSeconds();
}

void EmrProvider::setVisit(Visit visit) {
    visit_ = std::move(visit);
    // Renewed before the notification, so listeners see the new visit together with its own
    // duration.
    durationSeconds_ = storedSeconds();
    notify();
}

void EmrProvider::saveDuration(std::string visitId, std::int64_t seconds) {
    // The lambda captures nothing and takes its values as parameters, which live in the coroutine.
    // Captures would belong to the lambda object, which is gone once this function returns while
    // the call still waits. It touches no member either, so the save may finish after the record
    // has ended.
    [](std::string id, std::int64_t counted) -> QCoro::Task<void> {
        try {
            auto reply = co_await EncounterRepoImpl::instance().updateEncounterDuration(
                std::move(id), UpdateBodyEncounterStatus(counted));
            if (!reply.isSuccess) diag::print("Record state: encounter duration not stored");
        } catch (const std::exception& e) {
            HIS_LOCAL::logFailure("encounter duration not stored", e);
        }
    }(std::move(visitId), seconds);
}

std::string EmrProvider::visitStatusText() const {
    return visit_ ? visit_->status.value_or(std::string()) : std::string();
}

VisitStatus EmrProvider::visitStatus() const { return fromWire<VisitStatus>(visitStatusText()); }

QCoro::Task<void> EmrProvider::init() {
    if (isLoading_) co_return;
    // init holds no slot of its own, so this pointer tells after the waits whether the record
    // still exists.
    QPointer<EmrProvider> self(this);
    isLoading_ = true;
    notify();
    // Started together; each catches its own failures, so awaiting them one by one waits for all.
    QCoro::Task<void> visit = getVisit();
    // A QCoro task runs at once up to its first wait, so the four requests are already under way
    // before the first is awaited below.
    QCoro::Task<void> patient = getPatient();
    QCoro::Task<void> diagnosis = getEmdDiagnosis();
    QCoro::Task<void> study = getStudy();
    co_await std::move(visit);
    co_await std::move(patient);
    co_await std::move(diagnosis);
    co_await std::move(study);
    if (!self) co_return;
    isLoading_ = false;
    notify();
}

QCoro::Task<void> EmrProvider::getVisit() {
    const LoadSlot::Ticket ticket = visitSlot_.begin();
    try {
        auto reply = co_await VisitRepoImpl::instance().getVisit(args_.visitId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        // Must be set before getEpisode is called, which reads the episode's id from it. The
        // episode is not awaited, so the visit shows first and the episode follows with its own
        // notification.
        visit_ = std::move(reply.result);
        (void)getEpisode();
        // Opening a visit that is already running marks its tab with the start time, as
        // encounterToProgress does for one started here. A record opened without a navigation path
        // has no tab to mark.
        if (visitStatus() == VisitStatus::InProgress && args_.navigationPath) {
            const auto start = visit_->actualStartDateTime;
            if (start)
                Ports::tabs().updateStartDate(tabAddress(*args_.navigationPath), start,
                                              colorOfLowered(appointmentStatusColor(), QStringLiteral("in_service")));
        }
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("visit not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getEpisode() {
    const auto episodeId = visit_ ? visit_->episodeId : std::nullopt;
    if (!episodeId || episodeId->empty()) co_return;
    const LoadSlot::Ticket ticket = episodeSlot_.begin();
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEpisode(*episodeId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        episode_ = std::move(reply.result);
        // Sorted first because the loop below counts positions: with visits A, B and C by creation
        // time and B as this record's visit, visitSequence_ becomes 2. If the visit is not in the
        // list, the number stays as it was.
        HIS_LOCAL::sortByCreation(episode_->visits);
        const auto& visits = episode_->visits;
        for (std::size_t i = 0; i < visits.size(); ++i) {
            if (visits[i].id && *visits[i].id == args_.visitId) {
                visitSequence_ = int(i) + 1;
                break;
            }
        }
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("episode not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getPatient() {
    const LoadSlot::Ticket ticket = patientSlot_.begin();
    try {
        auto reply = co_await PatientRepoImpl::instance().getPatient(args_.patientId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        patient_ = std::move(reply.result);
        // Worked out at once with the patient and before the notification, since saveEmdService
        // refuses to send while it is empty.
        insuredTypeCode_ = HIS_LOCAL::insuredCategory(*patient_);
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("patient not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getEmdDiagnosis() {
    // A record without a type counts as outpatient. Claim lines are read for outpatient and
    // emergency records alone; for other types the line stays unset.
    const EMRType type = args_.type.value_or(EMRType::outpatient);
    if (type != EMRType::outpatient && type != EMRType::emergency) co_return;
    const LoadSlot::Ticket ticket = diagnosisSlot_.begin();
    try {
        auto reply = co_await EmdRepoImpl::instance().searchEmdDiagnosis(HIS_LOCAL::claimLinesOfVisit(args_.visitId));
        // An empty answer changes nothing, so it does not clear a line the record already holds.
        if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
        emdDiagnosis_ = std::move(reply.result->data.back());
        // The claim line's text replaces whatever setEmdDescription stored before, with "" when
        // the line has none.
        emdDescription_ = emdDiagnosis_->description.value_or(std::string());
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("claim lines not loaded", e);
    }
}

QCoro::Task<void> EmrProvider::getStudy() {
    if (!args_.studyId || args_.studyId->empty()) co_return;
    const LoadSlot::Ticket ticket = studySlot_.begin();
    try {
        auto reply = co_await RadiologyRepoImpl::instance().getStudy(*args_.studyId);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        // No notification here: when init starts this load, it notifies once all of its loads have
        // ended.
        study_ = std::move(reply.result);
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("study not loaded", e);
    }
}

void EmrProvider::setEmdDescription(std::string text) {
    emdDescription_ = std::move(text);
    notify();
}

QCoro::Task<void> EmrProvider::encounterToProgress() {
    if (!visit_) co_return;
    const VisitStatus status = visitStatus();
    // A finished or running visit is left alone, so a repeated start does not move its start time.
    // Other statuses, on hold included, go on.
    if (status == VisitStatus::Complete || status == VisitStatus::InProgress) co_return;
    const LoadSlot::Ticket ticket = progressSlot_.begin();
    try {
        const std::string practitionerId = loggedUserPractitionerId();
        // The start is the server's time and not this computer's, so a wrong local clock does not
        // reach the visit.
        const std::optional<DateTime> now = co_await PmsApi::getSystemDate();
        if (!ticket) co_return;
        const Visit body = HIS_LOCAL::startedVisit(args_.visitId, practitionerId, now);
        auto reply = co_await VisitRepoImpl::instance().updateVisit(args_.visitId, body);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        // Marked only once the server has taken the start, so a refused start leaves no running tab.
        if (now)
            Ports::tabs().updateStartDate(tabAddress(args_.navigationPath.value_or("")), now,
                                          colorOfLowered(appointmentStatusColor(), QStringLiteral("in_service")));
        visit_ = std::move(reply.result);
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("examination not started", e);
    }
}

// Gives true once the service is accepted and nothing in every other case, never false. The steps
// run from local checks to the server: category and text length, the diagnosis and its DRG group,
// the extra choice some groups need, the episode, then the send. A missing part stops the run with
// its own notice before the service is sent.
QCoro::Task<std::optional<bool>> EmrProvider::saveEmdService(QObject* screen) {
    const LoadSlot::Ticket ticket = serviceSlot_.begin();
    const QPointer<QObject> shown(screen);
    if (!insuredTypeCode_) {
        EmdPopups::showInfo(screen, translate("Даатгуулагчийн төрлөө тохируулна уу"));
        co_return std::nullopt;
    }
    // The text checked is the text sent, whatever the explorer writes meanwhile.
    const std::string description = emdDescription_;
    // Characters are counted and not bytes: a Cyrillic letter takes two bytes in UTF-8, so by
    // size() 150 letters would already measure 300.
    if (field_readers::charCount(description) < emd_service::kDescriptionLength) {
        EmdPopups::showInfo(screen, QString::fromUtf8(HIS_LOCAL::kShortDescription));
        co_return std::nullopt;
    }
    std::optional<std::string> failure;
    try {
        const auto results = co_await ReportRepoImpl::instance().searchResult(HIS_LOCAL::diagnosisResults(args_.visitId));
        if (!ticket) co_return std::nullopt;
        std::optional<DrgDiagnose> drg;
        std::optional<std::string> additionalCode;
        // Later results win. The last main diagnosis decides the group, and the last additional
        // diagnosis with a readable code gives the additional code.
        for (const ArcheTypeResult& result : results) {
            const Json* value = HIS_LOCAL::diagnosisValue(result);
            if (!value) continue;
            if (result.archetypeId == emd_service::kMainDiagnosisArchetype) {
                // An empty code would match every DRG group: it finds none.
                const std::string code = HIS_LOCAL::textMember(*value, "code");
                // Cleared before the search, so a main diagnosis without a code does not leave the
                // group of an earlier one standing.
                drg.reset();
                if (!code.empty()) drg = co_await EmdRepoImpl::instance().getDrgDiagnose(code);
                if (!ticket) co_return std::nullopt;
            } else if (result.archetypeId == emd_service::kAdditionalDiagnosisArchetype) {
                if (auto code = HIS_LOCAL::codeBeforeName(HIS_LOCAL::textMember(*value, "value")))
                    additionalCode = std::move(code);
            }
        }
        if (!drg) {
            EmdPopups::showInfo(screen, translate("Онош сонгоно уу"));
            co_return std::nullopt;
        }
        // An unreadable code counts as 0 for the episode test and the group, but is not sent like
        // that: serviceIdOf throws on the same code further down.
        const std::int64_t subTypeCode =
            drg->hssubtypecode ? field_readers::wholeNumber(Json(*drg->hssubtypecode)).value_or(0) : 0;

        ZaaltChoice zaalt;
        // Only groups listed in emdControl need the pair of service ids from the dialog; for the
        // others the choice stays empty and is sent so.
        if (drg->drgcode && emdControl().count(*drg->drgcode) != 0) {
            zaalt = co_await showDialogZaalt(screen, description);
            if (!ticket) co_return std::nullopt;
            if (!zaalt.fromServiceId || !zaalt.toServiceId) {
                EmdPopups::showInfo(screen, translate("Заалт гүйцэт оруулна уу"));
                co_return std::nullopt;
            }
        }

        std::optional<std::string> episodeId = visit_ ? HIS_LOCAL::given(visit_->episodeId) : std::nullopt;
        // One sub-type cannot go without an episode, so it is created here when the visit has
        // none. Other sub-types are sent with the visit's episode or with none.
        if (subTypeCode == emd_service::kEpisodeSubTypeCode && !episodeId) {
            episodeId = co_await createEpisode();
            if (!ticket) co_return std::nullopt;
            if (!episodeId) {
                EmdPopups::showError(screen, translate("Failed_to_create_episode"));
                co_return std::nullopt;
            }
        }

        CreateBodyDiagnosis diagnosis;
        diagnosis.icdGroup = Json(subTypeCode);
        diagnosis.icdCode = drg->icd10code;
        diagnosis.icdCodeName = drg->drgnamel;
        diagnosis.icdAddCode = additionalCode;
        diagnosis.icd9Code = drg->icd9code;
        diagnosis.drgCode = drg->drgcode;
        diagnosis.description = description;

        const DateTime now = Clock::now();
        CreateBodyEmdInsuranceComplete body(now, now, std::move(diagnosis));
        body.episodeId = episodeId;
        body.visitId = args_.visitId;
        body.patientId = args_.patientId;
        body.locationId = visit_ ? visit_->locationId : std::nullopt;
        const auto visitPractitioner = visit_ ? HIS_LOCAL::given(visit_->practitionerId) : std::nullopt;
        // The visit's own practitioner comes first; the logged one stands in when the visit names
        // none or has an empty id.
        body.practitionerId = visitPractitioner ? visitPractitioner : HIS_LOCAL::loggedPractitionerOfApp();
        body.hicsServiceId = HIS_LOCAL::serviceIdOf(drg->hssubtypecode);
        body.freeTypeId = *insuredTypeCode_;
        // A patient of unknown age counts as an adult.
        const std::int64_t years = patient_ ? patient_->shownAge().value_or(20) : 20;
        // The limit lies at six: 5 years give 1, 6 years give 2, and the 20 assumed for an unknown
        // age gives 2.
        body.ageType = years < 6 ? 1 : 2;
        body.fromServiceId = zaalt.fromServiceId;
        body.toServiceId = zaalt.toServiceId;
        body.approvalDesc = zaalt.approvalDesc;

        // An episode created above is not loaded yet: it counts as none.
        const bool addedVisit = episode_ && episode_->visits.size() > 1;
        ResponseMeta reply;
        // An episode with two or more loaded visits gets the service through addVisit. With one
        // visit or no loaded episode it goes through saveComplete.
        if (addedVisit)
            reply = (co_await EmdRepoImpl::instance().addVisit(body)).meta();
        else
            reply = (co_await EmdRepoImpl::instance().saveComplete(body)).meta();
        if (!ticket) co_return std::nullopt;
        if (reply.isSuccess) {
            Notifier::success(translate("Successfully"));
            // Not awaited: the record shows the old claim line and visit until they arrive.
            (void)getEmdDiagnosis();
            (void)getVisit();
            co_return true;
        }
        // Only while the calling screen is still shown (a null screen means the current one).
        if (!screen || shown) EmdPopups::showInfo(shown, HIS_LOCAL::messageOr(reply.ownMessage(), "Error"));
        co_return std::nullopt;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Only an exception leads here, as every path inside the try has returned, so failure is set.
    diag::print("ERROR: " + *failure);
    if (ticket) Notifier::error(translate("Error") + QStringLiteral(": ") + QString::fromStdString(*failure));
    co_return std::nullopt;
}

QCoro::Task<ZaaltChoice> EmrProvider::showDialogZaalt(QObject* screen, std::string descriptions) {
    (void)screen;  // the dialog port opens over the window that holds the screen
    const Json arguments = HIS_LOCAL::zaaltArguments(std::move(descriptions));
    const auto answer = co_await openDialog(emr_dialogs::kZaalt, arguments);
    co_return HIS_LOCAL::zaaltChoiceOf(answer);
}

QCoro::Task<std::optional<std::string>> EmrProvider::createEpisode() {
    const LoadSlot::Ticket ticket = episodeCreateSlot_.begin();
    const DateTime now = Clock::now();
    // The episode's span begins now and ends a fixed number of seconds later, both counted from
    // the one clock reading.
    CreateBodyEpisode body(now, now.addSeconds(emd_service::kEpisodeSeconds));
    body.title = emd_service::kEpisodeTitle;
    body.emd = args_.emd;
    body.patientId = args_.patientId;
    body.locationId = visit_ ? visit_->locationId : std::nullopt;
    body.specialityId = visit_ ? visit_->specialityId : std::nullopt;
    body.practitionerId = HIS_LOCAL::given(loggedUserPractitionerId());
    body.visitIds = {args_.visitId};
    try {
        auto reply = co_await EncounterRepoImpl::instance().createEpisode(body);
        if (!ticket || !reply.isSuccess || !reply.result) co_return std::nullopt;
        (void)getVisit();
        // The caller must use this id and not the one in visit_, because the reload started above
        // has not arrived yet.
        co_return reply.result->id;
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("episode not created", e);
    }
    co_return std::nullopt;
}

QCoro::Task<void> EmrProvider::sendEpisode(QObject* screen) {
    const LoadSlot::Ticket ticket = sendSlot_.begin();
    const QPointer<QObject> shown(screen);
    CreateBodyEmdSendEpisode body;
    body.episodeId = visit_ ? visit_->episodeId : std::nullopt;
    body.salesName = visit_ ? visit_->serviceName : std::nullopt;
    // Stays empty after an exception, so the popup then shows the translated "Error" while the
    // cause goes to the log alone.
    std::optional<std::string> message;
    try {
        const auto reply = co_await EmdRepoImpl::instance().sendEpisode(body);
        if (!ticket) co_return;
        if (reply.isSuccess) {
            Notifier::success(translate("Successfully"));
            co_return;
        }
        message = reply.ownMessage();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("episode not sent", e);
    }
    // The guarded pointer is passed and not screen, which may have been destroyed during the wait.
    if (ticket) EmdPopups::showError(shown, HIS_LOCAL::messageOr(message, "Error"));
}

// Shows the error itself when no id is configured, so a caller just stops on an empty result.
std::optional<std::string> EmrProvider::getNationality(QObject* screen) const {
    AppProviders* providers = AppProviders::current();
    const auto practitioner = providers ? providers->app().loggedPractitioner() : nullptr;
    if (practitioner && practitioner->nationalityId && !practitioner->nationalityId->empty())
        return practitioner->nationalityId;
    EmdPopups::showError(screen, translate("Please_configure_the_nationality_id"));
    return std::nullopt;
}

QCoro::Task<void> EmrProvider::cancelEmdService(QObject* screen) {
    const auto regNo = getNationality(screen);
    // The registration number is asked for first, so its error appears even on a record that has
    // no claim line.
    if (!regNo || !emdDiagnosis_) co_return;
    const LoadSlot::Ticket ticket = cancelSlot_.begin();
    // The body's "visitId" carries the claim line's own id, as the insurance expects it.
    const bool cancelled = co_await EmdRepoImpl::instance().cancelService(
        screen, *regNo, emdDiagnosis_->parentServiceNumber.value_or(""), emdDiagnosis_->id.value_or(""));
    if (!ticket || !cancelled) co_return;
    // The line is dropped here without a reload, and the visit's stored start code goes with it.
    // Both happen before the notification, at which EmrHeaderState compares its mark and gives up
    // an acceptance that belonged to the cancelled line.
    emdDiagnosis_.reset();
    if (Injector::instance().hasSharedPref()) sharedPref().removeHicsStartCode(args_.visitId);
    notify();
}

} // namespace his

#include "moc_emr_provider.cpp"
