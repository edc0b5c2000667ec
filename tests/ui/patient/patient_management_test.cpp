// The patient management screen and the merge-request review on screen against the stub: the
// status chips, the details dialog's buttons by status, the list reloaded after an approve, the
// table's cells and its delete by a typed reason, the search panel's mode boxes and field.
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/net/picture_cache.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/patient/patient_management.h"
#include "ui/patient/patient_merge_dialogs.h"
#include "ui/theme/merge_request_palette.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Runs the merge-request screens against canned requests and patients: the list, the details
// dialog with its two patient cards, the management table and its search panel. The dialogs open
// as children of one window, so the tests find them there by type and wait until they appear or
// vanish. Confirmations go through a recording port that answers from a prepared list and notes
// what was shown. Requests counted at the stub tell whether an action read the list again or sent
// something it should not.
constexpr const char* kRequests =
    R"({"data":[
        {"id":"m1","status":"PENDING","primaryPatientId":"p1","secondaryPatientId":"p2",
         "primaryPatient":{"id":"p1","code":"C-1","nationalityId":"УБ99010112","gender":"FEMALE",
                           "birthdate":"2024-05-11T00:00:00","name":[{"firstName":"Saraa","lastName":"Dorj"}]},
         "secondaryPatient":{"id":"p2","name":[{"firstName":"Sara","lastName":"Dorji"}]}},
        {"id":"m2","status":"APPROVED","primaryPatient":{"id":"p3","gender":"MALE","birthdate":"1990-06-16T00:00:00"}},
        {"id":"m3","status":"REJECTED"}],
        "count":3,"totalPage":1,"totalCount":3})";

// The file name contains a space, so reading the picture also depends on the path being encoded
// properly.
constexpr const char* kPatient1 =
    R"({"id":"p1","code":"C-1","nationalityId":"УБ99010112","gender":"FEMALE","status":"ACTIVE",
        "imagePath":"saraa photo.png","name":[{"firstName":"Saraa","lastName":"Dorj"}]})";
// No imagePath here, so this patient's card has no picture to ask for.
constexpr const char* kPatient2 =
    R"({"id":"p2","code":"C-2","nationalityId":"УБ99010113","gender":"FEMALE","status":"ACTIVE",
        "name":[{"firstName":"Sara","lastName":"Dorji"}]})";

// Builds a real PNG in memory, because a card shows a picture only if the bytes can be decoded.
// The buffer writes straight into the byte array, which is then copied into the reply byte for
// byte.
StubReply pngReply() {
    QImage image(28, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    StubReply reply;
    reply.body = png.toStdString();
    reply.contentType = "image/png";
    return reply;
}

} // namespace HIS_LOCAL
} // namespace

// Fixture with one window that hosts the screens and dialogs, a stub that knows the three requests
// and both patients, and a picture folder of its own.
class PatientManagementTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A fresh folder per test keeps a picture saved by an earlier test from answering, which
        // would spoil the count of picture requests.
        PictureCache::setFolder(cache_.path());
        stub->on("POST", "/main/patient-merge-request/search", StubReply::json(HIS_LOCAL::kRequests));
        stub->on("GET", "/main/patient/p1", StubReply::json(HIS_LOCAL::kPatient1));
        stub->on("GET", "/main/patient/p2", StubReply::json(HIS_LOCAL::kPatient2));
        stub->on("GET", "/file/file/saraa photo.png", HIS_LOCAL::pngReply());
        window.resize(1500, 950);
        window.show();
    }
    // The window is a member and so is closed here, not destroyed; settling afterwards lets
    // pending work run while the server is still up.
    void TearDown() override {
        window.close();
        test::settle();
        ServerFixture::TearDown();
    }
    // Counts the list searches since the start of the test, whether the dialog or the table sent
    // them.
    std::size_t searches() const { return stub->requestsTo("POST", "/main/patient-merge-request/search").size(); }
    // Opens the dialog and waits for it to turn up among the window's children. It returns the
    // first one found, so an earlier dialog must be gone before the next call. If none appears the
    // test is marked failed and null is returned.
    PatientMergeDetails* openDetails(PatientMergeDetailsController::Request request) {
        (void)PatientMergeDetails::open(&window, std::move(request), [this] { ++updates; });
        PatientMergeDetails* details = nullptr;
        EXPECT_TRUE(his::test::waitFor([&] { return (details = window.findChild<PatientMergeDetails*>()) != nullptr; }, 5000));
        return details;
    }
    // True after a failed read as well, since it asks just whether loading has ended.
    static bool cardLoaded(PatientMergeDetailInfo* card) { return card && !card->state().loading(); }

    // Declared before the window and therefore destroyed after it, so the folder outlasts the
    // widgets that show its pictures.
    QTemporaryDir cache_;
    QMainWindow window;
    // Stands in for the popups: shown keeps what was asked or announced, and answers supplies the
    // replies to coming confirmations.
    test::RecordingPopupPort popups;
    int updates = 0;
};

