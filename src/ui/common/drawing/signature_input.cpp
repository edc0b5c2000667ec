/*
 * Lets the user sign on a pad in a dialog and shows the result as a small picture. The dialog
 * passes the pad's points to the provider, which renders, encodes and keeps them and then emits
 * changed. The field listens to that signal and rebuilds itself, so the dialog never touches the
 * field. The field, its dialog and outside callers all share the one provider.
 */
#include "ui/common/drawing/signature_input.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {
constexpr int kPadHeight = 200;
constexpr QSize kPictureBox{100, 40};
} // namespace HIS_LOCAL
} // namespace

SignatureInputProvider::SignatureInputProvider(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

// Both the picture and the bytes are made before any member changes, so a failed encoding returns
// false and leaves an earlier signature whole. The signal comes last, when listeners can already
// read the new state.
bool SignatureInputProvider::save(const StrokePoints& points, QSize padSize) {
    if (points.empty()) return false;
    QImage image = renderStrokes(points, padSize);
    QByteArray png = encodePng(image);
    if (png.isEmpty()) return false;
    image_ = std::move(image);
    png_ = std::move(png);
    hasSignature_ = true;
    emit changed();
    return true;
}

SignatureInputDialog::SignatureInputDialog(QWidget* parent, SignatureInputProvider* provider)
    : DivavEduvAlertDialog(parent, translate("Signature")), provider_(provider) {
    setObjectName(QStringLiteral("signatureInputDialog"));
    const auto& t = theme::current();
    pad_ = new AppPainter;
    pad_->setFixedHeight(HIS_LOCAL::kPadHeight);
    // The minimum is a little under the body width, leaving one xl space free.
    pad_->setMinimumWidth(bodyWidth() - t.space.xl);
    addChild(pad_);
    bodyLayout()->addSpacing(t.space.lg);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch(1);
    auto* saveButton = new AppSolidButton(translate("Save"), {}, row);
    saveButton->setObjectName(QStringLiteral("signatureSave"));
    saveButton->setOnPressed([this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    rowLayout->addWidget(saveButton);
    addChild(row);
}

// Closes with true only when the provider has kept the signature; otherwise the dialog stays open
// with its strokes.
void SignatureInputDialog::save() {
    if (provider_ && provider_->save(pad_->points(), pad_->size())) {
        leave(QVariant(true));
        return;
    }
    // This method is public and can be called on a dialog that is not shown, where no message
    // should pop up.
    if (isVisible()) PopupFactory::showInfo(this, translate("Please draw signature"));
}

SignatureInput::SignatureInput(QString name, QWidget* parent)
    : QWidget(parent), provider_(new SignatureInputProvider(std::move(name), this)) {
    setObjectName(QStringLiteral("signatureInput"));
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(translate(" Tap_to_sign "), this);
    prompt_->setObjectName(QStringLiteral("signaturePrompt"));
    prompt_->setFont(theme::fontFor(t, t.bodySmall));
    column->addWidget(prompt_);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("signaturePicture"));
    picture_->setFixedSize(HIS_LOCAL::kPictureBox);
    picture_->setAlignment(Qt::AlignCenter);
    column->addWidget(picture_);
    connect(provider_, &SignatureInputProvider::changed, this, &SignatureInput::rebuild);
    // Sets the starting state: no signature yet, so the prompt shows and the picture is hidden.
    rebuild();
}

// The dialog's answer is not needed, because a saved signature arrives through the provider's
// changed signal.
QCoro::Task<void> SignatureInput::open() {
    co_await showModal(new SignatureInputDialog(this, provider_));
}

void SignatureInput::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the field counts, so a press can be cancelled by dragging out. The
    // task is not awaited; it runs on while the event handler returns.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void SignatureInput::rebuild() {
    const bool signed_ = provider_->hasSignature();
    prompt_->setVisible(!signed_);
    picture_->setVisible(signed_);
    // Only the shown copy is scaled, and the provider keeps the full size. A 400 × 200 signature
    // is limited by the height, 40 / 200 = 0.2, and shows as 80 × 40.
    if (signed_)
        picture_->setPixmap(QPixmap::fromImage(provider_->image().scaled(HIS_LOCAL::kPictureBox, Qt::KeepAspectRatio,
                                                                         Qt::SmoothTransformation)));
}

} // namespace his

#include "moc_signature_input.cpp"
