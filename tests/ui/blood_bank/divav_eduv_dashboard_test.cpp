// The blood-bank dashboard on the stub: the order cards with the two unknown figures, the stock
// table pivoted by group, the recent orders, the chart's component change and the first column
// that follows the sidebar.
#include <string>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/app/side_bar_provider.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/blood_bank/divav_eduv_dashboard.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace divav_eduv_dashboard_test {

using test::StubReply;

// Sets a reply for each part of the dashboard, so a test changes just the part it is about, by
// setting that reply again or through countsFail.
class DivavEduvDashboardTest : public test::ServerFixture {
protected:
    // Read when the counts are asked for, not when the reply is set, so a test has to set it
    // before it builds the dashboard.
    bool countsFail = false;

    void SetUp() override {
        ServerFixture::SetUp();
        // PLASMA has a label in the translations and WHOLE has none, which lets one load show both
        // a translated component and a bare code.
        stub->on("GET", "/main/app/enums", StubReply::json(R"({"bloodComponentType":["WHOLE","PLASMA"]})"));
        // The blood group sits in the nested patient, not in the order itself; the orders table
        // must pick it up from there.
        stub->on("POST", "/main/divaveduv/bloodOrder/search", StubReply::json(R"({"data":[{"id":"o1","voided":false,
            "diagnosisCode":"D50.0","weight":"450","patient":{"id":"p1","voided":false,"firstName":"Saraa","bloodGroup":"A_POSITIVE"}}],"totalCount":1})"));
        // WHOLE with A_POSITIVE comes twice, as 4 and then 7. The table must show 7, not 4 and not
        // the sum 11. PLASMA has a count for O_NEGATIVE alone, so its other groups must read 0.
        stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentStat", StubReply::json(R"({"data":[
            {"componentType":"WHOLE","bloodGroup":"A_POSITIVE","count":4},{"componentType":"WHOLE","bloodGroup":"A_POSITIVE","count":7},
            {"componentType":"PLASMA","bloodGroup":"O_NEGATIVE","count":2}]})"));
        // Two statuses give two order cards, which together with the two fixed cards make the four
        // that the first test counts.
        stub->on("POST", "/main/divaveduv/bloodOrder/bloodOrderDash", [this](const test::RecordedRequest&) {
            if (countsFail) return StubReply::json("{}", 500);
            return StubReply::json(R"({"data":[{"status":"ORDERED","count":3},{"status":"DELIVERED","count":1}]})");
        });
        // Answers by the component named in the request, so the chart's points show which
        // component was really asked for. The values arrive as text, "5" and not 5.
        stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentCount", [](const test::RecordedRequest& r) {
            const bool plasma = Json::parse(r.body)["componentType"] == "PLASMA";
            return StubReply::json(plasma ? R"({"data":[{"bloodGroup":"O_NEGATIVE","value":"2"}]})"
                                          : R"({"data":[{"bloodGroup":"B_NEGATIVE","value":"5"},{"bloodGroup":"O_POSITIVE","value":"3"}]})");
        });
    }

    // Waits for the replies first and then for the widgets to take them over; a check made between
    // the two could still see the empty screen. ASSERT_TRUE needs a function that returns void.
    void settleLoad() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }

    // Joins the point labels of all series in their order. A point without a label gives an empty
    // string, so it still counts in the comparison.
    static std::vector<QString> labels(GraphCard* chart) {
        std::vector<QString> out;
        for (const auto& series : chart->model().series())
            for (const ChartData& point : series.data) out.push_back(point.stringValue.value_or(QString()));
        return out;
    }
};

