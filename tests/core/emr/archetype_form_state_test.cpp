// The archetype form state and the archetype template form state against the loopback stub:
// the result search and the one handed in, how saved maps accumulate, the grid with spans and a
// hidden neighbour, the show-if rules, the saves (body key for key, validation, uploads, an empty
// reply), the template's results by archetype, its bodies per archetype, the render body and the
// download's headers.
#include <functional>
#include <memory>
#include <set>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/emr/archetype_form_state.h"
#include "core/emr/archetype_template_state.h"
#include "core/emr/encounter_repo.h"
#include "core/store/shared_pref.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Drives the archetype form state and the template form state through recording views and a stub
// server, with no real widgets. A form is built from a setup and may at once fetch its elements
// and search for saved results, so stub replies belong before make() or makeTemplate(), which
// return once that work has settled. Loaded and typed values share one JSON map per form; laying
// out the grid adds defaults and repeat counts to it, show-if rules read it, and a save turns it
// into result bodies. The template state holds such maps by archetype and posts them together.
constexpr const char* kSearch = "/report/tm/archetype-result/search";
constexpr const char* kCreate = "/report/tm/archetype-result/create";
constexpr const char* kRender = "/documentserverapi/render/";
constexpr const char* kDownload = "/documentserverapi/download";
constexpr const char* kUpload = "/file/file/upload";

// c1 text; c2 a choice; c3 shown while c2 is "yes"; c4 repeatable; c5 a file.
constexpr const char* kArchType = R"({"id":"a1","label":"Intake","elements":{
  "c1":{"label":"Complaint","type":"TEXT","row":0,"column":0,"sort":1,"required":true},
  "c2":{"label":"Smoker","type":"SELECT","row":0,"column":1,"sort":2,
        "options":[{"value":"yes","label":"Yes"},{"value":"no","label":"No"}]},
  "c3":{"label":"Packs","type":"TEXT","row":0,"column":2,"sort":3,
        "visibleCondition":{"key":"c2","operation":"eq","value":"yes"}},
  "c4":{"label":"Finding","type":"TEXT","row":1,"column":0,"sort":4,"repeatable":true,"defaultValue":"none"},
  "c5":{"label":"Scan","type":"TEXT","divType":"FILE","row":1,"column":1,"sort":5}}})";

// A broken literal throws while it is parsed, so a typing mistake in a test's JSON does not pass
// as an empty archetype.
ArchType archType(const char* json = kArchType) { return ArchType::fromJson(parseJsonOrThrow(json)); }

ArcheTypeResult result(const char* json) { return ArcheTypeResult::fromJson(parseJsonOrThrow(json)); }

// Takes the place of the form's widget: it counts the calls and answers validation with whatever
// the test put in failing, where an empty list means that the fields are valid.
class RecordingArchTypeView final : public ArchTypeFormView {
public:
    QStringList validateFields() override { return failing; }
    void resetFields() override { ++resets; }
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return true; }
    // Returns an empty path when the file cannot be opened or is not written in full. The file
    // name is fixed, so a second drawing written before the first is removed would overwrite it.
    // The QFile is closed on return, and the caller can read the complete picture.
    QString writeDrawing(const QByteArray& picture) override {
        const QString path = folder.filePath(QStringLiteral("drawing.png"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) return {};
        return path;
    }
    // Notes the path before deleting, so a test can check both that the removal was asked for and
    // that the file is gone.
    void removeDrawing(const QString& path) override {
        removed.push_back(path);
        QFile::remove(path);
    }

    QStringList failing;
    int resets = 0;
    int closes = 0;
    // Removes the folder and any drawing left in it when the view is destroyed.
    QTemporaryDir folder;
    std::vector<QString> removed;
};

// The template's counterpart: it keeps each PDF it is asked to show, so an empty list proves that
// no document was opened.
class RecordingTemplateView final : public ArchTypeTemplateFormView {
public:
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return true; }
    void showDocument(QByteArray pdf) override { shown.push_back(std::move(pdf)); }
    int closes = 0;
    std::vector<QByteArray> shown;
};

