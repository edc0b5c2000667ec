// The vaccination screens driven through their widgets: the immunisation profile's and the
// vaccination list's columns over grids that stay empty, their row menus (the entries with nowhere
// to go greyed), the start-of-day dialog, the details form that keeps its texts to itself, and the
// dotted fill-in line.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/base/log.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dot_form.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/preventive/vaccination_screens.h"

namespace {
namespace vaccination_screens_test {

using his::test::StubReply;
using Column = std::tuple<int, std::string, std::string>;  // id, key, heading

// The stub's reply in SetUp and the count in searches() share this path, so a search sent anywhere
// else would not be counted.
constexpr const char* kSearch = "/main/careplan/search";

// Flattens the columns into tuples so that one comparison covers order, number, key and heading
// together. A missing, extra or moved column fails it as surely as a wrong label.
std::vector<Column> columnsOf(const his::AppTableMeta& meta) {
    std::vector<Column> columns;
    for (const his::NumberedColumn& c : meta.columns) columns.emplace_back(c.number, c.column.key, c.column.label);
    return columns;
}

// Each test builds its screen as a child of the fixture's window and reads the results from the
// screen's own accessors and from the requests the stub recorded.
class VaccinationScreensTest : public his::test::DialogWindowFixture {
protected:
    // The base set-up runs first because the stub is used right after it. The translator and the
    // status tables are shared by the whole process, so they are reset here to keep an earlier
    // test's texts out of the headings checked below.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::Translator::instance().clear();
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // One row against a total of 31: the total tells a test that the reply has arrived, while
        // the row would give away a grid that wrongly showed it.
        stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"c1","voided":false}],"totalCount":31})"));
        showWindow(QSize(1280, 800));
    }
    // The status tables are emptied once more after the base has torn down, so that what a test
    // filled in does not reach the next one.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        his::resetStatusTables();
    }
    // Gives the widget a fixed size of 1100 by 700 and lets pending events run, so layout is done
    // before a test reads it. The pointer comes back with its own type, which lets the callers
    // create and show in one expression.
    template <class W> W* show(W* widget) {
        widget->resize(1100, 700);
        widget->show();
        his::test::settle();
        return widget;
    }
    // Counts by path alone, so the entity-map call and other traffic leave the number as it is.
    // The total runs from the start of the test, and a second search therefore shows as 2.
    std::size_t searches() const {
        std::size_t n = 0;
        for (const auto& r : stub->requests()) n += r.path == kSearch ? 1 : 0;
        return n;
    }
    // A page turn and a header search, as the grid's own controls make them.
    static void pageAndSearch(his::AppTable* table) {
        // The holder's callbacks are called directly, with a page other than the first and a
        // filter with a real value, so a grid that passed either on would change its page, its
        // rows or the number of searches.
        table->holder().onChangePage(1);
        table->holder().onChangeFilter("patientLastName", QStringLiteral("Bat"), "LI");
        his::test::settle();
    }
    // The pointer leads into the caller's vector and lasts only as long as that vector. It is null
    // when no entry carries the label.
    static const his::AppTableCellActionMeta* entry(const std::vector<his::AppTableCellActionMeta>& entries,
                                                    const char* label) {
        for (const auto& e : entries)
            if (e.label == label) return &e;
        return nullptr;
    }
    // Only a visible window counts, so a dialog that has been closed but not yet destroyed is
    // passed over. That is what lets a null result stand for "closed".
    template <class T> static T* openOf() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) return found;
        return nullptr;
    }
};

