// The order-collection dialog over the stub, opened by its key as the nursing header opens it:
// the preview grid's cells and patient headers, the total, "Order" without and with a source
// warehouse, the dialog's answer and the new collection's detail.
#include <optional>
#include <string>

#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/base/json_parse.h"
#include "core/base/value_label_items.h"
#include "core/store/shared_pref.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/screen_ports.h"
#include "ui/pharmacy/order_preview_grid.h"
#include "ui/pharmacy/pharmacy_order_create_dialog.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Drives the order-collection dialog from its opening by key to the answer its caller receives.
// The constants feed the stub: wards, preview lines holding only ids, and the names for those ids.
// SetUp logs a practitioner in, registers the replies and the dialog; open() starts a coroutine
// that awaits the answer and returns the dialog once it is loaded. The tests then read the grid,
// or click "Order" and check the popup, the posted body and the opened tab.
constexpr const char* kCreate = "/pharmacy/order-collection/";

// The entry's own id is lp1, but the ward is W1, and W1 is what the order is created with.
constexpr const char* kWards =
    R"({"data":[{"id":"lp1","practitionerId":"D1","locationId":"W1","location":{"id":"W1","name":"Surgery ward"}}],)"
    R"("totalCount":1})";

// Three lines for two drugs, with P1 on two lines that are not neighbours. The sums are 2 + 3 = 5
// for S11 and 1 for S12, so the dialog's total is 6.
constexpr const char* kPreview =
    R"({"detail":[{"patientId":"P1","serviceId":"S11","odooId":11,"quantity":2},)"
    R"({"patientId":"P2","serviceId":"S11","odooId":11,"quantity":3},)"
    R"({"patientId":"P1","serviceId":"S12","odooId":12,"quantity":1}],"quantitySumByDrug":{"S11":5,"S12":1}})";

constexpr const char* kNames =
    R"({"patients":{"P1":{"fullName":"Bat Dorj"},"P2":{"fullName":"Saraa Bold"}},)"
    R"("services":{"S11":{"name":"Paracetamol 500 mg"},"S12":{"name":"Ibuprofen 200 mg"}}})";

// The registry hands back only an answer, so the dialog has to be looked up among the top-level
// windows. The visibility test passes over one that is closed but not yet deleted; null means none
// is showing.
PharmacyOrderCreateDialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<PharmacyOrderCreateDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

} // namespace HIS_LOCAL

class PharmacyOrderCreateDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        // Stored before a dialog opens; D1 is the practitioner of the ward entry in kWards.
        Json user = Json::object();
        user["practitionerId"] = "D1";
        prefs().setLoggedInUser(user);
        stub->on("POST", "/main/location-practitioner/search", StubReply::json(HIS_LOCAL::kWards));
        stub->on("POST", "/ipd/order-collect/", StubReply::json(HIS_LOCAL::kPreview));
        stub->on("POST", "/main/app/entity-map", StubReply::json(HIS_LOCAL::kNames));
        stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"oc1","status":"REQUESTED"})"));
        // Has to come before openOver, which finds the dialog by its key in this registry.
        registerPharmacyOrderCreateDialog(dialogs_);
    }

    // Opened by its key without dates, as the nursing header does; the answer lands in `answer`.
    PharmacyOrderCreateDialog* open() {
        // Cleared at each opening, so a wait on it cannot end on an earlier dialog's answer.
        answered_ = false;
        // The lambda is a temporary, gone while its coroutine is still suspended, so everything
        // comes in as parameters and not as captures. The references point to fixture members,
        // which outlive open(). A QCoro task runs on when its Task object is destroyed, so the
        // answer can still arrive after this method has returned.
        auto waiter = [](DialogRegistry& dialogs, QWidget* parent, std::optional<bool>& answer,
                         bool& answered) -> QCoro::Task<void> {
            // Lives in the coroutine's frame, so it stays valid for as long as the dialog is
            // awaited.
            const OrderCollectionPeriodArgs period;
            // The answer is stored before the flag is set, so a test that waits for the flag reads
            // a finished answer.
            answer = co_await dialogs.openOver(parent, pharmacy_dialogs::kCreateOrderCollection, period);
            answered = true;
        }(dialogs_, window_.get(), answer_, answered_);
        // The dialog has to be showing before its replies are waited for, or the wait could end
        // before it has asked for anything. A failed EXPECT runs on to return null, which the
        // tests check.
        EXPECT_TRUE(test::waitFor([] { return HIS_LOCAL::shownDialog() != nullptr; }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return HIS_LOCAL::shownDialog();
    }

    DialogRegistry dialogs_;
    test::RecordingPopupPort popups_;
    test::RecordingTabPort tabs_;
    // Empty until the dialog has answered; the flag below tells "still open" from "closed without
    // a value".
    std::optional<bool> answer_;
    bool answered_ = false;
};

TEST_F(PharmacyOrderCreateDialogTest, ThePreviewGridShowsTheQuantitiesUnderTheirPatients) {
    PharmacyOrderCreateDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    OrderPreviewModel* model = dialog->grid()->previewModel();
    ASSERT_EQ(model->rowCount(), 3);
    // Each preview line has its own column, so P1 takes two of the three.
    ASSERT_EQ(model->columnCount(), 6);  // №, drug, three lines, total
    const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), "1).");
    EXPECT_EQ(cell(0, 1), "Paracetamol 500 mg");
    // Paracetamol's two lines share row 0, at 2.0 and 3.0, while its sum of 5.0 stands in the last
    // column of row 1. Ibuprofen has a single line, so its quantity and its sum are both in row 2.
    EXPECT_EQ(cell(0, 2), "2.0");
    EXPECT_EQ(cell(0, 3), "3.0");
    // This column belongs to the Ibuprofen line; a drug that is not on a line gets a blank cell,
    // not "0.0".
    EXPECT_EQ(cell(0, 4), "");
    EXPECT_EQ(cell(1, 5), "5.0");
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(cell(2, 4), "1.0");
    EXPECT_EQ(cell(2, 5), "1.0");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Bat Dorj");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Saraa Bold");
    // The name is repeated because columns are not merged by patient.
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "Bat Dorj");
    EXPECT_EQ(dialog->grid()->horizontalHeader()->height(), PatientNameHeader::kHeight);
    // The gap between columns is part of the column's width, so both constants have to be added.
    EXPECT_EQ(dialog->grid()->columnWidth(3), OrderPreviewGrid::kCell + OrderPreviewGrid::kGap);
    EXPECT_TRUE(dialog->totalLabel()->text().endsWith(": 6.0"));
    EXPECT_TRUE(dialog->wardField()->dropdownEnabled());
    EXPECT_EQ(dialog->wardField()->shownText(), "Surgery ward");
    EXPECT_TRUE(dialog->orderButton()->isVisible());
}

