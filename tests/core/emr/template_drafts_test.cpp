// Template entries a panel had not saved when it went away, against the loopback stub: the
// detached save with the bodies a panel's save sends, what leaves nothing to save, what is kept
// in the local record store when it cannot be saved, and the offer of the kept entries when the
// visit's record opens again.
#include <memory>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/emr/template_drafts.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The two save endpoints, one for each draft kind. The fixture answers both with success by
// default, and sent() adds up the requests to both, so a save that went to the other kind's
// endpoint is still counted.
constexpr const char* kComposition = "/encounter/encounter/composition";
constexpr const char* kArchetypeResults = "/report/tm/archetype-result/create";

// Only the fields set here carry a value. The expected archetype body therefore has p1 as its
// patientId, but null for the episode, practitioner, service and service request. The name repeats
// the template id, which is why the offer's text later reads "f1, t1".
TemplateDraft where(TemplateDraftKind kind, const char* visitId, const char* templateId) {
    TemplateDraft d;
    d.kind = kind;
    d.visitId = visitId;
    d.templateId = templateId;
    d.patientId = "p1";
    d.name = templateId;
    return d;
}

// The template ids are fixed, so two drafts from the same helper for the same visit share one key.
// The tests rely on this to delete a kept draft by key and to keep a newer draft over an older
// one.
TemplateDraft composition(const char* visitId = "v1") { return where(TemplateDraftKind::composition, visitId, "f1"); }
TemplateDraft archetypes(const char* visitId = "v1") { return where(TemplateDraftKind::archetypeResults, visitId, "t1"); }

TemplateDraft withValues(TemplateDraft d, const char* values) {
    d.values = Json::parse(values);
    return d;
}

} // namespace HIS_LOCAL

// Entries end up sent, kept or dropped. sent() and keptCount() cover the first two, so a test can
// pin that entries went one way and not the other, and two zeros mean they were dropped.
class TemplateDraftsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();  // the keys themselves are shown
        // A test that needs a refusal calls on() again for the same path, and the later reply
        // takes over.
        stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"id":"c1"}])"));
        stub->on("POST", HIS_LOCAL::kArchetypeResults, StubReply::json(R"([{"id":"r1"}])"));
    }
    void TearDown() override {
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // The panel goes away with these values entered.
    static void goAway(TemplateDraft place, const char* entered, bool autoSave = true) {
        // The tracker is destroyed when this function returns, and its destructor starts the save.
        // The save is detached, so the request may not have reached the stub yet and callers have
        // to wait for it.
        TemplateDraftTracker tracker(std::move(place), autoSave);
        if (entered) tracker.entered(Json::parse(entered));
    }
    // Reads the raw box, so it counts the drafts of all visits and also entries that keptFor()
    // would leave out as unreadable.
    static std::size_t keptCount() { return HiveQorImpl::getListData(TemplateDrafts::kBox).size(); }
    std::size_t sent() const {
        return stub->requestsTo("POST", HIS_LOCAL::kComposition).size() + stub->requestsTo("POST", HIS_LOCAL::kArchetypeResults).size();
    }
    // Call this before checking that nothing more was sent, or a late request could slip past the
    // count. A failed ASSERT here ends only this helper, not the test that called it.
    static void settled() { ASSERT_TRUE(waitForReplies()); }

    // The time stands still, so resultDate, dateCreated and keptAt can be compared with exact
    // values.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 15)};
    test::RecordingNotifier toasts;
};

