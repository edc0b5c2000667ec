/*
 * Opens cameras behind a common controller interface, through the media backend or from one fixed
 * picture. The service in use is the installed one if there is one, otherwise the system's. A
 * controller is initialized first, reports its outcome by signal and can then take a picture,
 * which ends up as a JPEG path in the temporary folder. Backend callbacks hold guarded pointers,
 * so one that arrives after its controller is gone does nothing.
 */
#include "ui/common/camera/camera_service.h"

#include <QCoroTimer>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include "core/base/log.h"
#include "ui/common/media/media_backend.h"
#include "ui/common/platform_choosers.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A fresh UUID names each picture, so a new capture does not overwrite an earlier one.
QString stillPicturePath() {
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("his-camera"));
    // Also succeeds when the folder is already there, so it can run before each capture.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
}

PickedFile pictureFile(const QString& path) {
    PickedFile file = pickedFileAt(path);
    // Callers see this fixed name, while the file on disk keeps its unique one.
    file.name = QStringLiteral("image.jpg");
    return file;
}

// A system camera of the media plugin: the live image as its frames come, stills written to a
// temporary file.
class SystemCamera : public CameraController {
public:
    explicit SystemCamera(std::unique_ptr<MediaCamera> camera) : camera_(std::move(camera)) {}

    void initialize() override {
        QPointer<SystemCamera> self(this);
        camera_->start({.ready =
                            [self] {
                                // A repeated report is ignored, so ready() goes out once per
                                // controller. The flag is set before the signal, so a listener
                                // that asks isReady() gets true.
                                if (!self || self->ready_) return;
                                self->ready_ = true;
                                emit self->ready();
                            },
                        .failed =
                            [self](const QString& text) {
                                if (self) emit self->failed(text);
                            },
                        .frame =
                            [self](const QImage& frame) {
                                if (!self) return;
                                // Stored before the signal, because listeners fetch the frame
                                // through preview() when they repaint.
                                self->image_ = frame;
                                emit self->previewChanged();
                            }});
    }
    bool isReady() const override { return ready_; }
    QImage preview() const override { return image_; }

    QCoro::Task<std::optional<PickedFile>> takePicture() override {
        QPointer<SystemCamera> self(this);
        // The relay lives in this frame, so the wait ends (at the latest after 10 s) even when
        // the camera goes first.
        QTimer relay;
        relay.setSingleShot(true);
        // This is the time limit. The capture callback restarts the same timer with 0, so a single
        // wait covers both the result and the time-out.
        relay.start(std::chrono::seconds(10));
        // Shared with the callback, which may come after the limit, when this coroutine has ended.
        // It then writes to a string that still exists and finds the timer pointer null.
        auto savedAs = std::make_shared<QString>();
        const bool started = camera_->capture(
            stillPicturePath(), [savedAs, relay = QPointer<QTimer>(&relay)](const QString& file, const QString& error) {
                if (!error.isEmpty()) diag::print("camera capture: " + error.toStdString());
                *savedAs = file;
                // Even if the callback runs before capture() returns, the timer fires only from
                // the event loop, so the wait below does not miss it. It also resumes the
                // coroutine outside the backend's callback.
                if (relay) relay->start(0);
            });
        // No callback is waited for when the capture did not start, so the caller is not held for
        // ten seconds.
        if (!started) co_return std::nullopt;
        co_await &relay;
        // A path still empty here means that no file was reported within the limit.
        if (!self || savedAs->isEmpty()) co_return std::nullopt;
        co_return pictureFile(*savedAs);
    }

private:
    std::unique_ptr<MediaCamera> camera_;
    QImage image_;
    bool ready_ = false;
};

// Acts out a camera with one picture. It counts itself in a number shared with its service, up on
// construction and down on destruction, and the shared ownership lets either of them go first.
class StillController : public CameraController {
public:
    StillController(QImage picture, bool failing, std::shared_ptr<int> open)
        : picture_(std::move(picture)), failing_(failing), open_(std::move(open)) {
        ++*open_;
    }
    ~StillController() override { --*open_; }

    // The timer is bound to this object, so nothing is reported if the controller is destroyed
    // before the event loop gets to it.
    void initialize() override {
        // Told from the event loop, as a camera would.
        QTimer::singleShot(0, this, [this] {
            if (failing_) {
                emit failed(QStringLiteral("the camera could not be started"));
                return;
            }
            // Must precede the signals, since preview() returns a null image until the flag is
            // set. A failing start leaves it false, and takePicture() then gives nothing.
            ready_ = true;
            emit ready();
            emit previewChanged();
        });
    }
    bool isReady() const override { return ready_; }
    QImage preview() const override { return ready_ ? picture_ : QImage(); }
    QCoro::Task<std::optional<PickedFile>> takePicture() override {
        if (!ready_) co_return std::nullopt;
        const QString path = stillPicturePath();
        if (!picture_.save(path, "JPG")) co_return std::nullopt;
        co_return pictureFile(path);
    }

private:
    QImage picture_;
    bool failing_;
    bool ready_ = false;
    std::shared_ptr<int> open_;
};

// Holds the replacement service, null while none is installed. It is created on first use, so it
// does not depend on the order in which static objects are built.
std::unique_ptr<CameraService>& installedCameras() {
    static std::unique_ptr<CameraService> service;
    return service;
}

class SystemCameras : public CameraService {
public:
    std::vector<QString> cameras() override {
        MediaBackend* media = mediaBackend();
        // Without a media backend the list is empty, and open() below likewise gives null.
        return media ? media->cameras() : std::vector<QString>();
    }
    std::unique_ptr<CameraController> open(int position) override {
        MediaBackend* media = mediaBackend();
        std::unique_ptr<MediaCamera> camera = media ? media->openCamera(position) : nullptr;
        if (!camera) return nullptr;
        return std::make_unique<SystemCamera>(std::move(camera));
    }
};

} // namespace HIS_LOCAL
} // namespace

StillPictureCamera::StillPictureCamera(QImage picture, bool failing) : picture_(std::move(picture)), failing_(failing) {}

std::vector<QString> StillPictureCamera::cameras() { return {QStringLiteral("Still picture")}; }

std::unique_ptr<CameraController> StillPictureCamera::open(int position) {
    if (position != 0) return nullptr;
    // Every controller gets the same counter, so openControllers() covers all that are alive.
    return std::make_unique<HIS_LOCAL::StillController>(picture_, failing_, open_);
}

// Looks up the service on each call. A reference to an installed service lasts only until the next
// setCameraService(), so fetch it afresh instead of keeping it.
CameraService& cameraService() {
    static HIS_LOCAL::SystemCameras system;
    auto& installed = HIS_LOCAL::installedCameras();
    return installed ? *installed : system;
}

void setCameraService(std::unique_ptr<CameraService> service) { HIS_LOCAL::installedCameras() = std::move(service); }

} // namespace his

#include "moc_camera_service.cpp"
