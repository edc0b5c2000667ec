// The consent holders against the stub: the registration consent search, the one consent read,
// the tick check and the signed capture's upload.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "core/app/registry/consent_controller.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Writes a fixed PNG as the capture and records what the holder asks of its view.
class RecordingConsentView : public ConsentView {
public:
    // The count goes up before the failure check, so a test can tell a capture that failed from
    // one never tried. An empty path means failure, and each capture gets a file name of its own.
    QString captureToFile() override {
        ++captures;
        if (failCapture) return {};
        const QString path = folder.filePath(QStringLiteral("capture-%1.png").arg(captures));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(png);
        return path;
    }
    // Only notes the path. The file itself stays until the temporary folder is removed with the
    // view, so the release has no effect on what a test can still read.
    void releaseCapture(const QString& path) override { released << path; }
    void closeView(const std::optional<std::string>& fileName) override { closed.push_back(fileName); }

    QTemporaryDir folder;
    // Never opened as a picture; the tests only compare these bytes with what the stub received.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    bool failCapture = false;
    int captures = 0;
    QStringList released;
    std::vector<std::optional<std::string>> closed;
};

// Two forms of the searched type with different texts and dates, so that the text and date shown
// tell which of them was chosen.
std::string formsReply() {
    return R"({"data":[{"id":"f1","type":"SIGNUP_PATIENT","content":"<p>First</p>","dateChanged":"2025-03-07T09:30:00"},
                       {"id":"f2","type":"SIGNUP_PATIENT","content":"<p>Second</p>","dateChanged":"2024-01-01T00:00:00"}],
               "count":2,"pageCount":1,"totalCount":2})";
}

class ConsentControllerTest : public test::ServerFixture {
protected:
    RecordingConsentView view;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(ConsentControllerTest, TheFormSearchesTheRegistrationConsentAndShowsTheFirstInReplyOrder) {
    stub->on("POST", "/main/consent-form/search", StubReply::json(formsReply()));
    ConsentFormController form(view);
    int changes = 0;
    // Connected before the search starts, so that both the change into loading and the change out
    // of it are counted.
    QObject::connect(&form, &ConsentSigning::changed, [&] { ++changes; });
    // Held back from being awaited, as loading is true only between the start and the reply.
    auto task = form.getConsent();
    EXPECT_TRUE(form.loading());
    QCoro::waitFor(std::move(task));
    EXPECT_FALSE(form.loading());
    EXPECT_EQ(changes, 2);

    const auto sent = stub->requestsTo("POST", "/main/consent-form/search");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    ASSERT_EQ(body["filter"].size(), 1u);
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "type");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], "SIGNUP_PATIENT");
    EXPECT_EQ(body["range"]["count"], 100);
    EXPECT_EQ(body["range"]["page"], 0);
    // No sort is asked for, so the order is the server's, and the first form of the reply is the
    // one to show.
    EXPECT_TRUE(!body.contains("sort") || body["sort"].empty());

    ASSERT_EQ(form.consentForms().size(), 2u);
    EXPECT_EQ(form.contentHtml(), "<p>First</p>");
    EXPECT_EQ(form.latestUpdated(), "2025-03-07");
    // Each of the two tags turns into a line break, and the short text fits into one printed
    // piece.
    EXPECT_EQ(form.printChunks(), QStringList{"\nFirst\n"});
}

