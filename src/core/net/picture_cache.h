#pragma once

#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace his {

// Pictures shown by address (people's photos): fetched with the session headers of the hospital
// server and kept in a disk cache, so a picture seen once shows again without the network.
// Not the request pipeline's road: a picture is bytes, not a JSON reply, and is never queued.
namespace PictureCache {

// The address of a stored picture file: the server's "/file/file/" and the name as one
// percent-encoded segment ("a/b c.png" → "a%2Fb%20c.png"); an empty address for an empty
// name, "." or "..".
QUrl fileUrl(const QString& fileName);
// The picture's bytes, from the cache or the server; nothing when neither has it.
QCoro::Task<std::optional<QByteArray>> load(QUrl url);
// Empties the disk cache.
void clear();
// The cache folder (tests point it at a temporary one); the default is the user's cache folder.
void setFolder(const QString& folder);
QNetworkAccessManager& network();

} // namespace PictureCache
} // namespace his