TEST_F(TemplateDraftsTest, APanelGoingAwayWithUnsavedEntriesSavesThemAsItsSaveWould) {
    struct Case {
        TemplateDraft place;
        const char* entered;
        const char* path;
        const char* body;
    } cases[] = {
        {HIS_LOCAL::composition(), R"({"a/complaint":"cough"})", HIS_LOCAL::kComposition,
         R"({"templateId":"f1","visitId":"v1","data":{"a/complaint":"cough"}})"},
        // One result per archetype with entries; an archetype without any sends none.
        {HIS_LOCAL::archetypes(), R"({"a1":{"hr":72,"note":"tired"},"a2":{"x":""}})", HIS_LOCAL::kArchetypeResults,
         R"([{"archetypeId":"a1","patientId":"p1","episodeId":null,"visitId":"v1","practitionerId":null,
              "serviceId":null,"serviceRequestId":null,"sequence":null,"resultType":"EPISODE",
              "resultDate":"2026-03-04T10:15:00.000",
              "results":[{"hr":{"dateCreated":"2026-03-04T10:15:00.000","value":72}},
                         {"note":{"dateCreated":"2026-03-04T10:15:00.000","value":"tired"}}]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        stub->clearRequests();
        goAway(c.place, c.entered);
        // Waiting for the first request and then settling lets the sent() check below catch a
        // second request, to either endpoint, that arrives later.
        ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", c.path).size() == 1; }, 5000));
        settled();
        // Parsing and dumping both sides drops the line breaks and indentation of the expected
        // text. In the archetype case a1 becomes one result whose hr and note are separate
        // elements, each with its own dateCreated, while a2 holds only an empty string and adds no
        // element to the array.
        EXPECT_EQ(Json::parse(stub->requestsTo("POST", c.path)[0].body).dump(), Json::parse(c.body).dump());
        EXPECT_EQ(sent(), 1u);
        EXPECT_EQ(keptCount(), 0u);
    }
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(TemplateDraftsTest, EntriesTypedAfterTheLastSaveAreSaved) {
    // Held by pointer so that the delete below marks the exact moment the panel goes away.
    TemplateDraftTracker* tracker = new TemplateDraftTracker(HIS_LOCAL::composition(), true);
    tracker->entered(Json::parse(R"({"a/complaint":"cough"})"));
    // saved() takes the values that were stored. They equal the entered ones here, so nothing is
    // unsaved until "fever" replaces "cough".
    tracker->saved(Json::parse(R"({"a/complaint":"cough"})"));
    EXPECT_FALSE(tracker->unsaved());
    tracker->entered(Json::parse(R"({"a/complaint":"fever"})"));
    // Without a saved() call between start and end, "fever" still counts as unsaved. The
    // saveEnded() matters: a tracker destroyed while a save is under way keeps its entries instead
    // of sending them.
    tracker->saveStarted();  // a save that ended without reaching the server
    tracker->saveEnded();
    delete tracker;
    ASSERT_TRUE(his::test::waitFor([&] { return sent() == 1; }, 5000));
    settled();
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", HIS_LOCAL::kComposition)[0].body)["data"], Json::parse(R"({"a/complaint":"fever"})"));
}

TEST_F(TemplateDraftsTest, NothingEnteredSinceTheLastSaveSendsAndKeepsNothing) {
    // A null entered or saved means that the call is not made at all, which differs from the "{}"
    // case, where an empty map is entered. In the blanks case a1 has only null and "" and a2 has
    // no fields, so neither counts as an entry.
    struct Case {
        const char* name;
        TemplateDraft place;
        const char* entered;
        const char* saved;
        bool autoSave;
    } cases[] = {
        {"auto-save off", HIS_LOCAL::composition(), R"({"a":"cough"})", nullptr, false},
        {"nothing entered", HIS_LOCAL::composition(), nullptr, nullptr, true},
        {"an empty map", HIS_LOCAL::composition(), "{}", nullptr, true},
        {"only blanks", HIS_LOCAL::archetypes(), R"({"a1":{"hr":null,"note":""},"a2":{}})", nullptr, true},
        {"saved as entered", HIS_LOCAL::composition(), R"({"a":"cough"})", R"({"a":"cough"})", true},
        {"no visit to save into", HIS_LOCAL::composition(""), R"({"a":"cough"})", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TemplateDraftTracker tracker(c.place, c.autoSave);
            if (c.entered) tracker.entered(Json::parse(c.entered));
            if (c.saved) tracker.saved(Json::parse(c.saved));
        }
        // There is no request or toast to wait for here, so settling is the only way to give an
        // unwanted save time to show up.
        settled();
    }
    // Requests, kept drafts and toasts are not cleared between the cases, so these checks cover
    // all of them together.
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(keptCount(), 0u);
    EXPECT_TRUE(toasts.entries.empty());
}

// A refused save, no network and a save of the form still under way keep the entries; a toast
// says so.
TEST_F(TemplateDraftsTest, EntriesThatCannotBeSavedAreKeptForTheVisit) {
    // Only the refused save reaches the server, hence one request there and none in the other two
    // cases.
    struct Case {
        const char* name;
        bool refused, offline, saving;
        std::size_t requests;
    } cases[] = {
        {"refused", true, false, false, 1},
        {"offline", false, true, false, 0},
        {"the form's save under way", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        toasts.entries.clear();
        // A draft left from the case before has the same key and values, and would hide a failure
        // to keep this one.
        HiveQorImpl::deleteData(TemplateDrafts::kBox, HIS_LOCAL::composition().key());
        stub->on("POST", HIS_LOCAL::kComposition, c.refused ? StubReply::json(R"({"message":"down"})", 500) : StubReply::json("[{}]"));
        setNetwork(!c.offline);
        {
            TemplateDraftTracker tracker(HIS_LOCAL::composition(), true);
            tracker.entered(Json::parse(R"({"a/complaint":"cough"})"));
            // No saveEnded() follows, so the tracker is destroyed with the form's save still open.
            // It cannot know how that save will end, so it keeps the entries and sends no second
            // request.
            if (c.saving) tracker.saveStarted();
        }
        // Waits for the toast rather than for a request, because two of the three cases send none.
        ASSERT_TRUE(his::test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
        settled();
        EXPECT_EQ(sent(), c.requests);
        const auto kept = TemplateDrafts::keptFor("v1");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].templateId, "f1");
        EXPECT_EQ(kept[0].values, Json::parse(R"({"a/complaint":"cough"})"));
        EXPECT_EQ(kept[0].keptAt, DateTime::local(2026, 3, 4, 10, 15));
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "warning");
        EXPECT_EQ(toasts.entries[0].description, "Template_entries_kept");
    }
    setNetwork(true);
}

// No reply could come any more: the entries are kept, and the panel going away afterwards sends
// nothing.
TEST_F(TemplateDraftsTest, AQuittingProgramKeepsTheEntriesAndSendsNothing) {
    // With auto-save off, keepUnsaved() keeps nothing, just as the destructor sends nothing.
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave);
        {
            TemplateDraftTracker tracker(HIS_LOCAL::composition(), autoSave);
            tracker.entered(Json::parse(R"({"a/complaint":"cough"})"));
            // The entries go into the store while the tracker is still alive. Its destructor then
            // runs at the end of the block and must not send them as well.
            tracker.keepUnsaved();
        }
        settled();
        EXPECT_EQ(sent(), 0u);
        EXPECT_EQ(TemplateDrafts::keptFor("v1").size(), autoSave ? 1u : 0u);
        HiveQorImpl::deleteData(TemplateDrafts::kBox, HIS_LOCAL::composition().key());
    }
}

