/*
 * Stacks the frame's page in one column: header, sub-header, a one-pixel shadow line and the
 * content. The first three places are filled once in the constructor, and setContent() swaps the
 * fourth, so the order in which the column is filled must stay as it is. The painted parts read
 * the theme's colours at each paint.
 */
#include "ui/frame/main_layout.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/frame/header.h"

namespace his {
namespace {

// The card of a sub-header: the surface colour, corner radius 8, a soft line one pixel below.
class SubHeaderCard : public QWidget {
public:
    explicit SubHeaderCard(QWidget* content, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("subHeaderCard"));
        auto* layout = new QVBoxLayout(this);
        // The bottom margin keeps the content off the strip where the soft line is painted.
        layout->setContentsMargins(0, 0, 0, theme::current().space.hairline);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The card is one pixel shorter than the widget. In a widget 40 high it covers 0 to 39 and
        // the line's copy 1 to 40; the card is painted second, so the copy shows only along the
        // lower edge.
        const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);
        const auto& t = theme::current();
        const qreal radius = t.radius.lg;
        p.setBrush(t.overlay);
        p.drawRoundedRect(card.translated(0, 1), radius, radius);
        p.setBrush(t.surface);
        p.drawRoundedRect(card, radius, radius);
    }
};

// The pixel under the header: the header's shadow over the background.
class HeaderShadowLine : public QWidget {
public:
    explicit HeaderShadowLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("headerShadow"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme::current().overlay); }
};

} // namespace

SubHeader::SubHeader(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("subHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(0, theme::current().space.sm));
    layout->setSpacing(0);
    // Without content no card is made, and the zero height and hidden state take the widget out of
    // the layout.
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

// The same content again is left alone, since it would otherwise be deleted and then added back.
// On the first call there is no fourth item and takeAt() returns null. The old content is deleted
// at once, so pointers to it end here.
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

#include "moc_main_layout.cpp"
