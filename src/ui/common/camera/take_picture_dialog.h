#pragma once

// The camera's live image and one still picture for whoever opened it: the first camera of the
// service is opened when the dialog shows and released when it closes. No camera, or one that
// fails, leaves the progress ring and gives no picture.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/net/request_helper.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QStackedWidget;

namespace his {

class AppSolidButton;
class CameraController;

class TakePictureDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit TakePictureDialog(QWidget* parent);
    ~TakePictureDialog() override;

    CameraController* controller() const { return controller_.get(); }
    bool showsPreview() const;
    AppSolidButton* takeButton() const { return take_; }
    // What "Take_picture" runs: closes with the picture, or stays open when the capture failed.
    QCoro::Task<void> capture();
    // The picture the dialog closed with.
    const std::optional<PickedFile>& picture() const { return picture_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openCamera();
    void release();

    std::unique_ptr<CameraController> controller_;
    QStackedWidget* body_;
    QWidget* preview_;
    AppSolidButton* take_;
    std::optional<PickedFile> picture_;
    bool opened_ = false;
};

// Opens the dialog and waits; the picture, or none after Cancel, the close cross or no camera.
QCoro::Task<std::optional<PickedFile>> takePicture(QWidget* parent);

} // namespace his