TEST_F(VaccinationScreensTest, TheImmunisationProfileShowsItsHeadingsNoRowsAndThePageOfItsOwnHolder) {
    // Stands in for the real dialog opening while it is in scope and records each name with its
    // arguments. It is not handed to the screen, so it has to exist before a menu entry is tapped.
    his::test::ScriptedDialogPort dialogs;
    auto* screen = show(new his::PreventiveImmunizationProfile(window_.get()));
    // Its own holder loads the first page of the preventive plans, which the grid does not show.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().total() == 31; }, 3000));
    // Showing the screen costs exactly one search; a grid that loaded its data on its own as well
    // would make it two.
    EXPECT_EQ(searches(), 1u);
    const his::AppTableMeta& meta = *screen->meta();
    // Numbers and positions agree on this screen, 0 to 7, which is not so for the vaccination list
    // further down.
    EXPECT_EQ(columnsOf(meta), (std::vector<Column>{{0, "", "#"},
                                                    {1, "id", "Patient_ID"},
                                                    {2, "patientLastName", "Last_name"},
                                                    {3, "patientFirstName", "First_name"},
                                                    {4, "patient/id", "National_ID"},
                                                    {5, "birthDate", "DOB"},
                                                    {6, "age", "Age"},
                                                    {7, "patient/gender", "Gender"}}));
    EXPECT_EQ(meta.type, his::EnumTableType::full);
    EXPECT_EQ(meta.itemCount, 15);
    EXPECT_TRUE(meta.showSearch);
    EXPECT_TRUE(meta.showPagination);
    EXPECT_FALSE(meta.showSummary);
    EXPECT_FALSE(meta.tableKey);
    // The grid has no page callback from the screen, which fits the page check below: turning the
    // grid's page does not reach the provider.
    EXPECT_FALSE(meta.onChangePage);
    EXPECT_EQ(meta.page, 0);
    // Column 7 is the gender. Its label table turns the stored code into the text shown, and a
    // code without a label would compare as an empty optional.
    EXPECT_EQ(meta.columns[7].column.labels.label("FEMALE"), std::optional<QString>(QStringLiteral("Female")));
    // The provider already reports 31 records at this point, so zero rows shows that the grid is
    // not fed from it, and not merely that the reply is still on its way.
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    pageAndSearch(screen->table());
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    // The grid was just sent to page 1, yet the provider stays on 0, because the two keep separate
    // pages.
    EXPECT_EQ(screen->provider().page(), 0);

    // The row menu: the full certificate on the holder's page, and an entry with nowhere to go.
    const auto entries = meta.rowActions(his::TableRow());
    // The grid has no rows to open a menu on, so the entries are built from an empty row. The size
    // is asserted because the lines below index into the vector.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, "View_full_certificate");
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_EQ(entries[1].label, "Add_immunization_profile");
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_EQ(entries[1].tooltip, "Not_available");
    entries[0].onTap(his::TableRow());
    his::test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, his::preventive_dialogs::kImmunizationCertificate.name);
    // The page passed on is the provider's 0 and not the 1 the grid was turned to, so the
    // certificate gets the page that was really loaded.
    EXPECT_EQ(dialogs.opened[0].arguments, (his::Json{{"page", 0}}));
}

TEST_F(VaccinationScreensTest, TheDetailsFormTakesTextInEachFieldAloneAndSendsNothing) {
    auto* screen = show(new his::VaccineDetails(window_.get()));
    // Taken after the form is shown, so requests made by opening it do not count against the
    // typing.
    const std::size_t before = stub->requests().size();
    const auto& fields = screen->fields();
    ASSERT_EQ(fields.size(), 5u);
    // No button saves what is typed: only the fields' own clear buttons are there.
    EXPECT_TRUE(screen->findChildren<his::AppSolidButton*>().isEmpty());
    EXPECT_TRUE(screen->findChildren<his::AppOutlinedButton*>().isEmpty());
    // After each field is typed into, all five are read again. With i = 1 the first two hold "text
    // 0" and "text 1" and the other three are still empty, so fields sharing one text would be
    // caught at once.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString typed = QStringLiteral("text %1").arg(i);
        QTest::keyClicks(fields[i]->editor()->lineEdit(), typed);
        for (std::size_t j = 0; j < fields.size(); ++j) {
            EXPECT_EQ(fields[j]->text(), j <= i ? QStringLiteral("text %1").arg(j) : QString()) << i << " " << j;
        }
    }
    // A request started by the typing gets its chance to go out before the count is compared.
    his::test::settle();
    EXPECT_EQ(stub->requests().size(), before);
    auto* consent = screen->findChild<QWidget*>(QStringLiteral("vaccineConsentRow"));
    ASSERT_NE(consent, nullptr);
    // show() makes the form 1100 wide, more than this limit, so the row has to be capped and
    // cannot pass just by filling a narrow parent.
    EXPECT_LE(consent->width(), 1000);
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("vaccineConsentBox")).size(), 3);
}

