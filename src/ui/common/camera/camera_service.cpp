#include "ui/common/camera/camera_service.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoroTimer>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/base/log.h"
#include "ui/common/platform_choosers.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString stillPicturePath() {
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("his-camera"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
}

PickedFile pictureFile(const QString& path) {
    PickedFile file = pickedFileAt(path);
    file.name = QStringLiteral("image.jpg");
    return file;
}

// The system camera through Qt Multimedia: the live image from a video sink, stills from an
// image capture written to a temporary file.
class MultimediaCamera : public CameraController {
public:
    explicit MultimediaCamera(const QCameraDevice& device) : camera_(device) {
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setVideoSink(&sink_);
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            image_ = frame.toImage();
            emit previewChanged();
        });
        connect(&camera_, &QCamera::activeChanged, this, [this](bool active) {
            if (active && !ready_) {
                ready_ = true;
                emit ready();
            }
        });
        connect(&camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            emit failed(text);
        });
    }
    ~MultimediaCamera() override { camera_.stop(); }

    void initialize() override { camera_.start(); }
    bool isReady() const override { return ready_; }
    QImage preview() const override { return image_; }

    QCoro::Task<std::optional<PickedFile>> takePicture() override {
        QPointer<MultimediaCamera> self(this);
        const QString path = stillPicturePath();
        const int id = capture_.captureToFile(path);
        if (id < 0) co_return std::nullopt;
        // The relay lives in this frame, so the wait ends (at the latest after 10 s) even when
        // the camera goes first.
        QTimer relay;
        relay.setSingleShot(true);
        relay.start(std::chrono::seconds(10));
        QString savedAs;
        connect(&capture_, &QImageCapture::imageSaved, &relay, [&relay, &savedAs, id](int got, const QString& file) {
            if (got != id) return;
            savedAs = file;
            relay.start(0);
        });
        connect(&capture_, &QImageCapture::errorOccurred, &relay,
                [&relay, id](int got, QImageCapture::Error, const QString& text) {
                    if (got != id) return;
                    diag::print("camera capture: " + text.toStdString());
                    relay.start(0);
                });
        co_await &relay;
        if (!self || savedAs.isEmpty()) co_return std::nullopt;
        co_return pictureFile(savedAs);
    }

private:
    QCamera camera_;
    QMediaCaptureSession session_;
    QImageCapture capture_;
    QVideoSink sink_;
    QImage image_;
    bool ready_ = false;
};

class StillController : public CameraController {
public:
    StillController(QImage picture, bool failing, std::shared_ptr<int> open)
        : picture_(std::move(picture)), failing_(failing), open_(std::move(open)) {
        ++*open_;
    }
    ~StillController() override { --*open_; }

    void initialize() override {
        // Told from the event loop, as a camera would.
        QTimer::singleShot(0, this, [this] {
            if (failing_) {
                emit failed(QStringLiteral("the camera could not be started"));
                return;
            }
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

std::unique_ptr<CameraService>& installedCameras() {
    static std::unique_ptr<CameraService> service;
    return service;
}

class SystemCameras : public CameraService {
public:
    std::vector<QString> cameras() override {
        std::vector<QString> names;
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) names.push_back(device.description());
        return names;
    }
    std::unique_ptr<CameraController> open(int position) override {
        const auto devices = QMediaDevices::videoInputs();
        if (position < 0 || position >= devices.size()) return nullptr;
        return std::make_unique<MultimediaCamera>(devices.at(position));
    }
};

} // namespace HIS_LOCAL
} // namespace

StillPictureCamera::StillPictureCamera(QImage picture, bool failing) : picture_(std::move(picture)), failing_(failing) {}

std::vector<QString> StillPictureCamera::cameras() { return {QStringLiteral("Still picture")}; }

std::unique_ptr<CameraController> StillPictureCamera::open(int position) {
    if (position != 0) return nullptr;
    return std::make_unique<HIS_LOCAL::StillController>(picture_, failing_, open_);
}

CameraService& cameraService() {
    static HIS_LOCAL::SystemCameras system;
    auto& installed = HIS_LOCAL::installedCameras();
    return installed ? *installed : system;
}

void setCameraService(std::unique_ptr<CameraService> service) { HIS_LOCAL::installedCameras() = std::move(service); }

} // namespace his

#include "moc_camera_service.cpp"
