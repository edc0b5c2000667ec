// The shared HTTP client against the loopback stub: what crosses the wire both ways.
#include <gtest/gtest.h>

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <nlohmann/json.hpp>

#include "core/base/json.h"
#include "support/stub_server.h"

using his::Json;
using his::test::StubReply;
using his::test::StubServer;

namespace {

// Sends real HTTP requests through a QNetworkAccessManager to a stub server in the same test
// process. The post coroutine makes one POST and packs status, error and body into a plain value,
// which the tests await with QCoro::waitFor and then compare with what the stub recorded. Each
// test builds its own stub and manager, so no route or recorded request carries over.
struct WireResult {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

QCoro::Task<WireResult> post(QNetworkAccessManager& nam, QUrl url, QByteArray body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The caller of QNetworkAccessManager::post must delete the reply, so the unique_ptr takes it
    // over and frees it after the fields below are copied out.
    std::unique_ptr<QNetworkReply> reply(co_await nam.post(request, body));
    WireResult r;
    // When no status line arrived the attribute is an invalid QVariant and toInt gives 0, which
    // the dropped connection test relies on.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.body = reply->readAll();
    co_return r;
}

TEST(Loopback, KeyOrderAndUtf8SurviveBothWays) {
    StubServer stub;
    stub.on("POST", "/echo", [](const his::test::RecordedRequest& req) {
        return StubReply::json(req.body, 201);
    });
    QNetworkAccessManager nam;
    const Json sent = Json::parse(R"({"z":1,"a":"Болд","m":null})");
    const auto result = QCoro::waitFor(
        post(nam, QUrl(stub.baseUrl() + "/echo?page=2"), QByteArray::fromStdString(sent.dump())));

    EXPECT_EQ(result.status, 201);
    EXPECT_EQ(Json::parse(result.body.toStdString()).dump(), R"({"z":1,"a":"Болд","m":null})");
    const auto seen = stub.requestsTo("POST", "/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query, "page=2");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // Compared as text, so a change in key order or in the Cyrillic bytes would fail here.
    EXPECT_EQ(seen[0].body, sent.dump());
}

TEST(Loopback, DroppedConnectionGivesNoStatus) {
    StubServer stub;
    StubReply drop;
    drop.dropConnection = true;
    stub.on("POST", "/drop", drop);
    QNetworkAccessManager nam;
    const auto result = QCoro::waitFor(post(nam, QUrl(stub.baseUrl() + "/drop"), "{}"));
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.error, QNetworkReply::NoError);
}

TEST(Loopback, UnscriptedPathsAnswer404) {
    StubServer stub;
    QNetworkAccessManager nam;
    const auto result = QCoro::waitFor(post(nam, QUrl(stub.baseUrl() + "/nothing"), "{}"));
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(stub.requestCount(), 1u);
}

} // namespace
