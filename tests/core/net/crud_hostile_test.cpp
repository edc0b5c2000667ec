// The request pipeline against a hostile or broken server: replies nested too deeply, a server
// that accepts the connection and never answers, replies cut off or short of their length, a body
// that trickles in, bodies past the size limit and what reading them holds, compressed bodies
// that unpack past the decompression limit, broken chunks, and error statuses whose bodies are not
// text.
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include "core/appointment/appointment.h"
#include "core/base/base_table.h"
#include "core/base/json_view.h"
#include "core/net/crud.h"
#include "core/net/crud_error.h"
#include "core/net/picture_cache.h"
#include "core/net/reply_reader.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"
#include "support/hostile_server.h"
#include "support/resident_peak.h"
#include "support/server_fixture.h"
#include "support/shipped_translations.h"
#include "support/wait_for.h"

using namespace his;
using namespace std::chrono_literals;
using his::test::HostileReply;
using his::test::StubReply;

namespace {

std::string nestedLists(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// `size` zero bytes in gzip form, made a step at a time: about a thousandth of the size.
std::string gzipOfZeros(std::size_t size) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    const std::string zeros(std::size_t(1) << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t left = size;;) {
        const std::size_t n = std::min(left, zeros.size());
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&z);
    return out;
}

// Shorter limits for the calls of one test.
class ScopedTimeLimits {
public:
    explicit ScopedTimeLimits(CrudTimeLimits limits) : saved_(Crud::timeLimits()) { Crud::setTimeLimits(limits); }
    ~ScopedTimeLimits() { Crud::setTimeLimits(saved_); }

private:
    CrudTimeLimits saved_;
};

class ScopedSizeLimits {
public:
    explicit ScopedSizeLimits(CrudSizeLimits limits) : saved_(Crud::sizeLimits()) { Crud::setSizeLimits(limits); }
    ~ScopedSizeLimits() { Crud::setSizeLimits(saved_); }

private:
    CrudSizeLimits saved_;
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
    const std::string visit = R"({"id":"a1","visit":{"id":"v1","emdDiagnosis":{"startCode":)" + nestedLists(200) + "}}}";
    stub->on("GET", "/main/appointment/a1", StubReply::json(visit));
    RequestHelper<Appointment> one{"GET", QUrl(url("/main/appointment/a1")), std::nullopt, readerOf<Appointment>()};
    const auto record = QCoro::waitFor(Crud::request(one));
    ASSERT_TRUE(record.result) << record.error.value_or("");
    ASSERT_TRUE(record.result->visit && record.result->visit->emdDiagnosis);
    EXPECT_EQ(record.result->visit->emdDiagnosis->startCode->dump(), nestedLists(200));
}

TEST_F(CrudHostileTest, EveryCallHasATransferLimitByDefault) {
    EXPECT_EQ(Crud::timeLimits().request, 60s);
    EXPECT_GT(Crud::timeLimits().upload, Crud::timeLimits().request);
    EXPECT_EQ(Crud::timeLimits().deadline, 300s);
    EXPECT_GE(Crud::timeLimits().uploadDeadline, Crud::timeLimits().upload);
    EXPECT_EQ(Crud::sizeLimits().reply, 256 * 1024 * 1024);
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

class CrudBrokenReplyTest : public CrudHostileTest {
protected:
    ResponseHelper<> sendTo(const std::string& method, const std::string& path, RequestBody body = {},
                            std::optional<std::string> box = std::nullopt) {
        return QCoro::waitFor(Crud::baseRequest(method, QUrl(hostile.url(path)), std::move(body), box));
    }
    ResponseHelper<BaseTableId> readOne(const std::string& path) {
        return QCoro::waitFor(Crud::request(RequestHelper<BaseTableId>{"GET", QUrl(hostile.url(path)), std::nullopt, readerOf<BaseTableId>()}));
    }
    // The client's close reaches the server a moment after the call ended.
    // Generous: the server notices the close at its next send, late on a busy machine.
    bool clientClosed(const std::string& path) {
        return test::waitFor([&] { return hostile.closedByClient(path) > 0; }, 20000);
    }
    // The bytes the log says were read of a reply refused for its size.
    std::optional<std::int64_t> bytesReadOfRefusedReply() const {
        const std::string marker = "reply too large: ";
        for (const auto& line : out)
            if (line.rfind(marker, 0) == 0) return std::stoll(line.substr(marker.size()));
        return std::nullopt;
    }

    test::HostileServer hostile;
};

TEST_F(CrudBrokenReplyTest, RepliesThatBreakOffAfterTheirStatusAreTransportFailures) {
    struct Case {
        const char* name;
        HostileReply reply;
        CrudErrorType kind;
    };
    HostileReply silentAfterHeaders = HostileReply::cutAfterHeaders(100);
    silentAfterHeaders.holdOpen = true;
    const Case cases[] = {
        {"cut after the headers", HostileReply::cutAfterHeaders(100), CrudErrorType::noConnectionFromServer},
        {"short of its length", HostileReply::shortBody(R"({"id":"p1","firstName":"Ba)", 200), CrudErrorType::noConnectionFromServer},
        {"an empty body short of its length", HostileReply::shortBody("", 2), CrudErrorType::noConnectionFromServer},
        {"silent after the headers", silentAfterHeaders, CrudErrorType::generalTimeout},
    };
    ScopedTimeLimits limits({300ms, 300ms});
    for (const auto& c : cases) {
        out.clear();
        hostile.on("/main/patient/p1", c.reply);
        const auto raw = sendTo("GET", "/main/patient/p1");
        EXPECT_FALSE(raw.isSuccess) << c.name;
        EXPECT_EQ(raw.statusCode, 999) << c.name;
        EXPECT_EQ(raw.error, getCrudErrorMessage(c.kind)) << c.name;
        EXPECT_FALSE(raw.body) << c.name;
        EXPECT_TRUE(printed("error type: " + crudErrorTypeText(c.kind))) << c.name;
        const auto record = readOne("/main/patient/p1");
        EXPECT_FALSE(record.isSuccess) << c.name;
        EXPECT_FALSE(record.result) << c.name;
    }
}

TEST_F(CrudBrokenReplyTest, ACutReplyIsAnsweredFromTheBoxAsWithNoReply) {
    hostile.on("/main/service/s9", HostileReply::whole(200, R"({"id":"s9","name":"X-ray"})"));
    ASSERT_TRUE(sendTo("GET", "/main/service/s9", {}, "services").isSuccess);
    hostile.on("/main/service/s9", HostileReply::shortBody(R"({"id":"s9","na)", 40));
    const auto read = sendTo("GET", "/main/service/s9", {}, "services");
    EXPECT_TRUE(read.isSuccess);
    EXPECT_EQ(read.statusCode, 999);
    EXPECT_EQ(read.error, getCrudErrorMessage(CrudErrorType::noConnectionFromServer));
    EXPECT_EQ(Json::parse(read.body.value_or("null"))["name"], "X-ray");
}

TEST_F(CrudBrokenReplyTest, ABodyThatTricklesInEndsAtTheDeadline) {
    // One byte every 20 ms never lets the idle limit run out; sent whole it would take 4 s.
    const std::string body(200, ' ');
    hostile.on("/main/patient/search", HostileReply::trickling(body, 20ms));
    hostile.on("/file/scan.pdf", HostileReply::trickling(body, 20ms));
    CrudTimeLimits limits;
    limits.request = 2000ms;
    limits.deadline = 250ms;
    ScopedTimeLimits scoped(limits);

    const auto r = sendTo("POST", "/main/patient/search", Json::object());
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_TRUE(printed("error type: CrudErrorType.generalTimeout"));
    EXPECT_TRUE(clientClosed("/main/patient/search"));
    EXPECT_LT(hostile.bodyBytesSent("/main/patient/search"), body.size());

    EXPECT_FALSE(QCoro::waitFor(Crud::requestBytes(QUrl(hostile.url("/file/scan.pdf")))));
    EXPECT_TRUE(clientClosed("/file/scan.pdf"));
    EXPECT_LT(hostile.bodyBytesSent("/file/scan.pdf"), body.size());

    // Pictures go their own way past a disk cache, under the same deadline.
    QTemporaryDir pictures;
    PictureCache::setFolder(pictures.path());
    hostile.on("/file/photo.png", HostileReply::trickling(body, 20ms));
    EXPECT_FALSE(QCoro::waitFor(PictureCache::load(QUrl(hostile.url("/file/photo.png")))));
    EXPECT_TRUE(clientClosed("/file/photo.png"));
    EXPECT_LT(hostile.bodyBytesSent("/file/photo.png"), body.size());
    PictureCache::setFolder({});
}

TEST_F(CrudBrokenReplyTest, RepliesPastTheSizeLimitAreRefusedWithoutBeingRead) {
    constexpr std::int64_t cap = 256 * 1024;
    constexpr std::uint64_t huge = 32ull * 1024 * 1024;
    ScopedSizeLimits limits({cap});
    struct Case {
        const char* name;
        bool announced;
    };
    for (const auto& c : {Case{"announced", true}, Case{"not announced", false}}) {
        out.clear();
        const std::string path = std::string("/main/patient/search/") + (c.announced ? "a" : "u");
        hostile.on(path, HostileReply::oversized(huge, c.announced));
        const auto r = sendTo("POST", path, Json::object(), "patients");
        EXPECT_FALSE(r.isSuccess) << c.name;
        EXPECT_EQ(r.statusCode, 200) << c.name;
        EXPECT_EQ(r.error, getCrudErrorMessage(CrudErrorType::replyTooLarge)) << c.name;
        EXPECT_FALSE(r.body) << c.name;
        EXPECT_TRUE(printed("error type: CrudErrorType.replyTooLarge")) << c.name;
        // An announced length is refused before any byte; otherwise the read stops within one step.
        const auto read = bytesReadOfRefusedReply();
        ASSERT_TRUE(read) << c.name;
        if (c.announced) { EXPECT_EQ(*read, 0) << c.name; }
        else EXPECT_GT(*read, cap) << c.name;
        EXPECT_LE(*read, cap + kCrudReadStep) << c.name;
        // How much the server got out before the close depends on how fast Qt's network thread
        // drains the socket: on a loaded machine it can take the whole reply into its own buffer
        // before the refusal reaches it. Either way the connection ends; what was read is above.
        EXPECT_TRUE(test::waitFor([&] { return hostile.closedByClient(path) > 0 || hostile.bodyBytesSent(path) >= huge; },
                                  20000))
            << c.name;
    }
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());

    hostile.on("/main/patient/p1", HostileReply::oversized(huge, false));
    const auto record = readOne("/main/patient/p1");
    EXPECT_FALSE(record.result);
    EXPECT_EQ(record.error, getCrudErrorMessage(CrudErrorType::replyTooLarge));
    hostile.on("/file/big.pdf", HostileReply::oversized(huge, false));
    EXPECT_FALSE(QCoro::waitFor(Crud::requestBytes(QUrl(hostile.url("/file/big.pdf")))));

    QTemporaryDir pictures;
    PictureCache::setFolder(pictures.path());
    for (const bool announced : {true, false}) {
        const std::string path = std::string("/file/big-") + (announced ? "a" : "u") + ".png";
        hostile.on(path, HostileReply::oversized(huge, announced));
        EXPECT_FALSE(QCoro::waitFor(PictureCache::load(QUrl(hostile.url(path))))) << announced;
        EXPECT_TRUE(clientClosed(path)) << announced;
    }
    PictureCache::setFolder({});
}

TEST_F(CrudBrokenReplyTest, AReplyOfExactlyTheSizeLimitIsRead) {
    constexpr std::int64_t cap = 64 * 1024 + 7;  // not a whole number of read steps
    ScopedSizeLimits limits({cap});
    const std::string head = R"({"id":"p1","note":")";
    const std::string text = head + std::string(std::size_t(cap) - head.size() - 2, 'x') + "\"}";
    for (const bool announced : {true, false}) {
        HostileReply reply = HostileReply::whole(200, text);
        reply.unannounced = !announced;
        hostile.on("/main/patient/p1", reply);
        const auto record = readOne("/main/patient/p1");
        ASSERT_TRUE(record.result) << record.error.value_or("") << announced;
        EXPECT_EQ(record.result->id, "p1");
        EXPECT_EQ(record.body->size(), std::size_t(cap));
    }
}

TEST_F(CrudBrokenReplyTest, ErrorStatusesWithBodiesThatAreNotTextKeepTheirStatus) {
    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    hostile.on("/main/service/s1", HostileReply::whole(503, "\xC3\x28\xFF"));
    const auto busy = sendTo("GET", "/main/service/s1");
    EXPECT_FALSE(busy.isSuccess);
    EXPECT_EQ(busy.statusCode, 503);
    EXPECT_EQ(busy.error, getStatusErrorMessage(503));
    EXPECT_FALSE(busy.body);
    EXPECT_TRUE(prefs().getToken());

    hostile.on("/main/me", HostileReply::whole(401, std::string("\xFF\xFE\x00\x01", 4)));
    const auto refused = sendTo("GET", "/main/me");
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_EQ(refused.error, "Unauth");
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(prefs().getTenantId());
}

// A gzip body that unpacks to 64 MB: Qt stops unpacking it past its decompression limit (10 MB at
// this ratio). The call fails at once, with the status it came with, long before the idle limit.
TEST_F(CrudHostileTest, ACompressedBodyPastTheDecompressionLimitFailsAtOnceWhateverItsStatus) {
    StubReply bomb = StubReply::json(gzipOfZeros(std::size_t(64) << 20));
    ASSERT_LT(bomb.body.size(), std::size_t(1) << 20);
    bomb.headers.emplace("Content-Encoding", "gzip");
    CrudTimeLimits limits;
    limits.request = 30s;
    limits.deadline = 60s;
    ScopedTimeLimits scoped(limits);
    for (const int status : {200, 404, 500}) {
        out.clear();
        bomb.status = status;
        stub->on("POST", "/main/patient/search", bomb);
        QElapsedTimer waited;
        waited.start();
        const auto r = send("POST", "/main/patient/search", Json::object(), "patients");
        EXPECT_LT(waited.elapsed(), 10000) << status;
        EXPECT_FALSE(r.isSuccess) << status;
        EXPECT_EQ(r.statusCode, status);
        EXPECT_EQ(r.error, getCrudErrorMessage(CrudErrorType::replyUnreadable)) << status;
        EXPECT_FALSE(r.body) << status;
        EXPECT_TRUE(printed("error type: CrudErrorType.replyUnreadable")) << status;
    }
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());

    bomb.status = 200;
    stub->on("GET", "/main/patient/p1", bomb);
    const auto record = QCoro::waitFor(
        Crud::request(RequestHelper<BaseTableId>{"GET", QUrl(url("/main/patient/p1")), std::nullopt, readerOf<BaseTableId>()}));
    EXPECT_FALSE(record.result);
    EXPECT_EQ(record.error, getCrudErrorMessage(CrudErrorType::replyUnreadable));
    stub->on("GET", "/file/scan.pdf", bomb);
    EXPECT_FALSE(QCoro::waitFor(Crud::requestBytes(QUrl(url("/file/scan.pdf")))));
}

// The error Qt gives an error status is no content error: every such reply keeps its body, its
// message and its status (401 also ends the session, 407 asks for a proxy's login).
TEST_F(CrudHostileTest, EveryErrorStatusKeepsItsBody) {
    for (int status = 400; status < 600; ++status) {
        if (status == 401 || status == 407) continue;
        const std::string body = R"({"message":"m)" + std::to_string(status) + R"("})";
        stub->on("POST", "/main/s", StubReply::json(body, status));
        const auto r = send("POST", "/main/s", Json::object());
        EXPECT_EQ(r.statusCode, status);
        EXPECT_FALSE(r.isSuccess) << status;
        EXPECT_EQ(r.body, body) << status;
        EXPECT_EQ(r.message, "m" + std::to_string(status)) << status;
        EXPECT_EQ(r.error, getStatusErrorMessage(status)) << status;
    }
}

// Bodies that name gzip and do not unpack, on connections that stay open after them: the call
// ends at the content error, not at the idle limit.
TEST_F(CrudBrokenReplyTest, ABodyThatCannotBeUnpackedFailsAtOnceOnAConnectionThatStaysOpen) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // A gzip head, then a block of the reserved type.
    const std::string damaged("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07\x00\x00\x00", 14);
    const Case cases[] = {
        {"past the decompression limit", 200, gzipOfZeros(std::size_t(64) << 20)},
        {"a damaged stream", 200, damaged},
        {"a damaged stream with an error status", 400, damaged},
    };
    CrudTimeLimits limits;
    limits.request = 30s;
    limits.deadline = 60s;
    ScopedTimeLimits scoped(limits);
    for (const auto& c : cases) {
        out.clear();
        HostileReply reply = HostileReply::whole(c.status, c.body);
        reply.headers = "Content-Encoding: gzip\r\n";
        reply.unannounced = true;
        reply.holdOpen = true;
        hostile.on("/main/patient/p1", reply);
        QElapsedTimer waited;
        waited.start();
        const auto r = sendTo("GET", "/main/patient/p1");
        EXPECT_LT(waited.elapsed(), 10000) << c.name;
        EXPECT_FALSE(r.isSuccess) << c.name;
        EXPECT_EQ(r.statusCode, c.status) << c.name;
        EXPECT_EQ(r.error, getCrudErrorMessage(CrudErrorType::replyUnreadable)) << c.name;
        EXPECT_FALSE(r.body) << c.name;
        EXPECT_TRUE(printed("error type: CrudErrorType.replyUnreadable")) << c.name;
    }
}

