// The sample hospital answers each desk's later reads from what the desk wrote: a registration
// with the hospital's numbers, a booking that takes its slot, a saved form in the record's reads,
// a payment that lowers its invoice and a receipt in the day's list; each desk's user signs in to
// the menu of its role.
#include <set>

#include <gtest/gtest.h>

#include "demo_server/demo_hospital.h"

#include "core/app/auth_records.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/billing/billing_records.h"
#include "core/erp/odoo_records.h"
#include "core/lab/lab_records.h"
#include "core/lab/specimen.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"
#include "support/source_tree.h"

namespace his::demo_desks_test {

using demo::DemoHospital;
using demo::DemoReply;
using demo::DemoRequest;
using DemoJson = demo::Json;

// Every test loads a hospital of its own, so the ids, barcodes and counts spelled out below hold
// whatever other tests have written. They do depend on the sample data and on the order of writes
// within a test.
class DemoDesksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed clock keeps ages, creation dates and day filters from moving with the real
        // date.
        hospital.setNow(1'800'000'000);  // 2027-01-15, 08:00 UTC
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-loaded
        // hospital.
        ASSERT_TRUE(hospital.load(his::test::sourceTreePath("assets/demo").string(), &error)) << error;
    }
    // Sends one request straight to the hospital, without a network, and checks its status. A null
    // body is sent as empty text, while an empty object is sent as "{}". A wrong status is
    // reported but does not stop the test, and a reply that is not JSON comes back as a discarded
    // value.
    DemoJson ask(const std::string& method, const std::string& path, const DemoJson& body = DemoJson(), int status = 200,
                 const std::string& authorization = {}) {
        const DemoReply reply = hospital.handle(DemoRequest{method, path, "", body.is_null() ? "" : body.dump(), authorization});
        EXPECT_EQ(reply.status, status) << method << " " << path << ": " << reply.body;
        return DemoJson::parse(reply.body, nullptr, false);
    }
    // All conditions go into a single inner list, so two terms give
    // {"filter":[[t1,t2]],"range":{"count":100,"page":0}}.
    static DemoJson terms(std::initializer_list<DemoJson> conditions, int count = 100) {
        return DemoJson{{"filter", DemoJson::array({DemoJson(conditions)})}, {"range", {{"count", count}, {"page", 0}}}};
    }
    // obj names the nested object that holds the key, such as "name" for firstName or
    // "appointmentSlot" for startDateTime. It is left out of the term when empty.
    static DemoJson term(const std::string& key, const std::string& op, const DemoJson& value, const std::string& obj = {}) {
        DemoJson t{{"key", key}, {"operation", op}, {"value", value}};
        if (!obj.empty()) t["obj"] = obj;
        return t;
    }
    // The booking drawer's registration of a visit whose primary line books the slot.
    static DemoJson booking(const std::string& patientId, const std::string& slotId, const std::string& serviceId) {
        // The slot id sits on the order line, not on the visit, and the patient is named in both
        // places.
        const DemoJson line{{"appointmentSlotId", slotId}, {"patientId", patientId}, {"serviceId", serviceId},
                            {"specialityId", "discipline-int"}, {"primary", true}, {"quantity", 1}};
        return DemoJson{{"orderDetails", DemoJson::array({line})}, {"patientId", patientId}};
    }
    // The ERP relay's call of a model's method.
    DemoJson erp(const std::string& model, const std::string& method, const DemoJson& params, const DemoJson& kwargs = DemoJson(),
                 int status = 200) {
        // All models share this one path; the model and method are chosen by the body. params is
        // the list of positional arguments, so its nesting differs from method to method.
        return ask("POST", "/odoo/jsonrpc", DemoJson{{"model", model}, {"method", method}, {"params", params}, {"kwargs", kwargs}}, status);
    }
    // Returns the scheme together with the token, ready to pass as the authorization argument of
    // ask().
    std::string tokenOf(const std::string& user) {
        const DemoJson login = ask("POST", "/oauth/login", DemoJson{{"username", user}, {"password", "demo1234"}});
        return "Bearer " + login["access_token"].get<std::string>();
    }

    DemoHospital hospital;
};

