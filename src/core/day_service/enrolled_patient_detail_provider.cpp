/*
 * Loads one episode, then the visits it lists, and publishes both together with the patient under
 * a single changed() signal. Construction starts the load and fills the two forms without waiting
 * for the reply. The load may outlast its holder or be overtaken by a newer one, so getEpisode()
 * checks for both after each wait. A failed episode read leaves the earlier state alone, while a
 * failed visit read gives the episode an empty visit list.
 */
#include "core/day_service/enrolled_patient_detail_provider.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include <QPointer>

#include "core/app/app_providers.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/record.h"
#include "core/directory/practitioner.h"
#include "core/net/crud_context.h"
#include "core/store/status_tables.h"
#include "core/emr/encounter_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
namespace enrolled_patient_detail {

BaseFilter visitsFilter(const std::vector<std::string>& visitIds) {
    BaseFilter filter;
    filter.setRange(100, 0);
    // The ids go out as one JSON array, so a single request asks for all visits of the episode
    // instead of one request per visit.
    filter.setFilterAnd("id", "EQ", Json(visitIds), "visit");
    return filter;
}

void logError(const char* what, const std::exception& error) {
    diag::print(std::string(what) + ": " + error.what());
}

Json dateField(const char* label, const DateTime& value, int id) {
    Json field = Json::object();
    field["type"] = "date";
    // The label is translated while the form is built, so a form keeps the wording it had when its
    // holder was created.
    field["label"] = translate(label).toStdString();
    field["value"] = value.toPlainString();
    field["id"] = id;
    return field;
}

Json dropdownField(const char* label, std::initializer_list<const char*> options, int id) {
    Json field = Json::object();
    field["type"] = "dropdown";
    field["label"] = translate(label).toStdString();
    Json texts = Json::array();
    for (const char* option : options) texts.push_back(translate(option).toStdString());
    field["options"] = std::move(texts);
    field["selected"] = nullptr;
    field["id"] = id;
    return field;
}

} // namespace enrolled_patient_detail

EnrolledPatientDetailProvider::EnrolledPatientDetailProvider(QString episodeId, QObject* parent)
    : QObject(parent), episodeId_(std::move(episodeId)) {
    // Not awaited: the task guards itself against outliving the holder.
    (void)getEpisode();
    // One clock reading serves both dates, which keeps them exactly 86400 seconds apart.
    const DateTime now = Clock::now();
    form_ = {enrolled_patient_detail::dateField("Enrolled_date", now, 4),
             enrolled_patient_detail::dateField("Administered_date", now.addSeconds(86400), 1)};
    // Ids are unique only within one form: 1 is "Administered_date" in form_ and "Type" here.
    form2_ = {enrolled_patient_detail::dropdownField("Doctor", {"Bat", "Saraa", "Tuya"}, 2),
              enrolled_patient_detail::dropdownField("Type", {"Type 1", "Type 2", "Type 3"}, 1)};
}

const std::vector<DropdownItem>& EnrolledPatientDetailProvider::typeOfConclusionOptions() {
    // Built once, at the first call; the returned reference stays valid because the list is
    // static.
    static const std::vector<DropdownItem> options = {
        DropdownItem(QStringLiteral("Дотоод эрхтнүүдийн тогтолцоог илрүүлэх "), QStringLiteral("0")),
        DropdownItem(QStringLiteral("Дотоод эрхтнүүдийн тогтолцоог илрүүлэх 1"), QStringLiteral("1")),
        DropdownItem(QStringLiteral("Дотоод эрхтнүүдийн тогтолцоог илрүүлэх 2"), QStringLiteral("2")),
    };
    return options;
}

void EnrolledPatientDetailProvider::onChangeSelectedTypeOfConclusion(const std::optional<QString>& value) {
    selectedTypeOfConclusion_ = value;
    emit changed();
}

bool EnrolledPatientDetailProvider::isEpisodeId(const QString& id) {
    // The test is on characters, not on existence: "a.b" passes, "a/b" and "a..b" do not.
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1String(".."));
}

void EnrolledPatientDetailProvider::setImage(QByteArray bytes) {
    image_ = std::move(bytes);
    emit changed();
}

void EnrolledPatientDetailProvider::onChangeValues(const Json&) { emit changed(); }

QString EnrolledPatientDetailProvider::typeKey(const std::optional<std::string>& episodeType) {
    return episodeType ? capitalizeCode(QString::fromStdString(*episodeType)) : QString();
}

QString EnrolledPatientDetailProvider::practitionerNameOf(const EpisodeStatus& status) {
    if (!status.practitionerId || status.practitionerId->empty()) return {};
    // The lookup is local, with no request to the server, so it can answer at once with a name or
    // an empty text.
    const std::optional<Json> kept = crud_context::readFromBox("practitioners", *status.practitionerId);
    if (!kept || !kept->is_object()) return {};
    try {
        return QString::fromStdString(Practitioner::fromJson(*kept).fullName());
    } catch (const RecordReadError& e) {
        enrolled_patient_detail::logError("Status practitioner not read", e);
        return {};
    }
}

QCoro::Task<void> EnrolledPatientDetailProvider::getEpisode() {
    if (!isEpisodeId(episodeId_)) co_return;
    // The pointer turns null when the holder is destroyed. After a wait it has to be tested first,
    // before episodeGeneration_ or another member is touched.
    QPointer<EnrolledPatientDetailProvider> self(this);
    // The load started by the constructor takes number 1. If a second call takes 2 before that
    // reply arrives, the first finds 1 != 2 and stops, so an older reply cannot overwrite a newer
    // one.
    const unsigned generation = ++episodeGeneration_;
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEpisode(episodeId_.toStdString());
        if (!self || generation != episodeGeneration_ || !reply.isSuccess) co_return;
        std::optional<Episode> loaded = std::move(reply.result);
        if (loaded) {
            // getVisits() is static and owns its copy of the ids, so it uses nothing of the holder
            // while it waits.
            auto visits = co_await getVisits(loaded->getVisitIds());
            if (!self || generation != episodeGeneration_) co_return;
            loaded->visits = std::move(visits);
        }
        // The patient is copied before the episode is moved away on the next line; the other order
        // would read a moved-from value. A successful reply without an episode clears both.
        patient_ = loaded ? loaded->patient : std::nullopt;
        episode_ = std::move(loaded);
        emit changed();
    } catch (const std::exception& e) {
        enrolled_patient_detail::logError("Episode not loaded", e);
    }
}

QCoro::Task<std::vector<Visit>> EnrolledPatientDetailProvider::getVisits(std::vector<std::string> visitIds) {
    try {
        auto reply = co_await VisitRepoImpl::instance().searchVisit(enrolled_patient_detail::visitsFilter(visitIds));
        if (reply.isSuccess && reply.result) co_return std::move(reply.result->data);
    } catch (const std::exception& e) {
        enrolled_patient_detail::logError("Visits not loaded", e);
    }
    // Reached after an exception as well as after an unsuccessful or empty reply, so callers
    // cannot tell a failure from an episode without visits.
    co_return std::vector<Visit>();
}

// The application-wide holder belongs to no episode.
EnrolledPatientDetailProvider& AppProviders::enrolledPatientDetail() {
    return holder<EnrolledPatientDetailProvider>(
        [](QObject* parent) { return new EnrolledPatientDetailProvider(QString(), parent); });
}

} // namespace his

#include "moc_enrolled_patient_detail_provider.cpp"
