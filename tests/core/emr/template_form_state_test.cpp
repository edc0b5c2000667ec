// The template form state against the loopback stub: what the loading asks for and when the
// saved fill is read and applied, the defaults by kind, the BMI class and its late notice, the
// ordinal totals, when the show-if rules run again, the save with its uploads and errors, and
// replies that reach a holder already gone.
#include <QFile>
#include <QTemporaryDir>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/template_form_state.h"
#include "core/store/clinical_vocabularies.h"
#include "core/templates/value_map.h"
#include "support/gate.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// The stub answers by method and path, so each constant must equal the address the form asks for.
// This one ends in the id t1, which is the template id in nearly all setups below.
constexpr const char* kTemplatePath = "/encounter/template/t1";
constexpr const char* kElements = "/encounter/template/elements";
constexpr const char* kInputs = "/encounter/template/elements/inputs-by-abv";
constexpr const char* kResults = "/encounter/encounter/composition/results";
constexpr const char* kComposition = "/encounter/encounter/composition";
constexpr const char* kUpload = "/file/file/upload";

// a1 / a2 (repeatable) / a3 (element) / a4 (text); a5 shown while a4 is "yes"; a6 a drawing.
constexpr const char* kTree = R"({"id":"root","name":"Intake","childs":[
  {"id":"n1","abv":"a1","type":"OBSERVATION","max":1,"childs":[
    {"id":"n2","abv":"a2","type":"CLUSTER","max":-1,"childs":[
      {"id":"n3","abv":"a3","type":"ELEMENT","childs":[
        {"id":"n4","abv":"a4","type":"DV_TEXT",
         "aqlPath":"/content[openEHR-EHR-OBSERVATION.intake.v1]/data[at0001]/items[at0004]"}]}]},
    {"id":"n5","abv":"a5","type":"DV_TEXT","aqlPath":"/content[openEHR-EHR-OBSERVATION.intake.v1]/data[at0009]",
     "visibleCondition":"{\"key\":\"n4\",\"operation\":\"eq\",\"value\":\"yes\"}"},
    {"id":"n6","abv":"a6","type":"DV_MULTIMEDIA","divType":"paint"}]}]})";

// Keyed by abv, and a4 is the one entry. The other nodes of the tree have no input description,
// which the missing-element test relies on when it names the path of a5.
constexpr const char* kInputsReply = R"({"a4":{"localizedNames":[{"id":"en","value":"Complaint"}],"inputs":[{"type":"TEXT"}]}})";

// Stands in for the dialog: the form calls it, the test sets its answers beforehand through
// failing and shown, and reads the counters and lists afterwards. Drawings go to real files, so an
// upload has something to read and a test can check that the file is gone.
class RecordingFormView final : public FormTemplateDialogView {
public:
    // One entry per print call, holding the three arguments as they arrived, so both the contents
    // and the number of calls can be checked.
    struct Printed {
        Json tree, inputs, values;
    };

    // An empty list means the fields are valid. Any message in it makes the save stop before a
    // request is sent.
    QStringList validateFields() override {
        ++validations;
        return failing;
    }
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return shown; }
    // The name comes from the number of pictures written so far, so the first is drawing-0.png,
    // and clearing the list starts the numbering again. A failed open or a short write gives an
    // empty path and is not recorded. The file object closes on return, so the bytes are on disk
    // before the caller uses the path.
    QString writeDrawing(const QByteArray& picture) override {
        const QString path = folder.filePath(QStringLiteral("drawing-%1.png").arg(written.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) return {};
        written.push_back(path);
        return path;
    }
    // The path is recorded before the file is deleted, so a test can compare this list with the
    // written one after the files are gone.
    void removeDrawing(const QString& path) override {
        removed.push_back(path);
        QFile::remove(path);
    }
    // Finishes without suspending, so the entry is already there when the caller resumes. The
    // arguments are owned copies and can be moved into the record.
    QCoro::Task<void> printFilledTemplate(Json tree, Json inputs, Json values) override {
        Printed p;
        p.tree = std::move(tree);
        p.inputs = std::move(inputs);
        p.values = std::move(values);
        printed.push_back(std::move(p));
        co_return;
    }

    QStringList failing;
    int validations = 0;
    int closes = 0;
    // What isStillShown answers. Setting it to false plays a dialog that was closed while its form
    // still exists.
    bool shown = true;
    // The folder goes away together with the view, which also removes a drawing that a failing
    // test left behind.
    QTemporaryDir folder;
    std::vector<QString> written, removed;
    std::vector<Printed> printed;
};

// Throws on malformed JSON, so a mistake in a test's literal ends that test instead of giving an
// empty tree.
TemplateElement tree(const char* json = kTree) { return TemplateElement::fromJson(parseJsonOrThrow(json)); }

// The entries keep the order in which Json iterates them. Tests pick them by position, for example
// inputs[0] for "q" and inputs[1] for "c" where "q" is written first, so the order of the literal
// matters.
KeyedList<TemplateInput> inputsOf(const char* json) {
    KeyedList<TemplateInput> out;
    const Json all = parseJsonOrThrow(json);
    for (auto it = all.begin(); it != all.end(); ++it) out.emplace_back(it.key(), TemplateInput::fromJson(*it));
    return out;
}

// Two index documents, the second one `document`.
std::vector<AutocompleteItem> documents(const std::string& document) {
    // The first item has another code and must not be taken for the default. Its presence shows
    // that the form compares documents and does not simply take the first hit.
    return {AutocompleteItem{QStringLiteral("Other"), QStringLiteral(R"({"code":"1"})")},
            AutocompleteItem{QStringLiteral("Толгой өвдөх"), QString::fromStdString(document)}};
}

// The header alone, without a tree. Its name is what the toast of a failed validation carries as
// description.
Template record(const char* name = "Intake") { return Template(std::string("t1"), std::string(name)); }

// A form over a known header and tree, without a visit.
FormTemplateSetup known(const char* treeJson = kTree) {
    // With the header and the tree given, isTemplateLoading is false straight after construction
    // and the elements are not requested. A test adds a visit, inputs or initial values to this
    // when it needs them.
    FormTemplateSetup s;
    s.templateId = "t1";
    s.templateRecord = record();
    s.templateElement = tree(treeJson);
    return s;
}

