#pragma once
// Precompiled for his_ui and the widget tests. Class headers only, never module umbrellas.
#include "pch_core.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
