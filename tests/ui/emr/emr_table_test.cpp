// The record screen's order table against the loopback stub: each section shows its busy mark
// while it loads, then its rows (a prescription's drug lines under it); "Medication" stands on
// the left, the others on the right; a title click folds a section and a reload asks again.
#include <chrono>

#include <QLabel>
#include <QTest>
#include <QAbstractButton>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/json.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "support/pdf_reader.h"
#include "support/recording_ports.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/print/print_service.h"
#include "ui/reception/service_card/select_service_card.h"
#include "core/emr/emr_provider.h"
#include "core/lookup/emr_table_sections.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/emr_note_create.h"
#include "ui/emr/emr_table.h"
#include "ui/orders/order_create_labels.h"

namespace his {
namespace {

using test::StubReply;

// Shared by the stub's answers and the request counts, so both refer to the same path.
constexpr const char* kLabSearch = "/laboratory/main_order/search";
constexpr const char* kPrescriptionSearch = "/pharmacy/prescription/search";

// Runs the order table inside a real record screen and checks it from both ends: the rows, labels
// and fold state on view, and the requests that reached the stub. By default visit v2 is open, has
// no episode, and holds one laboratory order and one prescription with two drug lines. Tests
// change a case by registering another answer before they build the screen. Reloads are followed
// by refresh keys, where a section's key rises by one each time it is asked to load again.
class EmrTableTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"SCHEDULED"})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", kLabSearch, labReply());
        // One prescription with two details: the Medication section counts one row, and the
        // details become two child rows beneath it.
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
    // Counts direct children of the rows box, so drug lines nested under a prescription add
    // nothing: rx1 with d1 and d2 gives 1.
    static int rowCount(EmrTableSectionView* view) {
        return static_cast<int>(
            view->rowsBox()->findChildren<QWidget*>(QStringLiteral("emrTableRow"), Qt::FindDirectChildrenOnly).size());
    }
    // Reads the labels of the row's own line, in order. The direct-children searches keep out the
    // cells of nested child rows. The row must have such a line, as the pointer is used unchecked.
    static QStringList cellTexts(QWidget* row) {
        QStringList out;
        auto* line = row->findChild<QWidget*>(QStringLiteral("emrTableRowLine"), Qt::FindDirectChildrenOnly);
        for (auto* label : line->findChildren<QLabel*>(QStringLiteral("emrTableCell"), Qt::FindDirectChildrenOnly))
            out << label->text();
        return out;
    }
    // The table of a shown record screen once every section has loaded.
    EmrTable* loadedTable(EmrScreen& screen) {
        // Expects the default laboratory answer or another with exactly one order, since the wait
        // below ends on one Laboratory row.
        screen.resize(1400, 900);
        screen.show();
        EXPECT_TRUE(his::test::waitFor([&] { return !screen.record().isLoading(); }, 5000));
        auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
        EXPECT_TRUE(his::test::waitFor([&] {
            // A section that has not started yet may also report that it is not loading, so the
            // Laboratory row is required as proof that a load has been through.
            for (auto* view : table->sectionViews())
                if (view->section()->loading()) return false;
            return rowCount(table->sectionView("Laboratory")) == 1;
        }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        // Looked up once more instead of returning the pointer found above, because the table may
        // be built again when the visit or its episode becomes known.
        return screen.orderTableSlot()->findChild<EmrTable*>();
    }
    // The order labels of the action row. The print link and the create-many control are not among
    // them, so an empty result does not mean an empty row.
    static std::vector<OrderLabel*> links(EmrTable* table) {
        auto found = table->actionRow()->findChildren<OrderLabel*>();
        return {found.begin(), found.end()};
    }
    // Null when the table does not offer that kind of label, which is how tests check for absence.
    template <class L> static L* link(EmrTable* table) { return table->actionRow()->findChild<L*>(); }
    std::size_t searches(const char* path) const { return stub->requestsTo("POST", path).size(); }

    EmrScreenInputs inputs;
};

TEST_F(EmrTableTest, SectionsShowTheirBusyMarkThenTheirRows) {
    // Replaces the fixture's quick answer. The 400 ms keep Laboratory busy long enough to see its
    // mark before its row.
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
    // isVisibleTo() asks about the mark relative to its section. Plain isVisible() would also
    // depend on the slots around it, which stay hidden while the record loads.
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
    // The order in the answer has no priority, yet the first cell reads "Routine"; the third holds
    // the service name.
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[0], QStringLiteral("Routine"));
    EXPECT_EQ(cells[2], QStringLiteral("Glucose"));

    ASSERT_EQ(rowCount(medication), 1);
    auto* prescription = medication->rowsBox()->findChild<QWidget*>(QStringLiteral("emrTableRow"));
    // The search goes through all levels below the row here, since the child rows are nested in
    // it.
    EXPECT_EQ(prescription->findChildren<QWidget*>(QStringLiteral("emrTableChildRow")).size(), 2);
    // No episode: the consultation section asked nothing.
    EXPECT_TRUE(stub->requestsTo("POST", "/appointment/appointment/search").empty());
    // The table read the visit for its print.
    ASSERT_TRUE(table->state()->visit().has_value());

    // Positions are compared after the record has loaded, when the table is shown and laid out.
    ASSERT_TRUE(his::test::waitFor([&] { return !screen.record().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // "Medication" alone on the left.
    EXPECT_LT(medication->mapTo(table, QPoint()).x(), lab->mapTo(table, QPoint()).x());
    // Equal x values mean that Laboratory and Radiology stand in the same column.
    EXPECT_EQ(lab->mapTo(table, QPoint()).x(), table->sectionView("Radiology")->mapTo(table, QPoint()).x());
}

TEST_F(EmrTableTest, ATitleClickFoldsTheSectionAndAReloadAsksAgain) {
    EmrScreen screen(inputs);
    screen.show();
    auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
    auto* medication = table->sectionView("Medication");
    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(medication) == 1; }, 5000));
    EXPECT_EQ(medication->panel()->title()->text(), QStringLiteral("Medication:"));
    EXPECT_EQ(medication->count()->text(), QStringLiteral(" 1"));
    // A click near the header's corner folds the section. Both sides are checked, as the fold is
    // kept in the section's model and shown by the panel.
    QTest::mouseClick(medication->panel()->header(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(medication->section()->isCollapsed());
    EXPECT_FALSE(medication->panel()->isExpanded());

    ASSERT_EQ(stub->requestsTo("POST", kPrescriptionSearch).size(), 1u);
    table->reload("Medication");
    // Medication's key starts at 100, so one reload makes it 101.
    EXPECT_EQ(table->state()->refreshKey("Medication"), 101);
    // A fresh frame over the same model: still folded, loading again.
    auto* rebuilt = table->sectionView("Medication");
    // The reload puts a new view in place of the old one. From here on `medication` serves for
    // comparing addresses, and anything else must go through the new pointer.
    ASSERT_NE(rebuilt, medication);
    EXPECT_FALSE(rebuilt->panel()->isExpanded());
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kPrescriptionSearch).size() == 2u; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // Laboratory may still be on its first load; waiting for it leaves no request open when the
    // screen is destroyed.
    ASSERT_TRUE(his::test::waitFor([&] { return !table->sectionView("Laboratory")->section()->loading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
}

TEST_F(EmrTableTest, TheEpisodesVisitsOnceKnownBringTheConsultations) {
    // Overrides the default visit with one that has an episode. The table then needs a second
    // answer, the episode with its visits, before it can ask for consultations.
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"SCHEDULED","episodeId":"e1"})"));
    stub->on("GET", "/main/episode/e1", StubReply::json(R"({"id":"e1","visits":[{"id":"v1"},{"id":"v2"}]})"));
    // a2 names a1 as its base, so the two appointments should not end up as two equal rows.
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"a1"},{"id":"a2","basedOnId":"a1"}],"totalCount":2})"));
    stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    EmrScreen screen(inputs);
    screen.show();
    auto* table = screen.orderTableSlot()->findChild<EmrTable*>();
    // The section is present from the start, before the episode is known; it just has nothing to
    // show yet.
    ASSERT_NE(table->sectionView("Consultation"), nullptr);
    // The episode builds the table again (it now offers the follow-up): ask for the section each time.
    EmrTableSectionView* consultation = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        consultation = table->sectionView("Consultation");
        return consultation && rowCount(consultation) == 2;
    }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    consultation = table->sectionView("Consultation");
    ASSERT_NE(consultation, nullptr);
    const auto searches = stub->requestsTo("POST", "/appointment/appointment/search");
    // One search in total: the section waited for the episode and then asked for both of its
    // visits together, as the filter value shows.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(Json::parse(searches[0].body)["filter"][0][1]["value"], Json::parse(R"(["v1","v2"])"));
    auto rows = consultation->rowsBox()->findChildren<QWidget*>(QStringLiteral("emrTableRow"), Qt::FindDirectChildrenOnly);
    // a1 is a plain row. a2 goes under a second row with the id "basedOn", whose single cell is a
    // heading, so two appointments give two rows with one child.
    EXPECT_EQ(rows[1]->property("rowId").toString(), QStringLiteral("basedOn"));
    EXPECT_EQ(cellTexts(rows[1]), QStringList{QStringLiteral("Additional consultation")});
    EXPECT_EQ(rows[1]->findChildren<QWidget*>(QStringLiteral("emrTableChildRow")).size(), 1);
}

