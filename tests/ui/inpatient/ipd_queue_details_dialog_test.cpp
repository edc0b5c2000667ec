// The admission request form on the stub: a new request from a record with its sending ward, the
// required cells, an edited request with its extra diagnosis removed, remarks typed into the
// form, and the opener that refuses a request without a patient.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_create_request_provider.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/ipd_queue_details_dialog.h"

namespace ipd_queue_details_dialog_test {

using his::Json;
using his::test::StubReply;
namespace K = his::AdmissionRequestKeys;

// New requests are posted here, with the trailing slash. An edit is a PUT to the same path
// followed by the request's id, such as aq-9.
constexpr const char* kCreate = "/ipd/admission-queue/";
// The values are picked to show what an edit keeps or changes: the priority is in lower case, the
// requester pr-1 is not the logged-in pr-7, there is an accompanying diagnosis to remove, and
// there is no note yet.
constexpr const char* kEdited = R"({"id":"aq-9","voided":false,"status":"REQUESTED","priority":"urgent",
    "requestedBy":"pr-1","requested":{"id":"pr-1","fullName":"G. Sarnai"},
    "requestedDate":"2026-12-18T08:30:00","admissionDate":"2026-12-19T09:00:00",
    "location":{"id":"loc-ward-1","name":"Internal ward"},"patient":{"id":"pat-1","firstName":"Bold"},
    "primaryDiagnosisIcd10":"J18.9","accompanyingDiagnosisIcd10":"E11.9","threeA":"Severe cough"})";

// Tests open the form with open(), fill it through pick() or real key presses, send it with
// pressRequest(), and then look at the request the stub received and at the answer the popup
// factory gave back. The time zone and the clock are fixed, so the current time is the same on
// each run.
class IPDQueueDetailsDialogTest : public his::test::DialogWindowFixture {
protected:
    // Stands before the clock because members are initialised in order of declaration: the zone is
    // already in force when the local time 2026-12-20 09:15 is made.
    his::test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    his::ScopedClock clock{his::DateTime::local(2026, 12, 20, 9, 15)};
    his::test::RecordingNotifier toasts;
    his::test::RecordingPopupPort popups;
    std::unique_ptr<his::AppProviders> providers;
    // The outer optional says whether the popup call has finished, the inner one whether it gave a
    // value. Unset means the form is still open, set but empty means it ended without an answer,
    // and a sent request gives a QVariant holding true.
    std::optional<std::optional<QVariant>> answer;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        // The practitioner id pr-7 is what a new request is expected to carry as its requester.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "pr-7"}, {"name", "Dr. Saraa"}});
        stub->on("GET", "/solr/ICDALL/select", StubReply::json("{}"));
        providers = std::make_unique<his::AppProviders>();
        providers->makeCurrent();
        showWindow(QSize(1280, 800));
    }
    // The base fixture is torn down first and the providers are released after it, so they outlast
    // whatever the base still has to close.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        providers.reset();
    }

    static his::Patient patient() {
        his::Patient p;
        p.id = "pat-1";
        p.firstName = "Bold";
        return p;
    }
    // Opens the form through the popup factory and keeps its answer.
    his::IPDQueueDetailsDialog* open(his::Patient who, his::AdmissionQueue entry, const char* mode,
                                     his::AdmissionRequestOrigin origin = {}) {
        // Read before entry is moved into the coroutine below. A request without a requester
        // passes an empty practitioner.
        his::Practitioner requester = entry.requested.value_or(his::Practitioner());
        // The lambda captures nothing and takes its data as parameters on purpose. Parameters are
        // kept in the coroutine's frame, while captures live in the lambda object, which is gone
        // once open() returns, and the coroutine is still waiting for the dialog then. The
        // returned task is dropped; the coroutine runs on and fills answer when the dialog closes,
        // so the fixture must still exist at that point.
        auto run = [](IPDQueueDetailsDialogTest* self, his::Patient p, his::Practitioner r, his::AdmissionQueue e,
                      QString m, his::AdmissionRequestOrigin o) -> QCoro::Task<void> {
            self->answer = co_await his::PopupFactory::showIPDQueueDetailsDialog(self->window_.get(), std::move(p),
                                                                                 std::move(r), std::move(e), m, std::move(o));
        };
        (void)run(this, std::move(who), std::move(requester), std::move(entry), QString::fromLatin1(mode), std::move(origin));
        his::test::settle();
        return shown();
    }
    // Looks through all widgets, not just top-level ones, and skips hidden forms that have not
    // been deleted yet. The result is null when no form is showing, which is how a refused opening
    // is noticed.
    static his::IPDQueueDetailsDialog* shown() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<his::IPDQueueDetailsDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Sets a suggestion through the form's state, with no typing or search involved. The record is
    // JSON text, and its id is what ends up in the request: {"id":"J18.9"} is sent as "J18.9".
    static void pick(his::AppForm* form, const std::string& key, const char* label, const char* record) {
        form->state().chooseSuggestion(key, std::nullopt, his::AutocompleteItem{QString::fromUtf8(label), QString::fromUtf8(record)});
        his::test::settle();
    }
    // The first settle lets the click start its request, and the last one lets the form act on the
    // reply. A fatal failure in here ends this helper and not the calling test.
    void pressRequest(his::IPDQueueDetailsDialog* dialog) {
        QTest::mouseClick(dialog->requestButton(), Qt::LeftButton);
        his::test::settle();
        ASSERT_TRUE(waitForReplies());
        his::test::settle();
    }
    // Matches part of a label's text and ignores hidden labels, so a message that exists but is
    // not shown does not count.
    static bool showsText(QWidget* root, const QString& text) {
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(text)) return true;
        return false;
    }
};

