// The antibiotic, bacteria class and bacteria pages against the loopback stub: the seq rules,
// the class lookup, the change that falls back to the row and what each answer leaves.
#include <gtest/gtest.h>

#include "core/lab/lab_catalogue_page.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

class LabMicrobiologyCatalogueTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;

    // The text is copied into a string that the handler owns, since the handler runs after this
    // call has returned. A later call replaces the answer, which the tests use to turn a failing
    // server into a working one halfway through.
    void answerAll(int status, const char* body) {
        const std::string reply = body;
        stub->onAny([reply, status](const RecordedRequest&) { return StubReply::json(reply, status); });
    }
    // Needs at least one request since the last clearRequests(), because back() on an empty list
    // is undefined.
    RecordedRequest last() const { return stub->requests().back(); }
    QString lastPopup(const char* kind) const {
        if (popups.shown.empty() || popups.shown.back().kind != kind) return QStringLiteral("<none>");
        return popups.shown.back().text;
    }
    // The values stand in field order: code, name, seq, low, high, volume, remarks. The tests
    // address fields by these positions, so seq is index 2. The last member is the row's class,
    // "c1".
    static LabCatalogueRow antibiotic() {
        return {"a1",
                {QStringLiteral("AMP"), QStringLiteral("Ampicillin"), QStringLiteral("3"), QStringLiteral("13"),
                 QStringLiteral("17"), QStringLiteral("10"), QStringLiteral("oral")},
                {},
                {},
                QStringLiteral("c1")};
    }
};

TEST_F(LabMicrobiologyCatalogueTest, TheSeqRulesOfEachAddAndChange) {
    struct Case {
        const char* name;
        // A factory rather than a catalogue, so every case builds its page from a fresh one.
        LabCatalogue (*make)();
        std::size_t seq;
        // True where an empty seq in the add form is accepted and sent as 0; false where it is
        // refused.
        bool emptyIsZero;
    };
    const Case cases[] = {{"antibiotic", labAntibioticCatalogue, 2, true},
                          {"class", labBacteriaClassCatalogue, 2, false},
                          {"bacteria", labBacteriaCatalogue, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request count further down is per case, so what the previous case sent has to go
        // first.
        stub->clearRequests();
        answerAll(200, R"({"id":"n1"})");
        LabCataloguePage page(c.make());
        // Index 1 is the name on the antibiotic page but the code on the other two, whose name
        // stays empty here. Seq is still the field reported as refused.
        page.setAddValue(1, QStringLiteral("Name"));
        // Letters, a decimal and digits followed by a letter: "3x" would pass a parser that stops
        // at the first bad character, so it shows that the whole text must be a number.
        for (const char* text : {"abc", "1.5", "3x"}) {
            page.setAddValue(c.seq, QString::fromLatin1(text));
            EXPECT_EQ(page.refusedField(true), c.seq) << text;
            // Confirming a refused form must send nothing; these three calls are part of the count
            // checked after the empty seq.
            QCoro::waitFor(page.confirmAdd());
        }
        page.setAddValue(c.seq, QString());
        EXPECT_EQ(page.refusedField(true).has_value(), !c.emptyIsZero);
        QCoro::waitFor(page.confirmAdd());
        // Of the four confirms, the antibiotic page sends just the last one, with the empty seq.
        // The other two pages refuse all four.
        EXPECT_EQ(stub->requestCount(), c.emptyIsZero ? 1u : 0u);

        // The change: an empty seq is the row's, anything else must be a whole number.
        ASSERT_TRUE(page.openChange(LabCatalogueRow{"r1", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("4"), {}, {}, {}, {}}, {}, {}, {}}));
        page.setChangeValue(c.seq, QString());
        EXPECT_FALSE(page.refusedField(false));
        page.setChangeValue(c.seq, QStringLiteral("x"));
        EXPECT_EQ(page.refusedField(false), c.seq);
        // Drops the request the antibiotic add left behind, so that zero below speaks for the
        // refused change alone.
        stub->clearRequests();
        QCoro::waitFor(page.confirmChange());
        EXPECT_EQ(stub->requestCount(), 0u);
    }
}