TEST_F(DemoDesksTest, ARegisteredPatientHasTheHospitalsNumbersAndWhatWasTyped) {
    // The name is sent both nested and flat, and some fields are null on purpose, to see what the
    // hospital keeps of them.
    const DemoJson body{{"requestType", "patientCreate"},
                        {"nationalityId", "УБ95031215"},
                        {"birthDate", "1995-03-12"},
                        {"gender", "MALE"},
                        {"civilId", nullptr},
                        {"name", DemoJson::array({{{"firstName", "Сорилт"}, {"familyName", nullptr}, {"lastName", "Дэмо"}}})},
                        {"contact", DemoJson::array({{{"use", "Гар утас"}, {"phone", "99119911"}}})},
                        {"firstName", "Сорилт"},
                        {"lastName", "Дэмо"},
                        {"phoneNumber", "99119911"}};
    // Replies are handed on as text, from the demo server's JSON to the Json that the
    // application's records read. Parsing with the application's own record also checks that it
    // can read what the hospital sends.
    const Patient created = Patient::fromJson(Json::parse(ask("POST", "/main/patient/", body).dump()));
    EXPECT_EQ(created.id, "pat-051");
    EXPECT_EQ(created.code, "P-100051");
    // The pattern is in lower case while the stored name starts with a capital, so the match has
    // to ignore case, in Cyrillic too.
    const DemoJson found = ask("POST", "/main/patient/search", terms({term("firstName", "LI", "%сорилт%", "name")}));
    ASSERT_EQ(found["data"].size(), 1u);
    const DemoJson& row = found["data"][0];
    EXPECT_EQ(row["id"], "pat-051");
    EXPECT_EQ(row["patientId"], "HN-5051");
    EXPECT_EQ(row["phone"], "99119911");
    // The full name puts the last name before the first name.
    EXPECT_EQ(row["fullName"], "Дэмо Сорилт");
    EXPECT_EQ(row["age"], 31);
    // Counted up to the fixed day, 2027-01-15: 31 years reach 2026-03-12, 10 months more reach
    // 2027-01-12, and 3 days remain.
    EXPECT_EQ(row["ageDuration"], (DemoJson{{"years", 31}, {"months", 10}, {"days", 3}}));
    EXPECT_EQ(row["birthdate"], "1995-03-12T00:00:00");
    EXPECT_EQ(row["status"], "ACTIVE");
    EXPECT_FALSE(row.contains("civilId")) << "empty fields are not stored";
}

// A search by first name offers the newest match first, the one registered just now before the
// others; a search that asks for an order gets it.
TEST_F(DemoDesksTest, APatientSearchOffersTheNewestMatchFirst) {
    const DemoJson body{{"requestType", "patientCreate"}, {"birthDate", "1990-01-02"}, {"gender", "FEMALE"},
                        {"firstName", "Гэрэлмаа"}, {"lastName", "Шинэ"}, {"phoneNumber", "99001122"}};
    const std::string id = ask("POST", "/main/patient/", body)["id"];
    // Both search paths have to give the same order.
    for (const char* path : {"/main/patient/search", "/elastic/patient/search"}) {
        const DemoJson found = ask("POST", path, terms({term("firstName", "LI", "%гэрэлмаа%")}))["data"];
        // At least three matches are needed, so that the loop below also compares older patients
        // with one another and not just with the new one.
        ASSERT_GT(found.size(), 2u) << path;
        EXPECT_EQ(found[0]["id"], id) << path;
        // The creation dates are compared as text, which follows time because year, month and day
        // come first at a fixed width.
        for (std::size_t i = 1; i < found.size(); ++i)
            EXPECT_GE(found[i - 1]["dateCreated"].get<std::string>(), found[i]["dateCreated"].get<std::string>()) << path;
    }
    DemoJson oldestFirst = terms({term("firstName", "LI", "%гэрэлмаа%")});
    oldestFirst["sort"] = DemoJson::array({{{"name", "dateCreated"}, {"ascending", true}}});
    // Oldest first has to move the new patient away from the front, which shows that the requested
    // order replaces the default one.
    EXPECT_NE(ask("POST", "/main/patient/search", oldestFirst)["data"][0]["id"], id);
}

