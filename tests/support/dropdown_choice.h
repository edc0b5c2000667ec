#pragma once

// Chooses a dropdown's option by its label through the dropdown's own menu, as a click would.

#include <QAction>
#include <QMenu>
#include <QString>

#include <gtest/gtest.h>

#include "support/settle.h"
#include "ui/common/app_dropdowns.h"

namespace his::test {

inline void chooseOption(AppDropdown* dropdown, const QString& label) {
    ASSERT_NE(dropdown, nullptr);
    dropdown->openMenu();
    ASSERT_NE(dropdown->menu(), nullptr);
    for (QAction* action : dropdown->menu()->actions())
        if (action->text() == label) {
            action->trigger();
            settle();
            return;
        }
    FAIL() << "no option " << label.toStdString();
}

} // namespace his::test