class ArchTypeStateTest : public test::ServerFixture {
protected:
    // The base set-up comes first because the replies are registered on its stub. These two are
    // defaults: a test that registers the same path again gets its own reply instead.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json("[]"));
        stub->on("POST", kCreate, StubReply::json(R"([{"id":"r1"}])"));
    }
    // Hands back a form whose first fetch and search are over. The form reports to the fixture's
    // view, and as a local of the test it is gone before that view.
    std::unique_ptr<ArchTypeProvider> make(ArchTypeFormSetup setup) {
        auto made = std::make_unique<ArchTypeProvider>(view, std::move(setup));
        settled();
        return made;
    }
    std::unique_ptr<ArchTypeTemplateProvider> makeTemplate(ArchTypeTemplateFormSetup setup) {
        auto made = std::make_unique<ArchTypeTemplateProvider>(templateView, std::move(setup));
        settled();
        return made;
    }
    // Waiting for the replies is not enough, since the work that follows them may still be queued;
    // settle() lets it run. As in any helper with ASSERT_TRUE, the return type has to be void.
    void settled() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Gives the body of request number i to this path, counted from 0. A request that was not sent
    // gives a null Json, so the comparison in the test fails instead of reading past the end.
    Json body(const char* method, const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo(method, path);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }
    std::size_t count(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }
    // The elements are included, so nothing is fetched, but the visit id makes the form search for
    // saved results. Tests that want no search remove the visit or hand in a result.
    static ArchTypeFormSetup known() {
        ArchTypeFormSetup s;
        s.archType = archType();
        s.patientId = "p1";
        s.visitId = "v1";
        return s;
    }
    // The code must exist in the form, as the found pointer is dereferenced without a check. The
    // reference is meant for use while the form lives.
    const ArchTypeElement& element(const ArchTypeProvider& form, const char* code) const {
        return *findArchTypeElement(form.sortedElements(), code);
    }

    RecordingArchTypeView view;
    RecordingTemplateView templateView;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    // Holds the time still, so the dates written by a save can be compared as exact text.
    ScopedClock clock{DateTime::local(2026, 12, 17, 9, 30)};
};

// A template of two archetypes with one document.
ArchTypeTemplate twoArchetypes(bool documents = true) {
    Json json = parseJsonOrThrow(R"({"id":"t1","name":"Exam","archetypes":[
      {"archetypeId":"a1","archetype":{"id":"a1","label":"Intake","elements":{}}},
      {"archetypeId":"a2","archetype":{"id":"a2","label":"Plan","elements":{}}}]})");
    // The map key "doc1" and the inner code "d1" differ on purpose of the checks below: the print
    // test expects the key in the render request.
    if (documents) json["documentMap"] = parseJsonOrThrow(R"({"doc1":{"code":"d1","label":"Exam sheet"}})");
    return ArchTypeTemplate::fromJson(json);
}

} // namespace HIS_LOCAL

using HIS_LOCAL::ArchTypeStateTest;

TEST_F(ArchTypeStateTest, TheSearchAsksForTheArchetypeVisitAndServiceAndTheLastResultIsShown) {
    // Two results for the same archetype: only the last one's values are expected. In it, c4 has a
    // null value and a results list, and the list is what becomes the value.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"([
      {"archetypeId":"a1","results":[{"c1":{"value":"older"}}]},
      {"archetypeId":"a1","results":[{"c1":{"value":"newest"},"c4":{"value":null,"results":["r"]}}]}])"));
    ArchTypeFormSetup s = known();
    s.serviceId = "s1";
    auto form = make(s);
    EXPECT_EQ(body("POST", HIS_LOCAL::kSearch),
              parseJsonOrThrow(R"({"archetypeIds":["a1"],"visitIds":["v1"],"serviceIds":["s1"]})"));
    EXPECT_FALSE(form->isLoading());
    EXPECT_EQ(form->values().dump(), R"({"c1":"newest","c4":["r"]})");
    // One result has been loaded, and each load raises the version by one.
    EXPECT_EQ(form->formVersion(), 1);
    // Its elements were given: no fetch.
    EXPECT_EQ(count("GET", "/report/tm/archetype/a1"), 0u);
}

TEST_F(ArchTypeStateTest, AHandedInResultSearchesNothingAndRepeatedKeysBecomeLists) {
    ArchTypeFormSetup s = known();
    // One result that names c1 twice; the two values are gathered into a list in their order
    // instead of the second replacing the first.
    s.initialResult = HIS_LOCAL::result(R"({"results":[{"c1":{"value":"x"}},{"c1":{"value":"y"}}]})");
    auto form = make(s);
    // The visit id is set, so a search would have run if no result had been handed in.
    EXPECT_EQ(count("POST", HIS_LOCAL::kSearch), 0u);
    EXPECT_EQ(form->values().dump(), R"({"c1":["x","y"]})");
    form->loadResult(HIS_LOCAL::result(R"({"results":[{"c1":{"value":"z"}}]})"));
    // A later load adds to the values already held: "z" joins the list and "x" and "y" stay.
    EXPECT_EQ(form->values().dump(), R"({"c1":["x","y","z"]})");
    EXPECT_EQ(form->formVersion(), 2);
}

TEST_F(ArchTypeStateTest, AnArchetypeWithoutElementsIsFetchedAndWithoutAVisitNothingIsSearched) {
    stub->on("GET", "/report/tm/archetype/a1", StubReply::json(HIS_LOCAL::kArchType));
    // Only the id is known: the missing elements cause the fetch, and the missing visit prevents
    // the search.
    ArchTypeFormSetup s;
    s.archetypeId = "a1";
    auto form = make(s);
    EXPECT_EQ(count("POST", HIS_LOCAL::kSearch), 0u);
    EXPECT_EQ(count("GET", "/report/tm/archetype/a1"), 1u);
    ASSERT_EQ(form->sortedElements().size(), 5u);
    EXPECT_EQ(form->sortedElements()[0].code, "c1");
    EXPECT_EQ(form->label(), "Intake");
    EXPECT_FALSE(form->isLoading());
}

