// The patient card over the loopback stub: its blocks, the allergy colours, the black-list
// border, the "+" buttons and the blood-group dialog, and a patient switched while a reply is late.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/encounter_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/profile/blood_group_dialog.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/theme/patient_card_palette.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Drives the profile card against a stub server and reads the outcome back from its child widgets
// by object name. Helpers build the server's reply and a patient, and look up block values, chips
// and open dialogs. The fixture owns the window that hosts the card, and it resets the
// process-wide translator and button pause that the tests depend on. A test registers its replies
// before creating a card with a patient, because that alone sends the request. It then waits for
// the load to end and the event queue to settle before it looks at the blocks.
constexpr const char* kResultsPath = "/encounter/encounter/composition/results-by-patient";

// Puts all the allergies into one flat object with an index in each path, and the red flags
// likewise into another. Both template ids are present in the result even when a list is empty;
// the array then holds one empty object.
std::string allergyReply(const std::vector<std::pair<std::string, std::optional<std::string>>>& allergies,
                         const std::vector<std::string>& flags = {}) {
    Json allergy = Json::object();
    for (std::size_t i = 0; i < allergies.size(); ++i) {
        const std::string group = "do27/do31:" + std::to_string(i) + "/do83";
        allergy[group + "/do86/do90"] = allergies[i].first;
        // A missing criticality leaves the key out altogether instead of sending an empty text, so
        // a test can tell "not given" from a value that is not recognised.
        if (allergies[i].second) allergy[group + "/do110/do111|value"] = *allergies[i].second;
        allergy[group + "/do135/do138"] = "Hives";
    }
    Json flag = Json::object();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        flag["dp6:" + std::to_string(i) + "/dp16/dp30/dp33"] = flags[i];
        flag["dp6:" + std::to_string(i) + "/dp16/dp17/dp21|value"] = "Active";
    }
    Json reply = Json::object();
    reply[kAllergyTemplateId] = Json::array({allergy});
    reply[kRedFlagTemplateId] = Json::array({flag});
    return reply.dump();
}

// The code is derived from the id, "p1" giving "C-p1", so a test can tell from the card which
// patient it shows. Blood group, contact and black-list reason stay unset; tests that need them
// add them.
Patient patient(const char* id) {
    Patient p{std::string(id)};
    p.code = std::string("C-") + id;
    p.nationalityId = "УБ85062012";
    p.gender = "FEMALE";
    return p;
}

// The two marker texts keep a missing block or header apart from an empty value: a check for ""
// fails when the block is not there at all.
QString value(SimpleProfileCard* card, const QString& block) {
    auto* w = card->findChild<QWidget*>(QStringLiteral("profileCardBlock:") + block);
    if (!w) return QStringLiteral("<no block>");
    auto* header = w->findChild<InfoHeader*>();
    return header ? header->valueText() : QStringLiteral("<no header>");
}

// A missing block and a block without chips both give an empty list, so the size has to be checked
// before an element is read.
QList<CardChip*> chips(SimpleProfileCard* card, const char* block) {
    auto* w = card->findChild<QWidget*>(QStringLiteral("profileCardBlock:") + QLatin1String(block));
    return w ? w->findChildren<CardChip*>() : QList<CardChip*>();
}

// Name, visibility and type must all match. Null means not open yet, which lets a test poll this
// until the dialog appears.
template <typename T> T* shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

} // namespace HIS_LOCAL
} // namespace

class SimpleProfileCardTest : public test::ServerFixture {
protected:
    // The translator is one shared instance, so texts left by an earlier test are cleared first.
    // Only two keys are installed; the others come back as the key itself, which is why a title is
    // later compared with "Choose_blood_group".
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Female", "Female"}, {"Gender", "Gender"}});
        Translator::instance().setLanguage("en");
        // The pause is static and applies to every such button in the process; TearDown has to put
        // 1000 back or later tests would run with 0.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1600, 800);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    // The window owns the card. Making it the central widget deletes the previous one, so a second
    // call in the same test would leave the first pointer dangling.
    SimpleProfileCard* card(std::optional<Patient> p, SimpleProfileCard::Options options = {}) {
        auto* c = new SimpleProfileCard(std::move(p), std::move(options), window_.get());
        window_->setCentralWidget(c);
        c->show();
        return c;
    }
    // The replies are waited for only once the holder has stopped loading. A timeout gives false,
    // so callers wrap this in ASSERT_TRUE. It says nothing about success: a load that failed
    // counts as loaded too.
    static bool loaded(SimpleProfileCard* c) {
        return his::test::waitFor([&] { return !c->holder().isLoading(); }) && waitForReplies();
    }

