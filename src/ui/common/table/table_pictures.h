#pragma once

// The pictures of a table's avatar cells, by stored file name: each is loaded once through the
// picture cache when a cell first asks for it; `loaded` tells the table to paint it.

#include <map>

#include <QObject>
#include <QPixmap>
#include <QString>

namespace his {

class TablePictures : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The picture when it has arrived; the first call for a name starts its load.
    const QPixmap* picture(const QString& image);

signals:
    void loaded(const QString& image);

private:
    void arrived(const QString& image, const QPixmap& picture);

    std::map<QString, QPixmap> pictures_;  // a null pixmap: loading, or could not be loaded
};

} // namespace his
