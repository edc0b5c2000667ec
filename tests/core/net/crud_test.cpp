// The request pipeline against the loopback stub: headers, statuses, error kinds, cache boxes,
// offline answers and the failed-request capture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "core/net/crud.h"
#include "core/net/crud_error.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/base/base_table.h"
#include "support/server_fixture.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

class CrudTest : public test::ServerFixture {
protected:
    // Runs one call against the stub and blocks until it ends. Box and authorisation are the two
    // options the tests vary; by default nothing is cached and the stored token is used.
    ResponseHelper<> send(const std::string& method, const std::string& path, RequestBody body = {},
                          std::optional<std::string> box = std::nullopt, bool withAuth = true) {
        return QCoro::waitFor(Crud::baseRequest(method, QUrl(url(path)), std::move(body), box, withAuth));
    }
    // Counts what the stub has recorded since its last clearRequests(), so a test that makes
    // several calls has to clear in between. ASSERT can't be used in a function that returns a
    // value; hence the EXPECT and the guard, which keeps front() off an empty list.
    RecordedRequest onlyRequest() {
        const auto all = stub->requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? RecordedRequest{} : all.front();
    }
};

TEST_F(CrudTest, SessionHeadersFollowTheStoredLogin) {
    stub->on("GET", "/main/ping", StubReply::json("{}"));
    send("GET", "/main/ping");
    auto r = onlyRequest();
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), "");
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_FALSE(r.hasHeader("X-Tenant-Id"));

    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    // Without this the first ping would still be recorded and onlyRequest() would count two.
    stub->clearRequests();
    send("GET", "/main/ping");
    r = onlyRequest();
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(r.header("X-Tenant-Id"), "tenant-7");

    stub->clearRequests();
    // Switching authorisation off removes the token only; the tenant header is still sent.
    send("GET", "/main/ping", {}, std::nullopt, /*withAuth=*/false);
    r = onlyRequest();
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_EQ(r.header("X-Tenant-Id"), "tenant-7");
}

TEST_F(CrudTest, SessionHeadersNeverLeaveTheHospitalServer) {
    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    // A second server at its own address plays the part of a foreign host. The login is stored and
    // authorisation is left at its default, so only the differing address can account for the
    // headers being absent.
    test::StubServer terminal;
    terminal.on("POST", "/pay", StubReply::json("{}"));
    QCoro::waitFor(Crud::baseRequest("POST", QUrl(terminal.baseUrl() + "/pay"), Json::object(), std::nullopt));
    const auto seen = terminal.requests();
    // Stops here if nothing was recorded, because the next lines index the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));
    EXPECT_FALSE(seen[0].hasHeader("X-Tenant-Id"));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
}

TEST_F(CrudTest, BodiesGoOutWholeWithEveryVerb) {
    for (const char* verb : {"POST", "PUT", "DELETE"}) {
        stub->on(verb, "/main/x", StubReply::json("{}"));
        stub->clearRequests();
        send(verb, "/main/x", Json::parse(R"({"b":1,"a":"Өлзий"})"));
        const auto r = onlyRequest();
        EXPECT_EQ(r.method, verb);
        // The comparison is byte for byte. It requires "b" to stay ahead of "a", so keys keep
        // their given order instead of being sorted, and non-Latin letters to go out as UTF-8
        // instead of escapes.
        EXPECT_EQ(r.body, R"({"b":1,"a":"Өлзий"})") << verb;
    }
    stub->clearRequests();
    // A top-level array is as valid a body as an object.
    send("POST", "/main/x", Json::array({1, 2}));
    EXPECT_EQ(onlyRequest().body, "[1,2]");
}