// The view is a member and each form is a local of a test, so the view outlives the forms that
// refer to it. The two recorders are never passed to a form; tests read them after a save to see
// what the user would have been shown.
class FormTemplateStateTest : public test::ServerFixture {
protected:
    // The form is held by pointer so that a test can destroy it in the middle of a request.
    // Passing a named setup copies it, which lets a test change that setup and use it for a second
    // form.
    std::unique_ptr<FormTemplateDialogProvider> make(FormTemplateSetup setup) {
        return std::make_unique<FormTemplateDialogProvider>(view, std::move(setup));
    }
    // Returns void because the fatal assertion needs it. The assertion leaves this helper and not
    // the calling test, so a test goes on to its own checks after a timeout.
    void settled() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // A request that was never sent gives a null value, so the comparison in the test fails with a
    // readable message instead of reading past the end of the list.
    Json body(const char* method, const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo(method, path);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }
    std::size_t count(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }

    RecordingFormView view;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::FormTemplateStateTest;

TEST_F(FormTemplateStateTest, LoadingAsksForTheHeaderTheTreeTheInputsAndTheVisitsFill) {
    stub->on("GET", HIS_LOCAL::kTemplatePath, StubReply::json(R"({"id":"t1","voided":false,"name":"Intake"})"));
    stub->on("POST", HIS_LOCAL::kElements, StubReply::json(std::string(R"({"t1":)") + HIS_LOCAL::kTree + "}"));
    stub->on("POST", HIS_LOCAL::kInputs, StubReply::json(HIS_LOCAL::kInputsReply));
    // Two fills for the same template. The second one ends up in the map and nothing of the first
    // is merged in, as the missing a1/a5 in the expected values shows.
    stub->on("POST", HIS_LOCAL::kResults,
             StubReply::json(R"({"t1":[{"a1/a5":"older"},{"a1/a2:0/a3/a4":"now","dateCreated":"2025-03-07T10:00:00"}]})"));
    std::vector<LcOpenErhFullTemplate> loaded;
    std::vector<std::string> abvs;
    FormTemplateSetup s;
    s.templateId = "t1";
    s.visitId = "v1";
    // The callbacks go in with the setup because loading starts in the constructor. They write to
    // locals declared before the form, which therefore outlive it.
    s.onResultLoaded = [&loaded](const LcOpenErhFullTemplate& filled) { loaded.push_back(filled); };
    s.onTemplateLoaded = [&abvs](const KeyedList<TemplateNode>& byAbv) {
        for (const auto& [abv, node] : byAbv) abvs.push_back(abv);
    };
    auto form = make(s);
    // Checked before the event loop has run: both flags are already set when the constructor
    // returns, so a view never sees an unloaded form that claims to be ready.
    EXPECT_TRUE(form->isTemplateLoading());
    EXPECT_TRUE(form->isLoading());
    settled();

    EXPECT_EQ(count("GET", HIS_LOCAL::kTemplatePath), 1u);
    const Json ids = parseJsonOrThrow(R"({"templateIds":["t1"]})");
    EXPECT_EQ(body("POST", HIS_LOCAL::kElements), ids);
    EXPECT_EQ(body("POST", HIS_LOCAL::kInputs), ids);
    EXPECT_EQ(body("POST", HIS_LOCAL::kResults), parseJsonOrThrow(R"({"templateIds":["t1"],"encounterId":"v1"})"));
    std::vector<std::string> order;
    for (const auto& request : stub->requests()) order.push_back(request.path);
    // A path that was not requested gives the size of the list. If the elements request were
    // missing, the comparison below would therefore fail instead of passing by accident.
    const auto at = [&order](const char* path) { return std::find(order.begin(), order.end(), path) - order.begin(); };
    EXPECT_LT(at(HIS_LOCAL::kElements), at(HIS_LOCAL::kInputs));

    EXPECT_FALSE(form->isTemplateLoading());
    EXPECT_FALSE(form->isLoading());
    // One loaded map raises the key once, although several replies came in.
    EXPECT_EQ(form->refreshKey(), 1);
    ASSERT_TRUE(form->templateRecord());
    EXPECT_EQ(form->templateRecord()->name, "Intake");
    ASSERT_TRUE(form->inputOf("a4"));
    EXPECT_EQ(form->inputOf("a4")->getLabel(), "Complaint");
    // Each key of the fill gets a leading slash, the dateCreated entry included. The audit keys
    // stay in the map here and are left out only when the form is saved.
    EXPECT_EQ(form->values().dump(), R"({"/a1/a2:0/a3/a4":"now","/dateCreated":"2025-03-07T10:00:00"})");
    ASSERT_TRUE(form->pathById().find("n4"));
    // The node a2 has max -1 and so is repeatable, which puts the instance index into its segment.
    // The node a1 has max 1 and stays plain, giving /a1/a2:0/a3/a4.
    EXPECT_EQ(*form->pathById().find("n4"), "/a1/a2:0/a3/a4");
    // Parents come before their children, in document order. The root has no abv and so does not
    // appear.
    EXPECT_EQ(abvs, (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6"}));
    // The answer of a4 is "now" and the rule of n5 asks for "yes", so n5 is hidden. The node n4
    // has no rule and is visible.
    EXPECT_FALSE(form->isVisible("n5"));
    EXPECT_TRUE(form->isVisible("n4"));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].values, form->values());
    EXPECT_EQ(loaded[0].inputs.size(), 1u);
}

// Whether the saved fill is read depends on the handed values and the visit together. An empty
// object counts as no values, and an empty visit id counts as no visit.
TEST_F(FormTemplateStateTest, HandedInValuesWithAGivenTreeReadNoFillAndAnEmptyMapDoes) {
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json(R"({"t1":[{"a1/a5":"saved"}],"gb":[]})"));
    struct Case {
        const char* templateId;
        std::optional<Json> initial;
        std::optional<std::string> visitId;
        bool reads;
        const char* values;
    };
    // The table below keeps only the pointer from c_str, so this string needs a name and must live
    // as long as the table.
    const std::string diagnosis = kDiagnosisTemplateId;
    const Json handed = parseJsonOrThrow(R"({"a1/a2:0/a3/a4":"handed"})");
    const Case cases[] = {
        {"t1", handed, "v1", false, R"({"/a1/a2:0/a3/a4":"handed"})"},
        {"t1", Json::object(), "v1", true, R"({"/a1/a5":"saved"})"},
        {"t1", std::nullopt, "v1", true, R"({"/a1/a5":"saved"})"},
        {"t1", std::nullopt, std::nullopt, false, "{}"},
        {"t1", std::nullopt, "", false, "{}"},
        // The hand-built diagnosis keeps the keys as they came and fetches no tree.
        {diagnosis.c_str(), parseJsonOrThrow(R"({"gb1:0/gb2":"A00"})"), "v1", false, R"({"gb1:0/gb2":"A00"})"},
    };
    for (const Case& c : cases) {
        // The stub's record covers the whole test, so it is emptied for each case to make the
        // counts belong to that case alone.
        stub->clearRequests();
        FormTemplateSetup s = HIS_LOCAL::known();
        s.templateId = c.templateId;
        // The diagnosis case must start without a tree. The zero count of elements requests
        // further down then shows that a hand-built template does not ask for one, and not merely
        // that it already had it.
        if (s.templateId != "t1") s.templateElement.reset();
        s.initialValues = c.initial;
        s.visitId = c.visitId;
        auto form = make(s);
        // This flag covers the template and not the fill: it is false here even in the cases whose
        // saved fill is still on its way.
        EXPECT_FALSE(form->isTemplateLoading());
        settled();
        EXPECT_EQ(count("POST", HIS_LOCAL::kResults), c.reads ? 1u : 0u) << c.values;
        EXPECT_EQ(count("POST", HIS_LOCAL::kElements), 0u);
        EXPECT_EQ(form->values().dump(), c.values);
        // The key rises for a fill that was read, not for values handed in at construction, since
        // those are in the map before anything is drawn.
        EXPECT_EQ(form->refreshKey(), c.reads ? 1 : 0);
    }
    EXPECT_TRUE(isHandBuiltTemplate(kDiagnosisTemplateId));
    EXPECT_TRUE(isHandBuiltTemplate(kProgressNoteTemplateId));
    EXPECT_FALSE(isHandBuiltTemplate("t1"));
}

