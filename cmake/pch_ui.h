#pragma once
// Precompiled by his_ui_theme and reused by the other ui libraries, the program and the widget
// tests. Class headers only, never module umbrellas.
#include "pch_core.h"

#include "ui/theme/theme.h"

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