// The body grows in one buffer that keeps the fast parser's room past its end (so a page is parsed
// where it is, never copied beside it) and never passes the limit plus one byte and that room.
TEST_F(CrudBrokenReplyTest, ABodyIsReadIntoOneBufferWithRoomForTheParser) {
    constexpr std::int64_t cap = std::int64_t(1) << 20;
    for (const std::size_t size : {std::size_t(100), std::size_t(kCrudReadStep), std::size_t(200 * 1024), std::size_t(cap)}) {
        for (const bool announced : {true, false}) {
            HostileReply reply = HostileReply::whole(200, std::string(size, 'x'));
            reply.unannounced = !announced;
            hostile.on("/file/body", reply);
            std::unique_ptr<QNetworkReply> sent(Crud::network().get(QNetworkRequest(QUrl(hostile.url("/file/body")))));
            const ReplyRead read = QCoro::waitFor(readReply(sent.get(), 30s, cap));
            ASSERT_FALSE(read.failure) << size << announced;
            EXPECT_EQ(read.body.size(), size) << announced;
            EXPECT_GE(read.body.capacity(), size + ParsedReply::kPadding) << size << announced;
            EXPECT_LE(read.body.capacity(), std::size_t(cap) + 1 + ParsedReply::kPadding) << size << announced;
        }
    }
}

