#pragma once

class QWidget;

namespace his {

// Shows `page` over `below`, filling it and following its size, as a page pushed on top of the
// route's screen; `below` owns it, so the page goes when the route's screen goes.
void pushPageOver(QWidget* below, QWidget* page);

} // namespace his
