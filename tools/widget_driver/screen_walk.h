#pragma once

// The screen walk of the end-to-end tests: every route of the route table opened in turn in the
// signed-in frame at one window size, each checked once it has settled (a screen with faults is
// looked at once more after settling again, and only the faults that stay count):
//   - the main window keeps its size and the frame (sidebar, header, tabs) is still shown;
//   - no shown widget is cut by the window or squeezed below its minimum size, and no
//     horizontal scroll bar shows on a page;
//   - no shown text is a key the translator did not find, and in English no Cyrillic word shows
//     that the sample hospital's records do not hold;
//   - after a language switch made while the screen is open, no shown text is still in the
//     language left (then the language is switched back);
//   - in the dark theme every shown text stands out 4.5:1 against its background.
// One picture per route goes to HIS_SNAPSHOT_DIR ("walk-<route>-<W>x<H><suffix>.png"). The
// walk ends with every failure named by route and widget.

#include <functional>

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class QMainWindow;

namespace his {

// What one settled screen is checked against.
struct ScreenCheck {
    QSize window{1280, 800};  // the size the window must keep
    bool english = true;      // a Cyrillic word outside dataWords fails
    bool dark = false;        // every text must stand out 4.5:1
    QSet<QString> dataWords;  // the records' words and their starts, in lower case
    QSet<QString> missedKeys; // the keys the translator did not find
    QString ownTitle;         // the walk's own tab title, left unchecked
};

// The faults of the screen the main window shows, each naming its widget: the checks of one
// route of the walk (the language switch aside).
QStringList checkShownScreen(QMainWindow* window, const ScreenCheck& check);

struct ScreenWalkOptions {
    QSize window{1280, 800};
    // The sample hospital's data files (every Cyrillic word they hold may show in English).
    QString dataFolder;
    // Route → the location opened for it (a route that needs a record's id or a query).
    QString locationsFile;
    // Only the routes whose path starts with one of these; every route when empty.
    QStringList only;
};

// Walks every route, then calls done with the failures (none when the walk passed).
void startScreenWalk(const ScreenWalkOptions& options, std::function<void(QStringList failures)> done);

} // namespace his
