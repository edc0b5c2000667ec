// The encounter and appointment views, the vital-sign strip and the code and participant widgets
// offscreen over the stub of the record store.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/url_opener.h"
#include "core/lookup/record_column_providers.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/status_card.h"
#include "ui/emr/record_columns.h"
#include "ui/fhir/fhir_detail_views.h"
#include "ui/fhir/fhir_value_widgets.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace fhir_detail_views_test {

// The name of the queried collection is appended to this path, as in "blood_pressure" or
// "service_request".
constexpr const char* kQuery = "/report/api/query/execute/";

// An empty string gives a valid page with no documents, which serves as the reply for queries that
// have no data of their own.
std::string storePage(const std::string& documents) { return R"({"page":0,"count":10,"data":[)" + documents + "]}"; }

// Each part carries a variant to tell apart: a participant without a reference, codings with a
// web, a file and no system, a second type that must stay unseen, and dates in universal time,
// with an offset and without a zone. The status is one the status table does not know.
constexpr const char* kEncounter = R"({"id":"e1","status":"finished","subject":{"reference":"Patient/pa 1"},
  "participant":[{"actor":{"reference":"Practitioner/pr1","display":"Dr. Bat"}},
                 {"actor":{"reference":"RelatedPerson/r1","display":"Dorj"}},{"actor":{"display":"Nurse Saraa"}}],
  "serviceProvider":{"display":"Central Hospital"},"location":[{"location":{"display":"Room 204"}}],
  "type":[{"text":"Consultation","coding":[{"system":"http://snomed.info/sct","display":"Consult"},
                                           {"system":"file:///etc/passwd","display":"Local"},{"display":"Plain"}]},
          {"text":"Second type","coding":[{"display":"Unseen"}]}],
  "serviceType":[{"reference":{"display":"Cardiology"}}],"length":{"value":45,"unit":"min"},
  "plannedStartDate":"2026-03-01T09:00:00Z","plannedEndDate":"2026-03-01T10:00:00+08:00",
  "actualPeriod":{"start":"2026-03-01T09:05:00"}})";

// The second specialty checks that only the first is shown. The end at 15:00 universal time falls
// on the next day in the Tokyo zone used by the test.
constexpr const char* kAppointment = R"({"id":"a1","status":"BOOKED","start":"2026-04-02T14:30:00Z",
  "end":"2026-04-02T15:00:00Z","minutesDuration":30,"description":"Bring earlier results",
  "participant":[{"actor":{"reference":"Patient/pa1","display":"Dorj"}}],
  "specialty":[{"coding":[{"display":"Cardiology"},{"display":"Heart"}]},{"coding":[{"display":"Other"}]}]})";

class FhirDetailViewsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // Answers whatever has no reply of its own with an empty page, so the remaining vital
        // signs load without error and show no value.
        stub->onAny([](const RecordedRequest&) { return StubReply::json(storePage("")); });
        // Blood pressure holds two quantities side by side, where body weight has a single
        // valueQuantity; the strip must merge the two into "120/80 mmHg".
        stub->on("POST", std::string(kQuery) + "blood_pressure",
                 StubReply::json(storePage(R"({"systolic":{"value":120,"unit":"mmHg"},"diastolic":{"value":80,"unit":"mmHg"}})")));
        stub->on("POST", std::string(kQuery) + "body_weight",
                 StubReply::json(storePage(R"({"valueQuantity":{"value":70.5,"unit":"kg"}})")));
        // Three documents for two rows: the first is complete, the second has its name only in a
        // coding and lacks requester, performer and priority, and the third has a code that is
        // plain text instead of an object.
        stub->on("POST", std::string(kQuery) + "service_request",
                 StubReply::json(storePage(R"({"status":"active","priority":"urgent","code":{"text":"Chest X-ray"},
                                          "requester":{"display":"Dr. Bat"},"performer":[{"display":"Radiology"},{"display":"Dr. Oyun"}]},
                                         {"status":"completed","code":{"coding":[{"display":"Blood count"}]}},
                                         {"code":"not a concept"})")));
        // The two actors differ in kind: the practitioner must land in the third column and the
        // location in the fourth, each leaving the other cell empty.
        stub->on("POST", std::string(kQuery) + "appointment_response",
                 StubReply::json(storePage(R"({"participantType":[{"text":"Attender"}],"appointment":{"display":"Cardiology visit"},
                                          "actor":{"reference":"Practitioner/pr1","display":"Dr. Bat"},"participantStatus":"accepted"},
                                         {"participantType":[{"coding":[{"display":"Room"}]}],
                                          "actor":{"reference":"Location/l1","display":"Room 204"},"participantStatus":"tentative"})")));
        showWindow(QSize(1200, 900));
    }
    // The window takes ownership of the view, and showing another one replaces it, so a pointer
    // from an earlier call must not be used afterwards.
    template <class View> View* shown(View* view) {
        window_->setCentralWidget(view);
        test::settle();
        return view;
    }
    // Finds a value by its label's object name. The text "(missing)" keeps a label that does not
    // exist apart from one that exists and is empty.
    static QString value(QWidget* view, const char* name) {
        auto* label = view->findChild<QLabel*>(QStringLiteral("fhirValue:") + QLatin1String(name));
        return label ? label->text() : QStringLiteral("(missing)");
    }
    // Reads the cells from the table's model, top to bottom, so the comparison covers the order
    // and number of rows too.
    static QStringList column(AppTable* table, int c) {
        QStringList out;
        for (int r = 0; r < table->model().rowCount(); ++r) out << table->model().index(r, c).data().toString();
        return out;
    }
};

