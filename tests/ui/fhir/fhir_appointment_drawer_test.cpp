// The appointment request drawer on the stubs of the own hospital server and of another
// hospital: the toolbar button, the searches, the day strip, the slot chips, the cards, the
// required note and the booking.
#include <atomic>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/net/picture_cache.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_linear_calendar.h"
#include "ui/common/context_scope.h"
#include "ui/common/drawer_surface.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/fhir/fhir_appointment_drawer.h"
#include "ui/frame/title_drawer.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::StubServer;

namespace fhir_appointment_drawer_test {

// The stub returns this document whatever the request body holds, so the text a test types brings
// up the suggestion but is not itself checked. The id is what tells this service from "hs-2", used
// later to change the choice.
constexpr const char* kService =
    R"({"id":"hs-1","name":"Cardiology","baseType":"OUTPATIENT","price":15000,"specialty":[{"coding":[{"code":"sp-7"}],"text":"Heart"}]})";
// The gender is in capitals here and in small letters in the patient's record, yet both must show
// as the translated "Female". The two specialties check that the card joins them, as "Heart,
// Lungs".
constexpr const char* kPractitioner =
    R"({"id":"pr-4","code":"D-04","gender":"FEMALE","name":[{"text":"Сараа Бат"}],"specialty":[{"text":"Heart"},{"text":"Lungs"}]})";

// Takes raw JSON objects already joined by commas. The count of 10 is fixed and does not follow
// the number of documents passed in.
std::string pageOf(const std::string& documents) { return R"({"page":0,"count":10,"data":[)" + documents + "]}"; }

// Builds a half-hour slot without a time zone. The hour needs two digits: "2026-01-01" with "09"
// runs from 2026-01-01T09:00:00 to 2026-01-01T09:30:00, and its chip reads "09:00 - 09:30".
std::string slotDoc(const std::string& id, const std::string& day, const std::string& hour, const std::string& status) {
    return R"({"id":")" + id + R"(","status":")" + status + R"(","start":")" + day + "T" + hour + R"(:00:00","end":")" +
           day + "T" + hour + R"(:30:00"})";
}

// The id belongs to the own hospital and differs from the one the other hospital's patient search
// returns. The space in the photo name checks URL encoding, and the missing e-mail entry checks
// that the card shows an empty value.
FhirPatient patientRecord() {
    return FhirPatient::fromJson(parseJsonOrThrow(R"({"id":"fhir-pa1","gender":"female","code":"P-0042",
      "nationalityId":"ШЛ57102206","birthDate":"1957-10-22","photo":[{"url":"photo 1.png"}],
      "address":[{"text":"Улаанбаатар, 3-р хороо"}],
      "name":[{"text":"Должин Бат","family":"Бат","given":["Должин"]}],"telecom":[{"system":"phone","value":"99112233"}],
      "contact":[{"name":{"text":"Сувд Гэрэл","family":"Гэрэл","given":["Сувд"]},"telecom":[{"value":"95550000"}]}]})"));
}

