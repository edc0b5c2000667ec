// The reception cart against the stub: the catalogue search, the cart's groups, the save's
// refusals, lines and endpoints, and the booking poll.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/reception/select_service_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Runs the reception cart against a stub server and reads back the requests it sent, the popups
// and toasts it raised and the visit ids it handed to onSave. The fixture registers default
// replies, cart() builds a provider and lets its first requests settle, and save() runs the saving
// coroutine to its end. A save without an open visit posts the lines, takes the visit id from the
// reply and polls until the answer is true. Requests and messages pile up over all carts of a
// test, so some tests clear them or compare with an earlier count.
constexpr const char* kSearch = "/main/service/search";
constexpr const char* kComplete = "/main/visit/complete";
constexpr const char* kMany = "/main/order-detail/many";
// The v9 in this path is the id that the default reply to kComplete returns; change both together,
// or the polls miss the stubbed path.
constexpr const char* kCheck = "/main/visit/v9/check-all-booked";

// Name and examCode are derived from the id, so a test can predict them: s1 gives the code "E-s1".
// The price defaults to 0 and then adds nothing to a total.
std::shared_ptr<const Service> service(const char* id, const char* baseType, const char* productType = "service",
                                       int price = 0) {
    Json map = Json::object();
    map["id"] = id;
    map["name"] = std::string("Name ") + id;
    map["baseType"] = baseType;
    map["productType"] = productType;
    map["price"] = price;
    map["examCode"] = std::string("E-") + id;
    return std::make_shared<const Service>(Service::fromJson(map));
}

// The total is independent of the ids given, so a reply with two rows can announce 40 and leave
// further pages to ask for.
std::string page(std::initializer_list<const char*> ids, int total) {
    Json data = Json::array();
    for (const char* id : ids) data.push_back(Json{{"id", id}, {"voided", false}, {"name", id}});
    return Json{{"data", data}, {"totalCount", total}}.dump();
}

Practitioner practitioner(const char* id) {
    Practitioner p;
    p.id = id;
    return p;
}

} // namespace HIS_LOCAL

class SelectServiceProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base runs first, because the lines below already use the stub.
        ServerFixture::SetUp();
        stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page({"c1"}, 1)));
        stub->on("POST", HIS_LOCAL::kComplete, StubReply::json(R"({"id":"v9"})"));
        stub->on("POST", HIS_LOCAL::kMany, StubReply::json("{}"));
    }

    // Fills in a patient callback only where the caller gave none, but always sets onSave and the
    // poll interval. The callback reads the member when it is called, so a test may change
    // patientId after the cart exists.
    std::unique_ptr<SelectServiceProvider> cart(SelectServiceProvider::Settings s = {}) {
        if (!s.getPatientId) s.getPatientId = [this] { return patientId; };
        s.onSave = [this](const std::string& id, const SelectServiceProvider::SavedLists&) { saved.push_back(id); };
        // One millisecond between polls keeps a run of thirty polls short.
        s.pollInterval = std::chrono::milliseconds(1);
        auto out = std::make_unique<SelectServiceProvider>(std::move(s));
        // Requests sent while the cart is built are answered before it is returned, so counts
        // taken afterwards start from a settled state.
        EXPECT_TRUE(waitForReplies());
        return out;
    }

    // Blocks until the save has finished, including any polling, so callers can check results on
    // the next line.
    void save(SelectServiceProvider& c) {
        bool done = false;
        // The lambda captures nothing and gets its references as parameters. The closure is a
        // temporary that ends with this statement while the coroutine may still be suspended, so
        // captures would dangle, whereas parameters live in the coroutine's frame.
        auto task = [](SelectServiceProvider& c, bool& done) -> QCoro::Task<void> {
            co_await c.save();
            done = true;
        }(c, done);
        ASSERT_TRUE(test::waitFor([&] { return done; }, 10000));
    }

    // Gives a null value when nothing was sent, since back() on an empty list would be undefined.
    Json lastBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? Json() : parseJsonLimited(sent.back().body).value;
    }
    std::size_t count(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }

    // May be called again during a test: the later answer replaces the earlier one, which is how a
    // visit turns from not booked to booked.
    void answerChecks(std::string answer) { stub->on("GET", HIS_LOCAL::kCheck, StubReply::json(std::move(answer))); }

    std::string patientId = "p1";
    std::vector<std::string> saved;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

