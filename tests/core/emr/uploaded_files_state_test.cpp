// The files tab's holder against the stub: the list and its count, uploads with their
// description and creator, renames, and what a failed upload keeps.
#include <fstream>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "core/emr/uploaded_files_state.h"
#include "core/store/shared_pref.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// The picked files are real files in a temporary directory that is deleted with the fixture,
// because an upload reads its content from the disk.
class UploadedFilesStateTest : public test::ServerFixture {
protected:
    // A file of `size` bytes; a large one is sparse, so it takes no room on the disk.
    PickedFile file(const QString& name, qint64 size, const QByteArray& content = "PNG") {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // With the default content and size 3 the file is already as long as asked and is not
        // resized. A larger size stretches it past the written bytes.
        if (size > content.size()) { EXPECT_TRUE(f.resize(size)); }
        f.close();
        return {path, name, size};
    }
    // Can be called again during a test to change what the next load finds. The picture list stays
    // at one item, so a count is the number of files given here plus one.
    void listFiles(const std::string& files) {
        stub->on("GET", "/file/exam/list/v1", StubReply::json(files));
        stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png"}])"));
    }

    QTemporaryDir dir;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(UploadedFilesStateTest, TwoFilesAndOnePictureCountThreeWithTheFilesFirst) {
    stub->on("GET", "/file/exam/list/v1", StubReply::json(R"([{"name":"a.pdf"},{"name":"b.pdf"}])"));
    stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png","base64":"AA=="}])"));
    std::vector<int> counts;
    UploadedFilesState files("v1", [&](int n) { counts.push_back(n); });
    ASSERT_TRUE(his::test::waitFor([&] { return !counts.empty(); }, 5000));
    // A single call with 3: the holder reports once both lists are in, not after each of them.
    EXPECT_EQ(counts, std::vector<int>{3});
    ASSERT_EQ(files.files().size(), 3u);
    EXPECT_EQ(files.files()[0].name, "a.pdf");
    EXPECT_EQ(files.files()[1].name, "b.pdf");
    EXPECT_EQ(files.files()[2].name, "scope.png");
    // The pictures are asked for first.
    const auto sent = stub->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/file/exam/list/base64/v1_endoscopy");
    EXPECT_EQ(sent[1].path, "/file/exam/list/v1");
}

TEST_F(UploadedFilesStateTest, FailedFileRequestsGiveFewerFilesWithoutAMessage) {
    stub->on("GET", "/file/exam/list/v1", StubReply::json(R"({"message":"down"})", 500));
    stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png"}])"));
    std::vector<int> counts;
    UploadedFilesState files("v1", [&](int n) { counts.push_back(n); });
    ASSERT_TRUE(his::test::waitFor([&] { return !counts.empty(); }, 5000));
    // The refused file list counts as empty and the picture still arrives, so the total is 0 + 1.
    EXPECT_EQ(counts, std::vector<int>{1});
    EXPECT_EQ(files.files()[0].name, "scope.png");
}

TEST_F(UploadedFilesStateTest, AnUploadSendsItsDescriptionAndCreatorThenTheListsLoadAgain) {
    // The space and the ampersand are there to be escaped: a bare "&" would end the creator's
    // value in the query and start another parameter.
    prefs().setLoggedInUser(Json{{"practitionerId", "pr 1&2"}});
    listFiles(R"([{"name":"a.pdf"}])");
    // The lists change at the moment the upload arrives, so the new file can only show up if the
    // holder loads them after the upload and not from what it already had.
    stub->on("POST", "/file/exam/upload/v1", [this](const test::RecordedRequest&) {
        listFiles(R"([{"name":"a.pdf"},{"name":"scan.png","description":"Хэвлий #1"}])");
        return StubReply::json("{}");
    });
    std::vector<int> counts;
    UploadedFilesState files("v1", [&](int n) { counts.push_back(n); });
    // The first load has to be over before the requests are cleared below; otherwise its two list
    // requests could mix with the three that are checked.
    ASSERT_TRUE(his::test::waitFor([&] { return counts.size() == 1; }, 5000));
    ASSERT_TRUE(files.choose(file("scan.png", 3)));
    // For a file not yet sent, this sets the description that goes with the upload. The file
    // itself is still sent as scan.png.
    files.rename("scan.png", "Хэвлий #1");
    stub->clearRequests();

    EXPECT_TRUE(QCoro::waitFor(files.uploadFile(files.chosen().front())));
    const auto sent = stub->requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/file/exam/upload/v1");
    // Cyrillic letters go as their UTF-8 bytes, a space as %20, "#" as %23 and "&" as %26, so "pr
    // 1&2" becomes pr%201%262.
    EXPECT_EQ(sent[0].query, "description=%D0%A5%D1%8D%D0%B2%D0%BB%D0%B8%D0%B9%20%231&creatorUserId=pr%201%262");
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].name, "file");
    EXPECT_EQ(sent[0].parts[0].filename, "scan.png");
    EXPECT_EQ(sent[0].parts[0].content, "PNG");
    EXPECT_EQ(sent[1].path, "/file/exam/list/base64/v1_endoscopy");
    EXPECT_EQ(sent[2].path, "/file/exam/list/v1");
    // One file and one picture at first, then two files and the picture after the reload.
    EXPECT_EQ(counts, (std::vector<int>{2, 3}));
    ASSERT_EQ(files.files().size(), 3u);
    // Index 1 is the new file, because the picture comes after the files at index 2.
    EXPECT_EQ(files.files()[1].description, "Хэвлий #1");
    EXPECT_TRUE(files.chosen().empty());
    EXPECT_FALSE(files.isUploading());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Uploaded");
}

