// The rows of the practitioner assignment: adding, updating and removing rows, the check before
// saving and the pairs it hands back.
#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/emergency/assign_practitioner_provider.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;

// A role value is what enables a row's practitioner field. The test also follows the row keys
// through a removal, because a key must stay with its row while the row's index moves.
TEST(AssignPractitionerProviderTest, RowsComeAndGoAndARoleEnablesThePractitioner) {
    AssignPractitionerProvider holder;
    int changes = 0;
    // Connected after construction, so the row the holder starts with is not counted among the
    // changes.
    QObject::connect(&holder, &AssignPractitionerProvider::changed, [&] { ++changes; });
    ASSERT_EQ(holder.rows().size(), 1u);  // one empty row at the start
    EXPECT_FALSE(holder.rows()[0].practitionerEnabled);
    holder.onAddMorePractitioner();
    holder.onAddMorePractitioner();
    ASSERT_EQ(holder.rows().size(), 3u);
    // Taken before any removal, so the same row can be recognised after it moves from index 2 to
    // index 1.
    const int lastKey = holder.rows()[2].key;
    holder.onUpdatePractitioner(1, {{AssignPractitionerProvider::practitionerField, "p1"}});
    EXPECT_FALSE(holder.rows()[1].practitionerEnabled);  // no role yet
    holder.onUpdatePractitioner(1, {{AssignPractitionerProvider::roleField, "Nurse"}});
    EXPECT_TRUE(holder.rows()[1].practitionerEnabled);
    // Removing row 0 moves the Nurse row from index 1 to index 0, where its role is read next.
    holder.removePractitioner(0);
    ASSERT_EQ(holder.rows().size(), 2u);
    EXPECT_EQ(holder.roleOf(0), QString("Nurse"));
    EXPECT_EQ(holder.rows()[1].key, lastKey);  // the others keep their keys
    holder.removePractitioner(7);               // no such row: nothing
    holder.onUpdatePractitioner(-1, {});
    EXPECT_EQ(holder.rows().size(), 2u);
    // Two adds, two updates and one removal make 5. The calls with index 7 and index -1 must not
    // signal a change.
    EXPECT_EQ(changes, 5);
}

