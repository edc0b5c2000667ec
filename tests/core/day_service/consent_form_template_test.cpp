// Consent-form templates: the record's keys, the store over the preferences (what is kept when
// the stored text does not read) and the editor's steps.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/day_service/consent_form_template_provider.h"
#include "core/day_service/day_service_consent_form.h"
#include "core/patient/patient.h"
#include "core/store/injector.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "support/recording_ports.h"

using his::Json;

namespace {
namespace consent_test {

// The preference key the store reads from. The tests put raw text under it directly, which lets
// them plant content that the provider's own save would not write.
constexpr const char* kKey = "DAY_SERVICE_CONSENT_FORM_TEMPLATE";
// Doctors A and B differ in both id and phone, and the third has no contact, so a change of doctor
// shows whether the old phone was replaced or cleared.
constexpr const char* kDoctorA = R"({"id":"d1","firstName":"Bold","contact":[{"use":"PHONE","phone":"99110011"}]})";
constexpr const char* kDoctorB = R"({"id":"d2","firstName":"Saraa","contact":[{"use":"PHONE","phone":"88002200"}]})";
constexpr const char* kDoctorNoContact = R"({"id":"d3","firstName":"Tuul"})";

// Gives each test its own in-memory preferences and registers them with the Injector. The
// providers are built without a store argument and get the preferences from there, so registration
// has to come before any provider is constructed.
class ConsentTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        pref = std::make_shared<his::SharedPref>(std::make_unique<his::MemoryKeyValueStore>(),
                                                 std::make_shared<his::MemorySecretStore>());
        his::Injector::instance().registerSharedPref(pref);
    }
    // The Injector is shared by the whole process, so it is reset to keep one test's preferences
    // from reaching the next.
    void TearDown() override { his::Injector::instance().reset(); }

    // Returns the raw text, with nullopt for a missing key, so a test can tell "never written"
    // from an empty list "[]".
    std::optional<std::string> stored() const { return pref->getString(kKey); }
    // Throws when nothing is stored, so it suits only tests that have already written something.
    Json storedJson() const { return Json::parse(stored().value()); }
    void store(const std::string& text) { pref->set(kKey, text); }
    // Builds a fresh store over the preferences on each call, so it sees whatever text was planted
    // last.
    his::ConsentTemplateReading read() const { return his::DayServiceConsentTemplateStore(*pref).read(); }

    std::shared_ptr<his::SharedPref> pref;
    // Collects the messages shown during one test; googletest builds a new fixture for each test,
    // so the list starts out empty.
    his::test::RecordingPopupPort popups;
};

TEST_F(ConsentTemplateTest, TheRecordWritesItsNineKeysInOrderWithNulls) {
    his::DayServiceConsentFormModel m;
    m.templateName = "Endoscopy";
    // Sets an empty list on purpose: an empty list is written as [], while an unset field such as
    // type is written as null.
    m.risks = std::vector<std::string>{};
    const Json written = m.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"templateName", "type", "risks", "recommendations", "additionalWorks",
                                              "otherTreatments", "possibleComplications", "anesthesia", "doctor"}));
    EXPECT_EQ(written["risks"], Json::array());
    EXPECT_TRUE(written["doctor"].is_null());
    EXPECT_TRUE(written["type"].is_null());

    m.doctor = his::Practitioner::fromJson(Json::parse(kDoctorA));
    const auto back = his::DayServiceConsentFormModel::fromJson(m.toJson());
    ASSERT_TRUE(back.doctor);
    EXPECT_EQ(back.doctor->id, "d1");
    EXPECT_EQ(m.toJson()["doctor"], m.doctor->toJson());
}