// The stub does not read GET bodies, so this one listens on a raw socket.
TEST_F(CrudTest, GetWithABodySendsTheBody) {
    QTcpServer raw;
    // With no port given the system picks a free one, which serverPort() supplies for the address
    // below.
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&raw, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = raw.nextPendingConnection();
        // The socket pointer is captured by value because it is a local of the outer lambda and is
        // gone by the time data arrives. The buffer is captured by reference and must outlive the
        // call.
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            received += socket->readAll();
            // Data may come in several pieces, so the answer waits for the end of the headers and
            // a closing brace. If the body were not sent, no answer would go out and the status
            // check below would fail.
            if (received.contains("\r\n\r\n") && received.endsWith("}"))
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        });
    });
    const QUrl target(QStringLiteral("http://127.0.0.1:%1/main/q").arg(raw.serverPort()));
    const auto r = QCoro::waitFor(Crud::baseRequest("GET", target, Json::parse(R"({"ids":["a"]})"), std::nullopt));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_TRUE(received.startsWith("GET /main/q HTTP/1.1"));
    EXPECT_TRUE(received.endsWith(R"({"ids":["a"]})"));
}

TEST_F(CrudTest, StatusesMapToErrorTextsMessagesAndValidation) {
    struct Case {
        int status;
        const char* reply;
        bool success;
        std::optional<std::string> error;
        std::string message;
        std::string validation;
        // The reply's own message: never the status text that stands in when it said nothing.
        std::optional<std::string> own;
    };
    // The rows pin these rules: a message in the reply replaces the status text, "validation" wins
    // over "errors" when both are present, and an empty or non-object body gives no message and an
    // empty validation map. The error text comes from the status and not from the reply, so 404
    // and 422 share a general one while their messages differ.
    const Case cases[] = {
        {200, "{}", true, std::nullopt, "OK", "{}", std::nullopt},
        {200, R"({"message":"Saved"})", true, std::nullopt, "Saved", "{}", "Saved"},
        {404, R"({"message":"No patient","errors":{"id":"unknown"}})", false,
         "Error due to HTTP status code.", "No patient", R"({"id":"unknown"})", "No patient"},
        {400, R"({"validation":{"a":"x"},"errors":{"b":"y"}})", false, "Bad request", "Bad request",
         R"({"a":"x"})", std::nullopt},
        {500, "", false, "Internal server error", "Internal server error", "{}", std::nullopt},
        {422, "{}", false, "Error due to HTTP status code.", "Unprocessable entity", "{}", std::nullopt},
        {403, "[]", false, "Forbidden", "Forbidden", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        // Registering the same method and path again replaces the previous reply, so a single
        // route serves all the rows.
        stub->on("POST", "/main/s", StubReply::json(c.reply, c.status));
        const auto r = send("POST", "/main/s", Json::object());
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.isSuccess, c.success) << c.status;
        EXPECT_EQ(r.error, c.error) << c.status;
        // The "?" matches no expected message, so an absent one fails the comparison.
        EXPECT_EQ(r.message.value_or("?"), c.message) << c.status;
        EXPECT_EQ(r.ownMessage(), c.own) << c.status;
        // The caller's fallback is used exactly when the reply had no message of its own. A status
        // text such as "Forbidden" does not count as one, although it is present in r.message.
        EXPECT_EQ(replyMessageOr(r, QStringLiteral("Fallback")), QString::fromStdString(c.own.value_or("Fallback")))
            << c.status;
        // Validation is set even when the reply had none; it is then an empty object. The next
        // line dereferences it.
        ASSERT_TRUE(r.validation);
        EXPECT_EQ(r.validation->dump(), c.validation) << c.status;
        EXPECT_EQ(r.body, c.reply);
    }
}

TEST_F(CrudTest, UnauthorisedReplyClearsTheLogin) {
    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    stub->on("GET", "/main/me", StubReply::json("{}", 401));
    const auto r = send("GET", "/main/me");
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.error, "Unauth");
    // After a 401 both parts of the login must be gone. One left behind would still be sent with
    // the next call.
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(prefs().getTenantId());
}

