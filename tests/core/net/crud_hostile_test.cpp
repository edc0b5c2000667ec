// The request pipeline against a hostile or broken server: replies nested too deeply, and a
// server that accepts the connection and never answers.
#include <chrono>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/appointment/appointment.h"
#include "core/base/base_table.h"
#include "core/net/crud.h"
#include "core/store/hive_qor_impl.h"
#include "support/server_fixture.h"

using namespace his;
using namespace std::chrono_literals;
using his::test::StubReply;

namespace {

std::string nestedLists(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// Shorter limits for the calls of one test.
class ScopedTimeLimits {
public:
    explicit ScopedTimeLimits(CrudTimeLimits limits) : saved_(Crud::timeLimits()) { Crud::setTimeLimits(limits); }
    ~ScopedTimeLimits() { Crud::setTimeLimits(saved_); }

private:
    CrudTimeLimits saved_;
};

class CrudHostileTest : public test::ServerFixture {
protected:
    ResponseHelper<> send(const std::string& method, const std::string& path, RequestBody body = {},
                          std::optional<std::string> box = std::nullopt) {
        return QCoro::waitFor(Crud::baseRequest(method, QUrl(url(path)), std::move(body), box));
    }
};

TEST_F(CrudHostileTest, RepliesNestedTooDeeplyFailWhateverReadsThem) {
    const std::string deepVisit = R"({"id":"a1","visit":{"id":"v1","notes":)" + nestedLists(12000) + "}}";
    stub->on("GET", "/main/appointment/a1", StubReply::json(deepVisit));
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[{"id":"p1","x":)" + nestedLists(300) + "}]}"));
    stub->on("POST", "/main/notify", StubReply::json(R"({"message":)" + nestedLists(12000) + "}"));

    const auto headOnly = send("POST", "/main/notify", Json::object());
    const auto stored = send("POST", "/main/patient/search", Json::object(), "patients");
    RequestHelper<Appointment> one{"GET", QUrl(url("/main/appointment/a1")), std::nullopt, readerOf<Appointment>()};
    const auto record = QCoro::waitFor(Crud::request(one));
    RequestHelperSearch<BaseTableId> page{"POST", QUrl(url("/main/patient/search")), Json::object(),
                                          readerOf<BaseTableId>()};
    const auto list = QCoro::waitFor(Crud::requestSearch(page));

    for (const ResponseMeta* r : {&headOnly.meta(), &stored.meta(), &record.meta(), &list.meta()}) {
        EXPECT_FALSE(r->isSuccess);
        EXPECT_EQ(r->statusCode, 200);
        EXPECT_EQ(r->error.value_or("").rfind("FormatException: the JSON text nests", 0), 0u) << r->error.value_or("");
    }
    EXPECT_FALSE(record.result);
    EXPECT_FALSE(list.result);
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());
    EXPECT_TRUE(printed("error type: CrudErrorType.other"));
}

TEST_F(CrudHostileTest, RepliesWithinTheNestingLimitAreRead) {
    const std::string visit = R"({"id":"a1","visit":{"id":"v1","notes":)" + nestedLists(200) + "}}";
    stub->on("GET", "/main/appointment/a1", StubReply::json(visit));
    RequestHelper<Appointment> one{"GET", QUrl(url("/main/appointment/a1")), std::nullopt, readerOf<Appointment>()};
    const auto record = QCoro::waitFor(Crud::request(one));
    ASSERT_TRUE(record.result) << record.error.value_or("");
    ASSERT_TRUE(record.result->visit);
    EXPECT_EQ(record.result->visit->raw["notes"].dump(), nestedLists(200));
}

TEST_F(CrudHostileTest, EveryCallHasATransferLimitByDefault) {
    EXPECT_EQ(Crud::timeLimits().request, 60s);
    EXPECT_GT(Crud::timeLimits().upload, Crud::timeLimits().request);
}

TEST_F(CrudHostileTest, AServerThatNeverAnswersEndsAsGeneralTimeoutWithinTheLimit) {
    stub->on("GET", "/main/service/s1", StubReply::hangs());
    ScopedTimeLimits limits({100ms, 100ms});
    QElapsedTimer waited;
    waited.start();
    const auto r = send("GET", "/main/service/s1");
    const auto elapsed = waited.elapsed();
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_FALSE(r.body);
    EXPECT_TRUE(printed("error type: CrudErrorType.generalTimeout"));
    // Qt's timer may fire a few per cent early.
    EXPECT_GE(elapsed, 85);
    EXPECT_LT(elapsed, 10000);
    EXPECT_EQ(stub->requestsTo("GET", "/main/service/s1").size(), 1u);
}

TEST_F(CrudHostileTest, ATimedOutCallIsAnsweredFromTheBoxAndQueuedAsWithNoReply) {
    stub->on("GET", "/main/service/s9", StubReply::json(R"({"id":"s9","name":"X-ray"})"));
    ASSERT_TRUE(send("GET", "/main/service/s9", {}, "services").isSuccess);
    stub->on("GET", "/main/service/s9", StubReply::hangs());
    stub->on("POST", "/main/patient/create", StubReply::hangs());
    ScopedTimeLimits limits({100ms, 100ms});

    const auto read = send("GET", "/main/service/s9", {}, "services");
    EXPECT_TRUE(read.isSuccess);
    EXPECT_EQ(read.statusCode, 999);
    EXPECT_EQ(read.error, "Error: Operation timed out.");
    EXPECT_EQ(Json::parse(read.body.value_or("null"))["name"], "X-ray");

    setNetwork(false);
    const Json registration = Json::parse(R"({"requestType":"patientCreate","lastName":"Bold"})");
    EXPECT_FALSE(send("POST", "/main/patient/create", registration).isSuccess);
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["body"], registration);
}

TEST_F(CrudHostileTest, AnUploadThatIsNeverAnsweredEndsWithinTheUploadLimit) {
    QTemporaryDir dir;
    QFile f(dir.filePath("scan.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 body");
    f.close();
    stub->on("POST", "/main/file/upload", StubReply::hangs());
    ScopedTimeLimits limits({50ms, 200ms});
    QElapsedTimer waited;
    waited.start();
    const auto r = QCoro::waitFor(Crud::requestMultiPart({QUrl(url("/main/file/upload")), {{f.fileName(), "scan.pdf"}}}));
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_GE(waited.elapsed(), 175);  // the upload's limit, not the other calls'

    EXPECT_LT(waited.elapsed(), 10000);
}

} // namespace