TEST_F(DemoDesksTest, ABookedSlotIsTakenAndItsAppointmentIsListed) {
    const std::string day = "2027-01-15";
    // Here the range is one text with " - " between its ends; the work list search further down
    // passes the two ends as an array. Both forms have to work.
    const DemoJson dayTerms = terms({term("practitionerId", "EQ", "pr-1"),
                                     term("startDateTime", "BET", day + " 00:00:00 - " + day + " 23:59:59")});
    // Reads the list anew at each call, so it shows the slot before and after the booking. A slot
    // that is not listed gives null, whose status equals no text, so the check fails instead of
    // throwing.
    const auto rowOf = [&](const std::string& slotId) {
        const DemoJson list = ask("POST", "/appointment/appointment-slot/get-appointment-slot-list", dayTerms);
        for (const auto& row : list["data"])
            if (row["appointmentSlot"]["id"] == slotId) return row;
        return DemoJson();
    };
    const std::string slotId = "slot-pr-1-1400";
    // The slot has to be free at the start, or the BOOKED status below would prove nothing.
    ASSERT_EQ(rowOf(slotId)["status"], "ACTIVE");
    EXPECT_FALSE(rowOf(slotId).contains("appointment"));

    // This one request creates the visit, its order line and sale order, and takes the slot.
    const Visit visit = Visit::fromJson(Json::parse(ask("POST", "/main/visit/complete", booking("pat-020", slotId, "svc-opd-int")).dump()));
    // Fatal on failure, because the id is dereferenced from here on.
    ASSERT_TRUE(visit.id);
    EXPECT_EQ(visit.patientId, "pat-020");
    ASSERT_EQ(visit.orderDetails.size(), 1u);
    EXPECT_TRUE(visit.saleOrderId);
    const DemoJson row = rowOf(slotId);
    EXPECT_EQ(row["status"], "BOOKED");
    EXPECT_EQ(row["patient"]["id"], "pat-020");
    // The slot leads back to the visit that took it.
    EXPECT_EQ(row["appointment"]["visitId"], *visit.id);
    EXPECT_NO_THROW((void)SlotWithAppointment::fromJson(Json::parse(row.dump())));

    // The doctor's work list of the day holds the booking; the slot takes no second one.
    const DemoJson worklist = ask("POST", "/appointment/appointment/search",
                                  terms({term("practitionerId", "EQ", "pr-1"),
                                         term("startDateTime", "BET", DemoJson::array({day + " 00:00:00", day + " 23:59:59"}), "appointmentSlot")}));
    // Collected into a set because the doctor may have other appointments that day.
    std::set<std::string> visits;
    for (const auto& a : worklist["data"]) visits.insert(Appointment::fromJson(Json::parse(a.dump())).visitId.value_or(""));
    EXPECT_TRUE(visits.count(*visit.id));
    // Another patient asks for the same slot and has to be refused, although the rest of the
    // request is valid.
    EXPECT_EQ(ask("POST", "/main/visit/complete", booking("pat-021", slotId, "svc-opd-int"), 400)["message"], "Цаг захиалагдсан байна.");
    // The visit belongs to the episode that the search lists last for this patient.
    EXPECT_EQ(ask("GET", "/main/visit/" + *visit.id)["episodeId"], ask("POST", "/main/episode/search", terms({term("patientId", "EQ", "pat-020")}))["data"].back()["id"]);
}