TEST_F(CrudTest, RepliesThatCannotBeReadAreFailuresNotCrashes) {
    struct Case {
        const char* name;
        StubReply reply;
        std::optional<std::string> box;
        int status;
    };
    // C3 opens a two-byte UTF-8 sequence that 28 cannot complete, so the reply has the shape of
    // JSON but is not valid text.
    StubReply notUtf8 = StubReply::json(std::string("{\"a\":\"\xC3\x28\"}"));
    StubReply dropped;
    dropped.dropConnection = true;
    // The expected status separates two kinds of failure: where a reply arrived but could not be
    // read, the server's 200 stays; where none arrived, it is 999.
    const Case cases[] = {
        {"not JSON into a box", StubReply::json("<html>", 200), "patients", 200},
        {"not UTF-8", notUtf8, std::nullopt, 200},  // the status the server sent
        {"message not text", StubReply::json(R"({"message":5})"), std::nullopt, 200},
        {"validation not a map", StubReply::json(R"({"validation":["x"]})"), std::nullopt, 200},
        {"dropped connection", dropped, std::nullopt, 999},
    };
    for (const auto& c : cases) {
        stub->on("POST", "/main/bad", c.reply);
        const auto r = send("POST", "/main/bad", Json::object(), c.box);
        EXPECT_FALSE(r.isSuccess) << c.name;
        EXPECT_EQ(r.statusCode, c.status) << c.name;
        // Each failure has to carry some explanation; the exact wording is left open here.
        EXPECT_TRUE(r.error && !r.error->empty()) << c.name;
    }
    // Only the first case names this box. Its reply came with status 200, so the text itself must
    // be checked before anything is stored.
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());
}

TEST_F(CrudTest, UnsupportedBodyIsAnArgumentError) {
    // A bare JSON string is neither an object nor an array. It is refused before anything is sent,
    // which the request count of 0 below confirms, and the error quotes the value in its JSON
    // form.
    const auto r = send("POST", "/main/x", Json("text"));
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Invalid request body \"text\".");
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(printed("error type: CrudErrorType.argumentError"));
}

TEST_F(CrudTest, LogsOneLinePerCallWithoutBodyOrQuery) {
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"error":"E1","message":"M1"})", 500));
    send("POST", "/main/patient/search?secret=1", Json::parse(R"({"password":"p4ss"})"));
    ASSERT_FALSE(out.empty());
    // The summary of the call has to be the first line; the error and message texts of the reply
    // may follow it.
    const std::string& line = out.front();
    EXPECT_EQ(line.rfind("[POST] time: ", 0), 0u) << line;
    // The expected text runs from the path straight into the speed, so a logged "?secret=1" would
    // come in between and break the match.
    const std::string path = " status: 500 path: " + url("/main/patient/search").toStdString() + " SPEED: ";
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 3), " ms");
    EXPECT_TRUE(printed("error: E1"));
    EXPECT_TRUE(printed("message: M1"));
    // The error stream gets a single line holding the text for the status, not the server's own
    // "E1".
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0], "[ERROR]: Internal server error");
    // Every line is searched, not just the summary, since the body could slip out through any of
    // them.
    for (const auto& l : out) EXPECT_EQ(l.find("p4ss"), std::string::npos);
}

TEST_F(CrudTest, DeviceTokensAreHiddenInTheLog) {
    stub->on("DELETE", "/notification/device-token/abc123", StubReply::json("{}"));
    send("DELETE", "/notification/device-token/abc123");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().find("abc123"), std::string::npos);
    // The route stays readable in the log and only the last segment is masked.
    EXPECT_NE(out.front().find("/notification/device-token/***"), std::string::npos);
}

TEST_F(CrudTest, RepliesAreWrittenThroughAndAnsweredFromTheBoxOffline) {
    stub->on("POST", "/main/patient/search",
             StubReply::json(R"({"data":[{"id":"p1","firstName":"Bat"},{"id":"p2","firstName":"Dorj"}]})"));
    stub->on("GET", "/main/service/s9", StubReply::json(R"({"id":"s9","name":"X-ray"})"));
    // These two calls fill the boxes while the server is up, one from a list reply and one from a
    // single record.
    EXPECT_TRUE(send("POST", "/main/patient/search", Json::object(), "patients").isSuccess);
    EXPECT_TRUE(send("GET", "/main/service/s9", {}, "services").isSuccess);

    // From here on nothing answers, so anything that comes back must be from the boxes.
    stopServer();
    const auto search = send("POST", "/main/patient/search", Json::object(), "patients");
    EXPECT_TRUE(search.isSuccess);
    EXPECT_EQ(search.statusCode, 999);
    EXPECT_EQ(search.error, "Error: No response received from the server.");
    // The stored records come back wrapped in "data", the same form as the server's list reply, so
    // callers can parse both alike. The order of the records is kept too.
    const auto data = Json::parse(*search.body)["data"];
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["id"], "p1");
    EXPECT_EQ(data[1]["firstName"], "Dorj");

    const auto read = send("GET", "/main/service/s9", {}, "services");
    EXPECT_TRUE(read.isSuccess);
    EXPECT_EQ(Json::parse(*read.body)["name"], "X-ray");

    // The box exists and holds s9, but s10 was not read before. The lookup must match the record
    // asked for, not return whatever the box contains, and without a match the call fails like one
    // without a box.
    const auto missing = send("GET", "/main/service/s10", {}, "services");
    EXPECT_FALSE(missing.isSuccess);
    EXPECT_EQ(missing.statusCode, 999);
    EXPECT_FALSE(missing.body);
    EXPECT_TRUE(printed("error type: CrudErrorType.noConnectionFromServer"));
}

