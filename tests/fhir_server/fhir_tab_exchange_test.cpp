// The hospital look-up by register number and the FHIR tab against the FHIR test server: the
// patient searched at the other hospital's FHIR address, the fifteen record searches of the own
// record store with their groups and counts, compared with what was seeded.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/base/json_parse.h"
#include "core/emr/emr_provider.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_exchange_holders.h"
#include "core/store/status_tables.h"
#include "support/fhir/exchange_fixture.h"
#include "support/fhir/open_record.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"

using namespace his;
using his::test::FhirParams;
using his::test::StubReply;

namespace fhir_tab_exchange_test {

class FhirTabExchangeTest : public test::ExchangeFixture {
protected:
    // The open record of a patient with the given national id.
    std::unique_ptr<EmrProvider> record(const std::string& nationalId) {
        auto state = test::openRecordOf(*stub, nationalId);
        EXPECT_TRUE(waitForReplies());
        stub->clearRequests();
        err.clear();  // the record's other loads, which this stub does not serve
        return state;
    }
    // Title → (shown as a table, rows or cards, the card titles).
    struct Shown {
        bool table = false;
        std::size_t count = 0;
        std::multiset<std::string> titles;
    };
    static std::map<std::string, Shown> shownGroups(const EmrFhirTabProvider& tab) {
        std::map<std::string, Shown> out;
        for (const auto& group : tab.groups()) {
            Shown& shown = out[group.title];
            shown.table = group.showAsTable;
            for (const auto& item : group.items) {
                if (item.type == HistoryItemType::table) shown.count += item.tableRows.size();
                else {
                    ++shown.count;
                    shown.titles.insert(item.title);
                }
            }
        }
        return out;
    }
    void expectSeededGroups(const EmrFhirTabProvider& tab) {
        const auto shown = shownGroups(tab);
        for (const auto& [type, table] : EmrFhirTabProvider::resourceTypes()) {
            const auto seeded = seed.records.find(type);
            ASSERT_NE(seeded, seed.records.end()) << type;
            const auto group = shown.find(type);
            ASSERT_NE(group, shown.end()) << "no group " << type;
            EXPECT_EQ(group->second.table, table) << type;
            EXPECT_EQ(group->second.count, seeded->second.size()) << type;
        }
        EXPECT_EQ(shown.size(), EmrFhirTabProvider::resourceTypes().size());
        // Cards are titled by the first "basedOn" display and the status label or the start.
        const std::string booked = statusMap().label("booked").value_or(QString()).toStdString();
        const std::string fulfilled = statusMap().label("fulfilled").value_or(QString()).toStdString();
        EXPECT_EQ(shown.at("appointment").titles, (std::multiset<std::string>{"ECG follow-up (" + fulfilled + ")", " (" + booked + ")"}));
        EXPECT_EQ(shown.at("encounter").titles,
                  (std::multiset<std::string>{"Chest pain referral (2031-04-02T09:00:00+08:00)", "Follow-up (2031-04-20T10:15:00Z)"}));
    }

