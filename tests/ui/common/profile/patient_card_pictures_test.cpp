// The patient card and the laboratory result matrix over the shipped English texts; with
// HIS_SNAPSHOT_DIR set (scripts/snapshot) both are saved there as pictures.
#include <QApplication>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "core/emr/encounter_repo.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/lab/test_results_dialog.h"
#include "ui/common/profile/simple_profile_card.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Renders the patient card and the laboratory matrix from canned replies, checks a few counts on
// the way and can save each surface as a picture. Two builders produce the JSON bodies that the
// stub server hands out, and the fixture supplies a shown main window to host the widgets. The
// single test registers both replies first, because creating the card starts its load, then waits
// for loading to end before it counts or draws. From the same window it goes on to the matrix
// dialog and, through the matrix's first row, to the trend graph.
std::string summary() {
    Json allergy = Json::object();
    const char* names[][2] = {{"Penicillin", "High"}, {"House dust", "Low"}, {"Latex", "Indeterminate"}};
    for (int i = 0; i < 3; ++i) {
        // The index inside the path keeps the three allergies apart in one flat object: for i = 1
        // the name lands under "do27/do31:1/do83/do86/do90" as "House dust". Without it each round
        // would overwrite the one before.
        const std::string group = "do27/do31:" + std::to_string(i) + "/do83";
        allergy[group + "/do86/do90"] = names[i][0];
        allergy[group + "/do110/do111|value"] = names[i][1];
        allergy[group + "/do135/do138"] = "Hives";
    }
    Json flag = Json::object();
    flag["dp6:0/dp16/dp30/dp33"] = "Fall risk";
    flag["dp6:0/dp16/dp17/dp21|value"] = "Active";
    Json reply = Json::object();
    reply[kAllergyTemplateId] = Json::array({allergy});
    reply[kRedFlagTemplateId] = Json::array({flag});
    return reply.dump();
}

std::string matrix() {
    Json data = Json::array();
    const char* analyses[][5] = {{"glu", "Глюкоз", "mmol/L", "3.9-6.1", "bio"}, {"chol", "Холестерин", "mmol/L", "<5.2", "bio"},
                                 {"hb", "Гемоглобин", "g/L", "120-160", "blood"}, {"wbc", "Лейкоцит", "10^9/L", "4-9", "blood"}};
    const char* dates[] = {"2026-02-03T09:15:00", "2026-02-17T10:40:00", "2026-03-03T08:55:00", "2026-03-10T11:20:00"};
    const char* values[][4] = {{"5.2", "6.4", "5.8", "4.9"}, {"4.8", "5.6", "5.1", "4.7"},
                               {"118", "124", "131", "135"}, {"9.8", "7.2", "6.1", "5.5"}};
    const char* flags[][4] = {{"", "H", "", ""}, {"", "H", "", ""}, {"L", "", "", ""}, {"H", "", "", ""}};
    // Yields 16 flat entries, one for each analysis and date; a = 0, d = 1 gives "glu" with 6.4
    // and flag "H" on 2026-02-17. The four arrays are read by the same indices, so a new row or
    // column has to be added to each of them. The a < 2 test relies on the two "bio" rows standing
    // first.
    for (int a = 0; a < 4; ++a)
        for (int d = 0; d < 4; ++d)
            data.push_back({{"id", analyses[a][0]}, {"nameMn", analyses[a][1]}, {"unit", analyses[a][2]},
                            {"reference", analyses[a][3]}, {"typeId", analyses[a][4]},
                            {"type", a < 2 ? "Biochemistry" : "Haematology"}, {"result", values[a][d]},
                            {"flag", flags[a][d]}, {"confirmedDate", dates[d]}});
    return Json{{"data", data}}.dump();
}

} // namespace HIS_LOCAL
} // namespace

class PatientCardPicturesTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        test::usePictureTexts();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 860);
        window_->show();
        test::settle();
    }
    // The window goes first and takes the card inside it along; pending events are then run before
    // the base fixture is torn down.
    void TearDown() override {
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // With the variable unset or empty nothing is written and the test still makes its other
    // checks. The folder must already exist, since saving a pixmap does not create it. A failed
    // save is reported but does not stop the test.
    static void picture(QWidget* surface, const char* name) {
        const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(surface->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
        }
    }
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(PatientCardPicturesTest, TheCardAndTheMatrix) {
    stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json(HIS_LOCAL::summary()));
    stub->on("GET", "/laboratory/visits/get-matrix/p1", StubReply::json(HIS_LOCAL::matrix()));
    Patient p{std::string("p1")};
    p.firstName = "Сараа";
    p.lastName = "Ганбат";
    p.code = "P-000217";
    p.nationalityId = "УБ85062012";
    p.gender = "FEMALE";
    p.blackListReason = "Unpaid bills";
    AgeDuration age;
    age.years = 38;
    age.months = 9;
    age.days = 20;
    p.ageDuration = age;
    PersonContact phone;
    phone.use = "Гар утас";
    phone.phone = "99112233";
    p.contact = {phone};

    // The page belongs to the window and the card to the page, so none of these raw pointers needs
    // a delete.
    auto* page = new QWidget(window_.get());
    auto* layout = new QVBoxLayout(page);
    auto* card = new SimpleProfileCard(p, {.editable = true, .extraInfo = {{"Ward", QString("204 / B2")}}, .visitId = "v1"}, page);
    layout->addWidget(card);
    layout->addStretch();
    window_->setCentralWidget(page);
    // The holder must have finished and the replies must be in before the queue is settled; a
    // picture taken earlier could show a half-filled card.
    ASSERT_TRUE(his::test::waitFor([&] { return !card->holder().isLoading(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(card->holder().allergies().size(), 3u);
    picture(window_.get(), "patient-card");

    auto shown = showTestResults(window_.get(), "p1");
    TestResultsDialog* dialog = nullptr;
    // The dialog is searched for among the application's top-level windows by its type; if several
    // matched, the last one would be used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TestResultsDialog*>(w)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->holder().loading(); }));
    test::settle();
    // The 16 results fold into four rows, one per analysis, with the dates not adding rows of
    // their own.
    EXPECT_EQ(dialog->table()->model()->rowCount(), 4);
    picture(dialog, "lab-result-matrix");
    dialog->openRow(0);
    test::settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<TestResultGraphDialog*>(w); g && g->isVisible()) {
            picture(g, "lab-result-trend");
        }
}

} // namespace his
