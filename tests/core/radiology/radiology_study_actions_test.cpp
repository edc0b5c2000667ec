// The work list's actions on one study: the menu per status, the viewer and download
// addresses, and the record tab's title and address.
#include <gtest/gtest.h>

#include "core/app/router.h"
#include "core/base/json_parse.h"
#include "core/radiology/radiology_study_actions.h"
#include "core/store/env.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Turns short JSON texts into studies and compares what RadiologyStudyActions derives from them:
// the ordered menu, two external addresses, and the tab title with its internal address. The
// external addresses depend on prefixes held in Env, which is shared state: the fixture loads both
// before a test and resets Env afterwards, so a test may load other text halfway through. The
// internal address is checked by parsing it again with RouteLocation, so writing and reading have
// to agree.
RadiologyStudy study(const char* json) { return RadiologyStudy::fromJson(parseJsonOrThrow(json)); }

// Reduces the menu to its label keys in menu order, so one vector comparison covers presence,
// order and the absence of extra entries.
std::vector<std::string> labels(const RadiologyStudy& s) {
    std::vector<std::string> out;
    for (const auto& entry : RadiologyStudyActions::forStudy(s)) out.push_back(entry.labelKey);
    return out;
}

} // namespace HIS_LOCAL

class RadiologyStudyActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env::loadFromText("RADIOLOGY_URL=https://viewer.example/ohif/viewer?StudyInstanceUIDs=\n"
                          "RADIOLOGY_DOWNLOAD_URL=https://pacs.example/dicom-web/studies/\n");
    }
    void TearDown() override { Env::reset(); }
};

// The status is matched exactly: "booked" in lower case gets neither Start nor Finish, just as
// FINAL does. A missing uid removes Download_image alone, and View_image stays in the menu.
TEST_F(RadiologyStudyActionsTest, TheMenuFollowsTheExactStatusAndTheUid) {
    struct Case {
        const char* json;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {R"({"status":"BOOKED","studyInstanceUid":"1.2.3"})",
         {"Print", "Download_image", "View_image", "Write_radiology_report", "Start", "View_reports"}},
        {R"({"status":"ON_PROGRESS","studyInstanceUid":"1.2.3"})",
         {"Print", "Download_image", "View_image", "Write_radiology_report", "Finish", "View_reports"}},
        {R"({"status":"FINAL","studyInstanceUid":"1.2.3"})",
         {"Print", "Download_image", "View_image", "Write_radiology_report", "View_reports"}},
        {R"({"status":"booked","studyInstanceUid":"1.2.3"})",
         {"Print", "Download_image", "View_image", "Write_radiology_report", "View_reports"}},
        {R"({"status":"BOOKED"})", {"Print", "View_image", "Write_radiology_report", "Start", "View_reports"}},
    };
    for (const Case& c : cases) EXPECT_EQ(HIS_LOCAL::labels(HIS_LOCAL::study(c.json)), c.labels) << c.json;

    // The indexes below hold only with a uid present. Without one Download_image drops out and
    // Start moves from index 4 to 3.
    const auto booked = RadiologyStudyActions::forStudy(HIS_LOCAL::study(R"({"status":"BOOKED","studyInstanceUid":"1"})"));
    EXPECT_EQ(booked[4].action, RadiologyStudyAction::start);
    EXPECT_EQ(booked[4].icon, RadiologyActionIcon::play);
    EXPECT_EQ(booked[1].icon, RadiologyActionIcon::download);
}

