// The health summary dialog over the loopback stub: its table's columns and search row, the
// visit texts in their cells (empty where a visit has none) and the page bar's next page.
#include <memory>

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/store/env.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/emr_health_summary_dialog.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
// Each page of the dialog sends one POST here. The second test counts these requests to tell the
// page change from the first load.
constexpr const char* kSearch = "/appointment/appointment/search";
constexpr const char* kResults = "/encounter/encounter/composition/results-many";
} // namespace HIS_LOCAL

// The stub server, the window and the open dialog live for one test each. Tests set the stub's
// answers first and then call openDialog(), because the dialog starts loading at once.
class EmrHealthSummaryDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The stub's address is known once the base SetUp has run, so the environment is loaded
        // after it and before any dialog is built.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The window goes before the server, so that its widgets are gone while the stub still
        // stands.
        window_.reset();
        ServerFixture::TearDown();
    }
    // Returns the dialog with its first page loaded. The checks are EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value. Texts that come with the second
    // request may still need a wait of their own.
    EmrHealthSummaryDialog* openDialog() {
        auto* dialog = new EmrHealthSummaryDialog(window_.get(), "pa1");
        // The dialog is still open when this function returns, so the task that waits for its
        // answer is kept in the fixture.
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        EXPECT_TRUE(his::test::waitFor([&] { return !dialog->state().isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    // Finds a column by key and label together and gives -1 when no column has both.
    static int sectionOf(AppTable* table, const std::string& key, const std::string& label) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == key && table->model().column(s).label == label) return s;
        return -1;
    }
    // A QVariant without a value reads as an empty string, so "" alone does not tell an empty cell
    // from a missing one. Check the section first.
    static QString cell(AppTable* table, int row, int section) {
        return table->model().index(row, section).data(Qt::DisplayRole).toString();
    }
    // Counts from 0 in the order of sending. at() throws when there is no such request, so wait
    // for the request before asking for its body.
    Json sentBody(std::size_t i) const { return parseJsonLimited(stub->requestsTo("POST", HIS_LOCAL::kSearch).at(i).body).value; }

    test::RecordingPopupPort popups;
    std::unique_ptr<QMainWindow> window_;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> answer_;
};

// Three kinds of row: a1 has a visit with texts, a2 has visit v9 that the results reply does not
// mention, and a3 has no visit at all.
TEST_F(EmrHealthSummaryDialogTest, VisitTextsFillTheirCellsAndAVisitWithoutThemShowsEmptyCells) {
    stub->on("POST", HIS_LOCAL::kSearch,
             StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","status":"FULFILLED","service":{"id":"s1","name":"Checkup"}},)"
                             R"({"id":"a2","visitId":"v9","status":"BOOKED"},{"id":"a3"}],"totalPage":1,"totalCount":3})"));
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json(R"({"v1":{"01J1SFQ2BVE7AT1DQK11QV7KEK":[)"
                                              R"({"gb1:0/gb2:0/gb7/gb88/gb90|value":"J06 - Cold"}]}})"));
    EmrHealthSummaryDialog* dialog = openDialog();
    AppTable* table = dialog->table();
    ASSERT_EQ(table->model().rowCount(), 3);
    EXPECT_EQ(table->holder().meta().tableKey, EmrHealthSummaryDialog::kTableKey);
    // The page size, the same 16 that the paging test finds in the request's range.
    EXPECT_EQ(table->holder().meta().itemCount, 16);
    const int diagnosis = sectionOf(table, "primaryDiagnosis", "Diagnosis");
    const int service = sectionOf(table, "service/name", "Service");
    ASSERT_GE(diagnosis, 0);
    ASSERT_GE(service, 0);
    EXPECT_EQ(cell(table, 0, service), "Checkup");
    // The diagnosis comes with a separate request and may land after the rows. Waiting for it also
    // gives the empty cells below their meaning: before the reply they would be empty in any case.
    ASSERT_TRUE(his::test::waitFor([&] { return cell(table, 0, diagnosis) == "J06 - Cold"; }, 3000));
    // Pairs of column key and label. The first column uses one text for both; the others differ.
    const std::pair<const char*, const char*> clinical[] = {{"Consultation_note", "Consultation_note"},
                                                            {"consultationType", "Consultation_type"},
                                                            {"chiefComplaint", "Chief_complaint"},
                                                            {"primaryDiagnosis", "Diagnosis"}};
    for (int row = 1; row < 3; ++row)
        for (const auto& [key, label] : clinical) {
            const int section = sectionOf(table, key, label);
            // A missing column would also read as empty, so its presence is required before the
            // cell is compared.
            ASSERT_GE(section, 0) << key;
            EXPECT_EQ(cell(table, row, section), "") << key << " row " << row;
        }
    // No search over the clinical texts and the notes; the others search.
    ASSERT_NE(table->headerSearch(), nullptr);
    for (const auto& [key, label] : clinical) EXPECT_TRUE(table->model().column(sectionOf(table, key, label)).disableSearch) << key;
    EXPECT_TRUE(table->model().column(sectionOf(table, "notes", "Notes")).disableSearch);
    EXPECT_FALSE(table->model().column(service).disableSearch);
    EXPECT_FALSE(table->model().column(sectionOf(table, "status", "Status")).disableSearch);
    // Closes the dialog while its window still lives, then lets the pending events run before
    // TearDown.
    dialog->leave();
    test::settle();
}

// Pages count from 0, so the second page is page 1. With 16 rows a page, 40 records make three
// pages, and the next button is enabled on the first.
TEST_F(EmrHealthSummaryDialogTest, TheSecondPageAsksPageOneOfSixteen) {
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(R"({"data":[{"id":"a1","visitId":"v1"}],"totalPage":3,"totalCount":40})"));
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("{}"));
    EmrHealthSummaryDialog* dialog = openDialog();
    TablePagination* pages = dialog->table()->pagination();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(pages->nextButton()->isEnabled());
    pages->nextButton()->click();
    // The second request is awaited before the loading flag, because right after the click the
    // flag could still be down from the first load.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kSearch).size() == 2; }, 3000));
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().isLoading(); }, 3000));
    const Json body = sentBody(1);
    EXPECT_EQ(body["range"], (Json{{"count", 16}, {"page", 1}}));
    EXPECT_EQ(dialog->state().page(), 1);
    // The later page must still be limited to the patient: the first term of the first filter
    // group names the patient id.
    EXPECT_EQ(body["filter"][0][0]["key"], "patientId");
    dialog->leave();
    test::settle();
}

} // namespace
} // namespace his
