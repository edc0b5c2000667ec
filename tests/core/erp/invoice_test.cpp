// The invoice and its lines: recorded replies read and written back key for key, the buttons the
// payment form shows, and the values the rule treats in its own way.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/time_zone.h"

using namespace his;

namespace {

// Checks that invoices and their lines come through reading and writing intact, and which payment
// buttons an invoice allows. Two arrays fix the written keys and their order, and two JSON objects
// hold the values that differ from the reply; for the remaining keys the reply itself is what is
// expected. An amount is seen in two ways, as Money through a getter and as the number written
// back, and the float noise test checks both. checkKeys then tries single keys, each in a reply of
// its own.
constexpr const char* kInvoiceKeys[] = {
    "id", "campaign_id", "source_id", "medium_id", "sequence_prefix", "sequence_number", "activity_ids",
    "activity_state", "activity_user_id", "activity_type_id", "activity_summary", "activity_exception_decoration",
    "activity_calendar_event_id", "access_url", "access_token", "access_warning", "name", "ref", "state",
    "move_type", "is_storno", "journal_id", "company_id", "line_ids", "payment_id", "statement_line_id",
    "tax_cash_basis_rec_id", "tax_cash_basis_origin_move_id", "tax_cash_basis_created_move_ids",
    "always_tax_exigible", "auto_post", "auto_post_until", "auto_post_origin_id", "hide_post_button", "to_check",
    "posted_before", "suitable_journal_ids", "highest_name", "made_sequence_hole", "show_name_warning",
    "type_name", "country_code", "attachment_ids", "restrict_mode_hash_table", "secure_sequence_number",
    "inalterable_hash", "invoice_line_ids", "invoice_payment_term_id", "needed_terms_dirty", "partner_id",
    "commercial_partner_id", "partner_shipping_id", "partner_bank_id", "fiscal_position_id", "payment_reference",
    "display_qr_code", "qr_code_method", "invoice_outstanding_credits_debits_widget", "invoice_has_outstanding",
    "invoice_payments_widget", "company_currency_id", "currency_id", "direction_sign", "amount_untaxed",
    "amount_tax", "amount_total", "amount_residual", "amount_untaxed_signed", "amount_tax_signed",
    "amount_total_signed", "amount_total_in_currency_signed", "amount_residual_signed", "tax_totals",
    "payment_state", "reversed_entry_id", "reversal_move_id", "invoice_vendor_bill_id", "invoice_source_email",
    "invoice_partner_display_name", "quick_edit_mode", "quick_edit_total_amount", "narration", "is_move_sent",
    "invoice_user_id", "user_id", "invoice_origin", "invoice_incoterm_id", "invoice_cash_rounding_id",
    "invoice_filter_type_domain", "bank_partner_id", "tax_lock_date_message", "display_inactive_currency_warning",
    "tax_country_id", "tax_country_code", "has_reconciled_entries", "show_reset_to_draft_button",
    "partner_credit_warning", "duplicated_ref_ids", "show_payment_term_details", "show_discount_details",
    "__last_update", "display_name", "create_uid", "create_date", "write_uid", "write_date", "payment_ids",
    "statement_line_ids", "edi_document_ids", "edi_state", "edi_error_count", "edi_blocking_level",
    "edi_error_message", "edi_web_services_to_process", "edi_show_cancel_button", "edi_show_abandon_cancel_button",
    "transaction_ids", "authorized_transaction_ids", "amount_paid", "expense_sheet_id", "purchase_vendor_bill_id",
    "purchase_id", "purchase_order_count", "stock_move_id", "stock_valuation_layer_ids", "pos_order_ids",
    "pos_payment_ids", "team_id", "sale_order_count", "landed_costs_ids", "landed_costs_visible", "ticket_id",
    "timesheet_ids", "timesheet_count", "timesheet_encode_uom_id", "timesheet_total_duration", "writeName",
    "products", "partnerName", "invoice_date",
};

// Where the invoice's map differs from the reply.
constexpr const char* kInvoiceWrittenDifferently = R"({
 "campaign_id": [], "source_id": [], "medium_id": [], "activity_state": null, "activity_user_id": [],
 "activity_type_id": [], "activity_summary": null, "activity_exception_decoration": null,
 "activity_calendar_event_id": [], "access_token": null, "ref": null, "payment_id": [],
 "statement_line_id": [], "tax_cash_basis_rec_id": [], "tax_cash_basis_origin_move_id": [],
 "auto_post_until": null, "auto_post_origin_id": [], "invoice_payment_term_id": null,
 "partner_bank_id": [], "fiscal_position_id": [], "invoice_outstanding_credits_debits_widget": null,
 "amount_residual_signed": 70000.0,
 "tax_totals": {"amount_untaxed": 107142.86, "amount_total": 120000.0,
  "formatted_amount_total": "120,000.00 ₮", "formatted_amount_untaxed": "107,142.86 ₮",
  "groups_by_subtotal": {}, "subtotals": [], "subtotals_order": [], "display_tax_base": true},
 "reversed_entry_id": [], "narration": null, "__last_update": "2024-03-05T02:40:12.000",
 "create_date": "2024-03-05T02:30:01.000", "write_date": "2024-03-05T02:40:12.000",
 "amount_paid": 50000.0, "expense_sheet_id": [],
 "writeName": "Cashier", "products": "X-ray chest, Blood test", "partnerName": "Bat-Erdene Dorj",
 "invoice_date": "2024-03-05T00:00:00.000"
})";

