// The collection dialog's state: ticks in selection order, the collect body, the payment gate
// and the label plan with the barcodes the server makes, on the stub.
#include <memory>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/lab/lab_collection_state.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

// Runs the collection state against a stub server, with recorders in place of the popups, the
// toasts and the label printer. Orders are ticked into a selection whose order carries through to
// the request bodies and the printed labels. Collecting posts the specimen ids directly, while
// printing first asks for the visit's payment status, then requests barcodes for orders that have
// none, and then calls the printer. A test that should reach the printer must therefore set a paid
// visit first.
constexpr const char* kCollect = "/laboratory/specimen/collect-receive-multiple";
constexpr const char* kNewOrder = "/laboratory/specimen/new-laborder";
constexpr const char* kVisit = "/main/visit/v1";

// A null barcode or specimen leaves that optional unset, which is how a test asks for an order
// without one; the id must not be null.
LabMainOrder order(const char* id, const char* barcode, const char* specimen, const char* tube = "улаан") {
    LabMainOrder o;
    o.id = id;
    o.visitId = "v1";
    if (barcode) o.barcode = barcode;
    if (specimen) {
        o.specimen.emplace();
        o.specimen->id = specimen;
    }
    o.service.emplace();
    o.service->tube.emplace();
    o.service->tube->name = tube;
    return o;
}

std::vector<std::string> idsOf(const std::vector<LabMainOrder>& orders) {
    std::vector<std::string> ids;
    for (const auto& o : orders) ids.push_back(o.id.value_or(""));
    return ids;
}

class LabCollectionStateTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // One entry per call of the printer, so its size counts print runs and each entry keeps the
    // orders in printed order.
    std::vector<std::vector<LabMainOrder>> printed;
    std::unique_ptr<LabCollectionState> state;

    void open(LabOrderGroups groups) {
        state = std::make_unique<LabCollectionState>(LabVisit(), std::move(groups));
        // The printer only records and finishes without suspending, so a print run ends as soon as
        // its server calls are done.
        state->setPrinter([this](std::vector<LabMainOrder> orders) -> QCoro::Task<void> {
            printed.push_back(std::move(orders));
            co_return;
        });
    }
    // Sets the visit reply that the payment gate reads; "paid" and "prepaid" both let the print
    // through.
    void paid(const char* status = "paid") {
        stub->on("GET", kVisit, StubReply::json(std::string(R"({"id":"v1","paymentStatus":")") + status + "\"}"));
    }
    bool done() { return test::waitFor([this] { return !state->isPrinting() && !state->isCollecting(); }, 5000); }
};

TEST_F(LabCollectionStateTest, TicksFollowTheSelection) {
    open({{"A", {order("a1", nullptr, "s1"), order("a2", nullptr, "s2")}}, {"B", {order("b1", nullptr, nullptr)}}});
    state->setOrderTicked(0, 1, true);
    // One ticked order is enough for its group to count as ticked, although a1 is still unticked;
    // isAllTicked needs every order.
    EXPECT_TRUE(state->isGroupTicked(0));
    state->setGroupTicked(0, true);
    EXPECT_EQ(idsOf(state->selection()), (std::vector<std::string>{"a2", "a1"})) << "only the others are added";
    state->setOrderTicked(0, 1, false);
    EXPECT_EQ(idsOf(state->selection()), (std::vector<std::string>{"a1"}));
    EXPECT_FALSE(state->isAllTicked());
    state->setOrderTicked(1, 0, true);
    state->setOrderTicked(0, 1, true);
    EXPECT_TRUE(state->isAllTicked()) << "every order ticked one by one";
    state->setGroupTicked(0, false);
    EXPECT_FALSE(state->isGroupTicked(0));
    // Only b1 is still ticked here, yet the result is a1, a2, b1 and not b1 first: ticking all
    // puts the selection into list order, where ticking a group appends to it.
    state->setAllTicked(true);
    EXPECT_EQ(idsOf(state->selection()), (std::vector<std::string>{"a1", "a2", "b1"}));
    state->setAllTicked(false);
    EXPECT_EQ(state->selectedCount(), 0u);
    EXPECT_FALSE(state->isAllTicked());
}

TEST_F(LabCollectionStateTest, CollectSendsTheSpecimensInSelectionOrder) {
    open({{"A", {order("a1", nullptr, "s1"), order("a2", nullptr, nullptr)}}});
    // a2 is ticked first and has no specimen, so the body must start with an empty text: ["",
    // "s1"]. The place is kept, not skipped.
    state->setOrderTicked(0, 1, true);
    state->setOrderTicked(0, 0, true);
    stub->on("POST", kCollect, StubReply::json(R"({"message":"refused"})", 400));
    QCoro::waitFor(state->collectSpecimen());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "refused");
    EXPECT_EQ(state->selectedCount(), 2u) << "kept for another try";
    stub->on("POST", kCollect, StubReply::json("{}"));
    QCoro::waitFor(state->collectSpecimen());
    const auto sent = stub->requestsTo("POST", kCollect);
    // The refused request is recorded as well, so the successful one is the second entry.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Json::parse(sent[1].body), Json::parse(R"({"type":"$collected","specimenIds":["","s1"]})"));
    EXPECT_EQ(popups.shown[1].kind, "success");
    EXPECT_EQ(popups.shown[1].text, "Successfully_collected_specimen");
    EXPECT_FALSE(state->isBusy());
}