TEST_F(ArchTypeStateTest, TheGridPlacesSpansCoversAndLeavesOutByTheLevelsOrder) {
    struct Case {
        const char* name;
        const char* elements;  // one level, in the listed order
        const char* rows;      // cells by code ("_" empty, ":n" a span above 1), rows split by "|"
    };
    // In the first case A takes columns 0 and 1, so C at column 1 has no place and B follows at 2.
    // A hidden element lends its one column to the nearest neighbour on its left: N at 0 then
    // covers 0 and 1 while column 2 stays blank, and M at 1 covers 1 and 2. This works only if the
    // neighbour was placed earlier in the listed order. A span is reported as given, so A keeps 4
    // in a grid of two columns.
    const std::vector<Case> cases = {
        {"a wide cell covers its neighbour, the later element is left out",
         R"({"A":{"row":0,"column":0,"columnSpan":2},"C":{"row":0,"column":1},"B":{"row":0,"column":2}})", "A:2 B"},
        {"a hidden element widens the earlier left neighbour over the gap",
         R"({"N":{"row":0,"column":0},"H":{"row":0,"column":2,"hidden":true}})", "N:2 _"},
        {"the nearest left neighbour is the one widened",
         R"({"L":{"row":0,"column":0},"M":{"row":0,"column":1},"H":{"row":0,"column":2,"hidden":true}})", "L M:2"},
        {"a neighbour listed after the hidden element loses its widening",
         R"({"H":{"row":0,"column":1,"hidden":true},"N":{"row":0,"column":0}})", "N _"},
        {"a neighbour in another row is not widened",
         R"({"N":{"row":1,"column":0},"H":{"row":0,"column":1,"hidden":true}})", "_ _|N _"},
        {"a later wide element covers a cell already taken",
         R"({"B":{"row":0,"column":1},"A":{"row":0,"column":0,"columnSpan":2}})", "A:2"},
        {"a taken cell keeps the first element",
         R"({"A":{"row":0,"column":0},"B":{"row":0,"column":0}})", "A"},
        {"no row or column leaves the element out",
         R"({"X":{"column":0},"Y":{"row":0},"Z":{"row":0,"column":1}})", "_ Z"},
        {"hidden elements count for the grid's size",
         R"({"H":{"row":1,"column":2,"hidden":true}})", "_ _ _|_ _ _"},
        {"a span past the row's end covers what there is",
         R"({"A":{"row":0,"column":0,"columnSpan":4},"B":{"row":0,"column":1}})", "A:4"},
        {"no elements: one blank cell", R"({})", "_"},
        {"a place past the form's bounds is left out and does not size the grid",
         R"({"F":{"row":0,"column":0},"Z":{"row":0,"column":1000000000000,"hidden":true},"Y":{"row":4000000000,"column":1}})",
         "F _"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchTypeFormSetup s;
        // The form itself has no elements, since getGroupedData lays out the level passed to it. A
        // new form per case keeps values and counts from carrying over.
        s.archType = HIS_LOCAL::archType(R"({"id":"g","elements":{}})");
        auto form = make(s);
        // Copies the elements, because the archetype they are read from is a temporary that ends
        // with this statement.
        const ArchTypeElements level =
            *HIS_LOCAL::archType((std::string(R"({"id":"g","elements":)") + c.elements + "}").c_str()).elements;
        // Writes the grid as text in the notation of the rows field, so a mismatch can be read at
        // a glance.
        std::string drawn;
        for (const auto& row : form->getGroupedData(level)) {
            if (!drawn.empty()) drawn += '|';
            std::string line;
            for (const ArchTypeGridCell& cell : row) {
                if (!line.empty()) line += ' ';
                line += cell.element ? cell.element->code.value_or("?") : "_";
                if (cell.element && cell.span > 1) line += ":" + std::to_string(cell.span);
            }
            drawn += line;
        }
        EXPECT_EQ(drawn, c.rows);
        // Every element gets its entry and its first repeat count, placed or not.
        for (const ArchTypeElement& e : level) {
            // Laying out the grid also writes to the form: even an element without a place gets a
            // value entry and a repeat count of 1.
            EXPECT_TRUE(form->values().contains(*e.code)) << *e.code;
            EXPECT_EQ(form->repeatCount(*e.code), 1) << *e.code;
        }
    }
}

TEST_F(ArchTypeStateTest, TheFirstLayoutEntersDefaultsCountsAndSignatureKeysOnce) {
    ArchTypeFormSetup s;
    s.archType = HIS_LOCAL::archType(R"({"id":"g","elements":{
      "d":{"row":0,"column":0,"defaultValue":"none"},
      "n":{"row":0,"column":1},
      "k":{"row":0,"column":2,"defaultValue":"kept"},
      "h":{"row":0,"column":3,"hidden":true,"defaultValue":"secret"},
      "sig":{"row":1,"column":0,"divType":"SIGNATURE","repeatable":true}}})");
    // Gives k a value before the first layout, to show that the default "kept" does not replace
    // it.
    s.initialResult = HIS_LOCAL::result(R"({"results":[{"k":{"value":"typed"}}]})");
    auto form = make(s);
    (void)form->getGroupedData(form->sortedElements());
    // The map keeps the order of entry: k comes first from the loaded result, then the rest in
    // layout order. Hidden h gets its default too, and an element without a default gets null.
    EXPECT_EQ(form->values().dump(), R"({"k":"typed","d":"none","n":null,"h":"secret","sig":null})");
    EXPECT_EQ(form->painterKeys(), std::set<std::string>{"sig"});
    // Raises the count from 1 to 2; the second layout below must not set it back to 1.
    form->onAddElement("sig");
    // A cleared value gets its default back at the next layout; a count set by the user stays.
    form->onSimpleValueChanged(*findArchTypeElement(form->sortedElements(), "d"), Json());
    (void)form->getGroupedData(form->sortedElements());
    EXPECT_EQ(form->values()["d"], "none");
    EXPECT_EQ(form->repeatCount("sig"), 2);
}