TEST_F(TemplateDraftsTest, KeptDraftsReadBackAndANewerOneOutlivesTheOlderOnesSave) {
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a":"old"})"));
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::archetypes(), R"({"a1":{"hr":72}})"));
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition("v2"), R"({"a":"other visit"})"));
    // Written straight into the box, past keep(), with a kind that neither draft kind uses. Its
    // visitId is v1, so it is left out for being unreadable and not for belonging to another
    // visit.
    HiveQorImpl::setData(TemplateDrafts::kBox, Json::parse(R"({"id":"v1|bad","kind":"letter","visitId":"v1"})"));
    const auto kept = TemplateDrafts::keptFor("v1");
    ASSERT_EQ(kept.size(), 2u);  // the unreadable entry is left out
    EXPECT_EQ(kept[0].kind, TemplateDraftKind::composition);
    EXPECT_EQ(kept[1].kind, TemplateDraftKind::archetypeResults);
    EXPECT_EQ(kept[1].patientId, "p1");
    EXPECT_EQ(kept[1].values, Json::parse(R"({"a1":{"hr":72}})"));

    // Same visit, kind and template, so this replaces the stored values instead of adding a draft,
    // and the count for v1 stays at two.
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a":"new"})"));  // over the old one
    // forget() compares the values as well as the key. The store holds "new", so forgetting "old"
    // removes nothing; the later call with "new" matches and removes the draft. This way a save of
    // older values that ends late cannot delete entries kept in the meantime.
    TemplateDrafts::forget(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a":"old"})"));
    ASSERT_EQ(TemplateDrafts::keptFor("v1").size(), 2u);
    EXPECT_EQ(TemplateDrafts::keptFor("v1")[0].values, Json::parse(R"({"a":"new"})"));
    TemplateDrafts::forget(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a":"new"})"));
    EXPECT_EQ(TemplateDrafts::keptFor("v1").size(), 1u);
    EXPECT_EQ(TemplateDrafts::keptFor("v2").size(), 1u);
}

