/*
 * Takes the signed-in main window through the program's routes and hands back what looks wrong on
 * them as lines of text. startScreenWalk makes a ScreenWalk, whose timer polls until an opened
 * screen has stopped loading, then checks and pictures it, switches the language, looks for texts
 * left behind, switches back and goes on to the next route. The checks of one screen are in
 * checkShownScreen, which knows nothing of the walk and gets its settings, word lists and missed
 * keys in a ScreenCheck. The walk gathers the word lists once, when it is made. It needs the main
 * window shown before it starts and a running event loop after that, and deletes itself once the
 * callback has the faults.
 */
#include "screen_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSplitterHandle>
#include <QTimer>
#include <QWidget>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/app/side_bar_provider.h"
#include "core/app/theme_mode.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/sideways_scroll.h"
#include "ui/common/table/app_table_model.h"
#include "ui/frame/tab_navigation.h"
#include "ui/lab/lab_report_screen.h"

namespace his {
namespace {

// A screen opened is given this long before it counts as settled; a language switch, made at
// once, less.
constexpr int kSettleMinMs = 300;
constexpr int kSwitchSettleMinMs = 50;
// A screen still loading after this long is checked as it stands, so that one endless loader
// cannot hold up the walk.
constexpr int kSettleMaxMs = 6000;
// The timer's step. A screen must also go two of these steps (200 ms) without a loading view
// before it counts as settled.
constexpr int kPollMs = 100;
// The default limit of lines for one route; HIS_WALK_FAILURES_PER_ROUTE replaces it.
constexpr int kFailuresShownPerRoute = 12;
// The ratio WCAG asks of normal-size text at level AA. It is applied here whatever the font size.
constexpr double kContrast = 4.5;

// The range is the Cyrillic block, which holds the Mongolian Ө and Ү too. The pattern is static so
// that it is compiled once, as it runs over a great many texts.
const QRegularExpression& cyrillicWord() {
    static const QRegularExpression word(QStringLiteral("[\\x{0400}-\\x{04FF}]+"));
    return word;
}

// Runs of ASCII letters and digits with at least one letter in them: "COVID19" is taken whole,
// "2026" is no word, and a dot or hyphen ends a word.
const QRegularExpression& latinWord() {
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9]*[A-Za-z][A-Za-z0-9]*"));
    return word;
}

// An enum's code as it came from the server: upper-case words joined by "_" ("WHOLE_BLOOD").
bool looksLikeEnumCode(const QString& text) {
    // The group after the first word must occur at least once, so a plain "PDF" is no enum code.
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]+(_[A-Z0-9]+)+$"));
    // The second test asks for a letter, since the pattern alone would also take numbers joined by
    // "_", such as "2026_01".
    return code.match(text).hasMatch() && text.contains(QRegularExpression(QStringLiteral("[A-Z]")));
}

// A Latin word that is a code, not English: digits in it, or an upper-case abbreviation of at
// most four letters ("ID", "PDF"), or a single letter.
bool latinCode(const QString& word) {
    if (word.contains(QRegularExpression(QStringLiteral("[0-9]")))) return true;
    if (word.size() <= 1) return true;
    // "PDF" passes; "Pdf" fails for its lower case and "TOTAL" for its five letters, so both are
    // judged as English words.
    return word.size() <= 4 && word == word.toUpper();
}

// A text between blanks that is a code or an address as a whole, not English: an identifier
// with digits ("EMD-2026-00011_CANCEL", "DR-101"), an e-mail address or a location.
bool latinToken(const QString& token) {
    if (token.contains(QRegularExpression(QStringLiteral("[0-9]")))) return true;
    QString bare = token;
    // Opening brackets and quotes come off first, so that "(/home" is still seen to start with a
    // slash.
    bare.remove(QRegularExpression(QStringLiteral("^[(\\[\"']+")));
    return bare.contains(u'@') || bare.contains(QStringLiteral("://")) || bare.startsWith(u'/');
}

// Looked up anew on each call, since a pointer kept over the walk could outlive the window.
// Callers must allow for null, which means that no main window is visible.
QMainWindow* mainWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(top); window && window->isVisible()) return window;
    return nullptr;
}

bool reallyShown(const QWidget* w) { return w->isVisible() && w->window()->isVisible(); }

// The climb starts at the parent, so a widget is not inside a kind merely by being of it: a table
// alone on a page is not inside an item view, while its header is.
bool insideKind(const QWidget* w, const std::function<bool(const QWidget*)>& kind) {
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (kind(up)) return true;
    return false;
}

// What lies in a scroll area may rightly reach beyond the window, so the caller leaves it out of
// the test for widgets the window cuts. Item views are scroll areas too.
bool insideScrollArea(const QWidget* w) {
    return insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractScrollArea*>(up) != nullptr; });
}

// Goes down into nested layouts, because their widgets are not items of the outer layout. A widget
// placed by hand is found in none, and the size test then leaves it alone.
bool inLayout(const QLayout* layout, const QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (item->layout() && inLayout(item->layout(), w)) return true;
    }
    return false;
}

// The smallest size the widget's layout may give it, as the layouts compute it.
QSize smallestAllowed(const QWidget* w) {
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint(), minimumHint = w->minimumSizeHint();
    // A minimum set in code wins over the hints. Otherwise the policy decides: with a hint of 90
    // and a minimum hint of 60, a Fixed or Minimum widget needs 90 and a Preferred or Expanding
    // one 60.
    auto side = [](QSizePolicy::Policy p, int hintSide, int minimumSide, int set) {
        if (set > 0) return set;
        // Ignored carries the shrink flag as well, so it must be tested first; after the next line
        // it would never be reached.
        if (p == QSizePolicy::Ignored) return 0;
        // A widget without a minimum hint gives -1 here, hence the floor at 0.
        if (p & QSizePolicy::ShrinkFlag) return std::max(0, minimumSide);
        return std::max({0, hintSide, minimumSide});
    };
    // A widget capped below its hint (a collapsed banner) is held there on purpose.
    return {std::min(w->maximumWidth(), side(policy.horizontalPolicy(), hint.width(), minimumHint.width(), w->minimumWidth())),
            std::min(w->maximumHeight(), side(policy.verticalPolicy(), hint.height(), minimumHint.height(), w->minimumHeight()))};
}

// A widget without an object name borrows its nearest named ancestor's: an unnamed label in
// "header" reads "header>(QLabel)". Two such labels under one ancestor get the same name, so equal
// faults of theirs become one line in the end.
QString nameOf(const QWidget* w) {
    QString name = w->objectName();
    for (const QWidget* up = w->parentWidget(); name.isEmpty() && up; up = up->parentWidget())
        if (!up->objectName().isEmpty()) name = up->objectName() + u'>';
    return name + u'(' + QLatin1String(w->metaObject()->className()) + u')';
}

