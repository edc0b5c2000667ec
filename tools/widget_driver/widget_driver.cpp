/*
 * Plays a text script of user actions against the running widgets and ends the program with exit
 * code 0 when all its steps pass or 3 at the first failure. The script is parsed once into a list
 * of steps; a 50 ms timer then tries the current step again and again until it holds or its time
 * limit runs out. Widgets are looked up afresh by object name at each try, so a screen that is
 * still loading is simply retried. Input is sent as Qt events straight to the widgets, on the
 * thread that runs the event loop. Progress and failures go to stderr, named by script line.
 */
#include "widget_driver.h"

#include "screen_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include "core/base/clock.h"
#include "ui/frame/tab_navigation.h"

namespace his {
namespace {

// One script line, split as "VERB NAME TEXT". What name and text mean depends on the verb: "pause"
// reads name as milliseconds, "open" as a location, "shortcut" as a key sequence.
struct Step {
    int line = 0;
    QString verb, name, text;
    int limitMs = 15000;
};

// Cuts each line at its first two spaces and keeps later spaces in text: "type note two words"
// gives verb "type", name "note", text "two words". Blank lines and lines starting with # give no
// step.
QList<Step> parseScript(const QString& text) {
    QList<Step> steps;
    int number = 0;
    for (const QString& raw : text.split(u'\n')) {
        // Counted before blank lines and comments are skipped, so a failure names the line as an
        // editor shows it.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        Step step;
        step.line = number;
        const int first = line.indexOf(u' ');
        step.verb = first < 0 ? line : line.left(first);
        QString rest = first < 0 ? QString() : line.mid(first + 1).trimmed();
        const int second = rest.indexOf(u' ');
        step.name = second < 0 ? rest : rest.left(second);
        step.text = second < 0 ? QString() : rest.mid(second + 1).trimmed();
        // A trailing number is the time limit of the waiting steps.
        if (step.verb == u"wait" || step.verb == u"gone") {
            // "wait save 30000" gives limitMs 30000. A text that is not a whole number leaves the
            // default of 15000.
            bool ok = false;
            const int ms = step.text.toInt(&ok);
            if (ok) step.limitMs = ms;
        }
        steps.push_back(step);
    }
    return steps;
}

// Qt's visibility, not what the eye sees: a widget scrolled out of view or covered by another
// still counts.
bool shown(const QWidget* w) { return w->isVisible() && w->window()->isVisible(); }

// "NAME" or "NAME@N": the N-th (from 1) of the widgets named NAME in reading order.
QList<QWidget*> named(const QString& spec) {
    QString name = spec;
    int nth = 0;
    // An @ in first place belongs to the name, and so does one not followed by a number: "row@2"
    // looks for the second "row", "row@x" for a widget named exactly "row@x".
    if (const int at = spec.lastIndexOf(u'@'); at > 0) {
        bool ok = false;
        nth = spec.mid(at + 1).toInt(&ok);
        if (ok) name = spec.left(at);
        else nth = 0;
    }
    QList<QWidget*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && shown(w)) out.push_back(w);
    // Without a number all matches come back in the order of allWidgets(), which Qt does not
    // promise; only "@N" gives a fixed choice.
    if (nth <= 0) return out;
    // Top to bottom, then left to right, by the top left corner within each widget's own window.
    // Two widgets one pixel apart in height are therefore ordered by height, whatever their x.
    std::stable_sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
        const QPoint x = a->mapTo(a->window(), QPoint(0, 0)), y = b->mapTo(b->window(), QPoint(0, 0));
        return x.y() != y.y() ? x.y() < y.y() : x.x() < y.x();
    });
    // Too few matches so far count as not found, so the step is tried again while the list fills.
    if (nth > out.size()) return {};
    return {out[nth - 1]};
}

// Finds the one widget a step acts on, or null when none is shown yet.
QWidget* first(const QString& name) {
    // "PARENT>CHILD": the first shown CHILD inside PARENT.
    if (const int at = name.indexOf(u'>'); at > 0) {
        // PARENT goes through named(), so "card@2>save" works: the second shown "card", then a
        // "save" at any depth inside it. CHILD is taken as a plain object name.
        for (QWidget* parent : named(name.left(at)))
            for (QWidget* child : parent->findChildren<QWidget*>(name.mid(at + 1)))
                if (shown(child)) return child;
        return nullptr;
    }
    const QList<QWidget*> all = named(name);
    // The newest window's widget first: a dialog or drawer over the screen.
    for (QWidget* w : all)
        if (w->window() == QApplication::activeWindow()) return w;
    return all.isEmpty() ? nullptr : all.front();
}