TEST_F(CrudTest, HostThatDoesNotExistIsAWrongUrl) {
    // The top-level name "invalid" is reserved and does not resolve, so the failure comes from the
    // name lookup and not from a refused connection.
    const auto r = QCoro::waitFor(
        Crud::baseRequest("GET", QUrl("http://no-such-host.invalid/x"), {}, std::nullopt));
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Error: The URL provided is invalid.");
    // There is no HTTP status to take a text from, so the message is empty and only the error
    // explains the failure.
    EXPECT_EQ(r.message, "");
}

TEST_F(CrudTest, MarkedWritesAreQueuedOnlyWhenTheWorkstationIsOffline) {
    const Json registration = Json::parse(R"({"requestType":"patientCreate","lastName":"Bold","firstName":"Bat"})");
    stub->on("POST", "/main/patient/create", StubReply::json("{}", 503));

    setNetwork(true);
    // The write is marked and the server is failing, yet it is not kept: while the workstation is
    // online the user sees the failure and can act on it.
    EXPECT_FALSE(send("POST", "/main/patient/create", registration).keptForResend);
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());

    // The answer tells whether the write was kept.
    setNetwork(false);
    const auto kept = send("POST", "/main/patient/create?source=desk", registration);
    EXPECT_FALSE(kept.isSuccess);
    EXPECT_TRUE(kept.keptForResend);
    // Neither a body without requestType nor one with an unknown kind is kept, and the answer says
    // so. The count of 1 below confirms that the queue agrees with the flag.
    EXPECT_FALSE(send("POST", "/main/patient/create", Json::parse(R"({"lastName":"NoMarker"})")).keptForResend);
    EXPECT_FALSE(send("POST", "/main/patient/create", Json::parse(R"({"requestType":"unknownKind"})")).keptForResend);
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 1u);
    const Json& q = queued[0];
    EXPECT_EQ(q["method"], "POST");
    EXPECT_EQ(q["type"], "patientCreate");
    EXPECT_EQ(q["retryCount"], 0);
    EXPECT_EQ(q["body"], registration);
    // The queued address keeps its query, unlike the one in the log, because the write is to be
    // sent again exactly as it was.
    EXPECT_EQ(q["url"], url("/main/patient/create?source=desk").toStdString());
    EXPECT_GE(q["id"].get<std::string>().size(), 13u);

    stopServer();
    // The network is still marked off, so a write that got no reply at all is kept just like one
    // answered with 503. It has the same body as the first and still becomes a second entry: equal
    // writes are not merged.
    send("POST", "/main/patient/create", registration);
    EXPECT_EQ(HiveQorImpl::getListData("failedRequests").size(), 2u);
}