    std::unique_ptr<QMainWindow> window_;
    test::RecordingPopupPort popups;
};

// Only "Low" takes the orange colour. "High", "Indeterminate", a missing criticality and the
// unknown "Odd" all become red, so whatever is not plainly low is shown as serious.
TEST_F(SimpleProfileCardTest, AllergyChipsTakeTheColourOfTheirCriticality) {
    stub->on("POST", HIS_LOCAL::kResultsPath,
             StubReply::json(HIS_LOCAL::allergyReply(
                 {{"Dust", "Low"}, {"Penicillin", "High"}, {"Latex", "Indeterminate"}, {"Nuts", std::nullopt}, {"Egg", "Odd"}},
                 {"Fall risk"})));
    auto* c = card(HIS_LOCAL::patient("p1"));
    ASSERT_TRUE(loaded(c));
    test::settle();

    const QColor red = QColor::fromRgba(theme::patientCard::criticalHigh);
    const QColor orange = QColor::fromRgba(theme::patientCard::criticalLow);
    const auto allergies = HIS_LOCAL::chips(c, "Allergies");
    // Must stop the test on a mismatch, because the loop below indexes the five expected pairs by
    // chip position. It also relies on the chips keeping the order of the reply.
    ASSERT_EQ(allergies.size(), 5);
    const std::vector<std::pair<QString, QColor>> want{
        {"Dust", orange}, {"Penicillin", red}, {"Latex", red}, {"Nuts", red}, {"Egg", red}};
    for (int i = 0; i < allergies.size(); ++i) {
        EXPECT_EQ(allergies[i]->text(), want[std::size_t(i)].first);
        EXPECT_EQ(allergies[i]->color(), want[std::size_t(i)].second) << allergies[i]->text().toStdString();
        EXPECT_EQ(allergies[i]->toolTip(), "Hives");
    }
    const auto flags = HIS_LOCAL::chips(c, "Red_flags");
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags[0]->text(), "Fall risk");
    EXPECT_EQ(flags[0]->color(), red);
    EXPECT_TRUE(flags[0]->toolTip().isEmpty());
    EXPECT_LE(c->findChild<QWidget*>("profileCardChips")->maximumWidth(), 400);
}

TEST_F(SimpleProfileCardTest, TheBlocksShowThePatientAndTheBorderFollowsTheBlackList) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    Patient p = HIS_LOCAL::patient("p1");
    // One extra entry has a value and one has none. Both must get a block, named "extra:" plus the
    // label, and the one without a value shows an empty text.
    auto* c = card(p, {.extraInfo = {{"Room", QString("204")}, {"A", std::nullopt}}});
    ASSERT_TRUE(loaded(c));
    // Every block whole: the row wraps rather than cut a label or a value.
    for (const InfoHeader* header : c->findChildren<InfoHeader*>()) {
        // Visibility is asked relative to the card, so blocks that the card itself hides are
        // skipped.
        if (header->isVisibleTo(c)) {
            EXPECT_GE(header->width(), header->sizeHint().width()) << header->labelText().toStdString();
        }
    }
    EXPECT_EQ(HIS_LOCAL::value(c, "Gender"), "Female");
    EXPECT_EQ(HIS_LOCAL::value(c, "Patient_Id"), "C-p1");
    EXPECT_EQ(HIS_LOCAL::value(c, "National_id"), "УБ85062012");
    EXPECT_EQ(HIS_LOCAL::value(c, "Membership"), "");
    EXPECT_EQ(HIS_LOCAL::value(c, "extra:Room"), "204");
    EXPECT_EQ(HIS_LOCAL::value(c, "extra:A"), "");
    EXPECT_NE(c->findChild<QWidget*>("profileCardBlock:BL"), nullptr);
    EXPECT_NE(c->findChild<QWidget*>("profileCardBlackListView"), nullptr) << "View shows read-only too";
    EXPECT_EQ(c->findChildren<CardAddButton*>().size(), 0) << "read-only: no +";
    // Zero alpha means a fully transparent border, which is how a patient without a black-list
    // reason looks.
    EXPECT_EQ(c->borderColor().alpha(), 0);

    p.blackListReason = "Unpaid bills";
    // The id is unchanged, so the card takes over the new reason and recolours its border at once,
    // while the request count stays at 1.
    c->setPatient(p);
    EXPECT_EQ(c->borderColor(), QColor::fromRgba(theme::patientCard::blackListBorder));
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kResultsPath).size(), 1u) << "the same patient is not loaded again";
}

