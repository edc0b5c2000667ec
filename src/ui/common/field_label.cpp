/*
 * Shows a label as coloured markup, cut to two lines, with room kept for the star. relayout is the
 * one place that builds the shown text from the label, the width and the colours. Theme, language
 * and colour changes call it directly, while resizes go through a queue.
 */
#include "ui/common/field_label.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextLayout>

#include "ui/common/app_glyph.h"
#include "ui/common/language_follow.h"
#include "ui/common/text_controller.h"

namespace his {

FieldLabel::FieldLabel(const QString& label, bool required, std::optional<theme::TextStyle> style,
                       const QString& labelHint, QWidget* parent)
    : QWidget(parent), label_(label), required_(required) {
    setObjectName(QStringLiteral("fieldLabel"));
    const auto& t = theme::current();
    theme::TextStyle s = style.value_or(theme::TextStyle{10, 600, t.bodySmall.spacing});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("fieldLabelText"));
    text_->setFont(theme::fontFor(t, s));
    text_->setWordWrap(true);
    // The text and the star have different colours, which plain text cannot carry.
    text_->setTextFormat(Qt::RichText);
    row->addWidget(text_);
    if (!labelHint.isEmpty()) {
        auto* icon = new AppGlyph(Glyph::help, 16, &theme::Tokens::primaryTone, this);
        icon->setObjectName(QStringLiteral("fieldLabelHelp"));
        icon->setToolTip(labelHint);
        help_ = icon;
        row->addSpacing(t.space.xs);
        row->addWidget(icon);
        row->addSpacing(t.space.sm);
    }
    row->addStretch(1);
    // The colours are written into the markup, so a new theme needs the markup built again.
    theme::follow(this, [this] { relayout(); });
    // The label is drawn as markup with its star, which the frame's swap of shown texts misses.
    followLanguage(this, [this](const QString& from, const QString& to) {
        if (const std::optional<QString> switched = switchedText(label_, from, to)) {
            label_ = *switched;
            relayout();
        }
    });
}

void FieldLabel::setLabelColor(const QColor& color) {
    color_ = color;
    relayout();
}

void FieldLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    queueRelayout();
}

// Not inside the resize: the new text changes the label's height for its width, and a scroll area
// laying out its content would resize it again within the same pass, without end.
void FieldLabel::queueRelayout() {
    // Several resizes before the queued call runs lead to one relayout, which reads the width of
    // that moment.
    if (relayoutQueued_) return;
    relayoutQueued_ = true;
    // With this as the context, the queued call is dropped if the label is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            relayoutQueued_ = false;
            relayout();
        },
        Qt::QueuedConnection);
}

// Breaks the text with QTextLayout only to learn where the second line starts, then elides
// everything from there on.
void FieldLabel::relayout() {
    const QFont f = text_->font();
    const QFontMetricsF fm(f);
    const qreal starW = required_ ? fm.horizontalAdvance(QStringLiteral(" *")) : 0;
    // A width of 20 or less is taken as not laid out yet; the huge value then keeps the text whole
    // on one line.
    const int avail = text_->width() > 20 ? text_->width() : 100000;
    QTextLayout layout(label_, f);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(avail);
        // The second line takes all the remaining text, not just what fits, so the elision below
        // can tell whether anything is cut.
        if (lines.size() == 1) {
            lastStart = line.textStart();
            lines << label_.mid(line.textStart());
            break;
        }
        lines << label_.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.size() == 2) {
        const QString rest = label_.mid(lastStart);
        // The star follows the last line, so its width comes off: with 120 available and a star of
        // 8, the text gets 112.
        lines[1] = fm.elidedText(rest, Qt::ElideRight, avail - starW);
    }
    // No separator is needed: each line keeps its trailing space, and the QLabel wraps the joined
    // text again itself.
    displayed_ = lines.join(QString());
    const auto& t = theme::current();
    // Escaping shows a label such as "<5" literally. Both arguments go in one arg call, so a "%1"
    // inside the label is not replaced.
    QString html = QStringLiteral("<span style=\"color:%1\">%2</span>")
                       .arg(color_.value_or(t.text).name(QColor::HexArgb), displayed_.toHtmlEscaped());
    if (required_)
        html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(t.inputError.name(QColor::HexArgb));
    text_->setText(html);
}

} // namespace his

#include "moc_field_label.cpp"