TEST_F(ConsentControllerTest, AFailedSearchLeavesNoTextTodaysDateAndNothingToPrint) {
    // A failed search has no form at all and falls back to today's date, unlike a form that is
    // present but has no change date, which shows an empty one.
    stub->on("POST", "/main/consent-form/search", StubReply::json(R"({"message":"down"})", 500));
    ConsentFormController form(view);
    QCoro::waitFor(form.getConsent());
    EXPECT_FALSE(form.loading());
    EXPECT_FALSE(form.hasContent());
    EXPECT_EQ(form.contentHtml(), "");
    // Today is taken in local time from the same clock, as the universal day can differ from the
    // local one around midnight.
    const DateTime now = Clock::now().toLocal();
    EXPECT_EQ(form.latestUpdated(), QDate(now.year(), now.month(), now.day()).toString(Qt::ISODate));
    EXPECT_TRUE(form.printChunks().isEmpty());
    // The failed search is silent: the empty text is the only sign of it, and no popup appears.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(ConsentControllerTest, AFirstFormWithoutAChangeDateShowsNothingAfterTheColon) {
    stub->on("POST", "/main/consent-form/search", StubReply::json(R"({"data":[{"id":"f1","content":"x"}]})"));
    ConsentFormController form(view);
    QCoro::waitFor(form.getConsent());
    EXPECT_TRUE(form.hasContent());
    EXPECT_EQ(form.latestUpdated(), "");
}

TEST_F(ConsentControllerTest, SavingWithoutTheTickWarnsAndNeitherCapturesNorUploads) {
    ConsentFormController form(view);
    // The tick is off in a new holder, so this save must stop at the warning before the view is
    // asked for a capture.
    QCoro::waitFor(form.save());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "warning");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Please_accept_the_consent_policy"));
    EXPECT_EQ(view.captures, 0);
    EXPECT_TRUE(stub->requestsTo("POST", "/file/file/upload").empty());
    EXPECT_TRUE(view.closed.empty());
}

TEST_F(ConsentControllerTest, ASavedCaptureGoesUpAsOneSignatureFileAndTheViewClosesWithTheStoredName) {
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"2025/consent-17.png"})"));
    // Both views save the same way.
    ConsentFormController form(view);
    PatientConsentController embedded(view, std::string("c1"));
    // Both holders are driven through their shared base. The recorded requests and calls are
    // emptied for each one, so the counts of one below belong to a single save.
    for (ConsentSigning* signing : {static_cast<ConsentSigning*>(&form), static_cast<ConsentSigning*>(&embedded)}) {
        stub->clearRequests();
        view.closed.clear();
        view.released.clear();
        toasts.entries.clear();
        // Needed before each save, since without the tick it would end in the warning.
        signing->setAccepted(true);
        QCoro::waitFor(signing->save());

        const auto sent = stub->requestsTo("POST", "/file/file/upload");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].parts.size(), 1u);
        EXPECT_EQ(sent[0].parts[0].name, "file");
        // The upload uses a fixed name and not that of the capture file, which the view numbers.
        EXPECT_EQ(sent[0].parts[0].filename, "signature.png");
        EXPECT_EQ(sent[0].parts[0].contentType, "application/octet-stream");
        EXPECT_EQ(QByteArray::fromStdString(sent[0].parts[0].content), view.png);
        ASSERT_EQ(view.closed.size(), 1u);
        // The view is closed with the name the server stored the file under, which is how the
        // caller learns of it.
        EXPECT_EQ(view.closed[0], std::optional<std::string>("2025/consent-17.png"));
        // The capture is handed back exactly once, so the view can let go of its file after the
        // upload.
        EXPECT_EQ(view.released.size(), 1);
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "success");
        EXPECT_EQ(toasts.entries[0].description, translate("Consent_form_has_been_saved_successfully"));
        EXPECT_TRUE(popups.shown.empty());
    }
}