// The text must match the name or the code, so the filter has two groups that repeat the same
// three exclusions and differ in their last term.
TEST_F(SelectServiceProviderTest, TheCatalogueSearchAsksForNameOrCodeOutsideTheThreeAreas) {
    auto c = cart();
    (void)c->searchServices(QStringLiteral("ab"));
    ASSERT_TRUE(waitForReplies());
    const Json expected = Json::parse(R"({"filter":[
        [{"key":"baseType","operation":"NEQ","value":"OT"},{"key":"baseType","operation":"NEQ","value":"EMERGENCY"},
         {"key":"baseType","operation":"NEQ","value":"IPD"},{"key":"name","operation":"LI","value":"%ab%"}],
        [{"key":"baseType","operation":"NEQ","value":"OT"},{"key":"baseType","operation":"NEQ","value":"EMERGENCY"},
         {"key":"baseType","operation":"NEQ","value":"IPD"},{"key":"code","operation":"LI","value":"%ab%"}]],
        "range":{"count":20,"page":0},"sort":[{"ascending":true,"name":"baseType"}]})");
    const Json body = lastBody("POST", HIS_LOCAL::kSearch);
    ASSERT_EQ(body["filter"].size(), 2u);
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(body["filter"][g].size(), 4u);
        // Only these three keys of a term are compared, so a term may carry other fields, but the
        // order of groups and terms is fixed.
        for (int t = 0; t < 4; ++t)
            for (const char* key : {"key", "operation", "value"})
                EXPECT_EQ(body["filter"][g][t][key], expected["filter"][g][t][key]) << g << t << key;
    }
    EXPECT_EQ(body["range"]["count"], 20);
    EXPECT_EQ(body["range"]["page"], 0);
    EXPECT_EQ(body["sort"][0]["ascending"], true);
    EXPECT_EQ(body["sort"][0]["name"], "baseType");

    // Each tab adds its terms to both groups.
    struct Case {
        const char* tab;
        std::vector<std::pair<const char*, const char*>> extra;  // productType or baseType EQ
    };
    // The expected group sizes are 6, 6, 5 and 4: four shared terms plus those of the tab.
    // Products filters on the product type alone, and All adds nothing.
    const std::vector<Case> cases = {
        {"OUTPATIENT", {{"baseType", "OUTPATIENT"}, {"productType", "service"}}},
        {"LABORATORY", {{"baseType", "LABORATORY"}, {"productType", "service"}}},
        {"Products", {{"productType", "product"}}},
        {"All", {}},
    };
    for (const Case& tc : cases) {
        // Changing the tab is expected to search on its own; no search call follows.
        c->setServiceBaseType(tc.tab);
        ASSERT_TRUE(waitForReplies());
        const Json sent = lastBody("POST", HIS_LOCAL::kSearch);
        for (int g = 0; g < 2; ++g) {
            ASSERT_EQ(sent["filter"][g].size(), 4 + tc.extra.size()) << tc.tab;
            for (std::size_t i = 0; i < tc.extra.size(); ++i) {
                // The tab's terms come after the four shared ones, so the first of them stands at
                // index 4.
                const Json& term = sent["filter"][g][4 + i];
                EXPECT_EQ(term["key"], tc.extra[i].first) << tc.tab;
                EXPECT_EQ(term["operation"], "EQ") << tc.tab;
                EXPECT_EQ(term["value"], tc.extra[i].second) << tc.tab;
            }
        }
    }
}

TEST_F(SelectServiceProviderTest, TypingSearchesOnce500msAfterTheLastKey) {
    // The delay is counted in time moved by advance(), so the test does not sleep through it.
    ManualTimers timers;
    auto c = cart();
    const std::size_t before = count("POST", HIS_LOCAL::kSearch);
    // The keys fall at 0, 300 and 600 ms. Each gap is shorter than 500 ms, so a new key has to
    // restart the wait.
    for (const char* text : {"a", "ab", "abc"}) {
        c->setSearchText(QString::fromLatin1(text));
        timers.advance(std::chrono::milliseconds(300));
    }
    // 300 ms have passed since the last key, so this brings the wait to 499 ms, one short of the
    // search.
    timers.advance(std::chrono::milliseconds(199));
    // Lets a search that was sent too early reach the stub, so that the count below would show it.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(count("POST", HIS_LOCAL::kSearch), before);
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(count("POST", HIS_LOCAL::kSearch), before + 1);
    // Index 3 of the first group is the name term, after the three exclusions; it holds the last
    // text typed.
    EXPECT_EQ(lastBody("POST", HIS_LOCAL::kSearch)["filter"][0][3]["value"], "%abc%");
}

