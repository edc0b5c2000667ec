#pragma once

// A scroll area built to scroll sideways with its bar always shown (a calendar's grid): checks of
// a window's fit leave its sideways bar alone.

#include <QWidget>

namespace his {

inline constexpr char kScrollsSidewaysProperty[] = "scrollsSideways";

inline void markScrollsSideways(QWidget* area) { area->setProperty(kScrollsSidewaysProperty, true); }
inline bool scrollsSidewaysByDesign(const QWidget* area) { return area->property(kScrollsSidewaysProperty).toBool(); }

} // namespace his