TEST_F(SimpleProfileCardTest, TheBloodGroupTheServerSentIsShown) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    // The patient is parsed from JSON here, not built by the helper, so that the server's spelling
    // "A_POSITIVE" passes through the real parser before it is shown as "A+".
    const Patient p = Patient::fromJson(parseJsonOrThrow(R"({"id":"p1","bloodGroup":"A_POSITIVE"})"));
    auto* c = card(p);
    ASSERT_TRUE(loaded(c));
    EXPECT_EQ(HIS_LOCAL::value(c, "Blood_group"), "A+");
}

// No reply is registered because no request may be made. An editable card still offers the
// blood-group button without a patient, but neither the black-list block nor its button.
TEST_F(SimpleProfileCardTest, WithoutAPatientTheValuesAreEmptyThereIsNoBlackListBlockAndNothingIsAsked) {
    auto* c = card(std::nullopt, {.editable = true});
    test::settle();
    for (const char* block : {"Gender", "Patient_Id", "National_id", "Contact", "Blood_group"})
        EXPECT_EQ(HIS_LOCAL::value(c, block), "") << block;
    EXPECT_EQ(c->findChild<QWidget*>("profileCardBlock:BL"), nullptr);
    EXPECT_EQ(c->findChild<QWidget*>("profileCardAdd:BL"), nullptr);
    EXPECT_NE(c->findChild<QWidget*>("profileCardAdd:Blood_group"), nullptr);
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(SimpleProfileCardTest, APatientSwitchedWhileTheOldReplyIsPendingShowsNoneOfIt) {
    // The body decides the answer: p1 gets its reply 300 ms late and p2 gets it at once, so the
    // old patient's data arrives after the new one's.
    stub->on("POST", HIS_LOCAL::kResultsPath, [](const test::RecordedRequest& r) {
        const bool old = parseJsonOrThrow(r.body)["patientId"] == "p1";
        StubReply reply = StubReply::json(old ? HIS_LOCAL::allergyReply({{"Old allergy", "High"}}, {"Old flag"})
                                              : HIS_LOCAL::allergyReply({{"New allergy", "Low"}}));
        if (old) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    auto* c = card(HIS_LOCAL::patient("p1"));
    // The first request must have reached the stub before the switch; otherwise there might be no
    // old reply on its way and the test would prove nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 1; }));
    c->setPatient(HIS_LOCAL::patient("p2"));
    // Checked without running the event loop in between: setPatient itself has to clear the chips,
    // not the arrival of the next reply.
    EXPECT_TRUE(HIS_LOCAL::chips(c, "Allergies").isEmpty());
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 2; }));
    // This wait has to outlast the delayed p1 reply, since the checks below only count once that
    // reply has come in and been dropped.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto allergies = HIS_LOCAL::chips(c, "Allergies");
    ASSERT_EQ(allergies.size(), 1);
    EXPECT_EQ(allergies[0]->text(), "New allergy");
    // The p2 reply carries no flags, so a chip here could only be "Old flag" from the previous
    // patient.
    EXPECT_TRUE(HIS_LOCAL::chips(c, "Red_flags").isEmpty());
    EXPECT_EQ(HIS_LOCAL::value(c, "Patient_Id"), "C-p2");
}