// The fill answers while the tree is still on its way: it waits for the tree, so its further
// instance is added, and the deep key's instance is the child on its way, which the form shows.
TEST_F(FormTemplateStateTest, AFillAnsweredBeforeTheTreeKeepsItsRepeats) {
    StubReply slowTree = StubReply::json(std::string(R"({"t1":)") + HIS_LOCAL::kTree + "}");
    // The delay makes the fill arrive first, while no tree exists yet that could take the second
    // instance.
    slowTree.delay = std::chrono::milliseconds(300);
    stub->on("POST", HIS_LOCAL::kElements, slowTree);
    stub->on("POST", HIS_LOCAL::kInputs, StubReply::json(HIS_LOCAL::kInputsReply));
    stub->on("POST", HIS_LOCAL::kResults,
             StubReply::json(R"({"t1":[{"a1/a2:0/a3/a4":"first","a1/a2:1/a3/a4":"second"}]})"));
    int results = 0;
    FormTemplateSetup s;
    s.templateId = "t1";
    s.templateRecord = HIS_LOCAL::record();
    s.visitId = "v1";
    s.onResultLoaded = [&results](const LcOpenErhFullTemplate&) { ++results; };
    auto form = make(s);
    settled();

    EXPECT_EQ(results, 1);
    const TemplateNode* repeated = form->nodeByAbv().find("a2");
    // The lookup gives a pointer to a node that is itself a pointer. Both are checked because the
    // next line follows both.
    ASSERT_TRUE(repeated && *repeated);
    const TemplateElementChild& a2 = **repeated;
    // The count is the number of instances beyond the first: keys with :0 and :1 give a count of 1
    // and two children.
    EXPECT_EQ(a2.count, 1);
    ASSERT_EQ(a2.childs.size(), 2u);
    const TemplateElementChild& instance = *a2.childs[1];
    EXPECT_EQ(instance.abv, "a3");
    EXPECT_EQ(instance.index, 1);
    ASSERT_EQ(instance.childs.size(), 1u);
    EXPECT_EQ(instance.childs[0]->index, 1);
    // Built the way a view walks down the tree. The index sits on the instance below a2 but is
    // written into the segment of a2, so the first call gives /a1/a2:1/a3 and the second one
    // appends /a4. With a wrong index on the instance the lookup would miss the answer "second".
    const std::string path =
        ValueMap::nodePath(ValueMap::nodePath("/a1/a2", a2, instance), instance, *instance.childs[0]);
    EXPECT_EQ(path, "/a1/a2:1/a3/a4");
    EXPECT_EQ(form->values().value(path, ""), "second");
    EXPECT_FALSE(form->isLoading());
    EXPECT_EQ(form->refreshKey(), 1);
}

TEST_F(FormTemplateStateTest, DefaultsAreWrittenByKindAndNeverOverAHeldValue) {
    // One child per kind of default. The root adds no segment to the path, so the keys are simply
    // /date, /time and so on.
    constexpr const char* defaults = R"({"id":"root","childs":[
      {"abv":"date","type":"DV_DATE","defaultValue":"2024-03-05T10:20:00"},
      {"abv":"badDate","type":"DV_DATE","defaultValue":"soon"},
      {"abv":"time","type":"DV_TIME","defaultValue":"2024-03-05T10:20:00"},
      {"abv":"timeOnly","type":"DV_TIME","defaultValue":"10:20"},
      {"abv":"stamp","type":"DV_DATE_TIME","defaultValue":"2024-03-05T10:20:00"},
      {"abv":"text","type":"DV_TEXT","defaultValue":"hello"},
      {"abv":"typed","type":"DV_TEXT","defaultValue":"hello"},
      {"abv":"score","type":"DV_ORDINAL","defaultValue":"at2"},
      {"abv":"coded","type":"DV_CODED_TEXT","defaultValue":"at1"},
      {"abv":"chosen","type":"DV_CODED_TEXT","defaultValue":"at1"},
      {"abv":"unknown","type":"DV_CODED_TEXT","defaultValue":"zz"},
      {"abv":"phrase","type":"CODE_PHRASE","defaultValue":"at1"},
      {"abv":"none","type":"DV_TEXT"}]})";
    // Shared by four nodes. The node "phrase" gets no input on purpose, so its default at1 has no
    // code list to be looked up in and writes nothing.
    constexpr const char* coded = R"({"inputs":[{"terminology":"local","codes":[
        {"value":"at1","label":"Yes","ordinal":1},{"value":"at2","label":"Severe","ordinal":2}]}]})";
    FormTemplateSetup s = HIS_LOCAL::known(defaults);
    const std::string inputs = std::string("{") + R"("score":)" + coded + R"(,"coded":)" + coded + R"(,"chosen":)" +
                               coded + R"(,"unknown":)" + coded + "}";
    s.inputs = HIS_LOCAL::inputsOf(inputs.c_str());
    // The held code at9 is not in the code list. It must still win over the default at1, and the
    // default must not add its label beside it, or the map would pair one answer with the text of
    // another.
    s.initialValues = parseJsonOrThrow(R"({"typed":"mine","chosen|code":"at9"})");
    auto form = make(s);

    // An empty text and a missing entry are different results: an unreadable date or time writes
    // an empty text, while an unknown code writes no entry at all. The time 10:20 without a date
    // counts as unreadable here.
    struct Case {
        const char* key;
        std::optional<Json> value;  // none: no entry
    };
    const Case cases[] = {
        {"/date", "2024-03-05"},
        {"/badDate", ""},
        {"/time", "10:20"},
        {"/timeOnly", ""},
        {"/stamp", "2024-03-05"},  // a default date-time keeps the date alone
        {"/text", "hello"},
        {"/typed", "mine"},
        {"/score|code", "at2"},
        {"/score|value", "Severe"},
        {"/score|ordinal", 2},
        {"/coded|terminology", "local"},
        {"/coded|code", "at1"},
        {"/coded|value", "Yes"},
        {"/chosen|code", "at9"},
        {"/chosen|value", std::nullopt},
        {"/unknown|code", std::nullopt},
        {"/phrase|code", std::nullopt},
        {"/none", std::nullopt},
    };
    // Nothing is awaited before this loop, so these defaults have to be in the map when the
    // constructor returns.
    for (const Case& c : cases) {
        const auto it = form->values().find(c.key);
        if (!c.value) {
            EXPECT_EQ(it, form->values().end()) << c.key;
        } else {
            ASSERT_NE(it, form->values().end()) << c.key;
            EXPECT_EQ(*it, *c.value) << c.key;
        }
    }
}

