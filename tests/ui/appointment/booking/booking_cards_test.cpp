// The booking drawer's patient tile, cards and buttons, offscreen over the stub: the tile's
// gestures and red flags, the cards' looks, the buttons' labels, visibility and press.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/delay_timer.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/patient_card_holder.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/appointment/booking/booking_buttons.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/appointment_palette.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::booking_cards_test {
namespace {

using test::StubReply;
namespace palette = theme::appointment;

constexpr const char* kResults = "/encounter/encounter/composition/results-by-patient";

// Builds a reply in which each flag has its own numbered group: flag 0 goes under bg27:0 and flag
// 1 under bg27:1, each with its text and the value "Active". The groups are flat keys in one
// object, which sits in an array under the template id. With no flags the array still holds one
// empty object.
std::string flagsReply(const std::vector<std::string>& flags) {
    Json result = Json::object();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string group = "bg27:" + std::to_string(i) + "/bg55";
        result[group + "/bg63/bg64"] = flags[i];
        result[group + "/bg68/bg71|value"] = "Active";
    }
    Json reply = Json::object();
    reply[kRedFlagTemplateId] = Json::array({result});
    return reply.dump();
}

// Name and code follow from the id, so "p1" becomes "Patient p1" and "C-p1". The national id and
// the blacklist reason stay unset, and tests that need them add them.
Patient patient(const char* id, std::optional<bool> verified) {
    Patient p{std::string(id)};
    p.verified = verified;
    p.fullNAME = std::string("Patient ") + id;
    p.code = std::string("C-") + id;
    return p;
}

class BookingCardsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base class goes first, as the fixture's own parts are added on top of it.
        ServerFixture::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 400);
        window_->show();
        // The health summary is answered through the registry, so it shows up in summaries and not
        // in dialogs.opened. The coroutine reads its arguments before finishing and awaits
        // nothing, so the reference to them stays valid.
        DialogRegistry::instance().add(emr_dialogs::kHealthSummary.dialogName(), [this](QWidget*, const Json& args) -> QCoro::Task<std::optional<Json>> {
            summaries.push_back(args.value("patientId", std::string()));
            co_return std::nullopt;
        });
    }
    void TearDown() override {
        // The registry is a shared instance that outlives the test, and the handler holds this
        // fixture's pointer, so it must be removed here.
        DialogRegistry::instance().remove(emr_dialogs::kHealthSummary.dialogName());
        // Destroys the widgets parented to the window while the ports and the server still exist.
        window_.reset();
        ServerFixture::TearDown();
    }

    // Calling this again changes the answer for later requests, which is how the reload test gets
    // a different set of flags.
    void flags(std::vector<std::string> shown) { stub->on("POST", kResults, StubReply::json(flagsReply(shown))); }

    static std::vector<QString> texts(const std::vector<QLabel*>& labels) {
        std::vector<QString> out;
        for (const QLabel* l : labels) out.push_back(l->text());
        return out;
    }

    std::unique_ptr<QWidget> window_;
    test::ScriptedDialogPort dialogs;
    test::RecordingPopupPort popups;
    std::vector<std::string> summaries;
};

TEST_F(BookingCardsTest, OnlyAQuickPatientsTileAnswersATapAndEveryTileADoubleTap) {
    flags({});
    ManualTimers timers;
    // A single tap can only be told from a double one after the system's double-click interval, so
    // the tests advance the timers by that much after each click.
    const auto tapWait = std::chrono::milliseconds(QApplication::doubleClickInterval());

    auto* verified = new BookAppointmentPatientListTile(patient("p1", true), {}, window_.get());
    verified->show();
    // isVisibleTo() leaves out whether the ancestor itself is on screen, so it tells the mark's
    // own state.
    EXPECT_FALSE(verified->quickPatientMark()->isVisibleTo(verified));
    EXPECT_EQ(verified->itemValue("Name")->text(), "Patient p1");
    EXPECT_EQ(verified->itemValue("Patient_id")->text(), "C-p1");
    QTest::mouseClick(verified, Qt::LeftButton, {}, QPoint(4, 4));
    // Without this step the empty list would prove nothing, as a tap could still be waiting for
    // its timer.
    timers.advance(tapWait);
    EXPECT_TRUE(dialogs.opened.empty());
    QTest::mouseDClick(verified, Qt::LeftButton, {}, QPoint(4, 4));
    timers.advance(tapWait);
    EXPECT_EQ(summaries, std::vector<std::string>{"p1"});
    EXPECT_TRUE(dialogs.opened.empty());

    std::vector<Patient> handedBack;
    Patient completed = patient("p2", true);
    completed.fullNAME = std::string("Completed Two");
    // The profile dialog is scripted to return the same patient, now verified and renamed, as if
    // the user had completed the form.
    dialogs.results["PatientProfile"] = completed.toJson();
    auto* quick = new BookAppointmentPatientListTile(patient("p2", false), [&](const Patient& p) { handedBack.push_back(p); },
                                                     window_.get());
    quick->show();
    EXPECT_TRUE(quick->quickPatientMark()->isVisibleTo(quick));
    EXPECT_EQ(quick->quickPatientMark()->toolTip(), translate("Quick_patient"));
    QTest::mouseClick(quick, Qt::LeftButton, {}, QPoint(4, 4));
    timers.advance(tapWait);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "PatientProfile");
    EXPECT_EQ(dialogs.opened[0].arguments["id"], "p2");
    EXPECT_EQ(dialogs.opened[0].arguments["startEditing"], true);
    // The dialog has already returned, but the caller hears of it only after a further delay,
    // which the next line lets pass.
    EXPECT_TRUE(handedBack.empty());
    timers.advance(std::chrono::milliseconds(BookingPatientTileState::kSavedPatientDelayMs));
    ASSERT_EQ(handedBack.size(), 1u);
    // The tile redraws itself from the returned patient: the new name appears, and the mark goes
    // because that patient is verified.
    EXPECT_EQ(quick->itemValue("Name")->text(), "Completed Two");
    EXPECT_FALSE(quick->quickPatientMark()->isVisibleTo(quick));
}

