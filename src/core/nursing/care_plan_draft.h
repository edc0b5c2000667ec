#pragma once

// A new care plan as the care-plan dialog enters it: title, description, type, room, the plan's
// dates with their rules, and one activity per chosen service, keyed by the service's id in the
// order added. What it refuses comes back as the translation key of its message.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/directory/location.h"
#include "core/directory/service.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

struct Visit;

class CarePlanDraft {
public:
    using Activities = std::vector<std::pair<std::string, CreateCarePlanActivity>>;

    // Both plan dates start at `now`; the type is "OUTPATIENT".
    CarePlanDraft(std::string visitId, std::string patientId, std::optional<std::string> episodeId, DateTime now);

    std::optional<std::string> title;
    std::optional<std::string> description;
    std::string episodeType = "OUTPATIENT";
    // The plan-level room, handed to the activities added after it was chosen.
    std::optional<std::string> locationId;
    std::optional<Location> location;

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const Activities& activities() const { return activities_; }
    // Grows with every service added (the service field starts empty again).
    int addedCount() const { return addedCount_; }

    // The visit's type becomes the plan's when it is one of the episode types.
    void takeEpisodeTypeOf(const Visit& visit);

    // Nothing chosen gives `now`. Refused: a date before `now` less 24 hours
    // ("Date_must_be_in_future"), a day after the end's ("Start_date_must_be_before_end_date").
    // Plan and activity dates are compared by local day.
    const char* setStartDate(const std::optional<DateTime>& date, const DateTime& now);
    // Nothing chosen gives `now`. Refused: a day before the start's ("End_date_must_be_after_start_date").
    const char* setEndDate(const std::optional<DateTime>& date, const DateTime& now);

    // Adds the service with frequency "QD", repeat count 1, the plan's start and the plan-level
    // room; refused when it was added already ("Service_already_added").
    const char* addService(const Service& service);
    // An empty choice is ignored; refused outside the plan's days
    // ("Start_date_must_be_between_plan_dates").
    const char* setActivityStart(const std::string& serviceId, const std::optional<DateTime>& date);
    void setActivityLocation(const std::string& serviceId, const std::optional<Location>& location);
    void setActivityFrequency(const std::string& serviceId, const std::optional<std::string>& frequency);
    // The whole number typed; 1 when the text is no number.
    void setActivityRepeat(const std::string& serviceId, const QString& text);

    // Why the plan cannot be saved yet: nothing when it can; "Please_add_at_least_one_activity"
    // without activities. The required title is the form's own check.
    const char* saveRefusal() const;
    // The create body; the signed-in practitioner is its practitioner.
    CreateBodyCarePlan body(std::optional<std::string> practitionerId) const;

private:
    CreateCarePlanActivity* activity(const std::string& serviceId);

    std::string visitId_;
    std::string patientId_;
    std::optional<std::string> episodeId_;
    DateTime startDate_;
    DateTime endDate_;
    Activities activities_;
    int addedCount_ = 0;
};

// What the care-plan dialog is opened with: {"visitId", "patientId", "dialogType" ("view" or
// anything else for a new plan), "carePlanId" (text or null), "episodeId" (text or null)}.
struct NursingCarePlanArgs {
    std::string visitId;
    std::string patientId;
    bool view = false;
    std::optional<std::string> carePlanId;
    std::optional<std::string> episodeId;
    static NursingCarePlanArgs read(const Json& json);
};

// The care-plan dialog's state: the draft, and in view mode the loaded plan with its tasks.
class NursingCarePlanHolder : public QObject {
    Q_OBJECT
public:
    // Asks for the plan when the arguments name one, and for the visit's type when they name one.
    explicit NursingCarePlanHolder(NursingCarePlanArgs args, QObject* parent = nullptr);

    const NursingCarePlanArgs& args() const { return args_; }
    // Shown read-only, without "Save".
    bool viewMode() const { return args_.view; }
    CarePlanDraft& draft() { return draft_; }
    const CarePlanDraft& draft() const { return draft_; }
    const std::optional<CarePlan>& plan() const { return plan_; }
    // The plan's tasks, activity by activity.
    const std::vector<CarePlanTask>& tasks() const { return tasks_; }
    // Grows when the plan or the visit's type arrived.
    int revision() const { return revision_; }

    QCoro::Task<void> loadPlan();
    QCoro::Task<void> loadVisit();
    // Refused without an activity (the error popup) or in view mode; true once the server
    // took the plan; a failure leaves everything entered and shows nothing.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    NursingCarePlanArgs args_;
    CarePlanDraft draft_;
    std::optional<CarePlan> plan_;
    std::vector<CarePlanTask> tasks_;
    int revision_ = 0;
    LoadSlot plans_{this};
    LoadSlot visits_{this};
};

} // namespace his
