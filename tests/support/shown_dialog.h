#pragma once

// The visible dialog of a type, waited for up to a time limit.

#include <QApplication>
#include <QWidget>

#include "support/wait_for.h"

namespace his::test {

// The last visible widget of type D once one shows; null when none shows within `ms`.
template <class D> D* shownDialog(int ms = 3000) {
    D* dialog = nullptr;
    (void)waitFor([&] {
        dialog = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }, ms);
    return dialog;
}

} // namespace his::test
