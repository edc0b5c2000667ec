// The login, main, notification and file repositories against the loopback stub.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/base_filter.h"
#include "core/directory/practitioner_bodies.h"
#include "core/app/notification_item.h"
#include "core/app/auth_records.h"
#include "core/directory/registry_records.h"
#include "core/app/session_repos.h"
#include "support/server_fixture.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"

using namespace his;
using his::test::StubReply;

namespace {

class SessionReposTest : public test::ServerFixture {};

TEST_F(SessionReposTest, LoginPostsTheCredentialsAndReadsTheTokens) {
    stub->on("POST", "/oauth/login",
             StubReply::json(R"({"scope":"s","access_token":"A","refresh_token":"R","expires_in":300,)"
                             R"("refresh_expires_in":1800,"token_type":"Bearer","session_state":"x"})"));
    CreateLoginBody body;
    body.username = "doctor1";
    body.password = "pw";
    const auto r = QCoro::waitFor(AuthRepoImpl::instance().login(body));
    ASSERT_TRUE(r.isSuccess);
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->accessToken, "A");
    EXPECT_EQ(r.result->refreshToken, "R");
    EXPECT_EQ(r.result->expiresIn, 300);
    const auto seen = stub->requestsTo("POST", "/oauth/login");
    ASSERT_EQ(seen.size(), 1u);
    // Both bodies are parsed before comparison, so the order of keys doesn't matter here.
    EXPECT_EQ(Json::parse(seen[0].body), Json::parse(R"({"username":"doctor1","password":"pw"})"));
    // This comparison is on the text, so it also fixes the field order and the number format: 300
    // is received as an integer and written back as 300.0.
    EXPECT_EQ(r.result->toJson().dump(),
              R"({"scope":"s","access_token":"A","refresh_token":"R","expires_in":300.0,)"
              R"("refresh_expires_in":1800.0,"token_type":"Bearer","session_state":"x"})");
}

TEST_F(SessionReposTest, RefusedLoginIsUnauthorisedAndClearsTheStoredLogin) {
    // The old token is stored first, so that its absence after the refused login shows it was
    // removed and not merely never set.
    prefs().setToken("old");
    stub->on("POST", "/oauth/login", StubReply::json(R"({"message":"bad"})", 401));
    CreateLoginBody body;
    body.username = "u";
    body.password = "wrong";
    const auto r = QCoro::waitFor(AuthRepoImpl::instance().login(body));
    EXPECT_FALSE(r.isSuccess);
    // A 401 gives this fixed text; the server's own message "bad" isn't passed on.
    EXPECT_EQ(r.error, "Unauth");
    EXPECT_FALSE(prefs().getToken());
}

TEST_F(SessionReposTest, InfoAndLookups) {
    stub->on("GET", "/main/user/info",
             StubReply::json(R"({"userId":"u1","username":"doc","organization":{"id":"o1","name":"H"},"roles":["a"]})"));
    const auto info = QCoro::waitFor(AuthRepoImpl::instance().getInfo());
    ASSERT_TRUE(info.result);
    EXPECT_EQ(info.result->userId, "u1");
    ASSERT_TRUE(info.result->organization);
    EXPECT_EQ(info.result->organization->name, "H");

    // The id "e 1" contains a space to show that ids are encoded when they become part of a path.
    stub->on("GET", "/main/equipment/e%201", StubReply::json(R"({"id":"e 1"})"));
    stub->on("POST", "/main/location-practitioner/search", StubReply::json(R"({"data":[{"id":"lp"}],"totalCount":1})"));
    stub->on("POST", "/notification/notification/search", StubReply::json(R"({"data":[{"id":"n"}],"totalCount":1})"));
    stub->on("DELETE", "/notification/device-token/tok", StubReply::json("{}"));
    stub->on("PUT", "/notification/notification/n1/read", StubReply::json("{}"));
    // The result isn't looked at; the recorded request is checked further down instead.
    QCoro::waitFor(MainRepoImpl::instance().getEquipment("e 1"));
    BaseFilter filter;
    const auto lp = QCoro::waitFor(MainRepoImpl::instance().searchLocationPractitioner(filter));
    const auto notes = QCoro::waitFor(NotificationRepoImpl::instance().searchNotifications(filter));
    EXPECT_TRUE(QCoro::waitFor(NotificationRepoImpl::instance().deleteToken("tok")).isSuccess);
    EXPECT_TRUE(QCoro::waitFor(NotificationRepoImpl::instance().read("n1")).isSuccess);
    ASSERT_TRUE(lp.result);
    EXPECT_EQ(lp.result->data.size(), 1u);
    ASSERT_TRUE(notes.result);
    EXPECT_EQ(notes.result->data.size(), 1u);
    // The stub may record the path decoded or encoded, so both spellings are added up and the sum
    // must be exactly one request.
    EXPECT_EQ(stub->requestsTo("GET", "/main/equipment/e 1").size() +
                  stub->requestsTo("GET", "/main/equipment/e%201").size(),
              1u);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/notification/notification/search").at(0).body), filter.toJson());
    // The exception leaves the call itself, with no waiting involved, so a caller gets no failed
    // response to inspect.
    EXPECT_THROW(AuthRepoImpl::instance().registerUser(), std::logic_error);
}

