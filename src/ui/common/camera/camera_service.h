#pragma once

// The workstation's cameras: list them, open one, watch its live image and take a still picture
// as a file. The system's cameras go through the media plugin (ui/common/media/media_backend.h);
// a still-picture stand-in serves workstations and tests without one.

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "core/net/request_helper.h"

namespace his {

// One opened camera. It is released when the object goes.
class CameraController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts the camera; ready() or failed() tell the outcome.
    virtual void initialize() = 0;
    virtual bool isReady() const = 0;
    // The latest live image (null before the first).
    virtual QImage preview() const = 0;
    // Takes a still picture into a file; none when the capture failed.
    virtual QCoro::Task<std::optional<PickedFile>> takePicture() = 0;

signals:
    void ready();
    void failed(const QString& error);
    void previewChanged();
};

class CameraService {
public:
    virtual ~CameraService() = default;
    // The names of the available cameras, in the system's order.
    virtual std::vector<QString> cameras() = 0;
    // A controller of the camera at a position of that list; nullptr when there is none.
    virtual std::unique_ptr<CameraController> open(int position) = 0;
};

// A camera that shows one still picture and takes it as "image.jpg" in a temporary folder; with
// `failing`, its start fails.
class StillPictureCamera : public CameraService {
public:
    explicit StillPictureCamera(QImage picture, bool failing = false);
    std::vector<QString> cameras() override;
    std::unique_ptr<CameraController> open(int position) override;
    // Controllers open now.
    int openControllers() const { return *open_; }

private:
    QImage picture_;
    bool failing_;
    std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

// The process-wide camera service: the system's cameras until another is installed.
CameraService& cameraService();
// Replaces the service; null restores the system's.
void setCameraService(std::unique_ptr<CameraService> service);

} // namespace his