TEST_F(CrudTest, AReplayOfAQueuedWriteThatFailsOfflineIsKeptOverItsEntry) {
    stub->on("POST", "/main/patient/create", StubReply::json("{}", 503));
    setNetwork(false);
    send("POST", "/main/patient/create", Json::parse(R"({"requestType":"patientCreate","lastName":"Bold"})"));
    ASSERT_EQ(HiveQorImpl::getListData("failedRequests").size(), 1u);
    // The id is the link between a replay and its entry, so it is read back before the replay is
    // built.
    const std::string id = HiveQorImpl::getListData("failedRequests")[0]["id"].get<std::string>();

    const Json corrected = Json::parse(R"({"requestType":"patientCreate","lastName":"Bolor"})");
    RequestHelper<> replay{"POST", QUrl(url("/main/patient/create")), corrected};
    // Names the entry that this call repeats. Without it a failure offline would add a new entry,
    // as the first send did.
    replay.queuedAs = id;
    // Two attempts, because adding instead of replacing would show up as two or three entries in
    // the count below.
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_FALSE(QCoro::waitFor(Crud::request(replay)).isSuccess);
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["id"], id);
    // The entry keeps its id but takes over the body of the replay, so a correction made before
    // resending is not lost when the resend fails.
    EXPECT_EQ(queued[0]["body"], corrected);
}

TEST_F(CrudTest, RequestReadsTheJoinedObjectAndReaderFailuresAreValues) {
    stub->on("GET", "/main/item/1", StubReply::json(R"({"id":"1","voided":true})"));
    // The id is a number where the reader wants text, so the JSON parses and the failure arises
    // only in the reader.
    stub->on("GET", "/main/item/2", StubReply::json(R"({"id":2})"));
    stub->on("GET", "/main/item/3", StubReply::json(R"([{"id":"3"}])"));

    RequestHelper<BaseTableVoid> d{"GET", QUrl(url("/main/item/1")), std::nullopt, readerOf<BaseTableVoid>()};
    auto ok = QCoro::waitFor(Crud::request(d));
    EXPECT_TRUE(ok.isSuccess);
    ASSERT_TRUE(ok.result);
    EXPECT_TRUE(ok.result->voided);

    d.url = QUrl(url("/main/item/2"));
    auto bad = QCoro::waitFor(Crud::request(d));
    EXPECT_FALSE(bad.isSuccess);
    EXPECT_FALSE(bad.result);
    // The error names the field at fault. It comes back as a value in the answer, not as an
    // exception through waitFor.
    EXPECT_NE(bad.error->find("\"id\""), std::string::npos);
    EXPECT_EQ(bad.message, bad.error) << "an unread reply tells why, not its status text";

    stub->on("GET", "/main/item/4", StubReply::json("<html>"));
    d.url = QUrl(url("/main/item/4"));
    auto text = QCoro::waitFor(Crud::request(d));
    EXPECT_FALSE(text.isSuccess);
    EXPECT_FALSE(text.result);
    EXPECT_EQ(text.error, "FormatException: the reply is not JSON");
    EXPECT_EQ(text.message, text.error);

    d.url = QUrl(url("/main/item/3"));
    auto array = QCoro::waitFor(Crud::request(d));
    // An array is not an error for the single-record call, but there is no object to read either.
    // Callers must therefore check result as well as isSuccess before using the record.
    EXPECT_TRUE(array.isSuccess);
    EXPECT_FALSE(array.result);
}

TEST_F(CrudTest, SearchCleansTheFilterAndReadsPagesAndBareArrays) {
    stub->on("POST", "/main/list", StubReply::json(R"({"page":2,"count":1,"totalPage":3,"totalCount":3,"data":[{"id":"a"}]})"));
    stub->on("POST", "/main/bare", StubReply::json(R"([{"id":"x"},{"id":"y"}])"));
    RequestHelperSearch<BaseTableId> d;
    d.method = "POST";
    d.url = QUrl(url("/main/list"));
    // One entry for each rule of the cleaning: the empty text and the null are dropped, while the
    // empty list, the nested object and the number 0 are kept. Dropping every "empty" value would
    // lose the 0 and the filter.
    d.body = Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"empty":"","none":null,"zero":0})");
    d.mapper = readerOf<BaseTableId>();
    d.getEntity = false;
    auto page = QCoro::waitFor(Crud::requestSearch(d));
    ASSERT_TRUE(page.result) << page.error.value_or("");
    EXPECT_EQ(page.result->page, 2);
    ASSERT_EQ(page.result->data.size(), 1u);
    EXPECT_EQ(page.result->data[0].id, "a");
    // Compared as text, so the order of the remaining keys is checked along with their presence.
    EXPECT_EQ(stub->requestsTo("POST", "/main/list")[0].body,
              R"({"filter":[],"range":{"count":100,"page":0},"zero":0})");

    d.url = QUrl(url("/main/bare"));
    auto bare = QCoro::waitFor(Crud::requestSearch(d));
    ASSERT_TRUE(bare.result);
    EXPECT_EQ(bare.result->data.size(), 2u);
    // A bare array carries no paging, so the defaults apply: page 1 and a total of 0, although two
    // records were read. The total can't be used as the number of records here.
    EXPECT_EQ(bare.result->page, 1);
    EXPECT_EQ(bare.result->totalCount, 0);
}