TEST_F(EmrTableTest, AReadOnlyTableOffersNoOrdersNoSelectionAndNoNote) {
    // The status COMPLETE is what makes this table read-only; the default SCHEDULED visit gives an
    // editable one.
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"COMPLETE"})"));
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return table->state() && table->sectionView("Notes"); }, 5000));
    // Fetched again because the visit's arrival may have replaced the table found earlier.
    table = screen.orderTableSlot()->findChild<EmrTable*>();
    ASSERT_TRUE(his::test::waitFor([&] { return links(table).empty(); }, 5000));
    // No episode id either: the print link alone.
    EXPECT_EQ(table->actionRow()->findChild<EmrTableCreateManyOrder*>(), nullptr);
    EXPECT_NE(table->actionRow()->findChild<QWidget*>(QStringLiteral("emrPrintWidget")), nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(table->sectionView("Laboratory")) == 1; }, 5000));
    // Without a select icon no order can be marked, so the section's confirm step cannot be
    // reached from its rows.
    EXPECT_EQ(table->sectionView("Laboratory")->findChild<QWidget*>(QStringLiteral("emrTableSelect")), nullptr);
    EXPECT_EQ(table->sectionView("Notes")->findChild<EmrNoteCreate*>(), nullptr);
    ASSERT_TRUE(waitForReplies());
}