TEST_F(SelectServiceProviderTest, AnOlderSlowSearchIsDroppedAndAFurtherPageAppends) {
    auto c = cart();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first request gets the "old" page late and later ones get n1 and n2 at once, so the
    // replies arrive in the opposite order to the searches.
    stub->on("POST", HIS_LOCAL::kSearch,
             test::slowFirstReply(HIS_LOCAL::page({"old"}, 9), HIS_LOCAL::page({"n1", "n2"}, 40), calls));
    (void)c->searchServices(QStringLiteral("o"));
    // The slow reply must go to the older search: it reaches the server first.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000));
    (void)c->searchServices(QStringLiteral("n"));
    ASSERT_TRUE(waitForReplies());
    // Had the late reply been taken, the list would hold the single row "old" and the total would
    // be 9.
    ASSERT_EQ(c->services().size(), 2u);
    EXPECT_EQ(c->services()[0].id, "n1");
    EXPECT_EQ(c->totalCount(), 40);
    // page() is the page to ask for next: 1 after the first page, whose request carried 0.
    EXPECT_EQ(c->page(), 1);
    EXPECT_FALSE(c->isLoading());

    // The new reply takes over from the slow one, so the shared call counter stays at 2 from here
    // on.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page({"n3"}, 40)));
    const std::size_t before = count("POST", HIS_LOCAL::kSearch);
    (void)c->searchServices(QStringLiteral("n"), true);
    // Asked again while that page loads: ignored.
    (void)c->searchServices(QStringLiteral("n"), true);
    // Checked before waiting, while the further page is still on its way.
    EXPECT_TRUE(c->isLoadingMore());
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(c->services().size(), 3u);
    EXPECT_EQ(c->services()[2].id, "n3");
    // The request carries the value page() had before it, 1, and the holder then moves on to 2.
    EXPECT_EQ(lastBody("POST", HIS_LOCAL::kSearch)["range"]["page"], 1);
    EXPECT_EQ(c->page(), 2);
    EXPECT_EQ(calls->load(), 2);
    EXPECT_EQ(count("POST", HIS_LOCAL::kSearch), before + 1);

    // A failed search keeps what was shown.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"({"message":"down"})", 500));
    (void)c->searchServices(QStringLiteral("x"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(c->services().size(), 3u);
    EXPECT_FALSE(c->isLoading());
}

// Groups stand in the order in which their first entry was added, and a product goes to the group
// "Product" whatever its base type.
TEST_F(SelectServiceProviderTest, GroupsKeepTheirOrderAndAPackageAddsOnlyWhatIsNotThereYet) {
    auto c = cart();
    c->addService(LcAddedService(HIS_LOCAL::service("s2", "LABORATORY")));
    c->addService(LcAddedService(HIS_LOCAL::service("p1", "OUTPATIENT", "product", 500)));
    // Of the three services s2 is already in the cart, so s1 and s3 are added, giving four entries
    // and a single notice.
    Json package = Json::parse(R"({"id":"pk","services":[{"id":"s1","baseType":"OUTPATIENT","price":1000},
        {"id":"s2","baseType":"LABORATORY"},{"id":"s3","baseType":"LABORATORY","price":250}]})");
    c->addPackage(PractitionerPackageService::fromJson(package));
    const auto& groups = c->addedServices();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, "LABORATORY");
    EXPECT_EQ(groups[1].first, "Product");
    // s1 opens this group, so it comes last; s3 joins the laboratory group that s2 had opened.
    EXPECT_EQ(groups[2].first, "OUTPATIENT");
    EXPECT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(c->allServices().size(), 4u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, "Service already added");
    // Index 0 reaches the product p1 and not the cart's first entry s2: 3 times 500 gives the 1500
    // in the total, and s2 has no price.
    c->onChangedQuantity(0, 3);
    EXPECT_EQ(c->getTotal(), Money::whole(1500 + 1000 + 250));

    // Emptying the cart also forgets the main service.
    c->updateMainAppointmentServiceId("s1");
    c->clearAll();
    EXPECT_TRUE(c->addedServices().empty());
    EXPECT_FALSE(c->mainAppointmentServiceId());
}

