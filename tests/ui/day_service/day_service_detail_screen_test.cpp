/*
 * Opens the day-service detail route with an episode handed over as JSON text and checks what the
 * screen makes of it. Tests go through openWith, which navigates and returns the page now current,
 * so later checks on page() look at the same screen. A full record must fill its fields, a partial
 * one leaves dashes, and an entry that holds no record brings the not-found widget.
 */
#include <QLabel>

#include "ui/common/app_loading.h"
#include "ui/day_service/day_service_detail_screen.h"
#include "ui/frame/screen_registry.h"
#include "support/app_fixture.h"

using his::test::AppFixture;

namespace {

// The end of the stay stands under endDateTime here and under plannedEndDate in the partial record
// below; both must reach End_date.
constexpr const char* kEpisode = R"({"id":"epi-7","title":"Day surgery","status":"ACTIVE",)"
                                 R"("plannedStartDate":"2024-03-05T09:30:00","endDateTime":"2024-03-06T17:00:00",)"
                                 R"("patient":{"id":"pat-1","fullName":"Bat Dorj","rdNumber":"УБ90010101",)"
                                 R"("age":34,"gender":"MALE"}})";

} // namespace

class DayServiceDetailScreenTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        storeSession(nowSeconds() + 3600);
        mount("/dashboard");
    }
    // Null when the route ended on a page of another type, so callers assert before using it.
    his::DayServicePatientDetailScreen* openWith(const QVariant& entry) {
        go("/day-service-patient-detail", entry);
        return qobject_cast<his::DayServicePatientDetailScreen*>(page());
    }
    // No label of the page shows the record as it was handed over.
    void expectNoRawRecord() {
        // An opening brace is taken as the sign of JSON text that reached a label unparsed.
        for (QLabel* label : page()->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(u'{')) << label->objectName().toStdString();
    }
};

TEST_F(DayServiceDetailScreenTest, TheEntryShowsItsPatientAndDatesNeverTheRecordText) {
    auto* screen = openWith(QString::fromUtf8(kEpisode));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(qobject_cast<his::PendingScreen*>(page()), nullptr);
    const struct {
        const char* key;
        QString shown;
    } cases[] = {
        {"Patient_name", "Bat Dorj"},         {"National_id", "УБ90010101"},
        {"Age", "34"},                        {"Gender", "Male"},
        {"Title", "Day surgery"},             {"Start_date", "2024-03-05 09:30"},
        {"End_date", "2024-03-06 17:00"},     {"Status", "ACTIVE"},
    };
    for (const auto& c : cases) EXPECT_EQ(screen->valueOf(c.key), c.shown) << c.key;
    expectNoRawRecord();
    EXPECT_EQ(screen->findChild<his::AppNotfound*>(), nullptr);
}

TEST_F(DayServiceDetailScreenTest, WhatTheEntryLeavesOutShowsADashAndNoEntryShowsNotFound) {
    auto* partial = openWith(QStringLiteral(R"({"id":"epi-8","plannedEndDate":"2024-04-01T08:00:00"})"));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->valueOf("Patient_name"), "—");
    // An end date alone does not fill in the start.
    EXPECT_EQ(partial->valueOf("Start_date"), "—");
    EXPECT_EQ(partial->valueOf("End_date"), "2024-04-01 08:00");
    expectNoRawRecord();

    // Two kinds of nothing: no entry at all, and text that is not JSON.
    for (const QVariant& none : {QVariant(), QVariant(QStringLiteral("not a record"))}) {
        // Leaves the detail route first, so that each pass opens it anew.
        go("/dashboard");
        auto* empty = openWith(none);
        ASSERT_NE(empty, nullptr) << none.toString().toStdString();
        EXPECT_FALSE(empty->detail().has_value());
        EXPECT_NE(empty->findChild<his::AppNotfound*>(), nullptr);
        expectNoRawRecord();
    }
}
