// Opening the video-meeting site: only an http or https address the system can open is opened;
// every other one is told as a debug line naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/url_opener.h"
#include "core/base/log.h"
#include "core/reception/video_meeting_launch.h"

namespace his {

TEST(VideoMeetingLaunchTest, OnlyAWebAddressTheSystemCanOpenIsOpened) {
    struct Case {
        const char* address;
        bool openable;
        bool asked;   // the system was asked
        bool opened;
    } cases[] = {
        {"https://meet.example.test/room", true, true, true},
        {"http://meet.example.test/room", true, true, true},
        {"https://meet.example.test/room", false, true, false},
        {"ftp://meet.example.test/room", true, false, false},
        {"file:///etc/passwd", true, false, false},
        {"meet.example.test/room", true, false, false},
        {"", true, false, false},
    };
    std::vector<std::string> lines;
    diag::setSink([&](diag::Stream, std::string_view line) { lines.emplace_back(line); });
    for (const Case& c : cases) {
        // Lines are dropped per row, so the check below sees just what this launch wrote.
        lines.clear();
        auto recorder = std::make_unique<RecordingUrlOpener>(c.openable);
        // The raw pointer is taken before ownership moves into the opener slot; without it the
        // recorder could not be questioned after the launch.
        RecordingUrlOpener* opener = recorder.get();
        setUrlOpener(std::move(recorder));
        const QUrl address(QString::fromLatin1(c.address), QUrl::StrictMode);
        EXPECT_EQ(launchVideoMeeting(address), c.opened) << c.address;
        // Asking and opening are checked apart: the third row is asked and refused, while the ftp
        // row must not reach the system at all, although its recorder would say yes.
        EXPECT_EQ(opener->asked().size(), c.asked ? 1 : 0) << c.address;
        EXPECT_EQ(opener->opened(), c.opened ? QList<QUrl>{address} : QList<QUrl>{}) << c.address;
        if (c.opened) {
            EXPECT_TRUE(lines.empty()) << c.address;
        } else {
            // Exactly one line is expected, with the address as given; the empty address leaves
            // nothing after the colon and space.
            EXPECT_EQ(lines, std::vector<std::string>{std::string("Cannot launch url: ") + c.address}) << c.address;
        }
    }
    // The sink refers to the local list of lines, so it has to go before the test returns.
    diag::setSink({});
    setUrlOpener(nullptr);
}

} // namespace his