TEST_F(ArchTypeStateTest, TheValueOperationsOverRepeats) {
    ArchTypeFormSetup s;
    s.archType = HIS_LOCAL::archType(R"({"id":"g","elements":{
      "r":{"type":"TEXT","repeatable":true},
      "n":{"type":"TEXT"},
      "s":{"type":"SELECT","options":[{"value":"1","label":"One"},{"value":"2"}]}}})");
    using Op = std::function<void(ArchTypeProvider&, const ArchTypeElement& r, const ArchTypeElement& n,
                                  const ArchTypeElement& sel)>;
    // The value map is set to before, op runs on a form of its own, and then both the map and the
    // number of changed signals are compared.
    struct Case {
        const char* name;
        const char* before;
        Op op;
        const char* after;
        int notifies;
    };
    // Two removals must be kept apart: removeValue clears one repeat and leaves null in its place,
    // so ["a","b","c"] becomes ["a",null,"c"], while onRemoveElement takes the repeat out and the
    // later values move up. Storing a value is silent unless the caller asks for the signal, but
    // removing signals even if nothing was there to remove. A list is padded with nulls up to the
    // index, so "v" at 2 gives two nulls before it.
    const std::vector<Case> cases = {
        {"a value past the end pads with nulls", "{}",
         [](auto& f, auto& r, auto&, auto&) { f.onSimpleValueChanged(r, "v", 2); }, R"({"r":[null,null,"v"]})", 0},
        {"the first value replaces a default text", R"({"r":"none"})",
         [](auto& f, auto& r, auto&, auto&) { f.onSimpleValueChanged(r, "x", 0); }, R"({"r":["x"]})", 0},
        {"a value inside the list replaces its item", R"({"r":["a","b"]})",
         [](auto& f, auto& r, auto&, auto&) { f.onSimpleValueChanged(r, "c", 1); }, R"({"r":["a","c"]})", 0},
        {"a simple element ignores the index and notifies when asked", "{}",
         [](auto& f, auto&, auto& n, auto&) { f.onSimpleValueChanged(n, "x", 3, true); }, R"({"n":"x"})", 1},
        {"clearing a repeat leaves a null in its place", R"({"r":["a","b","c"]})",
         [](auto& f, auto& r, auto&, auto&) { f.removeValue(r, 1); }, R"({"r":["a",null,"c"]})", 1},
        {"clearing past the end removes nothing", R"({"r":["a"]})",
         [](auto& f, auto& r, auto&, auto&) { f.removeValue(r, 4); }, R"({"r":["a"]})", 1},
        {"clearing a single value removes the entry", R"({"n":"x","r":["a"]})",
         [](auto& f, auto&, auto& n, auto&) { f.removeValue(n, 2); }, R"({"r":["a"]})", 1},
        {"removing repeat 0 moves the later values up", R"({"r":["a","b","c"]})",
         [](auto& f, auto&, auto&, auto&) { f.onRemoveElement("r", 0); }, R"({"r":["b","c"]})", 1},
        {"removing a repeat past the end keeps the list", R"({"r":["a"]})",
         [](auto& f, auto&, auto&, auto&) { f.onRemoveElement("r", 3); }, R"({"r":["a"]})", 1},
        {"removing the repeat of a single value removes the entry", R"({"n":"x"})",
         [](auto& f, auto&, auto&, auto&) { f.onRemoveElement("n", 0); }, "{}", 1},
        {"a chosen code stores the option's label", "{}",
         [](auto& f, auto&, auto&, auto& sel) { f.onCodedTextChange(sel, "1"); },
         R"({"s":{"terminology":"internal","code":"1","value":"One"}})", 0},
        {"an option without a label and an unknown code store an empty label", "{}",
         [](auto& f, auto&, auto&, auto& sel) {
             // The second choice overwrites the first, so the expected map shows only code 9,
             // which is not among the options.
             f.onCodedTextChange(sel, "2");
             f.onCodedTextChange(sel, "9");
         },
         R"({"s":{"terminology":"internal","code":"9","value":""}})", 0},
        {"no code clears the choice", R"({"s":{"code":"1"}})",
         [](auto& f, auto&, auto&, auto& sel) { f.onCodedTextChange(sel, std::nullopt); }, "{}", 1},
        {"files notify, drawings do not", "{}",
         [](auto& f, auto&, auto&, auto&) {
             f.onChangeFiles("n", {});
             f.onChangePainter("n", QByteArray("png"));
         },
         "{}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = make(s);
        // Gives access to the form's own map, so the starting state is set without a signal and
        // without running the show-if rules.
        Json& held = *form->sharedValues();
        held = parseJsonOrThrow(c.before);
        int notifies = 0;
        // Connected after the starting state is in place, so only signals of the operation are
        // counted.
        QObject::connect(form.get(), &ArchTypeProvider::changed, [&notifies] { ++notifies; });
        const ArchTypeElements& all = form->sortedElements();
        c.op(*form, *findArchTypeElement(all, "r"), *findArchTypeElement(all, "n"), *findArchTypeElement(all, "s"));
        EXPECT_EQ(form->values(), parseJsonOrThrow(c.after));
        EXPECT_EQ(notifies, c.notifies);
    }
}

