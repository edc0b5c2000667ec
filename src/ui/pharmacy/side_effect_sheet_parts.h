#pragma once

// The layout pieces of the adverse drug reaction sheet: the amber box, the section heading, the
// framed rows and cells, one radio option cell and a row of them for one value key.

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QRadioButton;

namespace his {

class FlowLayout;

// The child with 12 points of padding on an amber ground inside a black border.
class YellowBox : public QFrame {
    Q_OBJECT
public:
    explicit YellowBox(QWidget* parent = nullptr);
    // Places the child, made with the box as its parent.
    void setChild(QWidget* child);
};

// A section heading: a YellowBox holding the title across the full width.
YellowBox* sectionTitle(const QString& title, QWidget* parent);

// A text in the sheet's black, wrapping; `bold` for headings.
QLabel* sheetText(const QString& text, QWidget* parent, bool bold = false);

// A row of the sheet's frame: its cells side by side, a black line under it.
class SheetRow : public QFrame {
    Q_OBJECT
public:
    explicit SheetRow(QWidget* parent = nullptr);
    QHBoxLayout* cells() const { return layout_; }
    // A cell with a black line at its right holding the label and, after it, the input; a
    // filling input takes the rest of the cell's width.
    QFrame* addCell(const QString& label, QWidget* input = nullptr, int stretch = 1, bool fill = false);

private:
    QHBoxLayout* layout_;
};

// One radio option: a cell 40 high and `width` wide, the radio button followed by the option's
// text (at most two lines); a bordered cell has a black line at its right and bottom.
class GroupItem : public QFrame {
    Q_OBJECT
public:
    GroupItem(int index, const QStringList& options, int width, bool bordered, QWidget* parent = nullptr);
    QRadioButton* radio() const { return radio_; }
    const QString& option() const { return option_; }
    int index() const { return index_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int index_;
    QString option_;
    QRadioButton* radio_;
};

// The options of one value key as a wrapping row of GroupItems under one QButtonGroup; the
// choice is shown from the value stored for the key (setGroupValue) and reported as the option's
// own text.
class RadioGroupRow : public QFrame {
    Q_OBJECT
public:
    RadioGroupRow(const QStringList& options, int cellWidth, bool bordered,
                  std::function<void(const QString& option)> onChanged, QWidget* parent = nullptr);
    void setGroupValue(const std::optional<QString>& value);
    const std::vector<GroupItem*>& items() const { return items_; }
    QButtonGroup* group() const { return group_; }

private:
    std::vector<GroupItem*> items_;
    QButtonGroup* group_;
};

} // namespace his