// Runs the drawer between two servers: the inherited stub stands for the own hospital, and "other"
// for the hospital that is searched and booked. Keeping them apart lets a test prove which server
// got a request.
class FhirAppointmentDrawerTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        ASSERT_TRUE(pictures.isValid());
        PictureCache::setFolder(pictures.path());
        // BASE_URL names the own server only. The other hospital is reached through the link
        // handed to the drawer, so a call that wrongly used BASE_URL would show up in the own
        // stub's request count.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=urn:mn:rd\n");
        prefs().setToken("session-token");
        stub->on("POST", "/report/batch-job", StubReply::json("{}"));
        other.on("POST", "/report/api/query/execute/healthcare_service", StubReply::json(pageOf(kService)));
        other.on("POST", "/report/api/query/execute/practitioner", StubReply::json(pageOf(kPractitioner)));
        // Picks the reply by looking for the first day's date anywhere in the request body: that
        // day has one ACTIVE and one BUSY slot, and a body without the date gets the single 11:00
        // slot. The handler runs on the stub's thread, hence the atomic flag.
        other.on("POST", "/report/api/query/execute/slot", [this](const RecordedRequest& r) {
            const bool first = r.body.find("2026-01-01") != std::string::npos;
            StubReply reply = StubReply::json(
                first ? pageOf(slotDoc("sl-1", "2026-01-01", "09", "ACTIVE") + "," + slotDoc("sl-2", "2026-01-01", "10", "BUSY"))
                      : pageOf(slotDoc("sl-5", "2026-01-02", "11", "ACTIVE")));
            // Holds back only the first day's reply, which leaves time to press another day while
            // that request is still under way.
            if (first && slowFirstDay) reply.delay = std::chrono::milliseconds(400);
            return reply;
        });
        // The patient's id at the other hospital. Since it is not "fhir-pa1", the booking body
        // shows whether the drawer looked the patient up there or sent the local id.
        other.on("GET", "/fhir/Patient/_search",
                 StubReply::json(R"({"resourceType":"Bundle","entry":[{"resource":{"id":"far-77"}}]})"));
        other.on("POST", "/appointment/public/appointment/", StubReply::json(R"({"id":"ap-9"})"));
        showWindow(QSize(1400, 900));
    }
    void TearDown() override {
        DialogWindowFixture::TearDown();
        // The temporary folder is deleted together with the fixture, so the cache must stop
        // pointing at it before then.
        PictureCache::setFolder({});
    }
    std::string link() const { return other.baseUrl().toStdString() + "/fhir"; }
    // Opens the drawer as a modal and returns it while it is still showing. The surface and the
    // pending task stay in the fixture, where a test can grab the one and wait on the other.
    FhirCreateAppointmentDrawer* openDrawer() {
        FhirHospital hospital;
        hospital.id = "h2";
        auto* drawer = new FhirCreateAppointmentDrawer(patientRecord(), link(), hospital);
        surface = new DrawerSurface(window_.get(), drawer, DrawerSurface::wideOnLargeWindows(), false);
        // The task is kept beyond this call because it becomes ready only when the modal ends; the
        // booking test takes that as the sign that the drawer closed.
        task.emplace(showModal(surface));
        test::settle();
        return drawer;
    }
    // Types into a search field and takes its first suggestion.
    static void pick(AppAutoCompleteAsync* field, const QString& text) {
        // A failed ASSERT leaves this helper only, and the calling test goes on with its next
        // line.
        ASSERT_TRUE(field);
        test::typeKeys(field->input(), text);
        ASSERT_TRUE(test::waitFor([&] { return !field->suggestions().empty(); }, 3000));
        // Copied rather than referenced, so the item stays valid even if choosing it changes the
        // suggestion list.
        const AutocompleteItem first = field->suggestions().front();
        field->choose(first);
        test::settle();
    }
    static std::vector<QString> chipTexts(FhirCreateAppointmentDrawer* d) {
        std::vector<QString> out;
        for (auto* chip : d->slotChips()) out.push_back(chip->text());
        return out;
    }
    // The service has to come first, because the drawer has no practitioner field until one is
    // chosen. Ends with the first day's slots on screen, so it suits tests that start on that day.
    void chooseDoctor(FhirCreateAppointmentDrawer* d) {
        pick(d->serviceSearch(), "Card");
        ASSERT_TRUE(d->practitionerSearch());
        pick(d->practitionerSearch(), QString::fromUtf8("Сар"));
        // Not loading could also be true before the slot request begins, so the wait asks for the
        // two chips of the first day's reply as well.
        ASSERT_TRUE(test::waitFor([&] { return !d->holder().slotsLoading() && d->slotChips().size() == 2u; }, 3000));
    }

    QTemporaryDir pictures;
    StubServer other;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // Makes 1 January 2026 the current day, matching the stub's first set of slots. At 09:15 the
    // 09:00 slot has already begun, and the tests still expect it to be free to choose.
    ScopedClock clock{DateTime::local(2026, 1, 1, 9, 15)};
    std::atomic<bool> slowFirstDay{false};  // read on the stub's thread
    DrawerSurface* surface = nullptr;
    // Empty until openDrawer() runs; the button test opens its drawer by a press and leaves it
    // unset.
    std::optional<QCoro::Task<std::optional<QVariant>>> task;
};

