/*
 * Builds a compact label-and-value pair and a thin divider; theme::follow reapplies the pair's
 * fonts and the divider's colour when the theme changes.
 */
#include "ui/emr/vital_box.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme/theme.h"

namespace his {

VitalBox::VitalBox(const QString& label, const QString& value, QWidget* parent)
    : QFrame(parent), label_(new QLabel(label)), value_(new QLabel(value)) {
    setObjectName(QStringLiteral("vitalBox"));
    label_->setObjectName(QStringLiteral("vitalBoxLabel"));
    value_->setObjectName(QStringLiteral("vitalBoxValue"));
    auto* row = new QHBoxLayout(this);
    // The margins and spacing are read once here; the callback below renews just the fonts.
    const auto& t = theme::current();
    row->setContentsMargins(theme::margins(t.space.xs));
    row->setSpacing(t.space.xs);
    row->addWidget(label_);
    row->addWidget(value_);
    row->addStretch();
    theme::follow(this, [this] {
        // Fetched again inside the callback, so a later run uses the theme that is current then.
        const auto& t = theme::current();
        QFont font = theme::fontFor(t, {t.bodyMedium.size, 600, 0});
        label_->setFont(font);
        value_->setFont(font);
    });
}

QString VitalBox::label() const { return label_->text(); }
QString VitalBox::value() const { return value_->text(); }
void VitalBox::setValue(const QString& value) { value_->setText(value); }

VitalSplitter::VitalSplitter(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("vitalSplitter"));
    setFixedSize(1, kHeight);
    // With no frame shape set, the line is nothing but its background, so the fill must be on and
    // the Window role must hold the colour.
    setAutoFillBackground(true);
    theme::follow(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, theme::current().vitalSplitter);
        setPalette(pal);
    });
}

} // namespace his

#include "moc_vital_box.cpp"
