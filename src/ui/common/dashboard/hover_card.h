#pragma once

// The explained figure of the dashboards: a card with a title and a value whose tooltip tells
// what the figure counts, its own figure in bold.

#include <QString>
#include <QWidget>

#include "ui/common/app_widgets.h"

class QLabel;

namespace his {

// Shows `child` with the tooltip `message` followed by `boldText` in bold, as one rich text.
class HoverChild : public QWidget {
    Q_OBJECT
public:
    HoverChild(QWidget* child, QString message, QString boldText, QWidget* parent = nullptr);
    void setMessage(QString message, QString boldText);
    QWidget* child() const { return child_; }
    // The tooltip's rich text, the two parts escaped.
    static QString tooltipText(const QString& message, const QString& boldText);

private:
    QWidget* child_;
};

class HoverCard : public AppCard {
    Q_OBJECT
public:
    // title: a translation key, shown translated (a text that is no key shows as it stands);
    // height: of the box that holds the title and the value.
    HoverCard(QString title, const QString& value, int height, const QString& hoverText, const QString& hoverValue,
              QWidget* parent = nullptr);
    void setValue(const QString& value, const QString& hoverText, const QString& hoverValue);
    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }
    HoverChild* hoverChild() const { return hover_; }

private:
    QString titleKey_;
    QLabel* title_;
    QLabel* value_;
    HoverChild* hover_;
};

} // namespace his