// The code and the other untouched texts are left out of the body instead of being sent empty. Seq
// is the exception: its empty text becomes the number 0.
TEST_F(LabMicrobiologyCatalogueTest, AnAntibioticAddWithANameOnlySendsSeqZeroAndNoClass) {
    answerAll(200, R"({"id":"a9"})");
    LabCataloguePage page(labAntibioticCatalogue());
    ASSERT_EQ(page.filter()->sort.size(), 1u);
    page.openAdd();
    page.setAddValue(1, QStringLiteral("Ampicillin"));
    QCoro::waitFor(page.confirmAdd());
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().path, "/laboratory/antibiotics/");
    EXPECT_EQ(Json::parse(last().body), Json::parse(R"({"name":"Ampicillin","seq":0})"));
    EXPECT_EQ(lastPopup("success"), QStringLiteral("Successfully_added_antibiotics"));
    EXPECT_EQ(page.reloadCounter(), 1);
    EXPECT_FALSE(page.loading());
    for (const QString& v : page.addValues()) EXPECT_TRUE(v.isEmpty());
}

// The seq text "3" leaves as the number 3, while low, high and volume stay text. The comparison is
// on dumped text, so a change in key order fails it as well.
TEST_F(LabMicrobiologyCatalogueTest, AnEmptiedAntibioticChangeSendsTheRowWithItsClass) {
    answerAll(200, R"({"id":"a1"})");
    LabCataloguePage page(labAntibioticCatalogue());
    ASSERT_TRUE(page.openChange(antibiotic()));
    EXPECT_EQ(page.chosenClass(), QStringLiteral("c1"));
    // Emptying a field in the change form does not blank it on the server: each of the seven falls
    // back to the value of the row that was opened.
    for (std::size_t i = 0; i < 7; ++i) page.setChangeValue(i, QString());
    QCoro::waitFor(page.confirmChange());
    EXPECT_EQ(last().method, "PUT");
    EXPECT_EQ(last().path, "/laboratory/antibiotics/a1");
    // Keys in the body's own order.
    EXPECT_EQ(Json::parse(last().body).dump(),
              R"({"classId":"c1","code":"AMP","name":"Ampicillin","seq":3,"low":"13","high":"17",)"
              R"("volume":"10","remarks":"oral"})");
    EXPECT_EQ(lastPopup("success"), QStringLiteral("Successfully_changed_antibiotics"));
    // A success empties the shared form and the class; the next add starts empty.
    page.openAdd();
    for (const QString& v : page.addValues()) EXPECT_TRUE(v.isEmpty());
    EXPECT_TRUE(page.chosenClass().isEmpty());

    // Another pick replaces the row's class.
    ASSERT_TRUE(page.openChange(antibiotic()));
    // The pick comes after openChange(), which sets the class from the row and would overwrite an
    // earlier choice.
    page.chooseClass(QStringLiteral("c2"));
    QCoro::waitFor(page.confirmChange());
    EXPECT_EQ(Json::parse(last().body)["classId"], "c2");
}

TEST_F(LabMicrobiologyCatalogueTest, TheFormOutlivesACancelAndAFailureButNotASuccess) {
    answerAll(400, R"({"message":"Duplicate code"})");
    LabCataloguePage page(labAntibioticCatalogue());
    // A change popup left with "Cancel": the add popup shows that row's texts, with no class.
    ASSERT_TRUE(page.openChange(antibiotic()));
    // openAdd() resets the class but leaves the seven texts, which is why the row's values are
    // expected here next to an empty class.
    page.openAdd();
    EXPECT_EQ(page.addValues(), antibiotic().values);
    EXPECT_TRUE(page.chosenClass().isEmpty());
    page.chooseClass(QStringLiteral("c5"));
    QCoro::waitFor(page.confirmAdd());
    // The popup shows the fixed text "Failed", not the server's "Duplicate code".
    EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
    EXPECT_EQ(page.addValues(), antibiotic().values);
    EXPECT_EQ(page.chosenClass(), QStringLiteral("c5"));
    // A class picked in a popup that was cancelled is not sent by the next one.
    page.openAdd();
    answerAll(200, "{}");
    QCoro::waitFor(page.confirmAdd());
    EXPECT_FALSE(Json::parse(last().body).contains("classId"));
    // The counter moves on a failure too: one step for the refused add and one for the add that
    // went through.
    EXPECT_EQ(page.reloadCounter(), 2);
}

