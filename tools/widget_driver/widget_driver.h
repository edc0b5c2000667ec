#pragma once

// Drives the running program's widgets from a script, one step a line, for the end-to-end tests
// and the pictures. Widgets are found by object name among the visible ones; a step waits for its
// widget up to a time limit. A failed step prints its line and ends the program with exit code 3;
// the last step ends it with 0.
//
//   wait NAME [ms]            a visible widget NAME appears
//   gone NAME [ms]            no visible widget NAME is left
//   open PATH                 opens the location PATH ("/idp-details?id=adm-001") in a tab of its
//                             own, as a list opens a record
//   type NAME TEXT            types TEXT into the line edit NAME (or the first one inside it; a
//                             text box when there is none)
//   clear NAME                empties that line edit, as a user would
//   click NAME                presses and releases the mouse in the middle of NAME
//   hold NAME                 a long press in the middle of NAME: released after 700 ms
//   choose NAME TEXT          clicks the first widget NAME that shows TEXT
//   key NAME KEY              a key (Return, Escape, Tab, Down, Ctrl+K, ...) sent to NAME
//   shortcut KEYS             the window shortcut KEYS (Ctrl+K, Ctrl+T, ...) of a shown widget
//   expect NAME TEXT [ms]     NAME, or something inside it, shows TEXT (labels, fields, buttons,
//                             the cells of tables and lists)
//   expect-not NAME TEXT      nothing in NAME shows TEXT any more
//   row NAME TEXT             double-clicks the first cell showing TEXT in the table NAME
//   cell NAME TEXT            clicks the widget inside that cell, or the cell itself
//   rowmenu NAME TEXT         opens the context menu of the row showing TEXT in the table NAME
//   rightclick NAME           opens the context menu of NAME, as a right click in its middle
//   search NAME HEADER|TEXT   types TEXT into the search field under the column HEADER of table NAME
//   act NAME TEXT             clicks the action button of that row (its first cell without text)
//   act NAME TEXT|CELL        clicks the row's own cell widget named CELL
//   menu TEXT | menu @N       triggers an entry of the open pop-up menu (by text, or the N-th)
//   tab NAME TEXT             clicks the tab showing TEXT of the tab bar NAME (or the one inside)
//   pause MS                  lets the program run on
//   clock HH:MM               from here on the program's clock reads today at HH:MM, running on
//                             at the real rate (a tour's bookings then fall at the same hours)
//   snapshot FILE             saves the active window as FILE<HIS_SNAPSHOT_SUFFIX>.png in
//                             HIS_SNAPSHOT_DIR (nothing without it)
//   dump [PREFIX]             prints the visible widgets whose names start with PREFIX
//   walk WxH [PREFIX...]      the screen walk (screen_walk.h) at that window size, over the routes
//                             starting with a PREFIX (every route without one); fails with every
//                             failure it names
//   quit                      ends the program with exit code 0
// Empty lines and lines starting with "#" are skipped.

#include <QString>

namespace his {

// Starts the script of the given file once the event loop runs; false when it cannot be read.
bool startWidgetDriver(const QString& scriptPath);

} // namespace his
