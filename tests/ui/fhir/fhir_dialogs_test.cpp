// The hospital choice and the batch-job list on the stubs of the hospital server and of another
// hospital: the tables, the single choice, the logos, "Confirm", the group headers and the
// action cells by state.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/net/picture_cache.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/fhir/fhir_dialogs.h"
#include "ui/fhir/fhir_value_widgets.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::StubServer;

namespace {

// Drives both dialogs with real mouse clicks against two local stubs: `stub` answers the
// application's own report API, and `other` plays a hospital with a logo and a FHIR patient
// search. The fixture builds the JSON of hospitals and jobs, opens a dialog and waits until its
// holder has loaded; the tests then find widgets by object name and compare texts, visibility and
// recorded request bodies. Replies are registered before a dialog opens, because the opening
// helpers already wait for the loaded data. The task returned by showModal stays in the fixture,
// and a test that confirms reads the chosen hospital from it.
constexpr const char* kBatches = "/report/api/query/execute/batch_job";

// Encodes the logo in memory, so the tests need no picture file on disk. A new QImage has
// undefined pixels, hence the fill, and the buffer must be open for writing before save() can use
// it.
std::string png() {
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(QColor(0x2B, 0x43, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class FhirDialogsTest : public test::DialogWindowFixture {
protected:
    // The base SetUp runs first, because `stub` and url() come from it. The window is shown last,
    // when the environment and the replies are in place.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        ASSERT_TRUE(pictures.isValid());
        // The cache is set through static calls and so is shared by the tests. A temporary folder
        // of its own and a clear make each test load the logos from the stub again.
        PictureCache::setFolder(pictures.path());
        PictureCache::clear();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=urn:mn:rd\n");
        StubReply logo = StubReply::json(png());
        // StubReply::json is reused for raw PNG bytes, so the content type has to be replaced for
        // the reply to count as a picture.
        logo.contentType = "image/png";
        other.on("GET", "/logo.png", logo);
        other.on("GET", "/missing.png", StubReply::json("{}", 404));
        // The id "pat-9" is found only in this reply. When it turns up in a batch-job body, it
        // must have come from the hospital's patient search.
        other.on("GET", "/fhir/Patient/_search",
                 StubReply::json(R"({"resourceType":"Bundle","entry":[{"resource":{"id":"pat-9"}}]})"));
        stub->on("GET", "/report/hospital", StubReply::json(hospitals()));
        showWindow(QSize(1600, 900));
    }
    // The picture folder is static state that outlives the fixture, while the temporary directory
    // is deleted with it. The reset keeps later tests from pointing at a removed folder.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        PictureCache::setFolder({});
    }
    std::string at(const std::string& path) const { return other.baseUrl().toStdString() + path; }
    std::string hospital(const char* id, const char* name, const std::string& logo, const std::string& link) const {
        return std::string(R"({"id":")") + id + R"(","name":")" + name + R"(","phone":"7011-22)" + id +
               R"(","address":"Улаанбаатар","email":")" + id + R"(@example.mn","logo":")" + logo + R"(","fhirLink":")" +
               link + R"(","clientSecret":"s3cr3t"})";
    }
    // h1 has both its addresses on the `other` stub. h2 has a logo that answers 404 and a link to
    // a host that is not a stub, which gives the tests one working and one failing logo.
    std::string hospitals() const {
        return "[" + hospital("h1", "Central Hospital", at("/logo.png"), at("/fhir")) + "," +
               hospital("h2", "Second Clinic", at("/missing.png"), "https://h2.example.org/fhir") + "]";
    }
    // Four jobs that fall into three patient groups: j1 and j2 share p1, j3 belongs to p2, and j4
    // has no patientId. Only j1 carries the patient and hospitalInfo objects; the others have just
    // a hospitalId. The header, button and confirm checks below depend on exactly this mix.
    std::string batches() const {
        const std::string h1 = hospital("h1", "Central Hospital", at("/logo.png"), at("/fhir"));
        return R"({"page":0,"totalRecords":4,"data":[)"
               R"({"id":"j1","patientId":"p1","hospitalId":"h1","patientRd":"УБ99010203","status":"COMPLETED",)"
               R"("createdAt":"2026-03-04T01:00:00Z","patient":{"id":"p1","firstName":"Бат","lastName":"Дорж","code":"P-001"},)"
               R"("hospitalInfo":)" + h1 + R"(},)"
               R"({"id":"j2","patientId":"p1","hospitalId":"h2","patientRd":"УБ99010203","status":"FAILED",)"
               R"("createdAt":"2026-03-05T01:00:00Z"},)"
               R"({"id":"j3","patientId":"p2","hospitalId":"h1","patientRd":"УБ88010203","status":"IN_PROGRESS"},)"
               R"({"id":"j4","hospitalId":"h1","patientRd":"УБ77010203","status":"COMPLETED"}]})";
    }

