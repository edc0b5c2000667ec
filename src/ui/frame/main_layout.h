#pragma once

#include <QWidget>

class QVBoxLayout;

namespace his {

class Header;

// The sub-header card: the content on a white card (corner radius 8, a shadow one pixel
// below) with 8 pixels above and below. Without content it shows nothing and takes no space.
class SubHeader : public QWidget {
    Q_OBJECT
public:
    explicit SubHeader(QWidget* content = nullptr, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

// The page layout of the frame, on the scaffold background, top to bottom: the header, an
// empty sub-header, 1 pixel (where the header's shadow falls) and the content filling the rest.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    explicit MainLayout(QWidget* content = nullptr, QWidget* parent = nullptr);

    Header* header() const { return header_; }
    SubHeader* subHeader() const { return subHeader_; }
    QWidget* content() const { return content_; }
    // Puts the content in place of the current one (which is deleted).
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* column_;
    Header* header_;
    SubHeader* subHeader_;
    QWidget* content_ = nullptr;
};

} // namespace his