    test::RecordingNotifier toasts;
    test::ScriptedDialogPort dialogs;
};

// The server pages its searches, and refuses what is not R4.
TEST_F(FhirTabExchangeTest, TheServerPagesAndRefuses) {
    const auto conditions = fhir->search("Condition", {{"patient", test::referenceOf(seed.patient)}});
    EXPECT_EQ(conditions.resources.size(), 7u);
    EXPECT_EQ(conditions.pages, 2);
    EXPECT_EQ(conditions.total, 7);
    const auto page = fhir->get("Condition?" + test::fhirQueryText({{"patient", test::referenceOf(seed.patient)}}));
    const Json bundle = page.json();
    ASSERT_EQ(bundle["link"].size(), 2u);
    EXPECT_EQ(bundle["link"][1]["relation"], "next");
    EXPECT_EQ(bundle["entry"].size(), 5u);
    EXPECT_EQ(bundle["entry"][0]["search"]["mode"], "match");

    Json invalid = parseJsonOrThrow(R"({"resourceType":"Patient","nationalityId":"УБ00000000"})");
    try {
        fhir->create(invalid);
        ADD_FAILURE() << "an invalid patient was stored";
    } catch (const test::FhirRefused& e) {
        EXPECT_EQ(e.status, 400);
        EXPECT_NE(std::string(e.what()).find("nationalityId"), std::string::npos) << e.what();
    }
}

// The choice dialog asks each hospital's FHIR address for the register number: the other
// hospital's server finds the seeded patient by its national identifier; a hospital whose
// address answers no search has no patient to offer.
TEST_F(FhirTabExchangeTest, TheHospitalLookUpByRegisterNumber) {
    test::StubServer silent;
    Json list = Json::array();
    list.push_back(otherHospital().toJson());
    FhirHospital elsewhere = otherHospital();
    elsewhere.id = "h-silent";
    elsewhere.fhirLink = silent.baseUrl().toStdString() + "/fhir";
    list.push_back(elsewhere.toJson());
    stub->on("GET", "/report/hospital", StubReply::json(list.dump()));

    FhirChooseHospitalProvider choice(seed.nationalId);
    QCoro::waitFor(choice.getHospitals());
    EXPECT_FALSE(choice.loading());
    ASSERT_EQ(choice.hospitals().size(), 2u);
    const auto found = choice.patientIdsByHospital();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at(*otherHospital().id), seed.patient["id"]);

    const auto asked = other.requestsTo("GET", "/fhir/Patient/_search");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params.find("identifier")->second, seed.nationalId);
    EXPECT_EQ(asked[0].params.find("identifier-system")->second, test::kExchangeNationalIdSystem);
    EXPECT_FALSE(asked[0].hasHeader("authorization"));
}

// From the batch list: the stored patient and the fifteen searches, every group with its count.
TEST_F(FhirTabExchangeTest, TheFifteenSearchesShowWhatWasSeeded) {
    EmrFhirTabProvider tab(seed.patient["id"].get<std::string>(), otherHospital());
    QCoro::waitFor(tab.search());
    ASSERT_FALSE(tab.loading());
    ASSERT_TRUE(tab.patient());
    EXPECT_EQ(tab.patient()->id, seed.patient["id"]);
    EXPECT_EQ(tab.patient()->nationalityId, seed.nationalId);
    EXPECT_EQ(tab.patient()->getAddress(), "Peace Avenue 12, Apartment 5, Ulaanbaatar");
    expectSeededGroups(tab);
    EXPECT_TRUE(toasts.entries.empty()) << toasts.entries.front().description.toStdString();
    EXPECT_TRUE(err.empty()) << err.front();
}

// From the record: the patient looked up at the other hospital's record store by the record
// patient's register number, then the same searches.
TEST_F(FhirTabExchangeTest, TheRecordsPatientIsFoundByRegisterNumber) {
    auto owner = record(seed.nationalId);
    EmrFhirTabProvider tab(std::nullopt, otherHospital());
    tab.setRecord(owner.get());
    QCoro::waitFor(tab.search());
    ASSERT_TRUE(tab.patientId());
    EXPECT_EQ(*tab.patientId(), seed.patient["id"]);
    ASSERT_TRUE(tab.patient());
    // The patient's own name and telephone, never the next of kin's (Сараа, 88001122).
    EXPECT_EQ(tab.patient()->getFirstName(), "Болд");
    EXPECT_EQ(tab.patient()->getLastName(), "Дорж");
    EXPECT_EQ(tab.patient()->getPhoneNumber(), "99001122");
    ASSERT_EQ(tab.patient()->contact.size(), 1u);
    ASSERT_TRUE(tab.patient()->contact[0].name);
    EXPECT_EQ(tab.patient()->contact[0].name->given, std::vector<std::string>{"Сараа"});  // still a contact
    expectSeededGroups(tab);
    EXPECT_TRUE(err.empty()) << err.front();
}

} // namespace fhir_tab_exchange_test