// Runs each reason through a failure and then a success on the same page, so both the keeping and
// the clearing of the text are seen.
TEST_F(LabMicrobiologyCatalogueTest, TheDeleteSendsItsReasonEvenEmptyAndKeepsItUntilASuccess) {
    for (const char* reason : {"", "duplicate"}) {
        SCOPED_TRACE(reason);
        answerAll(500, "{}");
        LabCataloguePage page(labAntibioticCatalogue());
        ASSERT_TRUE(page.openDelete("a1"));
        page.setReason(QString::fromUtf8(reason));
        QCoro::waitFor(page.confirmDelete());
        EXPECT_EQ(last().method, "DELETE");
        EXPECT_EQ(last().path, "/laboratory/antibiotics/a1");
        EXPECT_EQ(Json::parse(last().body).value("reason", std::string()), reason);
        EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
        // Reopening the delete popup does not reset the reason, unlike the class, which openAdd()
        // clears.
        ASSERT_TRUE(page.openDelete("a1"));
        EXPECT_EQ(page.reason(), QString::fromUtf8(reason));
        answerAll(200, "{}");
        QCoro::waitFor(page.confirmDelete());
        EXPECT_EQ(lastPopup("success"), QStringLiteral("Successfully_deleted_antibiotics"));
        EXPECT_TRUE(page.reason().isEmpty());
    }
}

TEST_F(LabMicrobiologyCatalogueTest, TheClassLookupAsksTheFirstHundredNewestAndOffersTheirNames) {
    stub->on("POST", "/laboratory/bacteria_class/search",
             StubReply::json(R"({"data":[{"id":"c1","name":"Gram+"},{"id":"c2"}],"totalCount":140})"));
    // Both pages that offer a class share one lookup. They differ in busyHidesGrid, which decides
    // whether the lookup shows as loading.
    for (auto make : {labAntibioticCatalogue, labBacteriaCatalogue}) {
        stub->clearRequests();
        LabCataloguePage page(make());
        const bool hides = page.catalogue().busyHidesGrid;
        int changes = 0;
        // Counts the signals because loading() alone cannot tell a page that stayed idle from one
        // that switched on and off again.
        QObject::connect(&page, &LabCataloguePage::loadingChanged, [&] { ++changes; });
        // A QCoro task starts at once and runs to its first suspension, so the loading state can
        // be read while the request is still out. Waiting right here would hide it.
        QCoro::Task<void> lookup = page.loadClasses();
        EXPECT_EQ(page.loading(), hides);
        // The grid moving meanwhile does not reach the request.
        page.filter()->setRange(14, 3);
        QCoro::waitFor(std::move(lookup));
        EXPECT_FALSE(page.loading());
        // Two signals are one switch on and one switch off; a page that keeps its grid visible
        // emits none.
        EXPECT_EQ(changes, hides ? 2 : 0);
        const Json body = Json::parse(stub->requestsTo("POST", "/laboratory/bacteria_class/search").at(0).body);
        // The grid was moved to a count of 14 on page 3, yet the lookup still asks for 100 from
        // page 0.
        EXPECT_EQ(body["range"], Json::parse(R"({"count":100,"page":0})"));
        EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
        EXPECT_TRUE(!body.contains("terms") || body["terms"].empty());
        ASSERT_EQ(page.classItems().size(), 2u);
        EXPECT_EQ(page.classItems()[0].label, QStringLiteral("Gram+"));
        EXPECT_EQ(page.classItems()[0].value, QStringLiteral("c1"));
        // The class without a name is kept with an empty label, so both ids of the reply can be
        // picked.
        EXPECT_TRUE(page.classItems()[1].label.isEmpty());
        EXPECT_TRUE(popups.shown.empty());
    }
}

TEST_F(LabMicrobiologyCatalogueTest, AFailedLookupSaysFailedAndThePageWorksOn) {
    stub->on("POST", "/laboratory/bacteria_class/search", StubReply::json(R"({"message":"down"})", 500));
    // Only the lookup's path fails. The add has its own answer, which lets the test show that a
    // failed lookup does not block the form.
    stub->on("POST", "/laboratory/antibiotics/", StubReply::json(R"({"id":"a2"})"));
    LabCataloguePage page(labAntibioticCatalogue());
    QCoro::waitFor(page.loadClasses());
    EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
    EXPECT_TRUE(page.classItems().empty());
    EXPECT_FALSE(page.loading());
    page.setAddValue(0, QStringLiteral("AMP"));
    QCoro::waitFor(page.confirmAdd());
    EXPECT_EQ(lastPopup("success"), QStringLiteral("Successfully_added_antibiotics"));
}

