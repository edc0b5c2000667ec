// The examination and donation lists' holders against the loopback stub: server paging with the
// header search, the donation recorded from an examination and the edit of a donation.
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_donation_provider.h"
#include "core/blood_bank/donor_examine_provider.h"
#include "core/blood_bank/donor_records.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_bank_lists_test {

constexpr const char* kExaminations = "/main/divaveduv/donorExamination/search";
constexpr const char* kDonations = "/main/divaveduv/BloodDonation/search";
constexpr const char* kDonate = "/main/divaveduv/BloodDonation/";
constexpr const char* kDonor = "/main/divaveduv/donor/d7";

// The first argument sets the status of the nested donor, the second that of the examination
// itself. With a null second argument the examination has no status key at all.
BloodDonorExamination examination(const char* status = "EXAMINED", const char* examStatus = nullptr) {
    Json e = Json::parse(R"({"id":"e5","voided":false,"bloodDonorId":"d7","donor":{"id":"d7","patientId":12}})");
    e["donor"]["donorStatus"] = status;
    if (examStatus) e["status"] = examStatus;
    return BloodDonorExamination::fromJson(e);
}

class BloodBankListsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // The totals are larger than the single row sent, so a page count of 3 can only have come
        // from the server's reply and not from counting rows.
        stub->on("POST", kExaminations, StubReply::json(R"({"data":[{"id":"e5","voided":false}],"totalCount":23,"totalPage":3})"));
        stub->on("POST", kDonations, StubReply::json(R"({"data":[{"id":"n1","voided":false,"bloodBags":{"id":"3","voided":false,
            "code":"BAG-3"}}],"totalCount":11,"totalPage":2})"));
        stub->on("POST", kDonate, StubReply::json(R"({"id":"n9","voided":false})"));
        stub->on("PUT", kDonor, StubReply::json(R"({"id":"d7"})"));
    }
    // Gives the bodies in the order in which the requests were recorded, so back() is the latest
    // one and size() tells how many were sent.
    std::vector<Json> sent(const char* method, const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    test::RecordingNotifier notes;
};

TEST_F(BloodBankListsTest, TheExaminationsPageFromTheServerAndTheHeaderSearchGoesThereFromPageZero) {
    DonorExamineProvider holder;
    AppTableProvider table(holder.gridMeta());
    // The request count is part of the condition because a table that has not started loading also
    // reports that it is not loading.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kExaminations).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_examine_list");
    EXPECT_EQ(table.meta().columns.size(), 13u);
    EXPECT_EQ(table.totalPage(), 3);
    table.onChangePage(2);
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kExaminations).size() == 2; }, 5000));
    // Pages count from 0, so page 2 is the last of the three, and the page size is 10.
    EXPECT_EQ(sent("POST", kExaminations).back()["range"], Json::parse(R"({"count":10,"page":2})"));

    table.onChangeFilter("donor/patient/fullName", QStringLiteral("Bold"), "LI");
    // A typed search is not sent at once, so the wait also covers the time it is pending. Without
    // that the body of the page change could be read instead.
    ASSERT_TRUE(test::waitFor([&] { return !table.isSearchPending() && !table.isLoading() &&
                                           sent("POST", kExaminations).size() == 3; }, 5000));
    const Json body = sent("POST", kExaminations).back();
    EXPECT_EQ(body["range"]["page"], 0) << "a new search starts at the first page";
    EXPECT_NE(body["filter"].dump().find("Bold"), std::string::npos) << body.dump();
}

