#pragma once

// The TEW score card's table: the eight header texts, then one row per parameter of the age
// group: its name on blue and its seven value cells. The chosen cell of a row is dark blue and
// holds the field a number is typed into.

#include <vector>

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <utility>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace his {

class TewScoreProvider;

// One value cell, 50 px high: its text centred, or a space when it cannot be chosen. The chosen
// cell holds a text field whose hint is the cell's text and which takes the keyboard focus.
class BuildTable : public QWidget {
    Q_OBJECT
public:
    BuildTable(TewScoreProvider& provider, QString parameter, int column, QString text, QWidget* parent = nullptr);

    const QString& parameter() const { return parameter_; }
    int column() const { return column_; }
    const QString& text() const { return text_; }
    bool isChosen() const { return field_ != nullptr; }
    // The chosen cell's field and its "Must_be_a_number" line; nullptr while not chosen.
    QLineEdit* field() const { return field_; }
    QLabel* numberHint() const { return numberHint_; }
    // Shows the choice: the field appears (focused) when the cell becomes the chosen one, and goes
    // when another cell of the row is chosen.
    void setChosen(bool chosen);
    // The text as drawn (a slash may end a line), the box it is drawn in, and the font it is
    // drawn in: the cell's own, made smaller as far as the whole text needs (down to 9 px).
    QString shownText() const;
    QRect textBox() const;
    QFont textFont() const;
    // How it wraps: at word ends, or anywhere for a word that fits no other way.
    int textFlags() const;

    QSize sizeHint() const override { return {72, kHeight}; }
    static constexpr int kHeight = 50;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void typed(const QString& typed);

    TewScoreProvider& provider_;
    QString parameter_;
    int column_;
    QString text_;
    QLineEdit* field_ = nullptr;
    QLabel* numberHint_ = nullptr;
};

class ScoreTable : public QWidget {
    Q_OBJECT
public:
    explicit ScoreTable(TewScoreProvider& provider, QWidget* parent = nullptr);

    // The value cell of a row and column; nullptr outside the table.
    BuildTable* cell(int row, int column) const;
    int rowCount() const { return int(rows_.size()); }
    // Follows the holder: the rows are built again when the age group's rows change; otherwise
    // only the chosen cells move, so a field being typed into stays.
    void render();

private:
    void rebuild();

    TewScoreProvider& provider_;
    QGridLayout* grid_;
    std::vector<std::pair<QString, QStringList>> shown_;  // the rows the cells were built from
    std::vector<std::vector<BuildTable*>> rows_;  // the value cells, by row
};

} // namespace his
