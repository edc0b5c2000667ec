#pragma once

// A glyph 20 high in the middle of a table cell, in the brand colour; its code point is also the
// widget's "codePoint" property.

#include <QString>
#include <QWidget>

namespace his {

class CellGlyph : public QWidget {
    Q_OBJECT
public:
    CellGlyph(uint code, const QString& name, const QString& tooltip, QWidget* parent = nullptr);
    uint codePoint() const { return code_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint code_;
};

} // namespace his
