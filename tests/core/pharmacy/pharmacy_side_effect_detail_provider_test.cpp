// The adverse drug reaction sheet's state on the stub: the report body in its key order with the
// sheet's dates, weight and height as numbers or null, the level's value, the shown values of the
// patient and reporter, and a save that fails, is pressed twice, or is refused for its weight.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/pharmacy/pharmacy_side_effect_detail_provider.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The stubbed replies and the lookup in sent() share this path, so both follow when the endpoint
// changes.
constexpr const char* kCreate = "/pharmacy/side-effect/";

// The label is the same for each item, so whatever a test reads of a patient, drug, diagnosis or
// reporter can only have come from the JSON.
AutocompleteItem suggestion(const char* json) { return {QStringLiteral("label"), QString::fromUtf8(json)}; }

} // namespace HIS_LOCAL

// Each test builds its own sheet, drives it through the setters the form would use, and then reads
// either body() or the requests that reached the stub. The recorders are checked for what the user
// would have been shown.
class PharmacySideEffectDetailProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The two message keys translate to texts that differ from the keys, so a test that finds
        // "Error" or "Saved successfully" also proves that the text went through the translator.
        Translator::instance().install("en", {{"Male", "Male"}, {"Female", "Female"}, {"Алдаа", "Error"},
                                              {"Successfully", "Saved successfully"}});
        Translator::instance().setLanguage("en");
    }
    void TearDown() override {
        // The translator is one shared instance, so this table would otherwise leak into the tests
        // that run next.
        Translator::instance().clear();
        ServerFixture::TearDown();
    }

    // A sheet filled in as a pharmacist would.
    void fill(PharmacySideEffectDetailProvider& sheet) {
        namespace k = side_effect_keys;
        sheet.setPatient(HIS_LOCAL::suggestion(R"({"id":"pat-1","gender":"FEMALE","birthdate":"1990-04-05"})"));
        // The leading blank is deliberate: the body must still carry the number 72.5. Height is
        // left unset, which gives the null in the expected body.
        sheet.onChangeValues(k::kWeight, " 72.5");
        // The two drugs have different ids, 7 and 12, so a swap between the previous drug and the
        // suspected one shows up in the body.
        sheet.chooseDrug(k::kPreviousDrug, HIS_LOCAL::suggestion(R"({"id":7,"name":"Amoxicillin"})"));
        sheet.chooseDrug(k::kDrug, HIS_LOCAL::suggestion(R"({"id":12,"name":"Ceftriaxone"})"));
        sheet.onChangeValues(k::kDrugType, "судсаар сэлбэх шингэн");
        sheet.setDrugStartTime(DateTime::local(2025, 3, 1, 8, 30));
        sheet.setDrugEndTime(DateTime::local(2025, 3, 4, 20, 0));
        sheet.chooseDiagnosis(HIS_LOCAL::suggestion(R"({"id":"J18.9","NAMEL":"Pneumonia"})"));
        sheet.onChangeValues(k::kSingleDose, "1 g");
        sheet.onChangeValues(k::kDailyDose, "2 g");
        sheet.setStartTime(DateTime::local(2025, 3, 3, 21, 15));
        // The last level has the value "7", and it is this text, not the label, that goes out.
        sheet.onChangeValues(k::kLevel, PharmacySideEffectDetailProvider::levels().back().value->toStdString());
        sheet.onChangeValues(k::kSymptom, "rash");
        sheet.onChangeValues(k::kAction, PharmacySideEffectDetailProvider::actions()[0].toStdString());
        sheet.onChangeValues(k::kChanges, PharmacySideEffectDetailProvider::changes()[0].toStdString());
        sheet.onChangeValues(k::kOutcome, PharmacySideEffectDetailProvider::outcomes()[0].toStdString());
        sheet.setReporter(HIS_LOCAL::suggestion(R"({"id":"pr-1"})"));
    }

    // Runs the event loop until the save has answered. A timeout returns false but also fails the
    // inner check, so a caller that expects false can't pass by accident.
    bool save(PharmacySideEffectDetailProvider& sheet) {
        std::optional<bool> answer;
        // The lambda captures nothing on purpose. The closure is gone at the end of this statement
        // while the coroutine may still be suspended, so captures would dangle; the reference
        // parameters live in the coroutine's frame and refer to objects that outlast the wait.
        auto waiter = [](PharmacySideEffectDetailProvider& sheet, std::optional<bool>& answer) -> QCoro::Task<void> {
            answer = co_await sheet.save();
        }(sheet, answer);
        EXPECT_TRUE(test::waitFor([&] { return answer.has_value(); }, 10000));
        return answer.value_or(false);
    }

    // Only POSTs to the create path are counted, so the size is also the number of reports that
    // left the sheet.
    std::vector<Json> sent() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", HIS_LOCAL::kCreate)) out.push_back(parseJsonOrDiscarded(r.body));
        return out;
    }

    // Pins the zone while the fixture lives, so the local times in these tests don't depend on the
    // machine.
    test::ScopedTimeZone tz_{"Asia/Ulaanbaatar"};
    test::RecordingNotifier toasts_;
    test::RecordingPopupPort popups_;
};

