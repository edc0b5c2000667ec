// The rows of the practitioner assignment: adding, updating and removing rows, the check before
// saving and the pairs it hands back.
#include <gtest/gtest.h>

#include "core/emergency/assign_practitioner_provider.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"

using namespace his;

TEST(AssignPractitionerProviderTest, RowsComeAndGoAndARoleEnablesThePractitioner) {
    AssignPractitionerProvider holder;
    int changes = 0;
    QObject::connect(&holder, &AssignPractitionerProvider::changed, [&] { ++changes; });
    ASSERT_EQ(holder.rows().size(), 1u);  // one empty row at the start
    EXPECT_FALSE(holder.rows()[0].practitionerEnabled);
    holder.onAddMorePractitioner();
    holder.onAddMorePractitioner();
    ASSERT_EQ(holder.rows().size(), 3u);
    const int lastKey = holder.rows()[2].key;
    holder.onUpdatePractitioner(1, {{AssignPractitionerProvider::practitionerField, "p1"}});
    EXPECT_FALSE(holder.rows()[1].practitionerEnabled);  // no role yet
    holder.onUpdatePractitioner(1, {{AssignPractitionerProvider::roleField, "Nurse"}});
    EXPECT_TRUE(holder.rows()[1].practitionerEnabled);
    holder.removePractitioner(0);
    ASSERT_EQ(holder.rows().size(), 2u);
    EXPECT_EQ(holder.roleOf(0), QString("Nurse"));
    EXPECT_EQ(holder.rows()[1].key, lastKey);  // the others keep their keys
    holder.removePractitioner(7);               // no such row: nothing
    holder.onUpdatePractitioner(-1, {});
    EXPECT_EQ(holder.rows().size(), 2u);
    EXPECT_EQ(changes, 5);
}

TEST(AssignPractitionerProviderTest, TheCheckWantsARoleInTheFirstRow) {
    struct Case {
        const char* what;
        std::vector<std::map<int, QString>> rows;  // none: every row removed
        bool valid;
    };
    const std::vector<Case> cases{
        {"no rows", {}, false},
        {"an empty first row", {{}}, false},
        {"a practitioner without a role", {{{1, "p1"}}}, false},
        {"an empty role", {{{0, ""}}}, false},
        {"a role in the first row", {{{0, "Nurse"}}, {}}, true},
        {"a role only in the second row", {{}, {{0, "Nurse"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingPopupPort popups;
        AssignPractitionerProvider holder;
        holder.removePractitioner(0);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            holder.onAddMorePractitioner();
            holder.onUpdatePractitioner(int(i), c.rows[i]);
        }
        EXPECT_EQ(holder.validate(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(popups.shown.empty());
        } else {
            ASSERT_EQ(popups.shown.size(), 1u);
            EXPECT_EQ(popups.shown[0].kind, "error");
            EXPECT_EQ(popups.shown[0].text, QStringLiteral("Please_select_practitioner"));
        }
    }
}

TEST(AssignPractitionerProviderTest, ThePairsAreTheRowsWithARole) {
    AssignPractitionerProvider holder;
    holder.onAddMorePractitioner();
    holder.onAddMorePractitioner();
    holder.onUpdatePractitioner(0, {{0, "Nurse"}, {1, "p1"}});
    holder.onUpdatePractitioner(1, {{1, "p2"}});
    holder.onUpdatePractitioner(2, {{0, "Doctor"}, {1, ""}});
    const std::vector<PractitionerAssignment> expected{{"Nurse", std::string("p1")}, {"Doctor", std::nullopt}};
    EXPECT_EQ(holder.assignments(), expected);
}