TEST_F(SimpleProfileCardTest, AFailedLoadShowsTheErrorMarkAndALateReplyNeverTouchesAClosedCard) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}", 500));
    auto* c = card(HIS_LOCAL::patient("p1"));
    ASSERT_TRUE(loaded(c));
    test::settle();
    EXPECT_NE(c->findChild<QWidget*>("profileCardLoadError"), nullptr);
    EXPECT_TRUE(HIS_LOCAL::chips(c, "Allergies").isEmpty());

    StubReply late = StubReply::json(HIS_LOCAL::allergyReply({{"Dust", "Low"}}));
    // The delay keeps the reply outstanding while the card is deleted below. A callback that still
    // used the card would then touch freed memory, so reaching the end without a crash is the
    // actual check.
    late.delay = std::chrono::milliseconds(200);
    stub->on("POST", HIS_LOCAL::kResultsPath, late);
    c->setPatient(HIS_LOCAL::patient("p2"));
    // Deleting a child widget detaches it from its parent, so the window does not delete it a
    // second time in TearDown.
    delete c;
    EXPECT_TRUE(waitForReplies());
    test::settle();
}

TEST_F(SimpleProfileCardTest, TheBloodGroupDialogSavesOnlyAChosenGroup) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    // The menu is filled from this list in its order, so entry 1 is "AB_NEGATIVE".
    stub->on("GET", "/main/app/enums", StubReply::json(R"({"bloodGroup":["A_POSITIVE","AB_NEGATIVE"]})"));
    stub->on("PUT", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
    auto* c = card(HIS_LOCAL::patient("p1"), {.editable = true});
    ASSERT_TRUE(loaded(c));
    test::settle();
    auto* plus = c->findChild<CardAddButton*>("profileCardAdd:Blood_group");
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    BloodGroupDialog* dialog = nullptr;
    // The assignment inside the condition is intended: it stores the pointer for the steps below
    // and ends the wait as soon as it is not null.
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = HIS_LOCAL::shown<BloodGroupDialog>("bloodGroupDialog")); }));
    EXPECT_FALSE(dialog->barrierDismissible());
    EXPECT_EQ(dialog->title(), "Choose_blood_group");
    EXPECT_TRUE(dialog->saveButton()->isButtonDisabled()) << "Save waits for a choice";
    EXPECT_TRUE(dialog->dropdown()->showsHint());

    dialog->dropdown()->openMenu();
    ASSERT_NE(dialog->dropdown()->menu(), nullptr);
    const auto entries = dialog->dropdown()->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    entries[1]->trigger();
    EXPECT_FALSE(dialog->saveButton()->isButtonDisabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The PUT reply holds only the id, so "AB-" has to come from the choice made in the dialog and
    // not from the server's answer.
    ASSERT_TRUE(his::test::waitFor([&] { return HIS_LOCAL::value(c, "Blood_group") == "AB-"; }));
    const auto puts = stub->requestsTo("PUT", "/main/patient/p1");
    ASSERT_EQ(puts.size(), 1u);
    Json want = Json::object();
    want["bloodGroup"] = "AB_NEGATIVE";
    // The whole body is compared, so sending any other field of the patient along with the blood
    // group would fail here.
    EXPECT_EQ(parseJsonOrThrow(puts[0].body), want);
}

TEST_F(SimpleProfileCardTest, WithoutAVisitTheTemplateButtonsOpenNothing) {
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    // Records the dialogs asked for instead of opening them, so an empty list shows that the click
    // led nowhere.
    test::ScriptedDialogPort dialogs;
    auto* c = card(HIS_LOCAL::patient("p1"), {.editable = true});
    ASSERT_TRUE(loaded(c));
    test::settle();
    QTest::mouseClick(c->findChild<CardAddButton*>("profileCardAdd:Allergies"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialogs.opened.empty());

    // The visit is set on the existing card's holder. The same button then has to work without the
    // card being built again.
    c->holder().setVisitId(std::string("v1"));
    test::settle();
    QTest::mouseClick(c->findChild<CardAddButton*>("profileCardAdd:Allergies"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return dialogs.opened.size() == 1; }));
    EXPECT_EQ(dialogs.opened[0].name, templates_dialogs::kFormTemplate.name);
    // The allergy button passes its own template id; the form dialog is a general one and learns
    // from this argument what to show.
    EXPECT_EQ(dialogs.opened[0].arguments["templateId"], kAllergyTemplateId);
}

} // namespace his