TEST_F(FormTemplateStateTest, AValueSetDefaultIsTheMatchingDocumentUnlessSomethingWasChosenMeanwhile) {
    constexpr const char* treeJson = R"({"id":"root","childs":[{"abv":"vs","type":"DV_CODED_TEXT",
        "valueSetLink":"SNOMED_CORE","defaultValue":"{\"code\":\"25064002\"}"}]})";
    const std::string document = R"({"code":"25064002"})";
    // The code of this input is itself a JSON document held as text. Dumping it once more adds the
    // quotes and escapes it needs to stand inside the outer JSON.
    const std::string inputs = std::string(R"({"vs":{"inputs":[{"terminology":"SNOMED","codes":[{"value":)") +
                               Json(document).dump() + R"(,"label":"Headache"}]}]}})";
    // Both runs differ only in whether the user picks a code while the search is held at the gate.
    for (const bool chooseMeanwhile : {false, true}) {
        test::Gate gate;
        std::vector<std::string> cores;
        FormTemplateSetup s = HIS_LOCAL::known(treeJson);
        s.inputs = HIS_LOCAL::inputsOf(inputs.c_str());
        // The captured document is read after the wait, so the stored function must stay alive
        // until the search ends. The form lives to the end of the loop body, and the gate and the
        // list are declared before it.
        s.searchValueSet = [&gate, &cores, document](std::string core,
                                                     QString text) -> QCoro::Task<std::vector<AutocompleteItem>> {
            cores.push_back(core + "|" + text.toStdString());
            co_await gate.wait();
            co_return HIS_LOCAL::documents(document);
        };
        auto form = make(s);
        int changes = 0;
        QObject::connect(form.get(), &FormTemplateDialogProvider::changed, [&changes] { ++changes; });
        // The search starts during construction, with the core from valueSetLink and an empty
        // text. Until it answers, the map holds no part of the default.
        EXPECT_EQ(cores, std::vector<std::string>{"SNOMED_CORE|"});
        EXPECT_EQ(form->values().dump(), "{}");
        // The code "other" is not in the list, so it is kept as it is and gets an empty label.
        if (chooseMeanwhile) form->onCodedTextChange("/vs", std::string("other"), *form->inputOf("vs"));
        gate.start();
        // When a code was chosen this is true at once. The settling after it is what gives the
        // held search time to finish, without which the check for an overwritten choice would
        // prove nothing.
        ASSERT_TRUE(test::waitFor([&] { return form->values().contains("/vs|code"); }));
        test::settle();
        if (chooseMeanwhile) {
            EXPECT_EQ(form->values()["/vs|code"], "other");
            EXPECT_EQ(form->values()["/vs|value"], "");
        } else {
            // The stored code is the whole document text, not the bare number, and the label comes
            // from the input's code list, not from the title of the search hit.
            const Json written = Json{{"/vs|terminology", "SNOMED"}, {"/vs|code", document}, {"/vs|value", "Headache"}};
            EXPECT_EQ(form->values(), written);
            // The three parts are written together and announced once, so a listener does not see
            // a code without its label.
            EXPECT_EQ(changes, 1);
        }
    }
}

TEST_F(FormTemplateStateTest, TheVitalSignsTemplateClassesTheBmiAndTellsListenersASecondLater) {
    // A name missing from the map would give just a slash, so the expected keys would not match
    // and the test would fail without a crash.
    const auto key = [](const char* name) { return ValueMap::withLeadingSlash(vitalSignKeyMap().find(name).value_or("")); };
    const std::string weight = key("weight") + "|magnitude", height = key("height") + "|magnitude", bmi = key("bmi");
    // Weight and height are Json because a field may hand over text or a number, and both have to
    // be classed.
    struct Case {
        Json weight, height;
        const char* label;  // none: nothing written
        const char* code;
        const char* range;
        // Rows leave this out to get the vital signs template. The last row sets t1 to show that
        // the same two numbers write no class in another template.
        const char* templateId = FormTemplateDialogProvider::kVitalSignsTemplateId;
    };
    // The height is in centimetres: 70 / (1.70 * 1.70) = 24.2 lies above 20 and gives at0016. The
    // last three rows write nothing, because the height is zero, the weight is not a number, or
    // the template is another one.
    const Case cases[] = {
        {"70", "170", "Overweight", "at0016", ">20"},        // 24.2
        {"50", "170", "Underweight", "at0018", "<18.5"},     // 17.3
        {"60", "175", "Normal weight", "at0017", "18.5-20"},  // 19.6
        {58.5, "170", "Overweight", "at0016", ">20"},         // 20.2, a number as it came
        {"70", "0", nullptr, nullptr, nullptr},
        {"heavy", "170", nullptr, nullptr, nullptr},
        {"70", "170", nullptr, nullptr, nullptr, "t1"},
    };
    for (const Case& c : cases) {
        // Declared before the form so that the notice is scheduled on this clock, and so that the
        // clock is destroyed after the form.
        ManualTimers timers;
        FormTemplateSetup s;
        s.templateId = c.templateId;
        s.templateRecord = HIS_LOCAL::record();
        s.templateElement = TemplateElement();
        int told = 0;
        s.onValuesChanged = [&told](const Json&) { ++told; };
        auto form = make(s);
        int changes = 0;
        QObject::connect(form.get(), &FormTemplateDialogProvider::changed, [&changes] { ++changes; });
        form->onSimpleValueChanged(weight, c.weight);
        form->onSimpleValueChanged(height, c.height);
        // The value callback runs at once for each edit, while the changed signal waits. The two
        // ways of being told are checked separately for that reason.
        EXPECT_EQ(told, 2);
        EXPECT_EQ(changes, 0);
        // Stopping one millisecond short and then adding the last one pins the delay to exactly a
        // second. A shorter delay would fail the first check and a longer one the check after it.
        timers.advance(std::chrono::milliseconds(999));
        EXPECT_EQ(changes, 0);
        timers.advance(std::chrono::milliseconds(1));
        if (!c.label) {
            EXPECT_FALSE(form->values().contains(bmi)) << c.weight.dump();
            EXPECT_FALSE(form->values().contains(bmi + "|terminology"));
            EXPECT_EQ(changes, 0);
            continue;
        }
        // Two edits were made, but only the second completes the pair, so a single notice is
        // expected.
        EXPECT_EQ(changes, 1) << c.weight.dump();
        EXPECT_EQ(form->values()[bmi], c.label);
        EXPECT_EQ(form->values()[bmi + "|code"], c.code);
        EXPECT_EQ(form->values()[bmi + "|value"], c.range);
        EXPECT_EQ(form->values()[bmi + "|terminology"], "local");
    }
}

