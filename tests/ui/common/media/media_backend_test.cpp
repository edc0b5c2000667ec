// The media plugin is found beside the program (here the build folder) and loaded at its first
// use, as in the program; the system cameras go through it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/common/camera/camera_service.h"
#include "ui/common/media/media_backend.h"

namespace his::media_backend_test {

TEST(MediaBackend, LoadsThePluginOnceAtItsFirstUse) {
    MediaBackend* media = mediaBackend();
    ASSERT_NE(media, nullptr) << "libhis_media.so beside the build";
    EXPECT_EQ(mediaBackend(), media);
    EXPECT_EQ(media->openCamera(-1), nullptr);
    EXPECT_EQ(media->openCamera(int(media->cameras().size())), nullptr);
}

TEST(MediaBackend, TheSystemCamerasAreThePlugins) {
    setCameraService(nullptr);
    EXPECT_EQ(cameraService().cameras(), mediaBackend()->cameras());
    EXPECT_EQ(cameraService().open(int(mediaBackend()->cameras().size())), nullptr);
}

} // namespace his::media_backend_test