TEST_F(VaccinationScreensTest, TheVaccinationListShowsItsTwelveHeadingsAndNoRowsWhateverItIsAsked) {
    his::test::ScriptedDialogPort dialogs;
    auto* screen = show(new his::VaccineEnroll(window_.get()));
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().total() == 31; }, 3000));
    const his::AppTableMeta& meta = *screen->meta();
    // Here the numbers do not follow the positions: 1, 9, 13 and 14 are absent and 15 stands
    // before 11. The order of the list is the order the columns are held in.
    EXPECT_EQ(columnsOf(meta), (std::vector<Column>{{0, "", "#"},
                                                    {2, "patientId", "Patient_ID"},
                                                    {3, "patientLastName", "Last_name"},
                                                    {4, "patientFirstName", "First_name"},
                                                    {5, "patient/rdNumber", "National_ID"},
                                                    {6, "age", "Age"},
                                                    {7, "patient/gender", "Gender"},
                                                    {8, "vaccineType", "Vaccine_type"},
                                                    {10, "requestedDoctorName", "Requested_doctor_name"},
                                                    {15, "serviceStatus", "Service_status"},
                                                    {11, "paymentStatus", "Payment_status"},
                                                    {12, "dateTime", "DateTime"}}));
    using K = his::EnumTableColumnType;
    EXPECT_EQ(meta.columns[0].column.type, K::rowIndex);
    // Indexes are positions and not column numbers: 9 is the service status, numbered 15, and 10
    // is the payment status, numbered 11.
    EXPECT_EQ(meta.columns[9].column.type, K::status);
    EXPECT_EQ(meta.columns[10].column.type, K::status);
    EXPECT_EQ(meta.columns[11].column.type, K::datetime);
    EXPECT_EQ(meta.type, his::EnumTableType::basic);
    EXPECT_EQ(meta.itemCount, 15);
    EXPECT_EQ(meta.tableKey, "preventive_vaccine_enroll_table");
    EXPECT_TRUE(meta.showSearch);
    EXPECT_TRUE(meta.showPagination);
    EXPECT_FALSE(meta.showSummary);
    EXPECT_EQ(screen->table()->model().columnCount(), 12);
    // Section 7 is again a position, the column numbered 8. The check goes through the model to
    // show that the heading reaches the grid and does not stop at the meta.
    EXPECT_EQ(screen->table()->model().headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Vaccine_type"));
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    pageAndSearch(screen->table());
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    // Still the one search from opening the screen, so neither the page turn nor the header filter
    // asked the server for anything.
    EXPECT_EQ(searches(), 1u);

    // Six entries; four have no destination yet and stay greyed.
    const auto entries = meta.rowActions(his::TableRow());
    std::vector<std::string> labels;
    for (const auto& e : entries) labels.push_back(e.label.value_or(""));
    EXPECT_EQ(labels, (std::vector<std::string>{"Schedule_next_visit", "View_detail", "Record_adverse_reaction",
                                                "View_certificate", "Start", "Cancel"}));
    // The first four entries are greyed and carry the tooltip. "Start" and "Cancel", at 4 and 5,
    // are enabled and have no tooltip at all, which is different from an empty one.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].enabled, i >= 4) << i;
        EXPECT_EQ(entries[i].tooltip, i < 4 ? std::optional<std::string>("Not_available") : std::nullopt) << i;
    }

    entry(entries, "Cancel")->onTap(his::TableRow());
    his::test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, his::preventive_dialogs::kVaccineEnrollCancel.name);

    // "Start": the screening check list, an empty frame with its own holder, closed by a press outside.
    entry(entries, "Start")->onTap(his::TableRow());
    his::test::settle();
    // This dialog is looked up among the application's real windows and not in the recording port,
    // because its content is checked too.
    auto* start = openOf<his::VaccineEnrollStartTodayDialog>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->title(), QStringLiteral("Screening check list"));
    // Nothing beyond what the bare frame holds.
    his::DivavEduvAlertDialog bare(window_.get(), QStringLiteral("bare"));
    // Comparing with a bare frame of the same base avoids fixing the number of items the frame
    // itself puts in its body. Equal counts mean the dialog added none.
    EXPECT_EQ(start->bodyLayout()->count(), bare.bodyLayout()->count());
    EXPECT_FALSE(start->actionRow()->isVisible());
    EXPECT_FALSE(start->isLoading());
    // The screen's own search was the first; the second comes from the holder the dialog creates.
    ASSERT_TRUE(his::test::waitFor([&] { return searches() == 2; }, 3000));
    start->leave();
    his::test::settle();
    EXPECT_EQ(openOf<his::VaccineEnrollStartTodayDialog>(), nullptr);
}

TEST_F(VaccinationScreensTest, ADotFormPutsItsInputFirstWhenAskedAndLogsNothingTyped) {
    std::vector<std::string> logged;
    // The sink and the stream buffer below both refer to local objects, so they are put back
    // before the checks at the end.
    his::diag::setSink([&](his::diag::Stream, std::string_view line) { logged.emplace_back(line); });
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    // Both orders run under one capture, so the empty output at the end speaks for either layout.
    // The trace tells which pass a failure came from.
    for (bool inputFirst : {false, true}) {
        SCOPED_TRACE(inputFirst);
        auto* form = show(new his::DotForm(QStringLiteral("Нэр"), 160, inputFirst, window_.get()));
        auto* row = qobject_cast<QHBoxLayout*>(form->layout());
        ASSERT_NE(row, nullptr);
        // The two branches have different pointer types, and the cast gives them the common one
        // that the conditional needs.
        EXPECT_EQ(row->itemAt(0)->widget(), inputFirst ? static_cast<QWidget*>(form->input()) : form->label());
        EXPECT_EQ(row->itemAt(1)->widget(), inputFirst ? static_cast<QWidget*>(form->label()) : form->input());
        // The dotted line is only a placeholder of 64 dots, so it gives way to typed text and does
        // not become part of it.
        EXPECT_EQ(form->input()->placeholderText(), QString(64, QLatin1Char('.')));
        EXPECT_EQ(form->input()->height(), 36);
        EXPECT_EQ(form->input()->width(), 160);
        QTest::keyClicks(form->input(), QStringLiteral("Dorj Bat, 34"));
        EXPECT_EQ(form->input()->text(), QStringLiteral("Dorj Bat, 34"));
        // Deleted while the output is still captured, so anything written on destruction would be
        // noticed as well.
        delete form;
    }
    // Work left in the event queue runs before the capture ends, so a delayed log line is caught
    // too.
    his::test::settle();
    std::cout.rdbuf(saved);
    his::diag::setSink({});
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(out.str(), "");
}

} // namespace vaccination_screens_test
} // namespace