TEST_F(UploadedFilesStateTest, AFailedUploadShowsTheMessageAndKeepsTheFile) {
    listFiles("[]");
    stub->on("POST", "/file/exam/upload/v1", StubReply::json(R"({"message":"Disk full"})", 507));
    // No count callback is given here, and the holder must work without one.
    UploadedFilesState files("v1", {});
    ASSERT_TRUE(files.choose(file("scan.png", 3)));
    EXPECT_FALSE(QCoro::waitFor(files.uploadFile(files.chosen().front())));
    // The file stays chosen and selected after the refusal, so the user can send it again without
    // picking it anew.
    ASSERT_EQ(files.chosen().size(), 1u);
    EXPECT_EQ(files.selected(), QStringLiteral("scan.png"));
    EXPECT_FALSE(files.isUploading());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Disk full");

    // A file gone from the disk is not sent; the generic error shows and the list stays.
    const PickedFile gone = file("gone.png", 3);
    ASSERT_TRUE(files.choose(gone));
    // Removed after it was chosen, so that it is the upload, and not the choice, that meets the
    // missing file.
    ASSERT_TRUE(QFile::remove(gone.path));
    stub->clearRequests();
    EXPECT_FALSE(QCoro::waitFor(files.uploadFile(gone)));
    EXPECT_TRUE(stub->requestsTo("POST", "/file/exam/upload/v1").empty());
    // scan.png from the refused upload and gone.png: neither failure takes a file off the list.
    EXPECT_EQ(files.chosen().size(), 2u);
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "error");
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(UploadedFilesStateTest, ARenameSendsTheNameAsOneSegmentAndNoBody) {
    listFiles("[]");
    // The stub is given the name unescaped. Sent as it is, the "#" or the "?" would cut the path
    // short and the request would not match.
    stub->on("PUT", "/file/exam/info/v1/a b#?.pdf", StubReply::json("{}"));
    UploadedFilesState files("v1", {});
    EXPECT_TRUE(QCoro::waitFor(files.saveDescription("a b#?.pdf", "../x?y#z")));
    const auto sent = stub->requestsTo("PUT", "/file/exam/info/v1/a b#?.pdf");
    ASSERT_EQ(sent.size(), 1u);
    // The slash, "?" and "#" of the description are escaped while the dots stay, so the text
    // remains one value of the query.
    EXPECT_EQ(sent[0].query, "description=..%2Fx%3Fy%23z");
    EXPECT_TRUE(sent[0].body.empty());

    stub->on("PUT", "/file/exam/info/v1/b.pdf", StubReply::json(R"({"message":"no"})", 400));
    EXPECT_FALSE(QCoro::waitFor(files.saveDescription("b.pdf", "x")));
}

namespace {
namespace HIS_LOCAL {
// The process's peak resident memory in KiB; the peak is first set back to the current use
// where the system allows it.
long peakKib(bool reset) {
    // On Linux, writing 5 here sets the peak back to the current resident size. The stream is a
    // temporary, so it is flushed and closed before the status is read. If the file cannot be
    // opened, the write does nothing and the old peak stands.
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    // The label "VmHWM:" is six characters long; std::stol skips the blanks after it and stops at
    // the unit.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    // Reached when the status file has no such line. This peak covers the whole life of the
    // process and is not lowered by the reset above.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace HIS_LOCAL
} // namespace

TEST_F(UploadedFilesStateTest, ALargeUploadStreamsFromTheDisk) {
    listFiles("[]");
    // The stub's handlers run in this process, so a kept copy of the 200 MiB would count towards
    // the peak being measured.
    stub->keepPartContents(false);
    stub->on("POST", "/file/exam/upload/v1", StubReply::json("{}"));
    UploadedFilesState files("v1", {});
    const qint64 size = qint64(200) * 1024 * 1024;
    ASSERT_TRUE(files.choose(file("large.bin", size)));
    // Measured after the file was made and chosen, so that the difference covers the upload alone.
    const long before = HIS_LOCAL::peakKib(true);
    EXPECT_TRUE(QCoro::waitFor(files.uploadFile(files.chosen().front())));
    const long after = HIS_LOCAL::peakKib(false);
    const auto sent = stub->requestsTo("POST", "/file/exam/upload/v1");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 1u);
    // The stub still counts the bytes of the part, which shows that the whole file arrived though
    // its content was dropped.
    EXPECT_EQ(sent[0].parts[0].size, std::size_t(size));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed buffers in quarantine, so the peak counts every read chunk.
    (void)before;
    (void)after;
#else
    // The peaks are in KiB and the size in bytes, hence the factor 1024. For 209715200 bytes the
    // growth must stay under 20971520, which is 20 MiB; an upload that read the file into memory
    // whole would go far beyond it.
    EXPECT_LT((after - before) * 1024, size / 10) << before << " KiB before, " << after << " KiB after";
#endif
}

} // namespace
} // namespace his