TEST_F(CrudTest, UploadsSendEachFileAsAPartNamedFile) {
    QTemporaryDir dir;
    QFile f(dir.filePath("scan.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 body");
    // The upload reads the file from disk, so the bytes must be flushed and the file closed first.
    f.close();
    prefs().setToken("tok-1");
    stub->on("POST", "/main/file/upload", StubReply::json(R"({"id":"f1"})", 201));
    // The pair holds the path to read from and the name to send. The latter is what the server
    // sees, so the local folder does not leave the machine.
    RequestHelperMultipart d{QUrl(url("/main/file/upload")), {{f.fileName(), "scan.pdf"}}};
    const auto r = QCoro::waitFor(Crud::requestMultiPart(d));
    EXPECT_TRUE(r.isSuccess);
    // 201 counts as success just as 200 does.
    EXPECT_EQ(r.statusCode, 201);
    EXPECT_EQ(r.message, "Created");
    const auto req = onlyRequest();
    ASSERT_EQ(req.parts.size(), 1u);
    EXPECT_EQ(req.parts[0].name, "file");
    EXPECT_EQ(req.parts[0].filename, "scan.pdf");
    EXPECT_EQ(req.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(req.parts[0].content, "%PDF-1.4 body");
    EXPECT_EQ(req.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(req.header("User-Agent"), "");
    // Searched for and not compared whole, because the header also carries the boundary between
    // the parts, which is not known beforehand.
    EXPECT_NE(req.header("Content-Type").find("multipart/form-data"), std::string::npos);
}

TEST(CrudErrors, FixedMessagesAndValidationLines) {
    EXPECT_EQ(getCrudErrorMessage(CrudErrorType::argumentError), "An unknown error occurred.");
    EXPECT_EQ(getCrudErrorMessage(CrudErrorType::noInternet), "Error: No internet connection detected.");
    EXPECT_EQ(crudErrorTypeText(CrudErrorType::wrongUrl), "CrudErrorType.wrongUrl");
    ResponseHelper<> r;
    // With no validation at all the list is empty, so callers need not test for it first.
    EXPECT_TRUE(r.validations().empty());
    r.validation = Json::parse(R"({"a":"Required","b":["x","y"]})");
    // Each entry gives one line without its key. A text stands as it is, and a list is joined in
    // brackets without quotes: ["x","y"] becomes "[x, y]".
    EXPECT_EQ(r.validations(), (std::vector<std::string>{"Required", "[x, y]"}));
}

// The server's own "message" survives an answer that failed to read as its record.
TEST(CrudErrors, TheBodysMessage) {
    // Only a text under "message" in an object counts. Broken JSON, an array that merely contains
    // the word, a number and an absent key all give nothing, and none of them may throw.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"not json", std::nullopt},
        {R"(["message"])", std::nullopt},
        {R"({"message":7})", std::nullopt},
        {R"({"id":"a1"})", std::nullopt},
        {R"({"message":"Slot taken"})", "Slot taken"},
    };
    for (const auto& [body, message] : cases) {
        ResponseMeta reply;
        reply.body = body;
        // fail() records a reading error on the answer. The message is then looked up in the
        // stored body, so the server's text can still be shown beside that error.
        reply.fail("Appointment: \"id\" expected value, got nothing");
        EXPECT_EQ(reply.bodyMessage(), message) << body.value_or("(none)");
    }
}

} // namespace