// The fixed texts a widget shows (a table's cells are records; its column titles are not).
QStringList fixedTexts(const QWidget* w) {
    QStringList out;
    if (auto* label = qobject_cast<const QLabel*>(w)) out << label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) out << button->text();
    // What is typed in the edit is data, so the placeholder alone counts as fixed text.
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) out << edit->placeholderText();
    if (auto* header = qobject_cast<const QHeaderView*>(w); header && header->model())
        for (int s = 0; s < header->count(); ++s)
            if (!header->isSectionHidden(s)) out << header->model()->headerData(s, header->orientation()).toString();
    out.removeAll(QString());
    // Tags are taken out of rich text, so that "<b>Name</b>" is judged as "Name" and no tag or
    // attribute is taken for an English word.
    for (QString& text : out)
        if (text.contains(u'<')) text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return out;
}

// The relative luminance of WCAG: each sRGB channel is made linear, then weighted by how bright
// the eye sees it. Black gives 0 and white 1.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, black on white 1.05 / 0.05 =
// 21.
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The contrast of a text against its background inside a rectangle of the window's picture:
// the most frequent colour is the background, the colour that stands out most from it the text.
double textContrast(const QImage& picture, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    // The alpha byte is forced to opaque, so that one colour is not counted as several that differ
    // in alpha alone.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    // None of the area lies in the picture, so there is nothing to judge; the highest ratio there
    // is keeps the caller from reporting it.
    if (counts.isEmpty()) return 21.0;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    // Smoothed edges of letters lie between the two colours, so the greatest contrast picks the
    // core of the strokes. An area of a single colour stays at 1.0 and is reported, as a text in
    // its background's own colour would be.
    double best = 1.0;
    for (auto it = counts.begin(); it != counts.end(); ++it) best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

// Gathers, in lower case, the words the records may put on a screen, so that a person's name is
// not taken for an untranslated text. The Cyrillic ones are returned; the Latin ones are added to
// latin when it is given. Without a folder both get nothing, not even the built-in rows.
QSet<QString> wordsOfData(const QString& folder, QSet<QString>* latin = nullptr) {
    QSet<QString> words;
    if (folder.isEmpty()) return words;
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& value) {
        if (value.isString()) {
            // The Latin words of the records' texts (not of their codes, keys and addresses).
            const QString text = value.toString();
            if (latin && !looksLikeEnumCode(text) && !text.contains(u'_') && !text.contains(u'/') &&
                !text.contains(u'@')) {
                // This words is the iterator over the matches and hides the set of the same name,
                // which gets Cyrillic words alone.
                auto words = latinWord().globalMatch(text);
                while (words.hasNext()) {
                    // A name may show shortened too ("Ts." of "Tsend"): its starts with the dot.
                    const QString word = words.next().captured().toLower();
                    latin->insert(word);
                    // "Tsend" adds "t.", "ts.", "tse." and "tsen." beside the whole "tsend". The
                    // dot is part of the entry, so a bare "ts" is still reported.
                    for (qsizetype n = 1; n < word.size(); ++n) latin->insert(word.left(n) + u'.');
                }
            }
            auto it = cyrillicWord().globalMatch(value.toString());
            while (it.hasNext()) {
                // A name may show shortened ("Мө."): every start of a word counts too.
                const QString word = it.next().captured().toLower();
                // Stored without a dot, because cyrillicWord leaves the dot out of what it
                // captures: "Мөнх" adds "м", "мө", "мөн" and "мөнх".
                for (qsizetype n = 1; n <= word.size(); ++n) words.insert(word.left(n));
            }
        } else if (value.isArray()) {
            for (const QJsonValue& item : value.toArray()) collect(item);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // Cyrillic words in a field's name still count, so the key is collected too, with
                // the Latin side turned off. The pointer must be back before the value is read, or
                // the value's Latin words would be lost.
                QSet<QString>* keep = latin;
                latin = nullptr;  // a field's name is no record's word
                collect(QJsonValue(it.key()));
                latin = keep;
                collect(it.value());
            }
        }
    };
    const QDir dir(folder);
    // Reads the files directly in the folder, not those in its subfolders. One that cannot be
    // opened is passed over.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // A text that is no valid JSON gives a null document, which ends up as an empty object
        // below and adds no words.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        collect(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    }
    // The records the program holds itself: the lab report's built-in rows (their test names,
    // departments and kinds are the records' words as much as the files').
    QJsonArray builtIn;
    for (const LabReport& row : LabReportTable::sampleRows())
        for (const std::string* text : {&row.medrecName, &row.subsidiaryName, &row.typeName})
            builtIn.append(QString::fromStdString(*text));
    collect(builtIn);
    return words;
}

// Reads a JSON object that maps routes to the locations to open for them. A missing or unreadable
// file gives an empty map, and openNext then opens the route as it is written.
QHash<QString, QString> locationsFrom(const QString& path) {
    QHash<QString, QString> out;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return out;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) out.insert(it.key(), it.value().toString());
    return out;
}

// A relative path is joined to its parent's, so "report" under "/lab" becomes "/lab/report", while
// a path with a leading slash stands by itself. A path met twice is kept once, at its first place,
// but its children are still gone through.
void collectRoutes(const std::vector<RouteNode>& nodes, const QString& parent, QStringList& out) {
    for (const RouteNode& node : nodes) {
        const QString path = node.path.startsWith(u'/') ? node.path : parent + u'/' + node.path;
        if (!out.contains(path)) out << path;
        collectRoutes(node.children, path, out);
    }
}

// Every route a signed-in user can open: the shell's and those outside it, less the sign-in
// pages and the splash, which end the session's frame by design.
QStringList walkedRoutes(const AppProvider& app, const QStringList& only) {
    const RouteConfig config = routes::appRoutes(app);
    QStringList all;
    for (const ShellBranch& branch : config.branches) collectRoutes(branch.routes, QString(), all);
    collectRoutes(config.routes, QString(), all);
    QStringList out;
    for (const QString& path : all) {
        if (path.startsWith(u"/auth") || path == u"/splash") continue;
        // The entries of only are plain prefixes: "/lab" lets "/lab/report" through and "/labels"
        // as well. An empty list lets every route through.
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& p) { return path.startsWith(p); }))
            continue;
        out << path;
    }
    return out;
}

// A key of the tables reads like one ("Total_slot"): a text with an underscore and no blanks.
bool looksLikeKey(const QString& text) {
    return text.contains(u'_') && !text.contains(QRegularExpression(QStringLiteral("\\s")));
}

// Makes a route fit for a file name: "/lab/report/:id" becomes "lab-report-id", and "/", of which
// nothing is left, becomes "root".
QString slugOf(const QString& route) {
    QString slug = route;
    slug.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    slug.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return slug.isEmpty() ? QStringLiteral("root") : slug;
}

