// The three report lists on the stub: the outpatient grid's claim, insurance and clinical cells,
// its toolbar dialog and row menu, the speciality choice; the inpatient grid's masked id, slip
// and claim cells and its ward choice; the sick-leave grid's chips and step buttons, a confirm
// and the grid loading the same period again.
#include <memory>
#include <string>
#include <vector>

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/orders/emd_records.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/grid_screen_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_hover.h"
#include "ui/common/table/cell_glyph.h"
#include "ui/common/table/table_cells.h"
#include "ui/report/report_ambulatory_list_screen.h"
#include "ui/report/report_cells.h"
#include "ui/report/report_emd_list_screen.h"
#include "ui/report/report_ipd_list_screen.h"

namespace his {
namespace report_list_screens_test {

using test::StubReply;

// The paths under which the stub finds its replies. Some also serve to read back the bodies
// posted, so a test sets and checks the same endpoint through one name.
constexpr const char* kAppointments = "/appointment/appointment/search";
constexpr const char* kQueue = "/queue/queue-entry/search";
constexpr const char* kClaims = "/emd/emdDiagnosis/search";
constexpr const char* kFacts = "/encounter/encounter/composition/results-many";
constexpr const char* kAdmissions = "/ipd/admission/search";
constexpr const char* kCertificates = "/emd/list/search";

// Compares the untranslated label of the column and returns the first match, or -1. With -1 a
// lookup finds no cell, just as an empty cell does, so a check that a cell is empty needs a check
// beside it that finds the same label filled in another row.
int sectionOfLabel(const AppTableModel& model, const std::string& label) {
    for (int s = 0; s < model.columnCount(); ++s)
        if (model.column(s).label == label) return s;
    return -1;
}

// The grid's own widget of a cell, scrolled into view first; null when the cell has none.
template <class W> W* ownCell(AppTable* table, int row, int section) {
    const QModelIndex index = table->model().index(row, section);
    table->view()->scrollTo(index);
    test::settle();
    QWidget* cell = table->view()->indexWidget(index);
    if (!cell) return nullptr;
    // The cell's widget may be the wanted one itself or a container around it, so both are tried;
    // findChild also searches deeper levels. The result belongs to the table and must not be
    // deleted.
    if (auto* own = qobject_cast<W*>(cell)) return own;
    return cell->findChild<W*>();
}

// The grid joins two sources, so one appointment and one queue entry give two rows. Row 0 has
// insurance and claims, row 1 has neither and serves as the empty case in each test.
class ReportAmbulatoryScreenTest : public test::GridScreenFixture<ReportAmbulatoryListScreen> {
protected:
    void SetUp() override {
        GridScreenFixture::SetUp();
        // The visit v1 is the key by which the claims and the clinical facts find this row.
        stub->on("POST", kAppointments, StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED","emd":true,
            "patient":{"id":"p1","fullName":"Дорж Бат","age":40}}],"totalCount":1})"));
        stub->on("POST", kQueue, StubReply::json(R"({"data":[{"id":"q1","visitId":"v2","status":"ARRIVED"}],"totalCount":1})"));
        // Two claims for one visit: the row must show the later one of the reply, "B_CANCEL", and
        // not "A".
        stub->on("POST", kClaims, StubReply::json(R"({"data":[{"id":"c1","visitId":"v1","parentServiceNumber":"A"},
            {"id":"c2","visitId":"v1","parentServiceNumber":"B_CANCEL"}],"totalCount":2})"));
        stub->on("POST", kFacts, StubReply::json("{}"));
    }
    // A member, so the clock stands still before SetUp runs and before the screen takes its period
    // from it.
    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
};

