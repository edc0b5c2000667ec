/*
 * Hands out fixed JSON texts, one function for each kind of ERP record. Each function returns a
 * pointer to a string literal, so the caller never frees it, gets the same text on every call, and
 * has to parse it before reading a field. In these texts a set to-one link is an [id, label] pair,
 * a to-many link is a list of bare ids, and an unset value is written as false rather than null.
 * Ids count per model: 77 is an invoice, a lot and a product in different records. Several records
 * point at one another by id, so an id changed in one text may have to change in others.
 */
#pragma once

// Records as the ERP's "read" gives them through the relay, for the record tests and benchmarks.

namespace his::test {

// A confirmed sale order of one visit, every field the ERP sends, its validity date and customer
// reference set.
inline const char* recordedSaleOrder() {
    // The delimiter json is needed because the text holds a closing bracket followed by a quote,
    // in the pricelist label, which would end a plain raw string early. The amounts agree:
    // 107142.86 untaxed + 12857.14 tax = 120000, and tax_totals repeats them as numbers and as
    // formatted text, so change them together. Whole amounts such as 120000 stand without decimals
    // beside 107142.86, so a reader has to take both number forms. The value of json_popover is
    // itself JSON inside a string; the raw literal passes its backslashes on, and a second parse
    // is needed to look inside.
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

// A posted customer invoice of that order, partly paid, every field the ERP sends.
inline const char* recordedInvoice() {
    // The partial payment adds up across four places: amount_total 120000 - amount_residual 70000
    // = 50000, which is amount_paid and also the amount of the one payment in
    // invoice_payments_widget. That payment has account_payment_id 42, the id listed in
    // payment_ids. The widget is an object here, while invoice_outstanding_credits_debits_widget
    // is false, so a reader must check the shape before it goes into such a field. Entry 503 is in
    // line_ids but not in invoice_line_ids, so the two lists are not interchangeable. The link
    // back to the order is its name in invoice_origin, S00041, not an id pair.
    return R"json({
 "id": 77,
 "campaign_id": false, "source_id": false, "medium_id": false,
 "sequence_prefix": "INV/2024/", "sequence_number": 311,
 "activity_ids": [], "activity_state": false, "activity_user_id": false, "activity_type_id": false,
 "activity_date_deadline": false, "my_activity_date_deadline": false,
 "activity_summary": false, "activity_exception_decoration": false, "activity_calendar_event_id": false,
 "message_is_follower": true, "message_follower_ids": [401], "message_partner_ids": [57],
 "message_ids": [990], "has_message": true, "message_needaction": false,
 "message_needaction_counter": 0, "message_has_error": false, "message_has_error_counter": 0,
 "message_attachment_count": 0, "message_main_attachment_id": false, "website_message_ids": [],
 "message_has_sms_error": false,
 "access_url": "/my/invoices/77", "access_token": false, "access_warning": "",
 "name": "INV/2024/00311", "ref": false, "date": "2024-03-05", "state": "posted",
 "move_type": "out_invoice", "is_storno": false, "journal_id": [1, "Customer Invoices"],
 "company_id": [1, "Qorvane Clinic"], "line_ids": [501, 502, 503], "payment_id": false,
 "statement_line_id": false, "tax_cash_basis_rec_id": false, "tax_cash_basis_origin_move_id": false,
 "tax_cash_basis_created_move_ids": [], "always_tax_exigible": false, "auto_post": "no",
 "auto_post_until": false, "auto_post_origin_id": false, "hide_post_button": true, "to_check": false,
 "posted_before": true, "suitable_journal_ids": [1], "highest_name": "INV/2024/00311",
 "made_sequence_hole": false, "show_name_warning": false, "type_name": "Invoice", "country_code": "MN",
 "attachment_ids": [], "restrict_mode_hash_table": false, "secure_sequence_number": 0,
 "inalterable_hash": false, "invoice_line_ids": [501, 502], "invoice_date": "2024-03-05",
 "invoice_date_due": "2024-03-05", "invoice_payment_term_id": false, "needed_terms_dirty": false,
 "partner_id": [57, "Bat-Erdene Dorj"], "commercial_partner_id": [57, "Bat-Erdene Dorj"],
 "partner_shipping_id": [57, "Bat-Erdene Dorj"], "partner_bank_id": false, "fiscal_position_id": false,
 "payment_reference": "INV/2024/00311", "display_qr_code": false, "qr_code_method": false,
 "invoice_outstanding_credits_debits_widget": false, "invoice_has_outstanding": false,
 "invoice_payments_widget": {"title": "Less Payment", "outstanding": false, "content": [
  {"name": "PBNK1/2024/00042", "journal_name": "Cash", "amount": 50000.0, "currency_id": 119,
   "date": "2024-03-05", "partner_id": 57, "payment_method_name": "Manual", "move_id": 81,
   "ref": "INV/2024/00311", "account_payment_id": 42}]},
 "company_currency_id": [119, "MNT"], "currency_id": [119, "MNT"], "direction_sign": 1,
 "amount_untaxed": 107142.86, "amount_tax": 12857.14, "amount_total": 120000, "amount_residual": 70000,
 "amount_untaxed_signed": 107142.86, "amount_tax_signed": 12857.14, "amount_total_signed": 120000,
 "amount_total_in_currency_signed": 120000, "amount_residual_signed": 70000,
 "tax_totals": {"amount_untaxed": 107142.86, "amount_total": 120000,
  "formatted_amount_total": "120,000.00 ₮", "formatted_amount_untaxed": "107,142.86 ₮",
  "groups_by_subtotal": {"Untaxed Amount": []}, "subtotals": [], "subtotals_order": [],
  "display_tax_base": true},
 "payment_state": "partial", "reversed_entry_id": false, "reversal_move_id": [],
 "invoice_vendor_bill_id": false, "invoice_source_email": false,
 "invoice_partner_display_name": "Bat-Erdene Dorj", "quick_edit_mode": false,
 "quick_edit_total_amount": 0, "narration": false, "is_move_sent": false,
 "invoice_user_id": [2, "Reception Desk"], "user_id": [2, "Reception Desk"], "invoice_origin": "S00041",
 "invoice_incoterm_id": false, "invoice_cash_rounding_id": false,
 "invoice_filter_type_domain": "sale", "bank_partner_id": [1, "Qorvane Clinic"],
 "tax_lock_date_message": false, "display_inactive_currency_warning": false,
 "tax_country_id": [146, "Mongolia"], "tax_country_code": "MN", "has_reconciled_entries": true,
 "show_reset_to_draft_button": true, "partner_credit_warning": "", "duplicated_ref_ids": [],
 "show_payment_term_details": false, "show_discount_details": false,
 "__last_update": "2024-03-05 02:40:12", "display_name": "INV/2024/00311",
 "create_uid": [2, "Reception Desk"], "create_date": "2024-03-05 02:30:01",
 "write_uid": [6, "Cashier"], "write_date": "2024-03-05 02:40:12", "payment_ids": [42],
 "statement_line_ids": [], "edi_document_ids": [], "edi_state": false, "edi_error_count": 0,
 "edi_blocking_level": false, "edi_error_message": false, "edi_web_services_to_process": "",
 "edi_show_cancel_button": false, "edi_show_abandon_cancel_button": false, "transaction_ids": [],
 "authorized_transaction_ids": [], "amount_paid": 50000, "expense_sheet_id": false,
 "purchase_vendor_bill_id": false, "purchase_id": false, "purchase_order_count": 0,
 "stock_move_id": false, "stock_valuation_layer_ids": [], "pos_order_ids": [], "pos_payment_ids": [],
 "team_id": [1, "Sales"], "sale_order_count": 1, "landed_costs_ids": [], "landed_costs_visible": false,
 "ticket_id": false, "timesheet_ids": [], "timesheet_count": 0, "timesheet_encode_uom_id": [4, "Hours"],
 "timesheet_total_duration": 0
})json";
}