QList<QWidget*> shownIn(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (reallyShown(w) && w->isVisibleTo(window)) out << w;
    return out;
}

bool inItemViewOf(const QWidget* w) {
    return insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractItemView*>(up) != nullptr; });
}

// The page of the current tab: what the frame hosts the screens in (the sidebar, the header and
// the tab strip are outside it).
QWidget* pageOf(QMainWindow* window) {
    // Null when the frame hosts no visible page. The checks that are about the page are then left
    // out.
    QWidget* page = window->findChild<QWidget*>(QStringLiteral("tabContent"));
    return page && page->isVisibleTo(window) ? page : nullptr;
}

// A null ancestor, which pageOf may give, holds nothing. A dialog opened over the page is not
// inside it either, since isAncestorOf stays within one window.
bool inside(const QWidget* w, const QWidget* ancestor) { return ancestor && ancestor->isAncestorOf(w); }

// The rows an item view shows (their column-0 index), top to bottom; at most a few thousand
// looked at.
QList<QModelIndex> shownRows(QAbstractItemView* view) {
    QList<QModelIndex> out;
    QAbstractItemModel* model = view->model();
    if (!model) return out;
    const QRect port = view->viewport()->rect();
    constexpr int kMost = 3000;
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        QModelIndex row = model->index(0, 0, view->rootIndex());
        // indexBelow follows the tree as it is drawn, so the children of expanded rows are met and
        // those of collapsed ones are not.
        for (int n = 0; row.isValid() && n < kMost; ++n, row = tree->indexBelow(row)) {
            const QRect r = tree->visualRect(row);
            // Rows come from top to bottom, so the first one below the viewport ends the search.
            if (r.top() > port.bottom()) break;
            if (r.bottom() >= port.top() && r.height() > 0) out << row;
        }
        return out;
    }
    auto* table = qobject_cast<QTableView*>(view);
    const int rows = std::min(model->rowCount(view->rootIndex()), kMost);
    for (int r = 0; r < rows; ++r) {
        if (table && table->isRowHidden(r)) continue;
        if (auto* list = qobject_cast<QListView*>(view); list && list->isRowHidden(r)) continue;
        const QModelIndex index = model->index(r, 0, view->rootIndex());
        const QRect rect = view->visualRect(index);
        // Stopping early holds for tables, whose rows run downwards. A list may wrap its items
        // into several columns, where a later item can lie higher up.
        if (table && rect.top() > port.bottom()) break;
        if (rect.intersects(port)) out << index;
    }
    return out;
}

// The header of a table or tree, null for a list.
QHeaderView* columnHeader(QAbstractItemView* view) {
    if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
    return nullptr;
}

// The logical columns a view shows, in the order they show.
QList<int> shownColumns(QAbstractItemView* view) {
    QList<int> out;
    if (QHeaderView* header = columnHeader(view)) {
        // Goes by place on the screen and turns each into the logical column, as the two differ
        // once a section has been moved.
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical)) out << logical;
        }
    } else if (view->model()) {
        auto* list = qobject_cast<QListView*>(view);
        // A list shows a single column of its model, not necessarily the first; any other view
        // without a header is read at column 0.
        out << (list ? list->modelColumn() : 0);
    }
    return out;
}

// Counts the top-level rows that are not hidden, those scrolled out of view included.
// checkShownScreen compares this with the rows that are wholly in view.
int visibleRowCount(QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return 0;
    int count = 0;
    auto* table = qobject_cast<QTableView*>(view);
    auto* list = qobject_cast<QListView*>(view);
    const int rows = model->rowCount(view->rootIndex());
    for (int r = 0; r < rows; ++r)
        if (!(table && table->isRowHidden(r)) && !(list && list->isRowHidden(r))) ++count;
    return count;
}

// A text cell now in view. The index is a plain QModelIndex, so a Cell is of use only until the
// model changes.
struct Cell {
    QModelIndex index;
    QString text;
    QRect rect;  // in the viewport
};

// Crosses shownRows with shownColumns. Cells without text, cells scrolled out sideways and cells
// of no width are left out, so an empty list means that the view shows no text in its cells.
QList<Cell> shownCells(QAbstractItemView* view) {
    QList<Cell> out;
    const QList<int> columns = shownColumns(view);
    const QRect port = view->viewport()->rect();
    for (const QModelIndex& row : shownRows(view)) {
        for (int column : columns) {
            const QModelIndex index = row.siblingAtColumn(column);
            if (!index.isValid()) continue;
            const QRect rect = view->visualRect(index);
            if (!rect.intersects(port) || rect.width() <= 0) continue;
            QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            out << Cell{index, text, rect};
        }
    }
    return out;
}

// A view's cells and header sections cut where its columns together could have room.
void checkCutCells(QAbstractItemView* view, QStringList& out) {
    // Sets the width each column needs, the larger of its header's hint and its shown cells'
    // hints, against the width it has. A cut is a fault only where the view had the room to avoid
    // it, so the cuts are gathered first and reported at the end.
    const QList<int> columns = shownColumns(view);
    if (columns.isEmpty()) return;
    QHeaderView* header = columnHeader(view);
    const bool headerShown = header && header->isVisible();
    // Only cells now in view are measured, so a longer text further down does not count.
    const QList<Cell> cells = shownCells(view);
    const QFontMetrics metrics(view->font());
    const int width = view->viewport()->width();
    auto* table = qobject_cast<QTableView*>(view);
    auto* tree = qobject_cast<QTreeView*>(view);
    auto* list = qobject_cast<QListView*>(view);
    const bool wraps = (table && table->wordWrap()) || (tree && tree->wordWrap()) || (list && list->wordWrap());
    struct Need {
        int needed = 0, has = 0;
        QStringList cut;
    };
    QHash<int, Need> needs;
    for (int column : columns) {
        Need& need = needs[column];
        // Without a header the one column has the whole viewport.
        need.has = header ? header->sectionSize(column) : width;
        if (headerShown && header->model()) {
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            const int hint = header->sectionSizeHint(column);
            need.needed = std::max(need.needed, hint);
            // One pixel of difference is let pass here and in the comparisons below, so that
            // rounding makes no fault.
            if (!title.isEmpty() && hint > need.has + 1)
                need.cut << QStringLiteral("the header \"%1\" (needs %2)").arg(title.left(40)).arg(hint);
        }
    }
    for (const Cell& cell : cells) {
        // A cell that spans several columns is drawn across them, so its hint says nothing about
        // the width of its first column.
        if (table && table->columnSpan(cell.index.row(), cell.index.column()) > 1)
            continue;
        const QSize hint = view->sizeHintForIndex(cell.index);
        if (!hint.isValid()) continue;
        // A text wrapped into a row tall enough for it is not cut.
        if (wraps && cell.rect.height() >= 2 * metrics.lineSpacing() && cell.text.contains(u' ')) continue;
        Need& need = needs[cell.index.column()];
        need.needed = std::max(need.needed, hint.width());
        // A column names at most three cuts, its header's included, though the width needed goes
        // on growing with the cells that follow.
        if (hint.width() > cell.rect.width() + 1 && need.cut.size() < 3)
            need.cut << QStringLiteral("\"%1\" (needs %2, has %3)").arg(cell.text.left(40)).arg(hint.width()).arg(cell.rect.width());
    }
    // The columns that could have room: all when they fit together; those of a view that scrolls
    // sideways by design as far as they fit from the first; none else.
    int sum = 0, room = 0;
    for (int column : columns) sum += needs[column].needed;
    // With needs of 100, 200 and 150 px the sum is 450. In a viewport of 460 px all three columns
    // could have room. In 320 px a view that scrolls sideways by design has room for the first two
    // (300), and any other view for none, so its cuts are not reported.
    if (sum <= width + 1) room = int(columns.size());
    else if (scrollsSidewaysByDesign(view))
        for (int used = 0; room < columns.size() && used + needs[columns[room]].needed <= width + 1; ++room)
            used += needs[columns[room]].needed;
    for (int i = 0; i < room; ++i) {
        const Need& need = needs[columns[i]];
        if (need.cut.isEmpty()) continue;
        QString title = header && header->model() ? header->model()->headerData(columns[i], Qt::Horizontal).toString()
                                                  : QString::number(columns[i]);
        out << QStringLiteral("%1: column \"%2\" is %3 px wide and cuts %4, while the columns need %5 of %6 px")
                   .arg(nameOf(view), title.left(40))
                   .arg(need.has)
                   .arg(need.cut.join(QStringLiteral(", ")))
                   .arg(sum)
                   .arg(width);
    }
}

