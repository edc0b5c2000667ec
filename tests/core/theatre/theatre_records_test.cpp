// The theatre's records: the room, the surgery with its team and times, the option lists and the
// request body, and the team's practitioners joined against the stub.
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "core/theatre/theatre_records.h"
#include "support/record_keys.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"

using namespace his;
using his::test::StubReply;

namespace theatre_records_test {

// Turns literal JSON into records and back, so the tests pin both directions: which input is read,
// refused or replaced by a default, and which keys are written in which order. surgeryOf is the
// short way in for the surgery tests and lets the errors of fromJson through. Tests that compare
// times set the zone first, because reading and writing follow it. Only the team test at the end
// needs the server stub, since it fills in practitioners from the cache and from one request.
Surgery surgeryOf(const char* text) { return Surgery::fromJson(Json::parse(text)); }

TEST(OperationTheatre, ReadsItsNameAndStateAndGivesTheMapBack) {
    // The keys stand in the order toJson writes them, because the test compares the dumped text.
    // The null description and the false flag must come back too.
    const char* room = R"({"id":"t1","name":"OR 1","status":"TURNOVER_CLEANING","description":null,"voided":false})";
    const auto theatre = OperationTheatre::fromJson(Json::parse(room));
    EXPECT_EQ(theatre.id, "t1");
    EXPECT_EQ(theatre.name, "OR 1");
    EXPECT_EQ(theatre.status, "TURNOVER_CLEANING");
    EXPECT_FALSE(theatre.description);
    EXPECT_EQ(theatre.toJson().dump(), room);
    // Refused are a room without an id, a status that is a number, and a value that is not an
    // object.
    for (const char* text : {R"({"name":"OR 1"})", R"({"id":"t1","status":3})", R"("t1")"})
        EXPECT_THROW(OperationTheatre::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(Surgery, WritesItsFortyKeysInOrderAndNoOtherBaseKey) {
    // The input carries further base keys such as uuid, creatorUserId and voided. None of them is
    // written back, although the room above does write its voided flag.
    const Surgery surgery = surgeryOf(R"({"id":"s1","voided":false,"uuid":"u","creatorUserId":"x",
        "dateChanged":"2025-03-01T08:00:00"})");
    EXPECT_EQ(test::keysOf(surgery.toJson()),
              (std::vector<std::string>{
                  "id", "status", "plannedStartDateTime", "plannedEndDateTime", "patient", "procedure", "surgeon",
                  "priority", "durationMin", "actualStartDateTime", "actualEndDateTime", "operationTheatre",
                  "assistantSurgeon", "anesthesiologist", "surgeryNurse", "anesthesiaNurse", "surgeons",
                  "assistantSurgeons", "anesthesiologists", "surgeryNurses", "anesthesiaNurses", "otherPractitioners",
                  "cancellationReason", "notes", "asaClass", "riskClass", "dateCreated", "patientId", "serviceId",
                  "mainPractitionerId", "operationTheatreId", "diagnosisIcd10Id", "diagnosisIcd9Id", "isReplanned",
                  "anesthesiaStartDateTime", "anesthesiaEndDateTime", "mainPractitioner", "visitId", "fromLocationId",
                  "fromLocation"}));
    // Missing lists are empty lists, a missing reason the empty text.
    const Json written = surgery.toJson();
    EXPECT_EQ(written["surgeons"], Json::array());
    EXPECT_EQ(written["otherPractitioners"], Json::array());
    EXPECT_EQ(written["cancellationReason"], "");
    EXPECT_TRUE(written["patient"].is_null());
}

TEST(Surgery, ReadsTheProcedureFromServiceAndWritesItAsProcedure) {
    const Surgery surgery = surgeryOf(R"({"id":"s1","service":{"id":"sv1","name":"Appendectomy"},
        "operationTheatre":{"id":"t1","name":"OR 1"},"surgeons":[{"practitionerId":"d1"}],"durationMin":90})");
    ASSERT_TRUE(surgery.procedure);
    EXPECT_EQ(surgery.procedure->name, "Appendectomy");
    const Json written = surgery.toJson();
    EXPECT_EQ(written["procedure"]["name"], "Appendectomy");
    EXPECT_FALSE(written.contains("service"));
    EXPECT_EQ(written["operationTheatre"]["name"], "OR 1");
    // A member is written with both of its keys, so one that has not been joined gets a null
    // practitioner.
    EXPECT_EQ(written["surgeons"], Json::parse(R"([{"practitionerId":"d1","practitioner":null}])"));
    EXPECT_EQ(written["durationMin"], 90);
}

TEST(Surgery, AnIdIsRequiredAndAWrongTypeFailsTheRecord) {
    // Nothing is converted: an id of 7 or a duration of "90" is refused, as is an object where a
    // list belongs. One such field fails the whole record.
    for (const char* text : {R"({"status":"PLANNED"})", R"({"id":null})", R"({"id":7})", R"({"id":"s1","surgeons":{}})",
                             R"({"id":"s1","durationMin":"90"})"})
        EXPECT_THROW(surgeryOf(text), RecordReadError) << text;
}

TEST(Surgery, DateCreatedKeepsItsZoneWhileTheOtherTimesTurnLocalAndBadTextIsAbsent) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Surgery surgery = surgeryOf(R"({"id":"s1","dateCreated":"2025-03-01T00:30:00.000Z",
        "plannedStartDateTime":"2025-03-01T00:30:00.000Z","anesthesiaStartDateTime":"not a date",
        "actualEndDateTime":""})");
    ASSERT_TRUE(surgery.dateCreated && surgery.plannedStartDateTime);
    // Only this field stays in UTC, so its hour is the 0 of the text, and it is written back with
    // its "Z".
    EXPECT_TRUE(surgery.dateCreated->isUtc());
    EXPECT_EQ(surgery.dateCreated->hour(), 0);
    EXPECT_FALSE(surgery.plannedStartDateTime->isUtc());
    // The zone is eight hours ahead of UTC, so 00:30 is read as 08:30, and it is written below
    // without a zone.
    EXPECT_EQ(surgery.plannedStartDateTime->hour(), 8);
    // A text that is no date leaves the field empty, as the empty text does. This is milder than a
    // wrong JSON type, which fails the record.
    EXPECT_FALSE(surgery.anesthesiaStartDateTime);
    EXPECT_FALSE(surgery.actualEndDateTime);
    const Json written = surgery.toJson();
    EXPECT_EQ(written["dateCreated"], "2025-03-01T00:30:00.000Z");
    EXPECT_EQ(written["plannedStartDateTime"], "2025-03-01T08:30:00.000");
}

