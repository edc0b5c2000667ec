// Donation camps kept in the screen's list, the requisition form's defaults and save, and the
// resource allocation layout's empty grid.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/blood_bank/blood_camp.h"
#include "core/blood_bank/resource_allocation.h"
#include "support/wait_for.h"

using namespace his;

namespace blood_camp_test {

using P = BloodCampDetailsProvider;

// The text must be one parseFormDateTime can read, such as "2026-03-02 09:30", since the result is
// dereferenced directly.
DateTime at(const char* text) { return *parseFormDateTime(QString::fromLatin1(text)); }

// Leaves the other fields at their defaults, so two camps made with the same name hold equal
// values and only their keys tell them apart.
BloodCamp namedCamp(const char* name) {
    BloodCamp c;
    c.name = name;
    return c;
}

// Column 2 is Camp_name, after the number and the date. Moving columns in gridMeta() means
// changing this index.
std::vector<std::string> shownNames(AppTableProvider& table) {
    std::vector<std::string> names;
    for (const TableRow& row : table.rows()) names.push_back(cellText(table.meta().columns[2].column.valueOf(row)));
    return names;
}

TEST(BloodCamp, WritesItsTwelveKeysInOrderWithDatesAsText) {
    BloodCamp c;
    c.name = "Spring drive";
    c.campStartDate = at("2026-03-02 09:30");
    c.expectedDonors = 25;
    c.status = "APPROVED";
    const Json map = c.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : map.items()) keys.push_back(k);
    // The vectors compare element by element, so a key in the wrong place fails just like a
    // missing one.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "campProposedStartDate", "campProposedEndDate", "campStartDate",
                                              "campEndDate", "type", "venue", "expectedDonors", "status", "remarks",
                                              "note", "inCharge"}));
    // Checked first because get<std::string>() below throws when the value is not a string.
    ASSERT_TRUE(map["campStartDate"].is_string());
    EXPECT_EQ(map["campStartDate"], writeDateTime(c.campStartDate));
    // Sixteen characters cover the date, the T and the minutes (10 + 1 + 5); whatever follows is
    // left to the full comparison above.
    EXPECT_EQ(map["campStartDate"].get<std::string>().substr(0, 16), "2026-03-02T09:30");
    EXPECT_EQ(map["expectedDonors"], 25);
    EXPECT_TRUE(map["venue"].is_null());
}

TEST(CampsProvider, AddsReplacesAndDeletesByKeyAndTheGridFollows) {
    CampsProvider camps;
    int notified = 0;
    // Connected without a receiver object, so the lambda runs during the emit and the count is
    // current as soon as addCamp returns.
    QObject::connect(&camps, &CampsProvider::changed, [&] { ++notified; });
    const int a = camps.addCamp(namedCamp("A"));
    const int b = camps.addCamp(namedCamp("B"));
    const int c = camps.addCamp(namedCamp("A"));  // same values as the first
    EXPECT_EQ(notified, 3);

    // Taken before the edits below, yet the table built from it later shows B2: rows are read from
    // the provider when fetched, not copied into the meta here.
    const auto meta = camps.gridMeta();
    EXPECT_EQ(meta->tableKey, "blood_camps");
    EXPECT_EQ(meta->itemCount, 10);
    EXPECT_EQ(meta->rowHeight, 34);
    EXPECT_TRUE(meta->showPagination);
    EXPECT_FALSE(meta->showSummary);
    std::vector<std::string> labels;
    for (const NumberedColumn& col : meta->columns) labels.push_back(col.column.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"№", "Date", "Camp_name", "Organizer", "Incharge", "Expected_donor",
                                                "End_date/time", "Camp_status"}));

    // A replacement keeps its place in the list: the camp under key b is still second afterwards,
    // now named B2.
    EXPECT_TRUE(camps.replaceCamp(b, namedCamp("B2")));
    EXPECT_TRUE(camps.deleteCamp(c)) << "the third camp, not the first with the same values";
    EXPECT_FALSE(camps.deleteCamp(c));
    // No camp was given key 99. An unknown key is refused and not added as a new camp, so the size
    // below is still 2.
    EXPECT_FALSE(camps.replaceCamp(99, namedCamp("X")));
    ASSERT_EQ(camps.camps().size(), 2u);
    EXPECT_EQ(camps.camps()[0].key, a);
    EXPECT_EQ(camps.camps()[1].camp.name, "B2");

    // The table starts its first load by itself, so the test only waits for it to end.
    AppTableProvider table(meta);
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading(); }, 3000));
    EXPECT_EQ(shownNames(table), (std::vector<std::string>{"A", "B2"}));
    (void)camps.addCamp(namedCamp("C"));
    (void)table.fetchData();
    // Waiting for three rows as well as the end of loading rules out the earlier result, which had
    // two.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && table.rows().size() == 3; }, 3000));
    EXPECT_EQ(shownNames(table), (std::vector<std::string>{"A", "B2", "C"}));
}

