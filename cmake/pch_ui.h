#pragma once
// Precompiled for his_ui and reused by the widget tests. Class headers only, never module umbrellas.
#include "pch_core.h"

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
