// The laboratory entry of the service card against the stub: the test definition read and laid
// under the catalogue service, the pathology form's answers, and the urgency by ordering area.
#include <QObject>

#include <gtest/gtest.h>

#include "core/lab/lab_records.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/lookup/service_card_entries.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;
namespace E = ServiceCardEntries;

class ServiceCardEntriesTest : public test::ServerFixture {
protected:
    // Carries a name and a price but no mainType, so whether the test counts as pathology has to
    // come from the definition the stub returns.
    static Service catalogueTest() {
        return Service::fromJson(Json::parse(R"({"id":"l1","name":"Biopsy","baseType":"LABORATORY","price":12000})"));
    }
    // Runs the coroutine to its end and hands back its result. An empty optional means that
    // nothing is to be added to the card.
    std::optional<LcAddedService> entryFor(E::Place place) {
        return QCoro::waitFor(E::laboratoryEntry(catalogueTest(), std::move(place), &opener));
    }

    // Answers a dialog from the results stored under its name and records each opening with its
    // arguments, so no real form is needed.
    test::ScriptedDialogPort dialogs;
    QObject opener;
};

TEST_F(ServiceCardEntriesTest, APathologyTestIsAddedOnlyWhenItsFormIsSaved) {
    // The definition's name differs from the catalogue's "Biopsy", and nameMn exists only here.
    // The merged record therefore shows which side each value came from.
    stub->on("GET", "/laboratory/analyze/l1",
             StubReply::json(R"({"id":"l1","name":"Old name","mainType":"PATOLOGY","nameMn":"Биопси"})"));
    const E::Place place{"p1", std::string("v2"), std::string("OUTPATIENT")};
    // No value means the form closes without a scripted answer. That and an explicit false both
    // leave the test off the card; only true adds it.
    struct Case {
        std::optional<Json> answer;
        bool added;
    } cases[] = {{std::nullopt, false}, {Json(false), false}, {Json(true), true}};
    for (const Case& c : cases) {
        // The port is shared by the three cases, so an opening or an answer left from the previous
        // one would spoil the checks below.
        dialogs.opened.clear();
        dialogs.results.clear();
        if (c.answer) dialogs.results[templates_dialogs::kArchTypeForm.name] = *c.answer;
        const std::optional<LcAddedService> entry = entryFor(place);
        // Stops the test before the first opening is read when the form was not opened exactly
        // once.
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0].name, "ArchTypeWidget");
        EXPECT_EQ(dialogs.opened[0].arguments,
                  Json::parse(R"({"mode":"create","archetypeId":"685a7d5bd590854ab881a070","patientId":"p1",
                                  "visitId":"v2","serviceId":"l1","encounterType":"OUTPATIENT"})"));
        ASSERT_EQ(entry.has_value(), c.added);
        if (!entry) continue;
        // The definition under the catalogue service: its own keys kept, the service's values win.
        const auto* analyze = dynamic_cast<const LabAnalyze*>(entry->service.get());
        // The cast gives null when the entry holds a plain service, so this also proves that the
        // laboratory record was kept as its own type.
        ASSERT_NE(analyze, nullptr);
        EXPECT_EQ(analyze->name, "Biopsy");
        EXPECT_EQ(analyze->nameMn, "Биопси");
        EXPECT_TRUE(E::isPathology(*entry->service));
        EXPECT_EQ(entry->quantity, 1);
    }
    // The definition is read anew for each of the three cases, including the two in which the form
    // was not saved.
    EXPECT_EQ(stub->requestsTo("GET", "/laboratory/analyze/l1").size(), 3u);
}

TEST_F(ServiceCardEntriesTest, AnyOtherTestIsAddedAtOnceAndUrgentOnlyFromTheEmergencyArea) {
    stub->on("GET", "/laboratory/analyze/l1", StubReply::json(R"({"id":"l1","mainType":"GENERAL"})"));
    struct Case {
        // A missing area counts as not urgent, the same as OUTPATIENT.
        std::optional<std::string> area;
        bool urgent;
    } cases[] = {{std::string("EMERGENCY"), true}, {std::string("OUTPATIENT"), false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        const std::optional<LcAddedService> entry = entryFor({"p1", std::nullopt, c.area});
        ASSERT_TRUE(entry.has_value());
        ASSERT_TRUE(entry->additionalBody.has_value());
        // The flag is expected in the body in all three cases, as false rather than left out when
        // the test is not urgent.
        EXPECT_EQ(entry->additionalBody->find("urgent")->json(), Json(c.urgent)) << c.area.value_or("none");
        EXPECT_TRUE(entry->additionalBody->find("scheduledDate")->isDateTime());
        EXPECT_FALSE(E::isPathology(*entry->service));
    }
    // Checked after the loop, so it covers all three areas: a GENERAL test opens no form.
    EXPECT_TRUE(dialogs.opened.empty());
    // A definition that cannot be read: the catalogue service alone.
    stub->on("GET", "/laboratory/analyze/l1", StubReply::json(R"({"message":"gone"})", 404));
    // The 404 does not block the order. The entry still comes back with the catalogue's name, and
    // no form opens, as there is no mainType to ask for one.
    const std::optional<LcAddedService> entry = entryFor({"p1", std::nullopt, std::nullopt});
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->service->name, "Biopsy");
    EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(ServiceCardEntriesTest, TheViewOfTheFormHasNothingToSave) {
    // The place has no area, and the expected arguments have no encounterType key at all instead
    // of a null one. The view mode adds showButtons as false.
    const Json view = E::pathologyFormArguments(DialogType::view, {"p1", std::string("v2"), std::nullopt}, "l1");
    EXPECT_EQ(view, Json::parse(R"({"mode":"view","archetypeId":"685a7d5bd590854ab881a070","patientId":"p1",
                                    "visitId":"v2","serviceId":"l1","showButtons":false})"));
}

} // namespace
} // namespace his
