/*
 * Checks what opening an outpatient row leads to: nothing, a video meeting or a record tab. The
 * row and a patient id go into one function, whose result carries the kind and, for a tab, a
 * title, a path and a colour. The path is parsed back with the router's own reader, so the tests
 * see the arguments as a screen would. The meeting address comes from the process-wide settings
 * and is checked on its own.
 */
#include <gtest/gtest.h>

#include "core/app/outpatient_record_tab.h"
#include "core/app/router.h"
#include "core/store/env.h"

namespace his {

using Kind = OutpatientRecordOpening::Kind;

namespace {
namespace HIS_LOCAL {
// A row with everything the tab uses except the appointment and queue ids and isOnline. Tests copy
// it and change single keys.
Json outpatientRow() {
    return Json{{"visitId", "v1"},
                {"status", "ARRIVED"},
                {"patient", {{"nameSm", "Б. Болд"}}},
                {"speciality", {{"name", "Дотор"}}},
                {"emd", true},
                {"specialityId", "s1"}};
}
} // namespace HIS_LOCAL
} // namespace

TEST(OutpatientRecordTabTest, WithoutAVisitOrOnlineNoTabOpens) {
    struct Case {
        const char* name;
        std::optional<Json> row;
        Kind expected;
    };
    Json online = HIS_LOCAL::outpatientRow();
    online["isOnline"] = true;
    Json offline = HIS_LOCAL::outpatientRow();
    offline["isOnline"] = false;
    // A row that is no map, or whose visitId is missing or null, counts as no visit. Only isOnline
    // true leads to the meeting; false opens the tab just as a missing key does.
    for (const Case& c : {Case{"no row", std::nullopt, Kind::noVisit},
                          Case{"no visitId", Json{{"status", "arrived"}}, Kind::noVisit},
                          Case{"null visitId", Json{{"visitId", nullptr}}, Kind::noVisit},
                          Case{"not a map", Json::array({1}), Kind::noVisit},
                          Case{"online", online, Kind::videoMeeting},
                          Case{"isOnline false", offline, Kind::recordTab}}) {
        const OutpatientRecordOpening opening = outpatientRecordOpening(c.row, "p1");
        EXPECT_EQ(opening.kind, c.expected) << c.name;
        if (c.expected != Kind::recordTab) {
            EXPECT_TRUE(opening.path.empty()) << c.name;
        }
    }
}

TEST(OutpatientRecordTabTest, TheTabCarriesTheRowsValuesAndItsStatusColour) {
    const OutpatientRecordOpening opening = outpatientRecordOpening(HIS_LOCAL::outpatientRow(), "p1");
    ASSERT_EQ(opening.kind, Kind::recordTab);
    EXPECT_EQ(opening.title, "EMR (Б. Болд)");
    const auto args = RouteLocation::parse(QString::fromStdString(opening.path));
    EXPECT_EQ(args.path, "/emr-home");
    const QStringList order = {"visitId", "emrType", "patientId", "appointmentId", "queueId",
                               "speciality", "emd", "specialityId"};
    // The names are cut from the raw query, since a lookup by name would not show the order of the
    // arguments.
    QStringList names;
    for (const QString& pair : args.query.split(u'&')) names << pair.section(u'=', 0, 0);
    EXPECT_EQ(names, order);
    const auto values = args.queryParameters();
    EXPECT_EQ(values.value("visitId"), "v1");
    EXPECT_EQ(values.value("emrType"), "opd");
    EXPECT_EQ(values.value("patientId"), "p1");
    // A missing id is passed as the text "null" and not left out, so the argument list keeps its
    // eight names.
    EXPECT_EQ(values.value("appointmentId"), "null");
    EXPECT_EQ(values.value("queueId"), "null");
    EXPECT_EQ(values.value("speciality"), "Дотор");
    EXPECT_EQ(values.value("emd"), "true");
    EXPECT_EQ(values.value("specialityId"), "s1");
    // The row says "ARRIVED" in capitals, so the colour lookup must ignore case.
    EXPECT_EQ(opening.color, std::optional<std::uint32_t>(0xFF00A396u));  // "arrived"
}

TEST(OutpatientRecordTabTest, MissingValuesReadNullAndTypedTextCannotAddArguments) {
    // These values hold &, =, + and a blank. Unescaped, the visit id would add a second emrType
    // and the patient id a second patientId.
    Json row = {{"visitId", "v 1&emrType=ipd"}, {"specialityId", "a+b=c"}, {"status", "unknown"}};
    const OutpatientRecordOpening opening = outpatientRecordOpening(row, "p&patientId=p2");
    EXPECT_EQ(opening.title, "EMR (null)");
    EXPECT_EQ(opening.color, std::nullopt);
    EXPECT_NE(opening.path.find("&speciality=null&emd=null&"), std::string::npos) << opening.path;
    const auto values = RouteLocation::parse(QString::fromStdString(opening.path)).queryParameters();
    // Still exactly eight arguments, and each value comes back character for character.
    EXPECT_EQ(values.size(), 8);
    EXPECT_EQ(values.value("visitId"), "v 1&emrType=ipd");
    EXPECT_EQ(values.value("emrType"), "opd");
    EXPECT_EQ(values.value("patientId"), "p&patientId=p2");
    EXPECT_EQ(values.value("specialityId"), "a+b=c");
}

TEST(OutpatientRecordTabTest, TheMeetingSiteIsASetting) {
    // The settings are shared by the whole process, so they are emptied before the check and again
    // after it.
    Env::reset();
    EXPECT_TRUE(videoMeetingAddress().isEmpty());
    Env::loadFromText("VIDEO_MEETING_URL=https://meet.example.test/room\n");
    EXPECT_EQ(videoMeetingAddress(), QUrl("https://meet.example.test/room"));
    Env::reset();
}

} // namespace his