// A null product leaves the key out, which gives a line without a product name. Otherwise the name
// goes into an id and name pair, the shape in which the ERP sends a relation.
AccountMoveLine lineWith(const char* product) {
    Json line = Json::object();
    line["id"] = 1;
    if (product) line["product_id"] = Json::array({3, product});
    return AccountMoveLine::fromJson(line);
}

// The first half checks the values as read, before any lines are attached. The second half
// attaches two lines and compares the whole written map, where the products text depends on them.
TEST(AccountMove, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedInvoice());
    AccountMove invoice = AccountMove::fromJson(reply);
    EXPECT_EQ(invoice.id, 77);
    // The message ids are kept on the invoice but are not among the keys it writes.
    EXPECT_EQ(invoice.messageIds, std::vector<std::int64_t>{990});
    EXPECT_EQ(invoice.name(), "INV/2024/00311");
    EXPECT_EQ(invoice.paymentState(), "partial");
    EXPECT_EQ(invoice.amountTotal(), Money::whole(120000));
    EXPECT_EQ(invoice.amountResidual(), Money::whole(70000));
    EXPECT_EQ(invoice.invoiceLineIds(), (std::vector<std::int64_t>{501, 502}));
    EXPECT_EQ(invoice.partnerId().dump(), R"([57,"Bat-Erdene Dorj"])");
    EXPECT_EQ(invoice.journalId().dump(), R"([1,"Customer Invoices"])");
    EXPECT_EQ(invoice.invoiceOrigin(), "S00041");
    // An ASSERT, because the next check looks inside the widget and needs it to be there.
    ASSERT_TRUE(invoice.invoicePaymentsWidget());
    EXPECT_EQ(invoice.invoicePaymentsWidget()->at("content").size(), 1u);
    EXPECT_TRUE(invoice.lines.empty());
    EXPECT_EQ(invoice.toJson().at("products"), "");

    invoice.lines = {lineWith("X-ray chest"), lineWith("Blood test")};
    const Json written = invoice.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // Compares order and number as well as names, so a key added to the map must also be added to
    // kInvoiceKeys at the same place.
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kInvoiceKeys), std::end(kInvoiceKeys)));
    const Json differently = Json::parse(kInvoiceWrittenDifferently);
    for (const auto& [key, value] : written.items()) {
        // The listed differences win over the reply. A key in neither makes at() throw, so a newly
        // derived key needs an entry in kInvoiceWrittenDifferently.
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        // Compared as text because 70000 and 70000.0 are equal as JSON numbers, and the written
        // form matters here.
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }

    invoice.lines.push_back(lineWith(nullptr));
    // A line without a product still takes its place in the list with an empty name, so the text
    // ends in a separator.
    EXPECT_EQ(invoice.toJson().at("products"), "X-ray chest, Blood test, ");
}