TEST_F(BookingCardsTest, RedFlagsReloadAfterTheFormIsSavedAndEmptyForAPatientWithoutThem) {
    flags({"Fall risk", "Latex"});
    Patient blackListed = patient("p1", true);
    // A blacklist reason alone is enough to highlight the tile; the second patient has none and
    // the highlight goes.
    blackListed.blackListReason = std::string("Unpaid");
    auto* tile = new BookAppointmentPatientListTile(blackListed, {}, window_.get());
    tile->show();
    EXPECT_TRUE(tile->highlighted());
    ASSERT_TRUE(test::waitFor([&] { return tile->redFlagLabels().size() == 2; }));
    EXPECT_EQ(texts(tile->redFlagLabels()), (std::vector<QString>{"Fall risk", "Latex"}));

    // The reply is changed before the button is pressed, so a third label can only come from a
    // fresh request.
    flags({"Fall risk", "Latex", "Seizures"});
    // A result of true from the form dialog is what sets off the reload.
    dialogs.results[templates_dialogs::kFormTemplate.name] = true;
    QTest::mouseClick(tile->addRedFlagButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return tile->redFlagLabels().size() == 3; }));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["templateId"], kRedFlagTemplateId);

    flags({});
    tile->setPatient(patient("p2", true));
    EXPECT_FALSE(tile->highlighted());
    // Checked before the new reply arrives: the previous patient's flags must vanish at once and
    // not linger during loading.
    EXPECT_TRUE(tile->redFlagLabels().empty());
    // The three requests are the first load, the reload after the form and the load for the second
    // patient.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kResults).size() == 3; }));
    // Waits for the answer itself, so that the check below sees the state after an empty reply and
    // not just before it.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(tile->redFlagLabels().empty());

    QTest::mouseClick(tile->viewButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.opened.size(), 2u);
    // The view button follows the patient set last, not the one the tile was built with.
    EXPECT_EQ(dialogs.opened[1].arguments["patientId"], "p2");
}

TEST_F(BookingCardsTest, TheCardsDrawTheirAnswers) {
    stub->on("GET", "/main/patient/check-emd/UB01", StubReply::json("true"));
    stub->on("GET", "/emd/emd/getPatientData/UB01",
             StubReply::json(R"({"result":{"details":[{"hospitalName":"City","status":"Тусламж үйлчилгээг авч байна.","serviceNumber":"S-1"}]}})"));
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"a1","voided":false,"service":{"id":"s1","name":"Consult"}}],"totalCount":1,"totalPage":1})"));

    std::vector<bool> reported;
    auto* none = new InsuranceInfoCard(std::nullopt, [&](bool b) { reported.push_back(b); }, window_.get());
    // Without an id the card has its final look straight after construction, so nothing is awaited
    // here.
    EXPECT_EQ(none->textLabel()->text(), translate("No_insurance"));
    EXPECT_EQ(none->boxColor(), QColor::fromRgba(palette::warningBox));
    EXPECT_TRUE(none->warningIcon()->isVisibleTo(none));
    auto* insured = new InsuranceInfoCard(std::string("UB01"), [&](bool b) { reported.push_back(b); }, window_.get());
    // The callback serves as the signal that the insurance check has been answered.
    ASSERT_TRUE(test::waitFor([&] { return !reported.empty(); }));
    EXPECT_EQ(insured->textLabel()->text(), translate("Has_insurance"));
    EXPECT_EQ(insured->boxColor(), QColor::fromRgba(palette::noteBox));
    EXPECT_FALSE(insured->warningIcon()->isVisibleTo(insured));

    auto* withoutId = new EmdInfoCard(patient("p1", true), window_.get());
    // A patient without a national id gets no box, so the card takes up no visible place.
    EXPECT_FALSE(withoutId->box()->isVisibleTo(withoutId));
    Patient citizen = patient("p2", true);
    citizen.nationalityId = std::string("UB01");
    auto* open = new EmdInfoCard(citizen, window_.get());
    EXPECT_TRUE(open->box()->isVisibleTo(open));
    EXPECT_TRUE(open->spinner()->isVisibleTo(open));
    // While loading, the box has the note colour; the status in the reply then turns it to the
    // warning colour and swaps in the error icon.
    EXPECT_EQ(open->boxColor(), QColor::fromRgba(palette::noteBox));
    ASSERT_TRUE(test::waitFor([&] { return !open->state().isLoading(); }));
    EXPECT_FALSE(open->spinner()->isVisibleTo(open));
    // The sentence joins the hospital, the status and the service number. The status starts with a
    // capital in the reply and with a small letter here, since it now stands in mid-sentence.
    EXPECT_EQ(open->textLabel()->text(), QString::fromUtf8("City дээр тусламж үйлчилгээг авч байна. Битүүмжийн дугаар: S-1"));
    EXPECT_EQ(open->boxColor(), QColor::fromRgba(palette::warningBox));
    EXPECT_TRUE(open->errorIcon()->isVisibleTo(open));
    EXPECT_FALSE(open->infoIcon()->isVisibleTo(open));
    // A child added to a window that is already shown stays hidden until it is shown itself. The
    // checks above work without that, but the click needs a visible card.
    open->show();
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "EmdPatientInfoDialog");

    AppointmentSlot slot;
    slot.id = std::string("sl1");
    slot.startDateTime = DateTime::local(2025, 3, 3, 9, 0);
    slot.endDateTime = DateTime::local(2025, 3, 3, 9, 30);
    auto* duplicate = new DuplicatedAppointmentInfo(std::string("p1"), slot, window_.get());
    // Nothing is shown until the search has answered with an appointment.
    EXPECT_FALSE(duplicate->box()->isVisibleTo(duplicate));
    ASSERT_TRUE(test::waitFor([&] { return duplicate->box()->isVisibleTo(duplicate); }));
    EXPECT_EQ(duplicate->textLabel()->text(), translate("Duplicated_appointment_found") + ": Consult, ");
}