// Both pages take the name at index 0 and the code at index 1 but send the code first. The bodies
// are compared as dumped text, so that order counts.
TEST_F(LabMicrobiologyCatalogueTest, TheClassAndBacteriaPagesSendTheirBodies) {
    struct Case {
        const char* name;
        LabCatalogue (*make)();
        const char* base;
        const char* addBody;
        const char* changeBody;
        const char* what;
    };
    const Case cases[] = {
        {"class", labBacteriaClassCatalogue, "/laboratory/bacteria_class/", R"({"code":"GP","name":"Gram+","seq":2})",
         R"({"code":"OLD","name":"Old","seq":7})", "bacteria_class"},
        {"bacteria", labBacteriaCatalogue, "/laboratory/bacteria/", R"({"type":"c1","code":"GP","name":"Gram+","seq":2})",
         R"({"type":"c9","code":"OLD","name":"Old","seq":7})", "bacteria"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(200, R"({"id":"n1"})");
        LabCataloguePage page(c.make());
        EXPECT_FALSE(page.catalogue().busyHidesGrid);
        page.openAdd();
        // Chosen after openAdd(), which clears the class. The class page gets the same pick and
        // its body leaves it out; the bacteria page sends it as "type".
        page.chooseClass(QStringLiteral("c1"));
        page.setAddValue(0, QStringLiteral("Gram+"));
        page.setAddValue(1, QStringLiteral("GP"));
        page.setAddValue(2, QStringLiteral("2"));
        QCoro::waitFor(page.confirmAdd());
        EXPECT_EQ(last().path, std::string(c.base));
        EXPECT_EQ(Json::parse(last().body).dump(), c.addBody);
        EXPECT_EQ(lastPopup("success"), QString("Successfully_added_") + c.what);
        for (const QString& v : page.addValues()) EXPECT_TRUE(v.isEmpty());

        // Every field emptied: the row's name, code, seq and, for a bacterium, its class.
        ASSERT_TRUE(page.openChange(LabCatalogueRow{"r1", {QStringLiteral("Old"), QStringLiteral("OLD"), QStringLiteral("7")}, {}, {}, QStringLiteral("c9")}));
        // With all three fields empty, the sent body can have come only from the opened row,
        // including seq 7 as a number.
        for (std::size_t i = 0; i < 3; ++i) page.setChangeValue(i, QString());
        QCoro::waitFor(page.confirmChange());
        EXPECT_EQ(last().method, "PUT");
        EXPECT_EQ(last().path, std::string(c.base) + "r1");
        EXPECT_EQ(Json::parse(last().body).dump(), c.changeBody);
        EXPECT_EQ(lastPopup("success"), QString("Successfully_changed_") + c.what);

        ASSERT_TRUE(page.openDelete("r1"));
        page.setReason(QStringLiteral("old"));
        QCoro::waitFor(page.confirmDelete());
        EXPECT_EQ(last().method, "DELETE");
        EXPECT_EQ(last().path, std::string(c.base) + "r1");
        EXPECT_EQ(lastPopup("success"), QString("Successfully_deleted_") + c.what);
        // One reload each for the add, the change and the delete on this page.
        EXPECT_EQ(page.reloadCounter(), 3);
    }
}

TEST_F(LabMicrobiologyCatalogueTest, TwoQuickClassAddsGiveTwoPopupsAndTwoReloads) {
    stub->onAny([](const RecordedRequest&) {
        StubReply r = StubReply::json(R"({"id":"c1"})");
        // The delay keeps the first add unanswered while the second is started.
        r.delay = std::chrono::milliseconds(30);
        return r;
    });
    LabCataloguePage page(labBacteriaClassCatalogue());
    int reloads = 0;
    QObject::connect(&page, &LabCataloguePage::reloadRequested, [&] { ++reloads; });
    page.setAddValue(0, QStringLiteral("A"));
    // The code stays empty, which this page accepts. A success empties the form, so the second
    // confirm still finds "A" and "1" because no answer has come yet.
    page.setAddValue(2, QStringLiteral("1"));
    // Both tasks are started before either is waited for. Waiting for the first would empty the
    // form, and the second would then be refused for its empty seq.
    QCoro::Task<void> first = page.confirmAdd();
    QCoro::Task<void> second = page.confirmAdd();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    // A second confirm during a running add is neither dropped nor merged: each one sends, reloads
    // and shows its own popup.
    EXPECT_EQ(stub->requestsTo("POST", "/laboratory/bacteria_class/").size(), 2u);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(popups.shown.size(), 2u);
}

} // namespace