TEST_F(ConsentControllerTest, AFailedOrUnreadableUploadShowsTheErrorAndKeepsTheViewAndTheTick) {
    // An empty message means that the text of the popup is not compared, only that an error is
    // shown.
    struct Case {
        const char* name;
        StubReply reply;
        QString message;
    };
    // A body that is no JSON, such as a page from a proxy, must end as an error like a refusal
    // does.
    StubReply notJson;
    notJson.body = "<html>proxy</html>";
    notJson.contentType = "text/html";
    const std::vector<Case> cases{{"refused", StubReply::json(R"({"message":"Too big"})", 413), "Too big"},
                                  {"not JSON", notJson, {}},
                                  {"no name", StubReply::json(R"({"other":1})"), {}}};
    for (const Case& c : cases) {
        stub->on("POST", "/file/file/upload", c.reply);
        popups.shown.clear();
        view.closed.clear();
        // A new holder for each case, so that no state of the previous failure can carry over.
        ConsentFormController form(view);
        form.setAccepted(true);
        QCoro::waitFor(form.save());
        ASSERT_EQ(popups.shown.size(), 1u) << c.name;
        EXPECT_EQ(popups.shown[0].kind, "error") << c.name;
        if (!c.message.isEmpty()) { EXPECT_EQ(popups.shown[0].text, c.message) << c.name; }
        EXPECT_TRUE(view.closed.empty()) << c.name;
        // The tick stays and saving ends, so the user can try again at once without accepting
        // anew.
        EXPECT_TRUE(form.accepted()) << c.name;
        EXPECT_FALSE(form.saving()) << c.name;
        EXPECT_TRUE(toasts.entries.empty()) << c.name;
    }
}

TEST_F(ConsentControllerTest, AFailedCaptureSendsNothingAndSaysNothing) {
    view.failCapture = true;
    ConsentFormController form(view);
    form.setAccepted(true);
    QCoro::waitFor(form.save());
    // The capture was tried once. Its empty path then ends the save without an upload, a popup or
    // a closing.
    EXPECT_EQ(view.captures, 1);
    EXPECT_TRUE(stub->requestsTo("POST", "/file/file/upload").empty());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(view.closed.empty());
}

