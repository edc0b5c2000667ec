// The laboratory catalogue pages against the loopback stub: what each popup's "Continue" sends,
// which popup follows, which texts stay and that the grid asks the same page again.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/lab/lab_catalogue_page.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// Drives one catalogue page through search, add, change, delete and refusal, and checks the stub's
// newest request and the newest popup after each step. A table row holds a catalogue's factory,
// path and expected bodies, so one sequence covers five catalogues; the analyser, whose body also
// carries a maker id, has its own test. The reply set last stays in force until it is replaced, so
// a step that needs another reply must set it first. Because the helpers look only at the newest
// entry, each check has to come before the next action.
struct CatalogueCase {
    const char* name;
    std::function<LabCatalogue()> make;
    const char* path;  // the base path; search is path + "search"
    bool sorted;
    // Add popup texts by field index. A blank entry must be missing from the expected body, as
    // {"Биохими", ""} sends only nameMn; two entries also mark a catalogue with two name fields.
    std::vector<QString> added;
    const char* addBody;
    const char* changeBody;  // the change with its first field emptied
    const char* what;        // the success keys' ending
};

class LabCataloguePageTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;

    // The body is copied into a std::string that the handler owns, so the handler does not depend
    // on the caller's pointer when a request arrives later.
    void answerAll(int status, const char* body) {
        const std::string reply = body;
        stub->onAny([reply, status](const RecordedRequest&) { return StubReply::json(reply, status); });
    }
    // Needs at least one recorded request, since back() on an empty list is undefined.
    RecordedRequest last() const { return stub->requests().back(); }
    QString lastPopup(const char* kind) const {
        if (popups.shown.empty() || popups.shown.back().kind != kind) return QStringLiteral("<none>");
        return popups.shown.back().text;
    }
};

const std::vector<CatalogueCase>& cases() {
    static const std::vector<CatalogueCase> rows{
        {"type", labTypeCatalogue, "/laboratory/type/", true, {"Биохими", ""}, R"({"nameMn":"Биохими"})",
         R"({"nameMn":"Хуучин","nameEn":"New"})", "type"},
        {"tube", labTubeCatalogue, "/laboratory/tube/", false, {"EDTA"}, R"({"name":"EDTA"})", R"({"name":"Хуучин"})",
         "tube"},
        {"unit", labUnitCatalogue, "/laboratory/unit/", true, {"g/L"}, R"({"name":"g/L"})", R"({"name":"Хуучин"})",
         "unit"},
        {"sample", labSampleCatalogue, "/laboratory/sample/", false, {"", "Serum"}, R"({"nameEn":"Serum"})",
         R"({"nameMn":"Хуучин","nameEn":"New"})", "sample"},
        {"maker", labMakerCatalogue, "/laboratory/make/", false, {"Roche"}, R"({"name":"Roche"})",
         R"({"name":"Хуучин"})", "maker"},
    };
    return rows;
}

