// One order collection against the stub: its load, the workflow step its status offers, a
// failed step, the lines' drug names and the labels' patients, and an empty id.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/pharmacy/pharmacy_order_details_provider.h"
#include "core/pharmacy/pharmacy_orders_provider.h"
#include "core/store/shared_pref.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kCollection = "/pharmacy/order-collection/C1";
constexpr const char* kConfirm = "/pharmacy/order-collection/confirm-order-collection";

// The status goes into both the collection and its line. The one line for S11 has two prescription
// details, one for P1 and one for P2, and so gives two labels.
std::string collection(const char* status) {
    return std::string(R"({"id":"C1","status":")") + status +
           R"(","details":[{"id":"l1","service":{"id":"S11"},"requestedQuantity":2,"status":")" + status +
           R"("}],"prescriptionDetails":[{"patientId":"P1","serviceId":"S11"},{"patientId":"P2","serviceId":"S11"}]})";
}

// P2 is left out on purpose of the patients, which gives the label test a patient that cannot be
// found.
constexpr const char* kNames =
    R"({"patients":{"P1":{"id":"P1","firstName":"Dorj","lastName":"Bat"}},"services":{"S11":{"name":"Paracetamol"}}})";

} // namespace HIS_LOCAL

// The GET keeps answering REQUESTED even after a confirm. A collection that reads CONFIRMED can
// therefore only have come from the reply to the confirm call.
class PharmacyOrderDetailsProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", HIS_LOCAL::kCollection, StubReply::json(HIS_LOCAL::collection("REQUESTED")));
        stub->on("POST", HIS_LOCAL::kConfirm, StubReply::json(HIS_LOCAL::collection("CONFIRMED")));
        stub->on("POST", "/main/app/entity-map", StubReply::json(HIS_LOCAL::kNames));
    }

    // EXPECT is used because an ASSERT returns without a value and does not compile in a function
    // that returns the holder.
    std::unique_ptr<PharmacyOrderDetailsProvider> loaded(const char* id = "C1") {
        auto holder = std::make_unique<PharmacyOrderDetailsProvider>(id);
        EXPECT_TRUE(waitForReplies());
        return holder;
    }

    // Runs the next step to its end while the event loop keeps turning, for at most 10 seconds.
    void step(PharmacyOrderDetailsProvider& holder) {
        bool done = false;
        // The lambda captures nothing and gets the holder and the flag as parameters. The lambda
        // object dies at the end of this statement while its coroutine may still be suspended, and
        // captures would die with it; parameters are kept in the coroutine's own frame.
        auto waiter = [](PharmacyOrderDetailsProvider& h, bool& done) -> QCoro::Task<void> {
            co_await h.runNextStep();
            done = true;
        }(holder, done);
        ASSERT_TRUE(test::waitFor([&] { return done; }, 10000));
    }

    test::RecordingNotifier toasts_;
};

TEST_F(PharmacyOrderDetailsProviderTest, ARequestedCollectionIsConfirmedAndThenOffersPrepare) {
    const auto holder = loaded();
    ASSERT_TRUE(holder->collection());
    // The table version is 1 after the load and goes up by one when a step brings a new
    // collection, as the check for 2 at the end shows.
    EXPECT_EQ(holder->tableVersion(), 1);
    EXPECT_EQ(holder->nextStep(), PharmacyOrderDetailsProvider::Step::Confirm);
    EXPECT_STREQ(PharmacyOrderDetailsProvider::stepTextKey(holder->nextStep()), "Confirm");
    ASSERT_EQ(holder->lines().size(), 1u);
    EXPECT_EQ(holder->drugName(holder->lines()[0]), "Paracetamol");

    step(*holder);
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kConfirm);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as text, so the body may hold the collection's id and nothing else.
    EXPECT_EQ(parseJsonOrDiscarded(sent[0].body).dump(), R"({"orderCollectionId":"C1"})");
    EXPECT_EQ(holder->collection()->status, "CONFIRMED");
    EXPECT_EQ(holder->nextStep(), PharmacyOrderDetailsProvider::Step::Prepare);
    EXPECT_STREQ(PharmacyOrderDetailsProvider::stepTextKey(holder->nextStep()), "Prepare");
    EXPECT_EQ(holder->tableVersion(), 2);
}