TEST_F(DemoDesksTest, ASavedFormIsReadBackByTheRecordsReads) {
    const DemoJson values{{"d1/d2|value", "Толгой өвдөнө"}};
    // The reply is an array whose first entry holds the saved values under the keys they were sent
    // with.
    const DemoJson saved = ask("POST", "/encounter/encounter/composition", DemoJson{{"templateId", "tpl-complaint"}, {"visitId", "vis-003"}, {"data", values}});
    ASSERT_TRUE(saved.is_array());
    EXPECT_EQ(saved[0]["d1/d2|value"], "Толгой өвдөнө");
    ask("POST", "/encounter/encounter/composition", DemoJson{{"templateId", "tpl-complaint"}, {"visitId", "vis-003"}, {"data", {{"d1/d2|value", "Дахин"}}}});

    // The second save was added to the first instead of replacing it, hence two entries. Within a
    // visit they run from oldest to newest.
    const DemoJson ofVisit = ask("POST", "/encounter/encounter/composition/results", DemoJson{{"templateIds", {"tpl-complaint"}}, {"encounterId", "vis-003"}});
    ASSERT_EQ(ofVisit["tpl-complaint"].size(), 2u);
    EXPECT_EQ(ofVisit["tpl-complaint"].back()["d1/d2|value"], "Дахин") << "the current fill is the last";
    // Across a patient's visits the order is the reverse, newest first, so the same fill is now at
    // the front.
    const DemoJson ofPatient = ask("POST", "/encounter/encounter/composition/results-by-patient", DemoJson{{"templateIds", {"tpl-complaint"}}, {"patientId", "pat-003"}});
    EXPECT_EQ(ofPatient["tpl-complaint"].front()["d1/d2|value"], "Дахин") << "the latest first";
    // The answer is keyed by visit and then by template. A visit without fills still has its key
    // with an empty list, which the lookup on a const value relies on.
    const DemoJson many = ask("POST", "/encounter/encounter/composition/results-many", DemoJson{{"templateIds", {"tpl-complaint"}}, {"encounterIds", {"vis-003", "vis-001"}}});
    EXPECT_EQ(many["vis-003"]["tpl-complaint"].size(), 2u);
    EXPECT_TRUE(many["vis-001"]["tpl-complaint"].empty());
    const DemoJson filled = ask("POST", "/encounter/encounter/templates", DemoJson{{"encounterId", {"vis-003"}}});
    // The template is named once although it was filled twice.
    EXPECT_EQ(filled["vis-003"], DemoJson::array({{{"id", "tpl-complaint"}, {"name", "Зовиур"}}}));
    EXPECT_FALSE(ask("POST", "/encounter/template/elements", DemoJson{{"templateIds", {"tpl-complaint"}}})["tpl-complaint"].empty());
    // A form for an unknown visit is refused, and the message names the visit.
    EXPECT_EQ(ask("POST", "/encounter/encounter/composition", DemoJson{{"templateId", "t"}, {"visitId", "no-visit"}, {"data", values}}, 400)["message"],
              "No visit no-visit");
}