    // Collects named widgets inside the cells, row by row and then column by column, so index 0
    // belongs to the topmost row that has one. findChildren looks only below the cell widget,
    // never at the widget itself; bandsOf covers that case.
    template <class W> static std::vector<W*> cellsOf(AppTable* table, const char* name) {
        std::vector<W*> found;
        for (int r = 0; r < table->model().rowCount(); ++r)
            for (int s = 0; s < table->model().columnCount(); ++s)
                if (QWidget* w = table->view()->indexWidget(table->model().index(r, s)))
                    for (W* inner : w->findChildren<W*>(QLatin1String(name))) found.push_back(inner);
        return found;
    }
    // A group header is itself the index widget of column 0, so its own name is compared instead
    // of searching its children. The bands come back from top to bottom.
    template <class W> static std::vector<W*> bandsOf(AppTable* table, const char* name) {
        std::vector<W*> found;
        for (int r = 0; r < table->model().rowCount(); ++r)
            if (QWidget* w = table->view()->indexWidget(table->model().index(r, 0)))
                if (w->objectName() == QLatin1String(name)) found.push_back(qobject_cast<W*>(w));
        return found;
    }
    // Group headers take up model rows too, so a job's row cannot be derived from its place in the
    // reply and is searched by id. The result is -1 when no row has the id, and the callers here
    // pass it on unchecked.
    static int rowOf(AppTable* table, const std::string& id) {
        for (int r = 0; r < table->model().rowCount(); ++r)
            if (table->model().rowAt(r).idText() == id) return r;
        return -1;
    }
    // An unknown column key also gives an empty string. An expected "" therefore means something
    // only when another row shows text under the same key, as j1 does for "hospital/name".
    static QString text(AppTable* table, const std::string& id, const std::string& key) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == key)
                return table->model().index(rowOf(table, id), s).data(Qt::DisplayRole).toString();
        return {};
    }
    // Clicks the middle of the hospital name cell, or of column 0 if there is no such column.
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // view.
    static void tapRow(AppTable* table, const std::string& id) {
        int section = 0;
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == "hospital/name") section = s;
        const QRect cell = table->view()->visualRect(table->model().index(rowOf(table, id), section));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cell.center());
        test::settle();
    }
    // ASSERT_TRUE leaves only this helper on a null widget; the calling test is marked as failed
    // but runs on.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    // The wait uses EXPECT_TRUE because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a pointer.
    FhirChooseHospitalDialog* openChoice() {
        auto* dialog = new FhirChooseHospitalDialog(window_.get(), "УБ99010203");
        choiceTask.emplace(showModal(dialog));
        EXPECT_TRUE(test::waitFor([&] { return !dialog->holder().loading(); }));
        test::settle();
        return dialog;
    }
    // The interval of one hour keeps repeated queries out of the test. This helper fits only the
    // reply of batches(), since it waits for exactly three group headers.
    FhirBatchListDialog* openBatches(std::optional<FhirPatient> patient) {
        auto* dialog = new FhirBatchListDialog(window_.get(), std::move(patient), std::chrono::hours(1));
        listTask.emplace(showModal(dialog));
        EXPECT_TRUE(test::waitFor([&] { return !dialog->holder().batches().empty(); }));
        test::settle();
        // The holder can have its jobs before the header widgets are placed in the table, so the
        // bands are awaited separately: p1, p2 and the job without a patient.
        EXPECT_TRUE(test::waitFor([&] { return bandsOf<QWidget>(dialog->table(), "fhirBatchGroupHeader").size() == 3; }));
        return dialog;
    }
    // Waits until each logo has either loaded or failed. The count is checked as well, because
    // all_of is true for an empty list and would end the wait before a logo exists.
    bool logosSettled(AppTable* table, std::size_t count) {
        return test::waitFor([&] {
            const auto logos = cellsOf<FhirHospitalLogo>(table, "fhirHospitalLogo");
            return logos.size() == count && std::all_of(logos.begin(), logos.end(),
                                                        [](auto* l) { return l->hasPicture() || l->failed(); });
        });
    }

    QTemporaryDir pictures;
    StubServer other;
    test::RecordingNotifier toasts;
    // Empty until a dialog is opened. A test moves the task out to get the answer, so it can be
    // read only once.
    std::optional<QCoro::Task<std::optional<QVariant>>> choiceTask, listTask;
};