// Nothing without a patient; with one, the 20 × 20 icon opens the drawer of the tab's hospital in
// a surface that a press beside it leaves open.
TEST_F(FhirAppointmentDrawerTest, TheButtonOpensTheDrawer) {
    auto* host = new QWidget(window_.get());
    window_->setCentralWidget(host);
    FhirHospital hospital;
    hospital.id = "h2";
    // Put on the host before the buttons are made as its children: they are given only a patient
    // and a parent, so the hospital and link checked below come from this scope.
    new ContextScope<FhirTabContext>(host, FhirTabContext{hospital, link()});
    auto* none = new FhirCreateAppointmentRequestBtn(std::nullopt, host);
    EXPECT_EQ(none->size(), QSize(0, 0));
    auto* button = new FhirCreateAppointmentRequestBtn(patientRecord(), host);
    button->show();
    EXPECT_EQ(button->size(), QSize(20, 20));
    EXPECT_EQ(button->toolTip(), translate("Create_appointment_request"));
    QTest::mouseClick(button, Qt::LeftButton);
    test::settle();
    DrawerSurface* opened = nullptr;
    // The press hands back no pointer, so the surface is looked for among the top-level widgets,
    // passing over hidden ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<DrawerSurface*>(w); s && s->isVisible()) opened = s;
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->barrierDismissible());
    auto* drawer = opened->findChild<FhirCreateAppointmentDrawer*>();
    ASSERT_TRUE(drawer);
    // The link ends in "/fhir", but the holder's base must be the bare server address, as the
    // query, file and booking paths do not lie under "/fhir".
    EXPECT_EQ(drawer->holder().base(), other.baseUrl().toStdString());
    EXPECT_EQ(drawer->holder().hospital()->id, "h2");
    // Closing may delete the surface or merely hide it. The guarded pointer turns null on
    // deletion, so the last check can accept either outcome without touching a dead object.
    const QPointer<DrawerSurface> guard(opened);
    QTest::mouseClick(drawer->title()->closeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(!guard || !guard->isVisible());
}

