#pragma once

// Picks a day with an AppDatePicker as the user does: a tap on its box, then on the day of the
// month its grid shows. Widget tests only.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "support/settle.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/modal_surface.h"

namespace his::test {

inline void pickDay(AppDatePicker* picker, int day) {
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    settle();
    ModalSurface* grid = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("datePickerSurface") && w->isVisible()) grid = qobject_cast<ModalSurface*>(w);
    ASSERT_NE(grid, nullptr);
    QAbstractButton* cell = nullptr;
    for (auto* b : grid->findChildren<QAbstractButton*>(QStringLiteral("datePickerDay")))
        if (b->property("value").toInt() == day) cell = b;
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    settle();
}

} // namespace his::test