TEST_F(FhirDialogsTest, TheHospitalTableOffersOneChoiceAndConfirmStartsTheJob) {
    FhirChooseHospitalDialog* dialog = openChoice();
    AppTable* table = dialog->table();
    EXPECT_EQ(dialog->title(), translate("Hospitals"));
    ASSERT_EQ(table->model().rowCount(), 2);
    EXPECT_EQ(text(table, "h1", "name"), "Central Hospital");
    EXPECT_EQ(text(table, "h1", "contact"), "7011-22h1");
    EXPECT_EQ(text(table, "h2", "email"), "h2@example.mn");
    EXPECT_FALSE(table->pagination());
    ASSERT_TRUE(logosSettled(table, 2));
    const auto logos = cellsOf<FhirHospitalLogo>(table, "fhirHospitalLogo");
    EXPECT_TRUE(logos[0]->hasPicture());
    EXPECT_TRUE(logos[1]->failed());  // a 404 shows the error icon
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    // The second hospital is not asked over plain https elsewhere here; only the first was.
    EXPECT_EQ(other.requestsTo("GET", "/fhir/Patient/_search").size(), 1u);

    // A lambda instead of a stored list: the boxes are looked up anew at each use, so no pointer
    // is kept across a click that might rebuild the cells.
    auto ticks = [&] { return cellsOf<AppCheckbox>(table, "fhirHospitalChoose"); };
    ASSERT_EQ(ticks().size(), 2u);
    // Ticking h2 and then h1 moves the choice. A further click on h1 clears it and hides
    // "Confirm", and the last click chooses h1 again for the job.
    click(ticks()[1]);
    click(ticks()[0]);
    EXPECT_TRUE(ticks()[0]->value());
    EXPECT_FALSE(ticks()[1]->value());
    EXPECT_TRUE(dialog->confirmButton()->isVisible());
    click(ticks()[0]);
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    click(ticks()[0]);

    // The first attempt is refused. The dialog must report it and stay open, so that the same
    // choice can be confirmed again once the reply is replaced.
    stub->on("POST", "/report/batch-job", StubReply::json("{}", 500));
    click(dialog->confirmButton());
    ASSERT_TRUE(test::waitFor([&] { return !toasts.entries.empty(); }));
    EXPECT_EQ(toasts.entries.back().description, translate("Failed to create batch job"));
    test::settle();  // the button's own pause after its action
    EXPECT_TRUE(dialog->isVisible());
    stub->on("POST", "/report/batch-job", StubReply::json("{}"));
    ASSERT_TRUE(dialog->confirmButton()->isVisible());
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());

    click(dialog->confirmButton());
    ASSERT_TRUE(test::waitFor([&] { return choiceTask->isReady(); }));
    const auto hospital = fhirHospitalOfAnswer(QCoro::waitFor(std::move(*choiceTask)));
    ASSERT_TRUE(hospital);
    EXPECT_EQ(hospital->id, "h1");
    // The refused attempt was recorded too, so back() picks the accepted one. The patientId is the
    // id from the hospital's search, while the national id is the one given to the dialog.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/report/batch-job").back().body),
              Json::parse(R"({"patientId":"pat-9","hospitalId":"h1","patientRd":"УБ99010203"})"));
}

TEST_F(FhirDialogsTest, AnEmptyHospitalListShowsTheEmptyView) {
    // The body is an empty list but the status is 500, so this covers a failed load: the dialog
    // must end in the empty view with the loader gone.
    stub->on("GET", "/report/hospital", StubReply::json("[]", 500));
    FhirChooseHospitalDialog* dialog = openChoice();
    EXPECT_TRUE(dialog->table()->findChild<QWidget*>("appTableNotFound")->isVisible());
    EXPECT_FALSE(dialog->table()->findChild<QWidget*>("appTableLoader")->isVisible());
}