TEST(Surgery, ACancellationCodeIsKeptAsTheTranslationOfItsTitleCase) {
    struct Case {
        const char* text;
        std::string reason;
    };
    // Words are divided at spaces only: "PATIENT REFUSED" becomes "Patient Refused", but ABC_DEF
    // becomes "Abc_def". IN_PROGRESS does not follow this and reads "In progress" with a space. A
    // missing or null reason gives the empty text.
    for (const auto& c : {Case{R"({"id":"s1","cancellationReason":"ABC_DEF"})", translate("Abc_def").toStdString()},
                          Case{R"({"id":"s1","cancellationReason":"IN_PROGRESS"})", "In progress"},
                          Case{R"({"id":"s1","cancellationReason":"PATIENT REFUSED"})",
                               translate("Patient Refused").toStdString()},
                          Case{R"({"id":"s1"})", ""}, Case{R"({"id":"s1","cancellationReason":null})", ""}}) {
        const Surgery surgery = surgeryOf(c.text);
        EXPECT_EQ(surgery.cancellationReason, c.reason) << c.text;
        // Writing gives the translated text, not the code that was read, so the written value does
        // not serve as a code.
        EXPECT_EQ(surgery.toJson()["cancellationReason"], c.reason) << c.text;
    }
}

TEST(Surgery, NamesHoursAndDurations) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // d3 has an id but no practitioner, so it has no name to show and is left out of the names
    // below.
    Surgery surgery = surgeryOf(R"({"id":"s1",
        "plannedStartDateTime":"2025-03-01T08:05:00","plannedEndDateTime":"2025-03-01T13:30:00",
        "surgeons":[{"practitionerId":"d1","practitioner":{"id":"d1","firstName":"Bat","lastName":"Dorj"}},
                    {"practitionerId":"d2","practitioner":{"id":"d2","firstName":"Saran","lastName":"Gan"}},
                    {"practitionerId":"d3"}],
        "otherPractitioners":[{"practitioner":{"id":"d4","firstName":"Anu","lastName":"Tsog"}}]})");
    EXPECT_EQ(surgery.getStartEndHour(), "08:05 - 13:30");
    // The role is named in the singular for this list, while "otherPractitioners" is asked for in
    // the plural. A name the method does not know, such as "surgeons", gives the empty text and no
    // error.
    EXPECT_EQ(surgery.getPractitionerNames("surgeon"), "Bat Dorj, Saran Gan");
    EXPECT_EQ(surgery.getPractitionerNames("otherPractitioners"), "Anu Tsog");
    EXPECT_EQ(surgery.getPractitionerNames("surgeons"), "");
    EXPECT_EQ(surgery.getPractitionerNames("anesthesiologist"), "");

    const DateTime now = DateTime::local(2025, 3, 1, 9, 0, 0);
    // A duration without an end is measured up to now, so the clock has to stand still.
    ScopedClock clock(now);
    struct Case {
        const char* name;
        std::optional<DateTime> start, end;
        // Whole seconds, with the fraction cut off: 125.9 s gives 125. With both times set,
        // 08:00:00 to 08:42:30 is 42 * 60 + 30 = 2550, and the clock at 09:00 plays no part.
        std::int64_t seconds;
    };
    for (const auto& c : {Case{"none", std::nullopt, std::nullopt, 0},
                          Case{"running", now.addMicros(-125'900'000), std::nullopt, 125},
                          Case{"both set", DateTime::local(2025, 3, 1, 8), DateTime::local(2025, 3, 1, 8, 42, 30), 2550}}) {
        // Both pairs get the same times, because the two durations follow the same rule.
        surgery.anesthesiaStartDateTime = c.start;
        surgery.anesthesiaEndDateTime = c.end;
        surgery.actualStartDateTime = c.start;
        surgery.actualEndDateTime = c.end;
        EXPECT_EQ(surgery.getAnesthesiaDuration(), c.seconds) << c.name;
        EXPECT_EQ(surgery.getSurgeryDuration(), c.seconds) << c.name;
    }
}