TEST_F(BookingCardsTest, TheButtonsLabelsVisibilityAndPress) {
    // A missing type and OUTPATIENT share one label, while EMERGENCY offers to pay later.
    const std::pair<std::optional<std::string>, const char*> labels[] = {
        {std::nullopt, "Book_an_appointment"}, {std::string("OUTPATIENT"), "Book_an_appointment"},
        {std::string("EMERGENCY"), "Pay_later"}};
    for (const auto& [type, key] : labels) {
        AppointmentBookPayLaterBtn button({}, type, window_.get());
        EXPECT_EQ(button.button()->text(), translate(key));
    }

    AppointmentBookPayNowBtn unverified({}, patient("p1", false), window_.get());
    // For an unverified patient the button is not created at all, so the accessor returns null
    // instead of a hidden or disabled button.
    EXPECT_EQ(unverified.button(), nullptr);
    AppointmentBookPayNowBtn shown({}, patient("p1", true), window_.get());
    ASSERT_NE(shown.button(), nullptr);
    EXPECT_EQ(shown.button()->text(), translate("Pay"));
    // The base address is given again beside the switch, because the booking at the end of this
    // test still has to reach the stub.
    Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\nDIRECT_PAY=false\n");
    AppointmentBookPayNowBtn switchedOff({}, patient("p1", true), window_.get());
    EXPECT_EQ(switchedOff.button(), nullptr);

    // The id in this reply leads to the next request: v9 becomes part of the check-all-booked path
    // registered below.
    stub->on("POST", "/main/visit/complete", StubReply::json(R"({"id":"v9"})"));
    stub->on("GET", "/main/visit/v9/check-all-booked", StubReply::json("true"));
    std::vector<bool> loading;
    std::vector<std::optional<bool>> closed;
    BookingButtonOptions options;
    options.getBody = [] {
        return std::optional<BookingBody>(CreateBodyAppointment("sl1", DateTime::local(2025, 3, 3, 9, 0), false, "loc1",
                                                                nullptr, "p1", "s1", "CONSULT", "sp1"));
    };
    options.onChangeLoading = [&](bool on) { loading.push_back(on); };
    options.closeDrawer = [&](std::optional<bool> result) { closed.push_back(result); };
    // A one-millisecond interval keeps the test from waiting at the normal pace.
    options.interval = std::chrono::milliseconds(1);
    options.disabled = true;
    auto* later = new AppointmentBookPayLaterBtn(options, std::nullopt, window_.get());
    later->show();
    QTest::mouseClick(later->button(), Qt::LeftButton);
    // Gives a request wrongly sent by the disabled button time to show up. The count covers the
    // whole test, so building the earlier buttons must not have sent anything either.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
    later->setBookingDisabled(false);
    QTest::mouseClick(later->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !closed.empty(); }));
    // The drawer closes exactly once, with true for success, and loading is switched on and then
    // off again.
    EXPECT_EQ(closed, (std::vector<std::optional<bool>>{true}));
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(stub->requestsTo("POST", "/main/visit/complete").size(), 1u);
}

} // namespace
} // namespace his::booking_cards_test
