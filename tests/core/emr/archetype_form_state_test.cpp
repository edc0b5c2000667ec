// The archetype form state and the archetype template form state against the loopback stub:
// the result search and the one handed in, how saved maps accumulate, the grid with spans and a
// hidden neighbour, the show-if rules, the saves (body key for key, validation, uploads, an empty
// reply), the template's results by archetype, its bodies per archetype, the render body and the
// download's headers.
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

ArchType archType(const char* json = kArchType) { return ArchType::fromJson(parseJsonOrThrow(json)); }

ArcheTypeResult result(const char* json) { return ArcheTypeResult::fromJson(parseJsonOrThrow(json)); }

class RecordingArchTypeView final : public ArchTypeFormView {
public:
    QStringList validateFields() override { return failing; }
    void resetFields() override { ++resets; }
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return true; }
    QString writeDrawing(const QByteArray& picture) override {
        const QString path = folder.filePath(QStringLiteral("drawing.png"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) return {};
        return path;
    }
    void removeDrawing(const QString& path) override {
        removed.push_back(path);
        QFile::remove(path);
    }

    QStringList failing;
    int resets = 0;
    int closes = 0;
    QTemporaryDir folder;
    std::vector<QString> removed;
};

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
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json("[]"));
        stub->on("POST", kCreate, StubReply::json(R"([{"id":"r1"}])"));
    }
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
    void settled() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    Json body(const char* method, const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo(method, path);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }
    std::size_t count(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }
    static ArchTypeFormSetup known() {
        ArchTypeFormSetup s;
        s.archType = archType();
        s.patientId = "p1";
        s.visitId = "v1";
        return s;
    }
    const ArchTypeElement& element(const ArchTypeProvider& form, const char* code) const {
        return *findArchTypeElement(form.sortedElements(), code);
    }

    RecordingArchTypeView view;
    RecordingTemplateView templateView;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    ScopedClock clock{DateTime::local(2026, 12, 17, 9, 30)};
};

// A template of two archetypes with one document.
ArchTypeTemplate twoArchetypes(bool documents = true) {
    Json json = parseJsonOrThrow(R"({"id":"t1","name":"Exam","archetypes":[
      {"archetypeId":"a1","archetype":{"id":"a1","label":"Intake","elements":{}}},
      {"archetypeId":"a2","archetype":{"id":"a2","label":"Plan","elements":{}}}]})");
    if (documents) json["documentMap"] = parseJsonOrThrow(R"({"doc1":{"code":"d1","label":"Exam sheet"}})");
    return ArchTypeTemplate::fromJson(json);
}

} // namespace HIS_LOCAL

using HIS_LOCAL::ArchTypeStateTest;

TEST_F(ArchTypeStateTest, TheSearchAsksForTheArchetypeVisitAndServiceAndTheLastResultIsShown) {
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
    EXPECT_EQ(form->formVersion(), 1);
    // Its elements were given: no fetch.
    EXPECT_EQ(count("GET", "/report/tm/archetype/a1"), 0u);
}

TEST_F(ArchTypeStateTest, AHandedInResultSearchesNothingAndRepeatedKeysBecomeLists) {
    ArchTypeFormSetup s = known();
    s.initialResult = HIS_LOCAL::result(R"({"results":[{"c1":{"value":"x"}},{"c1":{"value":"y"}}]})");
    auto form = make(s);
    EXPECT_EQ(count("POST", HIS_LOCAL::kSearch), 0u);
    EXPECT_EQ(form->values().dump(), R"({"c1":["x","y"]})");
    form->loadResult(HIS_LOCAL::result(R"({"results":[{"c1":{"value":"z"}}]})"));
    EXPECT_EQ(form->values().dump(), R"({"c1":["x","y","z"]})");
    EXPECT_EQ(form->formVersion(), 2);
}

TEST_F(ArchTypeStateTest, AnArchetypeWithoutElementsIsFetchedAndWithoutAVisitNothingIsSearched) {
    stub->on("GET", "/report/tm/archetype/a1", StubReply::json(HIS_LOCAL::kArchType));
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

TEST_F(ArchTypeStateTest, TheGridSpansOverHiddenNeighboursAndAShowIfTakesAnElementAway) {
    auto form = make(known());
    // c3 waits for c2 = "yes": hidden, so c2 spans its cell.
    EXPECT_FALSE(form->isVisible("c3"));
    ArchTypeGridRows rows = form->getGroupedData(form->sortedElements());
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0].element->code, "c1");
    EXPECT_EQ(rows[0][1].element->code, "c2");
    EXPECT_EQ(rows[0][1].span, 2);
    ASSERT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(rows[1][2].element, nullptr);  // an empty cell stays
    // The walk sets the default of c4 and its repeat count.
    EXPECT_EQ(form->values().value("c4", ""), "none");
    EXPECT_EQ(form->repeatCount("c4"), 1);

    int layout = form->layoutVersion();
    std::vector<Json> reported;
    form->onSimpleValueChanged(element(*form, "c2"), "yes");
    EXPECT_TRUE(form->isVisible("c3"));
    EXPECT_GT(form->layoutVersion(), layout);
    rows = form->getGroupedData(form->sortedElements());
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][1].span, 1);
    EXPECT_EQ(rows[0][2].element->code, "c3");
    layout = form->layoutVersion();
    form->onSimpleValueChanged(element(*form, "c2"), "no");
    EXPECT_FALSE(form->isVisible("c3"));
    EXPECT_GT(form->layoutVersion(), layout);
}

