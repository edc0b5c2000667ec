// The prescription order holder against the stub: the delayed drug search, the groups on the
// wire, the sending of a prescription and its refusals, and the days and quantities of a line.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/delay_timer.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/prescription_dosing.h"
#include "core/pharmacy/prescription_order_provider.h"
#include "core/store/color_tables.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StubReply;

// The typed drug search and the drug lookup of a template both post here, so erpCalls() returns
// either kind.
const char* const kRxErpPath = "/odoo/jsonrpc";

// The sell condition is written with a hyphen as the ERP gives it; the prescription lines send it
// with an underscore, "rx-red" as "rx_red".
Json rxDrugRecord(int id, const std::string& name, const std::string& sell = "rx-red") {
    return {{"id", id}, {"name", name}, {"dose", "500mg"}, {"drug_sell_condition", sell}};
}

std::string rxErpPage(const std::vector<Json>& records) {
    return Json{{"records", records}, {"length", records.size()}}.dump();
}

// Keeps each result the dialog was closed with. An empty list means that the dialog stayed open.
struct RecordingOrderView : PrescriptionOrderView {
    std::vector<bool> closed;
    void closeWithResult(bool result) override { closed.push_back(result); }
};

// Tests build a holder with make(), give it lines through addDosed() or a loaded prescription, and
// then check the groups, the body sent to the stub, and the traces left in toasts, popups, view
// and saved. The holder gets pointers back into the fixture, so it must not be used after the
// fixture is gone.
class PrescriptionOrderProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Saving needs a signed-in user; one test below removes this entry to see the refusal.
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"exp", 4102444800}});
        stub->on("POST", kRxErpPath, StubReply::json(rxErpPage({rxDrugRecord(1, "Aspirin"), rxDrugRecord(2, "Ibuprofen")})));
        stub->on("POST", "/pharmacy/prescription-package/search",
                 StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"));
        stub->on("POST", "/pharmacy/prescription/", StubReply::json(R"({"id":"rx-new"})"));
        stub->on("PUT", "/pharmacy/prescription/rx1", StubReply::json(R"({"id":"rx1"})"));
    }

    // Waits until the requests made while opening have been answered and then forgets them, so a
    // test counts only the requests it causes itself. Replies that the opening needs must
    // therefore be set on the stub before this call.
    std::unique_ptr<PrescriptionOrderDialogProvider> make(std::optional<Prescription> rx = {},
                                                          DialogType type = DialogType::create) {
        auto holder = std::make_unique<PrescriptionOrderDialogProvider>(
            std::move(rx), [this] { ++saved; }, type, "pat-1", "vis-1", QString("OUTPATIENT"), std::nullopt, &view);
        EXPECT_TRUE(waitForReplies());
        stub->clearRequests();
        return holder;
    }

    static Drug drug(int id, const std::string& sell = "rx-red") { return Drug::fromJson(rxDrugRecord(id, "D" + std::to_string(id), sell)); }

    // A line of the holder with the dosing the dialog gives.
    static FormValues dosed(FormValues line, const char* frequency = "TID", const char* durationKey = "7_days") {
        line.set("frequency", frequency);
        // The form holds the duration twice: here as the translated text the user sees, and below
        // as the key that doesn't depend on the language.
        line.set("duration", translate(durationKey).toStdString());
        line.set(PrescriptionDosing::kDurationKey, durationKey);
        // The prefix is dropped on the wire, where this reads "Oral".
        line.set("routeOfAdministration", "Drug_Oral");
        return line;
    }

    void addDosed(PrescriptionOrderDialogProvider& h, int n) {
        for (int i = 0; i < n; ++i) {
            h.addMoreOrderItem(drug(10 + i));
            h.updateOrderItem(i, dosed(h.orderItems()[i]));
        }
    }

    std::vector<Json> erpCalls() {
        std::vector<Json> calls;
        for (const auto& r : stub->requestsTo("POST", kRxErpPath)) calls.push_back(Json::parse(r.body));
        return calls;
    }

    // Expects exactly one request. With none it returns a null value, so the caller fails on its
    // own size check instead of reading past an empty list.
    Json sentDrugs(const char* method, const char* path) {
        const auto sent = stub->requestsTo(method, path);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Json() : Json::parse(sent[0].body)["drugs"];
    }

    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    RecordingOrderView view;
    int saved = 0;
};

