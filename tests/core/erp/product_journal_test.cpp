// The product template and the payment journal: recorded replies read and written back key for
// key, the insurance journal, and the values the rule treats in its own way.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"

using namespace his;

namespace {

// A match at position 0 makes rfind a starts-with test. The two names compared in full do not
// begin with message_, so the prefix alone would miss them.
bool isMailKey(const std::string& key) {
    return key.rfind("message_", 0) == 0 || key == "has_message" || key == "website_message_ids";
}

// The written map has the reply's keys in the reply's order (without the mail keys), each as the
// reply sent it unless `differently` names it.
void checkKeyForKey(const Json& reply, const Json& written, const char* differentlyText) {
    const Json differently = Json::parse(differentlyText);
    // Both key lists are kept as vectors so that the comparison at the end covers order as well as
    // presence. Mail keys are dropped from the expected side only; one that got written would show
    // up as an extra key and fail.
    std::vector<std::string> expectedKeys, keys;
    for (const auto& [key, value] : reply.items())
        if (!isMailKey(key)) expectedKeys.push_back(key);
    for (const auto& [key, value] : written.items()) {
        keys.push_back(key);
        // A written key that is neither an exception nor in the reply makes at() throw, which also
        // fails the test.
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
    EXPECT_EQ(keys, expectedKeys);
}

TEST(ProductTemplate, ARecordedReplyReadsAndWritesBackKeyForKeyWithoutTheMailPart) {
    const Json reply = Json::parse(test::recordedProductTemplate());
    const auto product = ProductTemplate::fromJson(reply);
    EXPECT_EQ(product.id, 31);
    // The mail ids are read into the product even though toJson leaves them out, so they have to
    // be checked on the fields here. The product id is a number, unlike the text id of a journal.
    EXPECT_EQ(product.messageIds, std::vector<std::int64_t>{701});
    EXPECT_EQ(product.messageFollowerIds, std::vector<std::int64_t>{12});
    EXPECT_EQ(product.name(), "Paracetamol 500 mg");
    EXPECT_EQ(product.dose(), "500");
    EXPECT_EQ(product.drugDoseUnitText(), "mg");
    EXPECT_EQ(product.detailedType(), "product");
    checkKeyForKey(reply, product.toJson(), R"({
 "__last_update": "2024-03-01T09:00:00.000", "image_1920": null, "image_display": null,
 "e_service_type": null, "service_code": null, "e_general_type": null, "barcode": null, "description": null,
 "e_parent_service_id": [], "description_sale": null, "description_purchase": null,
 "description_pickingin": null, "description_pickingout": null, "description_picking": null,
 "drug_thumbnail": null, "drug_otc_category": null
})");
}

TEST(ProductTemplate, ValuesTheRuleTreatsInItsOwnWay) {
    // False has several outcomes depending on the key: null for name, [] for taxes_id, false
    // unchanged for company_id, and a decode error for list_price and __last_update. In
    // description_picking even true is written as null, and only a text survives. One wrong
    // element, as in [3,"VAT"], fails the whole list.
    const struct {
        const char* key;
        const char* value;
        const char* written;  // nullptr: the product does not decode
    } cases[] = {
        {"name", "false", "null"},
        {"taxes_id", "[3,5]", "[3,5]"},
        {"taxes_id", "false", "[]"},
        {"taxes_id", R"([3,"VAT"])", nullptr},
        {"company_id", "false", "false"},
        {"company_id", R"([1,"Qorvane Clinic"])", R"([1,"Qorvane Clinic"])"},
        {"description_picking", "true", "null"},
        {"description_picking", "false", "null"},
        {"description_picking", R"("Keep cold")", R"("Keep cold")"},
        {"e_service_type", "false", "null"},
        {"e_service_type", R"([3,"Consultation"])", R"([3,"Consultation"])"},
        {"list_price", "false", nullptr},
        {"__last_update", "false", nullptr},
    };
    for (const auto& c : cases) {
        // Adds the key and value to each failure reported in this pass, since the expectations
        // below do not name the case themselves.
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // The reply holds nothing but the key under test. This works because a product decodes
        // with its other keys missing, so an error can only come from the value given here.
        Json reply = Json::object();
        reply[c.key] = Json::parse(c.value);
        // The null check has to come first: comparing a string with a null character pointer is
        // undefined. The cast discards the product, as only the exception matters in that branch.
        if (c.written) { EXPECT_EQ(ProductTemplate::fromJson(reply).toJson().at(c.key).dump(), c.written); }
        else EXPECT_THROW((void)ProductTemplate::fromJson(reply), ErpDecodeError);
    }
    // Two keys in, 109 out: writing produces the full set of keys whatever was received. Missing
    // values become null and a missing categ_id becomes [], and the mail keys stay out here too.
    const auto few = ProductTemplate::fromJson(Json::parse(R"({"id":12,"detailed_type":"service"})"));
    EXPECT_EQ(few.detailedType(), "service");
    const Json written = few.toJson();
    EXPECT_EQ(written.size(), 109u);
    EXPECT_EQ(written.at("id"), 12);
    EXPECT_TRUE(written.at("name").is_null());
    EXPECT_TRUE(written.at("sale_ok").is_null());
    // A missing price is simply empty, while a price sent as false is refused in the table above.
    // The same holds for __last_update.
    EXPECT_TRUE(written.at("list_price").is_null());
    EXPECT_TRUE(written.at("__last_update").is_null());
    EXPECT_EQ(written.at("categ_id").dump(), "[]");
    EXPECT_FALSE(written.contains("message_ids"));
}

TEST(AccountJournal, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedJournal());
    const auto journal = AccountJournal::fromJson(reply);
    EXPECT_EQ(journal.id, "7");
    EXPECT_EQ(journal.name(), "Cash");
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces. The one-element lists below have no such comma.
    EXPECT_EQ(journal.availablePaymentMethodIds(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(journal.inboundPaymentMethodLineIds(), std::vector<std::int64_t>{1});
    EXPECT_EQ(journal.outboundPaymentMethodLineIds(), std::vector<std::int64_t>{2});
    // Links without a target, such as currency_id and bank_id, are expected as [], and other empty
    // values as null. Dates gain a T and milliseconds. Lists of ids are not named, so they must
    // come back exactly as sent.
    checkKeyForKey(reply, journal.toJson(), R"({
 "id": "7", "activity_state": null, "activity_user_id": [], "activity_type_id": [], "activity_type_icon": null,
 "activity_date_deadline": null, "my_activity_date_deadline": null, "activity_summary": null,
 "activity_exception_decoration": null, "activity_exception_icon": null, "activity_calendar_event_id": [],
 "restrict_mode_hash_table": null, "currency_id": [], "refund_sequence": null, "sequence_override_regex": null,
 "bank_account_id": [], "bank_acc_number": null, "bank_id": [], "sale_activity_type_id": [],
 "sale_activity_user_id": [], "sale_activity_note": null, "alias_id": [], "alias_domain": null,
 "alias_name": null, "secure_sequence_id": [], "__last_update": "2024-01-10T04:00:00.000",
 "create_date": "2024-01-10T04:00:00.000", "write_date": "2024-01-10T04:00:00.000",
 "has_statement_lines": null, "has_sequence_holes": null
})");
}

TEST(AccountJournal, TheInsuranceJournal) {
    // The name must match as a whole, in Latin or Cyrillic letters of either case. A leading
    // space, an extra word or letter, or a shorter name breaks the match. The Cyrillic rows matter
    // because lowering only ASCII letters would leave "эМд" unmatched. A missing or false name is
    // not an insurance journal, nor is the text "null".
    const std::pair<const char*, bool> cases[] = {
        {R"({"name":"EMD"})", true},      {R"({"name":"Emd"})", true},       {R"({"name":"eMd"})", true},
        {R"({"name":"ЭМД"})", true},      {R"({"name":"эМд"})", true},       {R"({"name":" EMD"})", false},
        {R"({"name":"EMD cash"})", false}, {R"({"name":"EM"})", false},      {R"({"name":"ЭМДХ"})", false},
        {R"({})", false},                 {R"({"name":false})", false},     {R"({"name":"null"})", false},
    };
    for (const auto& [journal, emd] : cases) EXPECT_EQ(AccountJournal::fromJson(Json::parse(journal)).isEmd(), emd) << journal;
}

TEST(AccountJournal, ValuesTheRuleTreatsInItsOwnWay) {
    // An empty list stays a list when written, whereas a false flag becomes null; the two kinds of
    // empty must not be merged.
    const auto journal = AccountJournal::fromJson(Json::parse(R"({"active":false,"available_payment_method_ids":[]})"));
    EXPECT_TRUE(journal.toJson().at("active").is_null());
    EXPECT_TRUE(journal.availablePaymentMethodIds().empty());
    EXPECT_EQ(journal.toJson().at("available_payment_method_ids").dump(), "[]");
    // A text among the ids fails the journal, and so does true where a name belongs.
    EXPECT_THROW((void)AccountJournal::fromJson(Json::parse(R"({"pos_payment_method_ids":["x"]})")), ErpDecodeError);
    EXPECT_THROW((void)AccountJournal::fromJson(Json::parse(R"({"name":true})")), ErpDecodeError);
}

} // namespace