TEST_F(ArchTypeStateTest, RepeatsAddRemoveAndWriteByIndex) {
    auto form = make(known());
    const ArchTypeElement& c4 = element(*form, "c4");
    form->onSimpleValueChanged(c4, "first", 0);
    form->onAddElement("c4");
    form->onSimpleValueChanged(c4, "second", 1);
    EXPECT_EQ(form->repeatCount("c4"), 2);
    EXPECT_EQ(form->values()["c4"].dump(), R"(["first","second"])");
    EXPECT_EQ(form->getValue(c4, 1), "second");
    EXPECT_TRUE(form->getValue(c4, 5).is_null());
    form->onRemoveElement("c4", 0);
    EXPECT_EQ(form->repeatCount("c4"), 1);
    EXPECT_EQ(form->values()["c4"].dump(), R"(["second"])");
}

TEST_F(ArchTypeStateTest, SaveSendsOneBodyKeyForKeyThenClosesAndReports) {
    int saved = 0;
    std::vector<Json> changes;
    ArchTypeFormSetup s = known();
    s.serviceId = "s1";
    s.isDialog = true;
    s.onSaved = [&saved] { ++saved; };
    s.onChanged = [&changes](const Json& values) { changes.push_back(values); };
    auto form = make(s);
    form->onSimpleValueChanged(element(*form, "c1"), "cough");
    form->onSimpleValueChanged(element(*form, "c4"), "rash", 0);
    (void)form->save();
    settled();
    const std::string now = Clock::now().toIsoString();
    Json expected = Json::array();
    Json one = parseJsonOrThrow(R"({"archetypeId":"a1","patientId":"p1","visitId":"v1","serviceId":"s1",
                                    "resultType":"EPISODE"})");
    one["resultDate"] = now;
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
    for (const char* nulls : {"episodeId", "practitionerId", "serviceRequestId", "sequence"})
        EXPECT_TRUE(!sent[0].contains(nulls) || sent[0][nulls].is_null()) << nulls;
    Json compared = sent;
    for (const char* nulls : {"episodeId", "practitionerId", "serviceRequestId", "sequence"}) compared[0].erase(nulls);
    EXPECT_EQ(compared, expected);
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(saved, 1);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ArchTypeStateTest, AFailingFieldSendsNothingAndNoValuesSendEmptyResults) {
    view.failing = QStringList{QStringLiteral("Complaint is required")};
    auto form = make(known());
    (void)form->save();
    settled();
    EXPECT_EQ(count("POST", HIS_LOCAL::kCreate), 0u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Intake");
    EXPECT_EQ(toasts.entries[0].messages, view.failing);

    view.failing.clear();
    ArchTypeFormSetup s = known();
    s.archType = ArchType::fromJson(parseJsonOrThrow(R"({"id":"a1","label":"Intake","elements":{}})"));
    auto empty = make(s);
    (void)empty->save();
    settled();
    const Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["results"], Json::array());
}

TEST_F(ArchTypeStateTest, AnEmptyCreateReplyShowsAnErrorAndKeepsTheDialog) {
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json("[]"));
    int saved = 0;
    ArchTypeFormSetup s = known();
    s.isDialog = true;
    s.onSaved = [&saved] { ++saved; };
    auto form = make(s);
    (void)form->save();
    settled();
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
    file.close();
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"fileName":"stored.png"})"));
    auto form = make(known());
    form->onChangeFiles("c5", {PickedFile{path, QStringLiteral("scan.png"), 3}});
    form->onChangePainter("c6", QByteArray("drawn"));
    (void)form->save();
    settled();
    EXPECT_EQ(count("POST", HIS_LOCAL::kUpload), 2u);
    const Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    std::map<std::string, Json> byCode;
    for (const Json& one : sent[0]["results"]) byCode[one.begin().key()] = one.begin().value()["value"];
    EXPECT_EQ(byCode["c5"], url("/file/file/stored.png").toStdString());
    EXPECT_EQ(byCode["c6"], url("/file/file/stored.png").toStdString());
    ASSERT_EQ(view.removed.size(), 1u);
    EXPECT_FALSE(QFile::exists(view.removed[0]));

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
    s.onChanged = [&changes](const Json& values) { changes.push_back(values); };
    auto form = make(s);
    const int version = form->formVersion();
    form->clear();
    EXPECT_EQ(form->values(), Json::object());
    EXPECT_EQ(form->formVersion(), version + 1);
    EXPECT_EQ(view.resets, 1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), Json::object());
    EXPECT_TRUE(isStaticArchTypeId(kDiagnosisTemplateId));
    EXPECT_FALSE(form->isStaticTemplate());
}