TEST_F(DivavEduvDashboardTest, TheCardsStockTableOrdersAndChartFollowTheReplies) {
    // The dashboard gets a pointer to the sidebar provider. Declared first, the provider is
    // destroyed last and outlives the screen.
    SideBarProvider sideBar;
    DivavEduvDashboard screen(nullptr, &sideBar);
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    // Two rows are expected, WHOLE and PLASMA, although the reply has three entries.
    ASSERT_TRUE(test::waitFor([&] { return screen.stockTable()->model().rowCount() == 2; }));

    auto* ordered = screen.findChild<InfoCard*>(QStringLiteral("bloodBankDashboardCard:Ordered"));
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(ordered->valueLabel()->text(), "3");
    EXPECT_EQ(screen.findChild<InfoCard*>(QStringLiteral("bloodBankDashboardOtherHospitals"))->valueLabel()->text(),
              QString::fromUtf8("\u2014"));
    EXPECT_EQ(screen.findChild<InfoCard*>(QStringLiteral("bloodBankDashboardStockCount"))->valueLabel()->text(),
              QString::fromUtf8("\u2014"));
    EXPECT_EQ(screen.cardsBox()->findChildren<InfoCard*>().size(), 4);

    // One row per component; the later count for WHOLE/A+ replaces the earlier one.
    AppTableModel& stock = screen.stockTable()->model();
    // Column 0 holds the component and the group columns follow it, with A+ in column 1 and O- in
    // column 8.
    EXPECT_EQ(stock.index(0, 0).data().toString(), "WHOLE");
    EXPECT_EQ(stock.index(0, 1).data().toString(), "7");   // A+
    EXPECT_EQ(stock.index(1, 0).data().toString(), translate("Plasma")) << "a component by its label";
    EXPECT_EQ(stock.index(1, 8).data().toString(), "2");   // O-
    EXPECT_EQ(stock.index(1, 1).data().toString(), "0");

    AppTableModel& orders = screen.ordersTable()->model();
    ASSERT_EQ(orders.rowCount(), 1);
    EXPECT_EQ(orders.index(0, 1).data().toString(), "D50.0");
    EXPECT_EQ(orders.index(0, 2).data().toString(), translate("Blood_group_A_positive")) << "a group by its label";

    ASSERT_NE(screen.chart(), nullptr);
    // WHOLE, the first component, is chosen at the start, so its two groups are shown, with
    // B_NEGATIVE written as B- and O_POSITIVE as O+.
    EXPECT_EQ(labels(screen.chart()), (std::vector<QString>{"B-", "O+"}));
    EXPECT_EQ(screen.chart()->model().selectedOption(), std::optional<QString>("WHOLE"));

    // A new component: the chart shows its groups under its name.
    screen.chart()->model().changeFilter(QStringLiteral("PLASMA"));
    // First the component must have changed in the holder, then the settle lets the chart follow.
    // Labels read at once could still be those of WHOLE.
    ASSERT_TRUE(test::waitFor([&] { return screen.holder().chartComponent() == "PLASMA"; }));
    test::settle();
    EXPECT_EQ(labels(screen.chart()), (std::vector<QString>{"O-"}));
    EXPECT_EQ(screen.chart()->model().selectedOption(), std::optional<QString>("PLASMA"));
    // The choices show the components by their labels and send their codes.
    const std::vector<DropdownItem> choices = screen.chart()->model().optionItems();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1].label, translate("Plasma"));
    EXPECT_EQ(choices[1].value, "PLASMA");
    EXPECT_EQ(choices[0].label, "WHOLE") << "a code the table lacks as it came";
}