TEST_F(RadiologyStudyActionsTest, ViewerAndDownloadOpenOnlyForADicomUidAfterAnHttpPrefix) {
    const RadiologyStudy valid = HIS_LOCAL::study(R"({"studyInstanceUid":"1.2.840.113619.2.55"})");
    // The assertion stops the test before the next statement dereferences an empty result.
    ASSERT_TRUE(RadiologyStudyActions::viewerUrl(valid));
    EXPECT_EQ(RadiologyStudyActions::viewerUrl(valid)->toString(),
              QStringLiteral("https://viewer.example/ohif/viewer?StudyInstanceUIDs=1.2.840.113619.2.55"));
    ASSERT_TRUE(RadiologyStudyActions::downloadUrl(valid));
    // The uid lands between the configured prefix and a fixed query, so the prefix has to end with
    // its own slash.
    EXPECT_EQ(RadiologyStudyActions::downloadUrl(valid)->toString(),
              QStringLiteral("https://pacs.example/dicom-web/studies/1.2.840.113619.2.55?accept=application/zip;transfer-syntax=*"));

    // Two characters plus 63 digits make 65, one more than the 64 that DICOM allows for a uid.
    const std::string tooLong = "1." + std::string(63, '2');
    // Apart from the empty and the overlong value, these would change the address or break the
    // dotted form: a slash adds a path step, "?" and "#" start a query or fragment, and "1..2" has
    // an empty component.
    const std::string refused[] = {"", "1.2/3", "1.2?x=1", "1.2#x", "user@1.2", "1..2", "../1", tooLong};
    for (const std::string& uid : refused) {
        // The uid is set on the struct directly, so the refusal is tested on the address methods
        // and not on JSON parsing.
        RadiologyStudy s;
        s.studyInstanceUid = uid;
        EXPECT_FALSE(RadiologyStudyActions::viewerUrl(s)) << uid;
        EXPECT_FALSE(RadiologyStudyActions::downloadUrl(s)) << uid;
    }
    EXPECT_FALSE(RadiologyStudyActions::viewerUrl(HIS_LOCAL::study("{}")));

    // The uid is still the valid one, so these refusals come from the schemes of the prefixes
    // alone.
    Env::loadFromText("RADIOLOGY_URL=file:///tmp/viewer/\nRADIOLOGY_DOWNLOAD_URL=javascript:alert(1)//\n");
    EXPECT_FALSE(RadiologyStudyActions::viewerUrl(valid));
    EXPECT_FALSE(RadiologyStudyActions::downloadUrl(valid));
    // This text names neither prefix, and BASE_URL is not expected to serve in their place.
    Env::loadFromText("BASE_URL=https://his.example\n");
    EXPECT_FALSE(RadiologyStudyActions::viewerUrl(valid));
    EXPECT_FALSE(RadiologyStudyActions::downloadUrl(valid));
}

TEST_F(RadiologyStudyActionsTest, TheRecordAddressReadsBackToTheSameSixValues) {
    const RadiologyStudy s = HIS_LOCAL::study(R"({"id":"st 1","patientId":"p1",
        "patient":{"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}]},
        "order":{"visitId":"v1","specialityId":"sp1","speciality":{"id":"sp1","name":"Рентген"}}})");
    EXPECT_EQ(RadiologyStudyActions::specialityNameOf(s), std::optional<std::string>("Рентген"));
    // The expected title is built with the model's own fullName(), so this test does not fix how
    // the two name parts are joined.
    EXPECT_EQ(RadiologyStudyActions::recordTabTitle(s), "EMR (" + s.patient->fullName() + ") - Rad");

    // Each of these signs can alter an unescaped query: "&" would begin another pair, "#" would
    // cut the rest off, and "+" may be read back as a space.
    const std::string tricky = "A&B=C #D?E+F";
    const std::string address = RadiologyStudyActions::recordAddress(s, tricky);
    // rfind with position 0 matches only at the start. The encoded speciality after the prefix is
    // not spelled out here; it is checked by reading it back below.
    EXPECT_EQ(address.rfind("/emr-home?visitId=v1&studyId=st%201&emrType=radiology&patientId=p1&speciality=", 0), 0u) << address;
    const RouteLocation location = RouteLocation::parse(QString::fromStdString(address));
    EXPECT_EQ(location.path, QStringLiteral("/emr-home"));
    const QHash<QString, QString> read = location.queryParameters();
    // Exactly six keys shows that the "&" inside the speciality did not split off a seventh.
    EXPECT_EQ(read.size(), 6);
    EXPECT_EQ(read.value(QStringLiteral("visitId")), QStringLiteral("v1"));
    EXPECT_EQ(read.value(QStringLiteral("studyId")), QStringLiteral("st 1"));
    EXPECT_EQ(read.value(QStringLiteral("emrType")), QStringLiteral("radiology"));
    EXPECT_EQ(read.value(QStringLiteral("patientId")), QStringLiteral("p1"));
    EXPECT_EQ(read.value(QStringLiteral("speciality")), QString::fromStdString(tricky));
    EXPECT_EQ(read.value(QStringLiteral("specialityId")), QStringLiteral("sp1"));
}

// Missing records give empty text in the title, and the address still carries its six keys with
// empty values. The speciality name is an absent optional, while its id is an empty string, so
// callers test the two differently.
TEST_F(RadiologyStudyActionsTest, AStudyWithoutPatientOrderOrSpecialityGivesEmptyValues) {
    const RadiologyStudy bare = HIS_LOCAL::study(R"({"id":"st2"})");
    EXPECT_EQ(RadiologyStudyActions::recordTabTitle(bare), "EMR () - Rad");
    EXPECT_FALSE(RadiologyStudyActions::specialityNameOf(bare));
    EXPECT_EQ(RadiologyStudyActions::specialityIdOf(bare), "");
    EXPECT_EQ(RadiologyStudyActions::recordAddress(bare, ""),
              "/emr-home?visitId=&studyId=st2&emrType=radiology&patientId=&speciality=&specialityId=");
}

} // namespace