TEST_F(ConsentControllerTest, AnUploadAnsweringAClosedViewChangesNothing) {
    StubReply slow = StubReply::json(R"({"fileName":"late.png"})");
    // The delay keeps the upload open long enough for the holder to be deleted first.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", "/file/file/upload", slow);
    auto* form = new ConsentFormController(view);
    form->setAccepted(true);
    auto task = form->save();
    // From here on the running save may not use the holder. The view and the recorders belong to
    // the fixture and outlive it, so anything reported too late would be seen below.
    delete form;
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(waitForReplies());
    // The request had already been started and still arrives; closing the holder drops only the
    // handling of its reply.
    EXPECT_EQ(stub->requestsTo("POST", "/file/file/upload").size(), 1u);
    EXPECT_TRUE(view.closed.empty());
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(ConsentControllerTest, TheEmbeddedViewReadsItsConsentByIdAndShowsThePadOnlyWhileTicked) {
    stub->on("GET", "/main/consent-form/c1", StubReply::json(R"({"id":"c1","content":"<b>Terms</b>"})"));
    PatientConsentController embedded(view, std::string("c1"));
    QCoro::waitFor(embedded.getConsent());
    EXPECT_EQ(stub->requestsTo("GET", "/main/consent-form/c1").size(), 1u);
    ASSERT_TRUE(embedded.consent());
    EXPECT_EQ(embedded.consent()->content, std::optional<std::string>("<b>Terms</b>"));
    EXPECT_FALSE(embedded.loading());
    // Having read the consent is not enough: the signature pad depends on the tick alone and goes
    // away again when it is removed.
    EXPECT_FALSE(embedded.showsPad());
    embedded.setAccepted(true);
    EXPECT_TRUE(embedded.showsPad());
    embedded.setAccepted(false);
    EXPECT_FALSE(embedded.showsPad());
}

TEST_F(ConsentControllerTest, TheEmbeddedViewWithoutAnIdSaysSoAndSendsNothing) {
    // Without an id there is nothing to ask the server for, so the error comes straight away and
    // loading must not stay on.
    PatientConsentController embedded(view, std::nullopt);
    QCoro::waitFor(embedded.getConsent());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Patient_id_is_not_provided"));
    EXPECT_FALSE(embedded.loading());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(ConsentControllerTest, AFailedConsentReadLeavesNoTextAndTheTickStillWorks) {
    stub->on("GET", "/main/consent-form/c1", StubReply::json("{}", 404));
    PatientConsentController embedded(view, std::string("c1"));
    QCoro::waitFor(embedded.getConsent());
    EXPECT_FALSE(embedded.consent());
    // The tick does not depend on the text having been read, so signing stays possible after a
    // 404.
    embedded.setAccepted(true);
    EXPECT_TRUE(embedded.showsPad());
}

// The dates follow the interface language's patterns.
TEST(ConsentText, TheFormWritesTheDateWithoutLeadingZerosTheEmbeddedViewWithThem) {
    struct Case {
        const char* language;
        QDate date;
        const char* form;
        const char* embedded;
    };
    // Only the day and the Mongolian month number can differ: 7 March gives 7 against 07, while 25
    // December has two digits throughout and both forms agree.
    const Case cases[] = {
        {"mn", QDate(2025, 3, 7), "2025 оны 3-р сарын 7", "2025 оны 03-р сарын 07"},
        {"mn", QDate(2024, 12, 25), "2024 оны 12-р сарын 25", "2024 оны 12-р сарын 25"},
        {"en", QDate(2025, 3, 7), "March 7, 2025", "March 07, 2025"},
        {"en", QDate(2024, 12, 25), "December 25, 2024", "December 25, 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The patterns are chosen by the current language, so it has to be set before the dates
        // are written.
        Translator::instance().setLanguage(c.language);
        EXPECT_EQ(ConsentText::formDate(c.date), QString::fromUtf8(c.form));
        EXPECT_EQ(ConsentText::embeddedDate(c.date), QString::fromUtf8(c.embedded));
    }
    // The language is shared by the whole process and is put back for the tests that follow.
    Translator::instance().setLanguage("en");
}

TEST(ConsentText, EveryTagBecomesALineBreak) {
    // Each tag gives its own break and neighbours are not merged, so </p><p> leaves two. A tag
    // that runs over a line end still counts as one, and a < without its > is plain text.
    EXPECT_EQ(ConsentText::printable(QStringLiteral("<p>A</p><p>B</p>")), QStringLiteral("\nA\n\nB\n"));
    EXPECT_EQ(ConsentText::printable(QStringLiteral("<p\nclass=\"x\">A</p>")), QStringLiteral("\nA\n"));
    EXPECT_EQ(ConsentText::printable(QStringLiteral("a < b")), QStringLiteral("a < b"));
}

TEST(ConsentText, PiecesAreOfAThousandCodePointsTheLastShorter) {
    struct Case {
        QString text;
        std::vector<qsizetype> lengths;  // in code points
    };
    const QString pair = QString::fromUcs4(U"\U0001F600");  // two UTF-16 units
    // A text of exactly 1000 gives one piece with no empty one after it, and an empty text gives
    // none. The 1001 pairs are 2002 UTF-16 units: counted by units they would make three pieces,
    // but by code points they make 1000 and 1.
    const std::vector<Case> cases{{QString(2500, u'a'), {1000, 1000, 500}},
                                  {QString(1000, u'a'), {1000}},
                                  {QString(), {}},
                                  {QString(1001, u'ө'), {1000, 1}},
                                  {pair.repeated(1001), {1000, 1}}};
    for (const Case& c : cases) {
        const QStringList pieces = ConsentText::chunks(c.text, 1000);
        ASSERT_EQ(pieces.size(), qsizetype(c.lengths.size())) << c.text.size();
        for (qsizetype i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].toUcs4().size(), c.lengths[size_t(i)]);
        // Joined again, the pieces must give the whole text, so no character is lost, doubled or
        // split at a cut.
        EXPECT_EQ(pieces.join(QString()), c.text);
    }
}

} // namespace
} // namespace his
