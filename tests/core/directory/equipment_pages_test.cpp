// Devices that do not read, in a device search page, in the entity map that fills the joined
// devices of a page, and in the device cache box, against the loopback stub.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/app/session_repos.h"
#include "core/base/base_filter.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/location.h"
#include "core/directory/registry_records.h"
#include "core/net/crud_context.h"
#include "core/store/hive_qor_impl.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

// A device that reads without trouble. Its service id is the number 12, which the reader turns
// into the string "12".
constexpr const char* kDevice = R"({"id":"e1","voided":false,"name":"CT","creatorUser":{"id":"u1"},)"
                                R"("lastServiceDate":"2024-05-01T08:00:00Z","serviceIds":[12]})";

class EquipmentPagesTest : public test::ServerFixture {
protected:
    // Compares only the beginning of a logged line, so the tests fix which record and key were at
    // fault but not the rest of the message.
    bool logged(const std::string& start) const {
        return std::any_of(err.begin(), err.end(), [&](const std::string& l) { return l.starts_with(start); });
    }
    BaseFilter filter;
};

TEST_F(EquipmentPagesTest, ASearchPageListsTheDevicesThatRead) {
    // Of the four entries e1 and e4 read. The second has no "voided" flag and the third has a
    // number as its id. e4 shows that an id and the flag are enough.
    stub->on("POST", "/main/equipment/search",
             StubReply::json(std::string(R"({"totalCount":4,"data":[)") + kDevice +
                             R"(,{"id":"e2","name":"No flag"},{"id":3,"voided":false},{"id":"e4","voided":true}]})"));
    const auto page = QCoro::waitFor(PmsApi::searchEquipment(filter));
    ASSERT_TRUE(page.isSuccess);
    ASSERT_TRUE(page.result);
    ASSERT_EQ(page.result->data.size(), 2u);
    EXPECT_EQ(page.result->data[0].name, "CT");
    EXPECT_EQ(page.result->data[0].serviceIds, (std::vector<std::string>{"12"}));
    EXPECT_EQ(page.result->data[1].id, "e4");
    // The total stays as the server gave it, 4, although only two devices are listed; it is not
    // recounted from what could be read.
    EXPECT_EQ(page.result->totalCount, 4);
    // The numbers in the log are zero-based positions in the server's list, not in the shortened
    // result: items 1 and 2 are the second and third entries.
    EXPECT_TRUE(logged(R"(Page item 1 left out: Equipment: "voided")"));
    EXPECT_TRUE(logged(R"(Page item 2 left out: Equipment: "id")"));
    EXPECT_EQ(stub->requestsTo("POST", "/main/equipment/search").size(), 1u);

    // The one device read by id fails; other records' pages leave out theirs the same way.
    stub->on("GET", "/main/equipment/e2", StubReply::json(R"({"id":"e2"})"));
    // A page can leave out one entry and still succeed. A read by id has nothing else to return,
    // so the same kind of record fails the whole call.
    EXPECT_FALSE(QCoro::waitFor(MainRepoImpl::getEquipment("e2")).isSuccess);
    // l1 reads with nothing but an id, while l2 fails because its name is an array. The page
    // counts what it dropped in leftOut.
    stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"l1"},{"id":"l2","name":[]}]})"));
    const auto locations = QCoro::waitFor(PmsApi::searchLocation(filter));
    ASSERT_TRUE(locations.isSuccess && locations.result);
    ASSERT_EQ(locations.result->data.size(), 1u);
    EXPECT_EQ(locations.result->data[0].id, "l1");
    EXPECT_EQ(locations.result->leftOut.count, 1);
}

TEST_F(EquipmentPagesTest, TheEntityMapStoresAndJoinsOnlyTheDevicesThatRead) {
    stub->on("POST", "/appointment/appointment-slot/search",
             StubReply::json(R"({"data":[{"id":"s1","equipmentId":"e1"},{"id":"s2","equipmentId":"e2"}]})"));
    stub->on("POST", "/main/app/entity-map",
             StubReply::json(std::string(R"({"equipments":{"e1":)") + kDevice + R"(,"e2":{"id":"e2","name":"Bad"}}})"));
    // One call makes two requests: the slot search, and then the entity map for the devices the
    // slots name.
    const auto page = QCoro::waitFor(AppointmentRepoImpl::searchAppointmentSlot(filter));
    ASSERT_TRUE(page.isSuccess);
    // Both slots stay in the page. A device that does not read costs its slot only the joined
    // record, so the second has no equipment.
    ASSERT_EQ(page.result->data.size(), 2u);
    ASSERT_TRUE(page.result->data[0].equipment);
    EXPECT_EQ(page.result->data[0].equipment->name, "CT");
    EXPECT_FALSE(page.result->data[1].equipment);
    EXPECT_TRUE(logged(R"(Record of box equipments left out: Equipment: "voided")"));
    // Both ids go out in a single request, in the order of the slots, not in one request per slot.
    ASSERT_EQ(stub->requestsTo("POST", "/main/app/entity-map").size(), 1u);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/app/entity-map")[0].body)["equipmentIds"],
              Json::parse(R"(["e1","e2"])"));

    // The box holds the device as its writer gives it.
    EXPECT_EQ(HiveQorImpl::getData("equipments", "e1"), Equipment::fromJson(Json::parse(kDevice)).toJson());
    // The unreadable device must not reach the box either, or later reads from it would find the
    // bad record.
    EXPECT_FALSE(HiveQorImpl::getData("equipments", "e2"));
}

TEST_F(EquipmentPagesTest, TheDeviceBoxReadsInTheDevicesForm) {
    // Entries stored before, as the server sent them.
    HiveQorImpl::setData("equipments", Json{{"data", Json::parse(std::string("[") + kDevice +
                                                                 R"(,{"id":"e2","voided":"no"}])")}});
    // The expected value is the device read and written back, not the raw server text, since the
    // box is filled with server text here and must still answer in the writer's form.
    const Json written = Equipment::fromJson(Json::parse(kDevice)).toJson();
    EXPECT_EQ(crud_context::readFromBox("equipments", "e1"), written);
    // "voided" is the string "no" here and not a boolean, so the entry does not read. Reading it
    // by id gives nothing, and reading the whole box skips it.
    EXPECT_FALSE(crud_context::readFromBox("equipments", "e2"));
    EXPECT_TRUE(logged(R"(Record of box equipments left out: Equipment: "voided")"));
    EXPECT_EQ(crud_context::readBox("equipments"), std::vector<Json>{written});
}

} // namespace