TEST_F(PrescriptionOrderProviderTest, KeystrokesInsideTheDelaySendOneSearchAfterTheLast) {
    // Time moves only through advance(). Declared before the holder, so it also outlives it.
    ManualTimers timers;
    auto h = make();
    h->setSearchText("p");
    timers.advance(300ms);
    h->setSearchText("pa");
    timers.advance(300ms);
    h->setSearchText("par");
    // The keys fall at 0, 300 and 600 ms. At 1099 ms the last one is 499 ms old, so nothing may
    // have gone out although the first is long past the delay; one more millisecond completes the
    // 500 and sends a single search for "par".
    timers.advance(499ms);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(erpCalls().empty());
    timers.advance(1ms);
    ASSERT_TRUE(waitForReplies());
    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].contains("kwargs"));
    const Json& params = calls[0]["params"];
    // The domain is in prefix form: three "|" join the four name and code conditions into one
    // alternative, while the drug type stands before them and must hold in any case.
    EXPECT_EQ(params[0], Json::parse(R"([["e_general_type","=","drug"],"|","|","|",["name","ilike","par"],
        ["name_en","ilike","par"],["service_code","ilike","par"],["name_mn","ilike","par"]])"));
    EXPECT_EQ(params[1], Json(Drug::getFields()));
    // Pins the size of the field list, so adding or dropping a field has to be done knowingly.
    EXPECT_EQ(params[1].size(), 25u);
    // The parameters go by position: offset 0, then a limit of 20.
    EXPECT_EQ(params[2], 0);
    EXPECT_EQ(params[3], 20);
    EXPECT_EQ(h->drugs().size(), 2u);
    EXPECT_FALSE(h->isLoading());
}

TEST_F(PrescriptionOrderProviderTest, OnlyTheLatestSearchIsAppliedAnEmptyOneEmptiesAFailedOneKeeps) {
    auto h = make();
    // The search for "o" answers late, after the newer one.
    stub->on("POST", kRxErpPath, [](const RecordedRequest& r) {
        // Looks for the letter with its quotes, so only the search value matches and not an "o"
        // inside a field name.
        const bool old = r.body.find("\"o\"") != std::string::npos;
        StubReply reply = StubReply::json(rxErpPage({old ? rxDrugRecord(5, "Old") : rxDrugRecord(6, "New")}));
        if (old) reply.delay = 300ms;
        return reply;
    });
    auto first = h->searchDrug("o");
    // Started while the first search is still open, which makes the first one stale.
    auto second = h->searchDrug("n");
    QCoro::waitFor(std::move(second));
    // The old request is still running here. The loading flag follows the newest search alone.
    EXPECT_FALSE(h->isLoading());
    ASSERT_EQ(h->drugs().size(), 1u);
    EXPECT_EQ(h->drugs()[0].name, "New");
    // Now the late answer has arrived too, and it must not replace the newer list.
    QCoro::waitFor(std::move(first));
    ASSERT_EQ(h->drugs().size(), 1u);
    EXPECT_EQ(h->drugs()[0].name, "New");

    stub->on("POST", kRxErpPath, StubReply::json(R"({"message":"arguments=['down']"})", 502));
    QCoro::waitFor(h->searchDrug("x"));
    // A failed search leaves the last good list in place, unlike the successful but empty one
    // below, which clears it.
    EXPECT_EQ(h->drugs().size(), 1u);
    EXPECT_FALSE(h->isLoading());

    stub->on("POST", kRxErpPath, StubReply::json(rxErpPage({})));
    QCoro::waitFor(h->searchDrug("zz"));
    EXPECT_TRUE(h->drugs().empty());
}

TEST_F(PrescriptionOrderProviderTest, TheTapSequenceGivesItsGroupNumbersOnTheWire) {
    auto h = make();
    addDosed(*h, 5);
    // Each pair is a first and a second tap. 0 and 2 open a group; 2 is already in it, so 3 joins,
    // giving 0, 2, 3; 1 and 4 are both free and open the second group.
    for (const auto& [a, b] : {std::pair{0, 2}, {2, 3}, {1, 4}}) {
        h->onSelectItem(a);
        h->onSelectItem(b);
    }
    EXPECT_EQ(h->drugGroups(), (std::vector<std::vector<int>>{{0, 2, 3}, {1, 4}}));
    EXPECT_TRUE(printed("ADDED : [[0, 2, 3], [1, 4]]"));
    EXPECT_EQ(h->getGroupColor(4), prescriptionGroupColors()[1]);
    EXPECT_FALSE(h->getGroupColor(5));

    QCoro::waitFor(h->save());
    const Json drugs = sentDrugs("POST", "/pharmacy/prescription/");
    ASSERT_EQ(drugs.size(), 5u);
    std::vector<Json> groups;
    for (const auto& d : drugs) groups.push_back(d["groupNumber"]);
    // Read by line: 0, 2 and 3 carry group 0, while 1 and 4 carry group 1.
    EXPECT_EQ(Json(groups), Json::parse("[0,1,0,0,1]"));
    EXPECT_EQ(drugs[0]["routeOfAdministration"], "Oral");
    EXPECT_EQ(drugs[0]["drugPrescriptionType"], "rx_red");
    // A successful save closes the dialog once with true and calls the saved callback once.
    EXPECT_EQ(view.closed, std::vector<bool>{true});
    EXPECT_EQ(saved, 1);
}

