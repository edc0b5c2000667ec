// Every ERP record's writer against the key lists of erp_writer_keys.json: a recorded reply's
// written keys in order, the keys read and not written, the renamed ones, and the derived keys.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/record_keys.h"
#include "support/source_tree.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Runs recorded replies through the reader and writer of each registered record and compares the
// result with key lists kept in a JSON file. records() pairs a record's name with its writer and
// its reply. The first test walks the names in the file and looks each one up there; the second
// changes single keys of a reply and checks the values derived from them. File and map must name
// the same records, or the first test fails. Both are loaded on first use and kept for the run.
const Json& writerKeys() {
    static const Json keys = [] {
        std::ifstream in(his::test::sourceTreePath("tests/core/erp/erp_writer_keys.json"));
        std::stringstream text;
        // If the file cannot be opened, the text stays empty and the parse below throws, so a
        // missing list fails the tests instead of leaving nothing to check.
        text << in.rdbuf();
        return Json::parse(text.str());
    }();
    return keys;
}

using Writer = std::function<Json(const Json&)>;
// Hides the record's type behind one signature, so that records of different types fit in one map.
// R needs a static fromJson and a toJson, nothing more.
template <class R> Writer writerOf() {
    return [](const Json& reply) { return R::fromJson(reply).toJson(); };
}

struct Record {
    Writer write;
    // JSON source, parsed afresh by each use, so a test can change its copy without touching the
    // others.
    const char* reply;
};

// The name must match the one in the key file. A new record needs an entry in both places, since
// the first test compares the two counts.
const std::map<std::string, Record>& records() {
    static const std::map<std::string, Record> all = {
        {"AccountMove", {writerOf<AccountMove>(), test::recordedInvoice()}},
        {"AccountMoveLine", {writerOf<AccountMoveLine>(), test::recordedInvoiceLine()}},
        {"AccountJournal", {writerOf<AccountJournal>(), test::recordedJournal()}},
        {"JournalGroup", {writerOf<JournalGroup>(), test::recordedJournalGroup()}},
        {"SaleOrder", {writerOf<SaleOrder>(), test::recordedSaleOrder()}},
        {"LoyaltyReward", {writerOf<LoyaltyReward>(), test::recordedReward()}},
        {"ProductTemplate", {writerOf<ProductTemplate>(), test::recordedProductTemplate()}},
        {"StockPicking", {writerOf<StockPicking>(), test::recordedStockPicking()}},
        {"StockMoveLine", {writerOf<StockMoveLine>(), test::recordedStockMoveLine()}},
        {"StockQuant", {writerOf<StockQuant>(), test::recordedStockQuant()}},
        {"StockWarehouseOrderPoint", {writerOf<StockWarehouseOrderPoint>(), test::recordedStockWarehouseOrderPoint()}},
        {"IrAttachment", {writerOf<IrAttachment>(), test::recordedAttachment()}},
        {"HisIdsMapResponse", {writerOf<HisIdsMapResponse>(), test::recordedIdsMap()}},
        {"SaleOrderLine", {writerOf<SaleOrderLine>(), test::recordedSaleOrderLine()}},
    };
    return all;
}

// get throws on an entry that is not a text, so a malformed key list is an error and not a
// mismatch that is hard to read.
std::vector<std::string> textsOf(const Json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.get<std::string>());
    return out;
}

TEST(ErpWriters, EachRecordWritesTheListedKeysInOrder) {
    std::size_t checked = 0;
    for (const auto& [name, spec] : writerKeys().items()) {
        // Only objects describe a record. Other top-level entries are passed over and left out of
        // the count.
        if (!spec.is_object()) continue;
        ++checked;
        const auto found = records().find(name);
        // An ASSERT, because the iterator is dereferenced next and must not be the end.
        ASSERT_NE(found, records().end()) << name;
        const Json reply = Json::parse(found->second.reply);
        const Json written = found->second.write(reply);
        // Comparing the two lists as vectors catches a missing key, an extra one and a changed
        // order.
        EXPECT_EQ(test::keysOf(written), textsOf(spec.at("keys"))) << name;
        // Derived keys come from the writer alone.
        for (const auto& key : spec.value("derived", Json::array()))
            EXPECT_FALSE(reply.contains(key.get<std::string>())) << name << " " << key;
        // Keys the reader takes and the writer leaves out.
        for (const auto& key : spec.value("unwritten", Json::array())) {
            // The reply has to hold the key. Otherwise its absence from the written record would
            // prove nothing about the writer.
            EXPECT_TRUE(reply.contains(key.get<std::string>())) << name << " " << key;
            EXPECT_FALSE(written.contains(key.get<std::string>())) << name << " " << key;
        }
        // Kept in a variable because items() refers to the object it is called on, and a temporary
        // would be gone before the loop ran.
        const Json renamed = spec.value("renamed", Json::object());
        for (const auto& [from, to] : renamed.items()) {
            EXPECT_FALSE(written.contains(from)) << name << " " << from;
            // An ERP false is written as null.
            const Json& sent = reply.at(from);
            // The value may change only in this one way. Json(false) equals the boolean alone, so
            // a 0 sent by the ERP must come back as 0.
            EXPECT_EQ(written.at(to.get<std::string>()), sent == Json(false) ? Json() : sent) << name << " " << from;
        }
    }
    // The loop finds names in the file that the map lacks; the count finds records in the map that
    // the file lacks.
    EXPECT_EQ(checked, records().size());
}