// The vertical room of the page left unused in the band of columns [left, right]: the tallest
// run of it that no shown widget takes there (an item view takes its whole box).
int freeHeightOfPage(QMainWindow* window, QWidget* page, int left, int right, const QList<QWidget*>& widgets) {
    // All rectangles here are in the window's coordinates, as left and right are, since the
    // widgets compared have different parents.
    const QRect area(page->mapTo(window, page->contentsRect().topLeft()), page->contentsRect().size());
    QList<QPair<int, int>> taken;
    for (QWidget* w : widgets) {
        // An item view takes its whole box, whatever its cells hold.
        if (!inside(w, page) || inItemViewOf(w)) continue;
        // A container takes no room by itself, because its empty part is just what is sought; only
        // widgets without a visible child count. An item view has a viewport and headers as
        // children and is therefore named a leaf beforehand.
        bool leaf = qobject_cast<QAbstractItemView*>(w) != nullptr;
        if (!leaf) {
            leaf = true;
            for (QObject* child : w->children())
                if (auto* cw = qobject_cast<QWidget*>(child); cw && cw->isVisible() && !cw->isWindow()) leaf = false;
        }
        // A bare widget with nothing in it is a spacer, unless it is a scroll area's viewport.
        if (!leaf || (w->metaObject() == &QWidget::staticMetaObject &&
                      !qobject_cast<QAbstractScrollArea*>(w->parentWidget())))
            continue;
        // The visible region leaves out what the parents clip, so a row scrolled out of its area
        // takes no room.
        const QRect seen = w->visibleRegion().boundingRect().translated(w->mapTo(window, QPoint(0, 0)));
        if (seen.isEmpty() || seen.right() < left || seen.left() > right) continue;
        const QRect in = seen.intersected(area);
        // QRect's bottom is the last row of pixels inside, so 1 is added to get the edge: 20 px
        // from 100 on are kept as 100 to 120.
        if (!in.isEmpty()) taken << qMakePair(in.top(), in.bottom() + 1);
    }
    std::sort(taken.begin(), taken.end());
    int widest = 0, end = area.top();
    for (const auto& [from, to] : taken) {
        // With the page from 100 to 700 and 100-140, 150-400 and 160-200 taken, the gaps are 0, 10
        // and none, and the 300 below the last end win.
        widest = std::max(widest, from - end);
        // The furthest end so far is kept, not the last one, since a tall widget may reach below
        // others that start after it.
        end = std::max(end, to);
    }
    return std::max(widest, area.top() + area.height() - end);
}

// Gives a tab chip's title, its tool tip first and its label's text when there is none. Any other
// widget gives an empty text, which callers read as "no tab title".
QString tabTitleOf(const QWidget* w) {
    if (w->objectName() != u"tabChipTitle") return {};
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label) return {};
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

} // namespace

// The order must stay that of the flags in setSwitchableChecks, which pairs the two lists by
// position. A new check goes into both at the same place.
QStringList switchableChecks() {
    return {QStringLiteral("cells"),         QStringLiteral("view-texts"),    QStringLiteral("enum-codes"),
            QStringLiteral("english-words"), QStringLiteral("contrast-light"), QStringLiteral("cell-contrast"),
            QStringLiteral("disabled"),      QStringLiteral("empty-page"),    QStringLiteral("squeezed-rows"),
            QStringLiteral("tab-titles")};
}

// Makes on the whole choice: what it does not name is turned off, and an empty list turns all of
// these off. An unknown name makes the result false, but the known ones beside it are still set.
bool setSwitchableChecks(ScreenCheck& check, const QStringList& on) {
    bool* flags[] = {&check.cells,         &check.viewTexts,    &check.enumCodes,   &check.englishWords,
                     &check.contrastLight, &check.cellContrast, &check.disabledLook, &check.emptyPage,
                     &check.squeezedRows,  &check.tabTitles};
    const QStringList names = switchableChecks();
    for (bool* flag : flags) *flag = false;
    bool known = true;
    for (const QString& name : on) {
        if (name == u"all") {
            for (bool* flag : flags) *flag = true;
        } else if (const qsizetype at = names.indexOf(name); at >= 0) {
            *flags[at] = true;
        } else {
            known = false;
        }
    }
    return known;
}

// Expects an object like {"words": [{"word": "Email"}]} and keeps the words in lower case, as they
// are compared. A file that is missing or cannot be read allows no words.
QSet<QString> allowedWordsFrom(const QString& path) {
    QSet<QString> out;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return out;
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).object().value(u"words").toArray())
        out.insert(entry.toObject().value(u"word").toString().toLower());
    return out;
}

