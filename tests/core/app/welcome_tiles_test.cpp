// The welcome tiles: their order, where each leads and what an outside site opens.
#include <gtest/gtest.h>

#include <QUrl>

#include "core/app/router.h"
#include "core/app/url_opener.h"
#include "core/app/welcome_tiles.h"
#include "core/base/log.h"
#include "core/store/env.h"
#include "core/store/translator.h"

using namespace his;

namespace {

// Runs the cases against a fixed environment, two small languages and a recording opener, so a
// tile that leads outside is noted down and no browser starts. Environment, translator, opener and
// log sink are shared by the whole process, so what SetUp replaces TearDown puts back, or the next
// test would inherit it.
class WelcomeTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env::loadFromText("BASE_URL=https://his.example\nBASE_SCREENING_URL=https://screening.example\n"
                          "ERP_URL=https://erp.example\nVIDEO_MEETING_URL=https://meet.example/room\n");
        Translator::instance().clear();
        Translator::instance().install("en", {{"Resource_management", "ERP"}});
        Translator::instance().install("mn", {{"Resource_management", "Нөөцийн удирдлага"}});
        Translator::instance().setLanguage("en");
        auto recorder = std::make_unique<RecordingUrlOpener>();
        // The raw pointer is read before the move, since the move leaves recorder empty.
        opener = recorder.get();
        setUrlOpener(std::move(recorder));
        // The sink captures this, so TearDown has to replace it; a line logged later would
        // otherwise be added to the list of a destroyed fixture.
        diag::setSink([this](diag::Stream, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        diag::setSink({});
        setUrlOpener(nullptr);
        Env::reset();
        Translator::instance().setLanguage("en");
    }

    RecordingUrlOpener* opener = nullptr;
    std::vector<std::string> lines;
    Router router{RouteConfig{}, QStringLiteral("/auth/welcome_screen")};
};

TEST_F(WelcomeTilesTest, TwelveTilesInOrderAndWhatEachDoes) {
    const auto tiles = welcomeTiles();
    struct Want {
        const char* text;
        const char* icon;
        // A leading slash marks a location inside the app, and the loop below picks its checks by
        // it.
        const char* goesTo;  // a location, or an outside address
    };
    const Want want[] = {
        {"Clinical_services", "heart.svg", "/auth/sign_in?labelText=Clinical_services"},
        {"registration", "Registration.svg", "/auth/sign_in?labelText=registration"},
        {"publicHealthPrograms", "public_health_programs.svg", "https://screening.example"},
        {"radiology", "radiology.svg", "/auth/sign_in?labelText=radiology"},
        {"divavEduv", "blood.svg", "/auth/sign_in?labelText=divavEduv"},
        {"laboratory", "laboratory.svg", "/auth/sign_in?labelText=laboratory"},
        {"inventory", "inventory.svg", "/auth/sign_in?labelText=inventory"},
        {"Telemedicine", "telemedicine.svg", "https://meet.example/room"},
        {"finance", "finance.svg", "/auth/sign_in?labelText=finance"},
        {"reports_analytics", "reports_analytics.svg", "/auth/sign_in?labelText=reports_analytics"},
        {"administration", "admin.svg", "https://his.example/adminui"},
        {"ERP", "erp.svg", "https://erp.example"},
    };
    // Stops the test on a mismatch, because the loop indexes want by the position in tiles and a
    // longer list would read past the array.
    ASSERT_EQ(tiles.size(), std::size(want));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(tiles[i].text, want[i].text);
        EXPECT_EQ(tiles[i].icon, QStringLiteral("assets/svg/welcome_new/") + want[i].icon);
        // The recorder keeps its list through the whole loop, so the checks compare with the count
        // just before the choice: Telemedicine takes it from 1 to 2, ERP from 3 to 4.
        const int openedBefore = int(opener->opened().size());
        chooseWelcomeTile(tiles[i], router);
        const QString target = QString::fromLatin1(want[i].goesTo);
        if (target.startsWith(u'/')) {
            EXPECT_EQ(router.state().uri, target);
            EXPECT_EQ(int(opener->opened().size()), openedBefore);
        } else {
            // An assertion that ends the test, because back() on an empty list has no defined
            // result.
            ASSERT_EQ(int(opener->opened().size()), openedBefore + 1);
            EXPECT_EQ(opener->opened().back(), QUrl(target));
        }
    }
}

TEST_F(WelcomeTilesTest, TheLastTileSignsInWhenItsTextIsNotErp) {
    // The action follows the translated text: the same key gives ERP in English, which leads
    // outside, and another word here, which leads to the sign-in.
    Translator::instance().setLanguage("mn");
    const auto tiles = welcomeTiles();
    EXPECT_EQ(tiles.back().action, WelcomeTileAction::signIn);
    EXPECT_EQ(tiles.back().text, "Нөөцийн удирдлага");
    chooseWelcomeTile(tiles.back(), router);
    EXPECT_EQ(router.state().queryParameters.value("labelText"), "Нөөцийн удирдлага");
    EXPECT_TRUE(opener->opened().isEmpty());
}

TEST_F(WelcomeTilesTest, TheLabelTravelsAsOneEncodedValue) {
    // The labels hold characters with a meaning of their own in an address. Left unencoded, a&b=c
    // would be read as two parameters, which the size check of 1 catches.
    for (const char* label : {"a&b=c", "x+y z", "#frag?q", "100%", "Нөөц"}) {
        SCOPED_TRACE(label);
        const QString location = signInLocation(QString::fromUtf8(label));
        const auto query = RouteLocation::parse(location).queryParameters();
        EXPECT_EQ(query.size(), 1);
        EXPECT_EQ(query.value("labelText"), QString::fromUtf8(label));
    }
}

TEST_F(WelcomeTilesTest, ARefusedAddressIsOnlyLogged) {
    opener->setOpenable(false);
    WelcomeTile admin;
    admin.action = WelcomeTileAction::adminSite;
    EXPECT_FALSE(openOutsideAddress(welcomeTileAddress(admin)));
    EXPECT_EQ(lines, std::vector<std::string>{"Failed https://his.example/adminui"});

    opener->setOpenable(true);
    lines.clear();
    // This text names no meeting address, so the address is empty. It is refused although the
    // opener now accepts addresses, and the logged line ends right after the space.
    Env::loadFromText("BASE_URL=https://his.example\n");
    WelcomeTile meeting;
    meeting.action = WelcomeTileAction::meetingRoom;
    EXPECT_FALSE(openOutsideAddress(welcomeTileAddress(meeting)));
    EXPECT_EQ(lines, std::vector<std::string>{"Failed "});
}

} // namespace