// A product line of that invoice, every field the ERP sends.
inline const char* recordedInvoiceLine() {
    // The unit price includes the tax: 2 * 30000 = 60000 is price_total, and 60000 / 1.12 =
    // 53571.43 is price_subtotal, with the 12% that the order's tax group names. The balance is
    // debit minus credit, 0 - 53571.43, hence the negative sign, and amount_currency repeats it
    // because the currency is the company's own at rate 1. This line is half of the invoice's
    // untaxed amount, since 2 * 53571.43 = 107142.86. move_id 77 leads to recordedInvoice(), and
    // sale_line_ids holds 312, one of the lines listed in recordedSaleOrder(). A new quantity or
    // price has to be carried through all these fields.
    return R"json({
 "id": 501, "analytic_distribution": false, "analytic_distribution_search": false,
 "analytic_precision": 2, "move_id": [77, "INV/2024/00311"], "journal_id": [1, "Customer Invoices"],
 "company_id": [1, "Qorvane Clinic"], "company_currency_id": [119, "MNT"], "move_name": "INV/2024/00311",
 "parent_state": "posted", "date": "2024-03-05", "ref": false, "is_storno": false, "sequence": 10,
 "move_type": "out_invoice", "account_id": [21, "400000 Product Sales"], "name": "X-ray chest",
 "debit": 0.0, "credit": 53571.43, "balance": -53571.43, "cumulated_balance": -53571.43,
 "currency_rate": 1.0, "amount_currency": -53571.43, "currency_id": [119, "MNT"], "is_same_currency": true,
 "partner_id": [57, "Bat-Erdene Dorj"], "reconcile_model_id": false, "payment_id": false,
 "statement_line_id": false, "statement_id": false, "tax_ids": [2], "group_tax_id": false,
 "tax_line_id": false, "tax_group_id": false, "tax_base_amount": 0.0, "tax_repartition_line_id": false,
 "tax_tag_ids": [], "tax_audit": "", "tax_tag_invert": true, "amount_residual": 0.0,
 "amount_residual_currency": 0.0, "reconciled": false, "full_reconcile_id": false,
 "matched_debit_ids": [], "matched_credit_ids": [], "matching_number": false,
 "is_account_reconcile": false, "account_type": "income", "account_internal_group": "income",
 "account_root_id": [52048, "40"], "display_type": "product", "product_id": [31, "X-ray chest"],
 "product_uom_id": [1, "Units"], "product_uom_category_id": [1, "Unit"], "quantity": 2,
 "date_maturity": false, "price_unit": 30000.0, "price_subtotal": 53571.43, "price_total": 60000.0,
 "discount": 0.0, "compute_all_tax_dirty": false, "epd_dirty": false, "analytic_line_ids": [],
 "discount_date": false, "discount_amount_currency": 0.0, "discount_balance": 0.0,
 "discount_percentage": 0.0, "blocked": false, "is_refund": false,
 "__last_update": "2024-03-05 02:40:12", "display_name": "INV/2024/00311 X-ray chest",
 "create_uid": [2, "Reception Desk"], "create_date": "2024-03-05 02:30:01",
 "write_uid": [6, "Cashier"], "write_date": "2024-03-05 02:40:12", "vehicle_id": false,
 "need_vehicle": false, "expense_id": false, "purchase_line_id": false, "purchase_order_id": false,
 "stock_valuation_layer_ids": [], "is_downpayment": false, "sale_line_ids": [312],
 "is_landed_costs_line": false
})json";
}

