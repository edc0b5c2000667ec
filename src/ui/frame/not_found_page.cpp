/*
 * Fills a page with a single AppNotfound view inside the theme's margin, passing on the picture
 * and size it was given; the stretch lets the view's cell grow.
 */
#include "ui/frame/not_found_page.h"

#include <QVBoxLayout>

#include "ui/common/app_loading.h"
#include "ui/theme/theme.h"

namespace his {

NotFoundPage::NotFoundPage(const QString& picture, QSize pictureSize, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.xl));
    view_ = new AppNotfound(picture, pictureSize, {}, this);
    layout->addWidget(view_, 1);
}

} // namespace his

#include "moc_not_found_page.cpp"