TEST_F(ArchTypeStateTest, TheTemplateIsFetchedAndTheLaterResultOfAnArchetypeWins) {
    stub->on("GET", "/report/tm/template/t1", StubReply::json(R"({"id":"t1","name":"Exam","archetypes":[
      {"archetypeId":"a1"},{"archetypeId":"a2"},{"collectionType":"x"}]})"));
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"([
      {"id":"r1","archetypeId":"a1","results":[]},{"id":"r2","archetypeId":"a1","results":[]},
      {"id":"r3","archetypeId":"a2","results":[]}])"));
    ArchTypeTemplateFormSetup s;
    s.templateId = "t1";
    s.visitId = "v1";
    auto form = makeTemplate(s);
    ASSERT_TRUE(form->templateRecord());
    EXPECT_EQ(body("POST", HIS_LOCAL::kSearch), parseJsonOrThrow(R"({"archetypeIds":["a1","a2"],"visitIds":["v1"]})"));
    ASSERT_EQ(form->resultsByArchetype().size(), 2u);
    EXPECT_EQ(form->resultsByArchetype().at("a1").id, "r2");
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
    form->onChangedValues("a1", parseJsonOrThrow(R"({"a1":"x"})"));
    form->onChangedValues("a1", parseJsonOrThrow(R"({"a2":"y"})"));
    form->onChangedValues("a2", Json::object());
    (void)form->save();
    settled();
    Json sent = body("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["archetypeId"], "a1");
    EXPECT_EQ(sent[0]["results"].size(), 2u);
    EXPECT_EQ(sent[0]["results"][0].begin().key(), "a1");
    EXPECT_EQ(sent[0]["results"][1].begin().key(), "a2");
    EXPECT_FALSE(sent[0].contains("serviceId") && !sent[0]["serviceId"].is_null());
    EXPECT_EQ(reported.back().dump(), R"({"a1":{"a1":"x","a2":"y"},"a2":{}})");
    EXPECT_EQ(toasts.entries.back().kind, "success");

    form->clear();
    (void)form->save();
    settled();
    EXPECT_EQ(body("POST", HIS_LOCAL::kCreate, 1), Json::array());
}

TEST_F(ArchTypeStateTest, PrintRendersTheFirstDocumentAndDownloadsWithTheTokenAndNoTenant) {
    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    stub->on("POST", HIS_LOCAL::kRender, StubReply::json(R"({"data":{"renderId":"rd1"}})"));
    stub->on("GET", HIS_LOCAL::kDownload, StubReply::json("%PDF-1.4 bytes"));
    ArchTypeTemplateFormSetup s;
    s.templateRecord = HIS_LOCAL::twoArchetypes();
    s.visitId = "v1";
    auto form = makeTemplate(s);
    EXPECT_TRUE(form->hasDocuments());
    (void)form->print();
    settled();
    EXPECT_EQ(body("POST", HIS_LOCAL::kRender),
              parseJsonOrThrow(R"({"templateId":"doc1","dataId":"v1","convertTo":"pdf"})"));
    const auto downloads = stub->requestsTo("GET", HIS_LOCAL::kDownload);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].query, "renderId=rd1");
    EXPECT_EQ(downloads[0].header("authorization"), "Bearer tok-1");
    EXPECT_EQ(downloads[0].header("content-type"), "application/json");
    EXPECT_FALSE(downloads[0].hasHeader("x-tenant-id"));
    ASSERT_EQ(templateView.shown.size(), 1u);
    EXPECT_TRUE(templateView.shown[0].startsWith("%PDF-"));
}

TEST_F(ArchTypeStateTest, NoDialogForAFailedDownloadAndAnErrorForAReplyWithoutIdOrPdf) {
    ArchTypeTemplateFormSetup s;
    s.templateRecord = HIS_LOCAL::twoArchetypes();
    s.visitId = "v1";
    auto form = makeTemplate(s);
    struct Case {
        const char* render;
        int status;
        const char* download;
        std::size_t errors;
    };
    const Case cases[] = {
        {R"({"data":{"renderId":"rd1"}})", 404, "%PDF-1.4", 0},
        {R"({"data":{"renderId":"rd1"}})", 200, "<html>", 1},
        {R"({"result":{}})", 200, "%PDF-1.4", 1},
    };
    for (const Case& c : cases) {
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
