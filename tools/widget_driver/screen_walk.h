#pragma once

// The screen walk of the end-to-end tests: every route of the route table opened in turn in the
// signed-in frame at one window size, each checked once it has settled (a screen with faults is
// looked at once more after settling again, and only the faults that stay count):
//   - the main window keeps its size and the frame (sidebar, header, tabs) is still shown;
//   - no shown widget is cut by the window or squeezed below its minimum size, and no
//     horizontal scroll bar shows on a page;
//   - no shown text is a key the translator did not find, and in English no Cyrillic word shows
//     that the sample hospital's records (its files and the lab report's built-in rows) do not hold;
//   - after a language switch made while the screen is open, no shown text is still in the
//     language left (then the language is switched back);
//   - in the dark theme every shown text stands out 4.5:1 against its background.
// And the checks added since, each switchable (ScreenCheck's flags; the walk turns on those that
// HIS_WALK_CHECKS names, comma-separated, or "all"):
//   - cells: a cell or header section of an item view cut where its columns could all be sized
//     to their texts (a view that scrolls sideways by design: its first columns that fit);
//   - view-texts: the cells, headers and widgets of item views get the text checks above;
//   - enum-codes: no text is an enum code as it came (WHOLE_BLOOD);
//   - english-words: in Mongolian no English word shows that is not allowed (the allowed-words
//     file, the sample data's words, codes);
//   - contrast-light: the 4.5:1 contrast in the light theme too; cell-contrast: of cells too;
//   - disabled: a disabled button looks other than it would enabled;
//   - empty-page: the tab's page shows some text (an empty list says it is empty);
//   - squeezed-rows: no table shows fewer rows than it holds while its page has room (a free run
//     of two rows' height in the table's band) left;
//   - tab-titles: no tab's title is a raw location ("/quick-appointment").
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
    // The checks added later, each on unless turned off (see the top of this file).
    bool cells = true;
    bool viewTexts = true;
    bool enumCodes = true;
    bool englishWords = true;     // in Mongolian (english false)
    bool contrastLight = true;
    bool cellContrast = true;
    bool disabledLook = true;
    bool emptyPage = true;
    bool squeezedRows = true;
    bool tabTitles = true;
    QSet<QString> allowedLatin;   // the allowed English words and the data's Latin words, lower case
};

// The names of the switchable checks, as HIS_WALK_CHECKS names them.
QStringList switchableChecks();
// Turns every switchable check off, then those named on ("all": every one); false with a name
// that is none.
bool setSwitchableChecks(ScreenCheck& check, const QStringList& on);
// The words of an allowed-words file ({"words": [{"word", "why"}...]}), in lower case.
QSet<QString> allowedWordsFrom(const QString& path);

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
    // The English words allowed in Mongolian (HIS_WALK_ALLOWED_ENGLISH when empty).
    QString allowedEnglishFile;
};

// Walks every route, then calls done with the failures (none when the walk passed).
void startScreenWalk(const ScreenWalkOptions& options, std::function<void(QStringList failures)> done);

} // namespace his