// Kept entries are no cache: clearing the cache leaves them, and those a workstation kept in the
// cache box before are still read (and moved out of it), unless a newer one was kept since.
TEST_F(TemplateDraftsTest, KeptEntriesOutliveClearingTheCacheAndThoseKeptInTheCacheBeforeAreStillRead) {
    constexpr const char* kOldCacheBox = "templateDrafts";  // where workstations kept them before
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a/complaint":"cough"})"));
    ASSERT_TRUE(HiveQorImpl::clearHives());
    ASSERT_EQ(TemplateDrafts::keptFor("v1").size(), 1u);
    EXPECT_EQ(TemplateDrafts::keptFor("v1")[0].values, Json::parse(R"({"a/complaint":"cough"})"));

    // Two old entries cover both outcomes of the move: the archetype draft has no counterpart in
    // the current box and is taken over, while the composition has a newer one there and gives way
    // to it.
    HiveQorImpl::setData(kOldCacheBox,
                         HIS_LOCAL::withValues(HIS_LOCAL::archetypes(), R"({"a1":{"hr":72}})").toJson());
    HiveQorImpl::setData(kOldCacheBox,
                         HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a/complaint":"older"})").toJson());
    const auto kept = TemplateDrafts::keptFor("v1");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].values, Json::parse(R"({"a/complaint":"cough"})")) << "the newer one stays";
    EXPECT_EQ(kept[1].values, Json::parse(R"({"a1":{"hr":72}})"));
    // Reading through keptFor() also emptied the old box, including the older composition that was
    // not taken over.
    EXPECT_TRUE(HiveQorImpl::getListData(kOldCacheBox).empty());
    // A second clearing shows that the archetype draft was really moved to the box that survives,
    // and not just read from the cache.
    ASSERT_TRUE(HiveQorImpl::clearHives());
    EXPECT_EQ(TemplateDrafts::keptFor("v1").size(), 2u);
}

