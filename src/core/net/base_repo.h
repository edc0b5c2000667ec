#pragma once

// The base of the repositories: the endpoint members, request descriptions for addresses made at
// run time, and the ERP calls relayed through "BASE_URL/odoo/jsonrpc". An endpoint with a fixed
// address is one line, a member of its repository (`Sends` below); a method is written by hand
// only where a call does more than send (joins, fallbacks, several calls).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QUrl>

#include "core/net/call.h"
#include "core/net/crud.h"
#include "core/net/endpoint.h"
#include "core/net/request_helper.h"
#include "core/net/response_helper.h"
#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/base/odoo_filter.h"
#include "core/base/json_record.h"

namespace his {

struct RequestOptions {
    bool clearEmptyFields = true;
    std::optional<std::string> hiveBoxName;
    bool withAuth = true;
};

struct SearchOptions {
    bool getEntity = true;
    std::optional<std::string> hiveBoxName;
};

// Whose rights the ERP relay runs a call with. Always a constant of the calling code.
enum class OdooAccess { user, admin };

// An endpoint of a repository, declared once as a member with the arguments it takes; calling it
// sends the request and answers its task:
//
//   class LabRepoImpl : public BaseRepo {
//   public:
//       static constexpr Sends<Call<LabTestTube>(const CreateBodyLabTube&)> addLabTestTube{
//           "POST", "BASE_URL/laboratory/tube/"};
//   };
//   co_await LabRepoImpl::instance().addLabTestTube(body);   // or LabRepoImpl::addLabTestTube(body)
//
// The kind (`Call<T>`, `PageCall<T>`, `RowsCall<T>`) and its fields are those of core/net/call.h;
// the argument list fixes what callers may pass (braced filters included). `describe(args...)`
// gives the request description without sending it.
template <class Signature> struct Sends;
template <class Kind, class... A> struct Sends<Kind(A...)> : Kind {
    auto describe(A... args) const { return Kind::operator()(args...); }
    auto operator()(A... args) const { return send(describe(args...)); }
};

class BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static QUrl getUrl(std::string_view endpointTemplate);

    // Request descriptions, built as the endpoint tables build theirs (core/net/call.h). Endpoints
    // with a fixed address are declared in their area's table; these serve addresses made at
    // run time.
    template <class T = NoResult>
    static RequestHelper<T> request(std::string method, std::string_view endpointTemplate,
                                    std::optional<Json> body = std::nullopt, JsonReader<T> reader = {},
                                    RequestOptions options = {}) {
        auto d = buildRequest<T>(method, getUrl(endpointTemplate), std::move(body),
                                 options.clearEmptyFields ? BodyRule::cleaned : BodyRule::whole,
                                 std::move(options.hiveBoxName), options.withAuth, Reply::ignored);
        d.mapper = std::move(reader);
        return d;
    }
    template <class T = NoResult>
    static RequestHelper<T> request(std::string method, std::string_view endpointTemplate,
                                    const BaseBody& body, JsonReader<T> reader = {},
                                    RequestOptions options = {}) {
        return request<T>(std::move(method), endpointTemplate, body.toJson(), std::move(reader),
                          std::move(options));
    }

    template <class T = BaseTableId>
    static RequestHelperSearch<T> requestSearch(std::string method, std::string_view endpointTemplate,
                                                const BaseFilter* filter, JsonReader<T> reader = replyReader<T>(),
                                                SearchOptions options = {}) {
        auto d = buildSearch<T>(method, getUrl(endpointTemplate),
                                filter ? std::optional<Json>(filter->toJson()) : std::nullopt,
                                std::move(options.hiveBoxName), options.getEntity);
        d.mapper = std::move(reader);
        return d;
    }

    template <class T = BaseTableId>
    static RequestHelperSearch<T> requestSearchAny(std::string method, std::string_view endpointTemplate,
                                                   std::optional<Json> body, JsonReader<T> reader = {}) {
        auto d = buildSearch<T>(method, getUrl(endpointTemplate), std::move(body), std::nullopt);
        d.mapper = std::move(reader);
        return d;
    }

    template <class T>
    static RequestHelperSearch<T> requestSearchArray(std::string_view endpointTemplate, JsonReader<T> rowReader) {
        auto d = buildSearch<T>("GET", getUrl(endpointTemplate), std::nullopt, std::nullopt);
        d.arrayMapper = std::move(rowReader);
        return d;
    }