TEST_F(ReportAmbulatoryScreenTest, TheRowsShowTheNewestClaimTheInsuranceMarkAndTheMenu) {
    showScreen();
    waitForRows(2);
    // The rows are there before the claims need be, so the claims are awaited on their own; the
    // cells checked below are drawn from them.
    ASSERT_TRUE(test::waitFor([&] { return !screen->provider().claims().empty(); }, 5000));
    test::settle();
    EXPECT_EQ(cell(0, "patient/fullName").toString(), QString::fromUtf8("Дорж Бат"));
    // The totals of both sources are added, 1 and 1.
    EXPECT_EQ(screen->provider().totalCount(), 2);

    AppTableModel& model = table()->model();
    auto* number = ownCell<ReportClaimNumber>(table(), 0, sectionOfLabel(model, "Emd_service_number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "B_CANCEL");
    // The expected colour is asked of the claim type itself with the same number, so the test
    // checks that the cell follows that rule and need not change when the colour does.
    EmdDiagnosis cancelled;
    cancelled.parentServiceNumber = "B_CANCEL";
    EXPECT_EQ(number->color(), toColor(cancelled.color()));
    // No claim has the visit v2, so the cell has no number widget at all, not one with an empty
    // text.
    EXPECT_EQ(ownCell<ReportClaimNumber>(table(), 1, sectionOfLabel(model, "Emd_service_number")), nullptr);

    auto* insured = ownCell<CellGlyph>(table(), 0, sectionOfLabel(model, "EMD"));
    ASSERT_NE(insured, nullptr);
    EXPECT_EQ(insured->toolTip(), translate("Даатгалтай үзлэг"));
    EXPECT_EQ(ownCell<CellGlyph>(table(), 1, sectionOfLabel(model, "EMD")), nullptr);

    const auto menu = table()->rowMenuItems(0);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].value.value_or(QString()), QStringLiteral("Encounter_history"));
    // The id is percent-encoded into the path, the space in "v 1" becoming %20, so it stays one
    // segment.
    EXPECT_EQ(ReportAmbulatoryListScreen::encounterHistoryPath("v 1"), "encounter/encounter-audit/entity/audit/v%201");
}

TEST_F(ReportAmbulatoryScreenTest, TheToolbarOpensTheInsuranceInformationWithoutAPatient) {
    // Stands before the screen is shown and records what is opened, so the click is checked by the
    // request it makes.
    test::ScriptedDialogPort dialogs;
    showScreen();
    waitForRows(2);
    auto* info = screen->findChild<AppOutlinedButton*>(QStringLiteral("reportAmbulatoryEmdInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), translate("Emd_patient_info"));
    QTest::mouseClick(info, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, orders_dialogs::kEmdPatientInfo.name);
    // Opened from the toolbar no row is chosen, so the argument must be missing altogether.
    EXPECT_FALSE(dialogs.opened[0].arguments.contains("patient"));
    // The fallback is false, so a missing argument fails here as well.
    EXPECT_EQ(dialogs.opened[0].arguments.value("dismissible", false), true);
}

TEST_F(ReportAmbulatoryScreenTest, ClinicalFactsFillTheirColumnsTranslated) {
    // Names the four compositions and the keys under which their values are looked up. In the
    // reply gb2:replaceIndex is answered by gb2:0, and cw60:replaceThis by plain cw60, so the two
    // placeholders are treated differently. The settings must be loaded before the screen asks for
    // its facts.
    Env::loadFromText("BASE_URL=" + url("").toStdString() +
                      "\nDIAGNOSE_ID=dg\nCHIEF_COMPLAINT_ID=cc\nPROGRESS_NOTE_ID=pn\nADVICE_ID=ad\n"
                      "DIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\nCHIEF_COMPLAINT_TYPE_KEY=cw39/cw60:replaceThis\n"
                      "PROGRESS_NOTE_KEY=fo5/fo22:replaceIndex/fo34\n");
    // The facts are filed by visit and then by the ids set above, dg, cc and pn. Two keys end in
    // "|value" and the progress note's does not, and both forms must be found.
    stub->on("POST", kFacts, StubReply::json(R"({"v1": {"dg": [{"gb1:0/gb2:0/gb7|value": "I10 - Даралт"}],
        "cc": [{"cw39/cw60|value": "Anhan"}], "pn": [{"fo5/fo22:0/fo34": "Тайван"}]}})"));
    showScreen();
    waitForRows(2);
    // The facts arrive apart from the rows, so the test waits until the visit has its entry.
    ASSERT_TRUE(test::waitFor([&] { return screen->provider().clinicalData().contains("v1"); }, 5000));
    test::settle();
    AppTableModel& model = table()->model();
    EXPECT_EQ(model.index(0, sectionOfLabel(model, "Primary_diagnosis")).data().toString(), QString::fromUtf8("I10 - Даралт"));
    EXPECT_EQ(model.index(0, sectionOfLabel(model, "Notes")).data().toString(), QString::fromUtf8("Тайван"));
    // The consultation type is a code that is translated for the reader; the diagnosis and the
    // note are shown as they were written.
    EXPECT_EQ(model.index(0, sectionOfLabel(model, "Consultation_type")).data().toString(), translate("Anhan"));
    // The visit v2 has no facts and its cell stays empty.
    EXPECT_EQ(model.index(1, sectionOfLabel(model, "Notes")).data().toString(), QString());
}

class ReportIpdScreenTest : public test::GridScreenFixture<ReportIpdListScreen> {
protected:
    void SetUp() override {
        GridScreenFixture::SetUp();
        // The two ids are of different length to try the masking: ten characters in the first row
        // and only two in the second.
        stub->on("POST", kAdmissions, StubReply::json(R"({"data":[{"id":"i1","voided":false,"visitId":"v1","status":"ADMITTED",
            "baseType":"IPD","patient":{"id":"p1","nationalityId":"УБ12345678"}},{"id":"i2","voided":false,
            "patient":{"id":"p2","nationalityId":"AB"}}],"totalCount":2})"));
        stub->on("POST", kClaims, StubReply::json(R"({"data":[{"id":"c1","visitId":"v1","parentServiceNumber":"S-1","isComplete":true}],"totalCount":1})"));
    }
    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
};

