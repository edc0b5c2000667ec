/*
 * Shows the live image of the first camera in a modal dialog and answers the picture taken with
 * it. The camera is opened when the dialog first appears; a waiting ring gives way to the preview
 * once the controller is ready, and each new frame triggers a repaint. Taking a picture stores the
 * file and then closes the dialog. Closing emits a signal that both releases the camera and lets
 * the awaiting function copy the picture out. Camera problems are written to the log, not shown.
 */
#include "ui/common/camera/take_picture_dialog.h"

#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/camera/camera_service.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The live image at the camera's aspect ratio, centred.
class CameraPreview : public QWidget {
public:
    // Asks for the image on each paint instead of keeping a frame, so it follows the controller
    // even when that goes away.
    explicit CameraPreview(std::function<QImage()> image) : image_(std::move(image)) {
        setObjectName(QStringLiteral("cameraPreview"));
        setMinimumHeight(240);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage image = image_();
        // Null before the first frame and after the camera is released; nothing is drawn then.
        if (image.isNull()) return;
        QPainter p(this);
        // The whole image fits without distortion: 640 by 480 in a widget of 400 by 240 becomes
        // 320 by 240, with 40 free on either side.
        const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.drawImage(target, image);
    }

private:
    std::function<QImage()> image_;
};

} // namespace HIS_LOCAL
} // namespace

TakePictureDialog::TakePictureDialog(QWidget* parent) : DivavEduvAlertDialog(parent, QStringLiteral("Take Picture")) {
    setObjectName(QStringLiteral("takePictureDialog"));
    body_ = new QStackedWidget;
    auto* waiting = new QWidget;
    auto* centred = new QVBoxLayout(waiting);
    auto* ring = new AppLoadingAnimation(40, 40);
    ring->setObjectName(QStringLiteral("cameraWaiting"));
    centred->addWidget(ring, 0, Qt::AlignCenter);
    // The first page added is the current one, so the ring shows until ready() switches the stack.
    body_->addWidget(waiting);
    preview_ = new HIS_LOCAL::CameraPreview([this] { return controller_ ? controller_->preview() : QImage(); });
    body_->addWidget(preview_);
    addChild(body_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("cameraCancel"));
    take_ = new AppSolidButton(translate("Take_picture"), [this] { return capture(); });
    take_->setObjectName(QStringLiteral("cameraTake"));
    setActions({cancel, take_});
    // Released as soon as the dialog closes, whatever closed it.
    connect(this, &ModalSurface::settled, this, [this] { release(); });
}

// Covers a dialog deleted without having been closed. After a normal close the controller is
// already gone and this does nothing.
TakePictureDialog::~TakePictureDialog() { release(); }

bool TakePictureDialog::showsPreview() const { return body_->currentWidget() == preview_; }

void TakePictureDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    // A widget can be shown more than once, for example after being hidden; the flag keeps the
    // camera from being opened again.
    if (opened_) return;
    opened_ = true;
    openCamera();
}

// Each early return, like an exception, leaves the ring on screen and the dialog open, so the user
// can still cancel.
void TakePictureDialog::openCamera() {
    try {
        CameraService& service = cameraService();
        if (service.cameras().empty()) {
            diag::print("camera: no camera on this workstation");
            return;
        }
        controller_ = service.open(0);
        if (!controller_) {
            diag::print("camera: the first camera could not be opened");
            return;
        }
        // The signals are connected before initialize(), so an outcome reported at once is not
        // missed.
        connect(controller_.get(), &CameraController::ready, this, [this] { body_->setCurrentWidget(preview_); });
        // update() has several overloads; this picks the one without arguments, which repaints the
        // whole preview.
        connect(controller_.get(), &CameraController::previewChanged, preview_, qOverload<>(&QWidget::update));
        connect(controller_.get(), &CameraController::failed, this, [](const QString& error) {
            diag::print("camera: " + error.toStdString());
        });
        controller_->initialize();
    } catch (const std::exception& e) {
        diag::print(std::string("camera: ") + e.what());
    }
}

void TakePictureDialog::release() { controller_.reset(); }

QCoro::Task<void> TakePictureDialog::capture() {
    // With no camera there is nothing to take, so the button closes the dialog without a picture.
    if (!controller_) {
        leave();
        co_return;
    }
    // The dialog can be closed and deleted during the wait, so its members may be touched
    // afterwards only if this pointer is still set.
    QPointer<TakePictureDialog> self(this);
    std::optional<PickedFile> file;
    try {
        file = co_await controller_->takePicture();
    } catch (const std::exception& e) {
        diag::print(std::string("camera capture: ") + e.what());
    }
    // A picture that arrives after the dialog was closed is dropped; a cancel is not turned into
    // an answer.
    if (!self || !isVisible()) co_return;
    // An exception above ends up here too. The dialog stays open, so the user can try again.
    if (!file) {
        diag::print("camera capture: no picture");
        co_return;
    }
    // Must be stored before leaving, because the handler in takePicture() reads it when the dialog
    // settles.
    picture_ = file;
    leave(QVariant(true));
}

QCoro::Task<std::optional<PickedFile>> takePicture(QWidget* parent) {
    auto* dialog = new TakePictureDialog(parent);
    QPointer<TakePictureDialog> guard(dialog);
    // Lives in the coroutine's frame, so the handler can fill it by reference during the wait. It
    // stays empty when the dialog closes without a picture.
    std::optional<PickedFile> picture;
    // The dialog keeps its picture until it is deleted after closing.
    QObject::connect(dialog, &ModalSurface::settled, dialog, [dialog, &picture] { picture = dialog->picture(); });
    co_await showModal(dialog);
    co_return picture;
}

} // namespace his

#include "moc_take_picture_dialog.cpp"