// The two cross-match outcomes of an order read apart, and say which is which, in both languages.
TEST_F(DivavEduvDashboardTest, TheMatchedAndTheNotMatchedCardsReadApart) {
    stub->on("POST", "/main/divaveduv/bloodOrder/bloodOrderDash",
             StubReply::json(R"({"data":[{"status":"MATCHED","count":2},{"status":"IN_MATCHED","count":1}]})"));
    // The expected texts are written out instead of taken from translate, so a missing translation
    // or two equal ones make the test fail.
    const struct {
        const char* language;
        const char* matched;
        const char* notMatched;
    } cases[] = {{"en", "Cross-match compatible", "Cross-match incompatible"},
                 {"mn", "Тохироо тохирсон", "Тохироо тохироогүй"}};
    // Gathers the text of the labels at whatever depth inside the card. A null card gives an empty
    // list.
    const auto texts = [](QWidget* card) {
        QStringList out;
        if (card)
            for (auto* label : card->findChildren<QLabel*>()) out << label->text();
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dashboard is built, and a new dashboard is built for each language, so
        // the card texts don't depend on a live change of language.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        SideBarProvider sideBar;
        DivavEduvDashboard screen(nullptr, &sideBar);
        screen.resize(1280, 800);
        screen.show();
        settleLoad();
        // The part after the colon is the status with its first letter alone in capitals: MATCHED
        // gives Matched and IN_MATCHED gives In_matched.
        auto* matched = screen.findChild<InfoCard*>(QStringLiteral("bloodBankDashboardCard:Matched"));
        auto* notMatched = screen.findChild<InfoCard*>(QStringLiteral("bloodBankDashboardCard:In_matched"));
        ASSERT_NE(matched, nullptr);
        ASSERT_NE(notMatched, nullptr);
        EXPECT_TRUE(texts(matched).contains(QString::fromUtf8(c.matched))) << texts(matched).join('|').toStdString();
        EXPECT_TRUE(texts(notMatched).contains(QString::fromUtf8(c.notMatched)))
            << texts(notMatched).join('|').toStdString();
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that run after this one.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(DivavEduvDashboardTest, TheSidebarToggleSwitchesTheFirstColumnBetween205And280) {
    SideBarProvider sideBar;
    DivavEduvDashboard screen(nullptr, &sideBar);
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    // The screen's own figure and the real width in the table view are both checked, since the
    // first could change without reaching the view.
    EXPECT_EQ(screen.componentColumnWidth(), 205);
    EXPECT_EQ(screen.stockTable()->view()->columnWidth(0), 205);
    sideBar.toggleSideBar();
    test::settle();
    EXPECT_EQ(screen.componentColumnWidth(), 280);
    EXPECT_EQ(screen.stockTable()->view()->columnWidth(0), 280);
    // A change of width must not cost the table its loaded rows.
    EXPECT_EQ(screen.stockTable()->model().rowCount(), 2);
    sideBar.toggleSideBar();
    test::settle();
    EXPECT_EQ(screen.stockTable()->view()->columnWidth(0), 205);
}

TEST_F(DivavEduvDashboardTest, AFailedCountLoadShowsADashAndTheFixedCardsStay) {
    // Has to come before the dashboard is built, or its first load would already have had the good
    // reply.
    countsFail = true;
    SideBarProvider sideBar;
    DivavEduvDashboard screen(nullptr, &sideBar);
    screen.show();
    settleLoad();
    ASSERT_TRUE(test::waitFor([&] { return screen.findChild<QLabel*>(QStringLiteral("bloodBankDashboardCountsFailed")) != nullptr; }));
    // The two status cards are gone and the two fixed ones remain, against four after a good load.
    // The stock table comes from another request and keeps its two rows.
    EXPECT_EQ(screen.cardsBox()->findChildren<InfoCard*>().size(), 2);
    EXPECT_EQ(screen.stockTable()->model().rowCount(), 2);
}

TEST_F(DivavEduvDashboardTest, APictureOfTheDashboard) {
    // The texts are chosen before the screen is built, so its labels are made with them.
    test::usePictureTexts();
    SideBarProvider sideBar;
    DivavEduvDashboard screen(nullptr, &sideBar);
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    ASSERT_TRUE(test::waitFor([&] { return screen.stockTable()->model().rowCount() == 2; }));
    test::settleLayout(&screen);
    auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("bloodBankDashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    // Grabs the widget inside the scroll area, not the area itself, so the picture also has the
    // parts that would need scrolling.
    const QImage picture = scroll->widget()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Empty when the variable is not set; the test then checks that a picture exists and writes no
    // file. Saving does not create the folder, so it must already be there.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/blood-bank-dashboard.png")));
    }
}

} // namespace divav_eduv_dashboard_test
} // namespace his
