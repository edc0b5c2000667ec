// The task setup values: what is missing refuses the save, and the task is sent with the
// priority's code.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/directory/practitioner.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/setup_task_state.h"

using namespace his;

namespace setup_task_state_test {

// Only the id is filled in, and the last row of the table below shows that this is enough for a
// save.
his::Practitioner nurse(const char* id) {
    his::Practitioner p;
    p.id = std::string(id);
    return p;
}

TEST(SetupTaskState, AMissingPractitionerDateOrDescriptionRefusesTheSave) {
    // The clock must be fixed before a state is made, because a new state takes its date from
    // today.
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    struct Case {
        const char* name;
        std::optional<his::Practitioner> practitioner;
        bool dated;
        const char* description;
        bool refused;
    };
    // Each refused row lacks at least one of the three values. Three spaces count as no
    // description, and a practitioner without an id counts as none.
    const Case cases[] = {
        {"nothing chosen", std::nullopt, true, "", true},
        {"only a practitioner", nurse("pr1"), true, "", true},
        {"a blank description", nurse("pr1"), true, "   ", true},
        {"no practitioner", std::nullopt, true, "Turn the patient", true},
        {"a practitioner without id", his::Practitioner(), true, "Turn the patient", true},
        {"no date", nurse("pr1"), false, "Turn the patient", true},
        {"everything", nurse("pr1"), true, "Turn the patient", false},
    };
    for (const Case& c : cases) {
        SetupTaskState state;
        state.choosePractitioner(c.practitioner);
        // The dated rows choose no date and rely on the one a new state starts with, so only an
        // explicit nullopt makes the date missing.
        if (!c.dated) state.chooseDate(std::nullopt);
        state.setDescription(c.description);
        // A null refusal means the save may go ahead; otherwise the same key comes back whichever
        // value is missing.
        const char* refusal = state.refusal();
        EXPECT_EQ(refusal != nullptr, c.refused) << c.name;
        if (refusal) {
            EXPECT_STREQ(refusal, "Please_fill_all_fields") << c.name;
        }
    }
}

TEST(SetupTaskState, TheTaskCarriesThePriorityCodeAndNoStatus) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    SetupTaskState state;
    // The clock stands at 10:30, yet the date is 00:00 of that day, so the time of day is dropped.
    EXPECT_EQ(state.date(), DateTime::local(2025, 3, 7)) << "today at first";
    EXPECT_EQ(state.priority(), "LOW") << "untouched";
    state.choosePractitioner(nurse("pr1"));
    state.setDescription("Turn the patient");
    Json sent = state.task().toJson();
    EXPECT_EQ(sent["priority"], "LOW");
    EXPECT_EQ(sent["practitionerId"], "pr1");
    EXPECT_EQ(sent["description"], "Turn the patient");
    EXPECT_EQ(sent["date"], DateTime::local(2025, 3, 7).toIsoString());
    EXPECT_EQ(sent["voided"], false);
    EXPECT_EQ(sent["id"], "");
    EXPECT_TRUE(sent["status"].is_null());

    state.choosePriority("HIGH");
    EXPECT_EQ(state.task().toJson()["priority"], "HIGH");
    // A text that is not a priority code is ignored, so the HIGH chosen before it stays.
    state.choosePriority("Дээд");
    EXPECT_EQ(state.priority(), "HIGH") << "a label is no code";
    state.chooseDate(DateTime::local(2025, 3, 9));
    EXPECT_EQ(state.task().toJson()["date"], DateTime::local(2025, 3, 9).toIsoString());
}

} // namespace setup_task_state_test
