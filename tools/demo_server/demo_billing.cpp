// The sample hospital's billing: the ERP sale order a visit's services are charged on, its
// invoices, the payments that lower what is left of them, the e-receipts issued for them and the
// credit notes that return them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo_desks.h"
#include "demo_hospital.h"
#include "demo_search.h"

namespace his::demo {
namespace {

const char* kOrders = "erp/sale.order";
const char* kOrderLines = "erp/sale.order.line";
const char* kInvoices = "erp/account.move";
const char* kInvoiceLines = "erp/account.move.line";
const char* kPaymentWizards = "erp/account.payment.register";

double number(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

Json* byNumber(DemoData& data, const char* collection, long long id) { return data.find(collection, std::to_string(id)); }

// The ERP's date-times: "yyyy-MM-dd HH:mm:ss".
std::string erpTime(const DemoData& data) {
    std::string t = data.nowText();
    t[10] = ' ';
    return t;
}

std::string year(const DemoData& data) { return data.today().substr(0, 4); }

// The sale order's lines not invoiced yet.
std::vector<Json*> uninvoiced(DemoData& data, const Json& order) {
    std::vector<Json*> out;
    for (const auto& lineId : order.value("order_line", Json::array()))
        if (Json* line = data.find(kOrderLines, textOf(lineId));
            line && !line->value("is_reward_line", false) && number(*line, "product_uom_qty") > number(*line, "qty_invoiced"))
            out.push_back(line);
    return out;
}

// An invoice of the sale order's lines not invoiced yet, posted, with its total (VAT included, a
// tenth of the price before it) and the time it was made, as the invoice lists read them; its
// lines count as invoiced.
Json invoiceOf(DemoData& data, Json& order, const Json& visit) {
    const long long id = data.nextNumber("erp:invoice", 1101);
    Json lineIds = Json::array();
    double total = 0;
    for (Json* line : uninvoiced(data, order)) {
        const double quantity = number(*line, "product_uom_qty") - number(*line, "qty_invoiced");
        const long long invoiceLine = data.nextNumber("erp:invoiceLine", 2101);
        const double price = number(*line, "price_unit");
        data.add(kInvoiceLines, Json{{"id", invoiceLine},
                                     {"product_id", Json::array({invoiceLine, textAt(*line, "name")})},
                                     {"quantity", quantity},
                                     {"price_unit", price},
                                     {"price_total", price * quantity},
                                     {"create_date", erpTime(data)}});
        (*line)["qty_invoiced"] = number(*line, "product_uom_qty");
        data.keep(kOrderLines, *line);
        lineIds.push_back(invoiceLine);
        total += price * quantity;
    }
    const std::string name = "INV/" + year(data) + "/" + numbered("", id, 5);
    const Json* patient = visit.contains("patient") ? &visit["patient"] : nullptr;
    Json invoice{{"id", id},
                 {"name", name},
                 {"state", "posted"},
                 {"payment_state", total > 0 ? "not_paid" : "paid"},
                 {"move_type", "out_invoice"},
                 {"amount_total", total},
                 {"amount_residual", total},
                 {"amount_total_signed", total},
                 {"amount_tax_signed", std::round(total / 11)},
                 {"invoice_line_ids", lineIds},
                 {"partner_id", Json::array({id, patient ? textAt(*patient, "fullName") : std::string()})},
                 {"payment_reference", name},
                 {"invoice_date", data.today()},
                 {"create_date", erpTime(data)},
                 {"invoice_origin", order.value("name", Json())},
                 {"message_ids", Json::array()},
                 {"message_follower_ids", Json::array()},
                 {"invoice_payments_widget", Json{{"content", Json::array()}}},
                 {"visitId", visit.value("id", Json())},
                 {"patientId", visit.value("patientId", Json())}};
    data.add(kInvoices, invoice);
    order["invoice_ids"].push_back(id);
    order["invoice_count"] = order["invoice_ids"].size();
    order["invoice_status"] = "invoiced";
    data.keep(kOrders, order);
    return invoice;
}

// "POST /odoo/account/create-invoice/{id}": the visit's charges not invoiced yet on a new invoice;
// answers its id.
DemoReply createInvoice(DemoCall& c) {
    Json* visit = c.data.find("visits", c.param("id"));
    if (!visit) return errorReply(404, "No visit " + c.param("id"));
    Json* order = visit->contains("saleOrderId") ? byNumber(c.data, kOrders, (*visit)["saleOrderId"].get<long long>()) : nullptr;
    if (!order) return errorReply(400, "The visit has nothing to invoice");
    if (uninvoiced(c.data, *order).empty()) return errorReply(400, "Every service of the visit is invoiced already");
    return jsonReply(invoiceOf(c.data, *order, *visit)["id"]);
}

// A wizard whose "create" values wait until its action runs: they name, under `key`, records of
// `records`.
struct WizardKind {
    const char* collection;
    const char* sequence;
    long long first;
    const char* key;
    const char* records;
    const char* what;  // a named record that is not there: "No " + what + " " + id
};

// The wizard's "create": answers its id.
DemoReply createWizard(DemoCall& c, const WizardKind& kind) {
    Json values = c.field("params");
    while (values.is_array() && !values.empty()) values = Json(values[0]);
    const Json ids = values.is_object() ? values.value(kind.key, Json()) : Json();
    if (!ids.is_array() || ids.empty()) return errorReply(400, std::string("Required: \"") + kind.key + "\"");
    for (const auto& id : ids)
        if (!id.is_number_integer() || !byNumber(c.data, kind.records, id.get<long long>()))
            return errorReply(400, std::string("No ") + kind.what + " " + textOf(id));
    const long long id = c.data.nextNumber(kind.sequence, kind.first);
    c.data.add(kind.collection, Json{{"id", id}, {"values", values}});
    return jsonReply(Json(id));
}

// The wizard of the collection that an action's params name ([[id]] or [id]) and that has not run
// yet; none otherwise.
Json* waitingWizard(DemoCall& c, const char* collection) {
    Json params = c.field("params");
    while (params.is_array() && !params.empty()) params = Json(params[0]);
    Json* wizard = params.is_number_integer() ? byNumber(c.data, collection, params.get<long long>()) : nullptr;
    return wizard && !wizard->value("done", false) ? wizard : nullptr;
}

const WizardKind kInvoicing{"erp/sale.advance.payment.inv", "erp:invoiceWizard", 9101, "sale_order_ids", kOrders, "sale order"};
const WizardKind kReversal{"erp/account.move.reversal", "erp:reversalWizard", 9401, "move_ids", kInvoices, "invoice"};

// "sale.advance.payment.inv create": the invoicing of the sale orders it names waits in its
// wizard; answers the wizard's id.
DemoReply invoiceWizard(DemoCall& c) { return createWizard(c, kInvoicing); }

// "sale.advance.payment.inv create_invoices": each named sale order's lines not invoiced yet on
// an invoice of its visit.
DemoReply createInvoices(DemoCall& c) {
    Json* wizard = waitingWizard(c, kInvoicing.collection);
    if (!wizard) return errorReply(400, "No invoicing waits under that id");
    Json made = Json::array();
    for (const auto& id : (*wizard)["values"]["sale_order_ids"]) {
        Json* order = byNumber(c.data, kOrders, id.get<long long>());
        const Json* visit = c.data.find("visits", textOf(id), "saleOrderId");
        if (!order || uninvoiced(c.data, *order).empty()) continue;
        made.push_back(invoiceOf(c.data, *order, visit ? *visit : Json::object())["id"]);
    }
    if (made.empty()) return errorReply(400, "Every service of the order is invoiced already");
    (*wizard)["done"] = true;
    c.data.keep(kInvoicing.collection, *wizard);
    return jsonReply(Json(true));
}

// "account.payment.register create": the payment of an invoice (the context's active id) waits in
// its wizard until "action_create_payments"; answers [the wizard's id].
DemoReply paymentRegister(DemoCall& c) {
    const Json kwargs = c.field("kwargs");
    const Json* ids = kwargs.is_object() ? fieldAt(kwargs, "context/active_ids") : nullptr;
    const long long invoiceId = ids && ids->is_array() && !ids->empty() && (*ids)[0].is_number_integer() ? (*ids)[0].get<long long>() : 0;
    if (!byNumber(c.data, kInvoices, invoiceId)) return errorReply(400, "No invoice to pay");
    // params: [[[values]]]
    Json values = c.field("params");
    while (values.is_array() && !values.empty()) values = Json(values[0]);
    if (!values.is_object() || !values.contains("amount") || !values["amount"].is_number())
        return errorReply(400, "Required: \"amount\"");
    const long long id = c.data.nextNumber("erp:paymentWizard", 9001);
    c.data.add(kPaymentWizards, Json{{"id", id}, {"invoiceId", invoiceId}, {"values", values}});
    return jsonReply(Json::array({id}));
}

// "account.payment.register action_create_payments": the waiting payment lowers what is left of its
// invoice (paid once nothing is); the visit's services show paid with it.
DemoReply createPayments(DemoCall& c) {
    Json* wizard = waitingWizard(c, kPaymentWizards);
    if (!wizard) return errorReply(400, "No payment waits under that id");
    Json* invoice = byNumber(c.data, kInvoices, (*wizard)["invoiceId"].get<long long>());
    if (!invoice) return errorReply(400, "The invoice of the payment is gone");
    const Json& values = (*wizard)["values"];
    const double amount = std::min(number(values, "amount"), number(*invoice, "amount_residual"));
    const double left = std::round((number(*invoice, "amount_residual") - amount) * 100) / 100;
    (*invoice)["amount_residual"] = left;
    (*invoice)["payment_state"] = left <= 0 ? "paid" : "partial";
    const Json* journal = values.contains("journal_id") ? c.data.find("erp/account.journal", textOf(values["journal_id"])) : nullptr;
    (*invoice)["invoice_payments_widget"]["content"].push_back(
        Json{{"date", c.data.today()}, {"amount", amount}, {"journal_name", journal ? textAt(*journal, "name") : std::string()},
             {"payment_method_name", "Manual"}});
    c.data.keep(kInvoices, *invoice);
    (*wizard)["done"] = true;
    c.data.keep(kPaymentWizards, *wizard);
    if (left <= 0)
        if (Json* visit = c.data.find("visits", textAt(*invoice, "visitId"))) {
            for (auto& detail : (*visit)["orderDetails"]) detail["paymentStatus"] = "PAID";
            (*visit)["paymentStatus"] = "paid";
            c.data.keep("visits", *visit);
            if (Json* labVisit = c.data.find("lab_visits", textAt(*visit, "id"))) {
                (*labVisit)["statusId"] = "paid";
                c.data.keep("lab_visits", *labVisit);
            }
        }
    return jsonReply(Json(true));
}

// "account.move.reversal create": the reversal of the invoices it names waits in its wizard;
// answers the wizard's id.
DemoReply reversalWizard(DemoCall& c) { return createWizard(c, kReversal); }

// "account.move.reversal reverse_moves": a posted credit note of each named invoice with a copy of
// its lines, to be paid out; the invoice counts as reversed. Answers the last credit note's action.
DemoReply reverseMoves(DemoCall& c) {
    Json* wizard = waitingWizard(c, kReversal.collection);
    if (!wizard) return errorReply(400, "No reversal waits under that id");
    const Json values = (*wizard)["values"];
    long long made = 0;
    for (const auto& moveId : values["move_ids"]) {
        Json* invoice = byNumber(c.data, kInvoices, moveId.get<long long>());
        if (!invoice) continue;
        const long long id = c.data.nextNumber("erp:invoice", 1101);
        Json lineIds = Json::array();
        for (const auto& lineId : invoice->value("invoice_line_ids", Json::array()))
            if (const Json* line = c.data.find(kInvoiceLines, textOf(lineId))) {
                Json copy = *line;
                copy["id"] = c.data.nextNumber("erp:invoiceLine", 2101);
                lineIds.push_back(copy["id"]);
                c.data.add(kInvoiceLines, copy);
            }
        Json credit = *invoice;
        credit["id"] = id;
        credit["name"] = "RINV/" + year(c.data) + "/" + numbered("", id, 5);
        credit["move_type"] = "out_refund";
        credit["payment_state"] = "not_paid";
        credit["amount_residual"] = number(*invoice, "amount_total");
        credit["invoice_line_ids"] = lineIds;
        credit["ref"] = "Reversal of: " + textAt(*invoice, "name") + ", " + textOf(values.value("reason", Json("")));
        credit["invoice_date"] = textOf(values.value("date", Json(c.data.today())));
        credit["invoice_payments_widget"] = Json{{"content", Json::array()}};
        // Marked before the credit note joins the list, which may move the invoice.
        (*invoice)["payment_state"] = "reversed";
        c.data.keep(kInvoices, *invoice);
        c.data.add(kInvoices, credit);
        made = id;
    }
    if (!made) return errorReply(400, "Nothing to reverse");
    (*wizard)["done"] = true;
    c.data.keep(kReversal.collection, *wizard);
    return jsonReply(Json{{"type", "ir.actions.act_window"}, {"res_model", "account.move"}, {"res_id", made}});
}

// "account.move write" [[ids], values]: the values go into each named move; its "invoice_line_ids"
// commands remove a line ([2, id]), change its values ([1, id, {...}]) or keep it ([4, id]), and
// the move's totals follow its lines.
DemoReply writeMove(DemoCall& c) {
    const Json params = c.field("params");
    if (!params.is_array() || params.size() < 2 || !params[1].is_object()) return errorReply(400, "Required: [[ids], values]");
    const Json ids = params[0].is_array() ? params[0] : Json::array({params[0]});
    for (const auto& moveId : ids) {
        Json* move = moveId.is_number_integer() ? byNumber(c.data, kInvoices, moveId.get<long long>()) : nullptr;
        if (!move) return errorReply(400, "No move " + textOf(moveId));
        for (const auto& [key, value] : params[1].items()) {
            if (key != "invoice_line_ids") {
                (*move)[key] = value;
                continue;
            }
            Json kept = Json::array();
            for (const auto& lineId : move->value("invoice_line_ids", Json::array())) {
                bool removed = false;
                for (const auto& command : value) {
                    if (!command.is_array() || command.size() < 2 || textOf(command[1]) != textOf(lineId)) continue;
                    const long long kind = command[0].get<long long>();
                    removed = kind == 2 || kind == 3;
                    Json* line = c.data.find(kInvoiceLines, textOf(lineId));
                    if (kind == 1 && line && command.size() > 2 && command[2].is_object()) {
                        for (const auto& [field, changed] : command[2].items()) (*line)[field] = changed;
                        (*line)["price_total"] = number(*line, "price_unit") * number(*line, "quantity");
                        c.data.keep(kInvoiceLines, *line);
                    }
                }
                if (!removed) kept.push_back(lineId);
            }
            (*move)["invoice_line_ids"] = kept;
            double total = 0;
            for (const auto& lineId : kept)
                if (const Json* line = c.data.find(kInvoiceLines, textOf(lineId))) total += number(*line, "price_total");
            const double paid = number(*move, "amount_total") - number(*move, "amount_residual");
            (*move)["amount_total"] = total;
            (*move)["amount_residual"] = std::max(0.0, total - paid);
        }
        c.data.keep(kInvoices, *move);
    }
    return jsonReply(Json(true));
}

// "POST /billing/ebarimt/create": the e-receipt of an invoice, to a person (a lottery number) or
// to the organisation whose register number is given; it then shows in the day's list.
DemoReply issueReceipt(DemoCall& c) {
    const Json invoiceId = c.field("invoiceId");
    Json* invoice = invoiceId.is_number_integer() ? byNumber(c.data, kInvoices, invoiceId.get<long long>()) : c.data.find(kInvoices, textOf(invoiceId));
    if (!invoice) return errorReply(400, "No invoice " + textOf(invoiceId));
    for (const auto& receipt : c.data.collection("ebarimts"))
        if (textAt(receipt, "invoiceId") == textAt(*invoice, "id") && textAt(receipt, "status") != "cancelled")
            return errorReply(400, "The invoice has an e-receipt already");
    const long long number = nextRecordNumber(c.data, "ebarimts");
    const double total = ::his::demo::number(*invoice, "amount_total");
    char ddtd[48];
    std::snprintf(ddtd, sizeof ddtd, "%010lld%s%019lld", 3712000045LL + number * 7919, year(c.data).c_str(), number);
    std::string qr;
    for (int k = 0; k < 96; ++k) qr += char('0' + (number * 7 + k * 3 + k / 5) % 10);
    Json receipt{{"id", numbered("ebr-", number, 3)},
                 {"dateCreated", c.data.nowText()},
                 {"voided", false},
                 {"ddtd", ddtd},
                 {"qrData", qr},
                 {"patientId", invoice->value("patientId", Json())},
                 {"invoiceId", (*invoice)["id"]},
                 {"invoiceNumber", textAt(*invoice, "name")},
                 {"totalAmount", total},
                 {"vatAmount", std::round(total / 11 * 100) / 100},
                 {"status", "sent"}};
    const std::string buyer = textOf(c.field("merchantRegno"));
    if (buyer.empty()) {
        receipt["lottery"] = "ЖЖ " + numbered("", 48213507 + number * 1301, 8);
    } else {
        receipt["merchantRegno"] = buyer;
        receipt["merchantName"] = textOf(c.field("merchantName"));
    }
    if (const Json* patient = c.data.find("patients", textAt(*invoice, "patientId"))) receipt["patient"] = patientBrief(*patient);
    return jsonReply(c.data.add("ebarimts", receipt));
}

} // namespace

long long chargeVisit(DemoData& data, Json& visit, const std::string& service, double price, long long quantity) {
    Json* order = visit.contains("saleOrderId") && visit["saleOrderId"].is_number_integer()
                      ? byNumber(data, kOrders, visit["saleOrderId"].get<long long>())
                      : nullptr;
    if (!order) {
        const long long id = data.nextNumber("erp:saleOrder", 7001);
        data.add(kOrders, Json{{"id", id},
                               {"name", numbered("S", id, 5)},
                               {"state", "sale"},
                               {"invoice_status", "to invoice"},
                               {"invoice_count", 0},
                               {"invoice_ids", Json::array()},
                               {"order_line", Json::array()},
                               {"amount_total", 0.0},
                               {"amount_unpaid", 0.0},
                               {"message_ids", Json::array()},
                               {"message_follower_ids", Json::array()}});
        visit["saleOrderId"] = id;
        visit["saleOrderName"] = numbered("S", id, 5);
        order = byNumber(data, kOrders, id);
    }
    const long long line = data.nextNumber("erp:saleOrderLine", 8001);
    data.add(kOrderLines, Json{{"id", line},
                               {"name", service},
                               {"price_unit", price},
                               {"product_uom_qty", quantity},
                               {"qty_invoiced", 0},
                               {"price_subtotal", price * double(quantity)}});
    (*order)["order_line"].push_back(line);
    (*order)["amount_total"] = number(*order, "amount_total") + price * double(quantity);
    (*order)["amount_unpaid"] = number(*order, "amount_unpaid") + price * double(quantity);
    if (textAt(*order, "invoice_status") == "invoiced") (*order)["invoice_status"] = "to invoice";
    data.keep(kOrders, *order);
    data.keep("visits", visit);
    return line;
}

// "account.payment web_read_group" [domain, fields, ["journal_id"], offset, limit, false]: the
// payments its domain keeps (the period, the cashier), one group per journal with their count and
// sum, in the order the journals first appear.
DemoReply paymentsPerJournal(DemoCall& c) {
    const Json params = c.field("params");
    const Json domain = params.is_array() && !params.empty() ? params[0] : Json::array();
    const Json kept = erpSearchPage(c.data.collection("erp/account.payment"), Json::array({domain}));
    Json groups = Json::array();
    for (const Json& payment : kept["records"]) {
        const Json journal = payment.value("journal_id", Json());
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Json& g) { return g["journal_id"] == journal; });
        if (group == groups.end()) {
            groups.push_back(Json{{"journal_id", journal}, {"journal_id_count", 0}, {"amount_company_currency_signed", 0.0}});
            group = groups.end() - 1;
        }
        (*group)["journal_id_count"] = (*group)["journal_id_count"].get<int>() + 1;
        (*group)["amount_company_currency_signed"] =
            (*group)["amount_company_currency_signed"].get<double>() + number(payment, "amount_company_currency_signed");
    }
    return jsonReply(Json{{"groups", groups}, {"length", groups.size()}});
}

void addBillingActions(DemoActions& actions) {
    actions["createInvoice"] = createInvoice;
    actions["erp sale.advance.payment.inv create"] = invoiceWizard;
    actions["erp sale.advance.payment.inv create_invoices"] = createInvoices;
    actions["erp account.payment.register create"] = paymentRegister;
    actions["erp account.payment.register action_create_payments"] = createPayments;
    actions["erp account.move.reversal create"] = reversalWizard;
    actions["erp account.move.reversal reverse_moves"] = reverseMoves;
    actions["erp account.move write"] = writeMove;
    actions["erp account.payment web_read_group"] = paymentsPerJournal;
    actions["issueReceipt"] = issueReceipt;
}

} // namespace his::demo
