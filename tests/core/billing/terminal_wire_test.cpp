// The card terminals' wire rules: amounts, the Golomt address, and which answers pay.
#include <QByteArray>

#include <gtest/gtest.h>

#include "core/billing/terminal_wire.h"
#include "core/store/translator.h"

using namespace his;
using namespace his::terminal_wire;

namespace {

// Takes the amount as decimal text, so a case such as 12.05 is not first rounded to a double
// before Money parses it.
Money amount(const char* text) { return Money::parse(text); }

// One Money value goes out in three shapes: digits with two decimals and no point for Golomt,
// decimal text for Databank and a JSON number for TDB. Mixing them up would change the sum
// charged, since 1500 is "150000" in one and "1500.0" in another.
TEST(TerminalWire, AmountsAreWrittenAsEachServiceReadsThem) {
    struct Case {
        const char* amount;
        const char* golomt;
        const char* databank;
        double tdb;
    };
    // The small cases guard the zeros: 0.5 becomes "050", with the units digit kept and the
    // fraction padded to two places, and 12.05 becomes "1205", not "125".
    const Case cases[] = {
        {"1500", "150000", "1500.0", 1500.0}, {"12.5", "1250", "12.5", 12.5}, {"0.5", "050", "0.5", 0.5},
        {"100", "10000", "100.0", 100.0},     {"12.05", "1205", "12.05", 12.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(golomtAmount(amount(c.amount)), c.golomt);
        EXPECT_EQ(CreateBodyDatabank("1", amount(c.amount)).service_params.amount, c.databank);
        EXPECT_DOUBLE_EQ(CreateBodyTdbPosRequest("r", amount(c.amount)).amount1, c.tdb);
    }
    // Comparing the dumped text also pins the key order and the number form, 15000.0 rather than
    // 15000, which a check of single fields would not show.
    EXPECT_EQ(CreateBodyTdbPosRequest("t/1", Money::whole(15000)).toJson().dump(),
              R"({"requestId":"t/1","amount1":15000.0,"amount2":0.0,"transactionCode":"NormalPurchase","originalId":0})");
    EXPECT_EQ(CreateBodyDatabank("17", Money::whole(15000)).toJson().dump(),
              R"({"service_name":"doSaleTransaction","service_params":{"db_ref_no":"17","amount":"15000.0"}})");
}

TEST(TerminalWire, TheGolomtRequestTravelsBase64EncodedInTheAddress) {
    // An empty terminal id in the config is sent as null, while the port is passed on as text.
    const Json config = {{"GOLOMT_POS_PORT", "9"}, {"GOLOMT_POS_TERMINAL_ID", ""}};
    const auto probe = golomtProbe("tenant-7/1714550000000", config);
    EXPECT_EQ(probe.toJson().dump(),
              R"({"requestID":"tenant-7/1714550000000","portNo":"9","timeout":"540000","terminalID":null,"amount":"",)"
              R"("currencyCode":"496","operationCode":"26","bandWidth":"115200","cMode":"","cMode2":"",)"
              R"("additionalData":"","cardEntryMode":"","fileData":""})");
    // The reverse config, with a terminal but no port: the missing port becomes empty text. The
    // operation code and the filled amount set a payment apart from the probe above.
    const auto payment = golomtPayment("1714550000000", Money::whole(1500), Json{{"GOLOMT_POS_TERMINAL_ID", "T-1"}});
    EXPECT_EQ(payment.operationCode, "1");
    EXPECT_EQ(payment.amount, "150000");
    EXPECT_EQ(payment.portNo, "");
    EXPECT_EQ(payment.terminalID, "T-1");

    const std::string address = golomtAddress("http://127.0.0.1:8500", probe);
    const std::string prefix = "http://127.0.0.1:8500/requestToPos/message?data=";
    // Searching backwards from position 0 can match nowhere but at the start, so this is a
    // starts-with check. It is an ASSERT because the substr below needs the prefix to be there.
    ASSERT_EQ(address.rfind(prefix, 0), 0u);
    const QByteArray data = QByteArray::fromStdString(address.substr(prefix.size()));
    EXPECT_EQ(QByteArray::fromBase64(data).toStdString(), probe.toJson().dump());
    // By default Qt skips characters it does not know when decoding, so a good decode does not
    // prove the form. Encoding again and comparing does.
    EXPECT_EQ(QByteArray::fromBase64(data).toBase64(), data);  // standard alphabet, padded
}

TEST(TerminalWire, WhichGolomtAnswersPay) {
    // Returns an optional so that the table can hold real answers and "no answer at all" in the
    // same column.
    const auto answer = [](std::optional<std::string> code, std::optional<std::string> desc) {
        GolomtPosResponse r;
        r.responseCode = std::move(code);
        r.responseDesc = std::move(desc);
        return std::optional<GolomtPosResponse>(r);
    };
    const std::string error = translate("Error").toStdString();
    struct Case {
        std::optional<GolomtPosResponse> answer;
        bool pays;
        std::string message;
        bool reachable;
    };
    // Codes are matched exactly: "0" pays but is not the reachable answer, and "00" is the
    // reverse. For a refusal the message is the terminal's own description, else a text known for
    // the code (A1, 91), else the general error.
    const Case cases[] = {
        {answer("0", "Approved"), true, "", false},
        {answer("00", "Approved"), false, "Approved", true},
        {answer("00", std::nullopt), false, error, true},
        {answer("10", "Declined"), false, "Declined", false},
        {answer("11", std::nullopt), false, error, false},
        {answer("A1", std::nullopt), false, "Invalid request message. Invalid token", false},
        {answer("91", std::nullopt), false, "Issuer system error", false},
        {answer("57", std::nullopt), false, error, false},
        {std::nullopt, false, error, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer->responseCode.value_or("-") : "no answer");
        const Verdict v = golomtPaymentVerdict(c.answer);
        EXPECT_EQ(v.success, c.pays);
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(golomtReachable(c.answer), c.reachable);
    }
}

TEST(TerminalWire, WhichTdbAndDatabankAnswersPay) {
    const std::string error = translate("Error").toStdString();
    EXPECT_FALSE(tdbPurchaseVerdict(std::nullopt).success);
    EXPECT_EQ(tdbPurchaseVerdict(TdbPosResponse::fromJson(Json::parse(R"({"success":false})"))).message, error);
    EXPECT_EQ(tdbPurchaseVerdict(TdbPosResponse::fromJson(Json::parse(R"({"success":false,"error":"No funds"})"))).message,
              "No funds");
    // An object without a success key counts as paid; the refusals above carry an explicit false.
    EXPECT_TRUE(tdbPurchaseVerdict(TdbPosResponse::fromJson(Json::object())).success);

    // Marks the call itself as successful, so the verdict rests on the reply body alone.
    const auto databank = [](const char* reply) {
        ResponseHelper<DatabankBaseResponse> r;
        r.isSuccess = true;
        r.result = DatabankBaseResponse::fromJson(Json::parse(reply));
        return r;
    };
    EXPECT_TRUE(databankSaleVerdict(databank(R"({"status":true,"response":{"response_code":"000"}})")).success);
    // The sale code is three zeros. "00" is refused, and with no response_msg in the reply the
    // message stays empty.
    const Verdict short_code = databankSaleVerdict(databank(R"({"status":true,"response":{"response_code":"00"}})"));
    EXPECT_FALSE(short_code.success);
    EXPECT_EQ(short_code.message, "");
    EXPECT_EQ(databankSaleVerdict(databank(R"({"response":{"response_code":"05","response_msg":"Refused"}})")).message,
              "Refused");
    EXPECT_EQ(databankSaleVerdict(databank(R"({"status":false,"response":{"Exception":{"ErrorMessage":"Card declined"}}})"))
                  .message,
              "Card declined");
    // With no result to read, the message comes from the call's error, and once that is reset,
    // from the translated general text.
    ResponseHelper<DatabankBaseResponse> none;
    none.error = "Connection refused";
    EXPECT_EQ(databankSaleVerdict(none).message, "Connection refused");
    none.error.reset();
    EXPECT_EQ(databankSaleVerdict(none).message, translate("Хүсэлт амжилтгүй боллоо.").toStdString());

    const auto read = DatabankBaseResponse::fromJson(
        Json::parse(R"({"status":true,"response":{"db_ref_no":"17","response_code":"000","pos_firmware":"3.2"}})"));
    // Keys are read in snake case but written in camel case and alphabetical order, with absent
    // values as null.
    EXPECT_EQ(read.response->toString(),
              R"({"dbRefNo":"17","model":null,"posFirmware":"3.2","readerId":null,"responseCode":"000","responseMsg":null,)"
              R"("termAppName":null,"terminalDate":null,"version":null})");
    // The inner response is embedded as a string, not as a nested object, so a reader of the outer
    // text has to parse it a second time.
    EXPECT_EQ(Json::parse(read.toString())["response"], read.response->toString());
}

} // namespace