TEST_F(PrescriptionOrderProviderTest, RemovingAGroupedLineRenumbersAndClearsItsPendingTap) {
    auto h = make();
    addDosed(*h, 5);
    h->onSelectItem(0);
    h->onSelectItem(2);
    h->onSelectItem(1);
    h->onSelectItem(4);
    h->onSelectItem(0);  // a first tap on the line about to go
    h->removeOrderItem(0);
    EXPECT_EQ(h->drugGroups(), (std::vector<std::vector<int>>{{1}, {0, 3}}));
    // A remembered tap on index 0 would now point at another drug, and the next tap would group
    // the wrong lines.
    EXPECT_FALSE(h->pendingGroupIndex());
    EXPECT_EQ(h->selectedDrugIds().count("10"), 0u);
    EXPECT_EQ(h->orderItems().size(), 4u);
    EXPECT_EQ(h->drugOf(0)->id, "11");

    h->removeItemFromGroup(1);
    // The emptied group keeps its place, so the other group keeps its number 1 and its colour.
    EXPECT_EQ(h->drugGroups(), (std::vector<std::vector<int>>{{}, {0, 3}}));
    EXPECT_TRUE(printed("REMOVED : [[], [0, 3]]"));
}

TEST_F(PrescriptionOrderProviderTest, ASixteenthGroupIsRefused) {
    auto h = make();
    addDosed(*h, 1);
    // Each pass opens a group on the only line and empties it again. Emptied groups still count
    // toward the limit, so one line is enough to reach fifteen, and the sixteenth pass is turned
    // down with a notice.
    for (int i = 0; i < 16; ++i) {
        h->onSelectItem(0);
        h->onSelectItem(0);
        h->removeItemFromGroup(0);
        h->removeItemFromGroup(0);
    }
    EXPECT_EQ(h->drugGroups().size(), 15u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "info");
    EXPECT_EQ(toasts.entries.back().description, translate("Drug_group_limit"));
}

TEST_F(PrescriptionOrderProviderTest, AnEditedPrescriptionSavesItsLinesAndGroupsBack) {
    Json lines = Json::array();
    // The lines come with group numbers 1, 0, 1 and with the duration as the text "5", which must
    // go back out as the number 5.
    for (int i = 0; i < 3; ++i)
        lines.push_back({{"id", "d" + std::to_string(i)}, {"odooId", 20 + i}, {"frequency", "BID"}, {"duration", "5"},
                         {"priority", "Routine"}, {"routeOfAdministration", "Oral"}, {"groupNumber", i == 1 ? 0 : 1},
                         {"drug", rxDrugRecord(20 + i, "S" + std::to_string(i), "otc-green")}});
    const Prescription rx = Prescription::fromJson(Json{{"id", "rx1"}, {"details", lines}});
    auto h = make(rx, DialogType::edit);
    EXPECT_EQ(h->drugGroups(), (std::vector<std::vector<int>>{{1}, {0, 2}}));
    h->addMoreOrderItem(drug(30));
    h->updateOrderItem(3, dosed(h->orderItems()[3]));

    QCoro::waitFor(h->save());
    // An edit goes out as a PUT to the prescription's own id, with no second one created.
    EXPECT_TRUE(stub->requestsTo("POST", "/pharmacy/prescription/").empty());
    const Json drugs = sentDrugs("PUT", "/pharmacy/prescription/rx1");
    ASSERT_EQ(drugs.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drugs[i]["id"], "d" + std::to_string(i));
        EXPECT_EQ(drugs[i]["groupNumber"], i == 1 ? 0 : 1);
        EXPECT_EQ(drugs[i]["drugPrescriptionType"], "otc_green");
        EXPECT_EQ(drugs[i]["duration"], 5);
    }
    // The added line has no id of its own, unlike the three that came with the prescription, and
    // it belongs to no group.
    EXPECT_FALSE(drugs[3].contains("id") && !drugs[3]["id"].is_null());
    EXPECT_TRUE(drugs[3]["groupNumber"].is_null());
}