TEST_F(ArchTypeStateTest, GetValueAndRepeatCountsFollowTheListAndTheIcons) {
    ArchTypeFormSetup s = known();
    // Without a visit nothing is searched, and the form starts with no values.
    s.visitId.reset();
    auto form = make(s);
    const ArchTypeElement& c4 = element(*form, "c4");
    form->onAddElement("c4");
    form->onAddElement("c4");
    // Two additions bring the count from 1 to 3, so index 2 is the last repeat; the two before it
    // are filled with null.
    form->onSimpleValueChanged(c4, "third", 2);
    EXPECT_EQ(form->repeatCount("c4"), 3);
    EXPECT_TRUE(form->getValue(c4, 0).is_null());
    EXPECT_EQ(form->getValue(c4, 2), "third");
    EXPECT_TRUE(form->getValue(c4, 5).is_null());
    form->onSimpleValueChanged(element(*form, "c1"), "cough");
    // c1 is not repeatable, so the index 7 has no effect.
    EXPECT_EQ(form->getValue(element(*form, "c1"), 7), "cough");
    // Removing repeat 0 three times shrinks [null, null, "third"] to an empty list while the count
    // goes down from 3.
    form->onRemoveElement("c4", 0);
    form->onRemoveElement("c4", 0);
    form->onRemoveElement("c4", 0);
    // Below one the count is dropped; the next layout starts it at one again.
    EXPECT_EQ(form->repeatCount("c4"), 1);
    // The emptied list stays in the map as a list; the entry itself is not removed.
    EXPECT_EQ(form->values()["c4"], Json::array());
}

TEST_F(ArchTypeStateTest, ShowIfRulesRunAfterAStoredValueOnTopLevelElementsAndNotifyOnAChange) {
    ArchTypeFormSetup s;
    // "smoker" has no options, so a chosen code is stored with an empty label and the rule's "yes"
    // can only match the code. The rules of "inner" and "byChild" are there to show which ones are
    // left out.
    s.archType = HIS_LOCAL::archType(R"({"id":"g","elements":{
      "smoker":{"type":"SELECT","sort":1,"row":0,"column":0},
      "packs":{"type":"TEXT","sort":2,"row":0,"column":1,"defaultValue":"1",
               "visibleCondition":{"key":"smoker","value":"yes"}},
      "group":{"sort":3,"row":1,"column":0,"elements":{
        "inner":{"type":"TEXT","row":0,"column":0,"visibleCondition":{"key":"smoker","value":"yes"}},
        "child":{"type":"TEXT","row":0,"column":1}}},
      "byChild":{"type":"TEXT","sort":4,"row":2,"column":0,"visibleCondition":{"key":"child","value":"x"}}}})");
    s.initialResult = HIS_LOCAL::result(R"({"results":[{"smoker":{"value":{"code":"no"}}}]})");
    auto form = make(s);
    // Nothing is evaluated before the first stored value.
    EXPECT_TRUE(form->isVisible("packs"));
    (void)form->getGroupedData(form->sortedElements());
    int notifies = 0;
    QObject::connect(form.get(), &ArchTypeProvider::changed, [&notifies] { ++notifies; });
    const ArchTypeElement& smoker = element(*form, "smoker");
    form->onCodedTextChange(smoker, "no");
    EXPECT_FALSE(form->isVisible("packs"));
    EXPECT_TRUE(form->isVisible("inner"));    // inside a group: never evaluated
    EXPECT_TRUE(form->isVisible("byChild"));  // names no top-level element
    // One signal for the change from visible to hidden; storing a value by itself gives none here.
    EXPECT_EQ(notifies, 1);
    // The same result again does not notify; the hidden element keeps its value.
    form->onCodedTextChange(smoker, "no");
    EXPECT_EQ(notifies, 1);
    // Hiding does not clear: the default "1" entered by the layout is still held and would be
    // saved.
    EXPECT_EQ(form->values()["packs"], "1");
    form->onCodedTextChange(smoker, "yes");
    EXPECT_TRUE(form->isVisible("packs"));
    EXPECT_EQ(notifies, 2);
    // A hidden element stays in the grid: the drawing hides its blocks.
    const ArchTypeGridRows rows = form->getGroupedData(form->sortedElements());
    ASSERT_EQ(rows[0].size(), 2u);
}

