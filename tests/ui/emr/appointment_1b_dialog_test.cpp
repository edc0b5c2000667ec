// The 1B dialog on the offscreen platform: the date pickers refuse a range out of order with an
// error toast and keep the held date, and the consultation columns mark each row's kind.
#include <memory>

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/date_picking.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/emr/appointment_1b_dialog.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
// The stubbed compositions hold the consultation form under this key, as an array with one form.
constexpr const char* kComplaint = "01JJK8B0NXDYAFZ5Z6X9RCXSZH";
} // namespace HIS_LOCAL

// Runs the dialog against the stub server at a fixed time. openDialog() loads the list at once, so
// a test must stub the search, and the compositions if it needs them, before calling it.
class Appointment1bDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Follows the base SetUp because the address of the stub server comes from url(). The
        // replaceIndex part of the diagnosis key stands for a position: the reply below uses
        // gb1:0/gb2:0/gb7 with |value added.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nDIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\n");
        // With no translations loaded a key is shown as it is, which is why the toast tests
        // compare with raw keys.
        Translator::instance().clear();
        window_ = std::make_unique<QWidget>();
        window_->resize(1600, 900);
        window_->show();
    }
    void TearDown() override {
        // Deletes the dialog, a child of the window, while the server and the translator it works
        // with are still there.
        window_.reset();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Returns once the first load has ended and the replies are in, so rows and columns can be
    // read straight away. The window owns the dialog.
    Appointment1bDialog* openDialog() {
        auto doctor = std::make_shared<Practitioner>();
        doctor->id = "p1";
        Appointment1bReportOptions o;
        // The lambda holds its own shared pointer, so the practitioner lives on after this
        // function returns.
        o.loggedPractitioner = [doctor] { return std::shared_ptr<const Practitioner>(doctor); };
        auto* dialog = new Appointment1bDialog(window_.get(), std::move(o));
        // The task is kept in the fixture, so the pending answer is not dropped while the dialog
        // is open.
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        EXPECT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    // Finds the column by its key so that tests do not rest on fixed positions; -1 means there is
    // no such column.
    int sectionOf(AppTable* table, const std::string& key) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == key) return s;
        return -1;
    }

    // Fixes "now" before the dialog is built. The default range then runs from May 1st to May 31st
    // 2025, both at 10:00.
    ScopedClock clock_{DateTime::local(2025, 5, 31, 10, 0)};
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> answer_;
};

TEST_F(Appointment1bDialogTest, DatePickersRefuseARangeOutOfOrder) {
    test::RecordingNotifier toasts;
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    Appointment1bDialog* dialog = openDialog();
    EXPECT_EQ(dialog->startPicker()->selectedDate(), DateTime::local(2025, 5, 1, 10, 0));

    // The end grid shows May: the 1st at midnight is before the start (May 1st, 10:00).
    test::pickDay(dialog->endPicker(), 1);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "End_date_must_be_after_start_date");
    EXPECT_EQ(dialog->endPicker()->selectedDate(), DateTime::local(2025, 5, 31, 10, 0));

    // The start grid shows May too; the 31st is accepted and searches again.
    test::pickDay(dialog->startPicker(), 31);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
    EXPECT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(dialog->startPicker()->selectedDate(), DateTime::local(2025, 5, 31));
    // One search came from opening the dialog and one from the accepted start date; the refused
    // end date sent none.
    EXPECT_EQ(stub->requestsTo("POST", "/appointment/appointment/search").size(), 2u);

    // Now a start after the end's day is refused.
    dialog->state().setEndDate(DateTime::local(2025, 5, 31, 9, 0));
    toasts.entries.clear();
    EXPECT_FALSE(dialog->state().setStartDate(DateTime::local(2025, 5, 31, 9, 30)));
    EXPECT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(dialog->startPicker()->selectedDate(), DateTime::local(2025, 5, 31));
}

// Four appointments cover the cases: two whose kind has a column, one whose kind has none, and one
// without a visit, for which no composition can be matched. The compositions are keyed by visit
// id, not by appointment id.
TEST_F(Appointment1bDialogTest, ConsultationColumnsMarkEachRowsKind) {
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","patient":{"firstName":"Сараа","lastName":"Болд","nationalityId":"УБ99010112","gender":"MALE"}},)"
                             R"({"id":"a2","visitId":"v2"},{"id":"a3","visitId":"v3"},{"id":"a4"}],"totalCount":4})"));
    Json reply = Json::object();
    const auto complaint = [](const char* code) {
        Json form = Json::object();
        form[consultationTypeCodeKey()] = code;
        return Json{{HIS_LOCAL::kComplaint, Json::array({form})}};
    };
    reply["v1"] = complaint("at0011");
    reply["v1"]["01J1SFQ2BVE7AT1DQK11QV7KEK"] = Json::array({Json{{"gb1:0/gb2:0/gb7|value", "J06 - Cold"}}});
    reply["v2"] = complaint("at0009");
    reply["v3"] = complaint("at0007");  // screening: counted in the export, no column here
    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json(reply.dump()));
    Appointment1bDialog* dialog = openDialog();

    AppTable* table = dialog->table();
    ASSERT_EQ(table->model().rowCount(), 4);
    const std::vector<std::string> codes = reportConsultationCodes();
    // The order is checked as well as the content, because the loop below takes code number i to
    // be in column first + i.
    EXPECT_EQ(codes, (std::vector<std::string>{"at0010", "at0011", "at0005", "at0006", "at0008", "at0009"}));
    // The six kind columns follow the gender column; a drawn mark stands only under the row's kind.
    const std::vector<std::string> marked = {"at0011", "at0009", "", ""};
    const int first = sectionOf(table, "appointment/patient/gender") + 1;
    for (int row = 0; row < 4; ++row)
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // indexWidget() gives null where no widget was set, so an unmarked cell counts as not
            // showing a mark.
            QWidget* cell = table->view()->indexWidget(table->model().index(row, first + int(i)));
            const bool shows = cell && cell->objectName() == QString::fromStdString("appointment1bMark:" + codes[i]);
            EXPECT_EQ(shows, codes[i] == marked[row]) << row << " " << codes[i];
            if (shows) {
                EXPECT_EQ(cell->findChild<AppGlyph*>()->codePoint(), Glyph::check);
            }
        }
    const int diagnosis = sectionOf(table, "primaryDiagnose");
    ASSERT_GE(diagnosis, 0);
    EXPECT_EQ(table->model().index(0, diagnosis).data(Qt::DisplayRole).toString(), "J06 - Cold");
    EXPECT_EQ(table->model().column(diagnosis).label, "Үндсэн онош /ӨОУА-10/");
    EXPECT_EQ(table->model().index(0, sectionOf(table, "appointment/patient/fullName")).data(Qt::DisplayRole).toString().isEmpty(),
              false);
    // The national id obscured, the gender by its label.
    const int id = sectionOf(table, "appointment/patient/nationalityId");
    EXPECT_TRUE(table->model().column(id).obscureText);
    // The first and last characters stay and the eight between become asterisks, so the ten
    // characters keep their length. The model itself hands out the masked text.
    EXPECT_EQ(table->model().index(0, id).data(Qt::DisplayRole).toString(), QString::fromUtf8("У********2"));
    EXPECT_EQ(table->model().index(0, sectionOf(table, "appointment/patient/gender")).data(Qt::DisplayRole).toString(), "Male");
}

} // namespace
} // namespace his
