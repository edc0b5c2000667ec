// The template library's state against the loopback stub: the entry search at creation, the
// entry a save posts and the search after it, the failures that show the error popup, and a
// choice handed to the form state or to the caller.
#include <memory>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/json_parse.h"
#include "core/emr/template_form_state.h"
#include "core/emr/template_library_state.h"
#include "core/store/shared_pref.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

constexpr const char* kSearch = "/encounter/template-library/search";
constexpr const char* kCreate = "/encounter/template-library/";

// The abv values of the group and its DV_TEXT child spell the path a1/a2, which is the key the
// stored entry "Cold" uses in the choice test. The save test types values under /x/y and /c, which
// are not in this tree, and still expects them in the posted map.
constexpr const char* kTree = R"({"id":"root","name":"Intake","childs":[
  {"id":"n1","abv":"a1","type":"OBSERVATION","childs":[{"id":"n2","abv":"a2","type":"DV_TEXT"}]}]})";

// The items are pasted in as raw JSON text, so a caller writes the commas between them itself. An
// empty string gives an empty "data" list. totalCount stays 1 whatever is passed; the choice test
// still gets its three entries from such a page.
std::string page(const std::string& items) { return R"({"data":[)" + items + R"(],"totalCount":1})"; }

// The form provider cannot be built without a view, so this one answers with empty results and
// says it is still shown.
class FormView final : public FormTemplateDialogView {
public:
    QStringList validateFields() override { return {}; }
    void closeSaved() override {}
    bool isStillShown() const override { return true; }
    QString writeDrawing(const QByteArray&) override { return {}; }
    void removeDrawing(const QString&) override {}
    QCoro::Task<void> printFilledTemplate(Json, Json, Json) override { co_return; }
};

// Stands in for the dialog that asks for a title. The answer is returned as a copy, so it serves
// save after save until a test changes it; an empty optional is the dialog closed without an
// answer.
class AskingView final : public TemplateLibraryView {
public:
    QCoro::Task<std::optional<TitleAndDescription>> askTitleAndDescription() override {
        ++asked;
        co_return answer;
    }
    std::optional<TitleAndDescription> answer = TitleAndDescription{QStringLiteral("Cold"), QStringLiteral("Mild")};
    int asked = 0;
};

// Each test sets the search reply first, then creates a state through make(), because the state
// searches as soon as it exists. The states are locals of the tests, so they are destroyed before
// the form and the views they point to.
class TemplateLibraryStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "doc-1"}});
        // The login names doc-1 and this is the record behind it. The save test expects the same
        // id as practitionerId in the posted body.
        stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(R"({"id":"doc-1"})"));
        providers.makeCurrent();
        FormTemplateSetup s;
        // The form's own template id, which a library opened inside the form falls back to when
        // its setup names none.
        s.templateId = "t1";
        s.templateRecord = Template(std::string("t1"), std::string("Intake"));
        s.templateElement = TemplateElement::fromJson(parseJsonOrThrow(kTree));
        form = std::make_unique<FormTemplateDialogProvider>(formView, std::move(s));
    }
    // Returns once the search started by the constructor has been answered and its result has been
    // taken in, so a test can read entries() at once. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<TemplateLibraryState> make(TemplateLibrarySetup setup) {
        auto state = std::make_unique<TemplateLibraryState>(view, std::move(setup));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return state;
    }
    // The setup gets a plain pointer and the fixture keeps ownership of the form. templateId is
    // left empty here, which is what makes the state use the form's t1.
    TemplateLibrarySetup inForm() {
        TemplateLibrarySetup s;
        s.formState = form.get();
        return s;
    }
    // Gives a null Json when fewer than i + 1 requests were seen, so a missing request fails the
    // comparison in the test instead of reading past the end of the list.
    Json body(const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo("POST", path);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }
    // Runs the save to its end, then waits for requests it may have left under way, such as the
    // search that follows a success. A failed ASSERT leaves this helper but not the test that
    // called it.
    void save(TemplateLibraryState& state) {
        QCoro::waitFor(state.saveAsTemplate());
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }

    AppProviders providers;
    // Declared before the form that is built over it: members are destroyed in reverse order, so
    // the view outlives the form.
    FormView formView;
    std::unique_ptr<FormTemplateDialogProvider> form;
    AskingView view;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::TemplateLibraryStateTest;