TEST_F(ArchTypeStateTest, SaveSendsOneBodyKeyForKeyThenClosesAndReports) {
    int saved = 0;
    std::vector<Json> changes;
    ArchTypeFormSetup s = known();
    s.serviceId = "s1";
    s.isDialog = true;
    s.onSaved = [&saved] { ++saved; };
    // The callback gets the form's live map, so each report is copied; kept pointers would all
    // show the final state.
    s.onChanged = [&changes](const std::shared_ptr<Json>& values) { changes.push_back(*values); };
    auto form = make(s);
    form->onSimpleValueChanged(element(*form, "c1"), "cough");
    form->onSimpleValueChanged(element(*form, "c4"), "rash", 0);
    (void)form->save();
    settled();
    // The clock stands still, so this is the very text that the form wrote into the body.
    const std::string now = Clock::now().toIsoString();
    Json expected = Json::array();
    Json one = parseJsonOrThrow(R"({"archetypeId":"a1","patientId":"p1","visitId":"v1","serviceId":"s1",
                                    "resultType":"EPISODE"})");
    one["resultDate"] = now;
    // Each filled element becomes an object of its own with its code as the only key. The
    // repeatable c4 sends its whole list as one value.
    Json results = Json::array();
    results.push_back(Json::object());
    results.back()["c1"]["dateCreated"] = now;
    results.back()["c1"]["value"] = "cough";
    results.push_back(Json::object());
    results.back()["c4"]["dateCreated"] = now;
    results.back()["c4"]["value"] = parseJsonOrThrow(R"(["rash"])");
    one["results"] = results;
    expected.push_back(one);
    const Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_TRUE(sent.is_array());
    ASSERT_EQ(sent.size(), 1u);
    // A field without a value may be left out or sent as null. Both are accepted, and the keys are
    // then erased so that the remaining body can be compared as a whole.
    for (const char* nulls : {"episodeId", "practitionerId", "serviceRequestId", "sequence"})
        EXPECT_TRUE(!sent[0].contains(nulls) || sent[0][nulls].is_null()) << nulls;
    Json compared = sent;
    for (const char* nulls : {"episodeId", "practitionerId", "serviceRequestId", "sequence"}) compared[0].erase(nulls);
    EXPECT_EQ(compared, expected);
    // The view is closed because the setup says that the form is a dialog.
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(saved, 1);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    // One report for each of the two typed values; the save adds none.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ArchTypeStateTest, AFailingFieldSendsNothingAndNoValuesSendEmptyResults) {
    // Any message from the view's validation is enough to stop the save before a request goes out.
    view.failing = QStringList{QStringLiteral("Complaint is required")};
    auto form = make(known());
    (void)form->save();
    settled();
    EXPECT_EQ(count("POST", HIS_LOCAL::kCreate), 0u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    // The toast carries the form's label, so the user can tell which form the messages belong to.
    EXPECT_EQ(toasts.entries[0].description, "Intake");
    EXPECT_EQ(toasts.entries[0].messages, view.failing);

    view.failing.clear();
    ArchTypeFormSetup s = known();
    s.archType = ArchType::fromJson(parseJsonOrThrow(R"({"id":"a1","label":"Intake","elements":{}})"));
    auto empty = make(s);
    (void)empty->save();
    settled();
    const Json sent = body("POST", HIS_LOCAL::kCreate);
    // The refused save above posted nothing, so the first recorded body belongs to this second
    // form.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["results"], Json::array());
}

TEST_F(ArchTypeStateTest, AnEmptyCreateReplyShowsAnErrorAndKeepsTheDialog) {
    // The request itself succeeds, but a reply without a created record must count as a failed
    // save.
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json("[]"));
    int saved = 0;
    ArchTypeFormSetup s = known();
    s.isDialog = true;
    s.onSaved = [&saved] { ++saved; };
    auto form = make(s);
    (void)form->save();
    settled();
    // The dialog stays open, so the typed values are not lost.
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
}

