#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/net/request_helper.h"

namespace his {

class AppCircleAvatar;

// Where a new picture comes from: the system's file picker or the camera dialog (over the
// installed camera service), whose photo is "image.jpg".
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* parent) = 0;
    virtual QCoro::Task<std::optional<PickedFile>> takePhoto(QWidget* parent) = 0;
};

namespace PictureSources {
// Installs the source (nullptr: the system's); it stays owned by its caller.
void install(PictureSource* source);
PictureSource& current();
} // namespace PictureSources

// A person's round picture: the stored file from the server until a new one is picked; with the
// editable flag, an overlay under the pointer picks a file (or takes a photo with the camera
// flag), shows it at once, hands it to the pick action and uploads it (unless told not to). The
// server's file name goes to the upload action; a failed upload shows the reply's message and
// leaves the picked picture on view.
class ProfileImageUpload : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString fileName;
        std::function<void(const std::string&)> onUploaded;
        int size = 60;
        bool editable = false;
        bool camera = false;
        // Off: a picked picture is only shown and handed to onPicked, never uploaded.
        bool uploads = true;
        std::function<void(const PickedFile&)> onPicked;
    };
    explicit ProfileImageUpload(Options options, QWidget* parent = nullptr);

    AppCircleAvatar* avatar() const { return avatar_; }
    QWidget* overlay() const { return overlay_; }
    const std::optional<PickedFile>& picked() const { return picked_; }
    // Picks (or takes) a picture and starts its upload; what a tap on the overlay runs.
    QCoro::Task<void> choose();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> upload(PickedFile file);

    Options options_;
    AppCircleAvatar* avatar_;
    QWidget* overlay_;
    std::optional<PickedFile> picked_;
};

} // namespace his
