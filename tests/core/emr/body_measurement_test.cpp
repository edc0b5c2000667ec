// The body measurement's map: quantities with their units, coded entries added over it, the
// measured time, and the paths taken from the vital-signs table and the settings.
#include <gtest/gtest.h>

#include "core/emr/body_measurement.h"
#include "core/store/env.h"

using namespace his;

namespace {

// Takes one measurement map from its first entries to an empty map, then resolves the paths
// against a settings text loaded for that test alone.
TEST(BodyMeasurementValues, QuantitiesEntriesAndTheMeasuredTime) {
    BodyMeasurementValues values;
    values.setQuantity("w", QStringLiteral("72"), "kg");
    // No entries is allowed and adds nothing.
    values.addEntries(std::nullopt);
    values.addEntries(Json{{"b|code", "at0017"}});
    values.setTime("t", DateTime::local(2026, 3, 5, 9, 7));
    EXPECT_EQ(values.values(), (Json{{"w|magnitude", "72"}, {"w|units", "kg"}, {"b|code", "at0017"},
                                     {"t", "2026-03-05T09:07:00.000"}}));
    EXPECT_EQ(values.magnitude("w"), QStringLiteral("72"));
    // "b" has a code but no magnitude, so the answer is empty rather than a blank text.
    EXPECT_FALSE(values.magnitude("b"));
    // An absent time takes the key out instead of storing a null under it.
    values.setTime("t", std::nullopt);
    EXPECT_FALSE(values.values().contains("t"));
    values.clear();
    EXPECT_EQ(values.values(), Json::object());
}

TEST(BodyMeasurementPaths, TheTableGivesTheElementsAndTheSettingsTheRest) {
    Env::loadFromText("BODY_CHEST_CIRCUMFERENCE_KEY=c1/c2\nBODY_HEAD_CIRCUMFERENCE_KEY=\nBODY_MEASURED_TIME_KEY=t1/t2\n");
    const BodyMeasurementPaths paths = BodyMeasurementPaths::fromSettings();
    EXPECT_EQ(paths.bmi, "ar61/ar62/ar88/ar89/ar90/ar92/ar95");
    EXPECT_FALSE(paths.weight.empty());
    EXPECT_NE(paths.weight, paths.height);
    // The abdominal key is missing from the text above and the head key is blank; both end as no
    // path.
    EXPECT_FALSE(paths.abdominal);
    EXPECT_EQ(paths.chest, "c1/c2");
    EXPECT_FALSE(paths.head) << "an empty setting is none";
    EXPECT_EQ(paths.measuredAt, "t1/t2");
    // The loaded settings outlast the test, so they are reset here.
    Env::reset();
}

} // namespace