TEST_F(PrescriptionOrderProviderTest, ALineThatCannotBeSentStopsTheSave) {
    struct Case {
        const char* name;
        std::function<void(FormValues&)> spoil;
        bool loggedIn;
        const char* toast;  // nothing: the popup
    };
    // Each case spoils one thing in an otherwise complete line, so the message can be traced to
    // that one cause.
    const std::vector<Case> cases = {
        {"no sell type", [](FormValues& l) { l.set("drugPrescriptionType", ""); }, true, "Please input sell type"},
        {"no frequency", [](FormValues& l) { l.set("frequency", Json()); }, true, "Please fill all required fields"},
        {"no duration", [](FormValues& l) { l.set("duration", Json()); }, true, "Please fill all required fields"},
        {"no odooId", [](FormValues& l) { l.set("odooId", Json()); }, true, "Drug_line_without_id"},
        {"no signed-in user", [](FormValues&) {}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.entries.clear();
        popups.shown.clear();
        // Set anew in each pass, so the cases don't depend on their order.
        if (c.loggedIn) prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"exp", 4102444800}});
        else prefs().remove("LOGGED_IN_USER");
        auto h = make();
        addDosed(*h, 1);
        FormValues line = h->orderItems()[0];
        c.spoil(line);
        h->updateOrderItem(0, line);
        QCoro::waitFor(h->save());
        // The same spoiled line is also tried as a template, which must not get round the checks.
        // Both attempts may leave a toast, so the first one is examined and the number is only
        // bounded from below.
        QCoro::waitFor(h->saveAsTemplate("T", "d"));
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(stub->requestsTo("POST", "/pharmacy/prescription/").empty());
        if (c.toast) {
            ASSERT_GE(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "error");
            EXPECT_EQ(toasts.entries[0].description, translate(c.toast));
            EXPECT_TRUE(stub->requestsTo("POST", "/pharmacy/prescription-package/").empty());
        } else {
            // Without a user the refusal comes as a popup and not as a toast.
            ASSERT_FALSE(popups.shown.empty());
            EXPECT_EQ(popups.shown[0].text, translate("User not logged in"));
        }
        EXPECT_TRUE(view.closed.empty());
    }
}

TEST_F(PrescriptionOrderProviderTest, ARefusalKeepsTheLinesAndAHolderDeletedDuringTheSaveChangesNothing) {
    stub->on("POST", "/pharmacy/prescription/", StubReply::json(R"({"message":"Stock is closed"})", 400));
    auto h = make();
    addDosed(*h, 2);
    QCoro::waitFor(h->save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Stock is closed");
    // The lines stay after a refusal, so the user can try again without entering them anew.
    EXPECT_EQ(h->orderItems().size(), 2u);
    EXPECT_TRUE(view.closed.empty());

    stub->on("POST", "/pharmacy/prescription/", [](const RecordedRequest&) {
        StubReply reply = StubReply::json(R"({"id":"rx-new"})");
        reply.delay = 200ms;
        return reply;
    });
    auto pending = h->save();
    // The holder goes away while its request is still open. The coroutine must notice this when
    // the reply comes and leave the callback and the view alone; both belong to the fixture, so
    // they can still be checked.
    h.reset();
    QCoro::waitFor(std::move(pending));
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(view.closed.empty());
}

TEST_F(PrescriptionOrderProviderTest, QuantityAndDaysAgreeForEveryFormOfTheDuration) {
    struct Case {
        const char* name;
        std::optional<const char*> frequency;
        std::optional<std::string> duration;
        std::optional<const char*> key;
        double quantity;
        std::int64_t days;  // -1: the line cannot be sent
    };
    // The quantity is doses a day times days: TID for 7 days gives 3 x 7 = 21, and Q4H for 5 days
    // gives 6 x 5 = 30. An unknown code counts as one dose a day. Single dose and indefinite count
    // as one day, so BID gives 2. Text typed without a key must lead to the same numbers as the
    // key.
    const std::vector<Case> cases = {
        {"TID 7 days key", "TID", "7_days", "7_days", 21, 7},
        {"TID 7 days English", "TID", "7 days", "7_days", 21, 7},
        {"TID 7 days Mongolian", "TID", "7 хоног", "7_days", 21, 7},
        {"TID 7 days typed", "TID", "for 7 days", std::nullopt, 21, 7},
        {"Q4H 5 days", "Q4H", "5 days", "5_days", 30, 5},
        {"unknown code", "XYZ", "5 days", "5_days", 5, 5},
        {"BID single dose key", "BID", "Single_dose", "Single_dose", 2, 1},
        {"BID single dose English", "BID", "Single dose", "Single_dose", 2, 1},
        {"BID single dose Mongolian", "BID", "Нэг удаагийн тун", "Single_dose", 2, 1},
        {"BID single dose typed", "BID", "Single dose", std::nullopt, 2, 1},
        {"BID indefinite Mongolian", "BID", "Хугацаагүй", "Indefinite", 2, 1},
        {"BID indefinite typed", "BID", "Indefinite", std::nullopt, 2, 1},
        {"typed key text", "BID", "10_days", std::nullopt, 20, 10},
        {"no frequency", std::nullopt, "7 days", "7_days", 0, -1},
        {"no duration", "TID", std::nullopt, std::nullopt, 0, -1},
    };
    auto h = make();
    h->addMoreOrderItem(drug(40));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormValues line = h->orderItems()[0];
        // A missing value is written as null, because the line is reused and would otherwise keep
        // the dosing of the case before.
        line.set("frequency", c.frequency ? Json(*c.frequency) : Json());
        line.set("duration", c.duration ? Json(*c.duration) : Json());
        line.set(PrescriptionDosing::kDurationKey, c.key ? Json(*c.key) : Json());
        EXPECT_DOUBLE_EQ(PrescriptionDosing::calculateQuantity(line), c.quantity);
        h->updateOrderItem(0, line);
        // The quantity above is worked out from the form line, the days here from the drugs made
        // ready to send, so the two paths are checked against each other.
        const auto drugs = h->preparePrescriptionDrugs();
        if (c.days < 0) {
            // A line lacking frequency or duration has quantity 0 and yields no drug to send.
            EXPECT_TRUE(drugs.empty());
        } else {
            ASSERT_EQ(drugs.size(), 1u);
            EXPECT_EQ(drugs[0].duration, c.days);
        }
    }
}