TEST_F(DemoDesksTest, APaymentLowersWhatIsLeftOfItsInvoiceAndItsReceiptIsListed) {
    const DemoJson visit = ask("POST", "/main/visit/complete", booking("pat-020", "slot-pr-1-1400", "svc-opd-int"));
    const std::string visitId = visit["id"];
    // The reply is a bare number, kept as JSON because it is passed on unchanged in later calls.
    const DemoJson invoiceId = ask("POST", "/odoo/account/create-invoice/" + visitId);
    ASSERT_TRUE(invoiceId.is_number_integer());
    // The first invoice took the visit's single line, so nothing is left for a second.
    EXPECT_EQ(ask("POST", "/odoo/account/create-invoice/" + visitId, DemoJson(), 400)["message"], "Every service of the visit is invoiced already");
    // Reads the invoice again at each call, so the checks after each payment see its present
    // state.
    const auto invoice = [&] {
        return AccountMove::fromJson(Json::parse(erp("account.move", "read", DemoJson::array({invoiceId, DemoJson::array()}))[0].dump()));
    };
    EXPECT_EQ(invoice().amountResidual(), 15000.0);
    // The invoice lists show what it comes to.
    EXPECT_EQ(invoice().amountTotalSigned(), 15000.0);
    const DemoJson made = erp("account.move", "read", DemoJson::array({invoiceId, DemoJson::array()}))[0];
    // 1,364 is 15,000 / 11 rounded to a whole number, as for a ten per cent tax that the total
    // already includes.
    EXPECT_EQ(made["amount_tax_signed"], 1364.0);
    EXPECT_EQ(made["create_date"].get<std::string>().substr(0, 10), "2027-01-15");
    const DemoJson order = erp("sale.order", "read", DemoJson::array({visit["saleOrderId"]}))[0];
    // The link has to hold from the order's side as well: it lists exactly the new invoice.
    EXPECT_EQ(order["invoice_ids"], DemoJson::array({invoiceId}));

    // The payment form's register: [[[values]]] with the invoice in the context, then its run.
    const auto pay = [&](double amount) {
        // Creating the register only prepares the payment; the invoice changes when
        // action_create_payments runs with the returned id.
        const DemoJson wizard = erp("account.payment.register", "create",
                                    DemoJson::array({DemoJson::array({DemoJson::array({{{"amount", amount}, {"journal_id", 7}}})})}),
                                    DemoJson{{"context", {{"active_model", "account.move"}, {"active_ids", {invoiceId}}}}});
        EXPECT_EQ(erp("account.payment.register", "action_create_payments", DemoJson::array({wizard})), DemoJson(true));
        // The id is returned so that the test can try to run the same payment twice.
        return wizard;
    };
    const DemoJson first = pay(5000);
    // 15,000 less 5,000 leaves 10,000, so the invoice is partly paid.
    EXPECT_EQ(invoice().amountResidual(), 10000.0);
    EXPECT_EQ(invoice().paymentState(), "partial");
    // A register is used up by its run. Running it again must fail, or the 5,000 would be counted
    // twice.
    EXPECT_EQ(erp("account.payment.register", "action_create_payments", DemoJson::array({first}), DemoJson(), 400)["message"],
              "No payment waits under that id");
    // The second payment covers exactly the remaining 10,000 and brings the state to paid.
    pay(10000);
    EXPECT_EQ(invoice().amountResidual(), 0.0);
    EXPECT_EQ(invoice().paymentState(), "paid");
    const DemoJson paidVisit = ask("GET", "/main/visit/" + visitId);
    // Paying the invoice has to reach the visit too: its order line turns PAID, and the visit
    // record reads as paid.
    EXPECT_EQ(paidVisit["orderDetails"][0]["paymentStatus"], "PAID");
    EXPECT_EQ(Visit::fromJson(Json::parse(paidVisit.dump())).paymentStatus, "paid") << "the laboratory's labels follow it";

    const EBarimt receipt = EBarimt::fromJson(Json::parse(ask("POST", "/billing/ebarimt/create", DemoJson{{"invoiceId", invoiceId}, {"merchantRegno", ""}}).dump()));
    EXPECT_EQ(receipt.totalAmount, 15000.0);
    EXPECT_EQ(receipt.type(), "Хувь хүн");
    const DemoJson today = terms({term("dateCreated", "BET", "2027-01-15 00:00:00 - 2027-01-15 23:59:59")});
    // The day may hold other receipts, so the test looks for this one among them instead of
    // counting.
    std::set<std::string> listed;
    const DemoJson list = ask("POST", "/billing/ebarimt/search", today);
    for (const auto& row : list["data"]) listed.insert(row["id"].get<std::string>());
    EXPECT_TRUE(listed.count(*receipt.id));
    // An invoice takes a single receipt.
    EXPECT_EQ(ask("POST", "/billing/ebarimt/create", DemoJson{{"invoiceId", invoiceId}}, 400)["message"], "The invoice has an e-receipt already");
}