// A drug of the pharmacy as a product, every field the ERP sends.
inline const char* recordedProductTemplate() {
    // The text holds characters outside ASCII, among them the Cyrillic name, the currency sign and
    // the degree sign, so it must reach the JSON parser as UTF-8; nlohmann rejects other byte
    // sequences. The same price comes as 350.0 in list_price and as 350 in lst_price, and
    // tax_string shows it with 12% added: 350 * 1.12 = 392. Some numbers are strings, such as dose
    // "500" and priority "0", while package_size is the number 10. The template has id 31 and its
    // variant id 44, so the two must not be mixed up when product_variant_id is read.
    return R"json({
 "id": 31, "__last_update": "2024-03-01 09:00:00", "product_variant_count": 1, "service_type": "manual",
 "visible_expense_policy": false, "is_kits": false, "is_product_variant": false, "attribute_line_ids": [],
 "type": "product", "company_id": false, "pricelist_item_count": 0, "tracking": "lot",
 "show_on_hand_qty_status_button": true, "show_forecasted_qty_status_button": true, "qty_available": 240.0,
 "uom_name": "Units", "virtual_available": 228.0, "nbr_moves_in": 3, "nbr_moves_out": 12,
 "reordering_min_qty": 20.0, "reordering_max_qty": 400.0, "nbr_reordering_rules": 1, "bom_count": 0,
 "used_in_bom_count": 0, "mrp_product_qty": 0.0, "purchased_product_qty": 300.0, "sales_count": 60.0,
 "image_1920": false, "image_display": false, "priority": "0", "name": "Paracetamol 500 mg",
 "product_tmpl_id": [31, "Paracetamol 500 mg"], "sale_ok": true, "purchase_ok": true, "active": true,
 "detailed_type": "product", "e_service_type": false, "service_code": false, "e_general_type": false,
 "invoice_policy": "order", "expense_policy": "no", "product_tooltip": "Storable products are tracked.",
 "list_price": 350.0, "lst_price": 350, "tax_string": "(= 392 ₮ incl. taxes)", "taxes_id": [2],
 "standard_price": 210.0, "cost_method": "fifo", "valuation": "real_time", "default_code": "PCM500",
 "barcode": false, "categ_id": [4, "Drugs / Analgesics"], "product_tag_ids": [], "additional_product_tag_ids": [],
 "currency_id": [119, "MNT"], "cost_currency_id": [119, "MNT"], "product_variant_id": [44, "Paracetamol 500 mg"],
 "description": false, "e_parent_service_id": false, "optional_product_ids": [], "available_in_pos": false,
 "to_weight": false, "pos_categ_id": false, "description_sale": false, "seller_ids": [7],
 "variant_seller_ids": [7], "service_to_purchase": false, "supplier_taxes_id": [], "purchase_method": "receive",
 "description_purchase": false, "has_available_route_ids": true, "route_ids": [], "route_from_categ_ids": [],
 "weight": 0.0, "weight_uom_name": "kg", "volume": 0.0, "volume_uom_name": "m³", "produce_delay": 0.0,
 "days_to_prepare_mo": 0.0, "sale_delay": 0.0, "property_stock_production": [15, "Virtual Locations/Production"],
 "property_stock_inventory": [14, "Virtual Locations/Inventory adjustment"], "description_pickingin": false,
 "description_pickingout": false, "description_picking": false,
 "property_account_income_id": [21, "400000 Product Sales"], "property_account_expense_id": false,
 "property_account_creditor_price_difference": false, "tblt_id": "T-0042", "registration_number": "MN-2211",
 "name_en": "Paracetamol", "name_mn": "Парацетамол", "drug_thumbnail": false, "drug_sell_condition": "OTC",
 "drug_otc_category": false, "is_emergency_drug": false, "atc_code": "N02BE01", "drug_active_components": [5],
 "drug_other_components": [], "country_id": [146, "Mongolia"], "manufacture_id": [9, "Monos"],
 "drug_type_id": [2, "Tablet"], "package_type_text": "Blister", "package_size": 10, "dose": "500",
 "drug_dose_unit_text": "mg", "drug_storage_condition": "Below 25 °C", "incompatible_active_components": [],
 "display_name": "[PCM500] Paracetamol 500 mg",
 "message_is_follower": false, "message_follower_ids": [12], "message_partner_ids": [3], "message_ids": [701],
 "has_message": true, "message_needaction": false, "message_needaction_counter": 0, "message_has_error": false,
 "message_has_error_counter": 0, "message_attachment_count": 0, "message_main_attachment_id": false,
 "website_message_ids": [], "message_has_sms_error": false
})json";
}