TEST_F(LabCollectionStateTest, PrintingMakesTheMissingBarcodesThenPrintsAll) {
    open({{"A", {order("a1", "B1", "s1"), order("a2", "B1", "s2"), order("a3", nullptr, "s3")}}});
    state->setAllTicked(true);
    paid();
    // Only a3 has no barcode, so only its id is sent; a1 and a2 share B1 and are both printed all
    // the same.
    stub->on("POST", kNewOrder, StubReply::json(R"([{"id":"a3","barcode":"B3"}])"));
    QCoro::waitFor(state->printBarcode());
    const auto made = stub->requestsTo("POST", kNewOrder);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Json::parse(made[0].body), Json::parse(R"({"ids":["a3"]})"));
    ASSERT_EQ(printed.size(), 1u);
    // The new barcode is joined to its order by id, and the labels keep the selection order.
    EXPECT_EQ(idsOf(printed[0]), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(printed[0][2].barcode, "B3");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, translate("Successfully_created_barcode"));

    // The barcode B3 went to the printed order only, so a second press asks for a3 again; when
    // that is refused, a3 is left out of the print.
    stub->on("POST", kNewOrder, StubReply::json(R"({"message":"no stock"})", 400));
    QCoro::waitFor(state->printBarcode());
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(idsOf(printed[1]), (std::vector<std::string>{"a1", "a2"})) << "the barcoded ones still print";
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_TRUE(toasts.entries.back().description.startsWith(translate("Error_creating_barcode") + ": Exception: "));
    EXPECT_TRUE(toasts.entries.back().description.endsWith("no stock"));
}

TEST_F(LabCollectionStateTest, AllBarcodedAsksNothingBeforePrinting) {
    open({{"A", {order("a1", "B1", "s1"), order("a2", "B1", "s2", "шар")}}});
    state->setAllTicked(true);
    paid("prepaid");
    QCoro::waitFor(state->printBarcode());
    EXPECT_TRUE(stub->requestsTo("POST", kNewOrder).empty());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].size(), 2u);
}

TEST_F(LabCollectionStateTest, ThePaymentGateRefusesBeforeAnything) {
    open({{"A", {order("a1", nullptr, "s1")}}});
    // Nothing is ticked yet, so the refusal comes without even asking for the visit.
    QCoro::waitFor(state->printBarcode());
    EXPECT_EQ(stub->requestCount(), 0u) << "an empty selection is refused at once";
    state->setAllTicked(true);
    struct Case {
        const char* reply;
        int status;
        const char* shown;
    };
    // An unpaid or pending visit gets the fixed text, while a failed visit request shows the
    // server's message.
    for (const Case& c : {Case{R"({"paymentStatus":"unpaid"})", 200, "Please_pay"},
                          Case{R"({"paymentStatus":"pending"})", 200, "Please_pay"},
                          Case{R"({"message":"visit gone"})", 404, "visit gone"}}) {
        stub->on("GET", kVisit, StubReply::json(c.reply, c.status));
        QCoro::waitFor(state->printBarcode());
        EXPECT_EQ(popups.shown.back().kind, "error");
        EXPECT_EQ(popups.shown.back().text, c.shown);
    }
    // One popup for the empty selection and one for each of the three replies.
    EXPECT_EQ(popups.shown.size(), 4u);
    EXPECT_EQ(popups.shown.front().text, "Please_pay");
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(stub->requestsTo("POST", kNewOrder).empty());
}

TEST_F(LabCollectionStateTest, ASecondPressWhileItsOperationRunsIsIgnored) {
    open({{"A", {order("a1", nullptr, "s1")}}});
    state->setAllTicked(true);
    paid();
    StubReply slow = StubReply::json(R"([{"id":"a1","barcode":"B9"}])");
    // The delay keeps the first print waiting for its barcode when the second press comes.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kNewOrder, slow);
    // A QCoro task starts running when it is called, so the first press is already under way
    // before the second is made.
    auto first = state->printBarcode();
    auto second = state->printBarcode();
    ASSERT_TRUE(done());
    // Both tasks are awaited to their end, the ignored one too, before the counts are checked.
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(stub->requestsTo("POST", kNewOrder).size(), 1u);
    EXPECT_EQ(printed.size(), 1u);
}

} // namespace
