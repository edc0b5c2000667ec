#pragma once

// Pictures shown in a preview or a tile: one fetched from an address through the picture cache
// (a small busy mark while it loads, the torn-picture glyph when it cannot be loaded), and one
// already in memory, fitted into whatever room it is given.

#include <QImage>
#include <QUrl>
#include <QWidget>

namespace his {

class NetworkPicture : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, shown, failed };
    // `width` wide, the height following the picture's shape; a `height` above 0 caps it.
    NetworkPicture(QUrl url, int width, int height = 0, QWidget* parent = nullptr);
    Phase phase() const { return phase_; }
    const QImage& image() const { return image_; }

signals:
    void settled();

private:
    void showImage(QImage image);
    void showFailure();
    void replace(QWidget* child);

    int width_;
    int height_;
    Phase phase_ = Phase::loading;
    QImage image_;
    QWidget* child_ = nullptr;
};

class FittedPicture : public QWidget {
    Q_OBJECT
public:
    explicit FittedPicture(QImage image, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

} // namespace his