TEST_F(ConsentTemplateTest, TheReaderKeepsWhatItCannotRead) {
    struct Case {
        // nullopt leaves the key absent, which is different from storing an empty text.
        std::optional<std::string> text;
        std::size_t templates;
        // True when the text as a whole gives no list of templates; single bad elements inside a
        // good array count under skipped instead.
        bool unreadable;
        int skipped;
    };
    // The fourth text is valid JSON but an object and not an array, so it is unreadable as a
    // whole. In the last, "a" and "b" read, while {"risks":5} and 7 do not, giving two templates
    // and two skipped.
    const std::vector<Case> cases = {
        {std::nullopt, 0, false, 0},
        {"[]", 0, false, 0},
        {"{not json", 0, true, 0},
        {R"({"templateName":"a"})", 0, true, 0},
        {R"([{"templateName":"a"},{"risks":5},7,{"templateName":"b"}])", 2, false, 2},
    };
    for (const auto& c : cases) {
        // Both keys are cleared because the store lives through all the cases. Otherwise the
        // backup left by an unreadable text would still be there for the last case, which expects
        // none.
        pref->remove(kKey);
        pref->remove(his::kDayServiceConsentFormTemplateBackup);
        if (c.text) store(*c.text);
        const auto reading = read();
        const std::string label = c.text.value_or("absent");
        EXPECT_EQ(reading.templates.size(), c.templates) << label;
        EXPECT_EQ(reading.unreadable, c.unreadable) << label;
        EXPECT_EQ(reading.skipped, c.skipped) << label;
        // The backup is made by reading alone, before any save is tried, and only when the whole
        // text is unreadable; skipped elements do not cause one.
        EXPECT_EQ(pref->getString(his::kDayServiceConsentFormTemplateBackup).has_value(), c.unreadable) << label;
        if (c.unreadable) { EXPECT_EQ(pref->getString(his::kDayServiceConsentFormTemplateBackup), c.text) << label; }

        // Saving a new template never writes over an unreadable text, and keeps bad elements.
        his::DayServiceConsentFormTemplateProvider form(std::nullopt, std::nullopt);
        form.init();
        const auto outcome = form.save();
        if (c.unreadable) {
            EXPECT_EQ(outcome, his::DayServiceConsentTemplateStore::Write::refused) << label;
            EXPECT_EQ(stored(), c.text) << label;
            // Popups add up over the cases, so only the latest message is checked.
            ASSERT_FALSE(popups.shown.empty());
            EXPECT_EQ(popups.shown.back().text, "Consent_templates_unreadable");
        } else {
            EXPECT_EQ(outcome, his::DayServiceConsentTemplateStore::Write::written) << label;
            const Json now = storedJson();
            // An absent text counts as an empty list, so the first save leaves one element. For
            // the last case the list grows from four elements to five, and the loop below also
            // compares the two that could not be read.
            const Json before = c.text ? Json::parse(*c.text) : Json::array();
            ASSERT_EQ(now.size(), before.size() + 1) << label;
            for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(now[i], before[i]) << label;
        }
    }
}

