// The physiotherapy details screen's sample plan: its practitioner and services read from the
// sample records, its ten days counted from the opening moment, and the header blocks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/day_service/physio_therapy_details_provider.h"

using his::DateTime;
using his::PhysioTherapyPatientDetailsProvider;

namespace {
namespace physio_details_test {

// Checks a provider that builds its whole sample plan from the moment passed to its constructor,
// so no clock has to be fixed. The plan feeds two views: the titles of the day cards, and the
// label and value blocks of the header. The helper here reduces blocks to their labels, so a test
// can compare the order of a header in one step and then the values by position.
std::vector<std::string> labelsOf(const std::vector<his::PhysioDetailsBlock>& blocks) {
    std::vector<std::string> labels;
    for (const auto& block : blocks) labels.emplace_back(block.label);
    return labels;
}

} // namespace physio_details_test
} // namespace

TEST(PhysioTherapyDetailsTest, TheSamplePlanIsTenDaysOfRehabilitationWithTheTwoSampleServices) {
    const DateTime now = DateTime::local(2026, 12, 21, 7, 45, 12);
    const PhysioTherapyPatientDetailsProvider provider(now);
    const his::PhysioTherapyModelDemoModel& plan = provider.plan();
    // The sample has no patient, which is why the patient's blocks in the header test are mostly
    // empty.
    EXPECT_FALSE(plan.patient.has_value());
    EXPECT_EQ(plan.wardType, "Rehabilitation");
    EXPECT_EQ(plan.startDate, now);
    // 864,000 seconds are ten days of 86,400, which matches the length on the next line. The end
    // keeps the clock time of the start, down to the second.
    EXPECT_EQ(plan.endDate, now.addSeconds(864'000));
    EXPECT_EQ(plan.length, 10);

    ASSERT_TRUE(plan.practitioner.has_value());
    // The practitioner and the role below both have the id "0", each in its own list of records.
    EXPECT_EQ(plan.practitioner->id, "0");
    EXPECT_FALSE(plan.practitioner->retired);
    EXPECT_TRUE(plan.practitioner->specialities.empty());
    ASSERT_EQ(plan.practitioner->practitionerRole.size(), 1u);
    EXPECT_EQ(plan.practitioner->practitionerRole[0].id, "0");
    EXPECT_EQ(plan.practitioner->practitionerRole[0].role, "Physiotherapist");

    struct Expected {
        const char* id;
        const char* name;
        std::int64_t minutes;
        std::int64_t days;
    };
    // The minutes are a property of the service, while the days belong to the plan's entry for it.
    // The same service could therefore be planned for another number of days without changing its
    // record.
    const Expected expected[] = {{"35", "Asthma Management", 30, 3}, {"38", "Pulmonary Rehabilitation", 60, 10}};
    ASSERT_EQ(plan.services.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        const his::Service& service = plan.services[i].service;
        EXPECT_EQ(service.id, expected[i].id);
        EXPECT_EQ(service.name, expected[i].name);
        EXPECT_EQ(service.durationMin, expected[i].minutes);
        EXPECT_EQ(service.organizationId, "8");
        EXPECT_EQ(service.serviceTypeId, "11");
        // Asserted because the next line reads through the optional. The type's name has to be
        // resolved from its record, not just kept as the id "11".
        ASSERT_TRUE(service.serviceType.has_value());
        EXPECT_EQ(service.serviceType->name, "Physiotherapy");
        EXPECT_EQ(plan.services[i].dayCount, expected[i].days);
    }
}

TEST(PhysioTherapyDetailsTest, DayCardsCountFromTheOpeningMomentAcrossMonthAndYear) {
    // Opened on 25 December: day 10 falls in the next year at the same clock time.
    const PhysioTherapyPatientDetailsProvider provider(DateTime::local(2026, 12, 25, 23, 5, 40));
    ASSERT_EQ(provider.dayCount(), 10);
    // The index starts at 0 and the title at 1. The seconds of the opening moment, 40 here, are
    // not shown.
    EXPECT_EQ(provider.dayTitle(0), QStringLiteral("Day 1 (2026/12/25 23:05)"));
    EXPECT_EQ(provider.dayTitle(6), QStringLiteral("Day 7 (2026/12/31 23:05)"));
    // The date is the start plus the index: 25 December plus 6 is the 31st, and plus 7 is 1
    // January of the next year.
    EXPECT_EQ(provider.dayTitle(7), QStringLiteral("Day 8 (2027/01/01 23:05)"));
    EXPECT_EQ(provider.dayTitle(9), QStringLiteral("Day 10 (2027/01/03 23:05)"));
    // Each opening takes its own moment.
    const PhysioTherapyPatientDetailsProvider later(DateTime::local(2027, 2, 27, 9, 0));
    EXPECT_EQ(later.dayTitle(1), QStringLiteral("Day 2 (2027/02/28 09:00)"));
    // 2027 is not a leap year, so the day after 28 February is 1 March.
    EXPECT_EQ(later.dayTitle(2), QStringLiteral("Day 3 (2027/03/01 09:00)"));
}

TEST(PhysioTherapyDetailsTest, TheHeaderBlocksAreEmptyWithoutAPatientAndShowThePlan) {
    const PhysioTherapyPatientDetailsProvider provider(DateTime::local(2026, 12, 25, 23, 5));
    const auto patient = provider.patientBlocks();
    EXPECT_EQ(physio_details_test::labelsOf(patient),
              (std::vector<std::string>{"Gender:", "Age:", "Health record No.:", "Ward type:", "Diagnosis:"}));
    // Values that need a patient become empty text; their labels stay, so the positions used here
    // do not shift.
    EXPECT_EQ(patient[0].value, QString());
    EXPECT_EQ(patient[1].value, QString());
    EXPECT_EQ(patient[2].value, QString());
    // The ward type comes from the plan and is filled even without a patient.
    EXPECT_EQ(patient[3].value, QStringLiteral("Rehabilitation"));
    EXPECT_EQ(patient[4].value, QString());

    const auto plan = provider.planBlocks();
    EXPECT_EQ(physio_details_test::labelsOf(plan), (std::vector<std::string>{"Start Date:", "End Date:",
                                                                             "Length of Duration:",
                                                                             "Episode of care status:"}));
    EXPECT_EQ(plan[0].value, QStringLiteral("2026-12-25"));
    // 25 December plus ten days is 4 January, one day after the last card, which is dated 3
    // January because the first card is the opening day itself.
    EXPECT_EQ(plan[1].value, QStringLiteral("2027-01-04"));
    // The length is given as a plain number in text form, without a unit.
    EXPECT_EQ(plan[2].value, QStringLiteral("10"));
    EXPECT_EQ(plan[3].value, QStringLiteral("Active"));
}