TEST_F(FhirDetailViewsTest, TheEncounterViewShowsItsRecordVitalSignsAndRequests) {
    // Set before the view is built, so the expected times do not depend on the zone of the machine
    // running the test.
    test::ScopedTimeZone zone("Asia/Tokyo");  // nine hours ahead of universal time
    auto* view = shown(new FhirEncounterDetails(FhirEncounter::fromJson(Json::parse(kEncounter))));
    // The table appears with the reply to the service request query, while the vital signs come
    // from queries of their own; the wait after it covers those.
    ASSERT_TRUE(test::waitFor([&] { return view->table() != nullptr; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();

    FhirPatientVitalSign* strip = view->vitalSigns();
    EXPECT_EQ(strip->valueText("blood_pressure"), "120/80 mmHg");
    EXPECT_EQ(strip->valueText("body_weight"), "70.5 kg");
    // The query for this sign got the empty page, so the strip shows no text and no unit.
    EXPECT_EQ(strip->valueText("heart_rate"), "");
    EXPECT_EQ(strip->findChild<QLabel*>("fhirVitalLabel:oxygen_saturation")->text(), translate("SpO₂"));
    EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);

    QStringList participants;
    for (auto* row : view->findChildren<AppFormField*>("fhirParticipantRow")) participants << row->text();
    // The prefix comes from the part of the reference before the slash, such as "Practitioner" in
    // "Practitioner/pr1". The nurse has no reference and is shown by name alone.
    EXPECT_EQ(participants, (QStringList{translate("Practitioner") + ": Dr. Bat", translate("RelatedPerson") + ": Dorj",
                                         "Nurse Saraa"}));
    EXPECT_EQ(view->findChild<FhirParticipantWidget*>()->rows().front()->findChild<FieldLabel*>()->label(),
              translate("Participants"));

    EXPECT_EQ(value(view, "serviceProvider"), "Central Hospital");
    EXPECT_EQ(value(view, "location"), "Room 204");
    EXPECT_EQ(value(view, "serviceType"), "Cardiology");
    EXPECT_EQ(value(view, "duration"), "45 min");
    // Zoned texts in the workstation's time, an unzoned one as it stands.
    EXPECT_EQ(value(view, "plannedStartDate"), "2026-03-01 18:00");
    // 10:00 at +08:00 is 02:00 universal time, which is 11:00 in Tokyo.
    EXPECT_EQ(value(view, "plannedEndDate"), "2026-03-01 11:00");
    EXPECT_EQ(value(view, "actualStartDate"), "2026-03-01 09:05");
    // The period has no end. The label is still there with an empty text, or the helper would
    // return "(missing)".
    EXPECT_EQ(value(view, "actualEndDate"), "");
    auto* status = view->findChild<StatusCard*>("fhirStatusCard");
    EXPECT_EQ(status->text(), "finished");  // not in the status table: the status itself
    EXPECT_EQ(status->color(), QColor::fromRgba(0xFF2B4399));

    // The first type only, one entry per coding, each labelled with the type's text.
    const auto codes = view->findChildren<FhirCodeWidget*>();
    ASSERT_EQ(codes.size(), 1);
    ASSERT_EQ(codes[0]->entries().size(), 3u);
    for (FhirCodeEntry* entry : codes[0]->entries())
        EXPECT_EQ(entry->field()->findChild<FieldLabel*>()->label(), "Consultation");
    // A coding without a system is listed like the others; the system matters only when the entry
    // is pressed.
    EXPECT_EQ(codes[0]->entries()[2]->field()->text(), "Plain");

    // The document that is no service request is left out.
    AppTable* table = view->table();
    EXPECT_EQ(column(table, 0), (QStringList{"Chest X-ray", "Blood count"}));
    EXPECT_EQ(column(table, 1), (QStringList{"Dr. Bat", ""}));
    EXPECT_EQ(column(table, 2), (QStringList{"Radiology, Dr. Oyun", ""}));
    EXPECT_EQ(column(table, 3), (QStringList{"urgent", ""}));
    QStringList headers;
    // The labels are read from the column definitions, not from the translated header, so the
    // expected texts are plain English.
    for (int c = 0; c < table->model().columnCount(); ++c) headers << QString::fromStdString(table->model().column(c).label);
    EXPECT_EQ(headers, (QStringList{"Name", "Requested", "Performer", "Priority", "Status"}));
}

// Another encounter clears the card and asks again; the same one asks nothing.
TEST_F(FhirDetailViewsTest, ReplacingTheEncounterFetchesOnlyForAnotherId) {
    auto* view = shown(new FhirEncounterDetails(FhirEncounter::fromJson(Json::parse(kEncounter))));
    ASSERT_TRUE(test::waitFor([&] { return view->card() != nullptr; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const std::size_t asked = stub->requestCount();
    // What one encounter costs in requests, vital signs and service requests together. Loading a
    // second encounter must bring the total to 18.
    EXPECT_EQ(asked, 9u);
    view->setRecord(FhirEncounter::fromJson(Json::parse(kEncounter)));
    // Gives a request started by mistake the chance to go out before the count is compared.
    test::settle();
    EXPECT_EQ(stub->requestCount(), asked);
    EXPECT_NE(view->card(), nullptr);

    Json other = Json::parse(kEncounter);
    other["id"] = "e2";
    other["serviceProvider"]["display"] = "Second Hospital";
    // Replaced before the new record is set, because setting it starts the query.
    stub->on("POST", std::string(kQuery) + "service_request", StubReply::json("{}", 500));
    view->setRecord(FhirEncounter::fromJson(other));
    // Checked without letting the event loop run: the old card must go at once, or the first
    // encounter's requests would stand under the second one's details until the reply came.
    EXPECT_EQ(view->card(), nullptr);
    EXPECT_EQ(value(view, "serviceProvider"), "Second Hospital");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(stub->requestCount(), 2 * asked);
    EXPECT_EQ(view->card(), nullptr);  // the failed query shows no card
    // The strip loads on its own, so the failed service request query must not empty it.
    EXPECT_EQ(view->vitalSigns()->valueText("blood_pressure"), "120/80 mmHg");
}

// Follows one appointment from its document to the labels and the response table, then swaps in a
// record with an unknown status and no specialty.
TEST_F(FhirDetailViewsTest, TheAppointmentViewShowsItsRecordAndResponses) {
    test::ScopedTimeZone zone("Asia/Tokyo");
    auto* view = shown(new FhirAppointmentDetails(FhirAppointment::fromJson(Json::parse(kAppointment))));
    ASSERT_TRUE(test::waitFor([&] { return view->table() != nullptr; }, 5000));
    test::settle();
    EXPECT_EQ(value(view, "start"), "2026-04-02 23:30");
    // 15:00 universal time plus nine hours is midnight, so the date moves on to 3 April.
    EXPECT_EQ(value(view, "end"), "2026-04-03 00:00");
    EXPECT_EQ(value(view, "minutesDuration"), "30");
    // The displays of the first specialty's codings are joined; "Other", from the second, must not
    // appear.
    EXPECT_EQ(value(view, "specialty"), "Cardiology, Heart");
    auto* status = view->findChild<StatusCard*>("fhirStatusCard");
    EXPECT_EQ(status->text(), statusMap().label("BOOKED").value());
    EXPECT_EQ(status->color(), QColor::fromRgba(0xFF6699FF));
    EXPECT_EQ(view->findChild<AppFormField*>("fhirAppointmentDescription")->text(), "Bring earlier results");
    EXPECT_EQ(view->findChild<AppFormField*>("fhirParticipantRow")->text(), translate("Patient") + ": Dorj");

    AppTable* table = view->table();
    EXPECT_EQ(column(table, 0), (QStringList{"Attender", "Room"}));
    EXPECT_EQ(column(table, 1), (QStringList{"Cardiology visit", ""}));
    EXPECT_EQ(column(table, 2), (QStringList{"Dr. Bat", ""}));
    EXPECT_EQ(column(table, 3), (QStringList{"", "Room 204"}));
    const auto& seen = stub->requestsTo("POST", std::string(kQuery) + "appointment_response");
    ASSERT_EQ(seen.size(), 1u);

    // A status without a label or colour: an empty card in the brand colour.
    Json plain = Json::parse(kAppointment);
    plain["id"] = "a2";
    plain["status"] = "unheard-of";
    plain.erase("specialty");
    view->setRecord(FhirAppointment::fromJson(plain));
    // Looked up again because setting a record may build the card anew, which would leave the
    // earlier pointer dangling.
    status = view->findChild<StatusCard*>("fhirStatusCard");
    // Unlike the encounter view, which falls back to the status itself, this view leaves the text
    // of an unknown status empty.
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(status->color(), QColor::fromRgba(0xFF2B4399));
    // Without a specialty the label is not made at all, rather than shown empty.
    EXPECT_EQ(view->findChild<QLabel*>("fhirValue:specialty"), nullptr);
}

// A coding's http or https system opens through the opener; a file address and an entry
// without system open nothing.
TEST_F(FhirDetailViewsTest, ACodeEntryTapOpensOnlyWebAddresses) {
    auto recorder = std::make_unique<RecordingUrlOpener>();
    // The raw pointer is taken before ownership moves to the global opener; it is good only until
    // another opener is set.
    RecordingUrlOpener* opener = recorder.get();
    setUrlOpener(std::move(recorder));
    FhirCode code = FhirCode::fromJson(Json::parse(kEncounter)["type"][0]);
    auto* widget = shown(new FhirCodeWidget(code));
    // Presses all three codings of the first type: the web address, the file address and the one
    // without a system.
    for (FhirCodeEntry* entry : widget->entries()) QTest::mouseClick(entry, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(opener->opened(), (QList<QUrl>{QUrl("http://snomed.info/sct")}));
    // The list of addresses asked about matters as well: the file address must be turned down
    // before the opener is even consulted.
    EXPECT_EQ(opener->asked(), (QList<QUrl>{QUrl("http://snomed.info/sct")}));
    EXPECT_TRUE(std::any_of(err.begin(), err.end(), [](const std::string& l) { return l.find("file:///etc/passwd") != std::string::npos; }));

    // One the system cannot open is told as a line.
    opener->setOpenable(false);
    QTest::mouseClick(widget->entries()[0], Qt::LeftButton);
    EXPECT_TRUE(std::any_of(err.begin(), err.end(), [](const std::string& l) { return l == "Could not launch http://snomed.info/sct"; }));
    // Still the one address from the first round, so the failed try opened nothing.
    EXPECT_EQ(opener->opened().size(), 1);
    // Takes the recorder out of the global setting so that it does not carry over into other
    // tests; "opener" must not be used after this.
    setUrlOpener(nullptr);
}

// A tap on the strip opens the subject's vital-sign history; a subject without "/" opens nothing.
TEST_F(FhirDetailViewsTest, ATapOnTheStripOpensTheHistory) {
    FhirReference bare;
    bare.reference = "pa1";
    // The reference has no slash, so no patient id can be taken from it and the press must not
    // bring up a dialog.
    auto* withoutPatient = shown(new FhirPatientVitalSign(std::string("e1"), bare));
    QTest::mouseClick(withoutPatient, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(test::shownTopLevel<PatientVitalSignHistory>("patientVitalSignHistory"), nullptr);

    FhirReference subject;
    // The id is the part between the first and second slash, here "pa 1"; the version part after
    // it must not end up in the id.
    subject.reference = "Patient/pa 1/_history/3";
    auto* strip = shown(new FhirPatientVitalSign(std::string("e1"), subject));
    QTest::mouseClick(strip, Qt::LeftButton);
    auto* dialog = test::shownTopLevel<PatientVitalSignHistory>("patientVitalSignHistory");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->holder().patientId(), "pa 1");
    ASSERT_TRUE(waitForReplies());
    // The stub sees the path with the space decoded, so the id is compared in its plain form.
    EXPECT_FALSE(stub->requestsTo("GET", "/report/HeartRate/patient/pa 1").empty());
    // Closes the dialog before the test ends, so that it does not stay open as a top-level window.
    dialog->leave();
    test::settle();
}

// Waits for the table and the vital signs so that a saved picture shows a filled view. Without
// HIS_SNAPSHOT_DIR no picture is written.
TEST_F(FhirDetailViewsTest, APictureOfTheEncounterView) {
    test::usePictureTexts();
    auto* view = shown(new FhirEncounterDetails(FhirEncounter::fromJson(Json::parse(kEncounter))));
    ASSERT_TRUE(test::waitFor([&] { return view->table() != nullptr; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/fhir-encounter-details.png"))); }
}

} // namespace fhir_detail_views_test