TEST_F(PatientManagementTest, TheStatusChipFollowsTheStatusTable) {
    namespace palette = theme::mergeRequest;
    // Colours are written as alpha, red, green, blue, with FF for opaque, the same layout that
    // QColor::rgba returns. SOMETHING has the values of PENDING, which is how an unknown status is
    // meant to look.
    const struct { const char* status; std::uint32_t fill, ink; uint icon; } cases[] = {
        {"APPROVED", 0xFFEBF1FF, 0xFF477EEB, Glyph::verified},
        {"COMPLETED", 0xFFD2FBF8, 0xFF006A60, Glyph::badge},
        {"REJECTED", 0xFFFEF5F5, 0xFFD30D0D, Glyph::clear},
        {"PENDING", 0xFFFEF7EC, 0xFFED7002, Glyph::clock},
        {"SOMETHING", 0xFFFEF7EC, 0xFFED7002, Glyph::clock},
    };
    for (const auto& c : cases) {
        MergeStatusChip chip(c.status);
        EXPECT_EQ(chip.text(), translate(QString::fromLatin1(c.status))) << c.status;
        EXPECT_EQ(chip.fill().rgba(), c.fill) << c.status;
        EXPECT_EQ(chip.ink().rgba(), c.ink) << c.status;
        EXPECT_EQ(chip.iconCode(), c.icon) << c.status;
        EXPECT_EQ(chip.width(), 150);
        // The palette is also asked through the enum value read from the wire text, so the chip
        // and the table it draws from cannot drift apart.
        EXPECT_EQ(palette::chipFor(fromWire<MergeRequestStatus>(c.status)).fill, c.fill);
    }
    // A status the table does not know shows its own text.
    EXPECT_EQ(MergeStatusChip("ARCHIVED").text(), QStringLiteral("ARCHIVED"));
}