// Checks the window as it stands at this moment and returns one line for each fault found, so an
// empty list means none. It draws widgets and for a moment enables disabled buttons, so it belongs
// on the GUI thread, with the screen already settled.
QStringList checkShownScreen(QMainWindow* window, const ScreenCheck& check) {
    QStringList out;
    // A window cannot be smaller than its layout's minimum, so a screen that needs more room
    // pushes it past the size asked for.
    if (window->size() != check.window)
        out << QStringLiteral("the window grew to %1x%2").arg(window->width()).arg(window->height());
    // The parts are found by object name; renaming one in the frame makes this fault appear on
    // every route.
    for (const char* part : {"sideBar", "header", "tabNavigation"}) {
        QWidget* w = window->findChild<QWidget*>(QLatin1String(part));
        if (!w || !w->isVisibleTo(window)) out << QStringLiteral("the frame's %1 is not shown").arg(QLatin1String(part));
    }
    const QList<QWidget*> widgets = shownIn(window);
    const QRect bounds = window->rect().adjusted(-1, -1, 1, 1);
    const bool measureContrast = check.dark || check.contrastLight;
    // Taken once, before the loop, so that the contrast checks read one and the same picture and
    // the buttons enabled further down do not show in it. In the dark theme contrast is measured
    // even without contrast-light.
    const QImage picture = measureContrast ? window->grab().toImage() : QImage();
    QWidget* page = pageOf(window);

    // The text checks of one text shown in a widget.
    // A cell of identifiers shown as typed (a DICOM AE title) holds no enum code.
    const auto checkText = [&](const QString& text, const QString& where, bool identifier = false) {
        if (text == check.ownTitle) return;  // the walk's own tab title
        // The whole text must equal a key the translator did not find; a key inside a longer text
        // goes unseen.
        const bool missed = check.missedKeys.contains(text) && looksLikeKey(text);
        if (missed) out << QStringLiteral("the raw key \"%1\" shows in %2").arg(text, where);
        // The test of missed keeps a text like "TOTAL_SLOT" from being reported twice, as a raw
        // key and as an enum code.
        if (check.enumCodes && !missed && !identifier && looksLikeEnumCode(text))
            out << QStringLiteral("the enum code \"%1\" shows in %2").arg(text, where);
        // In English a Cyrillic word is a fault unless the records hold it or a word it begins.
        // One such word is enough to report the text, hence the break.
        if (check.english) {
            auto it = cyrillicWord().globalMatch(text);
            while (it.hasNext()) {
                const QString word = it.next().captured();
                if (!check.dataWords.contains(word.toLower())) {
                    out << QStringLiteral("\"%1\" in English in %2").arg(text.left(60), where);
                    break;
                }
            }
        } else if (check.englishWords && !missed && !looksLikeEnumCode(text)) {
            QStringList english;
            // Split at blanks first, so that latinToken can judge "EMD-2026-00011" as a whole.
            // Taken apart at the hyphens, a longer part of letters could pass for an English word.
            for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (latinToken(token)) continue;
                auto it = latinWord().globalMatch(token);
                while (it.hasNext()) {
                    const QRegularExpressionMatch match = it.next();
                    const QString word = match.captured();
                    // The match leaves the dot out, so the character after it is looked at. In
                    // "Ts.Bold" the "Ts" passes when the records hold "Tsend", which allowed
                    // "ts."; "Bold" must then be allowed on its own.
                    const bool shortened = token.mid(match.capturedEnd(), 1) == u"." &&
                                           check.allowedLatin.contains(word.toLower() + u'.');
                    if (!latinCode(word) && !shortened && !check.allowedLatin.contains(word.toLower())) english << word;
                }
            }
            if (!english.isEmpty())
                out << QStringLiteral("English \"%1\" in Mongolian in %2 (\"%3\")")
                           .arg(english.join(u' ').left(60), where, text.left(60));
        }
    };

    // Set by whatever in the page shows text as the loop goes on, so it can be judged only after
    // the loop.
    bool pageHasText = false;
    for (QWidget* w : widgets) {
        if (qobject_cast<QScrollBar*>(w) || qobject_cast<QSplitterHandle*>(w)) continue;
        const bool inItemView = inItemViewOf(w);
        const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!insideScrollArea(w) && !bounds.contains(area))
            out << QStringLiteral("%1 is cut by the window").arg(nameOf(w));
        // Judges widgets that a layout placed. One placed by hand has the size its own code chose,
        // and what lies inside an item view is the view's matter.
        if (!inItemView && w->parentWidget() && inLayout(w->parentWidget()->layout(), w)) {
            const QSize least = smallestAllowed(w);
            if (w->width() < least.width() - 1 || w->height() < least.height() - 1)
                out << QStringLiteral("%1 is squeezed to %2x%3 below %4x%5")
                           .arg(nameOf(w)).arg(w->width()).arg(w->height()).arg(least.width()).arg(least.height());
        }
        // Item views are left out here, since checkCutCells deals with their columns.
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w);
            scroll && !qobject_cast<QAbstractItemView*>(w) && !scrollsSidewaysByDesign(w) &&
            scroll->horizontalScrollBar()->isVisible())
            out << QStringLiteral("%1 scrolls sideways").arg(nameOf(w));
        // Must come after the size test above: a widget squeezed to nothing is a fault there, but
        // shows nothing for the checks below.
        if (w->width() == 0 || w->height() == 0) continue;

        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // Gathered only for the checks that use them, as it goes through the view's rows and
            // columns.
            const QList<Cell> cells = (check.viewTexts || check.cellContrast || check.emptyPage) ? shownCells(view)
                                                                                                 : QList<Cell>();
            if (inside(w, page) && !cells.isEmpty()) pageHasText = true;
            if (check.cells) checkCutCells(view, out);
            if (check.viewTexts)
                for (const Cell& cell : cells)
                    checkText(cell.text, QStringLiteral("a cell of %1").arg(nameOf(view)),
                              cell.index.data(AppTableModel::IdentifierRole).toBool());
            if (check.cellContrast && measureContrast) {
                const QRect port = view->viewport()->visibleRegion().boundingRect();
                const QPoint origin = view->viewport()->mapTo(window, QPoint(0, 0));
                int shown = 0;
                for (const Cell& cell : cells) {
                    // A cell partly out of view may show no stroke of its text, and a tiny one has
                    // none to measure.
                    if (!port.contains(cell.rect) || cell.rect.width() <= 4 || cell.rect.height() <= 4) continue;
                    // An icon's colours could stand out more than the text beside them and hide
                    // that the text is faint.
                    if (!cell.index.data(Qt::DecorationRole).isNull()) continue;
                    const double ratio = textContrast(picture, cell.rect.translated(origin));
                    // The counter moves only for a cell that fails, so at most three faint cells
                    // of a view are named.
                    if (ratio < kContrast && shown++ < 3)
                        out << QStringLiteral("the cell \"%1\" of %2 stands out only %3:1")
                                   .arg(cell.text.left(40), nameOf(view)).arg(ratio, 0, 'f', 1);
                }
            }
            if (check.squeezedRows && page && inside(w, page)) {
                const int held = visibleRowCount(view);
                const QList<QModelIndex> rows = shownRows(view);
                const QRect port = view->viewport()->rect();
                int whole = 0, rowHeight = 0;
                for (const QModelIndex& row : rows) {
                    const QRect r = view->visualRect(row);
                    rowHeight = std::max(rowHeight, r.height());
                    // Only rows in view from top to bottom count as shown; a half row at the edge
                    // is one the user still has to scroll for.
                    if (port.top() <= r.top() && r.bottom() <= port.bottom()) ++whole;
                }
                // Some rows are out of view, which is a fault only if the page had space for them.
                // With no row drawn there is no row height to measure that space by.
                if (held > whole && rowHeight > 0) {
                    const QPoint at = view->mapTo(window, QPoint(0, 0));
                    // Free room counts only in the view's own band of columns, since space beside
                    // the view would not make it taller.
                    const int free = freeHeightOfPage(window, page, at.x(), at.x() + view->width() - 1, widgets);
                    // A run shorter than two rows is the page's margins and gaps.
                    if (free >= 2 * rowHeight)
                        out << QStringLiteral("%1 shows %2 of its %3 rows in %4 px while its page leaves %5 px free")
                                   .arg(nameOf(view)).arg(whole).arg(held).arg(port.height()).arg(free);
                }
            }
        }

        if (check.tabTitles) {
            const QString title = tabTitleOf(w);
            if (title.startsWith(u'/') && title != check.ownTitle)
                out << QStringLiteral("the tab title \"%1\" is a raw location (%2)").arg(title.left(60), nameOf(w));
        }

        // The parent must be enabled, so that a wholly disabled form is not reported once for each
        // button in it.
        if (check.disabledLook && !w->isEnabled() && w->parentWidget() && w->parentWidget()->isEnabled() &&
            w->width() > 4 && w->height() > 4) {
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                const QImage disabled = button->grab().toImage();
                // Enabled just long enough to draw it, and put back before control returns to the
                // event loop, so no click can reach it meanwhile.
                button->setEnabled(true);
                const QImage enabled = button->grab().toImage();
                button->setEnabled(false);
                if (disabled == enabled)
                    out << QStringLiteral("the disabled %1 looks the same as when enabled").arg(nameOf(w));
            }
        }

        // A header is a child of its view, so column titles are checked under view-texts, as the
        // cells are.
        if (inItemView && !check.viewTexts) continue;
        const QStringList texts = fixedTexts(w);
        if (check.emptyPage && page && !pageHasText && inside(w, page)) {
            // Column titles alone do not fill a page: a table without rows, with nothing else
            // around it, still counts as empty.
            if (!texts.isEmpty() && !qobject_cast<QHeaderView*>(w)) pageHasText = true;
            // What was typed or chosen is not among fixedTexts, so a form whose fields are filled
            // but bear no labels is looked at here.
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty()) pageHasText = true;
            if (auto* box = qobject_cast<QComboBox*>(w); box && !box->currentText().isEmpty()) pageHasText = true;
            if (auto* edit = qobject_cast<QTextEdit*>(w); edit && !edit->toPlainText().isEmpty()) pageHasText = true;
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w); edit && !edit->toPlainText().isEmpty()) pageHasText = true;
        }
        for (const QString& text : texts) {
            // Compared through tabTitleOf rather than by the label's text, so that a chip whose
            // tool tip holds the walk's title is passed over too.
            if (!tabTitleOf(w).isEmpty() && tabTitleOf(w) == check.ownTitle) continue;
            checkText(text, nameOf(w));
        }
        // Cells have their own contrast check above; what follows is for widgets outside views.
        if (inItemView) continue;
        // The part of the widget its parents let show (a row scrolled out of its view shows none).
        const QRect seen = w->visibleRegion().boundingRect().translated(area.topLeft());
        // Measured only where it shows whole: a sliver at a scroll area's edge may hold no text.
        if (measureContrast && w->isEnabled() && !texts.isEmpty() && seen.width() >= w->width() - 1 &&
            seen.height() >= w->height() - 1 && seen.width() > 4 && seen.height() > 4) {
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) continue;
            const double ratio = textContrast(picture, seen);
            if (ratio < kContrast)
                out << QStringLiteral("the text of %1 stands out only %2:1").arg(nameOf(w)).arg(ratio, 0, 'f', 1);
        }
    }
    if (check.emptyPage && page && !pageHasText) out << QStringLiteral("the page shows no text (%1)").arg(nameOf(page));
    // Widgets that share a name and a fault would otherwise fill the route's limit with equal
    // lines.
    out.removeDuplicates();
    return out;
}