namespace HIS_LOCAL {
constexpr std::int64_t kPeakCap = std::int64_t(64) << 20;
constexpr const char* kPeakChildVariable = "HIS_REPLY_PEAK_CHILD";
} // namespace HIS_LOCAL

// Child side of AnEndlessReplyRaisesThePeakByTheCapAlone: reads an endless reply under the
// cap in a process of its own and prints how far its resident memory rose meanwhile.
TEST_F(CrudBrokenReplyTest, EndlessReplyPeakChild) {
    if (qEnvironmentVariableIsEmpty(HIS_LOCAL::kPeakChildVariable)) GTEST_SKIP() << "runs only as the child of CrudReplyPeak";
    ScopedSizeLimits limits({HIS_LOCAL::kPeakCap});
    HostileReply endless = HostileReply::oversized(std::uint64_t(1) << 40, false);
    // About 64 MB a second, which the reader keeps up with: Qt's network thread then holds
    // little unread.
    endless.fillerPause = 1ms;
    endless.sendBuffer = 1 << 20;
    hostile.on("/main/patient/search", endless);
    // A first call brings in what any call needs once (the network thread, the code it runs).
    hostile.on("/main/patient/p1", HostileReply::whole(200, R"({"id":"p1"})"));
    ASSERT_TRUE(sendTo("GET", "/main/patient/p1").isSuccess);
    const long before = test::residentPeakKib(true);
    const auto r = sendTo("POST", "/main/patient/search", Json::object());
    const long peak = test::residentPeakKib(false);
    EXPECT_EQ(r.error, getCrudErrorMessage(CrudErrorType::replyTooLarge));
    EXPECT_GT(bytesReadOfRefusedReply().value_or(0), HIS_LOCAL::kPeakCap);
    std::printf("resident rise: %ld KiB\n", peak - before);
}