namespace {

TEST(JournalGroup, ARowReadsItsCountJournalAndAmount) {
    // The amount arrives as amount_company_currency_signed and is written as amount, and __domain
    // is dropped, so this row does not write back key for key like the records above.
    const auto row = JournalGroup::fromJson(
        Json::parse(R"({"journal_id_count":3,"journal_id":[2,"Бэлэн"],"amount_company_currency_signed":150000.0,"__domain":[]})"));
    EXPECT_EQ(row.journalIdCount(), 3);
    EXPECT_EQ(row.journalId(), Json::parse(R"([2,"Бэлэн"])"));
    // Money made from the integer 150000 equals the amount read from 150000.0, so the comparison
    // is by value.
    EXPECT_EQ(row.amount(), Money::read(Json(150000)));
    // journalName is put together from the second element of journal_id and the count, here
    // "Бэлэн" and 3. The x delimiter is needed because the name ends in a parenthesis followed by
    // a quote, which would close a plain raw string early.
    EXPECT_EQ(row.toJson().dump(),
              R"x({"journal_id_count":3,"journal_id":[2,"Бэлэн"],"journalName":"Бэлэн (3)","amount":150000.0})x");

    const auto bare = JournalGroup::fromJson(Json::object());
    EXPECT_EQ(bare.journalId(), Json::array());  // no journal
    EXPECT_FALSE(bare.journalIdCount());
    EXPECT_FALSE(bare.amount());
    // With nothing received, the label still gets built from an empty name and a count of 0,
    // giving " (0)", while the count itself is written as null.
    EXPECT_EQ(bare.toJson().dump(), R"x({"journal_id_count":null,"journal_id":[],"journalName":" (0)","amount":null})x");
}

TEST(JournalGroup, FalseOrAnotherKindFailsTheRow) {
    // Rows are stricter than the other records: false is not read as empty for these keys. Number
    // kinds count too: the amount must come with a fraction part, so 150000 fails where 150000.0
    // passes, and the count must be an integer, so 3.0 fails.
    for (const char* text :
         {R"({"amount_company_currency_signed":150000})", R"({"journal_id_count":false})", R"({"journal_id":false})",
          R"({"amount_company_currency_signed":false})", R"({"journal_id_count":3.0})", R"({"journal_id":"Cash"})"})
        EXPECT_THROW(JournalGroup::fromJson(Json::parse(text)), ErpDecodeError) << text;
}

} // namespace
