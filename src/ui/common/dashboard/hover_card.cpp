/*
 * Wraps a widget so that it carries a rich-text tooltip, and builds on that a card with a title
 * and a value. The card stacks both labels in a box, the box goes into the tooltip wrapper and the
 * wrapper becomes the card's child, so the tooltip covers the whole box.
 */
#include "ui/common/dashboard/hover_card.h"

#include <utility>

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

HoverChild::HoverChild(QWidget* child, QString message, QString boldText, QWidget* parent)
    : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("hoverChild"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    child_->setParent(this);
    column->addWidget(child_);
    setMessage(std::move(message), std::move(boldText));
}

QString HoverChild::tooltipText(const QString& message, const QString& boldText) {
    // Escaping makes a "<" in either part show as a character instead of starting a tag. Both
    // parts go into one arg() call, which fills the places in a single pass: a "%2" inside the
    // message stays as it is. The pre style keeps spaces and line breaks as given.
    return QStringLiteral("<p style=\"white-space:pre\">%1<b>%2</b></p>")
        .arg(message.toHtmlEscaped(), boldText.toHtmlEscaped());
}

void HoverChild::setMessage(QString message, QString boldText) { setToolTip(tooltipText(message, boldText)); }

HoverCard::HoverCard(QString title, const QString& value, int height, const QString& hoverText,
                     const QString& hoverValue, QWidget* parent)
    : AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent), titleKey_(std::move(title)) {
    setObjectName(QStringLiteral("hoverCard"));
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("hoverCardBox"));
    // The given height, unless the texts need more (a larger system font): nothing is cut.
    box->setMinimumHeight(height);
    // With a height of 60, texts needing 40 give a box of 60 and texts needing 72 give one of 72.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one after the value share the spare height, which centres the texts.
    column->addStretch(1);
    title_ = dashboardLabel(translate(titleKey_), "hoverCardTitle", {14, 500, 0}, box, &theme::Tokens::figureTitle);
    column->addWidget(title_);
    value_ = dashboardLabel(value, "hoverCardValue", {18, 700, 0}, box);
    column->addWidget(value_);
    column->addStretch(1);
    hover_ = new HoverChild(box, hoverText, hoverValue, this);
    setChild(hover_);
    // The label holds only the translated text, so the key is kept to look the title up again.
    followLanguage(this, [this](const QString&, const QString&) { title_->setText(translate(titleKey_)); });
}

// Value and tooltip change in one call, so the figure in the tooltip can't lag behind the one on
// the card.
void HoverCard::setValue(const QString& value, const QString& hoverText, const QString& hoverValue) {
    value_->setText(value);
    hover_->setMessage(hoverText, hoverValue);
}

} // namespace his

#include "moc_hover_card.cpp"