TEST_F(EmrTableTest, ACompleteVisitWithAnEpisodeShowsOnlyTheFollowUpLabel) {
    // COMPLETE takes away the order controls, while the episode brings in the follow-up label, so
    // exactly one label is left.
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"COMPLETE","episodeId":"e1"})"));
    stub->on("GET", "/main/episode/e1", StubReply::json(R"({"id":"e1","visits":[{"id":"v2"}]})"));
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    // The table is looked up on each round because the episode's answer can rebuild it. Checking
    // both the count and the type rules out a single label of another kind.
    ASSERT_TRUE(his::test::waitFor([&] {
        table = screen.orderTableSlot()->findChild<EmrTable*>();
        return table && links(table).size() == 1u && link<CreateFollowUp>(table);
    }, 5000));
    EXPECT_EQ(link<PrescriptionOrderCreate>(table), nullptr);
    EXPECT_EQ(link<CarePlanOrderCreate>(table), nullptr);
    EXPECT_EQ(table->actionRow()->findChild<EmrTableCreateManyOrder*>(), nullptr);
    ASSERT_TRUE(waitForReplies());
}

TEST_F(EmrTableTest, ImmunizationCountsNoneAndNestedRowsAreNumbered) {
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    auto* immunization = table->sectionView("Immunization");
    // Nothing is stubbed for immunizations. The section shows a count of 0 and no busy mark.
    EXPECT_EQ(immunization->count()->text(), QStringLiteral(" 0"));
    EXPECT_FALSE(immunization->loadingMark()->isVisibleTo(immunization));
    EXPECT_FALSE(immunization->section()->loading());
    auto* medication = table->sectionView("Medication");
    // Numbers are given to the drug lines: the single prescription has two details, which gives
    // "1. " and "2. ".
    QStringList numbers;
    for (auto* n : medication->rowsBox()->findChildren<QLabel*>(QStringLiteral("emrTableRowNumber"))) numbers << n->text();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1. "), QStringLiteral("2. ")}));
    // An editable table: the note button, and the four order controls without the follow-up.
    EXPECT_NE(table->sectionView("Notes")->findChild<EmrNoteCreate*>(), nullptr);
    // The visit has no episode, so the follow-up is missing while the other order controls are
    // offered.
    EXPECT_EQ(link<CreateFollowUp>(table), nullptr);
    EXPECT_NE(link<PrescriptionOrderCreate>(table), nullptr);
    EXPECT_NE(link<CarePlanOrderCreate>(table), nullptr);
    EXPECT_NE(table->actionRow()->findChild<EmrTableCreateManyOrder*>(), nullptr);
}