TEST_F(PrescriptionOrderProviderTest, ATemplateLoadAsksForAllItsDrugsAndNamesTheMissingOnes) {
    Json lines = Json::array();
    // Drug 1 stands twice and drug 99 is unknown to the ERP reply below, so one template covers
    // both repeated and missing drugs.
    for (int id : {1, 2, 1, 99})
        lines.push_back({{"id", "t" + std::to_string(id)}, {"odooId", id}, {"frequency", "QD"}, {"duration", "3_days"},
                         {"drug", {{"id", std::to_string(id)}, {"name", "N" + std::to_string(id)}}}});
    const Json page = {{"data", Json::array({{{"id", "pk1"}, {"name", "Flu"}, {"details", lines}}})},
                       {"totalCount", 1}, {"totalPage", 1}};
    // Set before make(), because the holder fetches its templates while opening.
    stub->on("POST", "/pharmacy/prescription-package/search", StubReply::json(page.dump()));
    stub->on("POST", kRxErpPath, StubReply::json(rxErpPage({rxDrugRecord(1, "N1", "a-b"), rxDrugRecord(2, "N2")})));
    auto h = make();
    ASSERT_EQ(h->packages().size(), 1u);
    QCoro::waitFor(h->loadPackage(std::string("pk1")));
    const auto calls = erpCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Each id is asked for once, although drug 1 is on two lines.
    EXPECT_EQ(calls[0]["params"][0][1], Json::parse(R"(["id","in",[1,2,99]])"));
    // The limit equals the number of distinct ids. The 20 of the typed search would cut off a
    // larger template.
    EXPECT_EQ(calls[0]["params"][3], 3);
    // Both lines of drug 1 remain and only the line of 99 is left out: 4 - 1 = 3.
    ASSERT_EQ(h->orderItems().size(), 3u);
    // The template line gives no sell condition, so this value comes from the ERP record, with
    // "a-b" turned into "a_b".
    EXPECT_EQ(h->orderItems()[0].find("drugPrescriptionType")->json(), "a_b");
    ASSERT_FALSE(toasts.entries.empty());
    const QString missing = toasts.entries.back().description;
    EXPECT_TRUE(missing.startsWith(translate("Template_drugs_not_found") + ": ")) << missing.toStdString();
    // The ERP has no record of the missing drug, so the name shown can only be the one stored in
    // the template. Drugs that were found must not be listed.
    EXPECT_TRUE(missing.endsWith("99")) << missing.toStdString();
    EXPECT_FALSE(missing.contains("N1")) << missing.toStdString();
    EXPECT_EQ(h->selectedPackage()->name, "Flu");
}

} // namespace
} // namespace his