// The ERP computes in binary floating point: every amount of a recorded invoice and its line one
// step of a double off its two decimals, and a unit price of three decimals. The invoice reads,
// its amounts are the two-decimal ones, and it is written back as it came.
TEST(AccountMove, AWholeReplyOfFloatNoiseReads) {
    // Takes the record by value and returns the changed copy. Only top-level values are touched,
    // so the amounts nested in tax_totals stay as recorded.
    const auto noisy = [](Json record) {
        // A decimal number moves one step up and an integer under a key with "amount" in its name
        // one step down, so 120000 becomes 119999.99999999999. A decimal zero is left alone, since
        // the next double above it is a tiny number near 5e-324 and nothing like rounding noise.
        for (auto& [key, value] : record.items())
            if (value.is_number_float() && value.get<double>() != 0)
                value = std::nextafter(value.get<double>(), std::numeric_limits<double>::infinity());
            else if (value.is_number_integer() && key.find("amount") != std::string::npos)
                value = std::nextafter(double(value.get<std::int64_t>()), 0.0);
        return record;
    };
    const Json reply = noisy(Json::parse(test::recordedInvoice()));
    // Makes sure the noise was really applied to the total. If it were not, the checks below would
    // pass without testing anything.
    ASSERT_NE(reply.at("amount_total").dump(), "120000");
    const AccountMove invoice = AccountMove::fromJson(reply);
    // The noisy number must read as exactly 120000, since Money is compared here without a
    // tolerance.
    EXPECT_EQ(invoice.amountTotal(), Money::whole(120000));
    EXPECT_EQ(invoice.amountResidual(), Money::whole(70000));
    const Json written = invoice.toJson();
    // A double is dumped with enough digits to parse back to the same value, so equal texts mean
    // that the writer returned the number as it came and not the rounded amount.
    for (const char* key : {"amount_total", "amount_residual", "amount_untaxed", "amount_tax"})
        EXPECT_EQ(written.at(key).dump(), reply.at(key).dump()) << key;

    Json lineReply = noisy(Json::parse(test::recordedInvoiceLine()));
    // Set after the noise is added, so that the price is the plain 12.345 and the subtotal's error
    // comes from the multiplication alone.
    lineReply["price_unit"] = 12.345;
    lineReply["quantity"] = 3;
    lineReply["price_subtotal"] = 12.345 * 3;  // not 37.035 in binary
    const AccountMoveLine line = AccountMoveLine::fromJson(lineReply);
    // The subtotal may be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(line.priceSubtotal());
    // The binary product of 12.345 and 3 must give the same amount as the plain decimal 37.035.
    EXPECT_EQ(*line.priceSubtotal(), Money::read(Json::parse("37.035")));
    // Written with two decimals, the half is rounded up: 37.035 becomes 37.04.
    EXPECT_EQ(line.priceSubtotal()->decimalText(), "37.04");
    // The rounding stays out of the reply's map: what is written is the double that was received,
    // not 37.04.
    EXPECT_EQ(line.toJson().at("price_subtotal").dump(), lineReply.at("price_subtotal").dump());
}