TEST_F(PharmacySideEffectDetailProviderTest, TheReportGoesOutInItsKeyOrderWithTheSheetsDatesAndNumbers) {
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"se-1","weight":72.5})", 201));
    PharmacySideEffectDetailProvider sheet;
    fill(sheet);
    sheet.setReportDate(DateTime::local(2025, 3, 5, 9, 0));  // its own value, not sent
    EXPECT_TRUE(save(sheet));
    const auto bodies = sent();
    ASSERT_EQ(bodies.size(), 1u);
    // Comparing the dumped text checks key order and value types along with the values: the weight
    // has no quotes, the level has them, and the local times carry no zone offset.
    EXPECT_EQ(bodies[0].dump(),
              R"({"patientId":"pat-1","weight":72.5,"height":null,"previousSideEffectDrugId":7,"drugId":12,)"
              R"("drugType":"судсаар сэлбэх шингэн","startDate":"2025-03-01T08:30:00.000",)"
              R"("endDate":"2025-03-04T20:00:00.000","diagnosesId":"J18.9","singleDose":"1 g","dailyDose":"2 g",)"
              R"("sideEffectStartDate":"2025-03-03T21:15:00.000","sideEffectLevel":"7","sideEffectSymptom":"rash",)"
              R"("action":"Эмийг хэрэглээг зогсоосон","changes":"Шинж тэмдэг арилсан","endSideEffect":"Эдгэрсэн",)"
              R"("practitionerId":"pr-1"})");
    // Height counts among the eighteen although it is null, and the report date adds no key.
    EXPECT_EQ(bodies[0].size(), 18u);
    ASSERT_EQ(toasts_.entries.size(), 1u);
    EXPECT_EQ(toasts_.entries[0].kind, "success");
    EXPECT_EQ(toasts_.entries[0].description, "Saved successfully");
}

TEST_F(PharmacySideEffectDetailProviderTest, TheLevelsSendTheirNumberAndTheReportDateLeavesTheStopDateAlone) {
    const auto& levels = PharmacySideEffectDetailProvider::levels();
    ASSERT_EQ(levels.size(), 7u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Index 0 gives "Түвшин 1" with the value "1", and so on up to 7.
        EXPECT_EQ(levels[i].label, QStringLiteral("Түвшин %1").arg(i + 1));
        EXPECT_EQ(levels[i].value, QString::number(i + 1));
    }
    PharmacySideEffectDetailProvider sheet;
    sheet.setDrugEndTime(DateTime::local(2025, 3, 4, 20, 0));
    // Set after the stop time, so a setter that wrote into the same field would put 9 March into
    // endDate.
    sheet.setReportDate(DateTime::local(2025, 3, 9, 10, 0));
    EXPECT_EQ(sheet.body().toJson()["endDate"], "2025-03-04T20:00:00.000");
    EXPECT_EQ(sheet.drugEndDate(), DateTime::local(2025, 3, 4, 20, 0));
    sheet.onChangeValues(side_effect_keys::kLevel, "1");
    EXPECT_EQ(sheet.body().toJson()["sideEffectLevel"], "1");
    sheet.onChangeValues(side_effect_keys::kLevel, Json());  // the dropdown cleared
    EXPECT_TRUE(sheet.body().toJson()["sideEffectLevel"].is_null());
}