TEST_F(ArchTypeStateTest, FilesAndDrawingsAreUploadedFirstAndAFailedUploadStopsTheSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    // Closed before the form uses it, so the three bytes are on disk when the upload reads them.
    file.close();
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"fileName":"stored.png"})"));
    auto form = make(known());
    form->onChangeFiles("c5", {PickedFile{path, QStringLiteral("scan.png"), 3}});
    // c6 is not an element of this archetype; a drawing is saved under the key it was given,
    // whatever the elements are.
    form->onChangePainter("c6", QByteArray("drawn"));
    (void)form->save();
    settled();
    // One upload for the picked file and one for the drawing, which is first written to a file by
    // the view.
    EXPECT_EQ(count("POST", HIS_LOCAL::kUpload), 2u);
    const Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    std::map<std::string, Json> byCode;
    // Each result has a single key, so its first entry is the element's code. Collecting them in a
    // map makes the check independent of their order.
    for (const Json& one : sent[0]["results"]) byCode[one.begin().key()] = one.begin().value()["value"];
    // The saved value is the address built from the stored name in the upload's reply, not the
    // local path or file name.
    EXPECT_EQ(byCode["c5"], url("/file/file/stored.png").toStdString());
    EXPECT_EQ(byCode["c6"], url("/file/file/stored.png").toStdString());
    // Only the temporary file of the drawing is removed after the upload; the file picked by the
    // user is not among the removed paths.
    ASSERT_EQ(view.removed.size(), 1u);
    EXPECT_FALSE(QFile::exists(view.removed[0]));

    // Forgets the first save, so the count of create requests below covers the second save alone.
    // The form still holds its file and drawing and uploads them again.
    stub->clearRequests();
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"message":"disk full"})", 500));
    (void)form->save();
    settled();
    EXPECT_EQ(count("POST", HIS_LOCAL::kCreate), 0u);
    EXPECT_EQ(toasts.entries.back().kind, "error");
}

TEST_F(ArchTypeStateTest, ClearEmptiesTheValuesResetsTheFieldsAndReportsAnEmptyMap) {
    std::vector<Json> changes;
    ArchTypeFormSetup s = known();
    s.initialResult = HIS_LOCAL::result(R"({"results":[{"c1":{"value":"x"}}]})");
    s.onChanged = [&changes](const std::shared_ptr<Json>& values) { changes.push_back(*values); };
    auto form = make(s);
    // Read after the set-up, because loading the handed-in result has already raised the version.
    const int version = form->formVersion();
    form->clear();
    EXPECT_EQ(form->values(), Json::object());
    EXPECT_EQ(form->formVersion(), version + 1);
    EXPECT_EQ(view.resets, 1);
    // Clearing must report as well, so that whoever listens does not keep the old values.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), Json::object());
    EXPECT_TRUE(isStaticArchTypeId(kDiagnosisTemplateId));
    EXPECT_FALSE(form->isStaticTemplate());
}

TEST_F(ArchTypeStateTest, TheTemplateIsFetchedAndTheLaterResultOfAnArchetypeWins) {
    // The third entry has no archetype id and must not show up in the search.
    stub->on("GET", "/report/tm/template/t1", StubReply::json(R"({"id":"t1","name":"Exam","archetypes":[
      {"archetypeId":"a1"},{"archetypeId":"a2"},{"collectionType":"x"}]})"));
    // r1 and r2 belong to the same archetype, and the one later in the reply is kept.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"([
      {"id":"r1","archetypeId":"a1","results":[]},{"id":"r2","archetypeId":"a1","results":[]},
      {"id":"r3","archetypeId":"a2","results":[]}])"));
    ArchTypeTemplateFormSetup s;
    s.templateId = "t1";
    s.visitId = "v1";
    auto form = makeTemplate(s);
    ASSERT_TRUE(form->templateRecord());
    // One search covers both archetypes, in the template's order.
    EXPECT_EQ(body("POST", HIS_LOCAL::kSearch), parseJsonOrThrow(R"({"archetypeIds":["a1","a2"],"visitIds":["v1"]})"));
    ASSERT_EQ(form->resultsByArchetype().size(), 2u);
    EXPECT_EQ(form->resultsByArchetype().at("a1").id, "r2");
    // The fetched template has no document map, so there is nothing to print.
    EXPECT_FALSE(form->hasDocuments());
}