// The searches, the practitioner field made again for another service, the chips' looks, the
// cards, the required note and a booking that closes the drawer.
TEST_F(FhirAppointmentDrawerTest, TheDrawerBooks) {
    FhirCreateAppointmentDrawer* d = openDrawer();
    EXPECT_FALSE(d->practitionerSearch());
    EXPECT_TRUE(d->slotChips().empty());
    EXPECT_FALSE(d->practitionerInfo());
    EXPECT_EQ(d->patientInfo()->itemValue("Name"), QString::fromUtf8("Должин Бат"));
    EXPECT_EQ(d->patientInfo()->itemValue("Patient_id"), "P-0042");
    EXPECT_EQ(d->patientInfo()->itemValue("Gender"), translate("Female"));
    EXPECT_EQ(d->patientInfo()->itemValue("Phone"), "99112233");
    EXPECT_EQ(d->patientInfo()->itemValue("Email"), "");
    EXPECT_EQ(d->patientInfo()->photoUrl().toString(QUrl::FullyEncoded),
              other.baseUrl() + QStringLiteral("/file/file/photo%201.png"));
    chooseDoctor(d);
    ASSERT_TRUE(d->practitionerInfo());
    EXPECT_EQ(d->practitionerInfo()->nameLabel()->text(), QString::fromUtf8("Сараа Бат"));
    EXPECT_EQ(d->practitionerInfo()->genderLabel()->text(), translate("Gender") + " : " + translate("Female"));
    EXPECT_EQ(d->practitionerInfo()->codeLabel()->text(), translate("Code") + " : D-04");
    EXPECT_EQ(d->practitionerInfo()->specialtyLabel()->toolTip(), translate("Specialty") + " : Heart, Lungs");
    EXPECT_EQ(chipTexts(d), (std::vector<QString>{"09:00 - 09:30", "10:00 - 10:30"}));
    auto chips = d->slotChips();
    EXPECT_EQ(chips[0]->look(), FhirSlotWidget::Look::free);
    EXPECT_EQ(chips[1]->look(), FhirSlotWidget::Look::other);
    // A press on the BUSY slot must leave the choice empty.
    QTest::mouseClick(chips[1], Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(d->holder().chosenSlot());
    // The chips are fetched again instead of using the earlier list, so the test does not depend
    // on those widgets outliving an update.
    QTest::mouseClick(d->slotChips()[0], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(d->slotChips()[0]->look(), FhirSlotWidget::Look::chosen);

    // Without the note the form refuses: nothing is sent.
    const std::size_t asked = other.requests().size();
    QTest::mouseClick(d->bookButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(d->noteField()->errorMessage(), AppFormField::requiredMessage(translate("Note")));
    EXPECT_EQ(other.requests().size(), asked);
    // Still zero after both searches and the slot query, which shows that they went to the other
    // hospital alone.
    EXPECT_EQ(stub->requestCount(), 0u);

    d->noteField()->editor()->setText("Chest pain");
    test::settle();
    EXPECT_EQ(d->holder().note(), "Chest pain");
    QTest::mouseClick(d->bookButton(), Qt::LeftButton);
    // The booking runs asynchronously and closes the drawer at its end, so the requests are
    // examined only once the modal's task is ready.
    ASSERT_TRUE(test::waitFor([&] { return task->isReady(); }, 5000));
    const auto booked = other.requestsTo("POST", "/appointment/public/appointment/");
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(booked[0].body)["appointmentSlotId"], "sl-1");
    EXPECT_EQ(parseJsonOrThrow(booked[0].body)["patientId"], "far-77");
    // The batch job goes to the own server, while the appointment itself was posted to the other
    // one.
    EXPECT_EQ(stub->requestsTo("POST", "/report/batch-job").size(), 1u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, "Appointment created successfully");
}

// Another service empties the practitioner field (a new field); the chosen slot goes.
TEST_F(FhirAppointmentDrawerTest, AnotherServiceMakesTheFieldAgain) {
    FhirCreateAppointmentDrawer* d = openDrawer();
    chooseDoctor(d);
    QTest::mouseClick(d->slotChips()[0], Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(d->holder().chosenSlot());
    // Turns null when the old field is destroyed, which tells a newly made field from an old one
    // that was merely cleared.
    QPointer<AppAutoCompleteAsync> before = d->practitionerSearch();
    FhirHealthCareService another = FhirHealthCareService::fromJson(parseJsonOrThrow(R"({"id":"hs-2","name":"ENT","price":0})"));
    // Set on the holder, not through the search field, so the drawer has to follow the holder's
    // change by itself.
    d->holder().chooseService(another);
    test::settle();
    ASSERT_TRUE(d->practitionerSearch());
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(d->practitionerSearch()->text().isEmpty());
    EXPECT_FALSE(d->holder().chosenSlot());
}

// A day picked while the first day's slots still load shows only its own chips, none chosen.
TEST_F(FhirAppointmentDrawerTest, ADayPickedWhileSlotsLoadShowsOnlyItsChips) {
    // Set before the practitioner is picked, since that pick starts the slot request. The test
    // calls pick() directly because chooseDoctor() would wait for the slow reply to arrive.
    slowFirstDay = true;
    FhirCreateAppointmentDrawer* d = openDrawer();
    pick(d->serviceSearch(), "Card");
    pick(d->practitionerSearch(), QString::fromUtf8("Сар"));
    EXPECT_TRUE(d->holder().slotsLoading());
    // The strip starts at the fixed clock's day, so cell 1 is 2 January.
    QTest::mouseClick(d->dayStrip()->dayCells()[1], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(d->holder().day().startOfDay(), DateTime::local(2026, 1, 2));
    ASSERT_TRUE(test::waitFor([&] { return !d->holder().slotsLoading(); }, 3000));
    // Loading can end with the second day's reply while the first day's is still outstanding, so
    // pending replies are awaited before the chips are compared.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(chipTexts(d), (std::vector<QString>{"11:00 - 11:30"}));
    EXPECT_FALSE(d->holder().chosenSlot());
}

// Writes a picture only when HIS_SNAPSHOT_DIR is set; otherwise the test just checks that the
// pressed chip looks chosen.
TEST_F(FhirAppointmentDrawerTest, APictureOfTheDrawer) {
    test::usePictureTexts();
    FhirCreateAppointmentDrawer* d = openDrawer();
    chooseDoctor(d);
    QTest::mouseClick(d->slotChips()[0], Qt::LeftButton);
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(surface->grab().save(dir + QStringLiteral("/fhir-appointment-request.png"))); }
    EXPECT_EQ(d->slotChips()[0]->look(), FhirSlotWidget::Look::chosen);
}

} // namespace fhir_appointment_drawer_test