TEST_F(IPDQueueDetailsDialogTest, ANewRequestFromARecordIsSentWithItsSendingWardAndClosesWithTrue) {
    // The sending ward's own record supplies the organization: org-3 here is the organizationId
    // expected in the request.
    stub->on("GET", "/main/location/loc-opd", StubReply::json(R"({"id":"loc-opd","organizationId":"org-3","voided":false})"));
    stub->on("POST", kCreate, StubReply::json(R"({"id":"aq-new","voided":false})"));
    his::IPDQueueDetailsDialog* dialog =
        open(patient(), his::AdmissionQueue(), "create", {"", "IPD", std::string("loc-opd"), std::string("er-4")});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), his::translate("Ipd"));
    ASSERT_NE(dialog->mainForm(), nullptr);
    EXPECT_FALSE(dialog->loadingIndicator()->isVisible());
    EXPECT_FALSE(dialog->diagnosisPicker(true)->isVisible());
    EXPECT_EQ(dialog->diagnosisLink(true)->text(), his::translate("Add_accompanying_diagnosis"));
    // The sending ward has to be read before the request is sent, because its organization goes
    // into the body.
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(dialog->state().fromLocation().has_value());

    // The ward and the main diagnosis are the two cells the form insists on; the rest of the body
    // comes from defaults and from the origin.
    pick(dialog->mainForm(), K::locationId, "Internal ward", R"({"id":"loc-ward-1","name":"Internal ward"})");
    pick(dialog->mainForm(), K::primaryDiagnosis, "J18.9 Pneumonia", R"({"id":"J18.9"})");
    pressRequest(dialog);
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["locationId"], "loc-ward-1");
    EXPECT_EQ(body["primaryDiagnosisIcd10"], "J18.9");
    // No requester was given, so the logged-in practitioner stands in. The priority was not
    // touched either and goes out as ROUTINE.
    EXPECT_EQ(body["requestedBy"], "pr-7");
    EXPECT_EQ(body["priority"], "ROUTINE");
    EXPECT_EQ(body["fromLocationId"], "loc-opd");
    EXPECT_EQ(body["organizationId"], "org-3");
    EXPECT_EQ(body["emergencyCaseId"], "er-4");
    // The three checks unwrap the answer step by step: the popup call has finished, it carries a
    // value, and that value is true.
    ASSERT_TRUE(his::test::waitFor([&] { return answer.has_value(); }, 3000));
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->toBool());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
}

TEST_F(IPDQueueDetailsDialogTest, EmptyRequiredCellsAreNamedUnderTheirCellsAndNothingIsSent) {
    his::IPDQueueDetailsDialog* dialog = open(patient(), his::AdmissionQueue(), "create");
    ASSERT_NE(dialog, nullptr);
    pressRequest(dialog);
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_TRUE(dialog->isVisible());
    // The message names the cell's label, so an error placed under the wrong cell would not pass.
    // The diagnosis check below looks just for the shared ending.
    EXPECT_TRUE(showsText(dialog->mainForm()->cell(K::locationId), his::translate("Ward") + " " + his::translate("isRequired")));
    EXPECT_TRUE(showsText(dialog->mainForm()->cell(K::primaryDiagnosis), his::translate("isRequired")));
    EXPECT_FALSE(showsText(dialog->notesForm(), his::translate("isRequired"))) << "the notes are not checked";
}

