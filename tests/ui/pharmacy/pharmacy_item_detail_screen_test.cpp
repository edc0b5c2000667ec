// The drug detail dialog over the stub: the header, the supply rows with their two-decimal
// fields, the labels moving to the new first row, both grids, the chatter and "Save".
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/pharmacy/pharmacy_item_detail_screen.h"

namespace his {
namespace {

using test::StubReply;

// Opens the detail dialog for drug 42 over a stub server and drives it through its widgets. SetUp
// registers the replies and shows the host window; open() then builds the dialog and waits until
// its data is in place. The tests type or click, and compare the fields with the holder's supplies
// or with the requests the stub recorded.
class PharmacyItemDetailScreenTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", "/odoo/jsonrpc", [](const test::RecordedRequest& r) {
            const Json call = parseJsonOrThrow(r.body);
            // Checked before the models, so a read gets the product whatever its model. Its reply
            // is a bare array, while the calls below get an object with records and length.
            if (call["method"] == "read")
                return StubReply::json(R"([{"id":42,"name":"Paracetamol","dose":"500","drug_dose_unit_text":"mg",)"
                                       R"("message_ids":[],"message_follower_ids":[]}])");
            if (call["model"] == "stock.quant")
                return StubReply::json(R"({"records":[{"id":1,"quantity":5,"inventory_quantity":4,"location_id":[8,"WH/Stock"]},)"
                                       R"({"id":2,"quantity":7,"inventory_quantity":7,"location_id":[9,"WH/Pharmacy"]}],"length":2})");
            if (call["model"] == "stock.move.line")
                return StubReply::json(R"({"records":[{"id":3,"reference":"WH/OUT/1","qty_done":2,)"
                                       R"("picking_partner_id":[900,"Bat Dorj"]}],"length":1})");
            return StubReply::json(R"({"records":[],"length":0})");
        });
        // Links the drug's id 42 to the service id S9, which the saved body has to carry.
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(R"({"services":{"42":"S9"}})"));
        // Row "a" has a quantity and no size, row "b" a size and no quantity, so one load covers
        // both a filled and an empty quantity field.
        stub->on("POST", "/main/service-supply/search",
                 StubReply::json(R"({"data":[{"id":"a","quantity":2,"service":{"id":"d1","name":"Gauze"}},)"
                                 R"({"id":"b","size":"1","service":{"id":"d2","name":"Syringe"}}],"totalCount":2,"totalPage":1})"));
        stub->on("POST", "/main/service-supply/update", StubReply::json("{}"));
        showWindow(QSize(1280, 800));
    }

    // Returns once the first load is drawn. The checks inside are EXPECT because gtest's ASSERT
    // needs a function returning void.
    PharmacyItemDetailScreen* open() {
        Drug drug;
        drug.id = "42";
        drug.name = "Paracetamol";
        // The window is the dialog's parent, so Qt deletes the dialog with it unless it has gone
        // earlier.
        dialog_ = new PharmacyItemDetailScreen(window_.get(), drug);
        (void)showModal(dialog_);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog_;
    }
    // Searches the live widget tree at each call, so call it again after rows change. The tests
    // use the list index as the row index, which relies on the rows being children in display
    // order.
    static QList<AppFormField*> fields(PharmacyItemDetailScreen* d, const char* name) {
        return d->supplyRows()->findChildren<AppFormField*>(QString::fromLatin1(name));
    }
    static QString text(AppTable* grid, int row, int section) { return grid->model().index(row, section).data().toString(); }

    // Does not own the dialog; a QPointer turns null by itself when the dialog is deleted.
    QPointer<PharmacyItemDetailScreen> dialog_;
};

