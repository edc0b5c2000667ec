// The blood-bank form holders against the loopback stub: the examination form (visit-type codes
// from the one enum reply, edits that keep what the form does not show), the bag details form
// (bag search, bag choice, arm codes, expiry) and the shared reading of the engine's texts.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/blood_bank/blood_bag_details_provider.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/donor_examination_form.h"
#include "core/blood_bank/donor_records.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace blood_bank_forms_test {

using X = BloodDonorExaminationDetailsProvider;
using B = BloodBagDetailsProvider;

constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kBags = "/main/divaveduv/BloodBag/search";

BloodDonor donor() {
    return BloodDonor::fromJson(Json::parse(R"({"id":"d7","patientId":12,"donorStatus":"EXAMINED"})"));
}

// A cancelled examination with values the form has no input for, such as uuid and the nested
// doctor. The doctor's id is a number in doctorId but text inside the nested record.
BloodDonorExamination storedExamination() {
    return BloodDonorExamination::fromJson(Json::parse(R"({"id":"e5","voided":false,"bloodDonorId":"d7",
        "visitType":"REPEAT","hemoglobin":"13.5","bodyTemperature":36.6,"weight":70,"bpMax":120,"bpMin":80,
        "donationQty":450,"units":"ml","doctorId":31,"nurseId":32,"status":"CANCELLED",
        "doctor":{"id":"31","firstName":"Dorj","lastName":"B"},"uuid":"u-5"})"));
}

class BloodBankFormsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // Only the visit types are in the reply. Their order matters, because the form refers to a
        // type by its position: "0" is FIRST and "1" is REPEAT.
        stub->on("GET", kEnums, StubReply::json(R"({"bloodDonorExaminationVisitType":["FIRST","REPEAT"]})"));
    }
    // Enters the values needed for validate() to pass, as the texts an input would give. The visit
    // type, doctor and nurse are left alone, so tests can see what an untouched field sends.
    void fillRequired(X& form) {
        form.onChangeValues({{X::hemoglobin, "14"}, {X::temperature, "36.6"}, {X::weight, "72.5"}, {X::bpMax, "120"},
                             {X::bpMin, "80"}, {X::quantity, "450"}, {X::units, "ml"}});
    }
};

TEST(BloodBankFormStateTest, ReadsTheDefaultAndTheEngineDateTimeTextsAsLocalTime) {
    const auto minute = parseFormDateTime(QStringLiteral("2026-12-20 14:05"));
    ASSERT_TRUE(minute);
    // Compares the calendar fields, so the text is shown to be read as local wall time with no
    // shift between zones.
    EXPECT_TRUE(minute->sameFields(DateTime::local(2026, 12, 20, 14, 5)));
    const auto picked = parseFormDateTime(QStringLiteral("2026-12-20 14:05:00.000"));
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->sameFields(DateTime::local(2026, 12, 20, 14, 5)));
    EXPECT_TRUE(parseFormDateTime(QStringLiteral("2026-12-20 14:05:09.120450")));
    // A date without a time is refused, and so is the ISO form with "T" and "Z". The accepted
    // texts have a space between date and time and carry no zone.
    for (const char* bad : {"", "2026-12-20", "tomorrow", "2026-12-20T14:05Z"}) EXPECT_FALSE(parseFormDateTime(bad)) << bad;
    // The written text stops at the minute, so the 5 seconds are dropped, and single digits are
    // padded with a zero.
    EXPECT_EQ(formDateTimeText(DateTime::local(2026, 1, 2, 3, 4, 5)), QStringLiteral("2026-01-02 03:04"));
}

