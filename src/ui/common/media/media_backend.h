#pragma once

// Qt Multimedia (the start tone and the cameras) lives in a plugin of its own, libhis_media.so
// beside the program, loaded at its first use: the program starts without Multimedia and the
// sound libraries behind it. This header is all the plugin and the program share, so it holds
// only abstract classes over Qt's value types.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

namespace his {

// The start tone's player.
class MediaTone {
public:
    virtual ~MediaTone() = default;
    virtual void load(const QString& file) = 0;
    virtual void play() = 0;
};

// One opened system camera; released when the object goes.
class MediaCamera {
public:
    struct Events {
        std::function<void()> ready;
        std::function<void(const QString& error)> failed;
        std::function<void(const QImage& frame)> frame;
    };
    // Whatever `done` is given is called once with the saved file, or with an empty name and the error.
    using CaptureDone = std::function<void(const QString& savedAs, const QString& error)>;

    virtual ~MediaCamera() = default;
    // Starts the camera; the events tell how it goes, from the event loop.
    virtual void start(Events events) = 0;
    // Takes a still picture into `path`; false when no capture could start (`done` is not called).
    virtual bool capture(const QString& path, CaptureDone done) = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // The tone's player; null when the workstation has no audio output.
    virtual std::unique_ptr<MediaTone> tone() = 0;
    // The names of the system's cameras, in the system's order.
    virtual std::vector<QString> cameras() = 0;
    // The camera at a position of that list; null when there is none.
    virtual std::unique_ptr<MediaCamera> openCamera(int position) = 0;
};

// The function the plugin exports, by this name: its backend, made once and kept by the plugin.
using MediaBackendEntry = MediaBackend* (*)();
inline constexpr char kMediaBackendEntry[] = "hisMediaBackend";

// The plugin's backend, loaded at the first call; null (no tone, no cameras) when the plugin is
// missing or does not load, which is logged once.
MediaBackend* mediaBackend();

} // namespace his