    // The role-menu request: the map goes out as it is.
    static RequestHelper<> requestMap(Json body);
    static RequestHelperMultipart requestMultipart(std::string_view endpointTemplate, std::vector<PickedFile> files);

    // Sending.
    template <class D> static auto send(D d) { return ::his::send(std::move(d)); }

    // ERP calls. A failure is shown as an error toast and reported as an unsuccessful answer whose
    // result is still the empty value (null, an empty list, an empty page).
    static Json createRequestOdooBody(std::string model, std::string method, Json params,
                                      OdooAccess access = OdooAccess::user,
                                      std::optional<Json> kwargs = std::nullopt,
                                      std::string paramMethod = "execute");
    static QCoro::Task<ResponseHelper<Json>> sendJsonRcpRequest(Json body);

    template <class T>
    static QCoro::Task<ResponseHelper<ListResponse<T>>> searchOdooJsonRpcModel(
        std::string model, const BaseOdooFilter& filter, JsonReader<T> reader = replyReader<T>(),
        OdooAccess access = OdooAccess::user) {
        auto raw = co_await odooPage(createRequestOdooBody(std::move(model), "web_search_read",
                                                           filter.toJsonRpc(), access),
                                     "records", filter.count);
        co_return readOdooPage<T>(std::move(raw), reader);
    }

    template <class T>
    static QCoro::Task<ResponseHelper<std::vector<T>>> getOdooJsonRpcDocs(std::string model,
                                                                          std::vector<std::int64_t> ids,
                                                                          JsonReader<T> reader = replyReader<T>(),
                                                                          std::vector<std::string> fields = {}) {
        // (Braced lists stay out of coroutine bodies: g++ 12 rejects them there.)
        auto raw = co_await sendJsonRcpRequest(odooReadBody(std::move(model), ids, fields));
        co_return readOdooDocs<T>(std::move(raw), reader);
    }

    // The ERP's payments read grouped ("account.payment", "web_read_group", as admin): one T per
    // element of the reply's "groups".
    template <class T>
    static QCoro::Task<ResponseHelper<ListResponse<T>>> searchOdooReadGroup(BaseOdooFilter filter,
                                                                          JsonReader<T> reader = replyReader<T>()) {
        auto raw = co_await odooPage(readGroupBody(filter), "groups", filter.count);
        co_return readOdooPage<T>(std::move(raw), reader);
    }

    // Cuts the message out of the relay's error text and shows it as an error toast.
    static void odooErpParseError(const std::string& errorText);
    // The message odooErpParseError shows.
    static std::string odooErpErrorMessage(const std::string& errorText);

protected:
    // The grouped read of the payments.
    static Json readGroupBody(const BaseOdooFilter& filter);
    // The "read" call of the given records and fields.
    static Json odooReadBody(std::string model, const std::vector<std::int64_t>& ids,
                             const std::vector<std::string>& fields);

    // An ERP page: {"items": [...], "totalCount": n, "totalPage": n} from the reply's list key.
    static QCoro::Task<ResponseHelper<Json>> odooPage(Json body, std::string listKey, int pageSize);

    template <class T>
    static ResponseHelper<std::vector<T>> readOdooDocs(ResponseHelper<Json> raw, const JsonReader<T>& reader) {
        ResponseHelper<std::vector<T>> out(raw.meta());
        out.result.emplace();
        if (!raw.isSuccess || !raw.result || !raw.result->is_array()) return out;
        try {
            for (const auto& row : *raw.result) out.result->push_back(reader(row));
        } catch (const std::exception& error) {
            out.result->clear();
            out.fail(error.what());
            odooErpParseError("");
        }
        return out;
    }

    template <class T>
    static ResponseHelper<ListResponse<T>> readOdooPage(ResponseHelper<Json> raw, const JsonReader<T>& reader) {
        ListResponse<T> page;
        page.page = 0;
        page.count = 0;
        ResponseHelper<ListResponse<T>> out(raw.meta());
        if (raw.result) {
            try {
                page.totalCount = (*raw.result)["totalCount"].template get<int>();
                page.totalPage = (*raw.result)["totalPage"].template get<int>();
                for (const auto& e : (*raw.result)["items"]) page.data.push_back(reader(e));
            } catch (const std::exception& e) {
                page = ListResponse<T>();
                page.page = 0;
                out.fail(e.what());
                odooErpParseError("");
            }
        }
        out.result = std::move(page);
        return out;
    }
};

} // namespace his