// The cash journal of the payment desk, every field the ERP sends.
inline const char* recordedJournal() {
    // Three fields carry JSON inside a string: kanban_dashboard and data_activity_data hold an
    // object, kanban_dashboard_graph holds an array. The backslashes before the inner quotes
    // belong to the JSON and must stay, or the outer text no longer parses.
    // selected_payment_method_codes is one string with a comma at both ends, so splitting
    // ",manual," at the commas gives an empty part, manual, and another empty part. The name
    // "Cash" and the display_name "Cash (MNT)" differ, which shows which of the two a caller has
    // read. Id 7 is the journal that recordedJournalGroup() groups by, so keep both the same.
    return R"json({
 "id": 7, "activity_ids": [], "activity_state": false, "activity_user_id": false, "activity_type_id": false,
 "activity_type_icon": false, "activity_date_deadline": false, "my_activity_date_deadline": false,
 "activity_summary": false, "activity_exception_decoration": false, "activity_exception_icon": false,
 "activity_calendar_event_id": false, "name": "Cash", "code": "CSH1", "active": true, "type": "cash",
 "account_control_ids": [], "default_account_type": "asset_cash", "default_account_id": [45, "101501 Cash"],
 "suspense_account_id": [46, "101402 Bank Suspense Account"], "restrict_mode_hash_table": false, "sequence": 7,
 "invoice_reference_type": "invoice", "invoice_reference_model": "odoo", "currency_id": false,
 "company_id": [1, "Qorvane Clinic"], "country_code": "MN", "refund_sequence": false, "payment_sequence": true,
 "sequence_override_regex": false, "inbound_payment_method_line_ids": [1], "outbound_payment_method_line_ids": [2],
 "profit_account_id": [60, "642000 Gain"], "loss_account_id": [61, "641000 Loss"],
 "company_partner_id": [1, "Qorvane Clinic"], "bank_account_id": false, "bank_statements_source": "undefined",
 "bank_acc_number": false, "bank_id": false, "sale_activity_type_id": false, "sale_activity_user_id": false,
 "sale_activity_note": false, "alias_id": false, "alias_domain": false, "alias_name": false,
 "journal_group_ids": [], "secure_sequence_id": false, "available_payment_method_ids": [1, 2],
 "selected_payment_method_codes": ",manual,", "__last_update": "2024-01-10 04:00:00", "display_name": "Cash (MNT)",
 "create_uid": [1, "OdooBot"], "create_date": "2024-01-10 04:00:00", "write_uid": [1, "OdooBot"],
 "write_date": "2024-01-10 04:00:00", "kanban_dashboard": "{\"number_to_check\": 0}",
 "kanban_dashboard_graph": "[{\"values\": []}]", "data_activity_data": "{\"activities\": []}",
 "show_on_dashboard": true, "color": 0, "current_statement_balance": 150000.0, "has_statement_lines": false,
 "entries_count": 12, "has_sequence_holes": false, "edi_format_ids": [], "compatible_edi_ids": [],
 "pos_payment_method_ids": []
})json";
}

