#pragma once

// The signature field: " Tap_to_sign " until a signature is saved, then its picture. A tap opens
// the signature dialog with a pad; "Save" keeps the drawing as PNG bytes with the field's holder
// for the caller to upload with its record.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QWidget>

#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawing/strokes.h"

class QLabel;

namespace his {

class AppPainter;

class SignatureInputProvider : public QObject {
    Q_OBJECT
public:
    explicit SignatureInputProvider(QString name, QObject* parent = nullptr);

    const QString& name() const { return name_; }
    bool hasSignature() const { return hasSignature_; }
    // The signature drawn at the pad's own size, and its PNG bytes.
    const QImage& image() const { return image_; }
    const QByteArray& png() const { return png_; }

    // False for a pad without strokes; otherwise keeps the strokes as the signature (replacing
    // an earlier one), notifies and answers true.
    bool save(const StrokePoints& points, QSize padSize);

signals:
    void changed();

private:
    QString name_;
    bool hasSignature_ = false;
    QImage image_;
    QByteArray png_;
};

// "Signature" with a pad as wide as the frame allows and 200 high, and "Save". Saving an empty
// pad says "Please draw signature" and stays open.
class SignatureInputDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    SignatureInputDialog(QWidget* parent, SignatureInputProvider* provider);
    AppPainter* pad() const { return pad_; }
    void save();

private:
    SignatureInputProvider* provider_;
    AppPainter* pad_;
};

class SignatureInput : public QWidget {
    Q_OBJECT
public:
    explicit SignatureInput(QString name, QWidget* parent = nullptr);
    SignatureInputProvider* provider() const { return provider_; }
    QCoro::Task<void> open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();

    SignatureInputProvider* provider_;
    QLabel* prompt_;
    QLabel* picture_;
};

} // namespace his
