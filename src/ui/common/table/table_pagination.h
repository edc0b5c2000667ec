#pragma once

// The pagination of a data table: the record range and total, the previous and next arrows, the
// page buttons around the current page and the page-size choice. Pages and totals are the
// description's where it gives them, else the holder's; a choice goes to the description's
// callbacks and to the holder, which fetches that page.

#include <vector>

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace his {

class AppDropdown;
class AppIconButton;
class AppTableProvider;

class TablePagination : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisiblePages = 3;
    static const std::vector<int>& pageSizes();  // 10, 20, 50, 100

    explicit TablePagination(AppTableProvider* holder, QWidget* parent = nullptr);

    int page() const;
    int pageCount() const;
    int totalCount() const;
    // "11 - 20, Total 45" as shown.
    QString rangeText() const;
    // The page buttons' texts in order ("..." for an ellipsis).
    QStringList buttonTexts() const;
    AppIconButton* previousButton() const { return previous_; }
    AppIconButton* nextButton() const { return next_; }
    AppDropdown* pageSizeChoice() const { return sizes_; }

    // Asks for a page (from 0): the description's onChangePage first, then the holder.
    void goToPage(int page);
    void choosePageSize(int size);

    // Shows the description's paging values again (a screen that pages by itself changed them).
    void refresh() { render(); }

private:
    void render();

    AppTableProvider* holder_;
    QLabel* first_ = nullptr;
    QLabel* last_ = nullptr;
    QLabel* total_ = nullptr;
    AppIconButton* previous_ = nullptr;
    AppIconButton* next_ = nullptr;
    QWidget* buttons_ = nullptr;
    QHBoxLayout* buttonsLayout_ = nullptr;
    AppDropdown* sizes_ = nullptr;
};

} // namespace his
