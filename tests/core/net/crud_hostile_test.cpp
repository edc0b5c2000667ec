// The request pipeline against a hostile or broken server: replies nested too deeply, a server
// that accepts the connection and never answers, replies cut off or short of their length, a body
// that trickles in, bodies past the size limit, and error statuses whose bodies are not text.
#include <chrono>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/appointment/appointment.h"
#include "core/base/base_table.h"
#include "core/net/crud.h"
#include "core/net/crud_error.h"
#include "core/net/picture_cache.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"
#include "support/hostile_server.h"
#include "support/server_fixture.h"
#include "support/shipped_translations.h"
#include "support/wait_for.h"

using namespace his;
using namespace std::chrono_literals;
using his::test::HostileReply;
using his::test::StubReply;

namespace {

// Builds valid JSON whose only peculiarity is its depth: nestedLists(2) gives "[[]]". The depth
// must be at least 1 to yield a JSON value, since 0 gives an empty string.
std::string nestedLists(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// Shorter limits for the calls of one test.
class ScopedTimeLimits {
public:
    // The member initialiser runs before the body, so saved_ holds the limits that were in force
    // before the new ones are set. The limits are static state of Crud, shared by every later call
    // in the process.
    explicit ScopedTimeLimits(CrudTimeLimits limits) : saved_(Crud::timeLimits()) { Crud::setTimeLimits(limits); }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise the short limits would leak into the tests that follow.
    ~ScopedTimeLimits() { Crud::setTimeLimits(saved_); }

private:
    CrudTimeLimits saved_;
};

// The same save and restore for the reply size limit. An instance must stay in scope for as long
// as the calls it is meant to affect.
class ScopedSizeLimits {
public:
    explicit ScopedSizeLimits(CrudSizeLimits limits) : saved_(Crud::sizeLimits()) { Crud::setSizeLimits(limits); }
    ~ScopedSizeLimits() { Crud::setSizeLimits(saved_); }

private:
    CrudSizeLimits saved_;
};

class CrudHostileTest : public test::ServerFixture {
protected:
    // Path is joined to the stub's address. Without a box the call has no cached answer to fall
    // back on, so a failure shows up as a failure.
    ResponseHelper<> send(const std::string& method, const std::string& path, RequestBody body = {},
                          std::optional<std::string> box = std::nullopt) {
        // waitFor runs an event loop until the coroutine finishes, which lets sockets and timers
        // work while the test itself reads as plain blocking code.
        return QCoro::waitFor(Crud::baseRequest(method, QUrl(url(path)), std::move(body), box));
    }
};

TEST_F(CrudHostileTest, RepliesNestedTooDeeplyFailWhateverReadsThem) {
    // Three depths are in play. The 12000 lists here and in the notify reply are far past the
    // limit, while the search reply has 300 lists inside two objects and an array, 303 levels. The
    // next test has 203 levels accepted, so the limit lies between the two.
    const std::string deepVisit = R"({"id":"a1","visit":{"id":"v1","notes":)" + nestedLists(12000) + "}}";
    stub->on("GET", "/main/appointment/a1", StubReply::json(deepVisit));
    stub->on("POST", "/main/patient/search", StubReply::json(R"({"data":[{"id":"p1","x":)" + nestedLists(300) + "}]}"));
    stub->on("POST", "/main/notify", StubReply::json(R"({"message":)" + nestedLists(12000) + "}"));

    // Four ways to consume a reply are tried in turn: the bare call, the call that stores into a
    // box, the single record reader and the page reader. Each has to refuse the depth as an
    // ordinary failed answer.
    const auto headOnly = send("POST", "/main/notify", Json::object());
    const auto stored = send("POST", "/main/patient/search", Json::object(), "patients");
    RequestHelper<Appointment> one{"GET", QUrl(url("/main/appointment/a1")), std::nullopt, readerOf<Appointment>()};
    const auto record = QCoro::waitFor(Crud::request(one));
    RequestHelperSearch<BaseTableId> page{"POST", QUrl(url("/main/patient/search")), Json::object(),
                                          readerOf<BaseTableId>()};
    const auto list = QCoro::waitFor(Crud::requestSearch(page));

    // The pointers refer to the metadata inside the four local answers, which outlive the loop.
    for (const ResponseMeta* r : {&headOnly.meta(), &stored.meta(), &record.meta(), &list.meta()}) {
        EXPECT_FALSE(r->isSuccess);
        // The server did answer, so its own 200 stays in place although the call failed. Callers
        // therefore can't judge success by the status alone.
        EXPECT_EQ(r->statusCode, 200);
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the message is left open and printed if the check fails.
        EXPECT_EQ(r->error.value_or("").rfind("FormatException: the JSON text nests", 0), 0u) << r->error.value_or("");
    }
    EXPECT_FALSE(record.result);
    EXPECT_FALSE(list.result);
    // The search was sent with this box, so an empty list shows that a refused reply is not
    // written through.
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());
    EXPECT_TRUE(printed("error type: CrudErrorType.other"));
}

TEST_F(CrudHostileTest, RepliesWithinTheNestingLimitAreRead) {
    // 200 lists inside three objects make 203 levels, the accepted side of the limit.
    const std::string visit = R"({"id":"a1","visit":{"id":"v1","emdDiagnosis":{"startCode":)" + nestedLists(200) + "}}}";
    stub->on("GET", "/main/appointment/a1", StubReply::json(visit));
    RequestHelper<Appointment> one{"GET", QUrl(url("/main/appointment/a1")), std::nullopt, readerOf<Appointment>()};
    const auto record = QCoro::waitFor(Crud::request(one));
    ASSERT_TRUE(record.result) << record.error.value_or("");
    ASSERT_TRUE(record.result->visit && record.result->visit->emdDiagnosis);
    // Dumping the parsed value must give back the same brackets, which shows that all 200 levels
    // were kept and not cut down to some depth.
    EXPECT_EQ(record.result->visit->emdDiagnosis->startCode->dump(), nestedLists(200));
}

TEST_F(CrudHostileTest, EveryCallHasATransferLimitByDefault) {
    // These read the limits in force, so they hold only while each test that shortens them puts
    // them back. That is why the scoped classes are used throughout.
    EXPECT_EQ(Crud::timeLimits().request, 60s);
    EXPECT_GT(Crud::timeLimits().upload, Crud::timeLimits().request);
    EXPECT_EQ(Crud::timeLimits().deadline, 300s);
    // An upload's total deadline may not be shorter than its idle limit, or the idle limit could
    // not take effect.
    EXPECT_GE(Crud::timeLimits().uploadDeadline, Crud::timeLimits().upload);
    EXPECT_EQ(Crud::sizeLimits().reply, 256 * 1024 * 1024);
}

TEST_F(CrudHostileTest, AServerThatNeverAnswersEndsAsGeneralTimeoutWithinTheLimit) {
    stub->on("GET", "/main/service/s1", StubReply::hangs());
    // The first value is the limit for ordinary calls, the second the one for uploads.
    ScopedTimeLimits limits({100ms, 100ms});
    QElapsedTimer waited;
    waited.start();
    const auto r = send("GET", "/main/service/s1");
    // Taken before the checks, so that their own time does not count towards the wait.
    const auto elapsed = waited.elapsed();
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_FALSE(r.body);
    EXPECT_TRUE(printed("error type: CrudErrorType.generalTimeout"));
    // Qt's timer may fire a few per cent early.
    EXPECT_GE(elapsed, 85);
    // The ceiling is loose on purpose for slow machines, yet well under the default limit of 60 s,
    // so it still fails if the shortened limit is ignored.
    EXPECT_LT(elapsed, 10000);
    // Exactly one request reached the stub: a timed-out call is not repeated behind the caller's
    // back.
    EXPECT_EQ(stub->requestsTo("GET", "/main/service/s1").size(), 1u);
}

TEST_F(CrudHostileTest, ATimedOutCallIsAnsweredFromTheBoxAndQueuedAsWithNoReply) {
    stub->on("GET", "/main/service/s9", StubReply::json(R"({"id":"s9","name":"X-ray"})"));
    // This call fills the box with a good reply. It is an ASSERT because the later cached read
    // means nothing without that entry.
    ASSERT_TRUE(send("GET", "/main/service/s9", {}, "services").isSuccess);
    stub->on("GET", "/main/service/s9", StubReply::hangs());
    stub->on("POST", "/main/patient/create", StubReply::hangs());
    ScopedTimeLimits limits({100ms, 100ms});

    const auto read = send("GET", "/main/service/s9", {}, "services");
    // A cached answer counts as success but keeps status 999 and the error text. Code that must
    // tell fresh data from stored data has to look at those two.
    EXPECT_TRUE(read.isSuccess);
    EXPECT_EQ(read.statusCode, 999);
    EXPECT_EQ(read.error, "Error: Operation timed out.");
    // With no body the text "null" is parsed instead, so the comparison fails cleanly rather than
    // reading an empty optional.
    EXPECT_EQ(Json::parse(read.body.value_or("null"))["name"], "X-ray");

    setNetwork(false);
    // The requestType entry marks the write as one that may be queued. The network is switched off
    // first because marked writes are kept only while the workstation counts as offline.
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
    // Closing flushes the bytes to disk before the upload opens the file by name.
    f.close();
    stub->on("POST", "/main/file/upload", StubReply::hangs());
    // The two limits are set well apart so that the elapsed time tells which one ended the call.
    // At 50 ms it would be the ordinary limit; the check for at least 175 ms accepts only the
    // upload's 200 ms, with some room for an early timer.
    ScopedTimeLimits limits({50ms, 200ms});
    QElapsedTimer waited;
    waited.start();
    const auto r = QCoro::waitFor(Crud::requestMultiPart({QUrl(url("/main/file/upload")), {{f.fileName(), "scan.pdf"}}}));
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_GE(waited.elapsed(), 175);  // the upload's limit, not the other calls'

    EXPECT_LT(waited.elapsed(), 10000);
}

// Adds a second server next to the fixture's stub, one that can break a reply in the middle.
// Replies on it are set by path alone, so the same path answers a GET and a POST alike.
class CrudBrokenReplyTest : public CrudHostileTest {
protected:
    ResponseHelper<> sendTo(const std::string& method, const std::string& path, RequestBody body = {},
                            std::optional<std::string> box = std::nullopt) {
        return QCoro::waitFor(Crud::baseRequest(method, QUrl(hostile.url(path)), std::move(body), box));
    }
    // Goes through the record reader, so that tests can check both the failure and the absence of
    // a half-read record.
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
        // The log line carries the byte count right after this marker, and stoll stops at the
        // first character that is not a digit. The first matching line wins, so a test that makes
        // several calls must clear the log between them.
        const std::string marker = "reply too large: ";
        for (const auto& line : out)
            if (line.rfind(marker, 0) == 0) return std::stoll(line.substr(marker.size()));
        return std::nullopt;
    }