TEST(CrudReplyPeak, AnEndlessReplyRaisesThePeakByTheCapAlone) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed buffers in quarantine, so the peak counts every one";
#endif
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HIS_LOCAL::kPeakChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CrudBrokenReplyTest.EndlessReplyPeakChild"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;
    const std::string marker = "resident rise: ";
    const auto at = output.find(marker);
    ASSERT_NE(at, std::string::npos) << output;
    const std::int64_t rise = std::stoll(output.substr(at + marker.size())) * 1024;
    // The reader holds at most the cap and one byte. Qt's network thread holds besides what it has
    // taken from the socket and not yet handed on: about a step at this pace, a few megabytes more
    // when a busy machine holds the reader back; the old growth of the body held twice the cap.
    EXPECT_LT(rise, HIS_LOCAL::kPeakCap + kCrudReadStep + HIS_LOCAL::kPeakCap / 8) << output;
}

class CrudTooLargeMessageTest : public test::ShippedLanguageTest {};

TEST_P(CrudTooLargeMessageTest, IsTheShippedText) {
    const QString text = QString::fromStdString(getCrudErrorMessage(CrudErrorType::replyTooLarge));
    EXPECT_EQ(text, tr("Reply_too_large"));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_NE(text, u"Reply_too_large");
}
HIS_IN_EN_AND_MN(CrudTooLargeMessageTest);

} // namespace
