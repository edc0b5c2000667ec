// The media plugin (libhis_media.so): the start tone and the system's cameras through Qt
// Multimedia. It knows nothing of the program but ui/common/media/media_backend.h.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "ui/common/media/media_backend.h"

namespace his {
namespace {

// Plays one local file through the system's audio output. load() must come before play(), as the
// player has no source until then.
class QtMediaTone : public MediaTone {
public:
    QtMediaTone() { player_.setAudioOutput(&output_); }
    void load(const QString& file) override { player_.setSource(QUrl::fromLocalFile(file)); }
    void play() override { player_.play(); }

private:
    // Declared before the player that points to it, so it is built first and destroyed last.
    QAudioOutput output_;
    QMediaPlayer player_;
};

// The live image from a video sink, stills from an image capture written to a file.
class QtMediaCamera : public MediaCamera {
public:
    explicit QtMediaCamera(const QCameraDevice& device) : camera_(device) {
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setVideoSink(&sink_);
    }
    // The body runs while the members still exist, so a change reported during the stop still
    // finds `events_`; the handler below ignores it because active is then false.
    ~QtMediaCamera() override { camera_.stop(); }

    // Stores the callbacks and connects the signals before the camera starts, so a signal raised
    // during the start is not lost. Meant for one call per object: a second would connect the
    // handlers again and report each frame twice.
    void start(Events events) override {
        events_ = std::move(events);
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) {
            if (events_.frame) events_.frame(frame.toImage());
        });
        QObject::connect(&camera_, &QCamera::activeChanged, &camera_, [this](bool active) {
            // `ready_` latches, so a camera that goes inactive and active again reports ready just
            // once.
            if (active && !ready_) {
                ready_ = true;
                if (events_.ready) events_.ready();
            }
        });
        QObject::connect(&camera_, &QCamera::errorOccurred, &camera_, [this](QCamera::Error, const QString& text) {
            if (events_.failed) events_.failed(text);
        });
        camera_.start();
    }

    // A false result means the capture was not accepted, and `done` is not called; true leaves the
    // outcome to `done`, which gets either a file name or an error text, the other being empty.
    bool capture(const QString& path, CaptureDone done) override {
        const int id = capture_.captureToFile(path);
        if (id < 0) return false;
        // One call of `done`, whichever of the two answers comes first; both connections go with it.
        auto answered = std::make_shared<QMetaObject::Connection[]>(2);
        // Both handlers copy this closure but share one pair of connections through the pointer,
        // so whichever runs can cut both. The pair is filled in below, after the closure is made.
        auto finish = [answered, done = std::move(done)](const QString& savedAs, const QString& error) {
            QObject::disconnect(answered[0]);
            QObject::disconnect(answered[1]);
            done(savedAs, error);
        };
        answered[0] = QObject::connect(&capture_, &QImageCapture::imageSaved, &capture_,
                                       [finish, id](int got, const QString& file) {
                                           // Several captures may be pending on the same object;
                                           // the id keeps each from answering for another.
                                           if (got == id) finish(file, QString());
                                       });
        answered[1] = QObject::connect(&capture_, &QImageCapture::errorOccurred, &capture_,
                                       [finish, id](int got, QImageCapture::Error, const QString& text) {
                                           if (got == id) finish(QString(), text);
                                       });
        return true;
    }

private:
    QCamera camera_;
    QMediaCaptureSession session_;
    QImageCapture capture_;
    QVideoSink sink_;
    Events events_;
    bool ready_ = false;
};

class QtMediaBackend : public MediaBackend {
public:
    std::unique_ptr<MediaTone> tone() override {
        if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
        return std::make_unique<QtMediaTone>();
    }
    std::vector<QString> cameras() override {
        std::vector<QString> names;
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) names.push_back(device.description());
        return names;
    }
    std::unique_ptr<MediaCamera> openCamera(int position) override {
        // The devices are read anew, so a position taken from cameras() fits only while the set of
        // devices is unchanged.
        const auto devices = QMediaDevices::videoInputs();
        if (position < 0 || position >= devices.size()) return nullptr;
        return std::make_unique<QtMediaCamera>(devices.at(position));
    }
};

} // namespace
} // namespace his

// C linkage keeps the symbol name unmangled for a lookup by name, and default visibility exports
// it even when the library hides its symbols. The backend is a static built on the first call;
// callers must not delete it.
extern "C" __attribute__((visibility("default"))) his::MediaBackend* hisMediaBackend() {
    static his::QtMediaBackend backend;
    return &backend;
}