TEST_F(ArchTypeStateTest, ATemplatePostsOneBodyPerFilledArchetypeAndClearThenSavePostsNone) {
    std::vector<Json> reported;
    ArchTypeTemplateFormSetup s;
    s.templateRecord = HIS_LOCAL::twoArchetypes();
    s.patientId = "p1";
    s.visitId = "v1";
    s.onChanged = [&reported](const Json& all) { reported.push_back(all); };
    auto form = makeTemplate(s);
    // Inside the map "a1" is an element code; it only looks like the archetype id that the map is
    // filed under.
    const auto first = std::make_shared<Json>(parseJsonOrThrow(R"({"a1":"x"})"));
    form->onChangedValues("a1", first);
    // Reported for the same archetype but from another map: its entry is merged into the first
    // map, which remains the one held.
    form->onChangedValues("a1", std::make_shared<Json>(parseJsonOrThrow(R"({"a2":"y"})")));
    // An empty map is kept for a2, but it gives no body when saving.
    form->onChangedValues("a2", std::make_shared<Json>(Json::object()));
    // The first map is held itself: later reports land in it, and so do later writes of its form.
    EXPECT_EQ(form->valuesOf("a1"), first);
    EXPECT_EQ(first->dump(), R"({"a1":"x","a2":"y"})");
    EXPECT_NE(form->valuesOf("a2"), nullptr);
    (void)form->save();
    settled();
    Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["archetypeId"], "a1");
    EXPECT_EQ(sent[0]["results"].size(), 2u);
    EXPECT_EQ(sent[0]["results"][0].begin().key(), "a1");
    EXPECT_EQ(sent[0]["results"][1].begin().key(), "a2");
    // Without a service the key may be missing or null, but it must not carry a value.
    EXPECT_FALSE(sent[0].contains("serviceId") && !sent[0]["serviceId"].is_null());
    // The report to the outside covers both archetypes, the empty one included, unlike the posted
    // list.
    EXPECT_EQ(reported.back().dump(), R"({"a1":{"a1":"x","a2":"y"},"a2":{}})");
    EXPECT_EQ(toasts.entries.back().kind, "success");

    form->clear();
    (void)form->save();
    settled();
    // Index 1 is the second create request, as the recorded ones were not cleared. After clear()
    // the save still posts, with an empty list.
    EXPECT_EQ(body("POST", HIS_LOCAL::kCreate, 1), Json::array());
}

TEST_F(ArchTypeStateTest, PrintRendersTheFirstDocumentAndDownloadsWithTheTokenAndNoTenant) {
    prefs().setToken("tok-1");
    // Set so that a tenant is known; otherwise its missing header below would prove nothing.
    prefs().setTenantId("tenant-7");
    stub->on("POST", HIS_LOCAL::kRender, StubReply::json(R"({"data":{"renderId":"rd1"}})"));
    // The body is not JSON; the test needs only its opening "%PDF-", by which the reply is taken
    // as a document.
    stub->on("GET", HIS_LOCAL::kDownload, StubReply::json("%PDF-1.4 bytes"));
    ArchTypeTemplateFormSetup s;
    s.templateRecord = HIS_LOCAL::twoArchetypes();
    s.visitId = "v1";
    auto form = makeTemplate(s);
    EXPECT_TRUE(form->hasDocuments());
    (void)form->print();
    settled();
    // The template id is the key of the document map, "doc1", and the data id is the visit.
    EXPECT_EQ(body("POST", HIS_LOCAL::kRender),
              parseJsonOrThrow(R"({"templateId":"doc1","dataId":"v1","convertTo":"pdf"})"));
    const auto downloads = stub->requestsTo("GET", HIS_LOCAL::kDownload);
    ASSERT_EQ(downloads.size(), 1u);
    // Carries the id from the render reply, which ties the two requests together.
    EXPECT_EQ(downloads[0].query, "renderId=rd1");
    EXPECT_EQ(downloads[0].header("authorization"), "Bearer tok-1");
    EXPECT_EQ(downloads[0].header("content-type"), "application/json");
    // The tenant is set in the preferences above, yet the download must go out without it.
    EXPECT_FALSE(downloads[0].hasHeader("x-tenant-id"));
    ASSERT_EQ(templateView.shown.size(), 1u);
    EXPECT_TRUE(templateView.shown[0].startsWith("%PDF-"));
}

TEST_F(ArchTypeStateTest, NoDialogForAFailedDownloadAndAnErrorForAReplyWithoutIdOrPdf) {
    ArchTypeTemplateFormSetup s;
    s.templateRecord = HIS_LOCAL::twoArchetypes();
    s.visitId = "v1";
    auto form = makeTemplate(s);
    // The status applies to the download, since the render request succeeds in each case; errors
    // is the number of popups expected from the print.
    struct Case {
        const char* render;
        int status;
        const char* download;
        std::size_t errors;
    };
    // A 404 on the download shows no popup from the print. A successful download that does not
    // hold a PDF gives one, and so does a render reply without an id, even though a valid PDF
    // would be there to fetch.
    const Case cases[] = {
        {R"({"data":{"renderId":"rd1"}})", 404, "%PDF-1.4", 0},
        {R"({"data":{"renderId":"rd1"}})", 200, "<html>", 1},
        {R"({"result":{}})", 200, "%PDF-1.4", 1},
    };
    for (const Case& c : cases) {
        // The form and the popup port are shared by the rounds, so the count has to start at zero
        // in each.
        popups.shown.clear();
        stub->on("POST", HIS_LOCAL::kRender, StubReply::json(c.render));
        stub->on("GET", HIS_LOCAL::kDownload, StubReply::json(c.download, c.status));
        (void)form->print();
        settled();
        EXPECT_TRUE(templateView.shown.empty()) << c.download;
        EXPECT_EQ(popups.shown.size(), c.errors) << c.render;
    }
}

} // namespace
