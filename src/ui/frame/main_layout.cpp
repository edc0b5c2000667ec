#include "ui/frame/main_layout.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/frame/header.h"

namespace his {
namespace {

// The card of a sub-header: white, corner radius 8, black at 10 % one pixel below.
class SubHeaderCard : public QWidget {
public:
    explicit SubHeaderCard(QWidget* content, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("subHeaderCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 1);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);
        p.setBrush(QColor(0, 0, 0, 26));
        p.drawRoundedRect(card.translated(0, 1), 8, 8);
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 8, 8);
    }
};

// The pixel under the header: the header's shadow, black at 10 % over the background.
class HeaderShadowLine : public QWidget {
public:
    explicit HeaderShadowLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("headerShadow"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 26)); }
};

} // namespace

SubHeader::SubHeader(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("subHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    if (!content) {
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        setVisible(false);
        return;
    }
    layout->addWidget(new SubHeaderCard(content, this));
}

MainLayout::MainLayout(QWidget* content, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), header_(new Header(this)),
      subHeader_(new SubHeader(nullptr, this)) {
    setObjectName(QStringLiteral("mainLayout"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addWidget(subHeader_);
    column_->addWidget(new HeaderShadowLine(this));
    setContent(content);
}

void MainLayout::setContent(QWidget* content) {
    if (content_ && content == content_) return;
    // The fourth place holds the content, or a stretch while there is none.
    if (QLayoutItem* old = column_->takeAt(3)) {
        delete old->widget();
        delete old;
    }
    content_ = content;
    if (content_) column_->addWidget(content_, 1);
    else column_->addStretch(1);
}

void MainLayout::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), theme::current().pageBackground); }

} // namespace his
