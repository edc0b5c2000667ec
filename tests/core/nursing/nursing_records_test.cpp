// The nursing records built field by field: the shift type (the care plan has its own file).
#include <gtest/gtest.h>

#include "core/nursing/nursing_records.h"

using namespace his;

namespace {

TEST(NursingRecords, AShiftTypeReadsItsFieldsAndGivesTheMapBack) {
    const char* type = R"({"id":"dt1","dateCreated":"later","creatorUser":5,"name":"Night","description":null})";
    const auto dutyType = DutyType::fromJson(Json::parse(type));
    EXPECT_EQ(dutyType.name, "Night");
    EXPECT_FALSE(dutyType.dateCreated);
    EXPECT_EQ(dutyType.toJson().dump(), type);

    for (const char* text : {R"({"name":"Night"})", R"({"id":"dt1","name":1})"})
        EXPECT_THROW(DutyType::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