// Gathers the texts a widget carries, from each source that fits its class. The same text may come
// twice, which does no harm to a search for a part of it.
QStringList textsOf(QWidget* w) {
    QStringList out;
    if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) out << edit->text() << edit->placeholderText();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
    if (auto* text = qobject_cast<QTextEdit*>(w)) out << text->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) out << plain->toPlainText();
    // Read from the model, not from the screen, so rows scrolled out of view count too. Only
    // top-level rows are read, not the children of a tree.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        const QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) out << model->index(r, c).data().toString();
    }
    // An elided text shows whole in its tooltip.
    if (!w->toolTip().isEmpty()) out << w->toolTip();
    // Catches widgets of other classes that offer their text as a property.
    const QVariant property = w->property("text");
    if (property.canConvert<QString>()) out << property.toString();
    return out;
}

// Looks for the text, in any letter case, in root and its visible descendants. Root itself is not
// tested for visibility; the callers pass widgets that are already shown.
bool shows(QWidget* root, const QString& text) {
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w != root && !w->isVisible()) continue;
        for (const QString& t : textsOf(w))
            if (t.contains(text, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The widget itself or the first visible line edit inside it, so that a step can name a composite
// field, such as an editable combo box, by its outer widget.
QLineEdit* editOf(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
    for (QLineEdit* edit : w->findChildren<QLineEdit*>())
        if (edit->isVisible()) return edit;
    return nullptr;
}

// What "type" and "clear" write into: a line edit, else a text box (QPlainTextEdit, QTextEdit).
QWidget* inputOf(QWidget* w) {
    if (QLineEdit* edit = editOf(w)) return edit;
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return w;
    for (QWidget* box : w->findChildren<QWidget*>())
        if ((qobject_cast<QPlainTextEdit*>(box) || qobject_cast<QTextEdit*>(box)) && box->isVisible()) return box;
    return nullptr;
}

// The table or list inside (never a header: it shows the same model).
QAbstractItemView* viewOf(QWidget* w) {
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) return view;
    for (auto* view : w->findChildren<QAbstractItemView*>())
        if (view->isVisible() && !qobject_cast<QHeaderView*>(view)) return view;
    return nullptr;
}

void mouse(QWidget* target, QPoint at, bool twice) {
    // To the innermost widget under the point, as a real click; it passes on what it ignores.
    if (QWidget* hit = target->childAt(at)) {
        // The point must be mapped before target changes, as it is still in the old target's
        // coordinates.
        at = hit->mapFrom(target, at);
        target = hit;
    }
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The press may delete the widget, for instance by closing its panel; the pointer then turns
    // null and the later events are not sent.
    QPointer<QWidget> alive = target;
    QApplication::sendEvent(target, &press);
    if (alive) QApplication::sendEvent(target, &release);
    if (twice && alive) {
        QMouseEvent again(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &again);
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        if (alive) QApplication::sendEvent(target, &up);
    }
}

// Sends one key press and release per character, with key code 0: the field takes the character
// from the event's text. A line edit does not select its content on this kind of focus, so the
// text is added at the cursor; a script that wants to replace it uses "clear" first.
void typeInto(QWidget* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Takes a key by its QKeySequence name, such as "Ctrl+S" or "Down". Of a sequence of several keys
// only the first is sent, and an empty name sends nothing.
void sendKey(QWidget* target, const QString& keyName) {
    const QKeySequence sequence(keyName);
    if (sequence.isEmpty()) return;
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // Keys other than Return and Enter carry no text, so they act as commands but do not insert
    // letters; typing is typeInto's work.
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The first cell, row by row from the top, whose displayed text contains the given one; an invalid
// index when none does or the view has no model.
QModelIndex cellShowing(QAbstractItemView* view, const QString& text) {
    const QAbstractItemModel* model = view->model();
    if (!model) return {};
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            if (index.data().toString().contains(text, Qt::CaseInsensitive)) return index;
        }
    return {};
}

// The system clock's reading, whatever clock the program has been given.
std::int64_t systemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The program's clock from now on: today at `at`, running at the real rate.
void setClockTo(QTime at) {
    // Measured from the system clock and not from Clock, so a second "clock" step replaces the
    // first shift and does not add to it.
    const std::int64_t real = systemMicros();
    const DateTime now = DateTime::fromEpochMicros(real, false);
    // For 09:30 this adds 34200 seconds to the start of the day. If the result cannot be
    // expressed, the real time is used and the shift becomes 0.
    const std::int64_t wanted = now.startOfDay().addSeconds(at.msecsSinceStartOfDay() / 1000).checkedEpochMicros().value_or(real);
    const std::int64_t shift = wanted - real;
    // Only the shift is fixed. Set to 09:30 when it is really 08:00, the shift is 5400 seconds,
    // and ten minutes later the program reads 09:40.
    Clock::set([shift] { return DateTime::fromEpochMicros(systemMicros() + shift, false); });
}

// A file name of its own, inside the picture folder.
QString pictureFile(const QString& name) {
    // An empty result means no picture: the folder is not set, or the name holds a path separator
    // or starts with a dot and could lead out of the folder.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (folder.isEmpty() || name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return {};
    return QDir(folder).filePath(name + qEnvironmentVariable("HIS_SNAPSHOT_SUFFIX").remove(u'/') + QStringLiteral(".png"));
}

class WidgetDriver : public QObject {
public:
    explicit WidgetDriver(QList<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &WidgetDriver::tick);
        timer_.start();
        clock_.start();
    }

private:
    // Stops the timer and asks the event loop to end, but returns to its caller. tick() sees from
    // the stopped timer that the script is over.
    void fail(const Step& step, const QString& why) {
        std::fprintf(stderr, "widget driver: line %d (%s %s) failed: %s\n", step.line, qPrintable(step.verb),
                     qPrintable(step.name), qPrintable(why));
        std::fflush(stderr);
        timer_.stop();
        QCoreApplication::exit(3);
    }
    // Gives the next step a full time limit of its own, counted from now.
    void next() {
        ++at_;
        activationAsked_ = false;
        clock_.restart();
    }
    // One attempt at the current step: true when it is done (or has failed).
    bool attempt(const Step& step) {
        const QString& verb = step.verb;
        if (verb == u"quit") {
            std::fprintf(stderr, "widget driver: all steps passed\n");
            timer_.stop();
            QCoreApplication::exit(0);
            return true;
        }
        // Checked at each tick, so "pause 500" ends at the first tick at or after 500 ms.
        if (verb == u"pause") return clock_.elapsed() >= step.name.toInt();
        if (verb == u"walk") return walk(step);
        if (verb == u"clock") {
            const QTime at = QTime::fromString(step.name, QStringLiteral("HH:mm"));
            if (!at.isValid()) fail(step, QStringLiteral("a time HH:MM is expected"));
            else setClockTo(at);
            return true;
        }
        // Also passes at once when the widget was never shown, so wait for it first if its
        // disappearance is the point.
        if (verb == u"gone") return named(step.name).isEmpty();
        if (verb == u"open") {
            // As a list opens a record: a tab of its own at the location.
            TabNavigation* tabs = TabNavigation::current();
            // The frame may not be up yet; the step is tried again until it is.
            if (!tabs) return false;
            TabModel tab;
            tab.title = step.name.toStdString();
            tab.path = step.name.toStdString();
            tabs->addTab(std::move(tab));
            return true;
        }
        if (verb == u"snapshot") {
            // With no active window, as can happen offscreen, a visible top-level window is taken
            // instead. The step counts as done even when no picture can be written.
            QWidget* window = QApplication::activeWindow();
            if (!window)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible()) window = top;
            const QString file = pictureFile(step.name);
            if (window && !file.isEmpty()) window->grab().save(file);
            return true;
        }
        if (verb == u"dump") {
            // For writing scripts: the named, visible widgets of the window and what they show.
            for (QWidget* w : QApplication::allWidgets()) {
                // NAME is optional here and works as a prefix: "dump patient" lists the widgets
                // whose names start with "patient".
                if (!shown(w) || w->objectName().isEmpty() || (!step.name.isEmpty() && !w->objectName().startsWith(step.name)))
                    continue;
                const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
                QStringList texts = textsOf(w);
                texts.removeAll(QString());
                std::fprintf(stderr, "widget driver: dump %s %s (%d,%d) %s\n", qPrintable(w->objectName()),
                             w->metaObject()->className(), at.x(), at.y(), qPrintable(texts.join(u'|').left(120)));
            }
            return true;
        }
        if (verb == u"shortcut") {
            const QKeySequence keys(step.name);
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QShortcut* s : top->findChildren<QShortcut*>())
                    if (auto* owner = qobject_cast<QWidget*>(s->parent());
                        s->key() == keys && s->isEnabled() && owner && shown(owner)) {
                        // The signal is raised directly, without a key event, so neither the focus
                        // nor the active window matters. The shortcut must be enabled and its
                        // parent widget shown.
                        emit s->activated();
                        return true;
                    }
            return false;
        }
        if (verb == u"menu") {
            // An entry of the open pop-up menu: "@N" the N-th, else the first showing the text.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(top);
                if (!menu || !menu->isVisible()) continue;
                QList<QAction*> entries;
                // Disabled and hidden entries and separators are left out before counting, so "@2"
                // is the second entry a user could pick.
                for (QAction* a : menu->actions())
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator()) entries.push_back(a);
                // The parser cut the entry's text at its first space; this joins it again, so
                // "menu Delete record" looks for "Delete record".
                const QString want = step.name + (step.text.isEmpty() ? QString() : u' ' + step.text);
                if (want.startsWith(u'@')) {
                    const int nth = want.mid(1).toInt();
                    if (nth < 1 || nth > entries.size()) return false;
                    entries[nth - 1]->trigger();
                    menu->close();
                    return true;
                }
                for (QAction* a : entries)
                    if (a->text().contains(want, Qt::CaseInsensitive)) {
                        a->trigger();
                        menu->close();
                        return true;
                    }
            }
            return false;
        }
        if (verb == u"choose") {
            // For widgets that share one name, such as the items of a list: clicks the first
            // enabled one that shows the text.
            for (QWidget* w : named(step.name))
                if (w->isEnabled() && shows(w, step.text)) {
                    mouse(w, w->rect().center(), false);
                    return true;
                }
            return false;
        }
        // The steps below all act on one widget. While it is not shown the step stays undone and
        // is tried again.
        QWidget* w = first(step.name);
        if (!w) return false;
        if (verb == u"wait") return true;
        if (verb == u"type" || verb == u"clear") {
            QWidget* edit = inputOf(w);
            if (!edit || !edit->isEnabled()) return false;
            // As a user's click into the field would, its window becomes the active one first
            // (a closed pop-up leaves none active offscreen), so the field gets the focus.
            if (!activationAsked_ && edit->window() != QApplication::activeWindow()) {
                activationAsked_ = true;
                edit->window()->activateWindow();
                return false;
            }
            if (verb == u"clear") {
                edit->setFocus(Qt::OtherFocusReason);
                // Called by name because the line edit and the two text boxes share no base class
                // that has this slot. The deletion goes through a key, so that the field reports
                // it as a user's edit.
                QMetaObject::invokeMethod(edit, "selectAll");
                sendKey(edit, QStringLiteral("Backspace"));
            } else {
                typeInto(edit, step.text);
            }
            return true;
        }
        if (verb == u"click") {
            // A disabled widget is not clicked; the step waits for it to be enabled until the time
            // limit.
            if (!w->isEnabled()) return false;
            mouse(w, w->rect().center(), false);
            return true;
        }
        if (verb == u"hold") {
            // A long press: pressed in the middle of NAME, let go once 700 ms have passed.
            const QPointF at(w->rect().center());
            // Spread over several ticks, so the event loop runs between press and release and the
            // widget's own long-press timer can fire. Pressed at 120 ms of the step, it is
            // released at the first tick from 820 ms on.
            if (!held_) {
                if (!w->isEnabled()) return false;
                held_ = w;
                heldSince_ = clock_.elapsed();
                QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(w, &press);
                return false;
            }
            if (clock_.elapsed() - heldSince_ < 700) return false;
            if (QWidget* target = held_) {
                QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(target, &release);
            }
            held_ = nullptr;
            return true;
        }
        if (verb == u"rightclick") {
            const QPoint at = w->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
            QApplication::sendEvent(w, &event);
            return true;
        }
        if (verb == u"key") {
            // A line edit inside the widget gets the key first; otherwise the widget itself does.
            QWidget* target = editOf(w) ? editOf(w) : w;
            sendKey(target, step.text);
            return true;
        }
        if (verb == u"expect") return shows(w, step.text);
        // Passes at the first tick on which the text is absent, even if it would appear later, so
        // wait for the change to show before using it.
        if (verb == u"expect-not") return !shows(w, step.text);
        if (verb == u"search") {
            // "HEADER|TEXT": typed into the line edit standing under the column HEADER.
            const QString header = step.text.section(u'|', 0, 0), text = step.text.section(u'|', 1);
            QHeaderView* columns = nullptr;
            for (QHeaderView* h : w->findChildren<QHeaderView*>())
                if (h->isVisible() && h->orientation() == Qt::Horizontal) columns = h;
            if (!columns || !columns->model()) return false;
            for (int section = 0; section < columns->count(); ++section) {
                const QString title = columns->model()->headerData(section, Qt::Horizontal).toString();
                if (columns->isSectionHidden(section) || !title.contains(header, Qt::CaseInsensitive)) continue;
                // Header and line edits have different parents, so both are compared in window
                // coordinates. A column from 200 to 350 takes an edit whose middle lies at 275; a
                // middle at exactly 350 belongs to the next column.
                const int left = columns->mapTo(w->window(), QPoint(columns->sectionViewportPosition(section), 0)).x();
                const int right = left + columns->sectionSize(section);
                for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
                    const int x = edit->mapTo(w->window(), QPoint(edit->width() / 2, 0)).x();
                    if (edit->isVisible() && x >= left && x < right) {
                        typeInto(edit, text);
                        return true;
                    }
                }
            }
            return false;
        }
        if (verb == u"act") {
            // The row's painted action buttons sit in its first cell without text; "TEXT|CELL"
            // names a widget of the row's own cells instead.
            QAbstractItemView* view = viewOf(w);
            if (!view) return false;
            const QString text = step.text.section(u'|', 0, 0), own = step.text.section(u'|', 1);
            const QModelIndex found = cellShowing(view, text);
            if (!found.isValid()) return false;
            for (int c = 0; !own.isEmpty() && c < view->model()->columnCount(); ++c) {
                const QModelIndex index = view->model()->index(found.row(), c);
                QWidget* inside = view->indexWidget(index);
                if (!inside || inside->objectName() != own) continue;
                view->scrollTo(index);
                mouse(inside, inside->rect().center(), false);
                return true;
            }
            // A named cell widget that is not there yet is waited for; the painted buttons are not
            // clicked in its place.
            if (!own.isEmpty()) return false;
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                const QModelIndex index = view->model()->index(found.row(), c);
                if (!index.data().toString().isEmpty() || view->indexWidget(index)) continue;
                // Scrolling comes first because visualRect depends on the scroll position, and a
                // cell out of view could not be hit. Painted buttons are no widgets, so the click
                // goes to the viewport.
                view->scrollTo(index);
                mouse(view->viewport(), view->visualRect(index).center(), false);
                return true;
            }
            return false;
        }
        if (verb == u"tab") {
            auto* bar = qobject_cast<QTabBar*>(w);
            // NAME may be a widget that holds the tab bar, such as a QTabWidget.
            if (!bar)
                for (QTabBar* inside : w->findChildren<QTabBar*>())
                    if (inside->isVisible()) bar = inside;
            if (!bar) return false;
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).contains(step.text, Qt::CaseInsensitive) && bar->isTabEnabled(i)) {
                    mouse(bar, bar->tabRect(i).center(), false);
                    return true;
                }
            return false;
        }
        if (verb == u"rowmenu") {
            // What a right click on the cell does: the view's context menu of that row.
            QAbstractItemView* view = viewOf(w);
            if (!view) return false;
            const QModelIndex index = cellShowing(view, step.text);
            if (!index.isValid()) return false;
            view->scrollTo(index);
            const QPoint at = view->visualRect(index).center();
            // Sent to the viewport, because the cell's rectangle is in the viewport's coordinates.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
            return true;
        }
        if (verb == u"row" || verb == u"cell") {
            QAbstractItemView* view = viewOf(w);
            if (!view) return false;
            const QModelIndex index = cellShowing(view, step.text);
            if (!index.isValid()) return false;
            view->scrollTo(index);
            if (verb == u"cell") {
                // A widget set into the cell covers it, so "cell" clicks that widget and not the
                // view beneath.
                if (QWidget* inside = view->indexWidget(index)) {
                    mouse(inside, inside->rect().center(), false);
                    return true;
                }
            }
            const QRect cell = view->visualRect(index);
            mouse(view->viewport(), cell.center(), false);
            // The view tells a double click by its timing; the signal is what a user's one gives.
            if (verb == u"row") emit view->doubleClicked(index);
            return true;
        }
        fail(step, QStringLiteral("unknown step"));
        return true;
    }
    // "walk WxH [PREFIX...]": the screen walk at that window size; done once it has ended, failed
    // with every failure it names.
    bool walk(const Step& step) {
        // A walk spans many ticks: the first call starts it, later calls find walking_ set and
        // wait, and the call after its end reports. The flag is cleared here so that another
        // "walk" step starts anew.
        if (walkDone_) {
            walkDone_ = false;
            if (walkFailures_.isEmpty()) return true;
            for (const QString& failure : walkFailures_)
                std::fprintf(stderr, "widget driver: walk failure: %s\n", qPrintable(failure));
            fail(step, QStringLiteral("%1 walk failures").arg(walkFailures_.size()));
            return true;
        }
        if (walking_) return false;
        ScreenWalkOptions options;
        const QStringList size = step.name.split(u'x');
        // "1280x800" gives that size; a name without exactly one x keeps the default of
        // ScreenWalkOptions.
        if (size.size() == 2) options.window = QSize(size[0].toInt(), size[1].toInt());
        // "walk 1280x800 /lab /patients" walks only the routes starting with one of the two
        // prefixes; with none given every route is walked.
        options.only = step.text.split(u' ', Qt::SkipEmptyParts);
        options.dataFolder = qEnvironmentVariable("HIS_WALK_DATA_DIR");
        options.locationsFile = qEnvironmentVariable("HIS_WALK_LOCATIONS");
        // Set before the start, so that a walk that ends at once still leaves it cleared.
        walking_ = true;
        // The walk may outlive the driver, for instance while the program closes; its callback
        // then does nothing.
        QPointer<WidgetDriver> self(this);
        startScreenWalk(options, [self](QStringList failures) {
            if (!self) return;
            self->walking_ = false;
            self->walkDone_ = true;
            self->walkFailures_ = std::move(failures);
        });
        return false;
    }

    void tick() {
        // A step whose handler runs an event loop of its own, such as QMenu::exec, can let the
        // timer tick again before the step returns. busy_ keeps the script from moving on until
        // that loop has ended.
        if (busy_ || at_ >= steps_.size()) return;
        busy_ = true;
        const Step step = steps_[at_];
        const bool done = attempt(step);
        busy_ = false;
        // A step that failed or quit has stopped the timer; it must be neither logged as done nor
        // followed by another.
        if (!timer_.isActive()) return;
        if (done) {
            std::fprintf(stderr, "widget driver: line %d done: %s %s\n", step.line, qPrintable(step.verb),
                         qPrintable(step.name));
            next();
            // The end of the script passes just as "quit" does.
            if (at_ >= steps_.size()) {
                timer_.stop();
                QCoreApplication::exit(0);
            }
        } else if (step.verb != u"walk" && clock_.elapsed() > step.limitMs) {
            fail(step, QStringLiteral("not met within %1 ms").arg(step.limitMs));
        }
    }

    QList<Step> steps_;
    bool walking_ = false, walkDone_ = false;
    QStringList walkFailures_;
    qsizetype at_ = 0;
    bool busy_ = false;
    bool activationAsked_ = false;
    // The widget pressed by "hold" and not yet released; null between holds, or when the widget
    // has been deleted meanwhile.
    QPointer<QWidget> held_;
    qint64 heldSince_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace

// Returns false when the script cannot be read. On success no step has run yet: the steps begin
// with the event loop, so call this once the application object exists.
bool startWidgetDriver(const QString& scriptPath) {
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "widget driver: cannot read %s\n", qPrintable(scriptPath));
        return false;
    }
    auto* driver = new WidgetDriver(parseScript(QString::fromUtf8(file.readAll())));
    // The application owns the driver and deletes it at its own end.
    driver->setParent(qApp);
    return true;
}

} // namespace his