TEST_F(BloodBankListsTest, ADonationIsStoredAsRegisteredThenTheDonorMovesToDonated) {
    DonorExamineProvider holder;
    CreateBodyBloodDonation body;
    // No donation status is set here; the REGISTERED in the sent body is put there by
    // createDonation.
    body.bloodDonorId = "d7";
    body.bagId = 3;
    ASSERT_TRUE(holder.offersDonation(examination()));
    EXPECT_TRUE(QCoro::waitFor(holder.createDonation(body, examination())));
    ASSERT_EQ(sent("POST", kDonate).size(), 1u);
    EXPECT_EQ(sent("POST", kDonate)[0]["donationStatus"], "REGISTERED");
    EXPECT_EQ(sent("POST", kDonate)[0]["bagId"], 3);
    // The donor is updated after the donation has been stored. The request goes to the donor's own
    // id and carries the patient id as text, "12" for the number 12.
    ASSERT_EQ(sent("PUT", kDonor).size(), 1u);
    EXPECT_EQ(sent("PUT", kDonor)[0], Json::parse(R"({"patientId":"12","donorStatus":"DONATED"})"));
    // This is a fresh copy whose donor still says EXAMINED, so the refusal comes from the holder
    // remembering that it stored a donation for this examination.
    EXPECT_FALSE(holder.offersDonation(examination())) << "one donation per examination";
}

TEST_F(BloodBankListsTest, DonationIsOfferedOnlyForAStoredLiveExaminationAndARefusalIsShown) {
    DonorExamineProvider holder;
    // The two statuses are tested apart: first a cancelled examination whose donor is still
    // EXAMINED, then a live examination whose donor has already DONATED.
    EXPECT_FALSE(holder.offersDonation(examination("EXAMINED", "CANCELLED")));
    EXPECT_FALSE(holder.offersDonation(examination("DONATED")));
    BloodDonorExamination unsaved = examination();
    unsaved.id = "";
    EXPECT_FALSE(holder.offersDonation(unsaved));
    BloodDonorExamination noPatient = examination();
    // The donor's update has to send the patient id, so without one the donation is not offered at
    // all.
    noPatient.donor->patientId.reset();
    EXPECT_FALSE(holder.offersDonation(noPatient));

    stub->on("POST", kDonate, StubReply::json(R"({"message":"Bag in use"})", 400));
    // The refused POST ends the sequence: the result is false, the donor's PUT is not sent, and
    // the server's own message is shown.
    EXPECT_FALSE(QCoro::waitFor(holder.createDonation(CreateBodyBloodDonation{}, examination())));
    EXPECT_TRUE(sent("PUT", kDonor).empty()) << "the donor does not move";
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().description, "Bag in use");
    // An examination counts as used only after a successful store, so the user can try again after
    // a refusal.
    EXPECT_TRUE(holder.offersDonation(examination())) << "nothing was stored";
}

TEST_F(BloodBankListsTest, TheDonationsPageFromTheServerAndAnEditKeepsTheRowsStatus) {
    BloodDonationProvider holder;
    AppTableProvider table(holder.gridMeta());
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kDonations).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_donation_list");
    EXPECT_EQ(table.totalCount(), 11);
    ASSERT_EQ(table.rows().size(), 1u);
    // The key is a path into the nested bag record. The lookup gives a pointer that may be null,
    // so it is asserted before it is used.
    const AppTableColumnMeta* barcode = findColumnByKey(table.meta().columns, "bloodBags/code");
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->type, EnumTableColumnType::barcode);
    EXPECT_EQ(barcode->valueOf(table.rows()[0]), "BAG-3");

    // The update goes to the row's own id. The stub refuses it, so one call shows both the body
    // that was sent and how the error is passed on.
    stub->on("PUT", "/main/divaveduv/BloodDonation/n1", StubReply::json(R"({"message":"Locked"})", 409));
    const BloodDonation row = BloodDonation::fromJson(Json::parse(R"({"id":"n1","voided":false,"donationStatus":"DONATED"})"));
    CreateBodyBloodDonation body;
    // The form's body says REGISTERED but the row is DONATED. The row's status is the one sent, so
    // an edit cannot move a donation back.
    body.donationStatus = "REGISTERED";
    EXPECT_FALSE(QCoro::waitFor(holder.updateDonation(row, body)));
    const auto puts = sent("PUT", "/main/divaveduv/BloodDonation/n1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["donationStatus"], "DONATED");
    EXPECT_EQ(notes.entries.back().description, "Locked");
    EXPECT_FALSE(BloodDonationProvider::canOpen(row));
}

} // namespace blood_bank_lists_test