TEST(BloodBankFormStateTest, NumbersCodesAndRequiredIds) {
    // The list holds the ids of the fields that must have a value; the state is complete once both
    // 1 and 2 have one.
    BloodBankFormState state({1, 2});
    EXPECT_FALSE(state.isComplete());
    state.set(1, "36.6");
    state.set(2, " ");
    EXPECT_FALSE(state.isComplete()) << "a blank is no value";
    state.set(2, "36.65");
    EXPECT_TRUE(state.isComplete());
    // A number with too many decimals is refused, not rounded: 36.65 gives no value instead of
    // 36.7, and 36.6 is no whole number.
    EXPECT_EQ(state.oneDecimalNumber(1), 36.6);
    EXPECT_EQ(state.oneDecimalNumber(2), std::nullopt) << "two decimals";
    EXPECT_EQ(state.wholeNumber(1), std::nullopt);
    const std::vector<std::string> codes{"A", "B"};
    // A choice is held as the code's position written as text. "B" is at "1", and a code that is
    // not in the list gives "-1", which stands for no selection.
    EXPECT_EQ(BloodBankFormState::selectedFor(codes, std::string("B")), "1");
    EXPECT_EQ(BloodBankFormState::selectedFor(codes, std::string("C")), "-1");
    // The reverse lookup gives no value for a position past the end ("2" with two codes) or for
    // text that is no number, so a label such as "Right" is never sent as a code.
    EXPECT_EQ(BloodBankFormState::codeAt(codes, "0"), "A");
    EXPECT_EQ(BloodBankFormState::codeAt(codes, "2"), std::nullopt);
    EXPECT_EQ(BloodBankFormState::codeAt(codes, "Right"), std::nullopt);
    // A whole value is shown without decimals, so 70.0 reads "70" in the input.
    EXPECT_EQ(BloodBankFormState::numberText(std::optional<double>(70.0)), "70");
    EXPECT_EQ(BloodBankFormState::numberText(std::optional<double>(36.6)), "36.6");
}

// Texts left empty go as "" (the form's values), numbers and ids as null.
TEST_F(BloodBankFormsTest, ANewExaminationSendsTheFirstServerVisitTypeUntouchedAndTheChosenOneWhenPicked) {
    X form(donor(), std::nullopt);
    // The enum load is a separate call that the form's user has to make and wait for; until it
    // succeeds there are no visit types to choose from.
    QCoro::waitFor(form.getEnums());
    ASSERT_EQ(stub->requestsTo("GET", kEnums).size(), 1u);
    EXPECT_EQ(stub->requestsTo("GET", kEnums)[0].query, "name=null");
    EXPECT_EQ(form.visitTypes(), (std::vector<std::string>{"FIRST", "REPEAT"}));
    fillRequired(form);
    ASSERT_TRUE(form.validate());
    // A new examination has an empty id, not null. Hemoglobin is sent as the typed text, while
    // temperature, weight, pressures and quantity become numbers. Of the donor only the id is
    // taken, as bloodDonorId, and the nested donor stays null.
    EXPECT_EQ(form.build().toJson(), Json::parse(R"({"id":"","dateCreated":null,"creatorUserId":null,"dateChanged":null,
        "modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,
        "bloodDonorId":"d7","visitType":"FIRST","hemoglobin":"14","bodyTemperature":36.6,"weight":72.5,"bpMax":120,
        "bpMin":80,"donationQty":450,"units":"ml","cancelReason":"","note":"","doctorSign":"","nurseSign":"",
        "donor":null,"doctorId":null,"nurseId":null,"doctor":null,"nurse":null,"status":null})"));

    // The visit type is set by position, so "1" means REPEAT. The doctor's value is the chosen
    // record as JSON text, from which the id 31 is read.
    form.onChangeValues({{X::visitType, "1"}, {X::doctor, R"({"id":31,"firstName":"Dorj"})"}});
    EXPECT_EQ(form.build().visitType, "REPEAT");
    EXPECT_EQ(form.build().doctorId, 31);
    // The cancelled status is put on the returned copy only. Building again afterwards still gives
    // no status, so a cancel that is not sent leaves the form as it was.
    EXPECT_EQ(form.buildCancelled().status, "CANCELLED");
    EXPECT_EQ(form.build().status, std::nullopt);
}

TEST_F(BloodBankFormsTest, AFailedEnumLoadLeavesTheOptionsAndAMissingValueFailsValidation) {
    stub->on("GET", kEnums, StubReply::json(R"({"message":"down"})", 500));
    X form(donor(), std::nullopt);
    QCoro::waitFor(form.getEnums());
    EXPECT_TRUE(form.visitTypes().empty());
    fillRequired(form);
    // Units is emptied after the other required values are in, so it alone makes the validation
    // fail.
    form.onChangeValues({{X::units, ""}});
    EXPECT_FALSE(form.validate()) << "Units is required";
    // Without the server's list there is no first code to fall back on, so the visit type is left
    // out and not made up.
    EXPECT_EQ(form.build().visitType, std::nullopt);
}