TEST_F(DemoDesksTest, APaidInvoiceIsReversedAsACreditNoteWhoseLinesTheWriteCorrects) {
    // Invoice 1002 comes from the loaded sample data; nothing in this test creates it.
    const DemoJson values{{"move_ids", {1002}}, {"reason", "Буруу"}, {"journal_id", 1}, {"date", "2027-01-15"}, {"date_mode", "custom"}};
    const DemoJson wizard = erp("account.move.reversal", "create", DemoJson::array({values}));
    ASSERT_TRUE(wizard.is_number_integer());
    // The reversal runs in two steps, as a payment does: the wizard is created, then run by its
    // id. Here the id is wrapped in two arrays, and the reply names the credit note in res_id.
    const DemoJson action = erp("account.move.reversal", "reverse_moves", DemoJson::array({DemoJson::array({wizard})}));
    ASSERT_TRUE(action["res_id"].is_number_integer());
    // The wizard is gone after its run, so the same invoice cannot be reversed twice through it.
    EXPECT_EQ(erp("account.move.reversal", "reverse_moves", DemoJson::array({DemoJson::array({wizard})}), DemoJson(), 400)["message"],
              "No reversal waits under that id");
    const auto read = [&](const DemoJson& id) {
        return AccountMove::fromJson(Json::parse(erp("account.move", "read", DemoJson::array({id, DemoJson::array()}))[0].dump()));
    };
    const AccountMove credit = read(action["res_id"]);
    // The credit note is a move of its own and starts unpaid, while the original invoice stays and
    // is marked reversed.
    EXPECT_EQ(credit.moveType(), "out_refund");
    EXPECT_EQ(credit.paymentState(), "not_paid");
    EXPECT_EQ(read(1002).paymentState(), "reversed");
    const std::vector<std::int64_t> lines = credit.invoiceLineIds();
    // Fatal on failure, since both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    const DemoJson copied = erp("account.move.line", "read", DemoJson::array({DemoJson::array({lines[0], lines[1]}), DemoJson::array()}));
    ASSERT_EQ(copied.size(), 2u);
    // A linked record is given as a pair of its id and its name.
    EXPECT_EQ(copied[1]["product_id"], DemoJson::array({34, "Сахарын шинжилгээ"}));

    // The first line removed, the second lowered from 3 to 1: the credit note pays out 5,000.
    const DemoJson commands = DemoJson::array({DemoJson::array({2, lines[0], false}), DemoJson::array({1, lines[1], {{"quantity", 1}}})});
    // In the commands, 2 removes a line and 1 updates a line with the values given.
    EXPECT_EQ(erp("account.move", "write", DemoJson::array({DemoJson::array({action["res_id"]}), {{"invoice_line_ids", commands}}})),
              DemoJson(true));
    const AccountMove corrected = read(action["res_id"]);
    EXPECT_EQ(corrected.invoiceLineIds(), (std::vector<std::int64_t>{lines[1]}));
    // One unit of the remaining line comes to 5,000. Nothing has been paid out yet, so the
    // residual equals the total.
    EXPECT_EQ(corrected.amountTotal(), 5000.0);
    EXPECT_EQ(corrected.amountResidual(), 5000.0);

    // The coupon's rewards.
    const DemoJson rewards = erp("loyalty.reward", "web_search_read", DemoJson::array());
    // The count is given beside the records; the loop then checks that the application can read
    // each of them.
    ASSERT_EQ(rewards["length"], 2);
    for (const auto& reward : rewards["records"]) EXPECT_NO_THROW((void)LoyaltyReward::fromJson(Json::parse(reward.dump())));
}