TEST_F(IPDQueueDetailsDialogTest, AnEditedRequestShowsItsExtraDiagnosisAndRemovingItSendsNone) {
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::json(R"({"id":"aq-9","voided":false})"));
    his::IPDQueueDetailsDialog* dialog =
        open(patient(), his::AdmissionQueue::fromJson(Json::parse(kEdited)), "edit");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->mainForm(), nullptr);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/location/search").empty()) << "an edit looks for no ward";
    ASSERT_TRUE(dialog->diagnosisPicker(true)->isVisible());
    // The request carries a bare code without a name, so the code itself is the picker's text.
    EXPECT_EQ(dialog->diagnosisPicker(true)->text(), QStringLiteral("E11.9"));
    EXPECT_EQ(dialog->diagnosisLink(true)->text(), his::translate("Remove_accompanying_diagnosis"));
    // "urgent" from the server is turned into the upper-case form "URGENT", and the PUT below
    // sends it that way too.
    EXPECT_EQ(dialog->mainForm()->values().find(K::priority)->json(), "URGENT");
    EXPECT_EQ(dialog->notesForm()->values().find(K::threeA)->json(), "Severe cough");

    // The link works as a switch: the same control removes the extra diagnosis and then offers to
    // add one.
    QTest::mouseClick(dialog->diagnosisLink(true), Qt::LeftButton);
    his::test::settle();
    EXPECT_FALSE(dialog->diagnosisPicker(true)->isVisible());
    EXPECT_EQ(dialog->diagnosisLink(true)->text(), his::translate("Add_accompanying_diagnosis"));
    pressRequest(dialog);
    const auto sent = stub->requestsTo("PUT", "/ipd/admission-queue/aq-9");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The key has to be absent from the body, not merely empty.
    EXPECT_FALSE(body.contains("accompanyingDiagnosisIcd10"));
    EXPECT_EQ(body["priority"], "URGENT");
    // The original requester is kept even though pr-7 is logged in and doing the edit.
    EXPECT_EQ(body["requestedBy"], "pr-1");
    EXPECT_EQ(body["threeA"], "Severe cough");
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

TEST_F(IPDQueueDetailsDialogTest, RemarksTypedIntoTheFormAreSentAndARefusalKeepsThem) {
    // A 409 with a message stands for a refusal by the server. Its text must reach the user as a
    // popup while the form stays open.
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::json(R"({"message":"Ward is full"})", 409));
    his::IPDQueueDetailsDialog* dialog =
        open(patient(), his::AdmissionQueue::fromJson(Json::parse(kEdited)), "edit");
    ASSERT_NE(dialog, nullptr);
    QWidget* remarks = dialog->notesForm()->cell(K::note);
    ASSERT_NE(remarks, nullptr);
    // Any of the three Qt text inputs will do, so the test does not depend on which one the cell
    // is built from.
    QWidget* input = remarks->findChild<QPlainTextEdit*>();
    if (!input) input = remarks->findChild<QTextEdit*>();
    if (!input) input = remarks->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Bring the X-ray"));
    his::test::settle();
    // Checked before sending, to show that typing alone updates the state. The same check after
    // the refusal shows that the text was not lost.
    EXPECT_EQ(dialog->state().text(K::note), "Bring the X-ray");
    pressRequest(dialog);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Ward is full"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->state().text(K::note), "Bring the X-ray");
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ipd/admission-queue/aq-9")[0].body)["note"], "Bring the X-ray");
}

// Labels longer than the shipped ones (each key shown as itself, and Mongolian) leave the
// intensive-care form settled at its size: its growth and its labels' wrapping do not feed each other.
TEST_F(IPDQueueDetailsDialogTest, AnIntensiveCareFormWithLongLabelsSettles) {
    for (const char* language : {"keys", "mn"}) {
        SCOPED_TRACE(language);
        // An empty table leaves nothing to look up, so the keys themselves serve as labels. It has
        // to be installed before the language is switched to it.
        if (std::string(language) == "keys") his::Translator::instance().install("keys", {});
        his::Translator::instance().setLanguage(QString::fromLatin1(language));
        his::IPDQueueDetailsDialog* dialog = open(patient(), his::AdmissionQueue(), "create", {"", "ICU", std::nullopt, std::nullopt});
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitForReplies());
        his::test::settle();
        ASSERT_NE(dialog->mainForm(), nullptr);
        // The size is taken after one settle and compared after another. If wrapping and growth
        // were still driving each other, the second value would differ.
        const QSize settled = dialog->size();
        his::test::settle();
        EXPECT_EQ(dialog->size(), settled);
        // The form must be gone before the next language is tried, as shown() returns the first
        // visible one it finds.
        dialog->leave(QVariant());
        his::test::settle();
    }
    // The translator is a single shared instance, so the language would otherwise stay changed
    // after this test.
    his::Translator::instance().setLanguage("en");
}

TEST_F(IPDQueueDetailsDialogTest, WithoutAPatientNothingOpens) {
    // A default patient has no id. The opener then refuses, no form becomes visible and shown()
    // gives null.
    EXPECT_EQ(open(his::Patient(), his::AdmissionQueue(), "create"), nullptr);
    // The outer optional is set because the call returned at once; the inner one is empty because
    // there was no form to answer.
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    // The message may appear inside the test window or in a window of its own, so both places are
    // searched.
    EXPECT_TRUE(showsText(window_.get(), his::translate("Admission_request_needs_patient")) ||
                [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible() && showsText(w, his::translate("Admission_request_needs_patient"))) return true;
                    return false;
                }());
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

} // namespace ipd_queue_details_dialog_test
