#pragma once

// Records as the ERP's "read" gives them through the relay, for the record tests and benchmarks.

namespace his::test {

// A confirmed sale order of one visit, every field the ERP sends, its validity date and customer
// reference set.
inline const char* recordedSaleOrder() {
    return R"json({
 "id": 41,
 "campaign_id": false, "source_id": false, "medium_id": false,
 "activity_ids": [], "activity_state": false, "activity_user_id": false, "activity_type_id": false,
 "activity_type_icon": false, "activity_date_deadline": false, "my_activity_date_deadline": false,
 "activity_summary": false, "activity_exception_decoration": false, "activity_exception_icon": false,
 "activity_calendar_event_id": false,
 "message_is_follower": true, "message_follower_ids": [301, 302], "message_partner_ids": [3, 57],
 "message_ids": [905, 901], "has_message": true, "message_needaction": false,
 "message_needaction_counter": 0, "message_has_error": false, "message_has_error_counter": 0,
 "message_attachment_count": 1, "message_main_attachment_id": [88, "S00041.pdf"],
 "website_message_ids": [], "message_has_sms_error": false,
 "access_url": "/my/orders/41", "access_token": false, "access_warning": "",
 "name": "S00041", "company_id": [1, "Qorvane Clinic"], "partner_id": [57, "Bat-Erdene Dorj"],
 "state": "sale", "client_order_ref": "VISIT-2024-0311", "create_date": "2024-03-05 02:20:30",
 "commitment_date": false, "date_order": "2024-03-05 02:20:30", "origin": "VISIT-2024-0311",
 "reference": false, "require_signature": false, "require_payment": false, "signature": false,
 "signed_by": false, "signed_on": false, "validity_date": "2024-04-04", "note": "<p>Terms</p>",
 "partner_invoice_id": [57, "Bat-Erdene Dorj"], "partner_shipping_id": [57, "Bat-Erdene Dorj"],
 "fiscal_position_id": false, "payment_term_id": false, "pricelist_id": [1, "Public Pricelist (MNT)"],
 "currency_id": [119, "MNT"], "currency_rate": 1, "user_id": [2, "Reception Desk"],
 "team_id": [1, "Sales"], "order_line": [312, 313], "amount_untaxed": 107142.86,
 "amount_tax": 12857.14, "amount_total": 120000, "invoice_count": 1, "invoice_ids": [77],
 "invoice_status": "invoiced", "transaction_ids": [], "authorized_transaction_ids": [],
 "analytic_account_id": false, "tag_ids": [], "amount_undiscounted": 120000,
 "country_code": "MN", "expected_date": "2024-03-05 02:20:30", "is_expired": false,
 "partner_credit_warning": "", "tax_country_id": [146, "Mongolia"],
 "tax_totals": {"amount_untaxed": 107142.86, "amount_total": 120000,
  "formatted_amount_total": "120,000.00 ₮", "formatted_amount_untaxed": "107,142.86 ₮",
  "groups_by_subtotal": {"Untaxed Amount": [{"tax_group_name": "VAT 12%", "tax_group_amount": 12857.14}]},
  "subtotals": [{"name": "Untaxed Amount", "amount": 107142.86}], "subtotals_order": ["Untaxed Amount"],
  "display_tax_base": false},
 "terms_type": "plain", "type_name": "Sales Order", "show_update_fpos": false,
 "show_update_pricelist": false, "__last_update": "2024-03-05 02:25:11",
 "display_name": "S00041", "create_uid": [2, "Reception Desk"], "write_uid": [2, "Reception Desk"],
 "write_date": "2024-03-05 02:25:11", "opportunity_id": false, "sale_order_template_id": false,
 "sale_order_option_ids": [], "purchase_order_count": 0, "incoterm": false, "incoterm_location": false,
 "picking_policy": "direct", "warehouse_id": [1, "WH"], "picking_ids": [], "delivery_count": 0,
 "delivery_status": false, "procurement_group_id": false, "effective_date": false,
 "json_popover": "{\"popoverTemplate\": \"sale_stock.DelayAlertWidget\", \"late_elements\": []}",
 "show_json_popover": false, "pos_order_line_ids": [], "pos_order_count": 0, "amount_unpaid": 0.0,
 "expense_ids": [], "expense_count": 0, "mrp_production_count": 0, "mrp_production_ids": [],
 "tasks_ids": [], "tasks_count": 0, "visible_project": false, "project_id": false, "project_ids": [],
 "project_count": 0, "milestone_count": 0, "is_product_milestone": false, "timesheet_ids": [],
 "timesheet_count": 0.0, "timesheet_encode_uom_id": [4, "Hours"], "timesheet_total_duration": 0
})json";
}

} // namespace his::test
