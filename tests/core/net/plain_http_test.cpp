// Plain http to this machine only: the rule itself, and the hospital server refused over plain
// http elsewhere before anything is sent.
#include <gtest/gtest.h>

#include <QUrl>

#include <QCoroTask>

#include "core/net/crud.h"
#include "core/net/plain_http.h"
#include "core/store/env.h"
#include "support/server_fixture.h"

namespace his {
namespace {

TEST(PlainHttp, OnlyLoopbackAddressesMayUsePlainHttp) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://his.example.mn/main", true},
        {"http://127.0.0.1:4010/main", true},
        {"http://127.8.9.10/main", true},
        {"http://localhost:8080/main", true},
        {"http://LOCALHOST/main", true},
        {"http://[::1]:4010/main", true},
        {"http://10.0.0.5/main", false},
        {"http://127.0.0.1.example.mn/main", false},
        {"http://localhost.example.mn/main", false},
        {"http://[::ffff:10.0.0.5]/main", false},
        {"ftp://127.0.0.1/main", false},
        {"http:///main", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(secureOrLoopback(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

class PlainHttpServerTest : public test::ServerFixture {};

TEST_F(PlainHttpServerTest, TheHospitalServerOverPlainHttpElsewhereIsRefusedUnsent) {
    // The loopback stub is the hospital server: answered.
    stub->on("GET", "/main/ping", test::StubReply::json(R"({"ok":true})"));
    const auto home = QCoro::waitFor(Crud::baseRequest("GET", url("/main/ping"), {}, std::nullopt));
    EXPECT_TRUE(home.isSuccess);

    // A hospital server named by a plain http address of another machine: refused, nothing sent.
    Env::loadFromText("BASE_URL=http://192.0.2.10:9\n");
    const auto refused = QCoro::waitFor(Crud::baseRequest("GET", QUrl("http://192.0.2.10:9/main/ping"), {}, std::nullopt));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.statusCode, 999);
    EXPECT_NE(refused.error.value_or("").find("https"), std::string::npos) << refused.error.value_or("");
    EXPECT_EQ(stub->requestCount(), 1u);
}

} // namespace
} // namespace his