TEST_F(PatientManagementTest, TheDetailsButtonsFollowTheStatusAndARejectedRequestHasNone) {
    const QStringList all{"mergeDeleteButton", "mergeChangeButton", "mergeConfirmButton", "mergeSplitButton"};
    // What may be done in each status: a waiting request can be deleted, changed or confirmed, a
    // finished one offers just the split button, and a rejected or unknown one nothing.
    const struct { const char* status; QStringList shown; uint icon; } cases[] = {
        {"PENDING", {"mergeDeleteButton", "mergeChangeButton", "mergeConfirmButton"}, Glyph::swapTurn},
        {"APPROVED", {"mergeSplitButton"}, Glyph::badge},
        {"COMPLETED", {"mergeSplitButton"}, Glyph::badge},
        {"REJECTED", {}, Glyph::clear},
        {"ARCHIVED", {}, Glyph::swapTurn},  // unknown: no buttons, the waiting icon
    };
    for (const auto& c : cases) {
        // The dialog goes by the status handed to it: m1 is PENDING in the stub's list, yet it is
        // opened here under five statuses in turn.
        PatientMergeDetails* details = openDetails({"m1", c.status, "p1", "p2"});
        ASSERT_NE(details, nullptr);
        // Every name is checked in both directions, so an extra button fails the test just like a
        // missing one.
        for (const QString& name : all)
            EXPECT_EQ(details->button(name) != nullptr, c.shown.contains(name)) << c.status << " " << name.toStdString();
        EXPECT_EQ(details->statusIcon()->codePoint(), c.icon) << c.status;
        // The cast gives null when the button is absent, so these checks run for APPROVED and
        // COMPLETED. There the button is shown but disabled, with the reason as its tooltip.
        if (auto* split = qobject_cast<AppSolidButton*>(details->button("mergeSplitButton"))) {
            EXPECT_TRUE(split->isButtonDisabled());
            EXPECT_EQ(split->toolTip(), translate("Not_available"));
        }
        // The dialog has to be gone before the next round, or openDetails could find this one
        // again.
        details->leave();
        test::settle();
    }
    // Opening and leaving the dialog must not ask or announce anything.
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientManagementTest, TheCardsStandSecondaryLeftAndShowTheirPatients) {
    // The primary id comes before the secondary one in the request, so p1 belongs on the right and
    // p2 on the left.
    PatientMergeDetails* details = openDetails({"m1", "PENDING", "p1", "p2"});
    ASSERT_TRUE(his::test::waitFor([&] { return cardLoaded(details->leftCard()) && cardLoaded(details->rightCard()); }, 5000));
    EXPECT_EQ(details->leftCard()->value("Code"), "C-2");
    EXPECT_EQ(details->rightCard()->value("Code"), "C-1");
    // The management table masks the same id as У********2; the card has to show it whole.
    EXPECT_EQ(details->rightCard()->value("National_id"), QString::fromUtf8("УБ99010112"));  // in full
    EXPECT_EQ(details->rightCard()->value("Gender"), translate("FEMALE"));
    // The picture is a request of its own that follows the patient's data, so a loaded card may
    // still be without it.
    ASSERT_TRUE(his::test::waitFor([&] { return details->rightCard()->picture()->showsPicture(); }, 5000));
    EXPECT_FALSE(details->leftCard()->picture()->showsPicture());  // no picture: the default figure
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/saraa photo.png").size(), 1u);
}

TEST_F(PatientManagementTest, AFailedCardReadShowsEmptyValuesAndTheDefaultPicture) {
    // Replaces the reply set in SetUp for the primary patient, the right card; the other patient
    // can still be read.
    stub->on("GET", "/main/patient/p1", StubReply::json("{}", 500));
    PatientMergeDetails* details = openDetails({"m1", "REJECTED", "p1", "p2"});
    ASSERT_TRUE(his::test::waitFor([&] { return cardLoaded(details->rightCard()); }, 5000));
    for (const char* label : {"Code", "Last_name", "First_name", "National_id", "Gender", "Status"})
        EXPECT_EQ(details->rightCard()->value(QString::fromLatin1(label)), "") << label;
    EXPECT_FALSE(details->rightCard()->picture()->showsPicture());
}

TEST_F(PatientManagementTest, TheListShowsBothNamesAndAnApproveReadsTheListAgain) {
    stub->on("PUT", "/main/patient-merge-request/m1/approved", StubReply::json(R"({"id":"m1","status":"APPROVED"})"));
    (void)PatientMergeDialog::open(&window);
    PatientMergeDialog* list = nullptr;
    // The dialog may exist before its tiles do, so the wait covers both.
    ASSERT_TRUE(his::test::waitFor([&] { return (list = window.findChild<PatientMergeDialog*>()) && list->tiles().size() == 3; }, 5000));
    EXPECT_EQ(searches(), 1u);
    auto* primary = list->tiles()[0]->findChild<QLabel*>("mergePrimaryName");
    auto* secondary = list->tiles()[0]->findChild<QLabel*>("mergeSecondaryName");
    // Last name first, then first name, as "Dorj" and "Saraa" in the request.
    EXPECT_EQ(primary->text(), "Dorj Saraa");
    EXPECT_EQ(secondary->text(), "Dorji Sara");
    // Two empty names joined by the space between them leave that single space.
    EXPECT_EQ(list->tiles()[2]->findChild<QLabel*>("mergePrimaryName")->text(), " ");  // no patient records
    EXPECT_EQ(list->tiles()[1]->findChild<MergeStatusChip*>()->text(), translate("APPROVED"));

    QTest::mouseClick(list->tiles()[0], Qt::LeftButton);
    PatientMergeDetails* details = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (details = window.findChild<PatientMergeDetails*>()) != nullptr; }, 5000));
    // Set before the click, because the confirmation is answered from this list as soon as it is
    // asked.
    popups.answers = {true};
    QTest::mouseClick(details->button("mergeConfirmButton"), Qt::LeftButton);
    // Two searches in total: the one on opening and the one after the approve. The tiles are
    // counted again because the list is filled anew.
    ASSERT_TRUE(his::test::waitFor([&] { return searches() == 2u && list->tiles().size() == 3; }, 5000));
    EXPECT_EQ(stub->requestsTo("PUT", "/main/patient-merge-request/m1/approved").size(), 1u);
    EXPECT_EQ(popups.shown.front().kind, "confirmation");
    // The stub still lists m1 as PENDING after the approve, so the new button and icon cannot come
    // from the second list read.
    ASSERT_TRUE(his::test::waitFor([&] { return details->button("mergeSplitButton") != nullptr; }, 5000));
    EXPECT_EQ(details->button("mergeConfirmButton"), nullptr);
    EXPECT_EQ(details->statusIcon()->codePoint(), Glyph::badge);
}

