#pragma once

// The workstation's smallest window (1280x800) with a stand-in of the signed-in frame around a
// screen: the open sidebar's 240 px on the left and the header and tab row's 100 px on top. A
// screen placed in it must fit: the window keeps its size.

#include <QHBoxLayout>
#include <QMainWindow>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include "support/settle.h"

namespace his::test {

inline constexpr QSize kSmallestWindow{1280, 800};

// Puts the screen into the window's frame stand-in and shows the window at the smallest size;
// `sideBar` 240 is the open sidebar, 72 the folded one.
inline void placeInNarrowFrame(QMainWindow& window, QWidget* screen, int sideBar = 240) {
    auto* frame = new QWidget(&window);
    frame->setObjectName(QStringLiteral("narrowFrame"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* bar = new QWidget(frame);
    bar->setObjectName(QStringLiteral("narrowFrameSideBar"));
    bar->setFixedWidth(sideBar);
    row->addWidget(bar);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 0, 10, 10);
    auto* top = new QWidget(frame);
    top->setFixedHeight(100);
    column->addWidget(top);
    column->addWidget(screen, 1);
    row->addLayout(column, 1);
    window.setCentralWidget(frame);
    window.resize(kSmallestWindow);
    window.show();
    settle();
}

} // namespace his::test