TEST_F(PharmacySideEffectDetailProviderTest, ThePatientAndReporterGiveTheShownValuesAndNothingWithoutThem) {
    PharmacySideEffectDetailProvider sheet;
    EXPECT_EQ(sheet.birthDateText(), "");
    EXPECT_EQ(sheet.ageText(), "");
    EXPECT_EQ(sheet.genderText(), "");
    EXPECT_EQ(sheet.reporterPhone(), "");
    sheet.setPatient(HIS_LOCAL::suggestion(R"({"id":"pat-1","gender":"FEMALE","birthdate":"1990-04-05"})"));
    // Day comes before month: 5 April 1990 reads 05/04/1990.
    EXPECT_EQ(sheet.birthDateText(), "05/04/1990");
    // An age moves on with the calendar, so only its presence is checked.
    EXPECT_FALSE(sheet.ageText().isEmpty());
    EXPECT_EQ(sheet.genderText(), "Female");
    // This patient has no birth date and a gender without a shown text. Both getters must turn
    // empty instead of keeping what the first patient gave.
    sheet.setPatient(HIS_LOCAL::suggestion(R"({"id":"pat-2","gender":"OTHER"})"));
    EXPECT_EQ(sheet.genderText(), "");
    EXPECT_EQ(sheet.birthDateText(), "");
    sheet.setPatient(HIS_LOCAL::suggestion(""));  // the field cleared
    EXPECT_FALSE(sheet.patient());
    EXPECT_TRUE(sheet.body().toJson()["patientId"].is_null());
}

TEST_F(PharmacySideEffectDetailProviderTest, AFailureShowsTheServersMessageOrAldaaAndKeepsEveryValue) {
    struct Case {
        const char* reply;
        QString shown;
    };
    // The first reply brings its own message. The second has none, so the popup falls back to the
    // translation of "Алдаа".
    const Case cases[] = {{R"({"message":"Patient is required"})", QStringLiteral("Patient is required")},
                          {"{}", QStringLiteral("Error")}};
    for (const Case& c : cases) {
        stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(c.reply, 400));
        // The recorder outlives each pass; without this the second case would count two popups.
        popups_.shown.clear();
        PharmacySideEffectDetailProvider sheet;
        fill(sheet);
        // Taken after the filling and before the save, so any field the failure resets makes the
        // later comparison fail.
        const Json before = sheet.body().toJson();
        EXPECT_FALSE(save(sheet));
        ASSERT_EQ(popups_.shown.size(), 1u) << c.reply;
        EXPECT_EQ(popups_.shown[0].kind, "error");
        EXPECT_EQ(popups_.shown[0].text, c.shown);
        EXPECT_EQ(sheet.body().toJson(), before);
        // A flag left on after a failure would turn down every further press, because a save
        // during a save is refused.
        EXPECT_FALSE(sheet.isSaving());
    }
}

TEST_F(PharmacySideEffectDetailProviderTest, ASecondPressWhileSendingSendsNothingAndABadWeightSendsNothing) {
    StubReply slow = StubReply::json(R"({"id":"se-1"})");
    // Long enough for the second press to fall while the first request is still open.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", HIS_LOCAL::kCreate, slow);
    PharmacySideEffectDetailProvider sheet;
    fill(sheet);
    std::optional<bool> first;
    // The coroutine runs at once up to its first suspension, so isSaving() is already true on the
    // next statement.
    auto waiter = [](PharmacySideEffectDetailProvider& sheet, std::optional<bool>& answer) -> QCoro::Task<void> {
        answer = co_await sheet.save();
    }(sheet, first);
    EXPECT_TRUE(sheet.isSaving());
    EXPECT_FALSE(save(sheet));
    ASSERT_TRUE(test::waitFor([&] { return first.has_value(); }, 10000));
    EXPECT_TRUE(*first);
    EXPECT_EQ(sent().size(), 1u);

    EXPECT_FALSE(PharmacySideEffectDetailProvider::isDecimalText("abc"));
    EXPECT_TRUE(PharmacySideEffectDetailProvider::isDecimalText(""));
    EXPECT_TRUE(PharmacySideEffectDetailProvider::isDecimalText(" 72.5 "));
    // The first save is over by now, so this refusal comes from the weight and not from the saving
    // flag. The count of one still belongs to the first press.
    sheet.onChangeValues(side_effect_keys::kWeight, "abc");
    EXPECT_FALSE(save(sheet));
    EXPECT_EQ(sent().size(), 1u);
}

} // namespace
} // namespace his