TEST_F(TemplateLibraryStateTest, TheEntriesOfTheTemplateInUseAreSearchedAtCreation) {
    stub->on("POST", HIS_LOCAL::kSearch,
             StubReply::json(HIS_LOCAL::page(R"({"id":"l1","voided":false,"name":"Cold","data":"{}"})")));
    struct Case {
        const char* name;
        std::string own;
        bool inForm;
        std::string used;
    };
    const Case cases[] = {
        {"own", "t9", true, "t9"},
        {"the form's", "", true, "t1"},
        {"none", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stub goes on recording across the cases, so without this the count of one search
        // would include those of the cases before.
        stub->clearRequests();
        // The first case has both an id of its own and a form, and t9 wins over the form's t1. The
        // last has neither and is left with an empty id.
        TemplateLibrarySetup s = c.inForm ? inForm() : TemplateLibrarySetup{};
        s.templateId = c.own;
        auto state = make(s);
        EXPECT_EQ(state->templateId(), c.used);
        const auto seen = stub->requestsTo("POST", HIS_LOCAL::kSearch);
        if (c.used.empty()) {
            // An empty id makes no term worth sending: the search still goes, for every entry.
            ASSERT_EQ(seen.size(), 1u);
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        const Json sent = parseJsonOrThrow(seen[0].body);
        EXPECT_EQ(test::filterLine(sent), "templateId EQ " + c.used + " #100");
        EXPECT_EQ(sent["range"]["page"], 0);
        ASSERT_EQ(state->entries().size(), 1u);
        EXPECT_EQ(state->entries()[0].name, "Cold");
        EXPECT_FALSE(state->selectedId());
    }
}

TEST_F(TemplateLibraryStateTest, SaveSendsTheMapKeyForKeyWithoutTheLeadingSlashThenFetchesAgain) {
    // The first search finds nothing. The reply is replaced just before the save, so the single
    // entry seen at the end can only have come from the second search.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page("")));
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"l2","voided":false,"name":"Cold"})"));
    auto state = make(inForm());
    form->onSimpleValueChanged("/x/y", "1");
    form->onSimpleValueChanged("/c", "two");
    stub->on("POST", HIS_LOCAL::kSearch,
             StubReply::json(HIS_LOCAL::page(R"({"id":"l2","voided":false,"name":"Cold","data":"{}"})")));
    save(*state);
    EXPECT_EQ(view.asked, 1);
    const Json sent = body(HIS_LOCAL::kCreate);
    // The comparison is on the dumped text, so the order of the keys counts too. "data" is itself
    // a string of JSON: the typed "/x/y" and "/c" lose their slash and stay in the order they were
    // typed.
    EXPECT_EQ(sent.dump(), R"({"name":"Cold","description":"Mild","templateId":"t1","practitionerId":"doc-1",)"
                           R"("data":"{\"x/y\":\"1\",\"c\":\"two\"}"})");
    // One search from the creation and one after the save.
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kSearch).size(), 2u);
    ASSERT_EQ(state->entries().size(), 1u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(TemplateLibraryStateTest, AFailedSaveShowsTheServersMessageOrErrorAndNothingIsSentWithoutAPractitioner) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page("")));
    struct Case {
        const char* name;
        StubReply reply;
        QString shown;
    };
    const Case cases[] = {
        {"message", StubReply::json(R"({"message":"Name taken"})", 400), QStringLiteral("Name taken")},
        // Without a message of its own the holder's text shows, never the status text.
        {"none", StubReply::json("{}", 500), QStringLiteral("Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.shown.clear();
        stub->on("POST", HIS_LOCAL::kCreate, c.reply);
        auto state = make(inForm());
        // Cleared after make(), since the creation does a search of its own; a search found below
        // would then have to come from the failed save.
        stub->clearRequests();
        save(*state);
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kSearch).empty()) << "no fetch after a failure";
        // The toasts are not cleared between the cases, so this also holds for the cases already
        // run.
        EXPECT_TRUE(toasts.entries.empty());
    }

    // Closed without an answer: nothing happens; without a practitioner: the popup, nothing sent.
    auto state = make(inForm());
    // The popup of the last case is still recorded and would hide that the unanswered dialog shows
    // none.
    popups.shown.clear();
    stub->clearRequests();
    view.answer.reset();
    save(*state);
    EXPECT_TRUE(popups.shown.empty());
    view.answer = TitleAndDescription{QStringLiteral("Cold"), QString()};
    // The practitioner set up by the fixture has to go from both places, the app provider and the
    // stored login, before the save finds none.
    providers.app().clearLoggedPractitioner();
    prefs().setLoggedInUser(Json{{"exp", 4102444800}});
    save(*state);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Error");
    // The requests were last cleared before the unanswered save, so this covers that one and the
    // one without a practitioner.
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCreate).empty());
}