    // GoogleTest builds a new fixture for each test, so replies and counters on this server start
    // empty every time.
    test::HostileServer hostile;
};

TEST_F(CrudBrokenReplyTest, RepliesThatBreakOffAfterTheirStatusAreTransportFailures) {
    struct Case {
        const char* name;
        HostileReply reply;
        CrudErrorType kind;
    };
    // Announces 100 bytes, sends none and keeps the connection open. Nothing but the time limit
    // can end this call, hence a timeout, while the same reply with a closed connection counts as
    // a lost server.
    HostileReply silentAfterHeaders = HostileReply::cutAfterHeaders(100);
    silentAfterHeaders.holdOpen = true;
    // In the second case 26 bytes arrive of 200 announced. The third sends nothing of 2 announced:
    // an empty body is a legitimate reply elsewhere, so here only the length gives the break away.
    const Case cases[] = {
        {"cut after the headers", HostileReply::cutAfterHeaders(100), CrudErrorType::noConnectionFromServer},
        {"short of its length", HostileReply::shortBody(R"({"id":"p1","firstName":"Ba)", 200), CrudErrorType::noConnectionFromServer},
        {"an empty body short of its length", HostileReply::shortBody("", 2), CrudErrorType::noConnectionFromServer},
        {"silent after the headers", silentAfterHeaders, CrudErrorType::generalTimeout},
    };
    // Needed for the silent case, which would otherwise wait out the default limit in both of its
    // calls.
    ScopedTimeLimits limits({300ms, 300ms});
    for (const auto& c : cases) {
        // Three cases expect the same error kind, so a log line left from an earlier one would
        // satisfy the check for the next.
        out.clear();
        hostile.on("/main/patient/p1", c.reply);
        const auto raw = sendTo("GET", "/main/patient/p1");
        EXPECT_FALSE(raw.isSuccess) << c.name;
        // The headers arrived, but a reply that is not complete is treated as no reply: the
        // server's status is replaced by 999 and the partial text is not handed over.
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
    // Only 14 of 40 announced bytes arrive. They already contain the id, so this also guards
    // against the stored record being overwritten by a fragment.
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
    // The idle limit is set far above the deadline, so an end at about 250 ms can come only from
    // the deadline. By then roughly 12 of the 200 bytes have been sent.
    limits.request = 2000ms;
    limits.deadline = 250ms;
    ScopedTimeLimits scoped(limits);

    const auto r = sendTo("POST", "/main/patient/search", Json::object());
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    EXPECT_EQ(r.error, "Error: Operation timed out.");
    EXPECT_TRUE(printed("error type: CrudErrorType.generalTimeout"));
    // Waiting for the close comes first, because the count of sent bytes is final only once the
    // server has noticed it.
    EXPECT_TRUE(clientClosed("/main/patient/search"));
    EXPECT_LT(hostile.bodyBytesSent("/main/patient/search"), body.size());

    // The plain byte download has no error text to inspect; an empty result is its failure.
    EXPECT_FALSE(QCoro::waitFor(Crud::requestBytes(QUrl(hostile.url("/file/scan.pdf")))));
    EXPECT_TRUE(clientClosed("/file/scan.pdf"));
    EXPECT_LT(hostile.bodyBytesSent("/file/scan.pdf"), body.size());

    // Pictures go their own way past a disk cache, under the same deadline.
    QTemporaryDir pictures;
    // The folder is static state of the cache, while the directory goes away with this scope. The
    // reset at the end of the test must be reached, which is why the checks in between are EXPECT
    // and not ASSERT.
    PictureCache::setFolder(pictures.path());
    hostile.on("/file/photo.png", HostileReply::trickling(body, 20ms));
    EXPECT_FALSE(QCoro::waitFor(PictureCache::load(QUrl(hostile.url("/file/photo.png")))));
    EXPECT_TRUE(clientClosed("/file/photo.png"));
    EXPECT_LT(hostile.bodyBytesSent("/file/photo.png"), body.size());
    PictureCache::setFolder({});
}

TEST_F(CrudBrokenReplyTest, RepliesPastTheSizeLimitAreRefusedWithoutBeingRead) {
    constexpr std::int64_t cap = 256 * 1024;
    // 128 times the limit, so a call that read everything would stand out clearly from one that
    // stopped just past the limit.
    constexpr std::uint64_t huge = 32ull * 1024 * 1024;
    ScopedSizeLimits limits({cap});
    struct Case {
        const char* name;
        bool announced;
    };
    // The two cases exercise different checks: an announced length can be judged from the headers,
    // an unannounced one only by counting what arrives.
    for (const auto& c : {Case{"announced", true}, Case{"not announced", false}}) {
        out.clear();
        // Each case gets its own path, which keeps the server's counters of closes and sent bytes
        // apart.
        const std::string path = std::string("/main/patient/search/") + (c.announced ? "a" : "u");
        hostile.on(path, HostileReply::oversized(huge, c.announced));
        const auto r = sendTo("POST", path, Json::object(), "patients");
        EXPECT_FALSE(r.isSuccess) << c.name;
        // Unlike a timeout or a cut reply, a refusal keeps the status that the server sent.
        EXPECT_EQ(r.statusCode, 200) << c.name;
        EXPECT_EQ(r.error, getCrudErrorMessage(CrudErrorType::replyTooLarge)) << c.name;
        EXPECT_FALSE(r.body) << c.name;
        EXPECT_TRUE(printed("error type: CrudErrorType.replyTooLarge")) << c.name;
        // An announced length is refused before any byte; otherwise the read stops within one step.
        const auto read = bytesReadOfRefusedReply();
        ASSERT_TRUE(read) << c.name;
        if (c.announced) { EXPECT_EQ(*read, 0) << c.name; }
        else EXPECT_GT(*read, cap) << c.name;
        // Without an announced length the reader has to go past the limit to know that it was
        // exceeded, so the count is above the limit but by one read step at most.
        EXPECT_LE(*read, cap + kCrudReadStep) << c.name;
        // How much the server got out before the close depends on how fast Qt's network thread
        // drains the socket: on a loaded machine it can take the whole reply into its own buffer
        // before the refusal reaches it. Either way the connection ends; what was read is above.
        EXPECT_TRUE(test::waitFor([&] { return hostile.closedByClient(path) > 0 || hostile.bodyBytesSent(path) >= huge; },
                                  20000))
            << c.name;
    }
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());

    // The same refusal through the record reader and then the byte download, both without an
    // announced length, where the count while reading is the only protection.
    hostile.on("/main/patient/p1", HostileReply::oversized(huge, false));
    const auto record = readOne("/main/patient/p1");
    EXPECT_FALSE(record.result);
    EXPECT_EQ(record.error, getCrudErrorMessage(CrudErrorType::replyTooLarge));
    hostile.on("/file/big.pdf", HostileReply::oversized(huge, false));
    EXPECT_FALSE(QCoro::waitFor(Crud::requestBytes(QUrl(hostile.url("/file/big.pdf")))));

    QTemporaryDir pictures;
    PictureCache::setFolder(pictures.path());
    // Pictures are loaded by separate code, so both forms of oversized reply are tried on that
    // route as well.
    for (const bool announced : {true, false}) {
        const std::string path = std::string("/file/big-") + (announced ? "a" : "u") + ".png";
        hostile.on(path, HostileReply::oversized(huge, announced));
        EXPECT_FALSE(QCoro::waitFor(PictureCache::load(QUrl(hostile.url(path))))) << announced;
        EXPECT_TRUE(clientClosed(path)) << announced;
    }
    PictureCache::setFolder({});
}

TEST_F(CrudBrokenReplyTest, AReplyOfExactlyTheSizeLimitIsRead) {
    // 65543 bytes. The odd 7 makes the last read a partial one, where an off-by-one in the
    // counting would show.
    constexpr std::int64_t cap = 64 * 1024 + 7;  // not a whole number of read steps
    ScopedSizeLimits limits({cap});
    const std::string head = R"({"id":"p1","note":")";
    // The filler is sized from the other pieces: 19 bytes of head, 65522 of filler and 2 to close
    // the string and the object give exactly the limit.
    const std::string text = head + std::string(std::size_t(cap) - head.size() - 2, 'x') + "\"}";
    for (const bool announced : {true, false}) {
        HostileReply reply = HostileReply::whole(200, text);
        // The reader must accept a body equal to the limit both when the length is known
        // beforehand and when it is only counted.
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
    // Not valid UTF-8: C3 must be followed by a continuation byte, which 28 is not, and FF does
    // not occur in UTF-8 at all.
    hostile.on("/main/service/s1", HostileReply::whole(503, "\xC3\x28\xFF"));
    const auto busy = sendTo("GET", "/main/service/s1");
    EXPECT_FALSE(busy.isSuccess);
    EXPECT_EQ(busy.statusCode, 503);
    EXPECT_EQ(busy.error, getStatusErrorMessage(503));
    // Bytes that can't be text are left out of the answer, while the status and its message still
    // tell the caller what happened.
    EXPECT_FALSE(busy.body);
    // A 503 leaves the login alone. The 401 below removes both token and tenant even though its
    // body is just as unreadable.
    EXPECT_TRUE(prefs().getToken());

    // The length is given because the data contains a zero byte, at which a string built from the
    // bare literal would end.
    hostile.on("/main/me", HostileReply::whole(401, std::string("\xFF\xFE\x00\x01", 4)));
    const auto refused = sendTo("GET", "/main/me");
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_EQ(refused.error, "Unauth");
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(prefs().getTenantId());
}

class CrudTooLargeMessageTest : public test::ShippedLanguageTest {};

TEST_P(CrudTooLargeMessageTest, IsTheShippedText) {
    const QString text = QString::fromStdString(getCrudErrorMessage(CrudErrorType::replyTooLarge));
    EXPECT_EQ(text, tr("Reply_too_large"));
    EXPECT_FALSE(text.isEmpty());
    // If the key had no translation, both sides of the first comparison could show the bare key
    // and still agree. This check catches that.
    EXPECT_NE(text, u"Reply_too_large");
}
// A TEST_P body runs only for the parameters its suite is instantiated with, so the test depends
// on this line.
HIS_IN_EN_AND_MN(CrudTooLargeMessageTest);

} // namespace