// A ward's order to the pharmacy, done, with a receipt text and a key the table does not name.
inline const char* recordedStockPicking() {
    return R"json({
 "id": 3105, "name": "WH/INT/00311", "origin": "VISIT-2024-0311", "note": "<p>Ward 3, bed 12</p>",
 "backorder_id": false, "backorder_ids": [], "move_type": "direct", "state": "done", "priority": "0",
 "scheduled_date": "2024-05-01 10:00:00", "date_deadline": "2024-05-02 08:00:00", "has_deadline_issue": false,
 "date": "2024-05-01 09:40:12", "date_done": "2024-05-01 11:02:00", "delay_alert_date": false,
 "location_id": [8, "WH/Pharmacy"], "location_dest_id": [21, "WH/Ward 3"], "move_ids": [12, 13],
 "move_ids_without_package": [12, 13], "has_scrap_move": false, "picking_type_id": [5, "WH: Internal"],
 "picking_type_code": "internal", "picking_type_entire_packs": false, "use_create_lots": false,
 "use_existing_lots": true, "hide_picking_type": false, "partner_id": false, "company_id": [1, "Qorvane Clinic"],
 "user_id": [6, "Nurse Saran"], "move_line_ids": [41, 42], "move_line_ids_without_package": [41, 42],
 "move_line_nosuggest_ids": [], "move_line_exist": true, "has_packages": false,
 "show_check_availability": false, "show_mark_as_todo": false, "show_validate": false,
 "show_allocation": false, "owner_id": false, "printed": true, "signature": "iVBORw0KGgo=", "is_signed": true,
 "is_locked": true, "product_id": [31, "Paracetamol 500 mg"], "immediate_transfer": false,
 "package_level_ids": [], "package_level_ids_details": [], "products_availability": "Available",
 "products_availability_state": "available", "show_set_qty_button": false, "show_clear_qty_button": false,
 "__last_update": "2024-05-01 11:02:00", "display_name": "WH/INT/00311", "create_uid": [6, "Nurse Saran"],
 "create_date": "2024-05-01 09:40:12", "write_uid": [2, "Pharmacist Oyun"], "write_date": "2024-05-01 11:02:00",
 "has_kits": false, "payment_type": "insurance", "supplier_receipt_number": "R-2024-77",
 "supplier_receipt_date": "2024-04-30", "received_by": "Saran", "qor_visit_id": 311
})json";
}