namespace {

// Holds the state of one walk. It has to live on the heap, as finish ends it with deleteLater, and
// a single timer drives it, so what it does between polls runs to its end undisturbed by another
// tick.
class ScreenWalk : public QObject {
public:
    ScreenWalk(ScreenWalkOptions options, std::function<void(QStringList)> done)
        : options_(std::move(options)), done_(std::move(done)) {
        // The records' Latin words are the start of the allowed ones; the listed words are added
        // to them next.
        dataWords_ = wordsOfData(options_.dataFolder, &allowedLatin_);
        allowedLatin_ += allowedWordsFrom(options_.allowedEnglishFile.isEmpty()
                                              ? qEnvironmentVariable("HIS_WALK_ALLOWED_ENGLISH")
                                              : options_.allowedEnglishFile);
        locations_ = locationsFrom(options_.locationsFile);
        // The names are only split and trimmed here; start refuses the walk if one of them is
        // unknown.
        checksOn_ = qEnvironmentVariable("HIS_WALK_CHECKS").split(u',', Qt::SkipEmptyParts);
        for (QString& name : checksOn_) name = name.trimmed();
        // Unset, zero or no number leaves the default.
        if (const int most = qEnvironmentVariableIntValue("HIS_WALK_FAILURES_PER_ROUTE"); most > 0) shownPerRoute_ = most;
        const auto en = Translator::instance().table(QStringLiteral("en"));
        const auto mn = Translator::instance().table(QStringLiteral("mn"));
        // onlyIn_ keeps the texts that tell the two languages apart: those whose key reads
        // differently in the other table. After a switch such a text can only be a leftover.
        for (auto it = en.begin(); it != en.end(); ++it)
            if (mn.value(it.key()) != it.value()) onlyIn_[QStringLiteral("en")].insert(it.value());
        for (auto it = mn.begin(); it != mn.end(); ++it)
            if (en.value(it.key()) != it.value()) onlyIn_[QStringLiteral("mn")].insert(it.value());
        // A text may belong to two keys, one translated and one alike in both tables. If "PDF" is
        // such a text, it may rightly stay after a switch, so it is taken out of the English ones
        // again.
        for (auto it = en.begin(); it != en.end(); ++it)
            if (mn.value(it.key()) == it.value()) onlyIn_[QStringLiteral("en")].remove(it.value());
        // The observer holds this, so the destructor must take it off; a key missed later would
        // otherwise be written into a deleted walk.
        Translator::instance().setMissObserver([this](const QString& key) { missed_.insert(key); });
        timer_.setInterval(kPollMs);
        connect(&timer_, &QTimer::timeout, this, &ScreenWalk::tick);
    }
    ~ScreenWalk() override { Translator::instance().setMissObserver({}); }