TEST(BloodCampDetailsProvider, AnUntouchedNewCampSavesWhatTheFormShows) {
    // Fixed before the form is built, because the form takes its opening time and its default
    // dates from the clock.
    const ScopedClock clock(DateTime::local(2026, 5, 4, 8, 15));
    std::vector<BloodCamp> saved;
    P form([&](BloodCamp c) { saved.push_back(std::move(c)); }, DialogType::create);
    EXPECT_EQ(form.openingTime(), QStringLiteral("2026-05-04 08:15"));
    EXPECT_EQ(form.state().value(P::proposedStart), QStringLiteral("2026-05-04 08:15"));
    // The proposed end is six hours after the opening time: 08:15 becomes 14:15.
    EXPECT_EQ(form.state().value(P::proposedEnd), QStringLiteral("2026-05-04 14:15"));
    EXPECT_EQ(form.selected(P::approvalStatus), QStringLiteral("0"));
    // Selections are option positions written as text. "0" is the first option, while "-1" means
    // nothing is chosen and is saved below as no type.
    EXPECT_EQ(form.selected(P::venueType), QStringLiteral("-1"));

    EXPECT_FALSE(form.save()) << "a camp needs its name";
    EXPECT_EQ(form.validate().kind, P::Problem::incomplete);
    EXPECT_TRUE(saved.empty());

    form.onChangeValues({{P::name, QStringLiteral("School drive")}, {P::expectedDonors, QStringLiteral("25")}});
    ASSERT_TRUE(form.save());
    ASSERT_EQ(saved.size(), 1u);
    const BloodCamp& c = saved[0];
    EXPECT_EQ(c.name, "School drive");
    EXPECT_EQ(c.expectedDonors, 25);
    EXPECT_EQ(c.campProposedStartDate, at("2026-05-04 08:15"));
    // The actual dates were not typed either; they start from the same two defaults as the
    // proposed ones.
    EXPECT_EQ(c.campStartDate, at("2026-05-04 08:15"));
    EXPECT_EQ(c.campProposedEndDate, at("2026-05-04 14:15"));
    EXPECT_EQ(c.campEndDate, at("2026-05-04 14:15"));
    EXPECT_EQ(c.status, "APPROVED") << "the first option, as shown";
    EXPECT_FALSE(c.type) << "no venue type chosen";
    EXPECT_FALSE(c.inCharge);
    EXPECT_FALSE(c.venue);
}

TEST(BloodCampDetailsProvider, ReadsTheEnginesReports) {
    // When problem is not none, the loop stops after validate(), and the donors, type and status
    // given in that row are not compared.
    struct Case {
        const char* why;
        FormFieldValues typed;
        std::optional<std::int64_t> donors;
        std::optional<std::string> type;
        std::optional<std::string> status;
        P::Problem::Kind problem;
    };
    // A count left alone and a count emptied both build as 0. The unreadable one has twenty
    // digits, more than a 64-bit integer can hold. Option positions map to texts: venue type "1"
    // is School and approval "2" is REJECTED.
    const Case cases[] = {
        {"choices by position", {{P::venueType, "1"}, {P::approvalStatus, "2"}}, 0, "School", "REJECTED", P::Problem::none},
        {"an emptied count is none", {{P::expectedDonors, ""}}, 0, std::nullopt, "APPROVED", P::Problem::none},
        {"a chosen date-time in the engine's text", {{P::end, "2026-05-05 10:00:00.000"}}, 0, std::nullopt, "APPROVED",
         P::Problem::none},
        {"a count too large to read", {{P::expectedDonors, "99999999999999999999"}}, 0, std::nullopt, "APPROVED",
         P::Problem::unreadable},
        {"an emptied date", {{P::start, ""}}, 0, std::nullopt, "APPROVED", P::Problem::incomplete},
    };
    for (const Case& k : cases) {
        P form({}, DialogType::create);
        // The name is filled in first, so an incomplete result can only come from what the case
        // itself typed.
        form.onChangeValues({{P::name, QStringLiteral("N")}});
        form.onChangeValues(k.typed);
        EXPECT_EQ(form.validate().kind, k.problem) << k.why;
        if (k.problem != P::Problem::none) continue;
        const BloodCamp c = form.build();
        EXPECT_EQ(c.expectedDonors, k.donors) << k.why;
        EXPECT_EQ(c.type, k.type) << k.why;
        EXPECT_EQ(c.status, k.status) << k.why;
        // The clock is not fixed in this test, so default dates vary from run to run and only a
        // typed end is compared. The seconds and milliseconds in the typed text are zero, which
        // makes it equal to 10:00.
        if (k.typed.count(P::end)) {
            EXPECT_EQ(c.campEndDate, at("2026-05-05 10:00")) << k.why;
        }
    }
}

