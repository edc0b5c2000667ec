/*
 * Builds the request bodies for the ERP relay, sends them and turns the replies into results.
 * Every body comes from createRequestOdooBody and goes out through sendJsonRcpRequest, which
 * unwraps the reply and reports failures; odooPage adds list and page handling on top. Errors take
 * one path: the answer is marked unsuccessful and odooErpParseError shows a toast with the text
 * that odooErpErrorMessage extracts.
 */
#include "core/net/base_repo.h"

#include <climits>

#include <QRegularExpression>

#include "core/base/json_parse.h"
#include "core/base/map_extensions.h"
#include "core/store/translator.h"
#include "core/base/notifier.h"

namespace his {

QUrl BaseRepo::getUrl(std::string_view endpointTemplate) { return resolveEndpoint(endpointTemplate); }

RequestHelper<> BaseRepo::requestMap(Json body) {
    RequestHelper<> d;
    d.method = "POST";
    d.url = getUrl("BASE_URL/main/practitioner-user-role-menu/get");
    d.body = std::move(body);
    return d;
}

RequestHelperMultipart BaseRepo::requestMultipart(std::string_view endpointTemplate, std::vector<PickedFile> files) {
    return {getUrl(endpointTemplate), std::move(files)};
}

Json BaseRepo::createRequestOdooBody(std::string model, std::string method, Json params, OdooAccess access,
                                     std::optional<Json> kwargs, std::string paramMethod) {
    Json body = Json::object();
    body["model"] = std::move(model);
    body["method"] = std::move(method);
    body["execute"] = std::move(paramMethod);
    body["service"] = "object";
    body["params"] = std::move(params);
    // Without keyword arguments the key is still sent, with a JSON null.
    body["kwargs"] = kwargs ? std::move(*kwargs) : Json();
    body["admin"] = access == OdooAccess::admin;
    return body;
}

// The two lists become the two positional arguments of "read": ids 3 and 4 with the field "name"
// give params [[3, 4], ["name"]].
Json BaseRepo::odooReadBody(std::string model, const std::vector<std::int64_t>& ids,
                           const std::vector<std::string>& fields) {
    Json params = Json::array();
    params.push_back(Json(ids));
    params.push_back(Json(fields));
    return createRequestOdooBody(std::move(model), "read", std::move(params));
}

// Success can come with a null result: an empty body, an envelope without "result" and a literal
// null all end that way, so callers must check the value as well as isSuccess. A failure has
// already shown its toast when this returns.
QCoro::Task<ResponseHelper<Json>> BaseRepo::sendJsonRcpRequest(Json body) {
    auto answer = co_await Crud::requestSearch(
        requestSearchAny<BaseTableId>("POST", "BASE_URL/odoo/jsonrpc", std::move(body)));
    ResponseHelper<Json> out(answer.meta(), Json());
    if (!answer.isSuccess) {
        odooErpParseError(answer.body.value_or(""));
        co_return out;
    }
    if (!answer.body || answer.body->empty()) co_return out;
    Json decoded = parseJsonOrDiscarded(*answer.body);
    if (decoded.is_discarded()) {
        out.fail("The ERP reply is not JSON");
        odooErpParseError(*answer.body);
        co_return out;
    }
    // A relay that answers in a JSON-RPC envelope: its error is a failure, its result the value.
    if (decoded.is_object() && decoded.contains("jsonrpc")) {
        // A null "error" counts as none, so an envelope carrying both keys still yields its
        // result. An error object is dumped to text so that the message can be searched for in it.
        if (const auto e = decoded.find("error"); e != decoded.end() && !e->is_null()) {
            const std::string text = e->is_string() ? e->get<std::string>() : e->dump();
            out.fail(text);
            odooErpParseError(text);
            co_return out;
        }
        // r points into decoded, so the result is copied into a Json of its own before decoded is
        // overwritten.
        const auto r = decoded.find("result");
        decoded = r != decoded.end() ? Json(*r) : Json();
    }
    out.result = std::move(decoded);
    co_return out;
}

namespace {
// A record count of the ERP that the page arithmetic holds without overflow.
bool erpCountInRange(const Json& count) {
    // Only whole, non-negative numbers pass: -1, 2.5, "7" and null are refused. The limit,
    // 1073741823, leaves about as much room again for the page size added later.
    return count.is_number_unsigned() && count.get<std::uint64_t>() <= std::uint64_t(INT_MAX / 2);
}
} // namespace

// Reshapes a reply into items, totalCount and totalPage. A failed request returns at once without
// a second toast, since sendJsonRcpRequest has shown one.
QCoro::Task<ResponseHelper<Json>> BaseRepo::odooPage(Json body, std::string listKey, int pageSize) {
    auto raw = co_await sendJsonRcpRequest(std::move(body));
    ResponseHelper<Json> out(raw.meta());
    if (!raw.isSuccess) co_return out;
    // The default page, used as it stands when the reply is not an object, so a successful answer
    // always has all three keys.
    Json page = {{"items", Json::array()}, {"totalCount", 0}, {"totalPage", 0}};
    if (raw.result && raw.result->is_object()) {
        const Json& reply = *raw.result;
        const auto items = reply.find(listKey);
        const auto length = reply.find("length");
        // A missing key is accepted and leaves its default, but a key of the wrong type fails the
        // whole reply. That check is what makes the later get<int>() fit.
        if ((items != reply.end() && !items->is_array()) ||
            (length != reply.end() && !erpCountInRange(*length))) {
            out.fail("Unexpected ERP reply");
            odooErpParseError("");
            out.result = std::move(page);
            co_return out;
        }
        if (items != reply.end()) page["items"] = *items;
        const int total = length != reply.end() ? length->get<int>() : 0;
        // The page count rounds up: 41 records at 20 a page give (41 + 19) / 20 = 3 pages.
        page["totalCount"] = total;
        // A page size of 0 gives no pages instead of a division by zero.
        page["totalPage"] = pageSize > 0 ? (total + pageSize - 1) / pageSize : 0;
    }
    out.result = std::move(page);
    co_return out;
}

Json BaseRepo::readGroupBody(const BaseOdooFilter& filter) {
    return createRequestOdooBody("account.payment", "web_read_group", filter.toJsonRpc(), OdooAccess::admin);
}

// Takes what stands between "arguments=[" and the first "]" after it: "arguments=['Not allowed']"
// gives 'Not allowed' with its quotes. Line breaks become spaces first because the dot in the
// pattern does not match them. Text without such a part, the empty one included, gives the
// translated "Error".
std::string BaseRepo::odooErpErrorMessage(const std::string& errorText) {
    QString text = QString::fromStdString(errorText);
    text.replace('\n', ' ').replace('\r', ' ');
    static const QRegularExpression arguments(QStringLiteral(R"(arguments=\[(.*?)\])"));
    const auto match = arguments.match(text);
    if (match.hasMatch()) return match.captured(1).toStdString();
    return translate("Error").toStdString();
}

void BaseRepo::odooErpParseError(const std::string& errorText) {
    Notifier::error(QString::fromStdString(odooErpErrorMessage(errorText)));
}

} // namespace his
