#pragma once

// The small cards of the dashboards: number cards, the loading placeholder, the day stepper and
// the titled card of rows, with the label and figure the areas' cards are made of.

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QString>

#include "core/base/date_time.h"
#include "ui/theme/theme.h"

class QLabel;
class QMouseEvent;
class QVBoxLayout;

namespace his {

class AppIconButton;

// What a number card may be given besides its texts; each absent one keeps the card's own.
struct InfoCardStyle {
    std::optional<int> width;                    // a fixed width
    std::optional<theme::TextStyle> valueStyle;  // the value's type
    std::optional<int> iconSize;                 // the picture's width and height
    // A one-colour picture drawn in this token; without one, a picture in white only takes the
    // brand colour (it would not show on the card).
    QColor theme::Tokens::* iconTint = nullptr;
    bool wrapTitle = false;                      // room for a second line of the title even when short
};

// A number card: the title (a long one wraps), under it the picture and, at the far end, the value
// (cut with an ellipsis when too long) and the subtitle. Without a style it is 250 wide with a 48
// by 48 picture and the value in the large headline at 36.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;
    static constexpr int kIconSize = 48;
    static constexpr int kValueSize = 36;
    InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
             QWidget* parent = nullptr);
    InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
             const InfoCardStyle& style, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);
    // A click on the card calls `onTap`; the card then shows the pointing hand.
    void setOnTap(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* value_;
    std::function<void()> onTap_;
};

// The small number card: the picture (18 by 18) beside the title, the value and, when given,
// the subtitle; `gap` lies between the picture and the title.
class InfoCardLittle : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultGap = 4;
    InfoCardLittle(const QString& title, const QString& picture, const QString& value, QWidget* parent = nullptr);
    InfoCardLittle(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
                   int gap, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* value_;
};

// The placeholder of a dashboard that is loading.
class DashboardLoading : public QWidget {
    Q_OBJECT
public:
    explicit DashboardLoading(QWidget* parent = nullptr);
};

// A step back, the day in the given date pattern and a step on.
class DateChange : public QWidget {
    Q_OBJECT
public:
    // The day in the interface language's day pattern ("MMM dd, yyyy" in English), again after a
    // language switch.
    DateChange(std::function<void()> onSubtract, std::function<void()> onAdd, QWidget* parent = nullptr);
    void setDate(const DateTime& date);
    QLabel* dateLabel() const { return date_; }
    AppIconButton* backButton() const { return back_; }
    AppIconButton* onButton() const { return on_; }

private:
    void showDate();

    std::optional<DateTime> shown_;
    QLabel* date_;
    AppIconButton* back_;
    AppIconButton* on_;
};

// A label of a dashboard card in the given type, named, coloured by the theme's role.
QLabel* dashboardLabel(const QString& value, const char* name, const theme::TextStyle& style, QWidget* parent,
                       QColor theme::Tokens::* role = &theme::Tokens::text);
// A caption (a translation key) over its number.
QWidget* dashboardFigure(const char* key, const QString& value, QWidget* parent);

// A titled card of rows, its rows redrawn whole.
class DashboardListCard : public QFrame {
    Q_OBJECT
public:
    int rowCount() const { return int(rows_.size()); }
    QWidget* row(int index) const { return rows_.at(std::size_t(index)); }

protected:
    // name: the card's object name; its title label is named name + "Title".
    DashboardListCard(const char* name, const QString& title, int rowSpacing, QWidget* parent);
    void clearRows();
    void addRow(QWidget* line);
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* list_;
    std::vector<QWidget*> rows_;
};

} // namespace his