TEST_F(FormTemplateStateTest, TheOrdinalTotalCountsOnlyKeysWhereTheGroupIsAWholeSegment) {
    // The names a1 and a12 are chosen so that one is a prefix of the other. Only a1 has a DV_COUNT
    // child, t1, which receives the total.
    constexpr const char* scores = R"({"id":"root","childs":[{"abv":"s1","type":"SECTION","childs":[
      {"abv":"a1","type":"CLUSTER","childs":[
        {"abv":"e1","type":"ELEMENT","childs":[{"abv":"o1","type":"DV_ORDINAL"}]},
        {"abv":"e2","type":"ELEMENT","childs":[{"abv":"o2","type":"DV_ORDINAL"}]},
        {"abv":"e3","type":"ELEMENT","childs":[{"abv":"t1","type":"DV_COUNT"}]}]},
      {"abv":"a12","type":"CLUSTER","childs":[
        {"abv":"e4","type":"ELEMENT","childs":[{"abv":"o4","type":"DV_ORDINAL"}]}]}]}]})";
    const KeyedList<TemplateInput> inputs = HIS_LOCAL::inputsOf(R"({"o":{"inputs":[{"codes":[
        {"value":"at1","label":"Mild","ordinal":1},{"value":"at2","label":"Severe","ordinal":2},
        {"value":"at5","label":"Worst","ordinal":5}]}]}})");
    // Refers into the list above, which therefore has to stay alive for the whole test. The
    // handlers take the input as an argument, so its key "o" need not be a node of the tree.
    const TemplateInput& input = inputs.front().second;
    struct Case {
        Json handed;
        std::vector<std::pair<const char*, const char*>> choices;
        const char* total;
    };
    // In the first case 2 + 1 gives "3", and matching by bare prefix would add the 5 from a12 and
    // give 8. In the second the held text "4" counts as a number, "x" is skipped, the 9 belongs to
    // a12, and the new choice adds 1, which gives "5". The total is stored as text.
    const Case cases[] = {
        {Json::object(), {{"/s1/a12/e4/o4", "at5"}, {"/s1/a1/e1/o1", "at2"}, {"/s1/a1/e2/o2", "at1"}}, "3"},
        {parseJsonOrThrow(R"({"s1/a1/e2/o2|ordinal":"4","s1/a1/e9/o9|ordinal":"x","s1/a12/e4/o4|ordinal":9})"),
         {{"/s1/a1/e1/o1", "at1"}},
         "5"},
    };
    for (const Case& c : cases) {
        FormTemplateSetup s = HIS_LOCAL::known(scores);
        s.initialValues = c.handed;
        auto form = make(s);
        for (const auto& [path, code] : c.choices) form->onOrdinalValueChanged(path, code, input);
        EXPECT_EQ(form->values()["/s1/a1/e3/t1"], c.total) << form->values().dump();
        // A choice in a12 must not create a total there, because that group has no count node.
        EXPECT_FALSE(form->values().contains("/s1/a12/e3/t1"));
    }
    FormTemplateSetup s = HIS_LOCAL::known(scores);
    auto form = make(s);
    form->onOrdinalValueChanged("/s1/a1/e1/o1", "at2", input);
    EXPECT_EQ(form->values()["/s1/a1/e1/o1|code"], "at2");
    EXPECT_EQ(form->values()["/s1/a1/e1/o1|value"], "Severe");
    EXPECT_EQ(form->values()["/s1/a1/e1/o1|ordinal"], 2);
    // The copy is taken after a valid choice, so the comparison covers the total as well: an
    // unknown code leaves the parts, the other answers and the sum untouched.
    const Json before = form->values();
    form->onOrdinalValueChanged("/s1/a1/e2/o2", "at7", input);
    EXPECT_EQ(form->values(), before);
}

// Each step except the library entry writes to /z, which no rule refers to. A change in visibility
// can then come only from the rules having run again, not from the value just written.
TEST_F(FormTemplateStateTest, ShowIfRulesRunAgainOnlyAfterAChoiceATickOrALoadedMap) {
    using Step = std::function<void(FormTemplateDialogProvider&, const TemplateInput&)>;
    struct Case {
        const char* name;
        Step step;
        bool runsAgain;
    };
    const KeyedList<TemplateInput> inputs = HIS_LOCAL::inputsOf(R"({"x":{"inputs":[{"codes":[{"value":"at1","ordinal":1}]}]}})");
    const Case cases[] = {
        {"typing", [](FormTemplateDialogProvider& f, const TemplateInput&) { f.onSimpleValueChanged("/z", "1"); }, false},
        {"ordinal", [](FormTemplateDialogProvider& f, const TemplateInput& i) { f.onOrdinalValueChanged("/z", "at1", i); }, false},
        {"selection", [](FormTemplateDialogProvider& f, const TemplateInput& i) { f.onSelectCodedText("/z", i, "at1"); }, false},
        {"several", [](FormTemplateDialogProvider& f, const TemplateInput&) { f.onChangedMultipleValues(Json{{"/z", "1"}}); }, false},
        {"library", [](FormTemplateDialogProvider& f, const TemplateInput&) {
             // A library entry replaces the whole map, so it has to bring the answer "yes" itself.
             // The value typed before the step is gone by then.
             TemplateLibrary entry;
             entry.data = R"({"a1/a2:0/a3/a4":"yes"})";
             f.onChangeLibrary(entry);
         }, true},
        {"choice", [](FormTemplateDialogProvider& f, const TemplateInput& i) { f.onCodedTextChange("/z", "at1", i); }, true},
        {"tick", [](FormTemplateDialogProvider& f, const TemplateInput&) { f.onCheckboxChange("/z", "true"); }, true},
    };
    for (const Case& c : cases) {
        auto form = make(HIS_LOCAL::known());
        EXPECT_FALSE(form->isVisible("n5"));
        // The rule is now fulfilled but has not been looked at again, so n5 stays hidden. This
        // leaves the form in the state that each step is measured against.
        form->onSimpleValueChanged("/a1/a2:0/a3/a4", "yes");
        EXPECT_FALSE(form->isVisible("n5"));
        c.step(*form, inputs.front().second);
        EXPECT_EQ(form->isVisible("n5"), c.runsAgain) << c.name;
    }
}