TEST_F(TemplateLibraryStateTest, AChoiceFillsTheFormOrTheCallerAndUnreadableDataChangesNothing) {
    // Three kinds of stored data: an object that can fill the form, valid JSON that is a list
    // instead of an object, and text that does not parse.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page(
        R"({"id":"l1","voided":false,"name":"Cold","data":"{\"a1/a2\":\"cough\"}"},)"
        R"({"id":"l2","voided":false,"name":"List","data":"[1]"},)"
        R"({"id":"l3","voided":false,"name":"Broken","data":"{not json"})")));
    auto state = make(inForm());
    ASSERT_EQ(state->entries().size(), 3u);
    const int builds = form->refreshKey();
    QCoro::waitFor(state->onChangeLibrary(std::string("l1")));
    EXPECT_EQ(state->selectedId(), "l1");
    // The stored key a1/a2 gets back the leading slash that saving takes off.
    EXPECT_EQ(form->values().dump(), R"({"/a1/a2":"cough"})");
    EXPECT_EQ(form->refreshKey(), builds + 1) << "the fields are built again";
    // Both entries must leave the values of l1 in place and show one error each, so the popups are
    // cleared on each round.
    for (const char* bad : {"l2", "l3"}) {
        popups.shown.clear();
        QCoro::waitFor(state->onChangeLibrary(std::string(bad)));
        EXPECT_EQ(form->values().dump(), R"({"/a1/a2":"cough"})") << bad;
        ASSERT_EQ(popups.shown.size(), 1u) << bad;
        EXPECT_EQ(popups.shown[0].kind, "error");
    }
    // Choosing nothing drops the selection and also empties the form, which gives the callback
    // part below an empty form to start from.
    QCoro::waitFor(state->onChangeLibrary(std::nullopt));
    EXPECT_FALSE(state->selectedId());
    EXPECT_EQ(form->values().dump(), "{}");

    // With a callback the entry's map goes to it, as stored; the form is left alone.
    std::vector<Json> selected;
    // The setup has both a form and a callback, to show that the callback takes the values and the
    // form gets none. The lambda holds a reference to `selected`, which is declared before the
    // state and so outlives it.
    TemplateLibrarySetup s = inForm();
    s.onSelected = [&selected](const Json& values) { selected.push_back(values); };
    auto called = make(s);
    QCoro::waitFor(called->onChangeLibrary(std::string("l1")));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].dump(), R"({"a1/a2":"cough"})");
    EXPECT_EQ(form->values().dump(), "{}");
    // No such entry: the form state takes nothing and empties.
    form->onSimpleValueChanged("/a1/a2", "typed");
    QCoro::waitFor(called->onChangeLibrary(std::string("gone")));
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(form->values().dump(), "{}");
}

TEST_F(TemplateLibraryStateTest, StoredKeysLoseTheirFirstCharacter) {
    // Exactly one character goes, so the inner slash of "/a/b" stays. An empty key has nothing to
    // lose and is kept, and the values pass through whatever their kind, null included.
    EXPECT_EQ(TemplateLibraryState::storedKeys(parseJsonOrThrow(R"({"/a/b":"x","/c":1,"":null})")).dump(),
              R"({"a/b":"x","c":1,"":null})");
}

} // namespace