TEST_F(ReportIpdScreenTest, TheIdIsMaskedTheSlipWaitsAndTheClaimShows) {
    showScreen();
    waitForRows(2);
    ASSERT_TRUE(test::waitFor([&] { return !screen->provider().claims().empty(); }, 5000));
    test::settle();
    // The first and the last character stay and the eight between them become stars. The count
    // goes by characters, not by bytes, of which the Cyrillic letters take two each in UTF-8.
    EXPECT_EQ(cell(0, "patient/nationalityId").toString(), QString::fromUtf8("У********8"));
    // With two characters the first and the last would give the whole id away, so both are masked.
    EXPECT_EQ(cell(1, "patient/nationalityId").toString(), QStringLiteral("**"));
    AppTableModel& model = table()->model();
    EXPECT_EQ(model.index(0, sectionOfLabel(model, "Slip")).data().toString(), QString::fromUtf8("—"));
    auto* number = ownCell<ReportClaimNumber>(table(), 0, sectionOfLabel(model, "Emd_service_number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "S-1");
    EXPECT_NE(table()->headerSearch(), nullptr);
}

TEST_F(ReportIpdScreenTest, AChosenWardAndItsClearingReloadFromPageZero) {
    showScreen();
    waitForRows(2);
    // Pages count from 0, so this goes to the second one; only from there does a return to page 0
    // prove anything.
    screen->provider().onChangePage(1);
    waitForRows(2);
    screen->provider().onChooseWard("w1");
    waitForRows(2);
    // The latest body is the one that the choice of the ward has caused.
    const Json chosen = bodiesPostedTo(kAdmissions).back();
    EXPECT_EQ(chosen["range"]["page"], 0);
    // The ward is added as the last condition of the first filter group.
    EXPECT_EQ(chosen["filter"][0].back()["key"], "wardId");
    screen->provider().onChooseWard(std::nullopt);
    waitForRows(2);
    // After clearing, the date is the last condition again: the ward's is taken out, not sent with
    // an empty value.
    EXPECT_EQ(bodiesPostedTo(kAdmissions).back()["filter"][0].back()["key"], "admissionDate");
}

// The signed-in user p1 is the practitioner whose full record the stub gives, and a confirm sends
// that id and name. The grid loads three certificates, one for each state.
class ReportEmdScreenTest : public test::GridScreenFixture<ReportEmdListScreen> {
protected:
    void SetUp() override {
        GridScreenFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "p1"}, {"exp", 4102444800}});
        stub->on("GET", "/main/practitioner/p1/full", StubReply::json(R"({"id":"p1","fullName":"Ганбат Сарнай"})"));
        // e1 has neither a confirming doctor nor the sent mark and is a draft; e2 has a doctor and
        // is confirmed; e3 has both and must count as sent, so the sent mark outweighs the doctor.
        stub->on("POST", kCertificates, StubReply::json(R"({"data":[
            {"id":"e1","voided":false,"visitId":"v1","sent":false},
            {"id":"e2","voided":false,"visitId":"v2","sent":false,"confirmDoctorId":"p1","confirmDoctorName":"Ганбат Сарнай"},
            {"id":"e3","voided":false,"visitId":"v3","sent":true,"confirmDoctorId":"p1"}],"totalCount":3})"));
        stub->on("PUT", "/emd/list/e1", StubReply::json(R"({"id":"e1","voided":false})"));
    }
    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
};