// One outgoing movement of a lot, expiry set, with "result_package_id" that the record does not keep.
inline const char* recordedStockMoveLine() {
    // The line belongs to recordedStockPicking(): picking_id is 3105, and move_id 12 is one of
    // that order's moves. The lot is readable only through the lot_id pair, whose label is
    // LOT-2406, because lot_name is false; code that shows lot_name alone has nothing to print.
    // expiration_date comes with a time of midnight, so it has the form of a full time although
    // only the day matters to a reader of dates. is_expired is fixed text and is not worked out
    // from the current day, so a test that moves the expiry has to set it as well. Quantities come
    // both as 0 and as 0.0.
    return R"json({
 "id": 41, "picking_id": [3105, "WH/INT/00311"], "move_id": [12, "Paracetamol 500 mg"],
 "company_id": [1, "Qorvane Clinic"], "product_id": [31, "Paracetamol 500 mg"], "product_uom_id": [1, "Units"],
 "product_uom_category_id": [1, "Unit"], "product_category_name": "Drugs", "reserved_qty": 0,
 "reserved_uom_qty": 0.0, "qty_done": 20.0, "package_id": false, "package_level_id": false,
 "lot_id": [77, "LOT-2406"], "lot_name": false, "result_package_id": false, "date": "2024-05-01 11:02:00",
 "owner_id": false, "location_id": [8, "WH/Pharmacy"], "location_dest_id": [21, "WH/Ward 3"],
 "location_usage": "internal", "location_dest_usage": "internal", "lots_visible": true,
 "picking_partner_id": false, "picking_code": "outgoing", "picking_type_id": [5, "WH: Internal"],
 "picking_type_use_create_lots": false, "picking_type_use_existing_lots": true,
 "picking_type_entire_packs": false, "state": "done", "is_initial_demand_editable": false,
 "is_inventory": false, "is_locked": true, "consume_line_ids": [], "produce_line_ids": [],
 "reference": "WH/INT/00311", "tracking": "lot", "origin": "VISIT-2024-0311", "description_picking": false,
 "__last_update": "2024-05-01 11:02:00", "display_name": "Paracetamol 500 mg", "create_uid": [2, "Pharmacist Oyun"],
 "create_date": "2024-05-01 10:59:30", "write_uid": [2, "Pharmacist Oyun"], "write_date": "2024-05-01 11:02:00",
 "workorder_id": false, "production_id": false, "description_bom_line": false,
 "expiration_date": "2026-06-30 00:00:00", "is_expired": false, "use_expiration_date": true, "total_price": 2400
})json";
}

// The stock of one lot as the item detail's field list gives it ("last_count_date" among them).
inline const char* recordedStockQuant() {
    // The count and its difference belong together: 175.5 counted - 180 in stock = -4.5 in
    // inventory_diff_quantity, where the minus sign means fewer were found than recorded. Likewise
    // 180 - 0 reserved = 180 available. The half unit matters, because a reader that takes
    // quantities as integers would lose it, while the neighbouring 180 has no decimals at all.
    // This record is narrower than most others here: it has no display_name and no create or write
    // fields, so a reader must cope with their absence. Location 8 and lot 77 are the ones that
    // recordedStockMoveLine() moves from.
    return R"json({
 "id": 902, "location_id": [8, "WH/Pharmacy"], "warehouse_id": [1, "WH"], "cyclic_inventory_frequency": 0,
 "lot_id": [77, "LOT-2406"], "package_id": false, "owner_id": [57, "Bat-Erdene Dorj"], "quantity": 180,
 "reserved_quantity": 0, "available_quantity": 180, "in_date": "2024-04-30 03:15:00", "on_hand": true,
 "inventory_quantity": 175.5, "inventory_quantity_auto_apply": 180, "inventory_diff_quantity": -4.5,
 "inventory_date": "2024-12-31", "last_count_date": "2024-04-01"
})json";
}

// A reordering rule below its minimum, its lead date set.
inline const char* recordedStockWarehouseOrderPoint() {
    // The order quantity follows from the other fields: 40 in stock is below the minimum of 100,
    // so the rule fills up to the maximum, 500 - 40 = 460. qty_multiple is 1, so nothing is
    // rounded up; with a multiple of 50 the figure 460 would no longer fit. Three fields about
    // visibility days come in three shapes: visibility_days is the string "3.0",
    // manufacturing_visibility_days is the number 0, and purchase_visibility_days is false. A
    // reader that expects a number in each of them fails on two. lead_days_date is a bare date
    // without a time.
    return R"json({
 "id": 17, "name": "OP/00017", "trigger": "manual", "active": true, "snoozed_until": false,
 "warehouse_id": [1, "WH"], "location_id": [8, "WH/Pharmacy"], "product_tmpl_id": [31, "Paracetamol 500 mg"],
 "product_id": [31, "Paracetamol 500 mg"], "product_category_id": [4, "Drugs"], "product_uom": [1, "Units"],
 "product_uom_name": "Units", "product_min_qty": 100, "product_max_qty": 500.0, "qty_multiple": 1,
 "group_id": false, "company_id": [1, "Qorvane Clinic"], "allowed_location_ids": [8, 9], "rule_ids": [3],
 "lead_days_date": "2025-01-01", "route_id": false, "qty_on_hand": 40, "qty_forecast": 40.0,
 "qty_to_order": 460.0, "days_to_order": 0, "visibility_days": "3.0", "__last_update": "2024-05-01 11:02:00",
 "display_name": "OP/00017", "create_uid": [2, "Pharmacist Oyun"], "create_date": "2024-01-10 04:00:00",
 "write_uid": [2, "Pharmacist Oyun"], "write_date": "2024-05-01 11:02:00", "show_bom": false, "bom_id": false,
 "manufacturing_visibility_days": 0, "show_supplier": false, "supplier_id": false, "vendor_id": false,
 "purchase_visibility_days": false
})json";
}

