/*
 * Keeps pictures by file name: the first request starts an asynchronous load and returns null, and
 * a picture that decodes is stored and announced by a signal.
 */
#include "ui/common/table/table_pictures.h"

#include <QCoroTask>
#include <QPointer>

#include "core/net/picture_cache.h"

namespace his {

const QPixmap* TablePictures::picture(const QString& image) {
    if (image.isEmpty()) return nullptr;
    if (auto found = pictures_.find(image); found != pictures_.end())
        return found->second.isNull() ? nullptr : &found->second;
    // Entered before the load starts, so later calls find it and start no second load, even after
    // a failure.
    pictures_.emplace(image, QPixmap());
    const QUrl url = PictureCache::fileUrl(image);
    // Passed as parameters, which the coroutine copies; captures would die with the temporary
    // lambda at the first suspension.
    [](QPointer<TablePictures> self, QString image, QUrl url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
        // The object may have been destroyed during the wait.
        if (!self || !bytes) co_return;
        QPixmap picture;
        if (picture.loadFromData(*bytes)) self->arrived(image, picture);
    }(QPointer<TablePictures>(this), image, url);
    return nullptr;
}

void TablePictures::arrived(const QString& image, const QPixmap& picture) {
    pictures_[image] = picture;
    emit loaded(image);
}

} // namespace his

#include "moc_table_pictures.cpp"
