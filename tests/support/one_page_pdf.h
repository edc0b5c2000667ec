#pragma once

// A one-page PDF document with a line of text, as the tests' documents to show and print.

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace his::test {

inline QByteArray onePagePdf(const QString& text) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, text);
    painter.end();
    return pdf;
}

} // namespace his::test