// A service line of one visit's sale order, half invoiced, its route set.
inline const char* recordedSaleOrderLine() {
    // The line is half invoiced: 2 ordered = 1 invoiced + 1 to invoice, and 2 * 45000 = 90000
    // splits into 45000 for each part. tax_id is empty, so price_tax is 0 and price_subtotal
    // equals price_total, unlike the taxed line of recordedInvoiceLine(). write_date and
    // __last_update carry microseconds, 02:25:11.482913, while create_date stops at the second, so
    // a date parser has to accept both forms. Id 57 is the one that recordedIdsMap() lists under
    // orderDetails. The partner is in order_partner_id here and not in partner_id, as it is on the
    // order itself.
    return R"json({
 "id": 57, "analytic_distribution": false, "analytic_distribution_search": false, "analytic_precision": 2,
 "order_id": [41, "S00041"], "sequence": 10, "company_id": [1, "Qorvane Clinic"], "currency_id": [119, "MNT"],
 "order_partner_id": [88, "Bat-Erdene Dorj"], "salesman_id": [2, "Reception Desk"], "state": "sale",
 "display_type": false, "is_downpayment": false, "is_expense": false, "product_id": [31, "X-ray"],
 "product_template_id": [31, "X-ray"], "product_uom_category_id": [1, "Unit"],
 "product_custom_attribute_value_ids": [], "product_no_variant_attribute_value_ids": [], "name": "X-ray",
 "product_uom_qty": 2.0, "product_uom": [1, "Units"], "tax_id": [], "pricelist_item_id": false,
 "price_unit": 45000.0, "discount": 0.0, "price_reduce": 45000.0, "price_subtotal": 90000.0, "price_tax": 0.0,
 "price_total": 90000.0, "price_reduce_taxexcl": 45000.0, "price_reduce_taxinc": 45000.0,
 "product_packaging_id": false, "product_packaging_qty": 0, "customer_lead": 0.0,
 "qty_delivered_method": "manual", "qty_delivered": 0.0, "qty_invoiced": 1.0, "qty_to_invoice": 1.0,
 "analytic_line_ids": [], "invoice_lines": [501], "invoice_status": "to invoice",
 "untaxed_amount_invoiced": 45000.0, "untaxed_amount_to_invoice": 45000.0, "product_type": "service",
 "product_updatable": false, "product_uom_readonly": true, "__last_update": "2024-03-05 02:25:11.482913",
 "display_name": "S00041 - X-ray", "create_uid": [2, "Reception Desk"], "create_date": "2024-03-05 02:20:30",
 "write_uid": [2, "Reception Desk"], "write_date": "2024-03-05 02:25:11.482913", "sale_order_option_ids": [],
 "is_configurable_product": false, "product_template_attribute_value_ids": [], "purchase_line_ids": [],
 "purchase_line_count": 0, "route_id": [5, "Deliver in 1 step"], "move_ids": [], "virtual_available_at_date": 0.0,
 "scheduled_date": "2024-03-05 02:20:30", "forecast_expected_date": false, "free_qty_today": 0.0,
 "qty_available_today": 0.0, "warehouse_id": [1, "WH"], "qty_to_deliver": 0.0, "is_mto": false,
 "display_qty_widget": false, "pos_order_line_ids": [], "project_id": false, "task_id": false, "is_service": true,
 "reached_milestones_ids": [], "remaining_hours_available": false, "remaining_hours": 0.0,
 "has_displayed_warning_upsell": false, "timesheet_ids": [], "is_reward_line": false
})json";
}