// Starts from a full recorded line and replaces its product alone. Braces such as {1, "X-ray"}
// become the JSON list [1,"X-ray"], and false stands for a line without a product.
AccountMoveLine lineOf(const Json& product) {
    Json line = Json::parse(test::recordedInvoiceLine());
    line["product_id"] = product;
    return AccountMoveLine::fromJson(line);
}

TEST(ErpWriters, DerivedAndSpecialKeys) {
    // A marker that no parsed reply contains. Null would not do, since it is a value a key may
    // really have.
    const Json absent = Json::value_t::discarded;
    // The reply with the key set (or removed), then written.
    const auto with = [](const char* name, const char* key, Json value) {
        const Record& r = records().at(name);
        Json reply = Json::parse(r.reply);
        if (value.is_discarded()) reply.erase(key);
        else reply[key] = std::move(value);
        return r.write(reply);
    };
    // The lines are set on the invoice after it is read, and the products text is made from them
    // when it is written.
    const auto invoiceWithLines = [](std::vector<AccountMoveLine> lines) {
        AccountMove invoice = AccountMove::fromJson(Json::parse(test::recordedInvoice()));
        invoice.lines = std::move(lines);
        return invoice.toJson();
    };
    // Each record is written while this array is built, so an exception in one row ends the test
    // before any comparison. The journal name is the pair's name and the count in brackets, with
    // an absent count taken as 0. Products are joined with ", ", and a line without one still adds
    // its empty name, hence the trailing separator.
    const struct {
        const char* what;
        Json written;
        const char* key;
        Json expected;
    } cases[] = {
        {"journal with count", with("JournalGroup", "journal_id_count", 5), "journalName", "Cash (5)"},
        {"journal without count", with("JournalGroup", "journal_id_count", absent), "journalName", "Cash (0)"},
        {"empty journal pair", with("JournalGroup", "journal_id", Json::array()), "journalName", " (5)"},
        {"invoice products", invoiceWithLines({lineOf({1, "X-ray"}), lineOf({2, "Blood test"})}), "products",
         "X-ray, Blood test"},
        {"a line without product", invoiceWithLines({lineOf({1, "X-ray"}), lineOf({2, "Blood test"}), lineOf(false)}),
         "products", "X-ray, Blood test, "},
        {"lines never attached", invoiceWithLines({}), "products", ""},
        {"invoice writer", with("AccountMove", "write_uid", Json::array({6, "Cashier"})), "writeName", "Cashier"},
        {"invoice without writer", with("AccountMove", "write_uid", Json::array()), "writeName", ""},
        {"tax totals false", with("AccountMove", "tax_totals", false), "tax_totals", nullptr},
        {"tax totals absent", with("AccountMove", "tax_totals", absent), "tax_totals", nullptr},
        {"date-only invoice date", with("AccountMove", "invoice_date", "2024-03-05"), "invoice_date",
         "2024-03-05T00:00:00.000"},
        {"move without source", with("StockMoveLine", "location_id", Json::array()), "locationName", ""},
        {"move without destination", with("StockMoveLine", "location_dest_id", false), "locationDestName", ""},
        {"quant location", with("StockQuant", "location_id", Json::array({8, "Main Store"})), "locationName",
         "Main Store"},
        {"quant without location", with("StockQuant", "location_id", Json::array()), "locationName", ""},
        {"quant without lot", with("StockQuant", "lot_id", false), "lotName", ""},
        {"quant without lot, the pair", with("StockQuant", "lot_id", false), "lot_id", Json::array()},
        {"lead date", with("StockWarehouseOrderPoint", "lead_days_date", "2025-01-01"), "lead_days_date",
         "2025-01-01"},
        {"no lead date", with("StockWarehouseOrderPoint", "lead_days_date", absent), "lead_days_date", nullptr},
        {"picking creator", with("StockPicking", "create_uid", Json::array({2, "Nurse Saraa"})), "creatorName",
         "Nurse Saraa"},
        {"ids map without visits", with("HisIdsMapResponse", "visits", absent), "visits", nullptr},
        {"ids map keeps the others", with("HisIdsMapResponse", "visits", absent), "orderDetails",
         Json::parse(R"({"57":"od-1"})")},
    };
    // at() throws if the key is missing, so a row expecting null also proves that the key was
    // written. Dumped text keeps types apart, such as "" from null.
    for (const auto& c : cases) EXPECT_EQ(c.written.at(c.key).dump(), c.expected.dump()) << c.what;

    const Json order = records().at("SaleOrder").write(Json::parse(test::recordedSaleOrder()));
    const auto keys = test::keysOf(order);
    // Counted in the list of keys, because a lookup by name would not reveal a second entry.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "id"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "message_has_sms_error"), 1);
    EXPECT_EQ(order.at("id"), Json::parse(test::recordedSaleOrder()).at("id"));
    const Json product = records().at("ProductTemplate").write(Json::parse(test::recordedProductTemplate()));
    // The template's id must stay a JSON integer and not become a text.
    EXPECT_TRUE(product.at("id").is_number_integer());
}

} // namespace HIS_LOCAL
} // namespace