TEST_F(BloodBankFormsTest, AnEditStartsFromTheStoredExaminationAndKeepsWhatTheFormDoesNotShow) {
    X form(donor(), storedExamination());
    QCoro::waitFor(form.getEnums());
    // The stored REPEAT is the second code of the loaded list, hence position "1". The list has to
    // be loaded before the stored code can be matched.
    EXPECT_EQ(form.visitTypeSelected(), "1");
    EXPECT_FALSE(form.offersCancel());
    EXPECT_EQ(form.state().value(X::temperature), "36.6");
    form.onChangeValues({{X::hemoglobin, "12.9"}});
    // One input was changed. The rest of the body comes from the stored record, including the uuid
    // and the nested doctor.
    const Json sent = form.build().toJson();
    EXPECT_EQ(sent["id"], "e5");
    EXPECT_EQ(sent["uuid"], "u-5");
    EXPECT_EQ(sent["status"], "CANCELLED") << "an edited cancelled examination stays cancelled";
    EXPECT_EQ(sent["doctorId"], 31) << "the doctor was not touched";
    EXPECT_EQ(sent["doctor"]["id"], "31");
    EXPECT_EQ(sent["visitType"], "REPEAT");
    EXPECT_EQ(sent["hemoglobin"], "12.9");
    EXPECT_EQ(sent["weight"], 70);

    // The stored nested doctor has id 31. Keeping it beside the new doctorId 40 would send two
    // doctors in one body, so it is dropped.
    form.onChangeValues({{X::doctor, R"({"id":"40"})"}});
    EXPECT_EQ(form.build().doctorId, 40);
    EXPECT_FALSE(form.build().doctor) << "the nested doctor was another one";
    // An emptied nurse is different from an untouched one: emptying removes the stored id 32,
    // while leaving the field alone would keep it.
    form.onChangeValues({{X::nurse, ""}});
    EXPECT_EQ(form.build().nurseId, std::nullopt) << "a cleared nurse";
}

// The examination a donation is recorded from. Its id e5 and the donor id d7 are what the
// donation's body has to carry.
BloodDonorExamination donatable() {
    return BloodDonorExamination::fromJson(Json::parse(R"({"id":"e5","voided":false,"bloodDonorId":"d7",
        "donor":{"id":"d7","patientId":12,"donorStatus":"EXAMINED"}})"));
}

// The donor and bag ids are numbers here, while the nested bag has its id as text, so the form has
// to match 3 with "3".
BloodDonation storedDonation() {
    return BloodDonation::fromJson(Json::parse(R"({"id":"n1","voided":false,"bloodDonorId":7,"donationStatus":"REGISTERED",
        "bagId":3,"segmentNo":11,"phlebotomy":"left","storage":"F2","expiryDate":"2027-01-30 10:00","details":"ok",
        "barCode":"BAG-3","bloodExaminationId":5,"bloodBags":{"id":"3","voided":false,"code":"BAG-3","volume":450,
        "type":"DOUBLE"}})"));
}