// Each refusal shows one error popup, sends nothing and keeps the entries.
TEST_F(SelectServiceProviderTest, ASaveIsRefusedInTheOrderOfItsChecksAndLeavesTheCart) {
    struct Case {
        const char* name;
        std::optional<std::string> visitId;
        std::string patientId;
        bool withService;
        const char* refusal;
    };
    // The first case breaks two rules, a product in an open visit and no patient, and expects the
    // message on the visit, which shows that this check comes first.
    const std::vector<Case> cases = {
        {"product into a visit, no patient", "v1", "", false, "Product_cannot_be_added_to_existing_visit"},
        {"no patient", std::nullopt, "", false, "Please_select_a_patient"},
        {"product with a service", std::nullopt, "p1", true, "Product_with_service_cannot_be_added_together"},
    };
    for (const Case& tc : cases) {
        // The popups belong to the fixture and outlive each cart, so they are emptied before every
        // case.
        popups.shown.clear();
        patientId = tc.patientId;
        SelectServiceProvider::Settings s;
        s.visitId = tc.visitId;
        auto c = cart(std::move(s));
        c->addService(LcAddedService(HIS_LOCAL::service("p1", "OUTPATIENT", "product")));
        if (tc.withService) c->addService(LcAddedService(HIS_LOCAL::service("s1", "OUTPATIENT")));
        save(*c);
        ASSERT_EQ(popups.shown.size(), 1u) << tc.name;
        EXPECT_EQ(popups.shown[0].kind, "error") << tc.name;
        EXPECT_EQ(popups.shown[0].text, tc.refusal) << tc.name;
        EXPECT_EQ(c->allServices().size(), tc.withService ? 2u : 1u) << tc.name;
        EXPECT_FALSE(c->isLoading()) << tc.name;
    }
    EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 0u);

    // Two products alone go.
    patientId = "p1";
    // The first poll is then answered with true, so this save ends without running into the
    // timeout.
    answerChecks("true");
    auto c = cart();
    c->addService(LcAddedService(HIS_LOCAL::service("p1", "OUTPATIENT", "product")));
    c->addService(LcAddedService(HIS_LOCAL::service("p2", "OUTPATIENT", "product")));
    save(*c);
    ASSERT_EQ(count("POST", HIS_LOCAL::kComplete), 1u);
    EXPECT_EQ(lastBody("POST", HIS_LOCAL::kComplete)["orderDetails"].size(), 2u);
}