TEST_F(SessionReposTest, StudyImagesJoinTheBaseAddress) {
    stub->on("GET", "/images/s1", StubReply::json(R"([{"url":"/img/1.png"}])"));
    const auto r = QCoro::waitFor(FileRepoImpl::instance().studyImages("s1"));
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.result->size(), 1u);
    // The server sends a path without a host, and the repository puts the base address directly in
    // front: "/img/1.png" becomes BASE_URL followed by "/img/1.png".
    EXPECT_EQ(r.result->at(0), Env::value("BASE_URL") + "/img/1.png");
}

TEST_F(SessionReposTest, ExamListsAreEmptyOnRefusalAndFailOnBadShapes) {
    // No answer is registered for "v1", so the request is refused. The result is still present as
    // an empty list, which lets callers loop over it without checking for success.
    const auto missing = QCoro::waitFor(FileRepoImpl::instance().getExamItems("v1"));
    EXPECT_FALSE(missing.isSuccess);
    ASSERT_TRUE(missing.result);
    EXPECT_TRUE(missing.result->empty());

    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json(R"([{"name":"a"},{"name":"b"}])"));
    const auto items = QCoro::waitFor(FileRepoImpl::instance().getBase64Items("v1_finger"));
    ASSERT_TRUE(items.result);
    ASSERT_EQ(items.result->size(), 2u);
    EXPECT_EQ(items.result->at(1).toJson()["name"], "b");

    // The three bodies are nothing at all, an object where a list belongs, and a list whose item
    // isn't an object. Each must fail with an error and still give an empty list, so one bad item
    // leaves no partial result. Every round replaces the answer for the same path.
    for (const char* bad : {"", "{}", "[1]"}) {
        stub->on("GET", "/file/exam/list/v2", StubReply::json(bad));
        const auto r = QCoro::waitFor(FileRepoImpl::instance().getExamItems("v2"));
        EXPECT_FALSE(r.isSuccess) << bad;
        EXPECT_TRUE(r.error.has_value()) << bad;
        ASSERT_TRUE(r.result);
        EXPECT_TRUE(r.result->empty());
    }
}

TEST_F(SessionReposTest, TypedTextStaysInsideItsValue) {
    stub->on("PUT", "/file/exam/info/k/a b.png", StubReply::json("{}"));
    // The description holds characters with a meaning in an address. Unencoded, '&' would begin a
    // second parameter and '#' would cut off the rest; encoded, the text arrives as the single
    // parameter checked below.
    const auto r = QCoro::waitFor(FileRepoImpl::instance().updateExamFileDescription("k", "a b.png", "x&y=1#z"));
    EXPECT_TRUE(r.isSuccess);
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query, "description=x%26y%3D1%23z");
    EXPECT_EQ(seen[0].params.size(), 1u);
}

TEST_F(SessionReposTest, UploadSendsOneFilePart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PNG");
    // Closing writes the buffered bytes to disk before the upload reads the file by its path.
    f.close();
    stub->on("POST", "/file/exam/upload/v1", StubReply::json("{}"));
    const auto r = QCoro::waitFor(FileRepoImpl::instance().uploadExamFile("v1", "a&b", "", {path, {}}));
    EXPECT_TRUE(r.isSuccess);
    const auto seen = stub->requestsTo("POST", "/file/exam/upload/v1");
    ASSERT_EQ(seen.size(), 1u);
    // The description and the creator travel in the query, not as form parts, so the file is the
    // only part. The '&' is encoded as "%26", and an empty creator is still sent as a parameter
    // without a value.
    EXPECT_EQ(seen[0].query, "description=a%26b&creatorUserId=");
    ASSERT_EQ(seen[0].parts.size(), 1u);
    EXPECT_EQ(seen[0].parts[0].name, "file");
    EXPECT_EQ(seen[0].parts[0].content, "PNG");
}

} // namespace
