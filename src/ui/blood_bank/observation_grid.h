#pragma once

// The observation table of an adverse reaction: a heading row (bold, shaded, bordered) over one
// row per observation, each a label cell and one digits-only cell per time column, 40 high with
// light left and bottom lines. A cell reports every change with its row and column.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLineEdit;

namespace his {

class ObservationGrid : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(int row, int column, const QString& text)>;
    static constexpr int kCellHeight = 40;

    // `headings`: the label column's and each time column's; `rows`: each row's name and values.
    ObservationGrid(QStringList headings, QStringList rowNames, std::vector<QStringList> values, bool enabled,
                    Changed onChanged, QWidget* parent = nullptr);

    // Shows the values again (a cell being typed in keeps its text).
    void setValues(const std::vector<QStringList>& values);
    QLineEdit* cell(int row, int column) const;
    int rowCount() const { return int(cells_.size()); }
    // Puts the keyboard in the first cell of the first time column.
    void focusFirstCell();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* heading(const QString& text);
    QWidget* label(const QString& text);
    QWidget* input(int row, int column, const QString& value, bool enabled);

    Changed onChanged_;
    QGridLayout* grid_;
    std::vector<std::vector<QLineEdit*>> cells_;
};

} // namespace his