// Four services go in with the same date, three get a performer of a different kind, and the sent
// lines are compared with a table. A line takes the id of its own kind of performer and leaves the
// other two null.
TEST_F(SelectServiceProviderTest, EachEntryBecomesOneLineWithItsPerformerAndBody) {
    answerChecks("true");
    ScopedClock clock(DateTime::local(2025, 3, 3, 9, 0));
    SelectServiceProvider::Settings s;
    s.specialityId = "spCart";
    s.fromBaseType = "OUTPATIENT";
    auto c = cart(std::move(s));
    const auto doctor = HIS_LOCAL::service("s1", "OUTPATIENT");
    const auto xray = HIS_LOCAL::service("s2", "RADIOLOGY");
    const auto room = HIS_LOCAL::service("s3", "OUTPATIENT");
    const auto plain = HIS_LOCAL::service("s4", "LABORATORY");
    for (const auto& svc : {doctor, xray, room, plain})
        c->addService(LcAddedService(svc, FormValues{{"scheduledDate", DateTime::local(2025, 3, 3, 9, 0)}}));
    // A slot booking: the slot's keys with its nested records, a speciality of its own, insured.
    FormValues booking{{"type", "slot"},
                       {"id", "sl1"},
                       {"practitioner", Json{{"id", "d1"}}},
                       {"speciality", Json{{"id", "spX"}}},
                       {"service", Json{{"id", "s1"}}},
                       {"appointmentSlotId", "sl1"},
                       {"practitionerId", "d1"},
                       {"specialityId", "spLine"},
                       {"byEmd", Json(true)},
                       {"date", DateTime::local(2025, 3, 4, 10, 30)}};
    // The entry is found through a fresh wrapper around the same service, so the caller need not
    // hold the object that was added.
    c->updatePerformer(LcAddedService(doctor), HIS_LOCAL::practitioner("d1"), booking);
    Equipment device;
    device.id = "e1";
    c->updatePerformer(LcAddedService(xray), device, FormValues{{"type", "queue"}, {"equipmentId", "e1"}});
    Location location;
    location.id = "r1";
    // A room: the map's "practitionerId" names the room, the line leaves it empty.
    c->updatePerformer(LcAddedService(room), location, FormValues{{"type", "slot"}, {"practitionerId", "r1"}});
    // The first entry to get a performer became the main service, and the two later ones did not
    // take its place.
    EXPECT_EQ(c->mainAppointmentServiceId(), "s1");
    // Moves the mark by hand, so s2 and not s1 must be the primary line.
    c->updateMainAppointmentServiceId("s2");
    save(*c);
    Json body = lastBody("POST", HIS_LOCAL::kComplete);
    // Without an open visit the field is sent as null.
    EXPECT_TRUE(body["visitId"].is_null());
    EXPECT_EQ(body["specialityId"], "spCart");
    Json lines = body["orderDetails"];
    ASSERT_EQ(lines.size(), 4u);
    // The expected values are Json so that a row can hold text, a boolean or null; a nullptr in
    // the table compares equal to a JSON null.
    struct Row {
        const char* serviceId;
        Json specialityId, practitionerId, equipmentId, locationId, emd, primary;
    };
    const std::vector<Row> rows = {
        // In group order: the two outpatient lines, radiology, laboratory.
        {"s1", "spLine", "d1", nullptr, nullptr, true, false},
        {"s3", "spCart", nullptr, nullptr, "r1", false, false},
        {"s2", "spCart", nullptr, "e1", nullptr, false, true},
        {"s4", "spCart", nullptr, nullptr, nullptr, false, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Json line = lines[i];
        const Row& r = rows[i];
        EXPECT_EQ(line["serviceId"], r.serviceId);
        // A speciality in the booking wins over the cart's: s1 sends spLine, while the others fall
        // back to spCart.
        EXPECT_EQ(line["specialityId"], r.specialityId) << r.serviceId;
        EXPECT_EQ(line["practitionerId"], r.practitionerId) << r.serviceId;
        EXPECT_EQ(line["equipmentId"], r.equipmentId) << r.serviceId;
        EXPECT_EQ(line["locationId"], r.locationId) << r.serviceId;
        // The booking's "byEmd" arrives as "emd", and lines without it send false.
        EXPECT_EQ(line["emd"], r.emd) << r.serviceId;
        EXPECT_EQ(line["primary"], r.primary) << r.serviceId;
        // These lines have no open visit behind them; the order made in a record below does have
        // one.
        EXPECT_TRUE(line["basedOnId"].is_null()) << r.serviceId;
        EXPECT_EQ(line["fromBaseType"], "OUTPATIENT") << r.serviceId;
        EXPECT_EQ(line["examCode"], std::string("E-") + r.serviceId);
        EXPECT_EQ(line["quantity"], 1);
        // The nested records of the slot booking must not reach the server; only the flat ids next
        // to them do.
        for (const char* nested : {"practitioner", "speciality", "service"})
            EXPECT_FALSE(line.contains(nested)) << r.serviceId << nested;
    }
    // The performer's map replaced the body; the line without one keeps its date.
    EXPECT_EQ(lines[3]["scheduledDate"], DateTime::local(2025, 3, 3, 9, 0).toIsoString());
    EXPECT_EQ(lines[0]["date"], DateTime::local(2025, 3, 4, 10, 30).toIsoString());
    EXPECT_EQ(lines[0]["appointmentSlotId"], "sl1");

    // In the clinical record the open visit is the lines' base.
    SelectServiceProvider::Settings record;
    record.visitId = "open1";
    // Together with the open visit this sends the lines to kMany instead of kComplete.
    record.isOrder = true;
    auto r = cart(std::move(record));
    r->addService(LcAddedService(HIS_LOCAL::service("s1", "OUTPATIENT")));
    save(*r);
    Json many = lastBody("POST", HIS_LOCAL::kMany);
    EXPECT_EQ(many["visitId"], "open1");
    EXPECT_EQ(many["orderDetails"][0]["basedOnId"], "open1");
    // No performer chosen: no line is primary.
    EXPECT_EQ(many["orderDetails"][0]["primary"], false);
}

// The visit exists on the server once the post succeeds, even if the polls time out. The cart
// therefore keeps its id for another try, while its own visitId() stays empty.
TEST_F(SelectServiceProviderTest, ThirtyAnswersThatAreNotTrueTimeOutAndTheSameCartAsksAboutTheSameVisit) {
    answerChecks("false");
    auto c = cart();
    c->addService(LcAddedService(HIS_LOCAL::service("s1", "OUTPATIENT")));
    save(*c);
    // Thirty polls are the limit, and an answer of false uses one up.
    EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 30u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "Error: Timeout");
    EXPECT_FALSE(c->isLoading());
    EXPECT_EQ(c->allServices().size(), 1u);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(c->visitId().has_value());

    // Unchanged: the kept visit is asked about again, not registered twice.
    answerChecks("true");
    save(*c);
    // Still one post after two saves: the second went straight to polling v9.
    EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 1u);
    EXPECT_EQ(saved, std::vector<std::string>{"v9"});
    EXPECT_TRUE(c->allServices().empty());

    // The next patient's cart registers anew, without the previous visit.
    c->addService(LcAddedService(HIS_LOCAL::service("s2", "OUTPATIENT")));
    save(*c);
    EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 2u);
    EXPECT_TRUE(lastBody("POST", HIS_LOCAL::kComplete)["visitId"].is_null());
    EXPECT_EQ(saved.size(), 2u);
}

