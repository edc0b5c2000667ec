// The Latin lines of the printed prescription and the copies a prescription is cut into.
#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/translator.h"
#include "support/time_zone.h"

using namespace his;
using namespace his::PrescriptionPrint;

namespace {
namespace HIS_LOCAL {

// Builds prescription lines and whole prescriptions from JSON and compares the text the print
// functions make of them, character by character. The helper here makes a line for one drug with a
// chosen type, component count, own Latin text and quantity, and the table test feeds it to the
// three Latin-line functions. Later tests parse their own JSON, because they need fields to be
// absent, which the helper always fills. They cover the use text, the cells of the order table and
// the cutting of a prescription into copies.
PrescriptionDetails line(const std::string& type, int components, const std::string& rp, const char* quantity) {
    Json drug = Json{{"name", "Амоксиклав"}, {"latin_name", "Amoxicillinum"}};
    // The type name is the second element of a pair. An empty type leaves the key out altogether,
    // which is how the "no type" row reaches the untyped case.
    if (!type.empty()) drug["drug_type_id"] = Json::array({3, type});
    drug["drug_active_components"] = Json::array();
    // The elements are bare integers, so the array's length is what tells the rows apart: 2 gives
    // [0, 1].
    for (int i = 0; i < components; ++i) drug["drug_active_components"].push_back(i);
    if (!rp.empty()) drug["rp"] = rp;
    Json l = Json{{"drug", drug}, {"dose", "250mg"}};
    // The quantity is parsed from text so that a row can choose its JSON form: "20" is an integer,
    // "20.0" a floating number and "null" a null. The first two must print alike, as N 20.
    l["quantity"] = parseJsonOrThrow(quantity);
    return PrescriptionDetails::fromJson(l);
}

} // namespace HIS_LOCAL
} // namespace