TEST_F(PharmacyOrderCreateDialogTest, APictureOfTheDialog) {
    PharmacyOrderCreateDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Grabs the panel alone, without the rest of the dialog around it.
    const QPixmap picture = dialog->panel()->grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/pharmacy-order-create-dialog.png"))); }
}

TEST_F(PharmacyOrderCreateDialogTest, OrderAsksForTheSourceAndThenCreatesAndAnswersTrue) {
    PharmacyOrderCreateDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->orderButton(), Qt::LeftButton);
    // Waiting for the popup first shows that the click has been handled, which gives the check for
    // no create request its meaning.
    ASSERT_TRUE(test::waitFor([this] { return !popups_.shown.empty(); }));
    EXPECT_EQ(popups_.shown[0].text, "Please_choose_source_warehouse");
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCreate).empty());

    // The item's value is the location as JSON text; the id inside it, WH1, becomes the order's
    // source.
    dialog->sourceField()->choose(AutocompleteItem{QStringLiteral("Main store"), QStringLiteral(R"({"id":"WH1","name":"Main store"})")});
    QTest::mouseClick(dialog->orderButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([this] { return answered_; }, 10000));
    // Comparing the optional with true also fails when it is empty, so no separate check for a
    // value is needed.
    EXPECT_EQ(answer_, true);
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrDiscarded(sent[0].body);
    EXPECT_EQ(body["sourceLocationId"], "WH1");
    // One patient id for each preview line, in line order and with P1 repeated; removing
    // duplicates would break the match between lines and patients.
    EXPECT_EQ(body["patientIds"], Json::parse(R"(["P1","P2","P1"])"));
    EXPECT_EQ(body["orderCollectionLocation"], "W1");
    // The new collection's detail opens from the reply, to be confirmed, prepared and delivered.
    ASSERT_EQ(tabs_.opened.size(), 1u);
    // The last part of the path is the id from the create reply, oc1.
    EXPECT_EQ(tabs_.opened[0].path, "/pharmacy-order-details/oc1");
}

// A reply that does not read as a collection still made one: the dialog answers true and opens
// no detail it cannot name.
TEST_F(PharmacyOrderCreateDialogTest, AMadeCollectionWithoutAReadableReplyOpensNoDetail) {
    // Takes the place of the reply from SetUp. The body is valid JSON, but a plain string and not
    // an object, so it holds no id to open.
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"("done")"));
    PharmacyOrderCreateDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The source is chosen before the first click, so the order goes straight to the create
    // request.
    dialog->sourceField()->choose(AutocompleteItem{QStringLiteral("Main store"), QStringLiteral(R"({"id":"WH1","name":"Main store"})")});
    QTest::mouseClick(dialog->orderButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([this] { return answered_; }, 10000));
    // The answer follows the successful request, not the readable reply, so the caller still
    // learns that a collection was made.
    EXPECT_EQ(answer_, true);
    EXPECT_TRUE(tabs_.opened.empty());
}

} // namespace
} // namespace his