    // Both refusals go through finish, so the callback hears of them as of any fault. It is then
    // called before startScreenWalk returns, and so it is when there is no route to walk.
    void start() {
        AppProviders* providers = AppProviders::current();
        QMainWindow* window = mainWindow();
        if (!providers || !window) {
            finish({QStringLiteral("the walk needs the signed-in main window")});
            return;
        }
        // Tried on a throwaway check first, so that a misspelt name fails the walk at once instead
        // of quietly leaving a check out.
        ScreenCheck probe;
        if (!setSwitchableChecks(probe, checksOn_)) {
            finish({QStringLiteral("HIS_WALK_CHECKS names a check that is none of %1")
                        .arg(switchableChecks().join(QStringLiteral(", ")))});
            return;
        }
        for (const routes::RouteScreen& row : routes::routeScreens()) screens_.insert(row.path, row.screen.toString());
        routes_ = walkedRoutes(providers->app(), options_.only);
        std::fprintf(stderr, "widget driver: walk of %lld routes at %dx%d\n", static_cast<long long>(routes_.size()),
                     options_.window.width(), options_.window.height());
        window->resize(options_.window);
        total_.start();
        // Started before openNext, which finishes at once when there are no routes and must then
        // find the timer running to stop it.
        timer_.start();
        openNext();
    }

private:
    // What the walk is waiting for: the opened screen (settling), the screen in the other language
    // (switched), or the screen in its first language again (back). Each change of phase restarts
    // the clock, so settled() judges the new state alone.
    enum class Phase { settling, switched, back };

    AppProvider& app() { return AppProviders::current()->app(); }

    void openNext() {
        if (at_ >= routes_.size()) {
            finish(failures_);
            return;
        }
        const QString route = routes_[at_];
        // A route without an entry in the locations file is opened as it stands, with 1 for its
        // id: "/patient/:id" becomes "/patient/1".
        QString location = locations_.value(route, route);
        location.replace(QStringLiteral(":id"), QStringLiteral("1"));
        // The screen before may have pushed the window larger, which would otherwise be reported
        // against this route too.
        if (QMainWindow* window = mainWindow(); window && window->size() != options_.window) window->resize(options_.window);
        // Cleared before the screen is built, so that the keys missed from here on belong to this
        // route.
        missed_.clear();
        phase_ = Phase::settling;
        clock_.restart();
        stableSince_ = -1;
        std::fprintf(stderr, "widget driver: walk %s (%lld ms in)\n", qPrintable(location),
                     static_cast<long long>(total_.elapsed()));
        location_ = location.toStdString();
        // As the menu opens a screen: in a tab of its own, titled as the menu would title it,
        // closed again once checked.
        title_ = titleFor(route, location);
        // Without the tab strip the router opens the location itself, and closeTab will have
        // nothing to close.
        if (TabNavigation* tabs = TabNavigation::current()) {
            TabModel tab;
            tab.title = title_.toStdString();
            tab.path = location_;
            tabs->addTab(std::move(tab));
        } else {
            app().router().go(location);
        }
    }

    // The title key the menu gives the route's tab: the screen's own, else the menu entry's,
    // else the name of the screen the route opens.
    QString titleFor(const QString& route, const QString& location) const {
        // The part before the query, so "/lab/list?kind=2" is also looked up as "/lab/list".
        const QString shortPath = location.section(u'?', 0, 0);
        if (QString key = routes::screenTitleKey(shortPath); !key.isEmpty()) return key;
        std::function<QString(const std::vector<SideBarMenuModel>&)> inMenu =
            [&](const std::vector<SideBarMenuModel>& entries) -> QString {
            for (const SideBarMenuModel& entry : entries) {
                const QString path = QString::fromStdString(entry.path);
                // An entry is compared before its submenu, so a parent with the same path gives
                // the title.
                if (path == location || path == shortPath || path == route) return QString::fromStdString(entry.title);
                if (QString found = inMenu(entry.subMenu); !found.isEmpty()) return found;
            }
            return {};
        };
        if (AppProviders* providers = AppProviders::current())
            if (QString key = inMenu(providers->sideBar().menu()); !key.isEmpty()) return key;
        // The last resort is the end of the route itself: "/lab/list" gives "list".
        return screens_.value(route, route.section(u'/', -1));
    }

    void closeTab() {
        TabNavigation* tabs = TabNavigation::current();
        if (!tabs) return;
        const auto& list = tabs->tabs().tabs();
        // Found by its location, as the tab's place may have changed since it was added. The last
        // tab left is not closed. The return is needed because closing changes the list being gone
        // through.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].path == location_ && list.size() > 1) {
                tabs->closeTabNow(int(i));
                return;
            }
    }

    bool loadingShown() const {
        // Looks through the widgets of all windows and goes by class name: renaming one of these
        // classes, or deriving a new loader from one, must be followed here, or settled() no
        // longer waits for it.
        for (QWidget* w : QApplication::allWidgets()) {
            if (!reallyShown(w)) continue;
            const QLatin1String kind(w->metaObject()->className());
            if (kind == QLatin1String("his::AppLoading") || kind == QLatin1String("his::AppShimmer") ||
                kind == QLatin1String("his::AppFullScreenLoader") || kind == QLatin1String("his::AppLoadingAnimation"))
                return true;
        }
        return false;
    }

    // True once the screen has shown no loading view for a few polls (or the limit passed).
    bool settled() {
        // An opened screen is too young at 200 ms; at 300 ms the first poll without a loader sets
        // stableSince_, and at 500 ms the screen is settled. A loader seen at 400 ms would start
        // the count again.
        const qint64 now = clock_.elapsed();
        if (now < (phase_ == Phase::settling ? kSettleMinMs : kSwitchSettleMinMs)) return false;
        if (now > kSettleMaxMs) return true;
        if (loadingShown()) {
            stableSince_ = -1;
            return false;
        }
        if (stableSince_ < 0) stableSince_ = now;
        return now - stableSince_ >= 2 * kPollMs;
    }