TEST_F(ReportEmdScreenTest, EachStateShowsItsChipAndItsStep) {
    showScreen();
    waitForRows(3);
    const Json first = bodiesPostedTo(kCertificates).at(0);
    EXPECT_EQ(first["filter"][0][0]["key"], "dateCreated");
    // The period opens as the whole day of the fixed clock, from its first to its last second.
    EXPECT_EQ(first["filter"][0][0]["value"], "2025-05-02 00:00:00 - 2025-05-02 23:59:59");
    EXPECT_EQ(first["range"]["count"], 16);
    EXPECT_EQ(first["sort"][0]["ascending"], false);

    EXPECT_EQ(cell(0, "status").toString(), translate("Draft"));
    EXPECT_EQ(cell(1, "status").toString(), translate("Confirmed"));
    EXPECT_EQ(cell(2, "status").toString(), translate("Sent"));
    // The step button is in the last column, which is found by counting so that added columns do
    // not matter.
    const int step = table()->model().columnCount() - 1;
    // The kind of button tells the step: outlined for a draft, solid for a confirmed certificate.
    // Each row is checked for both kinds so that neither shows the other's.
    EXPECT_NE(ownCell<AppOutlinedButton>(table(), 0, step), nullptr);
    EXPECT_EQ(ownCell<AppSolidButton>(table(), 0, step), nullptr);
    EXPECT_NE(ownCell<AppSolidButton>(table(), 1, step), nullptr);
    EXPECT_EQ(ownCell<AppOutlinedButton>(table(), 1, step), nullptr);
    // A sent certificate has no step left, so the cell must hold no widget of whatever kind.
    EXPECT_EQ(table()->view()->indexWidget(table()->model().index(2, step)), nullptr);
    // The row menu's history names the certificate under the audit path.
    bool history = false;
    for (const auto& item : table()->rowMenuItems(0)) history |= item.value.value_or(QString()) == QStringLiteral("History");
    EXPECT_TRUE(history);
}

TEST_F(ReportEmdScreenTest, AConfirmSendsThePractitionerAndLoadsTheSamePeriodAgain) {
    // Both ports must exist before the screen acts, as they take the popup and the messages in
    // place of real windows.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // One scripted yes, as without it the confirm would have no answer to go on with.
    popups.answers = {true};
    showScreen();
    waitForRows(3);
    // Kept only to be compared: the reload puts a new table in place of this one, so it must not
    // be dereferenced after the click.
    AppTable* before = table();
    auto* confirm = ownCell<AppOutlinedButton>(table(), 0, table()->model().columnCount() - 1);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The lambda asks for the table anew on every try; a changed pointer is the sign that the grid
    // was rebuilt, and only then does counting its rows speak of the new load.
    ASSERT_TRUE(test::waitFor([&] { return table() != before; }, 5000));
    waitForRows(3);
    const auto put = stub->requestsTo("PUT", "/emd/list/e1");
    ASSERT_EQ(put.size(), 1u);
    // Both sides are parsed first, so the order of the keys does not matter. The body holds the
    // doctor's two fields and nothing else of the certificate.
    EXPECT_EQ(parseJsonOrThrow(put[0].body), parseJsonOrThrow(R"({"confirmDoctorName":"Ганбат Сарнай","confirmDoctorId":"p1"})"));
    const auto searches = bodiesPostedTo(kCertificates);
    ASSERT_EQ(searches.size(), 2u);
    // An equal filter means the same period; only the page is set back to the first.
    EXPECT_EQ(searches[1]["filter"], searches[0]["filter"]);
    EXPECT_EQ(searches[1]["range"]["page"], 0);
}

} // namespace report_list_screens_test
} // namespace his
