// The nursing care-plan line: its keys in order, its local start, any number for its duration
// and priority, and the six cells of the record's order table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/nursing/nursing_care_plan_lines.h"
#include "core/nursing/nursing_records.h"
#include "core/store/translator.h"
#include "support/record_keys.h"

using namespace his;

namespace nursing_care_plan_test {

// The start is in UTC, the duration is a fraction and the priority a whole number, so a changed
// time zone or number type shows. There is no visitId, description or patientId, which shows how
// absent values are written.
constexpr const char* kLine = R"({"id":"n1","voided":false,"practitionerId":"p1","frequency":"QD",
    "startDateTime":"2025-03-07T01:30:00Z","durationDay":2.5,"priority":3,"serviceId":"s1","status":"ACTIVE",
    "practitioner":{"id":"p1","firstName":"Saraa","lastName":"Bold"},"service":{"id":"s1","code":"NC-01","name":"Dressing"}})";

TEST(NursingCarePlan, ItWritesTheBaseKeysThenItsOwnInOrder) {
    const NursingCarePlan line = NursingCarePlan::fromJson(Json::parse(kLine));
    const Json written = line.toJson();
    const std::vector<std::string> keys = test::keysOf(written);
    // The first ten keys are those of the base record and the rest belong to the line. A key added
    // to the base moves this boundary, and the 10 must follow.
    const std::vector<std::string> own(keys.begin() + 10, keys.end());
    EXPECT_EQ(own, (std::vector<std::string>{"practitionerId", "description", "patientId", "frequency", "startDateTime",
                                             "durationDay", "serviceId", "priority", "nursingCarePlanId", "practitioner",
                                             "status", "visitId", "service"}));
    EXPECT_EQ(keys.front(), "id");
    // The start turns local (UTC+8); the numbers stay as they came.
    EXPECT_EQ(written["startDateTime"], "2025-03-07T09:30:00.000");
    // The half day must survive reading and writing; an integer field would cut it to 2.
    EXPECT_EQ(written["durationDay"], 2.5);
    EXPECT_EQ(written["priority"], 3);
    // An absent value is still written, as null, so its key keeps its place in the order.
    EXPECT_TRUE(written["visitId"].is_null());
    EXPECT_EQ(written["service"]["name"], "Dressing");
}

TEST(NursingCarePlan, AnUnreadableStartIsNone) {
    const NursingCarePlan line = NursingCarePlan::fromJson(Json::parse(R"({"startDateTime":"soon","durationDay":7})"));
    // Text that is no date leaves the start empty without throwing, and the rest of the line is
    // still read.
    EXPECT_FALSE(line.startDateTime);
    EXPECT_EQ(line.durationDay, Json(7));
}

TEST(NursingCarePlan, TheOrderTableLineHasSixCells) {
    const NursingCarePlan line = NursingCarePlan::fromJson(Json::parse(kLine));
    const auto cells = toStringLineList(line, "yyyy-MM-dd");
    std::vector<std::string> texts;
    for (const auto& cell : cells) {
        texts.push_back(cell.text);
        EXPECT_EQ(cell.flex, 1);
    }
    // Taken from the record, so this test does not depend on how a full name is put together.
    const std::string practitioner = line.practitioner->fullName();
    // Every cell but the first starts with a space. The last one shows the local time: 01:30 UTC
    // plus eight hours is 09:30.
    EXPECT_EQ(texts, (std::vector<std::string>{"NC-01", " Dressing", " " + translate("Active").toStdString(),
                                               " Mar 07 2025", " " + practitioner, " 09:30"}));
    // The one-line form joins the same six texts with the #SPACE# mark, leading spaces included.
    EXPECT_EQ(toStringLine(line), "NC-01#SPACE# Dressing#SPACE# " + translate("Active").toStdString() +
                                      "#SPACE# Mar 07 2025#SPACE# " + practitioner + "#SPACE# 09:30");
    // A line without service, status or start gives empty cells, not placeholder text.
    const auto empty = toStringLineList(NursingCarePlan::fromJson(Json::parse("{}")));
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(empty.size(), 6u);
    EXPECT_EQ(empty[0].text, "");
    // Starts at 1 because the first cell has no leading space and was checked as fully empty
    // above.
    for (std::size_t i = 1; i < empty.size(); ++i) EXPECT_EQ(empty[i].text, " ") << i;
}

} // namespace nursing_care_plan_test