TEST_F(ConsentTemplateTest, ANewFormAppendsExactlyOneTemplateWithItsValues) {
    store(R"([{"templateName":"old"}])");
    his::DayServiceConsentFormTemplateProvider form(std::nullopt, std::nullopt);
    form.init();
    // Form values arrive as pairs of field index and text; index 0 is the template name.
    form.onChangeFormValues({{0, "Colonoscopy"}});
    form.onChangeDayServiceType("treatment");
    form.onChangeAnesthesia("spinal");
    // Adding makes the empty entry at index 0 that the next call fills. A value is set by
    // position, so the entry has to exist first.
    form.addListItem("risks");
    form.onChangeListValue("Bleeding", 0, "risks");
    form.addListItem("recommendations");
    form.deleteListItem(0, "recommendations");  // edited down to nothing
    // The doctor comes under index 1 as the whole record in JSON text, not as an id.
    form.onChangeDoctorValues({{1, kDoctorA}});
    EXPECT_EQ(form.save(), his::DayServiceConsentTemplateStore::Write::written);

    const Json now = storedJson();
    ASSERT_EQ(now.size(), 2u);
    const Json& added = now[1];
    // A saved template carries all nine keys, including the lists nobody touched, which are
    // written as [] and not as null.
    EXPECT_EQ(added.size(), 9u);
    EXPECT_EQ(added["templateName"], "Colonoscopy");
    EXPECT_EQ(added["type"], "treatment");
    EXPECT_EQ(added["anesthesia"], "spinal");
    EXPECT_EQ(added["risks"], Json::array({"Bleeding"}));
    for (const char* key : {"recommendations", "additionalWorks", "otherTreatments", "possibleComplications"})
        EXPECT_EQ(added[key], Json::array()) << key;
    EXPECT_EQ(added["doctor"]["id"], "d1");
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(ConsentTemplateTest, AnOpenedTemplateIsReplacedInPlaceAndDeletingTheLastWritesAnEmptyList) {
    store(R"([{"templateName":"first"},{"templateName":"second","risks":["a"]}])");
    auto reading = read();
    ASSERT_EQ(reading.templates.size(), 2u);
    // Handing the form a template taken from a reading, instead of nullopt, is what makes save
    // replace that element and not append a new one.
    his::DayServiceConsentFormTemplateProvider form(reading.templates[1], his::Patient(std::string("1")));
    form.init();
    form.onChangeFormValues({{0, "second, edited"}});
    EXPECT_EQ(form.save(), his::DayServiceConsentTemplateStore::Write::written);
    Json now = storedJson();
    ASSERT_EQ(now.size(), 2u);
    // The neighbour keeps its single key: replacing one element must not rewrite the others in the
    // nine-key form.
    EXPECT_EQ(now[0], Json::parse(R"({"templateName":"first"})"));
    EXPECT_EQ(now[1]["templateName"], "second, edited");
    EXPECT_EQ(now[1]["risks"], Json::array({"a"}));

    // The same form saved again no longer finds what it opened.
    EXPECT_EQ(form.save(), his::DayServiceConsentTemplateStore::Write::stale);
    EXPECT_EQ(popups.shown.back().text, "Consent_template_changed");

    his::DayServiceFormTemplateProvider list;
    ASSERT_EQ(list.templates().size(), 2u);
    // Index 0 is used both times because the list is refreshed after a deletion, so what was
    // second has moved to the front.
    list.deleteTemplate(list.templates()[0]);
    ASSERT_EQ(list.templates().size(), 1u);
    list.deleteTemplate(list.templates()[0]);
    EXPECT_TRUE(list.templates().empty());
    // Deleting the last template leaves the text "[]" and does not remove the key.
    EXPECT_EQ(stored(), "[]");
}

TEST_F(ConsentTemplateTest, TheListTellsWhatItCouldNotReadAndDeletesNothingOverIt) {
    store("[{]");
    his::DayServiceFormTemplateProvider list;
    EXPECT_EQ(list.readProblem(), "Consent_templates_unreadable");
    // An unreadable text yields no templates to pick from, so an empty one stands in to show that
    // deletion leaves the stored text as it was.
    his::StoredConsentTemplate ghost;
    list.deleteTemplate(ghost);
    EXPECT_EQ(stored(), "[{]");
    store(R"([{"templateName":"a"},"b"])");
    // The list does not notice the text planted behind its back; init makes it read again and
    // renew its problem message.
    list.init();
    EXPECT_EQ(list.readProblem(), "Consent_templates_partly_read");
    list.deleteTemplate(list.templates()[0]);
    // Deleting "a" writes back the rest of the array, including the element "b" that could not be
    // read as a template.
    EXPECT_EQ(stored(), R"(["b"])");
}

TEST_F(ConsentTemplateTest, OpeningATemplateFillsTheEditor) {
    store(R"([{"templateName":"T","type":"treatment","anesthesia":"relax","risks":["r1","r2"],)"
          R"("doctor":{"id":"d1","firstName":"Bold","contact":[{"phone":"99110011"}]}}])");
    his::DayServiceConsentFormTemplateProvider form(read().templates[0], std::nullopt);
    form.init();
    EXPECT_EQ(form.templateName(), "T");
    EXPECT_EQ(form.type(), "treatment");
    EXPECT_EQ(form.selectedDayServiceTypeLabel(), QStringLiteral("Эмчилгээ"));
    EXPECT_EQ(form.anesthesia(), QStringLiteral("relax"));
    EXPECT_EQ(form.list("risks"), (QStringList{"r1", "r2"}));
    // Lists missing from an opened template start with one empty entry, ready for typing. A new
    // form differs: its lists start with no entries at all, as the next test shows.
    for (const char* key : {"recommendations", "additionalWorks", "otherTreatments", "possibleComplications"})
        EXPECT_EQ(form.list(key), QStringList{QString()}) << key;
    EXPECT_EQ(form.doctorId(), "d1");
    EXPECT_EQ(form.doctorContact(), "99110011");
}

TEST_F(ConsentTemplateTest, TheSameDoctorChangesNothingAnotherReplacesTheContact) {
    his::DayServiceConsentFormTemplateProvider form(std::nullopt, std::nullopt);
    form.init();
    // A new form begins with the type "work" before anything has been chosen.
    EXPECT_EQ(form.type(), "work");
    EXPECT_EQ(form.list("risks"), QStringList());
    form.onChangeDoctorValues({{1, kDoctorA}});
    EXPECT_EQ(form.doctorContact(), "99110011");
    const auto first = form.doctor();
    // Same id, other name and phone: doctors are compared by id, so choosing d1 again keeps the
    // data already held.
    form.onChangeDoctorValues({{1, R"({"id":"d1","firstName":"Other","contact":[{"phone":"1"}]})"}});
    EXPECT_EQ(form.doctorContact(), "99110011");
    EXPECT_EQ(form.doctor()->firstName, first->firstName);
    // Only index 1 is taken as the doctor; the entry under 2 has no effect.
    form.onChangeDoctorValues({{1, kDoctorB}, {2, "ignored"}});
    EXPECT_EQ(form.doctorId(), "d2");
    EXPECT_EQ(form.doctorContact(), "88002200");
    // A doctor without a contact must clear the phone; otherwise the previous doctor's 88002200
    // would stay beside the new name.
    form.onChangeDoctorValues({{1, kDoctorNoContact}});
    EXPECT_EQ(form.doctorContact(), "");
    // Free text in the doctor field is not a record, so the last chosen doctor, d3, stays.
    form.onChangeDoctorValues({{1, "typed, not chosen"}});
    EXPECT_EQ(form.doctorId(), "d3");
}

TEST_F(ConsentTemplateTest, TheExplanationIsAskedForWhenPregnantWithoutTheHusbandsConsent) {
    his::DayServiceConsentFormTemplateProvider form(std::nullopt, his::Patient(std::string("1")));
    EXPECT_FALSE(form.showsExplanation());
    form.togglePregnant(true);
    // Being pregnant is not enough: the explanation appears only after the consent has been
    // answered with no, not while it is unanswered.
    EXPECT_FALSE(form.showsExplanation());
    form.toggleApprovedSurgery(false);
    EXPECT_TRUE(form.showsExplanation());
    form.toggleApprovedSurgery(true);
    EXPECT_FALSE(form.showsExplanation());
    ASSERT_EQ(form.questions().size(), 1u);
    // The question a form starts with has two lines, while one added later has a single line.
    EXPECT_EQ(form.questions()[0].lines, 2);
    form.addQuestion();
    EXPECT_EQ(form.questions().back().lines, 1);
    form.onChangeSelectedReason(3, true);
    EXPECT_TRUE(form.reasons()[3]);
}

// A store whose writes fail while told to.
class FailingWrites : public his::MemoryKeyValueStore {
public:
    // Keeps a pointer to the flag and not its value, so a test can switch failing on after the
    // store has been moved into SharedPref.
    explicit FailingWrites(bool* failing) : failing_(failing) {}
    bool write(std::string_view key, const his::PrefValue& value) override {
        // While failing, the base write is not called at all, so the old value stays in place and
        // the caller gets false.
        return !*failing_ && his::MemoryKeyValueStore::write(key, value);
    }

private:
    bool* failing_;
};

TEST_F(ConsentTemplateTest, AFailedWriteIsToldAndChangesNothing) {
    bool failing = false;
    // Replaces the preferences made in SetUp. They have to be registered again, or the providers
    // would go on using the earlier store, whose writes succeed.
    pref = std::make_shared<his::SharedPref>(std::make_unique<FailingWrites>(&failing),
                                             std::make_shared<his::MemorySecretStore>());
    his::Injector::instance().registerSharedPref(pref);
    // Planted while writes still work; with the flag already set, there would be no template to
    // protect.
    store(R"([{"templateName":"kept"}])");
    failing = true;
    his::DayServiceConsentFormTemplateProvider form(std::nullopt, std::nullopt);
    form.init();
    EXPECT_EQ(form.save(), his::DayServiceConsentTemplateStore::Write::failed);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Consent_templates_not_saved");
    // Only writes fail, so the list still loads the kept template and has something to delete.
    his::DayServiceFormTemplateProvider list;
    list.deleteTemplate(list.templates()[0]);
    // The failed deletion adds its own message to the one from the failed save.
    EXPECT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(stored(), R"([{"templateName":"kept"}])");
    // The list in memory must also keep the template, so that it does not show a deletion that
    // never reached the store.
    ASSERT_EQ(list.templates().size(), 1u);
}

} // namespace consent_test
} // namespace
