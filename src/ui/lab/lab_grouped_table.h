#pragma once

// The parts of the laboratory's grouped tables (the collection and the confirmation dialogs): a
// header row, then per group a band with its tick box and name, then the group's rows. Columns
// after the tick box take equal shares of the width.

#include <functional>

#include <QFont>
#include <QFrame>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;

namespace his::labGroupedTable {

// A plain text cell; the text goes through the translation lookup, so a key shows translated.
QLabel* cell(const QString& text, QFont::Weight weight, QWidget* parent);
QFrame* divider(QWidget* parent);
// A row frame that reports a press anywhere on it.
class TappableRow : public QFrame {
    Q_OBJECT
public:
    TappableRow(std::function<void()> onTap, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

// The tick box, then each cell with an equal share; the cells move into the row. `onTap`, when
// given, hears a press anywhere on the row outside the box.
TappableRow* row(QCheckBox* box, const QList<QWidget*>& cells, QWidget* parent, std::function<void()> onTap = {});
// A group's band on the light background: its box and its name, title-cased and bold.
QFrame* band(QCheckBox* box, const QString& name, QWidget* parent);
// A status chip with the status's Mongolian name title-cased, in its status colour.
QWidget* statusChip(const QString& nameMn, QWidget* parent);

} // namespace his::labGroupedTable
