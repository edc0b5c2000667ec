#include "ui/erp/odoo_chatter_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/app_glyph.h"
#include "ui/common/safe_html_view.h"

namespace his {

OdooChatterLine::OdooChatterLine(const MailMessage& message, std::vector<MailTracking> trackings, QWidget* parent)
    : QWidget(parent), trackings_(std::move(trackings)) {
    setObjectName(QStringLiteral("chatterLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    row->setSpacing(t.space.sm);
    row->addWidget(new AppGlyph(Glyph::committee, 24, &theme::Tokens::primaryTone, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(t.space.xs);
    row->addLayout(column, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(t.space.s);
    auto* author = new QLabel(QString::fromStdString(message.authorName()), this);
    author->setObjectName(QStringLiteral("chatterAuthor"));
    author->setCursor(Qt::PointingHandCursor);
    header->addWidget(author);
    if (const auto shown = message.shownTime()) {
        const QString full = QString::fromStdString(shown->toPlainString());
        auto* time = new QLabel(QStringLiteral("- ") + full.left(19), this);
        time->setObjectName(QStringLiteral("chatterTime"));
        time->setToolTip(full);
        header->addWidget(time);
    }
    header->addStretch(1);
    column->addLayout(header);

    const std::string body = message.body().value_or("");
    if (!body.empty()) {
        auto* view = new SafeHtmlView(this);
        view->setObjectName(QStringLiteral("chatterBody"));
        view->openWebLinksOnClick();
        view->setContent(QString::fromStdString(body));
        column->addWidget(view);
    }
}

} // namespace his

#include "moc_odoo_chatter_line.cpp"