    void tick() {
        if (!settled()) return;
        const QString route = routes_[at_];
        if (phase_ == Phase::settling) {
            // False means that faults were seen for the first time. Nothing has been recorded
            // then, and the same phase waits for another settling.
            if (!checkScreen(route)) {
                lookedAgain_ = true;
                clock_.restart();
                stableSince_ = -1;
                return;
            }
            lookedAgain_ = false;
            // Taken before the switch, so the picture shows the screen in the language it was
            // checked in.
            picture(route);
            // Kept because the next phase needs it twice: to know which texts are stale and to
            // switch back.
            left_ = Translator::instance().language();
            app().changeLanguage(left_ == u"mn" ? QStringLiteral("en") : QStringLiteral("mn"));
            phase_ = Phase::switched;
        } else if (phase_ == Phase::switched) {
            checkSwitched(route, left_);
            // The next route has to be opened and checked in the language the walk began with.
            app().changeLanguage(left_);
            phase_ = Phase::back;
        } else {
            // Dialogs a screen opened on its own are closed before the next route.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != mainWindow() && top->isWindow() && top->isModal()) top->close();
            closeTab();
            ++at_;
            openNext();
            // openNext has already set the phase and the clock for the next route, or has finished
            // the walk, so the restart below is not for this branch.
            return;
        }
        clock_.restart();
        stableSince_ = -1;
    }

    // With the limit at 12, a route with 15 faults adds 13 lines: the first twelve and one that
    // says more were left out.
    void fail(const QString& route, const QString& what) {
        int& count = perRoute_[route];
        ++count;
        if (count <= shownPerRoute_) failures_ << route + QStringLiteral(": ") + what;
        else if (count == shownPerRoute_ + 1) failures_ << route + QStringLiteral(": (more left out)");
    }

    // The screen's faults; nothing when it has none. A screen with faults is looked at once more
    // after another settling (a layout a step behind the last reply), and only what stays counts.
    bool checkScreen(const QString& route) {
        QMainWindow* window = mainWindow();
        if (!window) {
            // Reported at once and answered with true, as a second look would not bring the window
            // back.
            fail(route, QStringLiteral("the main window is gone"));
            return true;
        }
        ScreenCheck check;
        check.window = options_.window;
        // Any language but "mn" is held to the English rule, that no Cyrillic shows beyond the
        // records' own words.
        check.english = Translator::instance().language() != u"mn";
        check.dark = app().themeMode() == EThemeMode::dark;
        check.dataWords = dataWords_;
        check.missedKeys = missed_;
        // title_ is a key, while the chip shows its translation, so it is translated for the
        // comparison.
        check.ownTitle = Translator::instance().tr(title_);
        // start has already proved the names, so the result needs no look here.
        setSwitchableChecks(check, checksOn_);
        check.allowedLatin = allowedLatin_;
        const QStringList faults = checkShownScreen(window, check);
        if (!faults.isEmpty() && !lookedAgain_) return false;
        for (const QString& what : faults) fail(route, what);
        return true;
    }

    // Finds widgets that did not follow the language switch. left is the language just left, and a
    // text is stale when it belongs to that language's table alone. Whole texts are compared, so
    // one put together from several parts is not found.
    void checkSwitched(const QString& route, const QString& left) {
        QMainWindow* window = mainWindow();
        if (!window) return;
        const QSet<QString>& stale = onlyIn_[left];
        for (QWidget* w : shownIn(window)) {
            // What sits inside an item view is passed over, its header included.
            if (insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractItemView*>(up); })) continue;
            if (w->width() == 0 || w->height() == 0) continue;
            for (const QString& text : fixedTexts(w))
                if (text != Translator::instance().tr(title_) && !text.startsWith(title_) && stale.contains(text) && !dataWords_.contains(text.toLower()))
                    fail(route, QStringLiteral("\"%1\" stays in %2 after the language switch (%3)")
                                    .arg(text.left(60), left, nameOf(w)));
        }
    }

    // Does nothing unless HIS_SNAPSHOT_DIR is set. "/lab/report" at 1280 by 800 with no suffix is
    // saved as "walk-lab-report-1280x800.png"; slashes are taken out of the suffix, so it cannot
    // name another folder.
    void picture(const QString& route) {
        const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        QMainWindow* window = mainWindow();
        if (folder.isEmpty() || !window) return;
        const QString name = QStringLiteral("walk-%1-%2x%3%4.png")
                                 .arg(slugOf(route))
                                 .arg(options_.window.width())
                                 .arg(options_.window.height())
                                 .arg(qEnvironmentVariable("HIS_SNAPSHOT_SUFFIX").remove(u'/'));
        window->grab().save(QDir(folder).filePath(name));
    }

    void finish(QStringList failures) {
        timer_.stop();
        auto done = std::move(done_);
        // Not a plain delete, because a method of this object is still running and the callback is
        // yet to be called. The object goes once control is back in the event loop.
        deleteLater();
        if (done) done(std::move(failures));
    }

    ScreenWalkOptions options_;
    std::function<void(QStringList)> done_;
    // Lower-case Cyrillic words of the records, with every start of each.
    QSet<QString> dataWords_;
    // Lower-case Latin words that may show in Mongolian, and shortened forms that end in a dot.
    QSet<QString> allowedLatin_;
    QStringList checksOn_;
    // Route to the name of the screen it opens, for a tab title when neither the screen nor the
    // menu gives one.
    QHash<QString, QString> screens_;
    QString title_;
    int shownPerRoute_ = kFailuresShownPerRoute;
    QHash<QString, QString> locations_;
    // By language code, "en" or "mn".
    QHash<QString, QSet<QString>> onlyIn_;
    // Filled by the translator's observer from the moment the current route is opened.
    QSet<QString> missed_;
    QStringList routes_;
    // The current route's place in routes_; it moves on only when the back phase ends.
    qsizetype at_ = 0;
    Phase phase_ = Phase::settling;
    QString left_;
    // The location opened, by which closeTab finds the tab again.
    std::string location_;
    QStringList failures_;
    QHash<QString, int> perRoute_;
    QTimer timer_;
    // clock_ starts again at each phase and second look; total_ runs over the whole walk and is
    // only printed.
    QElapsedTimer clock_, total_;
    // The time on clock_ of the first poll in a row without a loading view; -1 while there is
    // none.
    qint64 stableSince_ = -1;
    // Set between the first look at a screen with faults and the second, whose faults then count.
    // It must be false again before the next route.
    bool lookedAgain_ = false;
};

} // namespace

void startScreenWalk(const ScreenWalkOptions& options, std::function<void(QStringList failures)> done) {
    auto* walk = new ScreenWalk(options, std::move(done));
    // The application owns the walk, so one that is still under way when the program ends is
    // deleted with it.
    walk->setParent(qApp);
    walk->start();
}

} // namespace his