TEST_F(PatientManagementTest, TheTableShowsItsCellsNewestFirst) {
    // Fixed before the table is built so that the ages come out the same on any day.
    ScopedClock clock(DateTime::local(2025, 6, 15, 12, 0));
    auto* screen = new PatientManagement;
    window.setCentralWidget(screen);
    AppTable* table = screen->listTable()->table();
    ASSERT_TRUE(his::test::waitFor([&] { return table->model().rowCount() == 3; }, 5000));
    // The body of the first search, which holds the sorting by creation date and a page size of
    // 15.
    const Json sent = parseJsonOrThrow(stub->requestsTo("POST", "/main/patient-merge-request/search").at(0).body);
    EXPECT_EQ(sent["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(sent["range"]["count"], 15);
    auto text = [&](int row, int column) { return table->model().data(table->model().index(row, column), Qt::DisplayRole).toString(); };
    for (int row = 0; row < 3; ++row) EXPECT_EQ(text(row, 1), translate("Merge_request"));
    // The ten characters of УБ99010112 become the first one, eight stars and the last one.
    EXPECT_EQ(text(0, 6), QString::fromUtf8("У********2"));
    EXPECT_EQ(text(0, 7), "2024-05-11");
    // From 2024-05-11 to 2025-05-11 are 365 days, and 35 more lead to 2025-06-15. One full year
    // has passed, so the age is 1.
    EXPECT_EQ(text(0, 8), "1");   // 400 days old
    // Born on 1990-06-16, with the clock at 2025-06-15: the year difference is 35, but the
    // birthday is tomorrow, so the age is 34.
    EXPECT_EQ(text(1, 8), "34");  // the day before the 35th birthday
    EXPECT_EQ(text(2, 8), "");    // no primary patient
    EXPECT_EQ(text(0, 9), genderMap().label("FEMALE").value_or(""));
    EXPECT_EQ(text(1, 9), genderMap().label("MALE").value_or(""));
}

TEST_F(PatientManagementTest, TheTablesDeleteSendsTheReasonTypedInItsPopup) {
    stub->on("DELETE", "/main/patient-merge-request/m1", StubReply::json("{}"));
    auto* screen = new PatientManagement;
    window.setCentralWidget(screen);
    AppTable* table = screen->listTable()->table();
    ASSERT_TRUE(his::test::waitFor([&] { return table->model().rowCount() == 3; }, 5000));
    EXPECT_EQ(table->rowMenuItems(0).back().value, QStringLiteral("Delete"));

    // Two rounds, one with a reason and one without: an empty reason is accepted and sent as an
    // empty text, not left out.
    for (const QString& reason : {QStringLiteral("Same person"), QString()}) {
        // Row 0 is m1 in both rounds, because the table is not read again after a delete.
        table->handleRowMenuChoice(0, QStringLiteral("Delete"));
        CustomSmallPopUp* popup = nullptr;
        ASSERT_TRUE(his::test::waitFor([&] { return (popup = window.findChild<CustomSmallPopUp*>()) && popup->isVisible(); }, 5000));
        EXPECT_TRUE(popup->findChild<QLabel*>("mergeDeleteQuestion")->text().contains(QStringLiteral("#m1")));
        auto* field = popup->findChild<AppInputField*>("mergeDeleteReason");
        QTest::keyClicks(field->editor()->lineEdit(), reason);
        QTest::mouseClick(popup->findChild<QWidget*>("popupConfirm"), Qt::LeftButton);
        ASSERT_TRUE(his::test::waitFor([&] { return !popups.shown.empty(); }, 5000));
        // The popup has to be gone before the next round, otherwise the search by type could
        // return the old one.
        ASSERT_TRUE(his::test::waitFor([&] { return !window.findChild<CustomSmallPopUp*>(); }, 5000));
        // Requests pile up over the rounds, so the last one belongs to this round.
        const auto sent = stub->requestsTo("DELETE", "/main/patient-merge-request/m1");
        Json expected = Json::object();
        expected["reason"] = reason.toStdString();
        EXPECT_EQ(parseJsonOrThrow(sent.back().body), expected);
        EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successfully_deleted"));
        // Emptied so that the wait in the next round is for its own announcement and does not end
        // at once on this one.
        popups.shown.clear();
    }
    EXPECT_EQ(searches(), 1u);  // the table is not read again
}

TEST_F(PatientManagementTest, TheModeBoxesKeepOneTickedAndTypingSendsNothing) {
    using Mode = PatientManageSearch::Mode;
    auto* screen = new PatientManagement;
    window.setCentralWidget(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return screen->listTable()->table()->model().rowCount() == 3; }, 5000));
    PatientManageSearch* search = screen->search();
    // Gives the three boxes in the order name, birth date, national id, so each comparison shows
    // at once that exactly one is ticked.
    auto ticks = [&] {
        return std::vector<bool>{search->modeBox(Mode::name)->value(), search->modeBox(Mode::birthDate)->value(),
                                 search->modeBox(Mode::nationalId)->value()};
    };
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false}));
    // A click on the box that is already ticked leaves it ticked; a mode can be changed but not
    // switched off.
    QTest::mouseClick(search->modeBox(Mode::name), Qt::LeftButton);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false}));
    QTest::mouseClick(search->modeBox(Mode::birthDate), Qt::LeftButton);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(search->modeBox(Mode::nationalId), Qt::LeftButton);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true}));

    // Taken after the table has loaded, so its own search is already counted and a higher number
    // later could come just from typing.
    const std::size_t before = stub->requests().size();
    QTest::keyClicks(search->searchField()->editor()->lineEdit(), QStringLiteral("Dorj"));
    // The text reaches the panel's state right away, although no search goes out for it.
    EXPECT_EQ(search->state().text(), "Dorj");
    test::settle();
    // Settling and waiting give a request started by typing time to reach the stub before the
    // counts are compared.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requests().size(), before);
}

// The details dialog with both cards loaded over the shipped English texts; with
// HIS_SNAPSHOT_DIR set (scripts/snapshot) it is saved as a picture there.
TEST_F(PatientManagementTest, APictureOfTheMergeDetails) {
    // The texts come first, so the screen and the dialog are built with them.
    test::usePictureTexts();
    auto* screen = new PatientManagement;
    window.setCentralWidget(screen);
    PatientMergeDetails* details = openDetails({"m1", "PENDING", "p1", "p2"});
    ASSERT_TRUE(his::test::waitFor([&] { return cardLoaded(details->leftCard()) && cardLoaded(details->rightCard()); }, 5000));
    // The cards finish loading before the picture arrives, so a grab without this wait could catch
    // the default figure.
    ASSERT_TRUE(his::test::waitFor([&] { return details->rightCard()->picture()->showsPicture(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the folder the waits above still serve as a test; with it, the window and the dialog
    // alone are saved as two pictures.
    if (!dir.isEmpty()) {
        window.grab().save(dir + QStringLiteral("/merge-request-details.png"));
        details->grab().save(dir + QStringLiteral("/merge-request-details-dialog.png"));
    }
}

} // namespace his