TEST_F(BloodBankFormsTest, TheBagSearchSendsTheTypedCodeAndAChosenBagFillsVolumeTypeAndCode) {
    // The expiry is checked against the current time, so the clock is fixed at 09:00 to give the
    // two expiry dates below a known result.
    const ScopedClock clock(DateTime::local(2026, 12, 20, 9, 0));
    stub->on("POST", kBags, StubReply::json(R"({"data":[{"id":"3","voided":false,"code":"BAG-3","volume":450,
        "type":"DOUBLE"},{"id":"4","voided":false,"code":"BAG-4","type":"SINGLE"}],"totalCount":2,"totalPage":1})"));
    B form(donatable(), std::nullopt, DialogType::create);
    // The search has to come before the choice. A choice passes only the bag's id, and its code,
    // volume and type are looked up among the bags found.
    const auto items = QCoro::waitFor(form.searchBloodBag(QStringLiteral("BAG")));
    const Json filter = Json::parse(stub->requestsTo("POST", kBags).at(0).body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "code");
    EXPECT_EQ(filter["filter"][0][0]["operation"], "LI");
    EXPECT_EQ(filter["filter"][0][0]["value"], "BAG");
    EXPECT_EQ(filter["range"], Json::parse(R"({"count":20,"page":0})"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "BAG-3");
    EXPECT_EQ(items[0].value, "3");

    // Missing values are reported ahead of a bad expiry, so the form says incomplete until bag,
    // segment and expiry are all in.
    EXPECT_EQ(form.validate(), B::Problem::incomplete) << "no bag, no segment, no expiry";
    form.onChangeDonationValues({{B::bag, "3"}, {B::segment, "11"}});
    EXPECT_EQ(form.validate(), B::Problem::incomplete) << "the expiry has no default";
    // 08:00 on the same day is an hour before the fixed clock, so the bag would already have
    // expired.
    form.onChangeDonationValues({{B::expiry, "2026-12-20 08:00:00.000"}});
    EXPECT_EQ(form.validate(), B::Problem::expiryNotAfterNow);
    form.onChangeDonationValues({{B::expiry, "2027-01-20 08:00:00.000"}});
    EXPECT_EQ(form.validate(), B::Problem::none);
    EXPECT_EQ(form.bagCode(), "BAG-3");
    EXPECT_EQ(form.state().value(B::volume), "450");
    // The bag id and the segment become numbers, but the volume stays text. The picked expiry
    // loses its seconds and goes out as "2027-01-20 08:00".
    const Json body = form.body().toJson();
    EXPECT_EQ(body["bagId"], 3);
    EXPECT_EQ(body["bagType"], "DOUBLE");
    EXPECT_EQ(body["bagVolume"], "450");
    EXPECT_EQ(body["barCode"], "BAG-3");
    EXPECT_EQ(body["segmentNo"], 11);
    EXPECT_EQ(body["phlebotomy"], "right") << "the arm untouched";
    EXPECT_EQ(body["expiryDate"], "2027-01-20 08:00");
    EXPECT_EQ(body["bloodDonorId"], "d7");
    EXPECT_EQ(body["bloodExaminationId"], "e5");

    // Changing the bag replaces all that came from the previous one. Bag 4 has no volume, so the
    // 450 of bag 3 is emptied and not left behind.
    form.onChangeDonationValues({{B::bag, "4"}});
    EXPECT_EQ(form.body().toJson()["bagVolume"], "") << "a bag without volume";
    EXPECT_EQ(form.body().toJson()["barCode"], "BAG-4");
}

TEST_F(BloodBankFormsTest, TheArmIsStoredAsItsCodeWhateverTheLabelsSay) {
    struct Case {
        const char* position;
        const char* stored;
    };
    // The arm is chosen by position, and the body gets the code at that position. Position "7" is
    // past the end and falls back to "right", the same as an untouched arm.
    for (const Case& c : {Case{"0", "right"}, Case{"1", "left"}, Case{"7", "right"}}) {
        B form(donatable(), std::nullopt, DialogType::create);
        form.onChangeDonationValues({{B::arm, c.position}});
        EXPECT_EQ(form.body().phlebotomy, c.stored) << c.position;
    }
    // Labels and codes are matched by position, so a label added without its code would shift or
    // lose a choice.
    EXPECT_EQ(B::armLabels().size(), B::armCodes().size());
}

TEST_F(BloodBankFormsTest, AnEditKeepsTheStoredBarcodeAndClearRestoresTheStoredValues) {
    // No bag search runs here, so the bag's code can only come from the stored donation.
    B form(donatable(), storedDonation(), DialogType::edit);
    EXPECT_EQ(form.armSelected(), "1");
    EXPECT_EQ(form.bagCode(), "BAG-3");
    EXPECT_EQ(form.body().toJson()["barCode"], "BAG-3");
    // The stored donation's donor 7 is kept, written as text, although the examination passed in
    // names donor d7.
    EXPECT_EQ(form.body().toJson()["bloodDonorId"], "7");
    EXPECT_EQ(form.body().toJson()["donationStatus"], "REGISTERED");
    form.onChangeDonationValues({{B::segment, "99"}, {B::storage, "F9"}});
    EXPECT_EQ(form.body().segmentNo, 99);
    // The generation is compared with its earlier value because only the step of one per clear()
    // matters, not where the count starts.
    const int before = form.generation();
    form.clear();
    EXPECT_EQ(form.generation(), before + 1);
    // In edit mode clearing goes back to the stored values, not to blanks: segment 99 returns to
    // 11 and storage F9 to F2.
    EXPECT_EQ(form.body().segmentNo, 11);
    EXPECT_EQ(form.body().storage, "F2");
    EXPECT_EQ(form.body().expiryDate, "2027-01-30 10:00");
}

} // namespace blood_bank_forms_test