TEST(OtEnums, ReadsSixListsEachEmptyWhenMissing) {
    // Only two of the six lists are given; the other four must be empty and still be written.
    const OtEnums enums = OtEnums::fromJson(Json::parse(R"({"cancellationReason":["PATIENT_REFUSED","NO_ROOM"],
        "surgeryPriority":["ROUTINE","EMERGENCY"]})"));
    EXPECT_EQ(enums.cancellationReason, (std::vector<std::string>{"PATIENT_REFUSED", "NO_ROOM"}));
    EXPECT_TRUE(enums.anesthesiaType.empty());
    // Compared as text, so the order of the keys is fixed as well, whatever order the input had.
    EXPECT_EQ(enums.toJson().dump(),
              R"({"anesthesiaType":[],"surgeryPriority":["ROUTINE","EMERGENCY"],)"
              R"("cancellationReason":["PATIENT_REFUSED","NO_ROOM"],"operationTheatreStatus":[],"datePeriod":[],)"
              R"("surgeryStatus":[]})");
    // A single text is not taken as a list of one; it fails the record.
    EXPECT_THROW(OtEnums::fromJson(Json::parse(R"({"datePeriod":"WEEK"})")), RecordReadError);
}

TEST(CreateSurgeryRequestModel, DerivesThePlannedEndAndAlwaysWritesTheTwoNulls) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateSurgeryRequestModel model;
    model.plannedStartDateTime = DateTime::local(2025, 3, 1, 8);
    // The planned end is not set anywhere but worked out on writing: 08:00 plus 90 minutes is
    // 09:30.
    model.durationMin = 90;
    model.surgeons.emplace_back("d1");
    Json written = model.toJson();
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{"plannedStartDateTime", "plannedEndDateTime", "priority", "notes", "asaClass",
                                        "riskClass", "anesthesiaType", "diagnosisIcd9Id", "diagnosisIcd10Id",
                                        "patientId", "serviceId", "operationTheatreId", "actualStartDateTime",
                                        "actualEndDateTime", "surgeons", "assistantSurgeons", "anesthesiologists",
                                        "surgeryNurses", "anesthesiaNurses", "otherPractitioners", "durationMin",
                                        "mainPractitionerId", "status", "anesthesiaStartDateTime",
                                        "anesthesiaEndDateTime", "orderNote", "fromLocationId"}));
    EXPECT_EQ(written["plannedStartDateTime"], "2025-03-01T08:00:00.000");
    EXPECT_EQ(written["plannedEndDateTime"], "2025-03-01T09:30:00.000");
    EXPECT_TRUE(written["riskClass"].is_null());
    EXPECT_TRUE(written["anesthesiaType"].is_null());
    // In a request a member is its id alone, without the practitioner key that a surgery's own
    // members carry.
    EXPECT_EQ(written["surgeons"], Json::parse(R"([{"practitionerId":"d1"}])"));
    EXPECT_EQ(written["otherPractitioners"], Json::array());

    // A missing duration counts as zero minutes, so the end equals the start at 08:00.
    model.durationMin.reset();
    EXPECT_EQ(model.toJson()["plannedEndDateTime"], "2025-03-01T08:00:00.000");
    // Without a start there is nothing to count from, so the end is null although the duration is
    // set again.
    model.plannedStartDateTime.reset();
    model.durationMin = 90;
    written = model.toJson();
    EXPECT_TRUE(written["plannedStartDateTime"].is_null());
    EXPECT_TRUE(written["plannedEndDateTime"].is_null());
}

