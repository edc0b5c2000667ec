#pragma once

// Fixed tables: a short list the screen already holds, without paging, search or settings. A
// heading row of the given titles (selectable text) and one row per item whose cells the
// screen's cell builders make, one builder per column. Three looks: the standard grid (with an
// add button as its last heading), the billing payment detail and the wallet.

#include <functional>
#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

class QGridLayout;

namespace his {

enum class FixedTableLook {
    standard,  // hairlines all round, 40-high heading row
    billing,   // lines all round with a bottom border, 34-high heading row
    wallet,    // lines between rows only, 34-high heading row
};

class FixedTable : public QWidget {
    Q_OBJECT
public:
    // `headings` may be followed by heading widgets of the caller's own (`extraHeadings`, such
    // as an add button), each one column; `rows` hold one widget per column.
    FixedTable(FixedTableLook look, const QStringList& headings, std::vector<QWidget*> extraHeadings,
               std::vector<std::vector<QWidget*>> rows, QWidget* parent = nullptr);

    FixedTableLook look() const { return look_; }
    int headingHeight() const;
    int rowCount() const { return rowCount_; }
    // The heading cell of a column, and a body cell (row from 0, under the headings).
    QWidget* headingAt(int column) const;
    QWidget* cellAt(int row, int column) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FixedTableLook look_;
    QGridLayout* grid_;
    int rowCount_ = 0;
};

// The table's add button (a plus in the accent colour) running `onAdd`.
QWidget* fixedTableAddButton(std::function<void()> onAdd, QWidget* parent = nullptr);

template <class T> using CellBuilder = std::function<QWidget*(const T& item)>;

namespace fixed_table_detail {
template <class T>
std::vector<std::vector<QWidget*>> cellsOf(const std::vector<T>& items, const std::vector<CellBuilder<T>>& builders) {
    std::vector<std::vector<QWidget*>> rows;
    rows.reserve(items.size());
    for (const T& item : items) {
        std::vector<QWidget*> cells;
        for (const auto& build : builders) cells.push_back(build ? build(item) : nullptr);
        rows.push_back(std::move(cells));
    }
    return rows;
}
} // namespace fixed_table_detail

// The patient record's contact, family, insurance and address tables: the builders cover every
// column, the add column included.
template <class T>
FixedTable* DefaultTableGenerator(const QStringList& headings, const std::vector<T>& items,
                                  const std::vector<CellBuilder<T>>& builders, std::function<void()> onAdd,
                                  QWidget* parent = nullptr) {
    return new FixedTable(FixedTableLook::standard, headings, {fixedTableAddButton(std::move(onAdd))},
                          fixed_table_detail::cellsOf(items, builders), parent);
}

template <class T>
FixedTable* DefaultBillingDetailTableGenerator(const QStringList& headings, const std::vector<T>& items,
                                               const std::vector<CellBuilder<T>>& builders, QWidget* parent = nullptr) {
    return new FixedTable(FixedTableLook::billing, headings, {}, fixed_table_detail::cellsOf(items, builders), parent);
}

template <class T>
FixedTable* DefaultWalletTableGenerator(const QStringList& headings, const std::vector<T>& items,
                                        const std::vector<CellBuilder<T>>& builders, QWidget* parent = nullptr) {
    return new FixedTable(FixedTableLook::wallet, headings, {}, fixed_table_detail::cellsOf(items, builders), parent);
}

// The patient's emergency contacts: a heading of the three role icons, "Full_name", "Relation",
// "Contact" and an add button that asks the owner's contact dialog for a new contact; under the
// table a divider and the legend of the role icons.
class EmergencyContactTable : public QWidget {
    Q_OBJECT
public:
    EmergencyContactTable(std::vector<std::vector<QWidget*>> rows, std::function<void(std::optional<int>)> openContact,
                          QWidget* parent = nullptr);
    FixedTable* table() const { return table_; }
    QWidget* legend() const { return legend_; }
    QWidget* addButton() const { return add_; }

private:
    FixedTable* table_;
    QWidget* legend_;
    QWidget* add_;
};

template <class T>
EmergencyContactTable* EmergencyContact(const std::vector<T>& contacts, std::function<void(std::optional<int>)> openContact,
                                        const std::vector<CellBuilder<T>>& builders, QWidget* parent = nullptr) {
    return new EmergencyContactTable(fixed_table_detail::cellsOf(contacts, builders), std::move(openContact), parent);
}

} // namespace his