TEST_F(PharmacyOrderDetailsProviderTest, EachStatusOffersItsStep) {
    using S = PharmacyOrderDetailsProvider::Step;
    struct Case {
        const char* status;
        S step;
        const char* text;
    };
    // The step Deliver is shown under the text key "Finish". A status the provider does not know,
    // here LOST, is treated like DELIVERED: no step and an empty key.
    for (const Case& c : {Case{"CONFIRMED", S::Prepare, "Prepare"}, Case{"PREPARED", S::Deliver, "Finish"},
                          Case{"DELIVERED", S::None, ""}, Case{"LOST", S::None, ""}}) {
        // The reply is replaced before each new holder is made, since a holder loads its
        // collection on creation.
        stub->on("GET", HIS_LOCAL::kCollection, StubReply::json(HIS_LOCAL::collection(c.status)));
        const auto holder = loaded();
        EXPECT_EQ(holder->nextStep(), c.step) << c.status;
        EXPECT_STREQ(PharmacyOrderDetailsProvider::stepTextKey(holder->nextStep()), c.text) << c.status;
    }
}

TEST_F(PharmacyOrderDetailsProviderTest, AFailedConfirmKeepsTheRequestedCollectionAndShowsTheMessage) {
    const auto holder = loaded();
    // Set after the load, so only the confirm call meets the error.
    stub->on("POST", HIS_LOCAL::kConfirm, StubReply::json(R"({"message":"Stock is short"})", 400));
    step(*holder);
    EXPECT_EQ(holder->collection()->status, "REQUESTED");
    EXPECT_EQ(holder->nextStep(), PharmacyOrderDetailsProvider::Step::Confirm);
    // The running flag must be cleared after a failure too, and the offered step is still Confirm,
    // so the user can try again.
    EXPECT_FALSE(holder->stepRunning());
    EXPECT_EQ(holder->tableVersion(), 1);
    ASSERT_EQ(toasts_.entries.size(), 1u);
    EXPECT_EQ(toasts_.entries[0].kind, "error");
    EXPECT_EQ(toasts_.entries[0].description, "Stock is short");
}

TEST_F(PharmacyOrderDetailsProviderTest, EachLabelCarriesItsLinesPatient) {
    const auto holder = loaded();
    const auto labels = holder->labels();
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_TRUE(labels[0].first);
    EXPECT_EQ(labels[0].first->id, "P1");
    EXPECT_FALSE(labels[1].first);  // the entity map knows no P2
    std::size_t patientLookUps = 0;
    // Drug names and patients are looked up on the same path, so only the requests that name
    // patients are counted. Both patients must be in one request, not one request each.
    for (const auto& r : stub->requestsTo("POST", "/main/app/entity-map")) {
        const Json body = parseJsonOrDiscarded(r.body);
        if (body.contains("patientIds") && !body["patientIds"].empty()) {
            ++patientLookUps;
            EXPECT_EQ(body["patientIds"].dump(), R"(["P1","P2"])");
        }
    }
    EXPECT_EQ(patientLookUps, 1u);
}

TEST_F(PharmacyOrderDetailsProviderTest, AnEmptyIdSendsNothingAndIsNotFound) {
    const auto holder = loaded("");
    EXPECT_TRUE(holder->notFound());
    EXPECT_FALSE(holder->collection());
    EXPECT_TRUE(stub->requests().empty());
    // With no collection there is no step to run; the call still has to finish, or step() would
    // time out.
    step(*holder);
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(PharmacyOrderDetailsProviderTest, TheListOffersThePractitionersWardsAndMovesOnAfterACreation) {
    Json user = Json::object();
    user["practitionerId"] = "D1";
    // The user and the ward reply are set before the list is created, because its ward search
    // needs no further call to go out.
    prefs().setLoggedInUser(user);
    stub->on("POST", "/main/location-practitioner/search",
             StubReply::json(R"({"data":[{"id":"lp1","locationId":"W1","location":{"id":"W1","name":"Ward 1"}},)"
                             R"({"id":"lp2","locationId":"W2"}],"totalCount":2})"));
    PharmacyOrdersProvider list;
    ASSERT_TRUE(waitForReplies());
    // W2 comes without its location record and is still offered, with an empty label.
    ASSERT_EQ(list.wardOptions().size(), 2u);
    EXPECT_EQ(list.wardOptions()[0].label, "Ward 1");
    EXPECT_EQ(list.wardOptions()[1].label, "");  // a ward without a name
    EXPECT_TRUE(list.collections().empty());
    list.onChangeDateValue(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 5));
    EXPECT_EQ(list.startDate(), DateTime::local(2025, 3, 1));
    // Only a dialog result of true counts as a creation and moves the grid's version on; false
    // leaves it at 0.
    list.onCreated(false);
    EXPECT_EQ(list.gridVersion(), 0);
    list.onCreated(true);
    EXPECT_EQ(list.gridVersion(), 1);
}

} // namespace
} // namespace his
