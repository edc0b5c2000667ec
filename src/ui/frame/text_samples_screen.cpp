/*
 * Builds a page whose single label is translated and styled once, in the constructor, inside a
 * scroll area that fills the widget. The background colour is read from the current theme again at
 * each repaint.
 */
#include "ui/frame/text_samples_screen.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {

TextSamplesScreen::TextSamplesScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("textSamplesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("textSamplesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setProperty("role", QStringLiteral("clearScroll"));
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* column = new QWidget;
    auto* items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    // The sample text is the dashboard's title: "Хянах самбар" in Mongolian, word for word.
    auto* sample = new QLabel(translate("Dashboard"), column);
    sample->setObjectName(QStringLiteral("textSample"));
    // The size is in points, so the pixels depend on the screen: at 96 DPI 12 points are 16
    // pixels, and the label becomes ceil(16 * 1.5) = 24 pixels high.
    QFont font(QStringLiteral("Manrope"));
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    sample->setFont(font);
    // Line height 1.5 of the font size.
    sample->setFixedHeight(int(std::ceil(QFontInfo(font).pixelSize() * 1.5)));
    items->addWidget(sample);
    items->addStretch(1);
    scroll->setWidget(column);
    layout->addWidget(scroll);
}

void TextSamplesScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), theme::current().samplePage); }

} // namespace his

#include "moc_text_samples_screen.cpp"