TEST_F(FhirDialogsTest, TheBatchListGroupsByPatientWithActionsByState) {
    stub->on("POST", kBatches, StubReply::json(batches()));
    stub->on("POST", "/report/batch-job", StubReply::json("{}"));
    FhirBatchListDialog* dialog = openBatches(std::nullopt);
    AppTable* table = dialog->table();
    // Without a patient the query asks for jobs whose patientId is not null. The stub answers
    // regardless of the filter, which is how j4 still arrives and forms the third group.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kBatches).front().body), Json::parse(R"({"patientId":{"$ne":null}})"));
    EXPECT_EQ(text(table, "j1", "hospital/name"), "Central Hospital");
    EXPECT_EQ(text(table, "j1", "hospital/phone"), "7011-22h1");
    EXPECT_EQ(text(table, "j2", "hospital/name"), "");
    const auto headers = bandsOf<QWidget>(table, "fhirBatchGroupHeader");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0]->height(), FhirBatchListDialog::kGroupHeaderHeight);
    EXPECT_EQ(headers[0]->findChild<QLabel*>("fhirBatchGroupCode")->text(), "P-001");
    EXPECT_FALSE(headers[0]->findChild<QLabel*>("fhirBatchGroupName")->text().isEmpty());
    EXPECT_TRUE(headers[0]->findChild<QWidget*>("fhirBatchGroupView"));
    // Without a known patient: the national id of the group's first job, and no "View".
    EXPECT_EQ(headers[1]->findChild<QLabel*>("fhirBatchGroupName")->text(), "УБ88010203");
    EXPECT_FALSE(headers[1]->findChild<QWidget*>("fhirBatchGroupView"));
    EXPECT_EQ(headers[2]->findChild<QLabel*>("fhirBatchGroupName")->text(), "УБ77010203");
    EXPECT_EQ(cellsOf<QWidget>(table, "fhirBatchView").size(), 1u);  // j4 has no hospital
    // j3 is the job in progress and j2 the failed one, so each of the three actions appears once
    // among the four jobs.
    EXPECT_EQ(cellsOf<QWidget>(table, "fhirBatchBusy").size(), 1u);
    ASSERT_EQ(cellsOf<QWidget>(table, "fhirBatchFetchAgain").size(), 1u);
    EXPECT_FALSE(dialog->nationalIdField()->editor()->lineEdit()->isReadOnly());
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    tapRow(table, "j1");
    EXPECT_TRUE(dialog->holder().chosenHospital());
    EXPECT_FALSE(dialog->confirmButton()->isVisible());  // no patient: never offered

    // Belongs to j2. The new job repeats the row's own ids, so p1 is sent rather than an id from a
    // patient search, and the lack of hospitalInfo does not matter.
    click(cellsOf<QWidget>(table, "fhirBatchFetchAgain")[0]);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/report/batch-job").size() == 1u; }));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/report/batch-job")[0].body),
              Json::parse(R"({"patientId":"p1","hospitalId":"h2","patientRd":"УБ99010203"})"));

    // Seven digits follow the letters, one fewer than in "УБ99010203", so the button must answer
    // with a toast about the id.
    dialog->nationalIdField()->editor()->lineEdit()->setText(QStringLiteral("УБ9901020"));
    click(dialog->findChild<QWidget*>("fhirBatchesChooseHospital"));
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "info");
    EXPECT_EQ(toasts.entries.back().description, translate("Invalid_nationality_id"));

    click(cellsOf<QWidget>(table, "fhirBatchView")[0]);
    // The click returns nothing to hold on to, so the data dialog is searched among all widgets by
    // name. The visibility check skips a hidden one of the same name.
    DivavEduvAlertDialog* data = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("fhirBatchData") && w->isVisible())
            data = qobject_cast<DivavEduvAlertDialog*>(w);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->title(), translate("Data"));
    // The tab of the batch's records: its patient and hospital fixed, no choice buttons.
    auto* tab = data->findChild<EmrFhirTab*>();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->holder().hospital()->id, "h1");
    EXPECT_TRUE(tab->holder().hospitalGiven());
    EXPECT_FALSE(tab->findChild<QWidget*>("fhirTabChooseHospital"));
    ASSERT_TRUE(test::waitFor([&] { return !tab->holder().loading(); }));
    EXPECT_EQ(tab->holder().patientId(), "p1");
    // Closed only after the tab has finished loading, so no request is still running when the test
    // ends.
    data->leave();
    test::settle();
}

