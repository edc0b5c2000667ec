/*
 * Stacks a translated label over a value and keeps both current: a language switch translates
 * `key_` again, and a theme change sets both fonts anew. The value is shown as given, never
 * translated.
 */
#include "ui/common/profile/info_header.h"

#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/elided_label.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

InfoHeader::InfoHeader(const QString& label, const QString& value, bool highlighted, QWidget* parent)
    : QWidget(parent), key_(label), label_(new ElidedLabel(translate(label), this)), value_(new ElidedLabel(value, this)),
      layout_(new QVBoxLayout(this)) {
    // By its key: a label several keys share a text with ("Patient ID") follows a switch too.
    followLanguage(this, [this](const QString&, const QString&) { label_->setWholeText(translate(key_)); });
    setObjectName(QStringLiteral("infoHeader"));
    label_->setObjectName(QStringLiteral("infoHeaderLabel"));
    label_->setProperty("highlighted", highlighted);  // faded unless highlighted, in the stylesheet
    value_->setObjectName(QStringLiteral("infoHeaderValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Preferred lets the layout squeeze both texts below their size hints, which is when they
    // elide.
    for (ElidedLabel* text : {label_, value_}) text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(label_);
    layout_->addWidget(value_);
    // `highlighted` is captured by value because later theme changes run this long after the
    // constructor's argument is gone. The label's weight, 600 or 300, is thus settled for the
    // header's life.
    theme::follow(this, [this, highlighted] {
        const auto& t = theme::current();
        label_->setFont(theme::fontFor(t, {kTextSize, highlighted ? 600 : 300, 0}));
        value_->setFont(theme::fontFor(t, {kTextSize, 600, 0}));
    });
}

// The whole text, also while the widget shows it elided.
QString InfoHeader::labelText() const { return label_->wholeText(); }
QString InfoHeader::valueText() const { return value_->wholeText(); }
void InfoHeader::setValue(const QString& value) { value_->setWholeText(value); }

} // namespace his

#include "moc_info_header.cpp"
