// Records that hold other records hold them shared: rows naming one record hold one object, a
// copy of a row shares what it holds, and a change to one row's record reaches no other row.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/base/json_view.h"
#include "core/emr/encounter.h"
#include "core/net/crud_helper.h"
#include "core/net/joined_page.h"
#include "core/reception/visit.h"
#include "core/store/hive_qor_impl.h"
#include "support/server_fixture.h"

using namespace his;

namespace nested_records_test {

class NestedRecordsTest : public test::ServerFixture {
protected:
    // The page read on the list road, joined against the boxes.
    template <class R> static ListResponse<R> readPage(std::string_view text) {
        auto page = JoinedPage::of(std::make_shared<const ParsedReply>(text), true);
        EXPECT_TRUE(page);
        if (!page) return {};
        page = QCoro::waitFor(CrudHelper::getEntityMap(page));
        return readJoinedPage(*page, readerOf<R>());
    }
};

TEST_F(NestedRecordsTest, VisitsNamingOnePatientAndDoctorHoldOneOfEach) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1","firstName":"Bat"}]})"));
    HiveQorImpl::setData("practitioners", Json::parse(R"({"data":[{"id":"d1","firstName":"Saraa"}]})"));
    const auto page = readPage<Visit>(R"({"data":[
        {"id":"v1","voided":false,"patientId":"p1","practitionerId":"d1"},
        {"id":"v2","voided":false,"patientId":"p1","practitionerId":"d1"}]})");
    ASSERT_EQ(page.data.size(), 2u);
    const Visit& first = page.data[0];
    Visit second = page.data[1];
    ASSERT_TRUE(first.patient && first.practitioner);
    EXPECT_EQ(&*first.patient, &*second.patient);
    EXPECT_EQ(&*first.practitioner, &*second.practitioner);
    EXPECT_EQ(first.patient->firstName, "Bat");

    // A change to one row's patient is that row's own.
    second.patient.edit().firstName = "Dorj";
    EXPECT_EQ(first.patient->firstName, "Bat");
    EXPECT_EQ(second.patient->firstName, "Dorj");
    EXPECT_EQ(&*first.practitioner, &*second.practitioner);
}

TEST(NestedRecords, ACopiedEncounterSharesItsEpisodeUntilOneChangesIt) {
    const Encounter read = Encounter::fromJson(Json::parse(R"({"id":"e1","voided":false,"episodeId":"ep1",
        "episode":{"id":"ep1","voided":false,"title":"Course","patient":{"id":"p1","firstName":"Bat"}}})"));
    ASSERT_TRUE(read.episode);
    Encounter copy = read;
    EXPECT_EQ(&*copy.episode, &*read.episode);  // one episode, held by both

    Episode& own = copy.episode.edit();
    own.title = "Changed";
    own.patient.edit().firstName = "Dorj";
    EXPECT_EQ(read.episode->title, "Course");
    EXPECT_EQ(read.episode->patient->firstName, "Bat");
    EXPECT_EQ(copy.episode->title, "Changed");
    EXPECT_EQ(copy.episode->patient->firstName, "Dorj");
    // What is written is what was read, and what was changed.
    EXPECT_EQ(read.toJson()["episode"]["title"], "Course");
    EXPECT_EQ(copy.toJson()["episode"]["patient"]["firstName"], "Dorj");
}

// A row costs what its own fields cost: its nested records are one pointer each.
TEST(NestedRecords, ARowHoldsItsNestedRecordsByPointer) {
    EXPECT_EQ(sizeof(Shared<Episode>), sizeof(void*) * 2);
    // An episode held in place, with its patient, practitioner and place in it, took 7,800.
    EXPECT_LE(sizeof(Encounter), 1536u);
    EXPECT_LE(sizeof(Episode), 1536u);
    EXPECT_LE(sizeof(Visit), 2048u);
}

// The join finds a row's object keys in the same walk as its ids, wherever they stand: before
// the id, after it, repeated (the last value counts, as in the tree).
TEST_F(NestedRecordsTest, ARowsOwnObjectsAreFoundWhereverTheyStand) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1","firstName":"Bat"}]})"));
    const auto page = readPage<Encounter>(R"({"data":[
        {"patient":{"id":"own","firstName":"Own"},"id":"e1","voided":false,"patientId":"p1"},
        {"id":"e2","voided":false,"patientId":"p1","patient":{"id":"own"},"patient":null},
        {"id":"e3","voided":false,"patientId":"p1","patient":null,"patient":{"id":"p9","firstName":"Kept"}},
        {"id":"e4","voided":false,"patientId":"p1"}]})");
    ASSERT_EQ(page.data.size(), 4u);
    EXPECT_EQ(page.data[0].patient->firstName, "Own");   // the row's own object is kept
    EXPECT_EQ(page.data[1].patient->firstName, "Bat");   // its last value is null: joined
    EXPECT_EQ(page.data[2].patient->firstName, "Kept");  // its last value is an object: kept
    EXPECT_EQ(page.data[3].patient->firstName, "Bat");
}

} // namespace nested_records_test