TEST_F(EmrTableTest, TwoPrescriptionsRaiseTheMedicationKeyTwiceAndReloadOnlyIt) {
    test::ScriptedDialogPort dialogs;
    // The scripted port answers the prescription dialog with true, which the label takes as a
    // saved order; that is what raises the key.
    dialogs.results[orders_dialogs::kPrescriptionOrder.name] = true;
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    // Taken after the first load, so the later comparison shows whether a prescription made
    // Laboratory load again.
    const std::size_t labBefore = searches(kLabSearch);
    auto* create = link<PrescriptionOrderCreate>(table);
    ASSERT_NE(create, nullptr);
    // Each tap is awaited to its end, so the second starts after the first has raised the key:
    // 100, then 101, then 102.
    QCoro::waitFor(create->tap());
    QCoro::waitFor(create->tap());
    EXPECT_EQ(table->state()->refreshKey("Medication"), 102);
    EXPECT_EQ(table->state()->refreshKey("Laboratory"), 200);
    // Three searches are the first load and one for each of the two saved prescriptions.
    ASSERT_TRUE(his::test::waitFor([&] { return searches(kPrescriptionSearch) == 3u; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(searches(kLabSearch), labBefore);
    // baseType is OUTPATIENT although the inputs set no record type, and admissionId is sent as
    // null instead of being left out.
    EXPECT_EQ(dialogs.opened[0].arguments, Json::parse(R"({"patientId":"p1","visitId":"v2","dialogType":"create",
        "baseType":"OUTPATIENT","admissionId":null})"));
}

TEST_F(EmrTableTest, ACreateManySaveReloadsLaboratoryRadiologyAndConsultationOnly) {
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    auto* many = table->actionRow()->findChild<EmrTableCreateManyOrder*>();
    ASSERT_NE(many, nullptr);
    // The close icon: nothing.
    (void)many->createOrderDialog();
    // The dialog exists as soon as the call returns. Its task is not awaited, because it would not
    // end before the dialog is closed.
    ASSERT_NE(many->dialog(), nullptr);
    many->dialog()->leave();
    test::settle();
    // Closing without a save leaves the key at its starting value of 200, so no section reloads.
    EXPECT_EQ(table->state()->refreshKey("Laboratory"), 200);

    (void)many->createOrderDialog();
    ASSERT_NE(many->dialog(), nullptr);
    EXPECT_EQ(many->dialog()->title(), QStringLiteral("Create order"));
    auto* cart = many->dialog()->findChild<SelectServiceCard*>();
    ASSERT_NE(cart, nullptr);
    // The cart takes its visit and patient from the table, and works in order mode because it adds
    // to a visit that is already open.
    EXPECT_TRUE(cart->settings().isOrder);
    EXPECT_EQ(cart->settings().visitId, "v2");
    EXPECT_EQ(cart->settings().getPatientId(), "p1");
    EXPECT_FALSE(cart->settings().emd);  // no insurance flag: "no"
    EXPECT_FALSE(cart->settings().packageMode);
    // The save adds the cart's lines to the open visit.
    stub->on("POST", "/main/order-detail/many", StubReply::json("{}"));
    // An empty cart offers no Save; the service added below is what brings the button out.
    EXPECT_FALSE(cart->saveButton()->isVisibleTo(cart));
    // The service is put into the cart directly, past the search list. baseType marks it as a
    // laboratory service.
    Json service = Json::object();
    service["id"] = "s7";
    service["baseType"] = "LABORATORY";
    cart->cart().addService(LcAddedService(std::make_shared<const Service>(Service::fromJson(service))));
    // Shown once the cart is not busy with its first search.
    ASSERT_TRUE(his::test::waitFor([&] { return cart->saveButton()->isVisibleTo(cart); }, 5000));
    QTest::mouseClick(cart->saveButton(), Qt::LeftButton);
    // Laboratory going from 200 to 201 shows that the save has come back. Radiology and
    // Consultation rise by one with it, whatever the cart held, while Products and Medication keep
    // 1000 and 100.
    ASSERT_TRUE(his::test::waitFor([&] { return table->state()->refreshKey("Laboratory") == 201; }, 5000));
    EXPECT_EQ(table->state()->refreshKey("Radiology"), 301);
    EXPECT_EQ(table->state()->refreshKey("Consultation"), 801);
    EXPECT_EQ(table->state()->refreshKey("Products"), 1000);
    EXPECT_EQ(table->state()->refreshKey("Medication"), 100);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", "/main/order-detail/many");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["visitId"], "v2");
    EXPECT_EQ(body["patientId"], "p1");
    ASSERT_EQ(body["orderDetails"].size(), 1u);
    EXPECT_EQ(body["orderDetails"][0]["serviceId"], "s7");
    // The line is based on the visit itself, so basedOnId repeats v2.
    EXPECT_EQ(body["orderDetails"][0]["basedOnId"], "v2");
}

TEST_F(EmrTableTest, ConfirmingOneSelectedOrderDeletesItAndReloadsOnlyItsSection) {
    stub->on("DELETE", "/main/order-detail/many", StubReply::json("{}"));
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    auto* lab = table->sectionView("Laboratory");
    auto* confirm = lab->findChild<QAbstractButton*>(QStringLiteral("emrTableSectionConfirm"));
    EXPECT_FALSE(confirm->isVisibleTo(lab));
    // Looks the icon up anew for each click, so the test does not hold a pointer to a row that a
    // change of selection may have replaced.
    auto selectIcon = [&] { return lab->rowsBox()->findChild<QAbstractButton*>(QStringLiteral("emrTableSelect")); };
    ASSERT_NE(selectIcon(), nullptr);
    // Selected and deselected again: the count 0 sends nothing, the selection stays on.
    QTest::mouseClick(selectIcon(), Qt::LeftButton);
    QTest::mouseClick(selectIcon(), Qt::LeftButton);
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm (0)"));
    // A click with nothing chosen must send no request; the settle after it gives a wrong one time
    // to reach the stub.
    QTest::mouseClick(confirm, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/order-detail/many").empty());

    QTest::mouseClick(selectIcon(), Qt::LeftButton);
    EXPECT_TRUE(selectIcon()->property("selected").toBool());
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm (1)"));
    // Baseline for the last check: the delete must not make Medication load again.
    const std::size_t prescriptions = searches(kPrescriptionSearch);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The second laboratory search is the reload that follows the delete, so by then the delete
    // has been answered.
    ASSERT_TRUE(his::test::waitFor([&] { return searches(kLabSearch) == 2u; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto deletes = stub->requestsTo("DELETE", "/main/order-detail/many");
    ASSERT_EQ(deletes.size(), 1u);
    // The body names the visit and the ids of the chosen orders, here o1 alone.
    EXPECT_EQ(Json::parse(deletes[0].body), Json::parse(R"({"visitId":"v2","details":["o1"]})"));
    // A successful delete also ends the selection, which hides the confirm button again.
    EXPECT_FALSE(lab->selection().selecting());
    EXPECT_FALSE(confirm->isVisibleTo(lab));
    EXPECT_EQ(searches(kPrescriptionSearch), prescriptions);
}

TEST_F(EmrTableTest, ARowOpensItsRecordAndAnUnknownIdNothing) {
    test::ScriptedDialogPort dialogs;
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    auto* lab = table->sectionView("Laboratory");
    // No order in the section has the id "nope", so the lookup fails and the row opens nothing.
    QCoro::waitFor(lab->openRow(EmrTableModelRowLocal{{}, std::string("nope"), {}, {}}));
    EXPECT_TRUE(dialogs.opened.empty());
    auto* line = lab->rowsBox()->findChild<QWidget*>(QStringLiteral("emrTableRowLine"));
    // Clicks the line itself near its corner, the same path a user takes, and then waits, since
    // the dialog is opened asynchronously.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }, 2000));
    EXPECT_EQ(dialogs.opened[0].name, orders_dialogs::kLaboratoryOrder.name);
    // The dialog is opened for viewing and gets both the order and its service, taken from the
    // loaded answer without another lookup.
    EXPECT_EQ(dialogs.opened[0].arguments["dialogType"], "view");
    EXPECT_EQ(dialogs.opened[0].arguments["service"]["name"], "Glucose");
    EXPECT_EQ(dialogs.opened[0].arguments["order"]["id"], "o1");
    // A drug line under a prescription opens nothing.
    auto* medication = table->sectionView("Medication");
    auto* drugLine = medication->rowsBox()
                         ->findChild<QWidget*>(QStringLiteral("emrTableChildRow"))
                         ->findChild<QWidget*>(QStringLiteral("emrTableRowLine"));
    QTest::mouseClick(drugLine, Qt::LeftButton, {}, QPoint(2, 2));
    // A dialog would open a moment after the click, so the events are run first; the count staying
    // at 1 then means something.
    test::settle();
    EXPECT_EQ(dialogs.opened.size(), 1u);
}

TEST_F(EmrTableTest, ThePrintLinkPrintsTheVisitsPrescriptions) {
    // Replaces the default prescription with one that has a visit, a type, a date and the dose
    // details a printed form needs.
    stub->on("POST", kPrescriptionSearch, StubReply::json(R"({"data":[{"id":"rx1","visitId":"v2",
        "prescriptionType":"PRESCRIPTION","dateCreated":"2024-01-05T10:00:00",
        "details":[{"id":"d1","dose":"500mg","frequency":"TID","duration":"5"}]}],"totalCount":1})"));
    stub->on("POST", "/report/tm/archetype-result/search", StubReply::json("[]"));
    QTemporaryDir jobs;
    // This service writes each job into the temporary folder instead of sending it to a printer,
    // so the result can be opened as a PDF.
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    {
        EmrScreen screen(inputs);
        EmrTable* table = loadedTable(screen);
        auto* print = table->sectionView("Medication")->findChild<QAbstractButton*>(QStringLiteral("emrTableSectionPrint"));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton);
        // Waits for the job itself, as the click returns before the data is fetched and the pages
        // are made.
        ASSERT_TRUE(his::test::waitFor([&] { return folder->jobsSeen() == 1; }, 10000));
        ASSERT_TRUE(waitForReplies());
    }
    // The print service is shared by the whole process, so it is taken out again here, after the
    // screen that used it is gone. `folder` keeps the object alive for the checks below.
    print::installPrintService(nullptr);
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    test::PdfFile pdf(file.readAll());
    EXPECT_EQ(pdf.pages(), 2);  // the front and the back of one form
}

TEST_F(EmrTableTest, APictureOfTheOrderTable) {
    stub->on("POST", "/radiology/order/search",
             StubReply::json(R"({"data":[{"id":"r1","priority":"ROUTINE","service":{"code":"R7","name":"Chest X-ray"},
                 "status":"ORDERED"}],"totalCount":1})"));
    // Each entry is an array: the noted values, the revision with its time in milliseconds, and
    // the kind of change. The first part holds the text that becomes the one row in Notes.
    stub->on("GET", "/main/visit-audit/entity/audit/v2",
             StubReply::json(R"({"data":[[{"notes":"Rest for two days"},{"id":3,"timestamp":1714557600000},"MOD"]]})"));
    EmrScreen screen(inputs);
    EmrTable* table = loadedTable(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return rowCount(table->sectionView("Notes")) == 1; }, 5000));
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Written just when HIS_SNAPSHOT_DIR is set. Without it the test still checks that the table
    // loads with its note.
    if (!dir.isEmpty()) { EXPECT_TRUE(table->grab().save(dir + QStringLiteral("/order-table.png"))); }
}

} // namespace
} // namespace his