TEST_F(DemoDesksTest, ATestOrderedInTheRecordIsReceivedEnteredConfirmedAndShownToTheDoctor) {
    // The order and the matrix are asked for as the doctor, while receiving, entering and
    // confirming are done as the laboratory.
    const std::string doctor = tokenOf("doctor"), lab = tokenOf("lab");
    const DemoJson line{{"serviceId", "svc-lab-bio"}, {"quantity", 1}, {"patientId", "pat-003"}};
    const DemoJson ordered = ask("POST", "/main/order-detail/many",
                                 DemoJson{{"orderDetails", DemoJson::array({line})}, {"patientId", "pat-003"}, {"visitId", "vis-003"}}, 200, doctor);
    // The new line comes last, after any lines the visit already had.
    EXPECT_EQ(ordered["orderDetails"].back()["serviceName"], "Биохимийн шинжилгээ");

    // The specimen the order made, found by its barcode as the reception scans it.
    const DemoJson found = ask("POST", "/laboratory/specimen/search", terms({term("barcode", "EQ", "26100008")}));
    ASSERT_EQ(found["data"].size(), 1u);
    const Specimen specimen = Specimen::fromJson(Json::parse(found["data"][0].dump()));
    // Fatal on failure, because the helpers below build their requests from this id.
    ASSERT_TRUE(specimen.id);
    EXPECT_EQ(specimen.visitId, "vis-003");
    EXPECT_EQ(specimen.statusId, "$ordered");
    // Fetches the specimen's lines afresh at each call, so every check sees the effect of the step
    // before it.
    const auto lines = [&] {
        std::vector<SpecimenDetail> out;
        const DemoJson page = ask("GET", "/laboratory/specimen/detail/" + *specimen.id);
        for (const auto& row : page["data"]) out.push_back(SpecimenDetail::fromJson(Json::parse(row.dump())));
        return out;
    };
    // The one ordered service opens into three analyses, which later checks reach by index:
    // glucose, cholesterol and creatinine.
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[0].id, "ana-glu");
    EXPECT_EQ(lines()[0].nameEn, "Glucose");
    EXPECT_EQ(lines()[0].reference, "3.9-6.1");
    // A line takes no result until its specimen has been received.
    EXPECT_FALSE(lines()[0].canInputResult());
    // Builds the body of a result entry from pairs of analysis id and typed text.
    const auto results = [&](std::initializer_list<std::pair<const char*, const char*>> typed) {
        DemoJson list = DemoJson::array();
        for (const auto& [id, value] : typed) list.push_back(DemoJson{{"id", id}, {"result", value}});
        return DemoJson{{"results", list}, {"specimenId", *specimen.id}};
    };
    // The same entry that succeeds later is refused here, because the specimen is still only
    // ordered.
    EXPECT_EQ(ask("POST", "/laboratory/specimen/input-result", results({{"ana-glu", "9.8"}}), 400, lab)["message"],
              "No line of the specimen takes a result");

    const DemoJson receive{{"type", "$received"}, {"specimenIds", {*specimen.id}}};
    ask("POST", "/laboratory/specimen/collect-receive-multiple", receive, 200, lab);
    EXPECT_TRUE(lines()[0].canInputResult());
    // Receiving is not repeatable, and the message names the specimen by its barcode.
    EXPECT_EQ(ask("POST", "/laboratory/specimen/collect-receive-multiple", receive, 400, lab)["message"],
              "The specimen 26100008 is received already");
    // One request carries a high value, a normal one and an empty one, to show that the lines are
    // handled separately.
    ask("POST", "/laboratory/specimen/input-result", results({{"ana-glu", "9.8"}, {"ana-chol", "4.1"}, {"ana-cre", ""}}), 200, lab);
    EXPECT_EQ(lines()[0].result, "9.8");
    // 9.8 lies above the upper bound of the reference 3.9-6.1, hence H; the cholesterol below gets
    // an empty flag.
    EXPECT_EQ(lines()[0].flag, "H");
    EXPECT_EQ(lines()[0].localFlag(), "H");
    EXPECT_EQ(lines()[1].flag, "");
    EXPECT_EQ(lines()[2].status->id, "$received") << "a line without a result waits";

    // Confirmed lines reach the doctor's matrix; the specimen stays at its least advanced line.
    EXPECT_EQ(ask("POST", "/laboratory/specimen/confirm-result", DemoJson{{"analyzeIds", {"ana-cre"}}, {"specimenIds", {*specimen.id}}, {"statusId", "$confirmed"}},
                  400, lab)["message"], "Креатинин has no result to confirm");
    // The specimen id is repeated, once for each analysis, so the two lists have the same length.
    ask("POST", "/laboratory/specimen/confirm-result",
        DemoJson{{"analyzeIds", {"ana-glu", "ana-chol"}}, {"specimenIds", {*specimen.id, *specimen.id}}, {"statusId", "$confirmed"}}, 200, lab);
    EXPECT_EQ(lines()[0].status->id, "$confirmed");
    const DemoJson matrix = ask("GET", "/laboratory/visits/get-matrix/pat-003", DemoJson(), 200, doctor);
    // Name, result and flag are joined into one text per row. An empty flag leaves a trailing
    // blank, as in the expected "Холестерин 4.1 ".
    std::vector<std::string> shown;
    for (const auto& row : matrix["data"]) {
        const LabResultSimple result = LabResultSimple::fromJson(Json::parse(row.dump()));
        shown.push_back(result.nameMn.value_or("") + " " + result.result.value_or("") + " " + result.flag.value_or(""));
        EXPECT_TRUE(result.confirmedDate) << row.dump();
    }
    // Comparing the whole list also shows that creatinine, which has no confirmed result, stays
    // out of the doctor's view.
    EXPECT_EQ(shown, (std::vector<std::string>{"Глюкоз 9.8 H", "Холестерин 4.1 "}));
    const DemoJson view = ask("GET", "/laboratory/visits/result/vis-003");
    EXPECT_NO_THROW((void)LabOrderResult::fromJson(Json::parse(view.dump())));
    // The last specimen is the one ordered here; the visit may have had others before.
    EXPECT_EQ(view["specimens"].back()["detail"][0]["flag"], "H");
    const DemoJson period = ask("POST", "/laboratory/visits/analyses_types",
                                DemoJson{{"startDate", "2027-01-15T00:00:00"}, {"endDate", "2027-01-15T23:59:59"}, {"typeIds", DemoJson::array()}, {"allType", true}});
    // The visit has to appear in the period with at least the three lines ordered here; older ones
    // may add to them.
    bool listed = false;
    for (const auto& visit : period)
        if (visit["visitId"] == "vis-003") listed = visit["data"].size() >= 3;
    EXPECT_TRUE(listed);
    const DemoJson orders = ask("POST", "/laboratory/main_order/search", terms({term("visitId", "EQ", "vis-003")}));
    // Two lines are confirmed but creatinine is still at received, and that line sets the status
    // of the whole specimen.
    EXPECT_EQ(orders["data"].back()["specimen"]["status"]["nameEn"], "received");
    // Empty lists are refused instead of counting as a success that confirmed nothing.
    EXPECT_EQ(ask("POST", "/laboratory/specimen/confirm-result", DemoJson{{"analyzeIds", DemoJson::array()}, {"specimenIds", DemoJson::array()}, {"statusId", "$confirmed"}},
                  400, lab)["message"], "No analysis is chosen");
}

