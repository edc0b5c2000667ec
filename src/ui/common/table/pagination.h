#pragma once

// A pager given its values from outside: the record range and total, the previous and next
// arrows and the page buttons around the current page. A chosen page goes to the callback;
// the owner sets the new values when its reload comes.

#include <functional>

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace his {

class AppIconButton;

class Pagination : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(int page)>;

    Pagination(int buttons, OnChange onChange, QWidget* parent = nullptr);

    // Pages from 0.
    void setValues(int page, int pageCount, int totalCount, int pageSize);
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int totalCount() const { return totalCount_; }
    // "1 - 16, Total 40" as shown.
    QString rangeText() const;
    QStringList buttonTexts() const;
    AppIconButton* previousButton() const { return previous_; }
    AppIconButton* nextButton() const { return next_; }
    void goToPage(int page);

private:
    void render();

    int visible_;
    OnChange onChange_;
    int page_ = 0;
    int pageCount_ = 0;
    int totalCount_ = 0;
    int pageSize_ = 1;
    QLabel* range_;
    AppIconButton* previous_;
    AppIconButton* next_;
    QWidget* buttons_;
    QHBoxLayout* buttonsLayout_;
};

} // namespace his