// A percentage reward of a coupon programme.
inline const char* recordedReward() {
    // The two domain fields are strings, not JSON values: discount_product_domain is the text "[]"
    // and reward_product_domain the text "null". A second parse turns them into an empty array and
    // a null, so a test for an unset value on the outer record does not catch either.
    // required_points is 1.5, which an integer field would cut to 1, while discount is the whole
    // number 10. The 10% is also spelled out in description, display_name and the label of
    // discount_line_product_id, so a new discount touches all of them. discount_product_ids is
    // empty although all_discount_product_ids holds 31 and 32.
    return R"json({
 "id": 4, "active": true, "program_id": [2, "Spring coupons"], "program_type": "coupons",
 "company_id": [1, "Qorvane Clinic"], "currency_id": [119, "MNT"], "description": "10% on your order",
 "reward_type": "discount", "user_has_debug": false, "discount": 10, "discount_mode": "percent",
 "discount_applicability": "order", "discount_product_domain": "[]", "discount_product_ids": [],
 "discount_product_category_id": false, "discount_product_tag_id": false, "all_discount_product_ids": [31, 32],
 "reward_product_domain": "null", "discount_max_amount": 0, "discount_line_product_id": [77, "10% on your order"],
 "is_global_discount": true, "reward_product_id": false, "reward_product_tag_id": false, "multi_product": false,
 "reward_product_ids": [], "reward_product_qty": 1, "reward_product_uom_id": false, "required_points": 1.5,
 "point_name": "Coupon point(s)", "clear_wallet": false, "__last_update": "2024-03-05 02:25:11",
 "display_name": "10% on your order", "create_uid": [2, "Reception Desk"], "create_date": "2024-03-01 08:00:00",
 "write_uid": [2, "Reception Desk"], "write_date": "2024-03-05 02:25:11"
})json";
}

// A scanned picture attached to a sale order.
inline const char* recordedAttachment() {
    // The owner is named by two plain fields instead of an [id, label] pair: res_model
    // "sale.order" with res_id 41 leads to recordedSaleOrder(), and res_name holds the label.
    // Neither is enough alone, since 41 is also the id of a stock move line. The attachment's own
    // id 88 is repeated in local_url and image_src, and the checksum in store_fname and local_url,
    // so change them together. file_size is a written figure, not the length of datas.
    // image_height is 480.5, so it needs a fractional type even though image_width is whole. raw
    // and db_datas are false; the content is in datas.
    return R"json({
 "id": 88, "name": "scan.png", "description": false, "res_name": "S00041", "res_model": "sale.order",
 "res_field": false, "res_id": 41, "company_id": [1, "Qorvane Clinic"], "type": "binary", "url": false,
 "public": false, "access_token": false, "raw": false, "datas": "iVBORw0KGgo=", "db_datas": false,
 "store_fname": "ab/ab12", "file_size": 2048, "checksum": "ab12", "mimetype": "image/png",
 "index_content": "image", "__last_update": "2024-03-05 02:25:11", "display_name": "scan.png",
 "create_uid": [2, "Reception Desk"], "create_date": "2024-03-05 02:20:30", "write_uid": [2, "Reception Desk"],
 "write_date": "2024-03-05 02:25:11", "local_url": "/web/content/88?unique=ab12", "image_src": "/web/image/88",
 "image_width": 640, "image_height": 480.5, "original_id": false, "key": false, "website_id": false,
 "theme_template_id": false
})json";
}

// One row of the payments grouped by journal.
inline const char* recordedJournalGroup() {
    // A grouped row has no id of its own; the journal_id pair identifies it. journal_id_count says
    // that 5 payments fell into the group, and the amount is their sum, 125000.5, with a fraction
    // that an integer would lose. __domain is a list of conditions, each a list of field, operator
    // and value, and passing it to a search narrows the result to this group. Its value 7 has to
    // match the id in the pair, and both match recordedJournal(). The text is a single object, so
    // a test that needs a list of groups has to wrap it in an array.
    return R"json({"journal_id": [7, "Cash"], "journal_id_count": 5, "amount_company_currency_signed": 125000.5,
 "__domain": [["journal_id", "=", 7]]})json";
}

// The hospital ids of a few ERP ids, every kind present.
inline const char* recordedIdsMap() {
    return R"json({"patients": {"88": "p-1"}, "practitioners": {"2": "pr-1"}, "services": {"31": "s-1"},
 "visits": {"41": "v-1"}, "orderDetails": {"57": "od-1"}})json";
}

} // namespace his::test