TEST_F(LabCataloguePageTest, EachMemberSendsItsCallsAndAsksTheSamePageAgain) {
    for (const auto& row : cases()) {
        SCOPED_TRACE(row.name);
        // The fixture lives through the whole loop, so requests and popups of the previous
        // catalogue are dropped here; otherwise a step that sent nothing could pass on an old
        // entry.
        stub->clearRequests();
        popups.shown.clear();
        answerAll(200, R"({"id":"r1"})");
        LabCataloguePage page(row.make());
        const std::string base = row.path;

        // The grid's fetch with the page's filter; a page the grid moved to stays in it.
        page.filter()->setRange(14, 2);
        // The search reads a list reply, so the record reply is swapped out for this fetch and set
        // again before the add.
        stub->onAny([](const RecordedRequest&) { return StubReply::json(R"({"data":[],"totalCount":0})"); });
        (void)QCoro::waitFor(page.catalogue().fetch(*page.filter()));
        EXPECT_EQ(last().method, "POST");
        EXPECT_EQ(last().path, base + "search");
        const Json search = Json::parse(last().body);
        // The count is the first argument of setRange and the page the second, so (14, 2) goes out
        // as count 14, page 2.
        EXPECT_EQ(search["range"], Json::parse(R"({"count":14,"page":2})"));
        // Only the sorted catalogues send newest-changed first; for the others a missing key and
        // an empty list both pass.
        if (row.sorted)
            EXPECT_EQ(search["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
        else
            EXPECT_TRUE(!search.contains("sort") || search["sort"].empty());

        answerAll(200, R"({"id":"r1"})");
        for (std::size_t i = 0; i < row.added.size(); ++i) page.setAddValue(i, row.added[i]);
        QCoro::waitFor(page.confirmAdd());
        EXPECT_EQ(last().method, "POST");
        EXPECT_EQ(last().path, base);
        EXPECT_EQ(Json::parse(last().body), Json::parse(row.addBody));
        EXPECT_EQ(lastPopup("success"), QString("Successfully_added_") + row.what);
        // Success empties the add fields and raises the reload counter by one; the change and the
        // delete below bring it to 3.
        for (const QString& v : page.addValues()) EXPECT_TRUE(v.isEmpty());
        EXPECT_EQ(page.reloadCounter(), 1);

        LabCatalogueRow current{"x1", {QStringLiteral("Хуучин")}, {}, {}};
        // The row must have as many values as the catalogue has name fields, because changeValues
        // is compared with it whole.
        if (row.added.size() == 2) current.values.push_back(QStringLiteral("Old"));
        ASSERT_TRUE(page.openChange(current));
        EXPECT_EQ(page.changeValues(), current.values);
        // An emptied first field falls back to the row's old text, so the body still says
        // "Хуучин". Field 1 is set for one-field catalogues as well, and their expected bodies
        // show that it is not sent.
        page.setChangeValue(0, QString());
        page.setChangeValue(1, QStringLiteral("New"));
        QCoro::waitFor(page.confirmChange());
        EXPECT_EQ(last().method, "PUT");
        EXPECT_EQ(last().path, base + "x1");
        EXPECT_EQ(Json::parse(last().body), Json::parse(row.changeBody));
        EXPECT_EQ(lastPopup("success"), QString("Successfully_changed_") + row.what);

        ASSERT_TRUE(page.openDelete("x1"));
        page.setReason(QStringLiteral("typo"));
        QCoro::waitFor(page.confirmDelete());
        EXPECT_EQ(last().method, "DELETE");
        EXPECT_EQ(last().path, base + "x1");
        EXPECT_EQ(Json::parse(last().body), Json::parse(R"({"reason":"typo"})"));
        EXPECT_EQ(lastPopup("success"), QString("Successfully_deleted_") + row.what);
        EXPECT_EQ(page.reloadCounter(), 3);

        // A refusal with a message still says "Failed" and keeps what was typed.
        answerAll(400, R"({"message":"Duplicate"})");
        page.setAddValue(0, QStringLiteral("Again"));
        QCoro::waitFor(page.confirmAdd());
        EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
        EXPECT_EQ(page.addValues().front(), QStringLiteral("Again"));
        QCoro::waitFor(page.confirmChange());
        EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
        // A refused add and a refused change also raise the counter, 3 + 2 = 5, so the grid asks
        // again after a failure too.
        EXPECT_EQ(page.reloadCounter(), 5);
        EXPECT_EQ(page.filter()->range.page, 2);
    }
}

TEST_F(LabCataloguePageTest, TheDeletePopupOpensEmptyAndARowWithoutIdOpensNothing) {
    answerAll(200, "{}");
    LabCataloguePage page(labTubeCatalogue());
    ASSERT_TRUE(page.openDelete("t1"));
    // A reason is typed and confirmed for the first row so that the second opening has something
    // to clear.
    page.setReason(QStringLiteral("old reason"));
    QCoro::waitFor(page.confirmDelete());
    ASSERT_TRUE(page.openDelete("t2"));
    EXPECT_TRUE(page.reason().isEmpty());
    // An empty id is turned down by the return value, for the delete and the change popup alike.
    EXPECT_FALSE(page.openDelete(""));
    EXPECT_FALSE(page.openChange(LabCatalogueRow{"", {QStringLiteral("x")}, {}, {}}));
}

TEST_F(LabCataloguePageTest, TheAnalyserCarriesItsMaker) {
    answerAll(200, R"({"id":"e1"})");
    LabCataloguePage page(labEquipmentCatalogue());
    EXPECT_EQ(page.filter()->sort.size(), 1u);

    page.setAddValue(0, QStringLiteral("Cobas"));
    QCoro::waitFor(page.confirmAdd());
    // No maker was picked, so the key is left out of the body instead of being sent as null.
    EXPECT_EQ(Json::parse(last().body), Json::parse(R"({"name":"Cobas"})"));

    // The last two members are the maker's id and shown text: "m1" goes into the body, "Roche"
    // into the popup.
    ASSERT_TRUE(page.openChange(LabCatalogueRow{"e1", {QStringLiteral("Cobas")}, QStringLiteral("m1"), QStringLiteral("Roche")}));
    EXPECT_EQ(page.makerText(false), QStringLiteral("Roche"));
    QCoro::waitFor(page.confirmChange());
    EXPECT_EQ(Json::parse(last().body), Json::parse(R"({"name":"Cobas","makerId":"m1"})"));

    page.pickMaker(false, AutocompleteItem{QStringLiteral("Sysmex"), QStringLiteral("m2")});
    QCoro::waitFor(page.confirmChange());
    EXPECT_EQ(Json::parse(last().body), Json::parse(R"({"name":"Cobas","makerId":"m2"})"));
    // The flag tells the popups apart, false for change and true for add, so a pick in one must
    // not appear in the other.
    EXPECT_TRUE(page.makerId(true).isEmpty());

    answerAll(400, R"({"message":"In use"})");
    QCoro::waitFor(page.confirmChange());
    // The analyser's change shows the server's own message, while its add and delete below say
    // "Failed" to the same reply.
    EXPECT_EQ(lastPopup("error"), QStringLiteral("In use"));
    QCoro::waitFor(page.confirmAdd());
    EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
    ASSERT_TRUE(page.openDelete("e1"));
    QCoro::waitFor(page.confirmDelete());
    EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));

    // Without a server there is no message to show, so even the change ends in "Failed".
    stopServer();
    QCoro::waitFor(page.confirmChange());
    EXPECT_EQ(lastPopup("error"), QStringLiteral("Failed"));
}

TEST_F(LabCataloguePageTest, AReplyAfterThePageWentShowsNothing) {
    stub->onAny([](const RecordedRequest&) {
        StubReply r = StubReply::json("{}");
        // The delay keeps the reply outstanding while the page is destroyed below.
        r.delay = std::chrono::milliseconds(50);
        return r;
    });
    auto page = std::make_unique<LabCataloguePage>(labMakerCatalogue());
    page->setAddValue(0, QStringLiteral("Roche"));
    // The task is held outside the page, so it can still be awaited to its end once the page is
    // gone.
    QCoro::Task<void> pending = page->confirmAdd();
    page.reset();
    QCoro::waitFor(std::move(pending));
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