// In these cases payment is offered for a posted document that is partly paid or not paid, and a
// return for a posted one that is paid. Both are off when the state, the payment state or the type
// is missing. The confirm button is hidden for an entry even if its flags are false, and for other
// types when the post button is hidden or the currency is inactive, with no state needed.
TEST(AccountMove, ThePaymentFormButtons) {
    const struct {
        const char* name;
        // Holds only the keys the buttons depend on, so each case also relies on an invoice being
        // readable without an id or amounts.
        const char* invoice;
        // Three bare booleans at the end of each row, in the order of the three checks in the
        // loop: payment, return, hidden confirm button. Swapping two of them compiles without
        // complaint.
        bool pay, giveBack, hideConfirm;
    } cases[] = {
        {"posted invoice partly paid", R"({"state":"posted","payment_state":"partial","move_type":"out_invoice"})",
         true, false, false},
        {"posted invoice paid", R"({"state":"posted","payment_state":"paid","move_type":"out_invoice"})", false, true,
         false},
        {"posted invoice not paid", R"({"state":"posted","payment_state":"not_paid","move_type":"out_invoice"})", true,
         false, false},
        {"posted vendor bill paid", R"({"state":"posted","payment_state":"paid","move_type":"in_invoice"})", false,
         true, false},
        {"posted credit note not paid", R"({"state":"posted","payment_state":"not_paid","move_type":"out_refund"})",
         true, false, false},
        {"posted receipt not paid", R"({"state":"posted","payment_state":"not_paid","move_type":"in_receipt"})", true,
         false, false},
        {"draft", R"({"state":"draft","payment_state":"not_paid","move_type":"out_invoice"})", false, false, false},
        {"entry whatever its flags",
         R"({"state":"posted","payment_state":"not_paid","move_type":"entry","hide_post_button":false,)"
         R"("display_inactive_currency_warning":false})",
         false, false, true},
        {"no post button flag and no currency warning",
         R"({"state":"posted","payment_state":"paid","move_type":"out_invoice","display_inactive_currency_warning":false})",
         false, true, false},
        {"post button hidden", R"({"move_type":"out_invoice","hide_post_button":true})", false, false, true},
        {"inactive currency", R"({"move_type":"out_invoice","display_inactive_currency_warning":true})", false, false,
         true},
        {"no state", R"({"payment_state":"not_paid","move_type":"out_invoice"})", false, false, false},
        {"no payment state", R"({"state":"posted","move_type":"out_invoice"})", false, false, false},
        {"no type", R"({"state":"posted","payment_state":"paid"})", false, false, false},
        {"texts compared exactly", R"({"state":"Posted","payment_state":"paid","move_type":"out_invoice"})", false,
         false, false},
    };
    for (const auto& c : cases) {
        // The rows share the same three checks, so a failure needs the name to be traced to its
        // row.
        SCOPED_TRACE(c.name);
        const auto invoice = AccountMove::fromJson(Json::parse(c.invoice));
        EXPECT_EQ(invoice.visibleRegisterPaymentBtn(), c.pay);
        EXPECT_EQ(invoice.canReturn(), c.giveBack);
        EXPECT_EQ(invoice.hideConfirmBtn(), c.hideConfirm);
    }
}

// One key tried alone. The same name is used to set the reply and to look up the result, so a key
// that is written under another name cannot be tested this way.
struct KeyCase {
    const char* key;
    const char* value;    // nullptr: absent
    const char* written;  // nullptr: the record does not decode
};

// Each case gets a reply with at most its own key, so the record must decode with the others
// absent, and a failure can be laid to that key. The parameter is spelled as an initializer_list
// because a template cannot deduce a type from a braced list; only R has to be named by the
// caller.
template <class R> void checkKeys(std::initializer_list<KeyCase> cases) {
    // Needed for dates with a zone: 02:00:00Z is expected as 10:00:00 local time.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    for (const auto& c : cases) {
        // The same key appears in several cases, so the value is added to tell them apart. The
        // null check matters, since adding a null char pointer to a std::string is undefined.
        SCOPED_TRACE(std::string(c.key) + " " + (c.value ? c.value : "absent"));
        Json reply = Json::object();
        if (c.value) reply[c.key] = Json::parse(c.value);
        if (!c.written) {
            EXPECT_THROW((void)R::fromJson(reply), ErpDecodeError);
            // No map exists for a reply that does not decode, so the case ends here.
            continue;
        }
        const Json written = R::fromJson(reply).toJson();
        // Tells a missing key from one written as null. Being an ASSERT it leaves checkKeys at
        // once, and the cases after it are not run.
        ASSERT_TRUE(written.contains(c.key));
        EXPECT_EQ(written.at(c.key).dump(), c.written);
    }
}

