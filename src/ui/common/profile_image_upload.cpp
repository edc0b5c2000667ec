/*
 * Lets the user replace a round picture by a click. The overlay, shown while the pointer is over
 * an editable picture, passes its click to choose(), which asks the current PictureSource for a
 * file or a photo, shows it, reports it through `onPicked` and, if `uploads` is set, hands it to
 * upload(). That ends in `onUploaded` or an error popup. The waits can outlast the widget, so the
 * coroutines hold a QPointer to it and test it before going on.
 */
#include "ui/common/profile_image_upload.h"

#include <QCoroSignal>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/app/profile_menu_provider.h"
#include "core/base/log.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/camera/take_picture_dialog.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The platform's file dialog, opened without blocking.
QCoro::Task<std::optional<QString>> askForImageFile(QPointer<QWidget> parent, QString title) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing and can also go with its parent, so `guard` is tested
    // before `dialog` is read.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

PickedFile pickedAs(const QString& path, const QString& name) {
    PickedFile file;
    file.path = path;
    file.name = name;
    return file;
}

// The source used while none is installed; a cancelled file dialog gives no file.
class SystemPictureSource : public PictureSource {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* parent) override {
        const auto path = co_await askForImageFile(parent, QString());
        if (!path) co_return std::nullopt;
        // The name is the last part of the path: "scans/face.png" gives "face.png".
        co_return pickedAs(*path, QFileInfo(*path).fileName());
    }
    // The camera dialog over the installed camera service.
    QCoro::Task<std::optional<PickedFile>> takePhoto(QWidget* parent) override {
        co_return co_await takePicture(parent);
    }
};

// Returns the pointer by reference, so that install() can write what current() reads.
PictureSource*& installedSource() {
    static PictureSource* source = nullptr;
    return source;
}

// The translucent round overlay with the upload mark.
class UploadOverlay : public QWidget {
public:
    explicit UploadOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("uploadOverlay"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& t = theme::current();
        // A widget 100 wide gets a circle of 98, 1 pixel in from each side, and a mark a third of
        // that.
        const qreal side = width() * 0.98;
        const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
        p.setOpacity(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(t.scrim);
        p.drawEllipse(circle);
        p.setOpacity(1);
        const qreal g = side / 3;
        Glyph::paint(p, QRectF(circle.center().x() - g / 2, circle.center().y() - g / 2, g, g), Glyph::arrowDown, t.onBadge);
    }
};

} // namespace HIS_LOCAL
} // namespace

// The pointer is only borrowed: the source has to outlive its use here, and nullptr goes back to
// the system one.
void PictureSources::install(PictureSource* source) { HIS_LOCAL::installedSource() = source; }

PictureSource& PictureSources::current() {
    static HIS_LOCAL::SystemPictureSource system;
    PictureSource* source = HIS_LOCAL::installedSource();
    return source ? *source : system;
}

ProfileImageUpload::ProfileImageUpload(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("profileImageUpload"));
    // The size never changes after this, so the overlay's geometry is set once.
    setFixedSize(options_.size, options_.size);
    AppCircleAvatar::Options look;
    look.size = options_.size;
    look.image = options_.fileName;
    avatar_ = new AppCircleAvatar(look, this);
    // Created after the avatar, which puts it on top.
    overlay_ = new HIS_LOCAL::UploadOverlay(this);
    overlay_->setGeometry(rect());
    overlay_->hide();
    overlay_->installEventFilter(this);
}

void ProfileImageUpload::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The overlay is a child, so the pointer moving onto it does not count as leaving this widget.
    if (options_.editable) overlay_->show();
}

void ProfileImageUpload::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    overlay_->hide();
}

// Only a left release on the overlay starts a pick, and it is consumed here.
bool ProfileImageUpload::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlay_ && event->type() == QEvent::MouseButtonRelease && options_.editable &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        (void)choose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> ProfileImageUpload::choose() {
    if (!options_.editable) co_return;
    const QPointer<ProfileImageUpload> self(this);
    // Held across the wait, so this source must stay alive until the pick ends, even if another is
    // installed meanwhile.
    PictureSource& source = PictureSources::current();
    std::optional<PickedFile> file;
    try {
        if (options_.camera) file = co_await source.takePhoto(this);
        else file = co_await source.pickFile(this);
    } catch (const std::exception& e) {
        // The exception goes no further: `file` stays empty and the pick ends like a cancelled
        // one.
        diag::print(std::string("picture pick: ") + e.what());
    }
    if (!self || !file) co_return;
    QPixmap picture;
    // A file that does not load as a picture leaves the avatar as it was, but is still kept,
    // reported and uploaded.
    if (picture.load(file->path)) avatar_->setPixmap(picture);
    picked_ = *file;
    if (options_.onPicked) options_.onPicked(*file);
    // Tested again because `onPicked` is the caller's code and may have destroyed this widget.
    if (!self || !options_.uploads) co_return;
    (void)upload(*file);
}

QCoro::Task<void> ProfileImageUpload::upload(PickedFile file) {
    const QPointer<ProfileImageUpload> self(this);
    const ResponseHelper<std::string> reply = co_await uploadPicture(std::move(file));
    if (!self) co_return;
    // A success that carries no result is shown as an error too.
    if (reply.isSuccess && reply.result) {
        if (options_.onUploaded) options_.onUploaded(*reply.result);
        co_return;
    }
    (void)PopupFactory::showError(this, replyMessageOr(reply, translate("Error")));
}

} // namespace his

#include "moc_profile_image_upload.cpp"
