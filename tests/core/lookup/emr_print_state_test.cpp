// What the examination print loads, in order, against the stub: files, pictures, the main texts
// and the study's pictures, and which picture id it asks for.
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/emr_provider.h"
#include "core/lookup/emr_print_state.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kMainResults = "/encounter/encounter/composition/results-by-patient";

class EmrPrintStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nCHIEF_COMPLAINT_KEY=cw39/cw54:replaceThis\n");
        // Two listed files and one endoscopy picture give the three files that a print without
        // study pictures ends up with. The study's picture below is the fourth.
        stub->on("GET", "/file/exam/list/v1", StubReply::json(R"([{"name":"a.pdf"},{"name":"b.pdf"}])"));
        stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png"}])"));
        stub->on("POST", kMainResults, StubReply::json("{}"));
        stub->on("GET", "/images/1.2.840", StubReply::json(R"([{"url":"/img/1.jpg"}])"));
        // Asked for while the record state loads and not by the print: the exact path list in the
        // first test does not contain it. The print takes the description from the record state.
        stub->on("POST", "/emd/emdDiagnosis/search",
                 StubReply::json(R"({"data":[{"id":"d1","description":"insured text"}],"totalCount":1})"));
    }
    // A loaded record state with the given patient and study replies; its own requests are
    // cleared afterwards.
    std::unique_ptr<EmrProvider> record(const char* patient, const char* study) {
        stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1"})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(patient));
        if (study) stub->on("GET", "/radiology/study/s1", StubReply::json(study));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        if (study) args.studyId = "s1";
        auto state = std::make_unique<EmrProvider>(args);
        EXPECT_TRUE(his::test::waitFor([&] { return !state->isLoading(); }, 5000));
        // Without this a late request of the record could arrive after the clearing and appear
        // among the print's own paths.
        EXPECT_TRUE(waitForReplies());
        stub->clearRequests();
        return state;
    }
    // A failed ASSERT in here only leaves this helper; the calling test goes on with its next
    // line.
    static void finish(EmrPrintState& print) {
        ASSERT_TRUE(his::test::waitFor([&] { return !print.isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // Takes requests of every method in the order the stub recorded them, which is what makes the
    // order of the loads testable.
    std::vector<std::string> sentPaths() const {
        std::vector<std::string> paths;
        for (const auto& r : stub->requests()) paths.push_back(r.path);
        return paths;
    }
};

TEST_F(EmrPrintStateTest, TheLoadsRunInOrderAndTheStudyPicturesComeLast) {
    // Set before the print state is built, so the organization is there whenever the print reads
    // it.
    sharedPref().setLoggedOrganization(Json{{"id", "o1"}, {"name", "Central"}});
    auto state = record(R"({"id":"p1","nationalityId":"УБ12345678"})", R"({"id":"s1","studyInstanceUid":"1.2.840"})");
    EmrPrintState print("v1", "p1", state.get());
    // The constructor starts the loads itself; no separate call is needed.
    EXPECT_TRUE(print.isLoading());
    finish(print);
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"/file/exam/list/v1", "/file/exam/list/base64/v1_endoscopy",
                                                     kMainResults, "/images/1.2.840"}));
    ASSERT_EQ(print.files().size(), 4u);
    EXPECT_EQ(print.files()[0].name, "a.pdf");
    EXPECT_EQ(print.files()[2].name, "scope.png");
    EXPECT_EQ(print.files()[3].mediaType, "image");
    // The reply's relative address "/img/1.jpg" is joined to the base address, and the result is
    // kept as the file's name.
    EXPECT_EQ(print.files()[3].name, url("/img/1.jpg").toStdString());
    EXPECT_EQ(print.mainData().at("descriptions"), "insured text");
    ASSERT_TRUE(print.organization().has_value());
    EXPECT_EQ(print.organization()->name, "Central");
}

TEST_F(EmrPrintStateTest, WithoutAStudyTheRegisterNumberAsDigitsNamesThePictures) {
    auto state = record(R"({"id":"p1","nationalityId":"УБ123456"})", nullptr);
    EmrPrintState print("v1", "p1", state.get());
    finish(print);
    const std::optional<std::string> id = print.imageId();
    ASSERT_TRUE(id.has_value());
    // Two letters and six digits become ten characters: each letter turns into two digits, giving
    // four in front, and the six digits follow unchanged. The digits for the letters are not fixed
    // here.
    EXPECT_EQ(id->size(), 10u);
    EXPECT_EQ(id->substr(4), "123456");
    // The path has no stubbed reply, yet loading still ends. Only the address asked for, and that
    // it comes last, matter here.
    EXPECT_EQ(sentPaths().back(), "/images/" + *id);
}

TEST_F(EmrPrintStateTest, NoStudyAndNoUsableRegisterNumberAskForNoPicturesAndLoadingEnds) {
    // One patient has no register number, the other has one in the wrong form, with the digits
    // before the letters.
    for (const char* patient : {R"({"id":"p1"})", R"({"id":"p1","nationalityId":"12AB"})"}) {
        SCOPED_TRACE(patient);
        auto state = record(patient, nullptr);
        EmrPrintState print("v1", "p1", state.get());
        finish(print);
        EXPECT_FALSE(print.imageId().has_value());
        // rfind with position 0 only tests the start of the path, so this means "does not begin
        // with /images/".
        for (const auto& path : sentPaths()) EXPECT_NE(path.rfind("/images/", 0), 0u) << path;
        EXPECT_EQ(print.files().size(), 3u);
    }
}

TEST_F(EmrPrintStateTest, WithoutARecordStateNoPicturesAndNoDescription) {
    EmrPrintState print("v1", "p1", nullptr);
    finish(print);
    // The file list, the endoscopy list and the main texts need only the visit and patient ids, so
    // they are loaded without a record state as well.
    EXPECT_EQ(sentPaths().size(), 3u);
    // at() throws for a missing key, so the entry has to exist with a null value and not merely be
    // absent.
    EXPECT_TRUE(print.mainData().at("descriptions").is_null());
}

TEST_F(EmrPrintStateTest, ChoosingTogglesAFile) {
    EmrPrintState print("v1", "p1", nullptr);
    finish(print);
    const FileExamItem file = print.files()[1];
    print.toggle(file);
    EXPECT_TRUE(print.isChosen(file));
    EXPECT_EQ(print.chosen().size(), 1u);
    print.toggle(file);
    EXPECT_TRUE(print.chosen().empty());
}

} // namespace
} // namespace his
