/*
 * Checks the page behind "/dummy", which tells the user that nothing was found. The fixture puts a
 * known text for it into both languages, and each test stores a session valid for an hour before
 * it mounts. One test reaches the page by location and by branch number and expects the same
 * result; the other switches the language while the page is open.
 */
#include <functional>
#include <utility>

#include <QApplication>
#include <QLabel>

#include "core/app/screen_names.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/frame/not_found_page.h"
#include "ui/frame/screen_registry.h"
#include "support/app_fixture.h"

using his::test::AppFixture;

class NotFoundPageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Each table is copied, extended by one key and installed again, so the language's other
        // texts stay.
        for (const auto& [language, text] : {std::pair{"en", "No results found"}, std::pair{"mn", "Илэрц олдсонгүй"}}) {
            auto table = his::Translator::instance().table(language);
            table.insert("No_results_found", text);
            his::Translator::instance().install(language, table);
        }
    }
};

// "/dummy" and the detail branch entered without a location show the empty-result picture at
// 200 by 200 with "No results found", never the shared pending page.
TEST_F(NotFoundPageTest, TheDetailBranchWithoutALocationShowsThePictureAndTheNoResultsText) {
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    const struct {
        const char* how;
        std::function<void()> enter;
    } cases[] = {
        {"the location", [&] { go("/dummy"); }},
        {"the branch", [&] {
             // Leaves "/dummy" first; otherwise the page from the case before would still be there
             // and the check would prove nothing.
             go("/dashboard");
             router().goBranch(85);
             QApplication::processEvents();
         }},
    };
    for (const auto& c : cases) {
        c.enter();
        EXPECT_EQ(qobject_cast<his::PendingScreen*>(page()), nullptr) << c.how;
        auto* shown = qobject_cast<his::NotFoundPage*>(page());
        // Stops on another kind of page, for which the cast gives null and the reads below would
        // crash.
        ASSERT_NE(shown, nullptr) << c.how;
        EXPECT_EQ(router().state().path, "/dummy") << c.how;
        EXPECT_EQ(shown->view()->picture(), "assets/svg/common/not_found.svg") << c.how;
        EXPECT_EQ(shown->view()->pictureSize(), QSize(200, 200)) << c.how;
        EXPECT_EQ(shown->view()->title(), "No results found") << c.how;
        EXPECT_TRUE(shown->view()->isVisible()) << c.how;
    }
}

TEST_F(NotFoundPageTest, ItsTextFollowsALanguageSwitch) {
    storeSession(nowSeconds() + 3600);
    mount("/dummy");
    ASSERT_NE(qobject_cast<his::NotFoundPage*>(page()), nullptr);
    EXPECT_EQ(pageText("notFoundText"), "No results found");
    app().changeLanguage("mn");
    // Lets the page handle the switch before its text is read.
    QApplication::processEvents();
    EXPECT_EQ(pageText("notFoundText"), "Илэрц олдсонгүй");
    app().changeLanguage("en");
    QApplication::processEvents();
    EXPECT_EQ(pageText("notFoundText"), "No results found");
}
