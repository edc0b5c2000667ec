#pragma once

// A picture source that answers the files a test gives it and counts what was asked.

#include <optional>

#include "ui/common/profile_image_upload.h"

namespace his::test {

class ScriptedPictures : public PictureSource {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget*) override {
        ++picks;
        co_return file;
    }
    QCoro::Task<std::optional<PickedFile>> takePhoto(QWidget*) override {
        ++photos;
        co_return photo;
    }
    std::optional<PickedFile> file, photo;
    int picks = 0, photos = 0;
};

} // namespace his::test