// A reopened form's saved fill and a chosen library entry show the nodes their answers show; an
// emptied map hides them again.
TEST_F(FormTemplateStateTest, ALoadedMapRunsTheShowIfRules) {
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json(R"({"t1":[{"a1/a2:0/a3/a4":"yes","a1/a5":"since May"}]})"));
    FormTemplateSetup reopened = HIS_LOCAL::known();
    // Only the visit is added, so the answer "yes" can reach the form in no other way than through
    // the saved fill.
    reopened.visitId = "v1";
    auto saved = make(reopened);
    settled();
    EXPECT_EQ(saved->values().value("/a1/a5", ""), "since May");
    EXPECT_TRUE(saved->isVisible("n5")) << "the saved fill";
    // With the map empty, a4 no longer equals "yes", and hiding n5 needs the rules to run on
    // clearing too.
    saved->clear();
    EXPECT_FALSE(saved->isVisible("n5")) << "cleared";

    auto chosen = make(HIS_LOCAL::known());
    ASSERT_FALSE(chosen->isVisible("n5"));
    TemplateLibrary entry;
    entry.data = R"({"a1/a2:0/a3/a4":"yes"})";
    chosen->onChangeLibrary(entry);
    EXPECT_TRUE(chosen->isVisible("n5")) << "a library entry";
    // No entry empties the map just as clearing does, and the rules have to follow it in the same
    // way.
    chosen->onChangeLibrary(std::nullopt);
    EXPECT_FALSE(chosen->isVisible("n5")) << "no entry";
}

TEST_F(FormTemplateStateTest, InputHandlersWriteTheirParts) {
    auto form = make(HIS_LOCAL::known());
    const KeyedList<TemplateInput> inputs = HIS_LOCAL::inputsOf(R"({"q":{"inputs":[{"type":"TEXT"},
        {"type":"CODED_TEXT","codes":[{"value":"kg","label":"Kilogram"},{"value":"g","label":"Gram"}]}]},
        "c":{"inputs":[{"terminology":"local","codes":[{"value":"at1","label":"Yes"}]}]}})");
    // The codes of the second input of "q" become the units, with the label as text and the code
    // as value. The input "c" has codes too, but its single untyped entry yields no units.
    const auto units = form->getQuantityUnits(inputs[0].second);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], DropdownItem(QStringLiteral("Kilogram"), QStringLiteral("kg")));
    EXPECT_TRUE(form->getQuantityUnits(inputs[1].second).empty());

    form->onSelectCodedText("/c", inputs[1].second, std::string("at1"));
    EXPECT_EQ(form->values().dump(), R"({"/c|terminology":"local","/c|code":"at1","/c|value":"Yes"})");
    // Adds a part that a coded choice does not write. Removing the value then takes away the
    // terminology, code and value parts and leaves the units in place.
    form->onSimpleValueChanged("/c|units", "kg");
    form->removeValue("/c");
    EXPECT_EQ(form->values().dump(), R"({"/c|units":"kg"})");

    // A reference into the form's own tree, so the count and the children seen below are those the
    // form changes.
    TemplateElementChild& a2 = **form->nodeByAbv().find("a2");
    form->addCount(a2, *a2.childs[0]);
    EXPECT_EQ(a2.count, 1);
    ASSERT_EQ(a2.childs.size(), 2u);
    EXPECT_EQ(a2.childs[1]->index, 1);
    // This reference ends with the removal further down. The path is built from it beforehand and
    // kept as a string, so the later checks do not touch the removed node.
    const TemplateElementChild& copy = *a2.childs[1];
    const std::string copied =
        ValueMap::nodePath(ValueMap::nodePath("/a1/a2", a2, copy), copy, *copy.childs[0]);  // "/a1/a2:1/a3/a4"
    form->onSimpleValueChanged(copied, "second");
    form->onSimpleValueChanged(copied + "|code", "at2");
    // The abv is passed as a copy of its own, so it stays valid while the child it came from is
    // dropped. The answers are found by the path of instance 1, including the ones with a part
    // after the bar.
    form->removeCount(a2, "/a1/a2", a2.childs[1]->abv.value_or(""), 1);
    EXPECT_EQ(a2.count, 0);
    EXPECT_EQ(a2.childs.size(), 1u);
    EXPECT_FALSE(form->values().contains(copied)) << "the removed instance's answers go with it";
    EXPECT_FALSE(form->values().contains(copied + "|code"));
    // The removal is limited to the instance's own path, so an answer elsewhere in the map must
    // still be there.
    EXPECT_EQ(form->values().value("/c|units", ""), "kg");
}

TEST_F(FormTemplateStateTest, ClearEmptiesTheMapAndKeepsTheAttachments) {
    std::vector<Json> told;
    FormTemplateSetup s = HIS_LOCAL::known();
    s.initialValues = parseJsonOrThrow(R"({"a1/a5":"kept?"})");
    s.onValuesChanged = [&told](const Json& v) { told.push_back(v); };
    auto form = make(s);
    // Attachments are held beside the value map, so they are neither part of its dump nor reported
    // as a change of values.
    form->onChangeFiles("/a1/a6", {PickedFile{QStringLiteral("/tmp/scan.pdf"), QStringLiteral("scan.pdf"), 3}});
    form->onChangePainter("/a1/a6", QByteArray("png"));
    form->clear();
    EXPECT_EQ(form->values().dump(), "{}");
    EXPECT_EQ(form->refreshKey(), 1);
    EXPECT_EQ(form->files().size(), 1u);
    EXPECT_EQ(form->painters().size(), 1u);
    // The one report comes from clearing. Neither the values handed in at construction nor the two
    // attachments caused one.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].dump(), "{}");

    TemplateLibrary entry;
    entry.data = R"({"a1/a2:1/a3/a4":"from the library"})";
    form->onChangeLibrary(entry);
    EXPECT_EQ(form->values().dump(), R"({"/a1/a2:1/a3/a4":"from the library"})");
    // Loading an entry with a key at index 1 also adds the instance to the tree. Without it the
    // answer would be in the map with no field to show it.
    EXPECT_EQ((*form->nodeByAbv().find("a2"))->count, 1);
    entry.data = "not json";
    form->onChangeLibrary(entry);
    // Text that does not parse leaves the previous map as it was, while a missing entry, tried
    // next, empties it.
    EXPECT_EQ(form->values().dump(), R"({"/a1/a2:1/a3/a4":"from the library"})");
    form->onChangeLibrary(std::nullopt);
    EXPECT_EQ(form->values().dump(), "{}");
}