TEST(PrescriptionPrintLines, RpDtdnAndSignaFollowTheDrugTypeAndComponents) {
    const struct {
        const char* name;
        std::string type;
        int components;
        std::string rp;
        const char* quantity;
        // Blanks are part of the expected text: the tab and amp endings close with a blank and the
        // cap ending does not. A drug's own rp replaces the built name and gets the quantity
        // appended. Its form word then decides the signa, so "Sol. Amoxi" gives "S :" even for a
        // two-component tablet, while the D.t.d. line still follows the type and component count.
        std::string wantRp, wantDtdn, wantSigna;
    } cases[] = {
        {"tablet without components", "шахмал", 0, "", "20.0", "Amoxicillinum 250mg", "D.t.d.N 20 in tab ", "S :"},
        {"tablet with one component", "шахмал", 1, "", "20", "Amoxicillinum 250mg", "", "S :"},
        {"tablet with two components", "шахмал", 2, "", "10.0", "Tab. <<Амоксиклав>> N10", "", "DS: "},
        {"capitalised type name", "Шахмал", 2, "", "10", "Tab. <<Амоксиклав>> N10", "", "DS: "},
        {"ampoule", "ампул", 0, "", "5", "Sol. Amoxicillinum 250mg", "D.t.d.N 5 in amp ", "S :"},
        {"ampoule with two", "ампул", 2, "", "5", "Sol. Amoxicillinum 250mg", "D.t.d.N 5 in amp ", "S :"},
        {"injection solution", "тарилгын уусмал", 1, "", "3", "Sol. Amoxicillinum 250mg", "D.t.d.N 3 in amp ", "S :"},
        {"spray", "цацлага", 0, "", "1", "Sol. Amoxicillinum 250mg", "", "S :"},
        {"drops", "дусаалга", 2, "", "1", "Sol. Amoxicillinum 250mg", "", "S :"},
        {"injection powder", "тарилгын нунтаг", 0, "", "10.05", "Amoxicillinum 250mg", "D.t.d.N 10.05", "S :"},
        {"capsule with one", "капсул", 1, "", "2.5", "Amoxicillinum 250mg", "D.t.d.N 2.5 in cap", "S :"},
        {"capsule with two", "капсул", 2, "", "30.0", "Caps. <<Амоксиклав>> N30", "D.t.d.N 30 in cap", "S :"},
        {"ointment with two", "тосон түрхлэг", 2, "", "1", "Ung. <<Амоксиклав>> N1", "", "DS: "},
        {"cream with two", "түрхлэг", 2, "", "1", "Crem. <<Амоксиклав>> N1", "", "DS: "},
        {"cream with one", "түрхлэг", 1, "", "1", "Amoxicillinum 250mg", "", "S :"},
        {"suppository with two", "лаа", 2, "", "6", "Supp. <<Амоксиклав>> N6", "", "DS: "},
        {"suppository with one", "лаа", 1, "", "6", "Amoxicillinum 250mg", "", "S :"},
        {"syrup with two", "сироп", 2, "", "1", "Sirupi Amoxicillinum 250mg", "", "DS: "},
        {"syrup with one", "сироп", 1, "", "1", "Amoxicillinum 250mg", "", "S :"},
        {"suspension with two", "хөвмөл", 2, "", "1", "Susp. Amoxicillinum 250mg", "", "DS: "},
        {"no type", "", 2, "", "1", "Amoxicillinum 250mg", "", "S :"},
        {"own rp with a form word", "ампул", 0, "Susp. Amoxi", "3", "Susp. Amoxi 3", "D.t.d.N 3 in amp ", "DS: "},
        {"own rp without one", "шахмал", 2, "Sol. Amoxi", "3", "Sol. Amoxi 3", "", "S :"},
        {"own rp, fractional quantity", "", 0, "Tab. Amoxi", "1.25", "Tab. Amoxi 1.25", "", "DS: "},
        {"no quantity", "шахмал", 0, "", "null", "Amoxicillinum 250mg", "D.t.d.N  in tab ", "S :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrescriptionDetails l = HIS_LOCAL::line(c.type, c.components, c.rp, c.quantity);
        EXPECT_EQ(getPrescriptionRp(l), c.wantRp);
        EXPECT_EQ(getPrescriptionDtdn(l), c.wantDtdn);
        EXPECT_EQ(getSigna(l), c.wantSigna);
    }
    // A line with no drug at all still prints its dose after the separating blank. The quantity of
    // 2 shows up nowhere, since no form calls for a count.
    const auto bare = PrescriptionDetails::fromJson(Json{{"dose", "250mg"}, {"quantity", 2}});
    EXPECT_EQ(getPrescriptionRp(bare), " 250mg");  // no drug
    EXPECT_EQ(getPrescriptionDtdn(bare), "");
    EXPECT_EQ(getSigna(bare), "S :");
    EXPECT_EQ(getPrescriptionRp(PrescriptionDetails::fromJson(Json::object())), " ");  // no dose either
}

TEST(PrescriptionPrintLines, UseLineKeepsItsBlanksWhenPartsAreMissing) {
    // The duration is a number here and a string in the route test below; both forms must print as
    // 5.
    Json l = Json{{"frequency", "TID"}, {"duration", 5}, {"routeOfAdministration", "Oral"}};
    const std::string text = toPrescriptionLine(PrescriptionDetails::fromJson(l));
    // The special instruction comes last, so leaving it out makes the text end in the blank that
    // would have preceded it.
    EXPECT_EQ(text.back(), ' ');
    EXPECT_NE(text.find("5 day"), std::string::npos) << text;
    // Frequency and duration are both empty here, and the blank after each of them remains, giving
    // two blanks at the start.
    EXPECT_EQ(toPrescriptionLine(PrescriptionDetails::fromJson(Json::object())).substr(0, 2), "  ");
}

// A line without a route leaves the route's place empty, in the use text (its blanks stay) and
// in the order table's route cell.
TEST(PrescriptionPrintLines, AMissingRouteIsLeftOut) {
    // The expected text goes through the same translator as the code, so the test does not depend
    // on the wording of a translation. Frequency TID stands for the Three_times_a_day key.
    const std::string start = translate("Three_times_a_day").toStdString() + " 5 " + translate("Day").toLower().toStdString();
    const std::string oral = translate("Drug_Oral").toStdString();
    const std::string oralLower = translate("Drug_Oral").toLower().toStdString();
    const struct {
        const char* name;
        // An unset optional leaves the key out of the JSON, while an empty Json writes an explicit
        // null. Both must behave like an empty string.
        std::optional<Json> route;
        std::string wantUse, wantCell;
    } cases[] = {
        {"route", Json("Oral"), start + " " + oralLower + " After meals", oral},
        {"no route", std::nullopt, start + "  After meals", ""},
        {"null route", Json(), start + "  After meals", ""},
        {"empty route", Json(""), start + "  After meals", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json l = Json{{"frequency", "TID"}, {"duration", "5"}, {"specialInstruction", "After meals"}};
        if (c.route) l["routeOfAdministration"] = *c.route;
        const auto line = PrescriptionDetails::fromJson(l);
        // With a route, single blanks surround its lower-case name. Without one, both blanks stay,
        // so two stand between the day word and "After meals".
        EXPECT_EQ(toPrescriptionLine(line), c.wantUse);
        const auto cells = toStringLineList(line);
        // The size check is fatal because the next line indexes the fifth cell.
        ASSERT_EQ(cells.size(), 6u);
        // The cell shows the route's translation in its own case, whereas the use text lowers it.
        EXPECT_EQ(cells[4].text, c.wantCell);
    }
}

// A copy holds up to three lines for an ordinary or missing type, two for PSYCHOTROPIC and one for
// NARCOTICS. Seven ordinary lines are cut into 3, 3 and 1, and a prescription without lines gives
// no copies.
TEST(PrescriptionPrintLines, CopiesHoldNoMoreLinesThanTheirFormAllows) {
    const struct {
        const char* type;
        int lines;
        std::vector<std::size_t> copies;
    } cases[] = {
        {"PRESCRIPTION", 7, {3, 3, 1}}, {"PRESCRIPTION", 3, {3}},   {"PRESCRIPTION", 0, {}},
        {"NARCOTICS", 2, {1, 1}},       {"PSYCHOTROPIC", 5, {2, 2, 1}}, {nullptr, 4, {3, 1}},
    };
    for (const auto& c : cases) {
        // The admission and the creator are filled in so that finding them gone from the copies
        // means the cutting removed them.
        Json p = Json{{"id", "rx"}, {"admissionId", "a1"}, {"creatorUser", Json{{"fullName", "x"}}}, {"visitId", "v1"}};
        if (c.type) p["prescriptionType"] = c.type;
        p["details"] = Json::array();
        for (int i = 0; i < c.lines; ++i) p["details"].push_back(Json{{"id", std::to_string(i)}});
        const auto copies = getSliced(Prescription::fromJson(p));
        ASSERT_EQ(copies.size(), c.copies.size());
        // Counts the lines already seen, which is also the id expected first in the next copy. For
        // seven ordinary lines it runs 0, 3, 6, so a lost, repeated or reordered line shows up.
        std::size_t next = 0;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            ASSERT_EQ(copies[i].details->size(), c.copies[i]);
            EXPECT_EQ((*copies[i].details)[0].id, std::to_string(next));
            next += c.copies[i];
            EXPECT_FALSE(copies[i].admissionId);
            EXPECT_FALSE(copies[i].creatorUser);
            // The key itself must be missing from the written JSON, not present with a null.
            EXPECT_FALSE(copies[i].toJson().contains("creatorUser"));
            EXPECT_EQ(visitId(copies[i]), "v1");
        }
    }
}

TEST(PrescriptionPrintLines, TheOrderTableCellsReadTheTypedFields) {
    const auto rx = Prescription::fromJson(Json{{"prescriptionType", "NARCOTICS"},
                                                {"details", Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}})}});
    // Missing data does not remove a cell: the header keeps four, so the columns stay aligned.
    const auto header = toStringLineList(rx);
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0].text, "");  // no creation date
    EXPECT_EQ(header[1].text, " ");  // no practitioner
    EXPECT_EQ(header[2].text, " " + translate("Prescription_narcotics").toStdString());
    EXPECT_EQ(header[3].text, " (2 items)");
    for (const auto& cell : header) EXPECT_EQ(cell.flex, 1);
    {
        // The day printed depends on the local zone: 04:00 UTC is noon on 5 January in Ulaanbaatar
        // but still 4 January in zones more than four hours behind UTC. The block limits the zone
        // to these checks.
        his::test::ScopedTimeZone tz("Asia/Ulaanbaatar");
        const auto dated = Prescription::fromJson(Json{{"dateCreated", "2024-01-05T04:00:00.000Z"}, {"prescriptionType", "X"}});
        const auto cells = toStringLineList(dated);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[0].text, "Jan 05 2024");
        EXPECT_EQ(cells[2].text, " ");  // a type the table lacks
        EXPECT_EQ(cells[3].text, " (0 items)");
        // The one-line form joins the same cells with the #SPACE# marker. The blanks around the
        // markers belong to the cells, as the empty practitioner and the unknown type are each a
        // single blank.
        EXPECT_EQ(toStringLine(dated), "Jan 05 2024#SPACE# #SPACE# #SPACE# (0 items)");
    }

    // Both names are given, so the first cell shows that the English one is preferred over the
    // plain name.
    const auto line = PrescriptionDetails::fromJson(
        Json{{"drug", Json{{"name", "N"}, {"name_en", "Amoxicillin"}}}, {"dose", "250mg"}, {"specialInstruction", "x"}});
    const auto cells = toStringLineList(line);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].text, "Amoxicillin");
    EXPECT_EQ(cells[1].text, "250mg (" + translate("Dose").toLower().toStdString() + ")");
    // The unit is printed even with no number before it, which leaves the leading blank.
    EXPECT_EQ(cells[3].text, " " + translate("Day").toLower().toStdString());  // no duration
    EXPECT_EQ(cells[5].text, "x");
    // An empty line still yields the dose cell: the label in brackets, with nothing in front of
    // it.
    EXPECT_EQ(toStringLineList(PrescriptionDetails::fromJson(Json::object()))[1].text.substr(0, 2), " (");
}
