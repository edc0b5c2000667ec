// The nursing header's action table and the bedside holders: which press opens what, the
// vital-sign clear, the coma-scale scores and total, the respiratory fields' own ids and the
// form values kept per id.
#include <set>
#include <string>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/nursing/bedside_assessment.h"

using namespace his;

namespace bedside_assessment_test {

using A = NursingHeaderAction;

// Rows and buttons are compared by position, so a button added to or moved in the table needs its
// row here at the same index.
TEST(NursingHeaderActions, TheTwelveButtonsOpenWhatTheirTapAndLongPressName) {
    struct Row {
        const char* label;
        A tap, longPress;
    };
    const Row expected[] = {
        {"Хүлээн авах", A::none, A::none},
        {"Хүлээлцэх", A::none, A::none},
        {"Nurse_Review_of_systems", A::reviewOfSystems, A::reviewOfSystems},
        {"Nursing_note", A::nursingNote, A::nursingNote},
        {"Vital_sign", A::vitalSignForm, A::vitalSignDialog},
        {"Neurological_status", A::none, A::neurologicalStatus},
        {"Respiratory_system", A::none, A::respiratorySystem},
        {"Body_measurement", A::none, A::bodyMeasurement},
        {"Glucosuria", A::none, A::glucosuria},
        {"Intake_output", A::none, A::intakeOutput},
        {"Create_pharmacy_order", A::pharmacyOrder, A::none},
        {"Register_product_dispense", A::productDispense, A::none},
    };
    const auto& buttons = nursingHeaderButtons();
    std::set<std::string> names;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(buttons[i].labelKey, expected[i].label);
        EXPECT_EQ(buttons[i].tap, expected[i].tap);
        EXPECT_EQ(buttons[i].longPress, expected[i].longPress);
        names.insert(buttons[i].name);
    }
    // The set drops repeats, so equal sizes mean that no two buttons share a name.
    EXPECT_EQ(names.size(), buttons.size());
    EXPECT_TRUE(nursingActionNeedsRecordVisit(A::nursingNote));
    EXPECT_TRUE(nursingActionNeedsRecordVisit(A::reviewOfSystems));
    EXPECT_FALSE(nursingActionNeedsRecordVisit(A::vitalSignForm));
}

TEST(NurseVitalSignCreate, ClearEmptiesTheInputsAndSitesAndMeasuresNow) {
    DateTime now = DateTime::local(2026, 12, 20, 9, 0);
    // The lambda holds now by reference, so each later assignment to now moves the clock. It is
    // installed before the provider is built because the provider reads the time at construction.
    ScopedClock clock([&] { return now; });
    NurseVitalSignCreateProvider vital;
    QSignalSpy changed(&vital, &NurseVitalSignCreateProvider::changed);
    EXPECT_EQ(vital.measuredAt(), now);
    vital.setInput(VitalSignInput::temperature, QStringLiteral("36.6"));
    vital.setInput(VitalSignInput::diastolic, QStringLiteral("80"));
    vital.onChanged(QStringLiteral("[AX] Axilla"));
    vital.onChanged2(QStringLiteral("[LU] Lt U"));
    vital.onChangedDateTime(DateTime::local(2026, 12, 19, 22, 15));
    EXPECT_EQ(vital.input(VitalSignInput::temperature), QStringLiteral("36.6"));
    EXPECT_EQ(vital.measuredAt(), DateTime::local(2026, 12, 19, 22, 15));
    // The clock moves on five minutes so that 9:05 can only come from a fresh reading, not from
    // the 9:00 taken at construction.
    now = DateTime::local(2026, 12, 20, 9, 5);
    vital.onChangedDateTime(std::nullopt);
    EXPECT_EQ(vital.measuredAt(), now) << "a cleared date-time field measures now";

    now = DateTime::local(2026, 12, 20, 9, 10);
    vital.clear();
    // Pulse, respiration, spo2 and systolic were never filled; they are checked with the two that
    // were, so the loop covers the inputs whether or not they held text.
    for (VitalSignInput which : {VitalSignInput::temperature, VitalSignInput::pulse, VitalSignInput::respiration,
                                 VitalSignInput::spo2, VitalSignInput::systolic, VitalSignInput::diastolic})
        EXPECT_TRUE(vital.input(which).isEmpty());
    EXPECT_FALSE(vital.temperatureSite());
    EXPECT_FALSE(vital.bloodPressureSite());
    EXPECT_EQ(vital.measuredAt(), now);
    // Two inputs, two sites, two date-time changes and one clear make 7: clear() signals once for
    // the whole form, not once per field it empties.
    EXPECT_EQ(changed.count(), 7);
}

