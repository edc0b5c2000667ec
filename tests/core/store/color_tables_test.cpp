/*
 * Looks up colours by status code and checks the tables' codes, sizes and order, with the suite
 * run once per language. A lookup either takes the code as it stands or folds its case first, and
 * which one works depends on how the table spells its codes. A code that is not listed gives no
 * colour, so a caller must be ready for an empty result. Triage points use integer keys, and
 * prescription groups use a position in a list that starts over at its end.
 */
#include <gtest/gtest.h>

#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "support/shipped_translations.h"

namespace his {
namespace {

using test::ShippedLanguageTest;
using namespace material;

class ColorTables : public ShippedLanguageTest {};
// TEST_P bodies run only for the parameters of an instantiation, which this macro provides.
HIS_IN_EN_AND_MN(ColorTables);

// Chooses the lookup for a row: the text as it is, or folded to lower or upper case first.
enum class ColorFold { exact, lowered, uppered };

TEST_P(ColorTables, ColourByCode) {
    struct Case {
        const ColorTable& table;
        const char* value;
        ColorFold fold;
        std::optional<Argb> color;
    };
    // Several rows come in pairs that differ only in the fold. IN_PROGRESS is found once lowered
    // but not as it stands, because the encounter table holds lower-case codes; the episode table
    // holds upper-case ones, so on_hold needs the upper fold. The Cyrillic rows show that folding
    // is not limited to ASCII.
    const Case cases[] = {
        {encounterStatusColor(), "IN_PROGRESS", ColorFold::lowered, kAmber},
        {encounterStatusColor(), "IN_PROGRESS", ColorFold::exact, std::nullopt},
        {episodeStatusColor(), "PLANNED", ColorFold::exact, 0xFFFFF9C4u},
        {episodeStatusColor(), "planned", ColorFold::exact, std::nullopt},
        {episodeStatusColor(), "on_hold", ColorFold::uppered, 0xFF42A5F5u},
        {nutritionPlanStatusColor(), "Нээлттэй", ColorFold::lowered, 0xFF00A396u},
        {nutritionPlanStatusColor(), "ХААЛТТАЙ", ColorFold::lowered, 0xFFF45252u},
        {nutritionPlanStatusColor(), "Discontinued", ColorFold::lowered, 0xFFDA3831u},
        {nutritionPlanStatusColor(), "Нээлттэй", ColorFold::exact, std::nullopt},
        {labOrderStatusColor(), "Сорьц авсан", ColorFold::lowered, 0xFF2DC0E5u},
        {labOrderStatusColor(), "БАТАЛГААЖУУЛЖ ЭХЭЛСЭН", ColorFold::lowered, 0xFFED7002u},
        {labOrderStatusColor(), "Өөр", ColorFold::lowered, std::nullopt},
        {fhirBatchStatusColor(), "IN_PROGRESS", ColorFold::lowered, kBlue},
        {queueEntryColorMap(), "completed", ColorFold::exact, 0x3D21C7F1u},
        {triageColorNumber(), "V", ColorFold::exact, kWhite},
        {triageColorNumber(), "VI", ColorFold::exact, 0xEA191F33u},
        {triageColorNumber(), "III", ColorFold::exact, 0xFDF7EC01u},
        {triageColorNumber(), "v", ColorFold::exact, std::nullopt},
        {appointmentStatusColor(), "Fulfilled", ColorFold::lowered, 0xFF4DB6ACu},
        {appointmentSlotStatusColor(), "full", ColorFold::exact, 0xFF2B4399u},
        {invoiceStatus(), "to_invoice", ColorFold::exact, 0xFF00A396u},
        {refundMapColorMap(), "PRECESSED", ColorFold::lowered, kBlue},
        {otStatusColor(), "STERILE_FIELD", ColorFold::lowered, kYellow},
        {bloodDonationStatusColor(), "donated", ColorFold::exact, 0xFF15757Fu},
        {bloodStockStatusColor(), "cross_matching", ColorFold::exact, 0xFF4262D5u},
        {serviceBaseTypeColor(), "unknown", ColorFold::lowered, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        // The folding helpers take a QString, which can change the case of Cyrillic letters; the
        // exact lookup compares the text unfolded.
        const auto found = c.fold == ColorFold::lowered   ? colorOfLowered(c.table, value)
                           : c.fold == ColorFold::uppered ? colorOfUppered(c.table, value)
                                                     : c.table.find(c.value);
        EXPECT_EQ(found, c.color) << c.value;
    }
}

// A status cell shows the label from the status table and the colour from a colour table.
TEST_P(ColorTables, StatusLabelAndColourOfOneCode) {
    // One code serves both tables although they spell it differently: the label is asked for in
    // upper case, the colour through the lowering lookup.
    const QString value = QStringLiteral("IN_PROGRESS");
    EXPECT_EQ(statusMap().label(value.toUpper().toStdString()), tr("In_progress"));
    EXPECT_EQ(colorOfLowered(encounterStatusColor(), value), kAmber);
    EXPECT_EQ(statusMap().label("CANCELLED"), tr("Cancelled"));
    EXPECT_EQ(colorOfLowered(ipdStatusColor(), QStringLiteral("CANCELLED")), kRed);
}

TEST_P(ColorTables, RowsInOrder) {
    const auto codes = [](const ColorTable& table) {
        std::vector<std::string> out;
        for (const auto& row : table.rows()) out.push_back(row.first);
        return out;
    };
    EXPECT_EQ(codes(auditActionColor()), (std::vector<std::string>{"add", "mod", "del"}));
    EXPECT_EQ(codes(episodeStatusColor()).front(), "PLANNED");
    // The sizes are pinned, so a row added or dropped has to be changed here as well.
    EXPECT_EQ(appointmentStatusColor().size(), 13u);
    EXPECT_EQ(serviceRequestStatusColor().size(), 13u);
    EXPECT_EQ(labOrderStatusColor().size(), 8u);
    // Donations and donors must list the same codes in the same order; their colours are not
    // compared.
    EXPECT_EQ(codes(bloodDonationStatusColor()), codes(bloodDonorStatusColor()));
    EXPECT_EQ(codes(nutritionPlanStatusColor()).front(), "нээлттэй");
    EXPECT_EQ(triagePointColor().size(), 6u);
    EXPECT_EQ(triagePointColor().find(1), 0xFFDA3831u);
    EXPECT_EQ(triagePointColor().find(3), 0xFDF7EC01u);
    EXPECT_FALSE(triagePointColor().find(7));
}

TEST_P(ColorTables, PrescriptionGroupsStartOverPastTheList) {
    // The cases below rest on a list of 15, so a different length stops the test first.
    ASSERT_EQ(prescriptionGroupColors().size(), 15u);
    const std::pair<int, std::optional<Argb>> cases[] = {
        {0, 0xFF163194u}, {5, 0xFFCDDC39u}, {14, 0xFF673AB7u}, {15, 0xFF163194u}, {31, 0xFF2DC0E5u},
        {-1, std::nullopt}};
    // The group is taken modulo 15: 14 is the last colour, 15 is the first again, and 31 leaves 1,
    // the second. A negative group has no colour.
    for (const auto& [group, color] : cases) EXPECT_EQ(prescriptionGroupColor(group), color) << group;
}

} // namespace
} // namespace his