// The form's own save reached the server as its panel went away: the visit's current fill holds
// the kept entries, so they go without an offer and are not saved a second time.
TEST_F(TemplateDraftsTest, AKeptCompositionTheVisitAlreadyHoldsIsNotOfferedAgain) {
    constexpr const char* kCurrentFill = "/encounter/encounter/composition/results";
    test::RecordingPopupPort popups;
    // In the first case the last fill matches although an earlier one differs, and its extra
    // dateCreated does not count as a difference. When the fill cannot be read, it is unknown
    // whether the entries were stored, so they are offered.
    struct Case {
        const char* name;
        StubReply fill;
        bool offered;
    } cases[] = {
        {"stored", StubReply::json(R"({"f1":[{"a/complaint":"old"},{"a/complaint":"cough","dateCreated":"2026-03-04T10:14:00"}]})"), false},
        {"stored otherwise", StubReply::json(R"({"f1":[{"a/complaint":"fever"}]})"), true},
        {"nothing stored", StubReply::json(R"({"f1":[]})"), true},
        {"not read", StubReply::json(R"({"message":"down"})", 500), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        popups.shown.clear();
        popups.answers = {true};
        stub->on("POST", kCurrentFill, c.fill);
        // The kept key starts with a slash and the key in the stored fill does not. The two must
        // still count as the same field, or the "stored" case would offer the entries.
        TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"/a/complaint":"cough"})"));
        // Runs the event loop until the offer is finished, including the saves that follow a yes,
        // so the checks below need no further waiting.
        const auto taken = QCoro::waitFor(TemplateDrafts::offerKept("v1"));
        ASSERT_EQ(stub->requestsTo("POST", kCurrentFill).size(), 1u);
        EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCurrentFill)[0].body),
                  Json::parse(R"({"templateIds":["f1"],"encounterId":"v1"})"));
        EXPECT_EQ(popups.shown.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(taken.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(sent(), c.offered ? 1u : 0u);
        // Empty in every case, for two reasons: the stored entries were dropped without asking,
        // and the others were saved after the yes.
        EXPECT_TRUE(TemplateDrafts::keptFor("v1").empty());
    }
}

// No answer keeps them; yes sends them, a refused one staying with an error toast; no drops them.
// Another visit's drafts are neither offered nor touched.
TEST_F(TemplateDraftsTest, KeptEntriesAreOfferedWhenTheVisitsRecordOpens) {
    test::RecordingPopupPort popups;
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition(), R"({"a/complaint":"cough"})"));
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::archetypes(), R"({"a1":{"hr":72}})"));
    TemplateDrafts::keep(HIS_LOCAL::withValues(HIS_LOCAL::composition("v2"), R"({"a/complaint":"other"})"));

    // A popup closed without an answer is not a no: nothing is sent and both drafts stay for the
    // next opening.
    popups.answers = {std::nullopt};
    EXPECT_TRUE(QCoro::waitFor(TemplateDrafts::offerKept("v1")).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    // Both drafts share one popup, and its text lists their names.
    EXPECT_EQ(popups.shown[0].messages, QStringList{"Kept_template_entries"});
    EXPECT_EQ(popups.shown[0].text, "Kept_template_entries_message\nf1, t1");
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(TemplateDrafts::keptFor("v1").size(), 2u);

    // Only compositions are refused from here on; archetype results still get the fixture's
    // success reply.
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"({"message":"down"})", 500));
    popups.answers = {true};
    // The result holds just the drafts that were saved. Both are sent, f1 is refused and stays
    // kept, and t1 is stored and returned, so one refusal does not hold back the other draft.
    const auto taken = QCoro::waitFor(TemplateDrafts::offerKept("v1"));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].templateId, "t1");
    EXPECT_EQ(sent(), 2u);
    const auto left = TemplateDrafts::keptFor("v1");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].templateId, "f1");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Template_entries_not_saved");

    popups.answers = {false};
    EXPECT_TRUE(QCoro::waitFor(TemplateDrafts::offerKept("v1")).empty());
    EXPECT_TRUE(TemplateDrafts::keptFor("v1").empty());
    // Still the two requests from the yes above, so a no drops the remaining draft without sending
    // it.
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(TemplateDrafts::keptFor("v2").size(), 1u);

    // Nothing kept: nothing asked.
    EXPECT_TRUE(QCoro::waitFor(TemplateDrafts::offerKept("v1")).empty());
    // The three popups are the unanswered one, the yes and the no. The last call found nothing
    // kept for v1 and added none, although v2 still has a draft.
    EXPECT_EQ(popups.shown.size(), 3u);
}

} // namespace
} // namespace his
