// The record screen's order table against the loopback stub: each section shows its busy mark
// while it loads, then its rows (a prescription's drug lines under it); "Medication" stands on
// the left, the others on the right; a title click folds a section and a reload asks again.
#include <chrono>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/emr/emr_provider.h"
#include "core/lookup/emr_table_sections.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/emr_table.h"

namespace his {
namespace {

using test::StubReply;

constexpr const char* kLabSearch = "/laboratory/main_order/search";
constexpr const char* kPrescriptionSearch = "/pharmacy/prescription/search";

class EmrTableTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"SCHEDULED"})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", kLabSearch, labReply());
        stub->on("POST", kPrescriptionSearch, StubReply::json(R"({"data":[{"id":"rx1","details":[{"id":"d1"},{"id":"d2"}]}],
            "totalCount":1})"));
        inputs.visitId = "v2";
        inputs.patientId = "p1";
    }
    // The laboratory orders; `delay` keeps the section busy for a while.
    static StubReply labReply(std::chrono::milliseconds delay = {}) {
        StubReply lab = StubReply::json(R"({"data":[{"id":"o1","service":{"code":"L1","name":"Glucose"}}],"totalCount":1})");
        lab.delay = delay;
        return lab;
    }
    static int rowCount(EmrTableSectionView* view) {
        return static_cast<int>(
            view->rowsBox()->findChildren<QWidget*>(QStringLiteral("emrTableRow"), Qt::FindDirectChildrenOnly).size());
    }
    static QStringList cellTexts(QWidget* row) {
        QStringList out;
        for (auto* label : row->findChildren<QLabel*>(QStringLiteral("emrTableCell"), Qt::FindDirectChildrenOnly))
            out << label->text();
        return out;
    }

    EmrScreenInputs inputs;
};

TEST_F(EmrTableTest, SectionsShowTheirBusyMarkThenTheirRows) {
    stub->on("POST", kLabSearch, labReply(std::chrono::milliseconds(400)));
    EmrScreen screen(inputs);
    screen.resize(1200, 800);
    screen.show();
    auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
    ASSERT_NE(table, nullptr);
    auto* lab = table->sectionView("Laboratory");
    auto* medication = table->sectionView("Medication");
    ASSERT_NE(lab, nullptr);
    ASSERT_NE(medication, nullptr);
    EXPECT_EQ(table->sectionView("Nutrition"), nullptr);  // an outpatient record

    // After the first frame the sections load.
    test::settle();
    EXPECT_TRUE(lab->section()->loading());
    EXPECT_TRUE(lab->loadingMark()->isVisibleTo(lab));
    EXPECT_EQ(rowCount(lab), 0);
    EXPECT_FALSE(table->sectionView("Immunization")->loadingMark()->isVisibleTo(lab));

    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(lab) == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_FALSE(lab->loadingMark()->isVisibleTo(lab));
    auto* order = lab->rowsBox()->findChild<QWidget*>(QStringLiteral("emrTableRow"));
    EXPECT_EQ(order->property("rowId").toString(), QStringLiteral("o1"));
    const QStringList cells = cellTexts(order);
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[0], QStringLiteral("Routine"));
    EXPECT_EQ(cells[2], QStringLiteral("Glucose"));

    ASSERT_EQ(rowCount(medication), 1);
    auto* prescription = medication->rowsBox()->findChild<QWidget*>(QStringLiteral("emrTableRow"));
    EXPECT_EQ(prescription->findChildren<QWidget*>(QStringLiteral("emrTableChildRow")).size(), 2);
    // No episode: the consultation section asked nothing.
    EXPECT_TRUE(stub->requestsTo("POST", "/appointment/appointment/search").empty());
    // The table read the visit for its print.
    ASSERT_TRUE(table->state()->visit().has_value());

    ASSERT_TRUE(his::test::waitFor([&] { return !screen.record().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // "Medication" alone on the left.
    EXPECT_LT(medication->mapTo(table, QPoint()).x(), lab->mapTo(table, QPoint()).x());
    EXPECT_EQ(lab->mapTo(table, QPoint()).x(), table->sectionView("Radiology")->mapTo(table, QPoint()).x());
}

TEST_F(EmrTableTest, ATitleClickFoldsTheSectionAndAReloadAsksAgain) {
    EmrScreen screen(inputs);
    screen.show();
    auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
    auto* medication = table->sectionView("Medication");
    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(medication) == 1; }, 5000));
    auto* title = medication->findChild<QToolButton*>(QStringLiteral("emrTableSectionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Medication"));
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(medication->section()->isCollapsed());
    EXPECT_FALSE(medication->rowsBox()->isVisibleTo(medication));
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(medication->rowsBox()->isVisibleTo(medication));

    ASSERT_EQ(stub->requestsTo("POST", kPrescriptionSearch).size(), 1u);
    table->reload("Medication");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kPrescriptionSearch).size(), 2u);
    ASSERT_TRUE(his::test::waitFor([&] { return !table->sectionView("Laboratory")->section()->loading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
}

TEST_F(EmrTableTest, TheEpisodesVisitsOnceKnownBringTheConsultations) {
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"SCHEDULED","episodeId":"e1"})"));
    stub->on("GET", "/main/episode/e1", StubReply::json(R"({"id":"e1","visits":[{"id":"v1"},{"id":"v2"}]})"));
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"a1"},{"id":"a2","basedOnId":"a1"}],"totalCount":2})"));
    stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    EmrScreen screen(inputs);
    screen.show();
    auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
    auto* consultation = table->sectionView("Consultation");
    ASSERT_NE(consultation, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(consultation) == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const auto searches = stub->requestsTo("POST", "/appointment/appointment/search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(Json::parse(searches[0].body)["filter"][0][1]["value"], Json::parse(R"(["v1","v2"])"));
    auto rows = consultation->rowsBox()->findChildren<QWidget*>(QStringLiteral("emrTableRow"), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(rows[1]->property("rowId").toString(), QStringLiteral("basedOn"));
    EXPECT_EQ(cellTexts(rows[1]), QStringList{QStringLiteral("Additional consultation")});
    EXPECT_EQ(rows[1]->findChildren<QWidget*>(QStringLiteral("emrTableChildRow")).size(), 1);
}

} // namespace
} // namespace his