// Keys of one record follow different rules. A reversed entry of false or true is [], but an
// absent one is null and a bare 12 fails. The total is written as sent, 120 or 120.505, while the
// paid amount becomes a real, so 120 gives 120.0. Line ids must be integers, so the text "7"
// fails. False stays false for the vendor bill, becomes null for the sequence number and fails for
// the payment state and the direction sign.
TEST(AccountMove, ValuesTheRuleTreatsInItsOwnWay) {
    checkKeys<AccountMove>({
        {"reversed_entry_id", "false", "[]"},
        {"reversed_entry_id", "true", "[]"},
        {"reversed_entry_id", nullptr, "null"},
        {"reversed_entry_id", R"([12,"INV/2024/00012"])", R"([12,"INV/2024/00012"])"},
        {"reversed_entry_id", "12", nullptr},
        {"invoice_date", R"("2024-03-05")", R"("2024-03-05T00:00:00.000")"},
        {"invoice_date", R"("2024-03-05T02:00:00Z")", R"("2024-03-05T10:00:00.000")"},
        {"invoice_date", "false", "null"},
        {"amount_total", "120", "120"},
        {"amount_total", "120.5", "120.5"},
        {"amount_total", "120.505", "120.505"},
        {"amount_total", "120.50000000000001", "120.50000000000001"},
        {"amount_paid", "120", "120.0"},
        {"invoice_line_ids", "[7,8]", "[7,8]"},
        {"invoice_line_ids", R"(["7"])", nullptr},
        {"invoice_vendor_bill_id", R"([5,"BILL/2024/00005"])", R"([5,"BILL/2024/00005"])"},
        {"invoice_vendor_bill_id", "false", "false"},
        {"payment_state", "false", nullptr},
        {"sequence_number", "false", "null"},
        {"direction_sign", "false", nullptr},
    });
    // These keys may arrive in a reply without failing the read, but the invoice does not write
    // them back. Its lines differ here, as they do write "date".
    for (const char* gone : {"invoice_date_due", "activity_date_deadline", "my_activity_date_deadline", "date"}) {
        Json reply = Json::object();
        reply[gone] = "2024-03-05";
        EXPECT_FALSE(AccountMove::fromJson(reply).toJson().contains(gone)) << gone;
    }
}

// Checked as an exact sequence, so a key added to the line's map belongs here at the same place.
// There are no joined names at the end as on the invoice.
constexpr const char* kLineKeys[] = {
    "id", "analytic_distribution", "analytic_distribution_search", "analytic_precision", "move_id", "journal_id",
    "company_id", "company_currency_id", "move_name", "parent_state", "date", "ref", "is_storno", "sequence",
    "move_type", "account_id", "name", "debit", "credit", "balance", "cumulated_balance", "currency_rate",
    "amount_currency", "currency_id", "is_same_currency", "partner_id", "reconcile_model_id", "payment_id",
    "statement_line_id", "statement_id", "tax_ids", "group_tax_id", "tax_line_id", "tax_group_id",
    "tax_base_amount", "tax_repartition_line_id", "tax_tag_ids", "tax_audit", "tax_tag_invert", "amount_residual",
    "amount_residual_currency", "reconciled", "full_reconcile_id", "matched_debit_ids", "matched_credit_ids",
    "matching_number", "is_account_reconcile", "account_type", "account_internal_group", "account_root_id",
    "display_type", "product_id", "product_uom_id", "product_uom_category_id", "quantity", "date_maturity",
    "price_unit", "price_subtotal", "price_total", "discount", "compute_all_tax_dirty", "epd_dirty",
    "analytic_line_ids", "discount_date", "discount_amount_currency", "discount_balance", "discount_percentage",
    "blocked", "is_refund", "__last_update", "display_name", "create_uid", "create_date", "write_uid",
    "write_date", "vehicle_id", "need_vehicle", "expense_id", "purchase_line_id", "purchase_order_id",
    "stock_valuation_layer_ids", "is_downpayment", "sale_line_ids", "is_landed_costs_line",
};