TEST(BloodCampDetailsProvider, AnEditStartsFromTheChosenCamp) {
    BloodCamp camp = namedCamp("Old name");
    // The four dates all differ, so a start swapped with an end, or a proposed date with an actual
    // one, would show.
    camp.campStartDate = at("2026-01-02 09:00");
    camp.campEndDate = at("2026-01-02 15:00");
    camp.campProposedStartDate = at("2026-01-01 09:00");
    camp.campProposedEndDate = at("2026-01-01 15:00");
    camp.type = "Community";
    camp.status = "PENDING";
    camp.expectedDonors = 40;
    camp.note = "Bring chairs";
    std::optional<BloodCamp> saved;
    P form([&](BloodCamp c) { saved = std::move(c); }, DialogType::edit, camp);
    EXPECT_EQ(form.state().value(P::start), QStringLiteral("2026-01-02 09:00"));
    EXPECT_EQ(form.state().value(P::expectedDonors), QStringLiteral("40"));
    // The texts are turned back into positions: Community is the third venue type and PENDING the
    // second status.
    EXPECT_EQ(form.selected(P::venueType), QStringLiteral("2"));
    EXPECT_EQ(form.selected(P::approvalStatus), QStringLiteral("1"));
    // Only the name is reported; the remaining fields must come through the save as the camp had
    // them.
    form.onChangeValues({{P::name, QStringLiteral("New name")}});
    ASSERT_TRUE(form.save());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "New name");
    EXPECT_EQ(saved->campStartDate, camp.campStartDate);
    EXPECT_EQ(saved->campProposedEndDate, camp.campProposedEndDate);
    EXPECT_EQ(saved->type, "Community");
    EXPECT_EQ(saved->status, "PENDING");
    EXPECT_EQ(saved->expectedDonors, 40);
    EXPECT_EQ(saved->note, "Bring chairs");

    // The dialog type decides, not the presence of a camp: the same camp filled the edit form
    // above.
    P created({}, DialogType::create, camp);
    EXPECT_TRUE(created.state().value(P::name).isEmpty()) << "a new camp starts empty whatever it is given";
}

TEST(ResourceAllocation, TheGridHasTenColumnsWithEmptyKeysAndNoRow) {
    ResourceAllocationProvider holder;
    // The three actions are default-made, as only their number is checked, on the last column.
    const auto meta = holder.gridMeta(std::vector<AppTableCellActionMeta>(3));
    EXPECT_EQ(meta->tableKey, "blood_camp_list");
    EXPECT_TRUE(meta->showSearch);
    EXPECT_TRUE(meta->showPagination);
    std::vector<std::string> labels;
    for (const NumberedColumn& c : meta->columns) {
        EXPECT_EQ(c.column.key, "") << c.column.label;
        labels.push_back(c.column.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"№", "Date", "Camp_name", "Organizer", "Incharge", "Expected_donor",
                                                "End_date/time", "Employee", "Allocation_status", "Action"}));
    // The actions are optional on a column, so their presence is checked before they are counted.
    ASSERT_TRUE(meta->columns.back().column.actions);
    EXPECT_EQ(meta->columns.back().column.actions->size(), 3u);
    AppTableProvider table(meta);
    // Rows would also be empty before loading ended, so the check below means something only after
    // this wait.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading(); }, 3000));
    EXPECT_TRUE(table.rows().empty());
}

} // namespace blood_camp_test