TEST(CreateSurgeryRequestModel, TheTeamOfASurgeryIsItsMembersIds) {
    // The three surgeons cover the shapes a member can have: its own id, an id only inside the
    // practitioner, and an empty id. The first two are sent and the last is dropped.
    const Surgery surgery = surgeryOf(R"({"id":"s1",
        "surgeons":[{"practitionerId":"d1"},{"practitioner":{"id":"d2"}},{"practitionerId":""}],
        "anesthesiaNurses":[{"practitionerId":"n1"}],"otherPractitioners":[{"practitionerId":"o1"}]})");
    const Json written = CreateSurgeryRequestModel::withTeamOf(surgery).toJson();
    EXPECT_EQ(written["surgeons"], Json::parse(R"([{"practitionerId":"d1"},{"practitionerId":"d2"}])"));
    EXPECT_EQ(written["anesthesiaNurses"], Json::parse(R"([{"practitionerId":"n1"}])"));
    EXPECT_EQ(written["otherPractitioners"], Json::parse(R"([{"practitionerId":"o1"}])"));
    EXPECT_EQ(written["anesthesiologists"], Json::array());
}

class SurgeryTeamTest : public test::ServerFixture {};

TEST_F(SurgeryTeamTest, JoinsTheUncachedMembersInOneRequestAndDropsTheUnknown) {
    // d1 is put into the cache beforehand, so the join must not ask the server for it.
    HiveQorImpl::setData("practitioners", Json{{"data", Json::parse(R"([{"id":"d1","firstName":"Bat","lastName":"Dorj"}])")}});
    // The reply knows n1 but not "ghost", which makes "ghost" the member nobody can name.
    stub->on("POST", "/main/app/entity-map",
             StubReply::json(R"({"practitioners":{"n1":{"id":"n1","firstName":"Saran","lastName":"Gan"}}})"));
    auto surgery = std::make_shared<Surgery>(surgeryOf(R"({"id":"s1",
        "surgeons":[{"practitionerId":"d1"},{"practitionerId":"ghost"}],
        "anesthesiaNurses":[{"practitionerId":"n1"}]})"));
    const auto found = QCoro::waitFor(Surgery::getPractitioners(surgery));

    const auto asked = stub->requestsTo("POST", "/main/app/entity-map");
    ASSERT_EQ(asked.size(), 1u);
    // Only the ids missing from the cache are asked for, across all roles at once and in the order
    // of the lists: surgeons before nurses.
    EXPECT_EQ(Json::parse(asked[0].body)["practitionerIds"], Json::parse(R"(["ghost","n1"])"));
    // Every role has its entry, including those without members, so at() does not throw for an
    // empty role.
    ASSERT_EQ(found.size(), 6u);
    ASSERT_EQ(found.at("surgeons").size(), 1u);
    EXPECT_EQ(found.at("surgeons")[0].id, "d1");
    ASSERT_EQ(found.at("anesthesiaNurses").size(), 1u);
    EXPECT_TRUE(found.at("otherPractitioners").empty());

    // The lists now hold the members found, each with its practitioner alone.
    ASSERT_EQ(surgery->surgeons.size(), 1u);
    // The id has moved into the joined practitioner. memberId() still finds it there, so use that
    // instead of practitionerId wherever a join may have run.
    EXPECT_FALSE(surgery->surgeons[0].practitionerId);
    EXPECT_EQ(surgery->surgeons[0].memberId(), "d1");
    EXPECT_EQ(surgery->getPractitionerNames("surgeon"), "Bat Dorj");
    EXPECT_EQ(surgery->getPractitionerNames("anesthesiaNurse"), "Saran Gan");

    // A failed join keeps what the cache knows.
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"message":"down"})", 500));
    // d1 comes from the cache filled above, while x9 would need the request that now fails.
    auto other = std::make_shared<Surgery>(surgeryOf(R"({"id":"s2",
        "surgeons":[{"practitionerId":"d1"},{"practitionerId":"x9"}]})"));
    (void)QCoro::waitFor(Surgery::getPractitioners(other));
    // x9 leaves the list just as "ghost" did: a failed join also shortens the team to the members
    // that were found.
    ASSERT_EQ(other->surgeons.size(), 1u);
    EXPECT_EQ(other->surgeons[0].memberId(), "d1");
}

} // namespace theatre_records_test