// Where the line's map differs from the reply: every false is empty, relations [] then.
constexpr const char* kLineWrittenDifferently = R"({
 "id": "501", "analytic_distribution": null, "analytic_distribution_search": null, "ref": null,
 "is_storno": null, "date": "2024-03-05T00:00:00.000", "reconcile_model_id": [], "payment_id": [],
 "statement_line_id": [], "statement_id": [], "group_tax_id": [], "tax_line_id": [], "tax_group_id": [],
 "tax_repartition_line_id": [], "reconciled": null, "full_reconcile_id": [], "matching_number": null,
 "is_account_reconcile": null, "date_maturity": null, "compute_all_tax_dirty": null, "epd_dirty": null,
 "discount_date": null, "blocked": null, "is_refund": null, "__last_update": "2024-03-05T02:40:12.000",
 "create_date": "2024-03-05T02:30:01.000", "write_date": "2024-03-05T02:40:12.000", "vehicle_id": [],
 "need_vehicle": null, "expense_id": [], "purchase_line_id": [], "purchase_order_id": [],
 "is_downpayment": null, "is_landed_costs_line": null
})";

// Works like the invoice's test of the same name, but needs nothing attached first, because the
// line writes no value taken from other records.
TEST(AccountMoveLine, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedInvoiceLine());
    const auto line = AccountMoveLine::fromJson(reply);
    // The line keeps its id as a text, where the invoice keeps an integer. The written map
    // therefore has "501" in quotes.
    EXPECT_EQ(line.id, "501");
    // The line's own dateCreated is not filled from the reply; the ERP's date is written
    // separately under create_date.
    EXPECT_FALSE(line.dateCreated);
    EXPECT_EQ(line.productId().dump(), R"([31,"X-ray chest"])");
    const Json written = line.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // A vector comparison, so both the keys and their order have to match.
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kLineKeys), std::end(kLineKeys)));
    const Json differently = Json::parse(kLineWrittenDifferently);
    for (const auto& [key, value] : written.items()) {
        // As with the invoice, a key found neither here nor in the reply throws, so each change
        // from the reply has to be listed in kLineWrittenDifferently.
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
}

// A line can be read from very little. Absent relations such as tax_ids and move_id are written as
// [], while an absent name or quantity is written as null.
TEST(AccountMoveLine, ALineOfOnlyItsIdAndProduct) {
    const auto line = AccountMoveLine::fromJson(Json::parse(R"({"id":7,"product_id":[3,"X-ray chest"]})"));
    // The integer 7 is turned into text on reading, not only when it is written.
    EXPECT_EQ(line.id, "7");
    const Json written = line.toJson();
    EXPECT_EQ(written.at("product_id").dump(), R"([3,"X-ray chest"])");
    EXPECT_EQ(written.at("tax_ids").dump(), "[]");
    EXPECT_EQ(written.at("move_id").dump(), "[]");
    EXPECT_TRUE(written.at("name").is_null());
    EXPECT_TRUE(written.at("quantity").is_null());
}

// An absent id becomes the text "null", not a JSON null. A quantity of 2 stays an integer, but the
// residual amount must arrive as a decimal number: 0.0 is kept and 0 fails. A false flag is
// written as null and a true one as true. The tax ids accept false as an empty list, whereas the
// sale line ids refuse a pair with a text in it, and a name refuses true.
TEST(AccountMoveLine, ValuesTheRuleTreatsInItsOwnWay) {
    checkKeys<AccountMoveLine>({
        {"id", nullptr, R"("null")"},
        {"reconciled", "false", "null"},
        {"reconciled", "true", "true"},
        {"quantity", "2", "2"},
        {"price_unit", "15000.0", "15000.0"},
        {"amount_residual", "0", nullptr},
        {"amount_residual", "0.0", "0.0"},
        {"date_maturity", "false", "null"},
        {"date", R"("2024-03-05")", R"("2024-03-05T00:00:00.000")"},
        {"tax_ids", "false", "[]"},
        {"analytic_distribution", R"({"3":100.0})", R"({"3":100.0})"},
        {"analytic_distribution_search", "true", "true"},
        {"sale_line_ids", R"([312,"x"])", nullptr},
        {"name", "true", nullptr},
    });
}

} // namespace
