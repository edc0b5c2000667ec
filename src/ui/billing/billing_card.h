#pragma once

// The card that frames each section of the payment desk: white, a thin border, corners of 8 and
// 12 px between the border and its one child.

#include "ui/common/default_card.h"

namespace his {

class BillingCard : public DefaultCard {
    Q_OBJECT
public:
    explicit BillingCard(QWidget* parent = nullptr);
    // Places the child, made with the card as its parent.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

private:
    QWidget* child_ = nullptr;
};

} // namespace his
