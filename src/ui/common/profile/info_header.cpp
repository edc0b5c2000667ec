#include "ui/common/profile/info_header.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {

InfoHeader::InfoHeader(const QString& label, const QString& value, bool bold, QWidget* parent)
    : QWidget(parent), label_(new QLabel(translate(label), this)), value_(new QLabel(value, this)),
      layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("infoHeader"));
    label_->setObjectName(QStringLiteral("infoHeaderLabel"));
    value_->setObjectName(QStringLiteral("infoHeaderValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(label_);
    layout_->addWidget(value_);
    theme::follow(this, [this, bold] {
        const auto& t = theme::current();
        QFont labelFont = label_->font();
        labelFont.setPixelSize(int(t.bodySmall.size));
        labelFont.setWeight(bold ? QFont::Bold : QFont::Medium);
        label_->setFont(labelFont);
        QPalette lp = label_->palette();
        lp.setColor(QPalette::WindowText, bold ? t.heading : t.mutedText);
        label_->setPalette(lp);
        QFont valueFont = value_->font();
        valueFont.setPixelSize(int(t.bodySmall.size) + 1);
        valueFont.setWeight(QFont::DemiBold);
        value_->setFont(valueFont);
        QPalette vp = value_->palette();
        vp.setColor(QPalette::WindowText, t.deepText);
        value_->setPalette(vp);
    });
}

QString InfoHeader::labelText() const { return label_->text(); }
QString InfoHeader::valueText() const { return value_->text(); }
void InfoHeader::setValue(const QString& value) { value_->setText(value); }

} // namespace his

#include "moc_info_header.cpp"