TEST_F(PharmacyItemDetailScreenTest, TheDialogShowsTheProductItsStockMovesAndSupplies) {
    PharmacyItemDetailScreen* d = open();
    EXPECT_EQ(d->nameLabel()->text(), "Paracetamol");
    // Only the end is compared, so the label in front may be in any language. Dose "500" and unit
    // "mg" come from separate fields of the reply.
    EXPECT_TRUE(d->doseLabel()->text().endsWith(": 500 mg")) << d->doseLabel()->text().toStdString();
    ASSERT_EQ(d->stockTable()->model().rowCount(), 2);
    EXPECT_EQ(text(d->stockTable(), 0, 0), "WH/Stock");
    ASSERT_EQ(d->moveTable()->model().rowCount(), 1);
    // The partner arrives as the pair [900, "Bat Dorj"]; the cell shows the name, not the id.
    EXPECT_EQ(text(d->moveTable(), 0, 6), "Bat Dorj");
    EXPECT_NE(d->chatter(), nullptr);
    ASSERT_TRUE(d->supplyRows()->isVisibleTo(d));
    const auto quantities = fields(d, "pharmacyItemSupplyQuantity");
    ASSERT_EQ(quantities.size(), 2);
    EXPECT_EQ(quantities[0]->text(), "2");
    // A supply without a quantity shows an empty field, not "0".
    EXPECT_EQ(quantities[1]->text(), "");
}

TEST_F(PharmacyItemDetailScreenTest, AQuantityKeepsTwoDecimalsAndClearingItGivesZero) {
    PharmacyItemDetailScreen* d = open();
    // The second row starts empty, so the typed keys make up the whole text.
    QLineEdit* input = fields(d, "pharmacyItemSupplyQuantity")[1]->editor()->lineEdit();
    // Sent as keys, so the field's input limit applies: "12.34" is accepted and the final 5 is
    // dropped.
    test::typeKeys(input, QStringLiteral("12.345"));
    EXPECT_EQ(input->text(), "12.34");
    // The holder follows the typing; nothing has been saved and the field has not been left.
    EXPECT_EQ(d->holder().supplies()[1].quantity, 12.34);
    input->clear();
    // An emptied field counts as 0 in the holder and does not keep the last number, 12.34.
    EXPECT_EQ(d->holder().supplies()[1].quantity, 0);
    // The field kept its focus through the edits: the row was not built again.
    EXPECT_EQ(fields(d, "pharmacyItemSupplyQuantity")[1]->editor()->lineEdit(), input);
}

TEST_F(PharmacyItemDetailScreenTest, RemovingTheFirstRowMovesTheLabelsToTheNewFirstRow) {
    PharmacyItemDetailScreen* d = open();
    const auto removes = d->supplyRows()->findChildren<QWidget*>(QStringLiteral("pharmacyItemSupplyRemove"));
    ASSERT_EQ(removes.size(), 2);
    QTest::mouseClick(removes[0], Qt::LeftButton);
    // Lets pending events run before the next search, so that widgets deleted later are not found
    // as a second row.
    test::settle();
    ASSERT_EQ(d->holder().supplies().size(), 1u);
    const auto quantities = fields(d, "pharmacyItemSupplyQuantity");
    ASSERT_EQ(quantities.size(), 1);
    const auto labels = quantities[0]->findChildren<FieldLabel*>();
    // Row "b" is now the first row and carries the label exactly once.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->label(), translate("Quantity"));
}

TEST_F(PharmacyItemDetailScreenTest, SavePostsTheRowsUnderTheDrugsService) {
    PharmacyItemDetailScreen* d = open();
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Loading made the first search and saving makes the second. Waiting for two means the reload
    // after the update has begun, so the update is already recorded.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/main/service-supply/search").size() == 2; }));
    const auto sent = stub->requestsTo("POST", "/main/service-supply/update");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    // The id from the id map, not the drug's own "42".
    EXPECT_EQ(body["serviceId"], "S9");
    // Both rows are sent, also the one whose quantity was never filled in.
    EXPECT_EQ(body["supplies"].size(), 2u);
}

} // namespace
} // namespace his