TEST(AssignPractitionerProviderTest, TheCheckWantsARoleInTheFirstRow) {
    struct Case {
        const char* what;
        // The inner maps use raw field numbers, 0 for the role and 1 for the practitioner. Each
        // map fills one row, and an empty map leaves its row empty.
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
        // Made anew for each case, so the popups counted below come from this case's check alone.
        test::RecordingPopupPort popups;
        AssignPractitionerProvider holder;
        // The holder starts with one empty row. Removing it lets the table alone decide the number
        // of rows, and "no rows" really reaches the check with none.
        holder.removePractitioner(0);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            holder.onAddMorePractitioner();
            // A new row is appended, so after i earlier adds it has index i and the update reaches
            // the row just added.
            holder.onUpdatePractitioner(int(i), c.rows[i]);
        }
        EXPECT_EQ(holder.validate(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(popups.shown.empty());
        } else {
            // A failed check shows exactly one error, whichever of the four ways it failed.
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
    // The three rows cover a role with a practitioner, a practitioner without a role, and a role
    // whose practitioner is an empty string.
    holder.onUpdatePractitioner(0, {{0, "Nurse"}, {1, "p1"}});
    holder.onUpdatePractitioner(1, {{1, "p2"}});
    holder.onUpdatePractitioner(2, {{0, "Doctor"}, {1, ""}});
    // The "p2" row is left out because it has no role. The Doctor row stays, with its empty
    // practitioner turned into no value, and the pairs keep the order of the rows.
    const std::vector<PractitionerAssignment> expected{{"Nurse", std::string("p1")}, {"Doctor", std::nullopt}};
    EXPECT_EQ(holder.assignments(), expected);
}

TEST(AssignPractitionerProviderTest, ARowCanStartWithARoleAndAPractitioner) {
    AssignPractitionerProvider holder;
    holder.onAddMorePractitioner("Nurse", "p1");
    ASSERT_EQ(holder.rows().size(), 2u);
    EXPECT_EQ(holder.rows()[0].initialRole, QString());
    EXPECT_EQ(holder.rows()[1].initialRole, QString("Nurse"));
    EXPECT_EQ(holder.rows()[1].initialPractitioner, QString("p1"));
    // The given role and practitioner are kept apart as initial values. They do not count as
    // entered values, so the practitioner stays disabled until an update brings a role.
    EXPECT_TRUE(holder.rows()[1].values.empty());
    EXPECT_FALSE(holder.rows()[1].practitionerEnabled);
}

namespace assign_practitioner_search_test {

using his::test::StubReply;

constexpr const char* kRoleSearch = "/main/practitioner-role/search";
constexpr const char* kPractitionerSearch = "/main/practitioner/search";

class AssignPractitionerSearchTest : public test::ServerFixture {
protected:
    // Gives the body of the newest request to the path, or a null Json if none was sent, so a
    // missing request fails the comparison instead of reading the back of an empty vector.
    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(AssignPractitionerSearchTest, RolesLikeTheText) {
    // The second record has no role, to show that an incomplete record still becomes an item, with
    // an empty label.
    stub->on("POST", kRoleSearch, StubReply::json(R"({"data":[{"id":"r1","role":"Nurse","voided":false},{"id":"r2","voided":false}]})"));
    const auto items = QCoro::waitFor(AssignPractitionerProvider::searchPractitionerRole("nu"));
    // The typed text is wrapped in percent signs for the LI match, "nu" becoming "%nu%", and only
    // the first 15 matches are asked for.
    EXPECT_EQ(lastBody(kRoleSearch), Json::parse(R"({
        "filter":[[{"key":"role","operation":"LI","value":"%nu%","obj":null}]],
        "range":{"count":15,"page":0},"sort":[]})"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, QString("Nurse"));
    EXPECT_EQ(items[0].value, QString("Nurse"));
    EXPECT_EQ(items[1].label, QString());
}

TEST_F(AssignPractitionerSearchTest, EachRowSearchesPractitionersOfItsOwnRole) {
    stub->on("POST", kPractitionerSearch,
             StubReply::json(R"({"data":[{"id":"p7","firstName":"Bat","lastName":"Dorj","voided":false}]})"));
    AssignPractitionerProvider holder;
    holder.onAddMorePractitioner();
    holder.onUpdatePractitioner(0, {{AssignPractitionerProvider::roleField, "Nurse"}});
    holder.onUpdatePractitioner(1, {{AssignPractitionerProvider::roleField, "Doctor"}});
    // The second argument is the row's index. The role term comes from that row and the name term
    // from the typed text.
    const auto items = QCoro::waitFor(holder.searchPractitioner("ba", 0));
    EXPECT_EQ(lastBody(kPractitionerSearch), Json::parse(R"({
        "filter":[[{"key":"role","operation":"LI","value":"%Nurse%","obj":"practitionerRole"},
                   {"key":"firstName","operation":"LI","value":"%ba%","obj":"name"}]],
        "range":{"count":15,"page":0},"sort":[]})"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, QString("p7"));
    (void)QCoro::waitFor(holder.searchPractitioner("x", 1));
    // Row 1 gets the same stubbed reply, so only the request body can show that its own role,
    // Doctor, was used.
    EXPECT_EQ(lastBody(kPractitionerSearch)["filter"][0][0]["value"], "%Doctor%");
}

TEST_F(AssignPractitionerSearchTest, AFailedSearchOffersNothingAndShowsNothing) {
    test::RecordingPopupPort popups;
    // One search fails by its status and the other by a body that is not JSON. Both must end in an
    // empty list without a popup.
    stub->on("POST", kRoleSearch, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kPractitionerSearch, StubReply::json("not json"));
    AssignPractitionerProvider holder;
    // Gives row 0 a role, so the practitioner search below is made under the same condition as a
    // working one.
    holder.onUpdatePractitioner(0, {{AssignPractitionerProvider::roleField, "Nurse"}});
    EXPECT_TRUE(QCoro::waitFor(AssignPractitionerProvider::searchPractitionerRole("nu")).empty());
    EXPECT_TRUE(QCoro::waitFor(holder.searchPractitioner("ba", 0)).empty());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace assign_practitioner_search_test
