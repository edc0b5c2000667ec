#pragma once

// A document the rendering service made, fetched by its render id straight from the configured
// server, outside the request pipeline: not queued, not logged, no tenant header. The session
// token goes only to the configured server's origin.

#include <optional>
#include <string>

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

namespace his {

struct RenderedDocument {
    int status = 0;  // 0 when no reply came
    QByteArray bytes;
    bool isPdf() const { return bytes.startsWith("%PDF-"); }
};

// The download address of a render id.
QUrl renderedDocumentUrl(const std::string& renderId);
QCoro::Task<RenderedDocument> downloadRenderedDocument(std::string renderId);

} // namespace his
