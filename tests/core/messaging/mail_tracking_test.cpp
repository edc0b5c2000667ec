// The shown values of a recorded field change, by the field's type.
#include <gtest/gtest.h>

#include "core/messaging/mail_records.h"

namespace his {
namespace {

// Builds records from raw JSON with fromJson and checks what their accessors show. For a field
// change, field_type decides which old_value_ and new_value_ pair is turned into text, and a type
// that is missing or not handled gives empty text on both sides. For a message, the stored time is
// read as UTC, and the time to show is the same instant in the local zone.
TEST(MailTrackingTest, TheValuesAreShownByTheFieldsType) {
    struct Case {
        const char* tracking;
        const char* oldValue;
        const char* newValue;
    };
    // A JSON false stands for no value and is shown as "null". A whole float keeps one decimal (3
    // becomes "3.0"), and money is grouped in thousands (12500 becomes "12,500₮"). The many2one
    // row has its char values filled and still shows nothing, because the type decides, not the
    // keys present.
    const Case cases[] = {
        {R"({"field_type":"integer","old_value_integer":3,"new_value_integer":4})", "3", "4"},
        {R"({"field_type":"float","old_value_float":2.5,"new_value_float":3})", "2.5", "3.0"},
        {R"({"field_type":"monetary","old_value_monetary":12500,"new_value_monetary":0})", "12,500₮", "0₮"},
        {R"({"field_type":"selection","old_value_char":"Draft","new_value_char":"Sales Order"})", "Draft", "Sales Order"},
        {R"({"field_type":"char","old_value_char":false,"new_value_char":"Done"})", "null", "Done"},
        {R"({"field_type":"text","old_value_text":"a long note","new_value_text":"another"})", "a long note", "another"},
        {R"({"field_type":"datetime","old_value_datetime":"2024-03-05 02:00:00","new_value_datetime":false})",
         "2024-03-05 02:00:00.000", "null"},
        {R"({"field_type":"many2one","old_value_char":"A","new_value_char":"B"})", "", ""},
        {R"({"old_value_char":"A"})", "", ""},
    };
    for (const auto& c : cases) {
        const MailTracking tracking = MailTracking::fromJson(Json::parse(c.tracking));
        EXPECT_EQ(tracking.oldValue(), c.oldValue) << c.tracking;
        EXPECT_EQ(tracking.newValue(), c.newValue) << c.tracking;
    }
    const MailTracking labelled = MailTracking::fromJson(Json::parse(R"({"id":3,"field_desc":"Status"})"));
    EXPECT_EQ(labelled.fieldDesc(), "Status");
    // The numeric id 3 is held as text.
    EXPECT_EQ(labelled.id(), "3");
}

TEST(MailTrackingTest, AMessagesTimeIsReadAsUniversalAndShownInLocalTime) {
    const MailMessage message = MailMessage::fromJson(Json::parse(R"({"id":1,"create_date":"2024-03-04 17:30:00"})"));
    ASSERT_TRUE(message.createDate());
    EXPECT_EQ(*message.createDate(), DateTime::utc(2024, 3, 4, 17, 30));
    EXPECT_FALSE(message.shownTime()->isUtc());
    // Equality compares the instant, so a local time can equal a UTC one; the line above is what
    // tells the two apart.
    EXPECT_EQ(*message.shownTime(), DateTime::utc(2024, 3, 4, 17, 30));
}

} // namespace
} // namespace his