// "Confirm" needs a finished job that also carries its hospital: j2 failed, j4 is finished without
// hospitalInfo, and only j1 meets both conditions.
TEST_F(FhirDialogsTest, WithAPatientAFinishedJobsHospitalIsConfirmed) {
    stub->on("POST", kBatches, StubReply::json(batches()));
    FhirPatient patient;
    patient.id = "p1";
    patient.nationalityId = "УБ99010203";
    FhirBatchListDialog* dialog = openBatches(patient);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kBatches).front().body), Json::parse(R"({"patientId":"p1"})"));
    EXPECT_EQ(dialog->nationalIdField()->text(), "УБ99010203");
    EXPECT_TRUE(dialog->nationalIdField()->editor()->lineEdit()->isReadOnly());
    tapRow(dialog->table(), "j2");
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    tapRow(dialog->table(), "j4");  // finished, but without its hospital
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    tapRow(dialog->table(), "j1");
    ASSERT_TRUE(dialog->confirmButton()->isVisible());
    click(dialog->confirmButton());
    ASSERT_TRUE(test::waitFor([&] { return listTask->isReady(); }));
    const auto hospital = fhirHospitalOfAnswer(QCoro::waitFor(std::move(*listTask)));
    ASSERT_TRUE(hospital);
    EXPECT_EQ(hospital->id, "h1");
    // The hospitalInfo of j1 has a clientSecret in the reply, so its absence here shows that the
    // answer is not the raw hospital object.
    EXPECT_FALSE(hospital->clientSecret);  // the answer is the written hospital
}

// Three failed list queries in a row show the error with "Retry"; a retry reads the list.
TEST_F(FhirDialogsTest, AStoppedListShowsItsErrorAndRetries) {
    stub->on("POST", kBatches, StubReply::json(R"({"message":"No route"})", 404));
    // Built here and not through openBatches, which would wait for jobs that do not come. The
    // interval of 2 ms lets the three failures pass quickly.
    auto* dialog = new FhirBatchListDialog(window_.get(), std::nullopt, std::chrono::milliseconds(2));
    listTask.emplace(showModal(dialog));
    ASSERT_TRUE(test::waitFor([&] { return dialog->holder().pollStopped(); }, 5000));
    test::settle();
    // settle() has already given a fourth query time to arrive, so exactly three shows that the
    // polling really ended.
    EXPECT_EQ(stub->requestsTo("POST", kBatches).size(), 3u);
    FhirPollStopped* notice = dialog->pollStoppedNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->textLabel()->text(), translate("Poll_stopped").arg(QStringLiteral("No route")));
    EXPECT_TRUE(toasts.entries.empty());

    stub->on("POST", kBatches, StubReply::json(batches()));
    QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !dialog->holder().batches().empty(); }, 5000));
    test::settle();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(dialog->holder().polling());
    // Polling is on again at the short interval, so the dialog is closed before the fixture is
    // taken down.
    dialog->leave();
    test::settle();
}

TEST_F(FhirDialogsTest, APictureOfBothDialogs) {
    test::usePictureTexts();
    window_->resize(1800, 1300);  // both dialogs whole, without scrolling
    test::settle();
    stub->on("POST", kBatches, StubReply::json(batches()));
    FhirChooseHospitalDialog* choice = openChoice();
    ASSERT_TRUE(logosSettled(choice->table(), 2));
    click(cellsOf<AppCheckbox>(choice->table(), "fhirHospitalChoose")[0]);
    // Without this variable the test still opens both dialogs and waits for their logos, but
    // writes no file.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(choice->grab().save(dir + QStringLiteral("/fhir-hospitals.png")));
    }
    choice->leave();
    test::settle();
    FhirBatchListDialog* list = openBatches(std::nullopt);
    // Each of the four job rows has a logo widget, including the three without hospitalInfo; those
    // have to settle as well.
    ASSERT_TRUE(logosSettled(list->table(), 4));
    if (!dir.isEmpty()) {
        EXPECT_TRUE(list->grab().save(dir + QStringLiteral("/fhir-batches.png")));
    }
}

} // namespace