TEST(NurseNeurologicalStatusCreate, AScoreGoesToTheSelectedComponentAndTheTotalNeedsAllThree) {
    NurseNeurologicalStatusCreateProvider neuro;
    EXPECT_EQ(neuro.selectedComponent(), QStringLiteral("E"));
    EXPECT_EQ(NurseNeurologicalStatusCreateProvider::scoreChoices().join(","), QStringLiteral("1,2,3,4,5,6,E,T"));
    // onChangeItems2 picks the component and onChangeItems then scores whichever is picked, so the
    // order of the two calls decides where a score lands. Here 5 goes to V, although E was
    // selected at the start.
    neuro.onChangeItems2(QStringLiteral("V"));
    neuro.onChangeItems(QStringLiteral("5"));
    EXPECT_EQ(neuro.selectedScore(), QStringLiteral("5"));
    neuro.onChangeItems2(QStringLiteral("E"));
    EXPECT_EQ(neuro.selectedScore(), QString()) << "E has no score yet";
    // Only V is scored at this point, and a partial sum of 5 must not pass for a total.
    EXPECT_FALSE(neuro.comaScaleTotal());
    neuro.onChangeItems(QStringLiteral("4"));
    neuro.onChangeItems2(QStringLiteral("M"));
    neuro.onChangeItems(QStringLiteral("6"));
    // E 4, M 6 and the V 5 entered earlier give 15, so switching components keeps the scores
    // already given.
    EXPECT_EQ(neuro.comaScaleTotal(), 15);
    neuro.onChangeItems2(QStringLiteral("V"));
    // T replaces the 5 under V. All three components still have an entry, but the total goes empty
    // rather than counting T as 0 and giving 10.
    neuro.onChangeItems(QStringLiteral("T"));
    EXPECT_FALSE(neuro.comaScaleTotal()) << "an intubated verbal score has no number";

    neuro.onChangeConsciousLevel(QStringLiteral("[D] Drowsy"), true);
    neuro.onChangeConsciousLevel(QStringLiteral("[ST] Stupor"), true);
    neuro.onChangeOther(QStringLiteral("Tremor"), true);
    EXPECT_TRUE(neuro.consciousLevel(QStringLiteral("[D] Drowsy")));
    EXPECT_TRUE(neuro.consciousLevel(QStringLiteral("[ST] Stupor"))) << "several levels may be ticked";
    neuro.clear();
    EXPECT_FALSE(neuro.consciousLevel(QStringLiteral("[D] Drowsy")));
    EXPECT_FALSE(neuro.other(QStringLiteral("Tremor")));
    // V was the last component picked, so this shows that clear() also puts the selection back to
    // E.
    EXPECT_EQ(neuro.selectedComponent(), QStringLiteral("E"));
    for (const QString& c : NurseNeurologicalStatusCreateProvider::components()) EXPECT_TRUE(neuro.score(c).isEmpty());
}

TEST(NurseRespiratorySystemCreate, EighteenFieldsWithIdsOfTheirOwnKeepEachValue) {
    const BedsideFields fields = NurseRespiratorySystemCreateProvider::respiratoryFields();
    // This stops the test on a wrong size, because the fixed indexes further down would otherwise
    // read past the end.
    ASSERT_EQ(fields.size(), 18u);
    std::set<int> ids;
    for (const Json& f : fields) {
        ids.insert(f["id"].get<int>());
        EXPECT_EQ(f["label"], f["hint"]);
        // A dropdown must start on "0" and offer choices; any other type of field must be limited
        // to numbers.
        if (f["type"] == "dropdown") {
            EXPECT_EQ(f["selected"], "0");
            EXPECT_FALSE(f["options"].empty());
        } else {
            EXPECT_EQ(f["format"], "numbers") << f["label"];
        }
    }
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(fields[1]["trailingText"], "L/min");
    EXPECT_EQ(fields[3]["options"][0], "[AC] AC");

    NurseRespiratorySystemCreateProvider respiratory;
    // The ids are taken from the fields, so renumbering them does not break the test. The label
    // checks below pin the positions instead.
    const int freq = fields[5]["id"].get<int>();
    const int tidal = fields[6]["id"].get<int>();
    ASSERT_EQ(fields[5]["label"], "Freq./Min");
    ASSERT_EQ(fields[6]["label"], "Tidal_volume");
    respiratory.onChangeReserveValues({{freq, QStringLiteral("14")}});
    // Each call passes a map with one entry. The second must merge into the stored values, not
    // replace them, or the 14 stored under freq would be lost.
    respiratory.onChangeReserveValues({{tidal, QStringLiteral("450")}});
    EXPECT_EQ(respiratory.values().at(freq), QStringLiteral("14")) << "a field of its own keeps its value";
    EXPECT_EQ(respiratory.values().at(tidal), QStringLiteral("450"));
    respiratory.onChangedSupportDeepBreathing(true);
    respiratory.clear();
    EXPECT_TRUE(respiratory.values().empty());
    EXPECT_FALSE(respiratory.supportDeepBreathing());
}

TEST(NurseGlucosuriaCreate, FourFreeTextFieldsWithTheirUnits) {
    const BedsideFields fields = NurseGlucosuriaCreateProvider::glucosuriaFields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0]["label"], "Blood_glucose_level");
    EXPECT_EQ(fields[0]["trailingText"], "mmol/,L or mg/dL");
    EXPECT_EQ(fields[1]["trailingText"], "mmol/L");
    // The respiratory inputs that are not dropdowns carry a "numbers" format; here the key must be
    // absent altogether, which leaves the text free.
    for (const Json& f : fields) EXPECT_FALSE(f.contains("format"));
}

} // namespace bedside_assessment_test