TEST_F(DemoDesksTest, ThePalettesSearchAndThePatientsHistoryFindThePatient) {
    const DemoJson hits = ask("POST", "/elastic/general/search-general", terms({term("name", "LI", "Сэржмядаг")}, 30));
    // Without this check an empty answer would pass, as the loop would have nothing to test.
    ASSERT_FALSE(hits["data"].empty());
    for (const auto& hit : hits["data"]) {
        const ElasticSearchGeneral read = ElasticSearchGeneral::fromJson(Json::parse(hit.dump()));
        EXPECT_NE(read.name.value_or("").find("Сэржмядаг"), std::string::npos);
        EXPECT_EQ(read.modelType, "PATIENT");
    }
    // The history is asked for by patient, and no visit of another patient may slip in.
    const DemoJson visits = ask("POST", "/encounter/encounter/search", terms({term("patientId", "EQ", "pat-003")}));
    ASSERT_FALSE(visits["data"].empty());
    for (const auto& visit : visits["data"]) EXPECT_EQ(visit["patientId"], "pat-003");
}

TEST_F(DemoDesksTest, EachDeskSignsInToTheMenuOfItsRole) {
    // Signs the user in and gathers the paths of the menu's items and their subitems into one set,
    // so a check need not know on which level a path stands.
    const auto paths = [&](const std::string& user) {
        std::set<std::string> out;
        const DemoJson menu = ask("POST", "/main/practitioner-user-role-menu/get", DemoJson::object(), 200, tokenOf(user));
        for (const auto& item : menu["item"]) {
            out.insert(item["path"].get<std::string>());
            // An item without a subMenu falls back to an empty array and adds just its own path.
            for (const auto& sub : item.value("subMenu", DemoJson::array())) out.insert(sub["path"].get<std::string>());
        }
        return out;
    };
    // A role is checked from both sides, since a menu that showed everything would pass the has
    // list alone.
    struct Case {
        const char* user;
        std::vector<const char*> has;
        std::vector<const char*> lacks;
    };
    const Case cases[] = {
        {"doctor", {"/outpatient", "/search_profile", "/appointment"}, {"/lab/process", "/reception"}},
        {"reception", {"/register-patient", "/appointment", "/reception"}, {"/outpatient", "/lab/process"}},
        {"lab", {"/lab/process", "/lab/examination", "/lab/confirmation"}, {"/outpatient", "/register-patient"}},
        {"cashier", {"/reception", "/ebarimtList"}, {"/outpatient", "/lab/process", "/register-patient"}},
    };
    for (const Case& c : cases) {
        const std::set<std::string> menu = paths(c.user);
        for (const char* path : c.has) EXPECT_TRUE(menu.count(path)) << c.user << " lacks " << path;
        for (const char* path : c.lacks) EXPECT_FALSE(menu.count(path)) << c.user << " has " << path;
        // The token also has to lead to the right account, not merely to a menu that fits.
        const LoggedUserInfo info = LoggedUserInfo::fromJson(Json::parse(ask("GET", "/main/user/info", DemoJson(), 200, tokenOf(c.user)).dump()));
        EXPECT_EQ(info.username, c.user);
    }
    // Without an authorization the menu is refused with 401 instead of coming back empty.
    EXPECT_EQ(ask("POST", "/main/practitioner-user-role-menu/get", DemoJson::object(), 401)["message"], "Not signed in");
}

} // namespace his::demo_desks_test
