/*
 * Turns one TerminalBehaviour into handlers on three stub servers. script() wraps each service's
 * answer function in scripted(), which first tries the reply shared by all services and calls the
 * service's own function for approve, decline and slow. Calling script() again replaces the
 * handlers under the same methods and paths, so a test can change the behaviour between two
 * requests.
 */
#include "support/terminal_services.h"

#include <functional>
#include <optional>

#include <QByteArray>

#include "core/base/json.h"

namespace his::test {
namespace {

// The Golomt request carried Base64-encoded in the "data" query value, read from the raw query
// ("+" must not become a blank).
Json golomtRequestOf(const RecordedRequest& r) {
    // Everything after the marker is taken as the value, up to the end of the query: "data=e30="
    // yields "e30=", which decodes to "{}".
    const std::string marker = "data=";
    const auto at = r.query.find(marker);
    if (at == std::string::npos) return Json();
    const QByteArray text = QByteArray::fromBase64(QByteArray::fromStdString(r.query.substr(at + marker.size())));
    // With exceptions off, text that is not JSON gives a discarded value, which golomtAnswer()
    // turns into a 400.
    return Json::parse(text.toStdString(), nullptr, false);
}

StubReply golomtAnswer(const RecordedRequest& r, TerminalBehaviour b) {
    const Json request = golomtRequestOf(r);
    // A query without the marker arrives here as null and fails the object test.
    if (request.is_discarded() || !request.is_object()) return StubReply::json(R"({"message":"bad request"})", 400);
    const bool probe = request.value("operationCode", "") == "26";
    Json result = Json::object();
    if (b == TerminalBehaviour::decline) {
        result["responseCode"] = "10";
        result["responseDesc"] = "Declined";
    } else {
        result["responseCode"] = probe ? "00" : "0";
        result["responseDesc"] = "Approved";
        result["data"] = "";
    }
    // The result is JSON text inside a JSON string, so the client has to parse twice: first the
    // envelope, then the value of PosResult.
    return StubReply::json(Json{{"PosResult", result.dump()}}.dump());
}

StubReply tdbPurchase(const RecordedRequest& r, TerminalBehaviour b) {
    const Json request = Json::parse(r.body, nullptr, false);
    // A decline travels with HTTP status 200; the body alone tells it from an approval.
    if (b == TerminalBehaviour::decline) return StubReply::json(R"({"success":false,"error":"Card declined","responseCode":51})");
    Json answer = Json::object();
    answer["success"] = true;
    // The id and amount are echoed from the request. The object test matters because value()
    // throws on any other kind of JSON; such a body is answered with an empty id and amount 0.
    answer["requestId"] = request.is_object() ? request.value("requestId", "") : "";
    answer["amount1"] = request.is_object() ? request.value("amount1", 0.0) : 0.0;
    answer["approvalCode"] = "A1B2C3";
    answer["responseCode"] = 0;
    return StubReply::json(answer.dump());
}

StubReply databankSale(TerminalBehaviour b) {
    if (b == TerminalBehaviour::decline)
        return StubReply::json(R"({"status":false,"response":{"Exception":{"ErrorMessage":"Card declined"}}})");
    return StubReply::json(R"({"status":true,"response":{"db_ref_no":"1714550000000","response_code":"000","response_msg":"Approved"}})");
}

// The behaviours every service shares; none for approve and decline, which each answers its way.
std::optional<StubReply> commonAnswer(TerminalBehaviour b) {
    switch (b) {
    case TerminalBehaviour::refuse: return StubReply::json(R"({"message":"Terminal busy"})", 503);
    case TerminalBehaviour::silent: return StubReply::hangs();
    case TerminalBehaviour::malformed: return StubReply::json("<html>terminal error</html>");
    // Slow comes here together with approve and decline, since it needs the service's own answer
    // before the delay is added.
    default: return std::nullopt;
    }
}

StubServer::Handler scripted(TerminalBehaviour b, std::chrono::milliseconds slowBy,
                             std::function<StubReply(const RecordedRequest&, TerminalBehaviour)> answer) {
    // The captures are copies, because the handler outlives the script() call that made it.
    return [b, slowBy, answer](const RecordedRequest& r) {
        if (auto common = commonAnswer(b)) return *common;
        StubReply reply = answer(r, b);
        // The answer functions test for decline alone, so slow has produced an approval by now and
        // just gets its delay.
        if (b == TerminalBehaviour::slow) reply.delay = slowBy;
        return reply;
    };
}

} // namespace

// The stubs are created by their member initialisers, so they are already listening when this
// scripts them.
TerminalServices::TerminalServices() { script(TerminalBehaviour::approve); }

void TerminalServices::script(TerminalBehaviour b, std::chrono::milliseconds slowBy) {
    golomt->on("GET", "/requestToPos/message", scripted(b, slowBy, golomtAnswer));
    const std::string terminal = std::string("/terminal/") + kSerial;
    // This handler ignores the behaviour it is given, so a declining terminal still describes
    // itself; refuse, silent, slow and malformed do apply.
    tdb->on("GET", terminal + "/info", scripted(b, slowBy, [](const RecordedRequest&, TerminalBehaviour) {
                return StubReply::json(R"({"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"})");
            }));
    tdb->on("POST", terminal + "/purchase", scripted(b, slowBy, tdbPurchase));
    tdb->on("GET", "/", scripted(b, slowBy, [](const RecordedRequest&, TerminalBehaviour) {
                return StubReply::json(std::string(R"([{"serialNumber":")") + kSerial +
                                       R"(","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM3"}])");
            }));
    databank->on("POST", "/sale", scripted(b, slowBy, [](const RecordedRequest&, TerminalBehaviour behaviour) {
                     return databankSale(behaviour);
                 }));
}

std::string TerminalServices::golomtAddress() const { return golomt->baseUrl().toStdString(); }
std::string TerminalServices::tdbAddress() const { return tdb->baseUrl().toStdString(); }
std::string TerminalServices::databankAddress() const { return databank->baseUrl().toStdString() + "/sale"; }

} // namespace his::test
