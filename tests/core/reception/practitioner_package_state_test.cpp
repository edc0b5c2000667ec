// The package dialog's state: starting from a package, the body of its save, and the create and
// update calls on the wire.
#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/directory/practitioner_repo.h"
#include "core/reception/practitioner_package_state.h"
#include "support/server_fixture.h"

using namespace his;

namespace {

// Follows a package from the dialog's state to the request body, first by reading body() directly
// and then by saving against the stub server. The sample leaves the "services" key out altogether
// when none are wanted, which stands for a package without a list. Each state gets its
// practitioner id through a callback and uses the shared repository, so the ids seen in a body
// come from the callback and the package.
PractitionerPackageService packageStateSample(bool withServices) {
    Json map = Json::object();
    map["id"] = "pk1";
    map["name"] = "Panel";
    if (withServices) {
        map["services"] = Json::array();
        for (const char* id : {"s2", "s9", "s4"}) {
            Json s = Json::object();
            s["id"] = id;
            map["services"].push_back(s);
        }
    }
    return PractitionerPackageService::fromJson(map);
}

// Adds nothing to the server fixture; it gives these tests a suite name of their own while keeping
// the stub.
class PractitionerPackageStateTest : public test::ServerFixture {};

TEST_F(PractitionerPackageStateTest, EditStartsFromThePackageAndCreateFromNothing) {
    const auto me = [] { return std::optional<std::string>("doc-1"); };
    PractitionerPackageState edit(DialogType::edit, packageStateSample(true), me, PractitionerRepoImpl::instance());
    EXPECT_EQ(edit.name(), "Panel");
    ASSERT_EQ(edit.services().size(), 3u);
    // The sample's services carry no quantity, so an entry taken from a package starts at 1.
    EXPECT_EQ(edit.services()[1].quantity, 1);
    const auto body = edit.body();
    // The ids keep the package's order: s9 stays before s4, so sorting them would fail here.
    EXPECT_EQ(body.serviceIds, (std::vector<std::string>{"s2", "s9", "s4"}));
    EXPECT_EQ(body.practitionerId, "doc-1");
    // This package still has the name "Panel", so the refusal to save comes with the empty service
    // list and not with a missing name.
    PractitionerPackageState bare(DialogType::edit, packageStateSample(false), me, PractitionerRepoImpl::instance());
    EXPECT_TRUE(bare.services().empty());
    EXPECT_FALSE(bare.canSave());
    PractitionerPackageState create(DialogType::create, std::nullopt, me, PractitionerRepoImpl::instance());
    EXPECT_EQ(create.name(), "");
    EXPECT_TRUE(create.services().empty());
}

TEST_F(PractitionerPackageStateTest, SaveCreatesOrUpdatesByThePackagesId) {
    // Creating posts to the collection path with its trailing slash, while updating puts to the
    // same path followed by the package's id, here pk1.
    stub->on("POST", "/main/practitioner-package-service/", test::StubReply::json(R"({"id":"n"})"));
    stub->on("PUT", "/main/practitioner-package-service/pk1", test::StubReply::json(R"({"id":"pk1"})"));
    const auto me = [] { return std::optional<std::string>("doc-1"); };
    PractitionerPackageState create(DialogType::create, std::nullopt, me, PractitionerRepoImpl::instance());
    create.setName("");  // an empty name is sent as it is
    const auto created = QCoro::waitFor(create.save());
    EXPECT_TRUE(created.isSuccess) << created.statusCode << " " << created.error.value_or("") << created.body.value_or("");
    const auto posted = stub->requestsTo("POST", "/main/practitioner-package-service/");
    // Exactly one request is required, which also guards the access to the first element.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(parseJsonLimited(posted[0].body).value["practitionerId"], "doc-1");

    PractitionerPackageState edit(DialogType::edit, packageStateSample(true), me, PractitionerRepoImpl::instance());
    // Only the name is changed before the save, so the service ids in the sent body must still be
    // those the package came with.
    edit.setName("Renamed");
    const auto updated = QCoro::waitFor(edit.save());
    EXPECT_TRUE(updated.isSuccess);
    const auto put = stub->requestsTo("PUT", "/main/practitioner-package-service/pk1");
    ASSERT_EQ(put.size(), 1u);
    const Json body = parseJsonLimited(put[0].body).value;
    EXPECT_EQ(body["name"], "Renamed");
    EXPECT_EQ(body["serviceIds"], Json::parse(R"(["s2","s9","s4"])"));
}

} // namespace