TEST_F(FormTemplateStateTest, SaveSendsTheMapWithoutFrontAndAuditKeysAndReports) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"a1/a2/a3/a4":"text","dateCreated":"2025-03-07"}])"));
    std::vector<Json> saved;
    FormTemplateSetup s = HIS_LOCAL::known();
    s.visitId = "v1";
    s.isDialog = true;
    // Holds one answer and two audit keys. The request further down must contain the answer alone,
    // because the server keeps those two itself in its reply.
    s.initialValues = parseJsonOrThrow(R"({"a1/a2:0/a3/a4":"text","dateCreated":"2025-03-06","creatorUserId":"u1"})");
    s.onSaved = [&saved](const Json& v) { saved.push_back(v); };
    auto form = make(s);
    // A part named FRONT_KEY belongs to the form and has to be filtered from the request, although
    // it stays in the map.
    form->onSimpleValueChanged("/a1/a5|FRONT_KEY", "typed");

    // The first attempt fails in the fields, so it must end before the network is touched. The
    // toast carries the template's name and the messages as the view gave them.
    view.failing = {QStringLiteral("Complaint is required")};
    QCoro::waitFor(form->save());
    EXPECT_EQ(count("POST", HIS_LOCAL::kComposition), 0u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Intake");
    EXPECT_EQ(toasts.entries[0].messages, QStringList{QStringLiteral("Complaint is required")});

    view.failing.clear();
    toasts.entries.clear();
    bool loadingWhileSent = false;
    // The flag is true only while the request runs and is back to false once the save returns.
    // Watching the signal is how the test sees it in between.
    QObject::connect(form.get(), &FormTemplateDialogProvider::changed,
                     [&] { loadingWhileSent = loadingWhileSent || form->isLoading(); });
    QCoro::waitFor(form->save());
    EXPECT_TRUE(loadingWhileSent);
    EXPECT_FALSE(form->isLoading());
    // The first instance loses its index on the way out: /a1/a2:0/a3/a4 in the map is sent as
    // /a1/a2/a3/a4.
    EXPECT_EQ(body("POST", HIS_LOCAL::kComposition),
              parseJsonOrThrow(R"({"templateId":"t1","visitId":"v1","data":{"/a1/a2/a3/a4":"text"}})"));
    EXPECT_EQ(view.closes, 1);
    ASSERT_EQ(saved.size(), 1u);
    // The listener gets the first map of the reply with its keys as the server wrote them, without
    // the leading slash the form uses for its own.
    EXPECT_EQ(saved[0].dump(), R"({"a1/a2/a3/a4":"text","dateCreated":"2025-03-07"})");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Saved successfully");

    // A reply without a stored map hands on the form's own map.
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(""));
    QCoro::waitFor(form->save());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], form->values());

    // Closed during the save: nothing of the reply is shown.
    view.shown = false;
    QCoro::waitFor(form->save());
    // The request itself still goes out, which makes three in all. The toasts, the closes and the
    // saved maps stay at the two from before.
    EXPECT_EQ(count("POST", HIS_LOCAL::kComposition), 3u);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(view.closes, 2);
    EXPECT_FALSE(form->isLoading());
}

TEST_F(FormTemplateStateTest, ADrawingIsUploadedAsOnePngAndItsAddressWritten) {
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"fileName":"f-1.png"})"));
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[]"));
    FormTemplateSetup s = HIS_LOCAL::known();
    s.visitId = "v1";
    // The form has no answers, so the two entries about the drawing in the request can only come
    // from the upload.
    auto form = make(s);
    form->onChangePainter("/a1/a6", QByteArray("png-bytes"));
    QCoro::waitFor(form->save());

    const auto uploads = stub->requestsTo("POST", HIS_LOCAL::kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "file");
    EXPECT_TRUE(QString::fromStdString(uploads[0].parts[0].filename).endsWith(QStringLiteral(".png")));
    EXPECT_EQ(uploads[0].parts[0].content, "png-bytes");
    const Json data = body("POST", HIS_LOCAL::kComposition)["data"];
    // The address is made from the fileName in the upload's reply, so the upload has to finish
    // before the composition is built.
    EXPECT_EQ(data["/a1/a6"], url("/file/file/f-1.png").toStdString());
    EXPECT_EQ(data["/a1/a6|mediaType"], "image/png");
    ASSERT_EQ(view.written.size(), 1u);
    // The picture is written to a file just for the upload, and that file must be removed
    // afterwards.
    EXPECT_EQ(view.removed, view.written);
    EXPECT_FALSE(QFile::exists(view.written[0]));
    // The uploaded picture is not turned into a picked file, and the drawing itself stays with the
    // form after the save.
    EXPECT_TRUE(form->files().empty());
    EXPECT_EQ(form->painters().size(), 1u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
}