// An order inside an open visit goes to kMany, or to kComplete when it is paid separately. Neither
// way polls, since the count of checks stays at 0.
TEST_F(SelectServiceProviderTest, TheEndpointFollowsTheCartsSettingAndFailuresKeepTheCart) {
    struct Case {
        const char* name;
        bool isOrder, paySeparate;
        const char* path;
    };
    answerChecks("true");
    const std::vector<Case> cases = {
        {"record order", true, false, HIS_LOCAL::kMany},
        {"record pay separately", true, true, HIS_LOCAL::kComplete},
    };
    for (const Case& tc : cases) {
        saved.clear();
        SelectServiceProvider::Settings s;
        s.isOrder = tc.isOrder;
        s.visitId = "open1";
        auto c = cart(std::move(s));
        // Cleared after the cart is built, so the catalogue search is left out and the save's own
        // post must be the only request.
        stub->clearRequests();
        c->togglePaySeparate(tc.paySeparate);
        c->addService(LcAddedService(HIS_LOCAL::service("s1", "OUTPATIENT")));
        save(*c);
        EXPECT_EQ(stub->requests().size(), 1u) << tc.name;
        EXPECT_EQ(count("POST", tc.path), 1u) << tc.name;
        EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 0u) << tc.name;
        // The reported id is v9 when the complete reply supplies one. The reply from kMany is an
        // empty object, so the open visit's id is reported instead.
        EXPECT_EQ(saved, std::vector<std::string>{tc.paySeparate ? "v9" : "open1"}) << tc.name;
        EXPECT_TRUE(c->allServices().empty()) << tc.name;
    }

    // A refusal: the warning with the server's texts; a success without an id: a warning too.
    stub->on("POST", HIS_LOCAL::kComplete,
             StubReply::json(R"({"message":"Bad","validation":{"patientId":"required"}})", 400));
    // No visit is set here, so both saves below go to kComplete.
    auto c = cart();
    c->addService(LcAddedService(HIS_LOCAL::service("s1", "OUTPATIENT")));
    save(*c);
    stub->on("POST", HIS_LOCAL::kComplete, StubReply::json(R"({"name":"no id"})"));
    // The same entry is saved again without being added anew, because the refusal left it in the
    // cart.
    save(*c);
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].kind, "warning");
    EXPECT_EQ(popups.shown[0].text, "Bad");
    // The list holds the validation texts without their field names, next to the server's message
    // as the main text.
    EXPECT_EQ(popups.shown[0].messages, QStringList{"required"});
    EXPECT_EQ(popups.shown[1].text, "Error");
    // No poll is sent after either failure, since there is no visit id to ask about.
    EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 0u);
    EXPECT_EQ(c->allServices().size(), 1u);
    EXPECT_FALSE(c->isLoading());
}

} // namespace
} // namespace his
