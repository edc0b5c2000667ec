#pragma once

#include <optional>

#include <QFrame>
#include <QMargins>

class QLabel;

namespace his {

// The standard card: white, corner radius 8, a 1-pixel border 0xFFF0F3FC and a soft shadow
// around it, holding one content view inside the given spacing. A width or height fixes that side.
class DefaultCard : public QFrame {
    Q_OBJECT
public:
    explicit DefaultCard(QWidget* content, std::optional<int> width = {}, std::optional<int> height = {},
                         QMargins padding = {}, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* content_;
};

// The standard card around a column, as large as its content, without padding.
DefaultCard* backgroundCard(QWidget* column, QWidget* parent = nullptr);

class AppSolidButton;
// The sign-in button: the solid button in the brand colour with corners of 4, in a box 48 high
// as wide as its parent, with a soft shadow.
QWidget* buttonAuthScreenButtonStyle(AppSolidButton* button, QWidget* parent = nullptr);

// A dashboard figure: a white rounded box at least 200 wide and 88 high holding the title and,
// 12 under it, the value in the given style, cut after two lines.
class DashboardCard : public QFrame {
    Q_OBJECT
public:
    DashboardCard(const QString& title, const QString& value, const QFont& valueFont, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* title_;
    QLabel* value_;
};

DashboardCard* dashboardCardWidget(const QString& title, const QString& value, const QFont& valueFont,
                                   QWidget* parent = nullptr);

} // namespace his