TEST_F(FormTemplateStateTest, AFailedUploadSendsNoComposition) {
    struct Case {
        StubReply reply;
        const char* toast;  // none: the error popup
    };
    // The first reply is an error with a message and is shown as a toast. The second succeeds but
    // names no file, so no address can be made from it, and that failure goes to the popup.
    const Case cases[] = {
        {StubReply::json(R"({"message":"disk full"})", 500), "Error uploading file: disk full"},
        {StubReply::json(R"({"id":"f-1"})"), nullptr},
    };
    for (const Case& c : cases) {
        stub->clearRequests();
        toasts.entries.clear();
        popups.shown.clear();
        // Emptying the list starts the file numbering at zero again. The name can be reused
        // because the drawing of the previous case was removed.
        view.written.clear();
        view.removed.clear();
        stub->on("POST", HIS_LOCAL::kUpload, c.reply);
        stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[]"));
        auto form = make(HIS_LOCAL::known());
        form->onChangePainter("/a1/a6", QByteArray("png-bytes"));
        QCoro::waitFor(form->save());
        EXPECT_EQ(count("POST", HIS_LOCAL::kUpload), 1u);
        EXPECT_EQ(count("POST", HIS_LOCAL::kComposition), 0u);
        EXPECT_FALSE(form->isLoading());
        // The file has to go after a failed upload as well, otherwise each attempt would leave a
        // picture behind.
        EXPECT_EQ(view.removed, view.written);
        // A failed upload must leave no address in the map, or a later save would send a reference
        // to a picture that was not stored.
        EXPECT_FALSE(form->values().contains("/a1/a6"));
        if (c.toast) {
            ASSERT_EQ(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "error");
            EXPECT_EQ(toasts.entries[0].description, c.toast);
            EXPECT_TRUE(popups.shown.empty());
        } else {
            EXPECT_TRUE(toasts.entries.empty());
            ASSERT_EQ(popups.shown.size(), 1u);
            EXPECT_EQ(popups.shown[0].kind, "error");
            EXPECT_TRUE(popups.shown[0].text.startsWith(QStringLiteral("Error uploading file: ")));
        }
    }
}

TEST_F(FormTemplateStateTest, AServerErrorAboutAMissingElementNamesItsInput) {
    // Equal to the aqlPath of a4 in the tree. The match leads from this path to the node, then by
    // its abv to the input, whose label is Complaint.
    const std::string path = "/content[openEHR-EHR-OBSERVATION.intake.v1]/data[at0001]/items[at0004]";
    struct Case {
        std::string message;
        QString shown;
    };
    // All of path, count and label have to fit before the text is replaced. The other rows each
    // break one of them and must show the server's message unchanged.
    const Case cases[] = {
        {"Validation: " + path + ": Attribute has 0 occurrences", QStringLiteral("Complaint must be filled")},
        {"Validation: " + path + ": Attribute has 2 occurrences", {}},
        {"Validation: /content[openEHR-EHR-OBSERVATION.other.v1]: Attribute has 0 occurrences", {}},
        // The node of this path has no input description.
        {"Validation: /content[openEHR-EHR-OBSERVATION.intake.v1]/data[at0009]: Attribute has 0 occurrences", {}},
    };
    for (const Case& c : cases) {
        popups.shown.clear();
        toasts.entries.clear();
        stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(Json{{"message", c.message}}.dump(), 400));
        int saves = 0;
        FormTemplateSetup s = HIS_LOCAL::known();
        // Without these inputs no node would have a label, and the first case could not name its
        // field either.
        s.inputs = HIS_LOCAL::inputsOf(HIS_LOCAL::kInputsReply);
        s.onSaved = [&saves](const Json&) { ++saves; };
        auto form = make(s);
        QCoro::waitFor(form->save());
        ASSERT_EQ(popups.shown.size(), 1u) << c.message;
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown.isEmpty() ? QString::fromStdString(c.message) : c.shown);
        EXPECT_TRUE(toasts.entries.empty());
        // A refused composition is reported by the popup alone: no success toast, no call to the
        // saved listener, and the loading flag is down again.
        EXPECT_EQ(saves, 0);
        EXPECT_FALSE(form->isLoading());
    }
}

TEST_F(FormTemplateStateTest, PrintingHandsTheTreeInputsAndValuesToTheForm) {
    FormTemplateSetup s = HIS_LOCAL::known();
    s.inputs = HIS_LOCAL::inputsOf(HIS_LOCAL::kInputsReply);
    s.initialValues = parseJsonOrThrow(R"({"a1/a5":"noted"})");
    auto form = make(s);
    QCoro::waitFor(form->printPdf());
    ASSERT_EQ(view.printed.size(), 1u);
    // The tree is handed over as Json again, so this also checks that its name and children
    // survive the way through TemplateElement.
    EXPECT_EQ(view.printed[0].tree["name"], "Intake");
    EXPECT_EQ(view.printed[0].tree["childs"][0]["abv"], "a1");
    EXPECT_TRUE(view.printed[0].inputs.contains("a4"));
    EXPECT_EQ(view.printed[0].values.dump(), R"({"/a1/a5":"noted"})");

    // A hand-built template has no tree to print, so the view must not be called. The count stays
    // at the one entry from the first form.
    FormTemplateSetup bare = HIS_LOCAL::known();
    bare.templateElement.reset();
    bare.templateId = kProgressNoteTemplateId;
    auto noTree = make(bare);
    QCoro::waitFor(noTree->printPdf());
    EXPECT_EQ(view.printed.size(), 1u);
}

TEST_F(FormTemplateStateTest, RepliesToAHolderThatIsGoneChangeNothing) {
    // The delay leaves time to destroy the form between the request and its reply.
    StubReply slow = StubReply::json(R"({"t1":[{"a1/a5":"late"}]})");
    slow.delay = std::chrono::milliseconds(150);
    stub->on("POST", HIS_LOCAL::kResults, slow);
    int told = 0;
    FormTemplateSetup s = HIS_LOCAL::known();
    s.visitId = "v1";
    s.onResultLoaded = [&told](const LcOpenErhFullTemplate&) { ++told; };
    s.onValuesChanged = [&told](const Json&) { ++told; };
    s.onSaved = [&told](const Json&) { ++told; };
    auto form = make(s);
    // Waits until the request has reached the stub. Destroying the form earlier might mean that no
    // reply was ever on its way, and the test would prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return count("POST", HIS_LOCAL::kResults) == 1; }));
    form.reset();
    settled();
    EXPECT_EQ(told, 0);

    StubReply slowSave = StubReply::json("[]");
    slowSave.delay = std::chrono::milliseconds(150);
    stub->on("POST", HIS_LOCAL::kComposition, slowSave);
    // The setup is used again without its visit, so the second form starts no fill request and the
    // save is the only reply still to come.
    s.visitId.reset();
    s.isDialog = true;
    form = make(s);
    // The save starts running at the call and not when it is awaited, which is why the request can
    // be waited for while the task is merely held.
    auto saving = form->save();
    ASSERT_TRUE(test::waitFor([&] { return count("POST", HIS_LOCAL::kComposition) == 1; }));
    form.reset();
    // The task has to run to its end although its form is gone, so the code after the reply must
    // not touch the form's members.
    QCoro::waitFor(std::move(saving));
    settled();
    EXPECT_EQ(told, 0);
    // The view still exists and still says it is shown, so the missing close is due to the
    // destroyed form and not to a closed dialog.
    EXPECT_EQ(view.closes, 0);
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
