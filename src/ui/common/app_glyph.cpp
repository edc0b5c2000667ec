/*
 * Turns the program's icon code points into coloured pictures, given as pixmaps or icons, painted
 * into a box, or shown by a small widget. A static table pairs each code with an SVG path, and a
 * hash built from it answers the lookups. icon() and paint() both go through pixmap(), so an
 * unlisted code ends there with a null picture, which they skip. AppGlyph holds a code and either
 * a fixed colour or a theme role, and calls paint() at each repaint.
 */
#include "ui/common/app_glyph.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QtMath>

#include "ui/common/tinted_svg.h"

namespace his {

namespace Glyph {

// Every code point the program draws, with its picture. A code missing here draws nothing and
// is logged; the icon-table test fails on any code the sources use that is not listed.
const std::vector<Entry>& table() {
    // Built once, on the first call. Codes may share a picture: remove and cross both use
    // close.svg. The codes themselves must differ, because assetOf() keys its hash by code and a
    // later row would replace an earlier one. A new glyph needs its constant in the header and a
    // row here.
    static const std::vector<Entry> rows{
        {clear, "clear", "assets/svg/glyph/cancel.svg"},
        {remove, "remove", "assets/svg/glyph/close.svg"},
        {badge, "badge", "assets/svg/glyph/check.svg"},
        {back, "back", "assets/svg/glyph/arrow_back.svg"},
        {errorFilled, "errorFilled", "assets/svg/glyph/error_filled.svg"},
        {errorOutline, "errorOutline", "assets/svg/glyph/error_outline.svg"},
        {help, "help", "assets/svg/glyph/help.svg"},
        {cross, "cross", "assets/svg/glyph/close.svg"},
        {refresh, "refresh", "assets/svg/glyph/refresh.svg"},
        {visibility, "visibility", "assets/svg/glyph/visibility.svg"},
        {visibilityOff, "visibilityOff", "assets/svg/glyph/visibility_off.svg"},
        {notification, "notification", "assets/svg/glyph/notifications.svg"},
        {chat, "chat", "assets/svg/glyph/chat.svg"},
        {search, "search", "assets/svg/glyph/search.svg"},
        {more, "more", "assets/svg/glyph/more_vert.svg"},
        {dropDown, "dropDown", "assets/svg/glyph/expand_more.svg"},
        {arrowDown, "arrowDown", "assets/svg/glyph/arrow_drop_down.svg"},
        {checkBox, "checkBox", "assets/svg/glyph/check_box.svg"},
        {checkBoxBlank, "checkBoxBlank", "assets/svg/glyph/check_box_blank.svg"},
        {calendar, "calendar", "assets/svg/glyph/calendar.svg"},
        {arrivalDate, "arrivalDate", "assets/svg/glyph/calendar.svg"},
        {dateTime, "dateTime", "assets/svg/schedule_icon.svg"},
        {clock, "clock", "assets/svg/glyph/clock.svg"},
        {chevronLeft, "chevronLeft", "assets/svg/glyph/chevron_left.svg"},
        {chevronRight, "chevronRight", "assets/svg/glyph/chevron_right.svg"},
        {plus, "plus", "assets/svg/glyph/add.svg"},
        {clearDrawing, "clearDrawing", "assets/svg/glyph/delete.svg"},
        {undo, "undo", "assets/svg/glyph/undo.svg"},
        {redo, "redo", "assets/svg/glyph/redo.svg"},
        {palette, "palette", "assets/svg/glyph/palette.svg"},
        {freeLine, "freeLine", "assets/svg/glyph/gesture.svg"},
        {triangle, "triangle", "assets/svg/glyph/triangle.svg"},
        {smoothLine, "smoothLine", "assets/svg/glyph/edit.svg"},
        {straightLine, "straightLine", "assets/svg/glyph/line.svg"},
        {rectangle, "rectangle", "assets/svg/glyph/square.svg"},
        {circle, "circle", "assets/svg/glyph/circle.svg"},
        {eraser, "eraser", "assets/svg/glyph/eraser.svg"},
        {tickedSquare, "tickedSquare", "assets/svg/glyph/check_box.svg"},
        {emptySquare, "emptySquare", "assets/svg/glyph/check_box_blank.svg"},
        {swapTurn, "swapTurn", "assets/svg/shift_list.svg"},
        {pagePrevious, "pagePrevious", "assets/svg/glyph/chevron_left.svg"},
        {pageNext, "pageNext", "assets/svg/glyph/chevron_right.svg"},
        {groupRows, "groupRows", "assets/svg/glyph/group_rows.svg"},
        {print, "print", "assets/svg/test_print.svg"},
        {settings, "settings", "assets/svg/glyph/settings.svg"},
        {patientSearch, "patientSearch", "assets/svg/glyph/patient_search.svg"},
        {patientList, "patientList", "assets/svg/list.svg"},
        {verified, "verified", "assets/svg/finished_icon.svg"},
        {notVerified, "notVerified", "assets/svg/glyph/error_outline.svg"},
        {openInNew, "openInNew", "assets/svg/glyph/open_in_new.svg"},
        {arrowDownward, "arrowDownward", "assets/svg/glyph/arrow_downward.svg"},
        {arrowUpward, "arrowUpward", "assets/svg/glyph/arrow_upward.svg"},
        {flag, "flag", "assets/svg/glyph/flag.svg"},
        {fastForward, "fastForward", "assets/svg/glyph/fast_forward.svg"},
        {radioChecked, "radioChecked", "assets/svg/glyph/radio_checked.svg"},
        {radioBlank, "radioBlank", "assets/svg/glyph/radio_blank.svg"},
        {savedCheck, "savedCheck", "assets/svg/finished_icon.svg"},
        {unsavedChange, "unsavedChange", "assets/svg/glyph/error_outline.svg"},
        {committee, "committee", "assets/svg/nursing_patients_icon.svg"},
        {testResult, "testResult", "assets/svg/get-lab-test.svg"},
        {decisionMaker, "decisionMaker", "assets/svg/problem-solving_1.svg"},
        {personAdd, "personAdd", "assets/svg/glyph/person_add.svg"},
        {person, "person", "assets/svg/glyph/person.svg"},
        {arrowForward, "arrowForward", "assets/svg/glyph/arrow_forward.svg"},
        {check, "check", "assets/svg/glyph/check.svg"},
        {bin, "bin", "assets/svg/glyph/delete.svg"},
        {call, "call", "assets/svg/glyph/call.svg"},
        {openRecord, "openRecord", "assets/svg/glyph/open_record.svg"},
        {consultation, "consultation", "assets/svg/glyph/stethoscope.svg"},
        {callEnd, "callEnd", "assets/svg/glyph/call_end.svg"},
        {healthAndSafety, "healthAndSafety", "assets/svg/glyph/health_and_safety.svg"},
        {swapCircle, "swapCircle", "assets/svg/glyph/swap_circle.svg"},
        {newFolder, "newFolder", "assets/svg/glyph/new_folder.svg"},
        {minus, "minus", "assets/svg/glyph/remove_line.svg"},
        {fileOutline, "fileOutline", "assets/svg/glyph/file_outline.svg"},
        {attachFile, "attachFile", "assets/svg/glyph/attach_file.svg"},
        {pictureAsPdf, "pictureAsPdf", "assets/svg/glyph/picture_as_pdf.svg"},
        {image, "image", "assets/svg/glyph/image.svg"},
        {receive, "receive", "assets/svg/glyph/move_to_inbox.svg"},
        {bacteria, "bacteria", "assets/svg/glyph/delete.svg"},
        {editNote, "editNote", "assets/svg/glyph/edit.svg"},
        {note, "note", "assets/svg/glyph/sticky_note.svg"},
        {starFilled, "starFilled", "assets/svg/glyph/star.svg"},
        {starOutlined, "starOutlined", "assets/svg/glyph/star_outline.svg"},
        {doubleArrowUp, "doubleArrowUp", "assets/svg/glyph/double_arrow_up.svg"},
        {doubleArrowDown, "doubleArrowDown", "assets/svg/glyph/double_arrow_down.svg"},
        {arrowCircleUp, "arrowCircleUp", "assets/svg/glyph/arrow_circle_up.svg"},
        {bedDashboard, "bedDashboard", "assets/svg/glyph/dashboard.svg"},
        {bedBoard, "bedBoard", "assets/svg/glyph/grid_view.svg"},
        {bedList, "bedList", "assets/svg/glyph/view_list.svg"},
        {menuBook, "menuBook", "assets/svg/glyph/menu_book.svg"},
        {viewOrder, "viewOrder", "assets/svg/glyph/visibility.svg"},
        {editOrder, "editOrder", "assets/svg/glyph/edit.svg"},
        {addDetails, "addDetails", "assets/svg/glyph/sticky_note.svg"},
        {alarm, "alarm", "assets/svg/glyph/alarm.svg"},
        {exitToApp, "exitToApp", "assets/svg/glyph/exit.svg"},
        {arrowCircleDown, "arrowCircleDown", "assets/svg/glyph/arrow_circle_down.svg"},
        {checkCircle, "checkCircle", "assets/svg/glyph/check_circle.svg"},
        {removeCircle, "removeCircle", "assets/svg/glyph/remove_circle.svg"},
        {warning, "warning", "assets/svg/glyph/warning.svg"},
        {addBoxOutline, "addBoxOutline", "assets/svg/glyph/add_box_outline.svg"},
        {upload, "upload", "assets/svg/glyph/upload.svg"},
        {brokenImage, "brokenImage", "assets/svg/glyph/broken_image.svg"},
        {addComment, "addComment", "assets/svg/glyph/add_comment.svg"},
        {playCircle, "playCircle", "assets/svg/glyph/play_circle.svg"},
        {replayCircle, "replayCircle", "assets/svg/glyph/replay_circle.svg"},
        {sms, "sms", "assets/svg/glyph/sms.svg"},
        {ticket, "ticket", "assets/svg/glyph/confirmation_number.svg"},
        {viewRow, "viewRow", "assets/svg/glyph/visibility.svg"},
        {moreRow, "moreRow", "assets/svg/glyph/more_vert.svg"},
        {addEntry, "addEntry", "assets/svg/glyph/add.svg"},
    };
    return rows;
}

QString assetOf(uint code) {
    // Filled on the first call, so that later lookups don't walk the table. A code without a row
    // gives an empty string.
    static const QHash<uint, QString> byCode = [] {
        QHash<uint, QString> out;
        for (const Entry& e : table()) out.insert(e.code, QString::fromLatin1(e.asset));
        return out;
    }();
    return byCode.value(code);
}

// Looks only at the table and doesn't open the file, so a wrong path still counts as known.
bool known(uint code) { return !assetOf(code).isEmpty(); }

// The size is in logical pixels and the device pixel ratio is passed on separately, so callers
// don't multiply the two.
QPixmap pixmap(uint code, int size, const QColor& color, qreal devicePixelRatio) {
    const QString asset = assetOf(code);
    if (asset.isEmpty()) {
        // Remembers the codes already logged; without it a glyph with an unknown code would repeat
        // the warning at each repaint.
        static QSet<uint> reported;
        if (!reported.contains(code)) {
            reported.insert(code);
            qWarning("icon code 0x%X has no picture in the icon table", code);
        }
        return {};
    }
    return tintedSvgPixmap(asset, QSize(size, size), color, devicePixelRatio);
}

// Makes an icon and keeps it under a key of code, size and colour: check (0xE5CA) at 16 in opaque
// black gives "58826|16|4278190080". The bars keep code 1 with size 23 apart from code 12 with
// size 3. As the colour is part of the key, a new theme colour gets an icon of its own.
QIcon icon(uint code, int size, const QColor& color) {
    static QHash<QString, QIcon> cache;
    const QString key = QStringLiteral("%1|%2|%3").arg(code).arg(size).arg(color.rgba());
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QIcon out;
    // One picture for ordinary screens and one for double density, from which QIcon picks the
    // better match. An unknown code adds neither, and the empty icon is cached too.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap picture = pixmap(code, size, color, ratio);
        if (!picture.isNull()) out.addPixmap(picture);
    }
    cache.insert(key, out);
    return out;
}

// Reads the role's colour at the time of the call. The icon keeps that colour, so after a theme
// change the caller has to ask again.
QIcon icon(uint code, int size, QColor theme::Tokens::* role) { return icon(code, size, theme::current().*role); }

// Fits a square of the box's shorter side into its centre. A box of 20.5 × 30 at the origin gives
// s = 20.5, a picture asked for at 21 and a target square whose corner is at (0, 4.75).
void paint(QPainter& p, const QRectF& box, uint code, const QColor& color) {
    const qreal s = qMin(box.width(), box.height());
    if (s <= 0) return;
    // Rounded up, so that a fractional box shrinks the picture slightly instead of stretching it.
    const int side = qCeil(s);
    // Asking for the ratio of the device painted on keeps the picture sharp on dense screens.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = pixmap(code, side, color, ratio);
    if (picture.isNull()) return;
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The smoothing hint is for this picture alone; save and restore keep it from the caller's
    // later drawing.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is counted in the pixmap's device pixels, which is what size() gives,
    // so the whole picture is drawn whatever its ratio.
    p.drawPixmap(r, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    p.restore();
}

} // namespace Glyph

AppGlyph::AppGlyph(uint codePoint, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), code_(codePoint), size_(size), color_(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The role is set in the body because a delegating constructor can't initialise members itself.
// color() prefers the role, so the invalid colour passed on isn't used.
AppGlyph::AppGlyph(uint codePoint, int size, QColor theme::Tokens::* role, QWidget* parent)
    : AppGlyph(codePoint, size, QColor(), parent) {
    role_ = role;
}

// The role is looked up at each call, so the next repaint after a theme change uses the new
// colour.
QColor AppGlyph::color() const { return role_ ? theme::current().*role_ : color_; }

// Drops the role first, because color() would otherwise go on giving the theme's colour. From then
// on the glyph no longer follows the theme.
void AppGlyph::setColor(const QColor& color) {
    role_ = nullptr;
    color_ = color;
    update();
}

void AppGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Glyph::paint(p, rect(), code_, color());
}

} // namespace his

#include "moc_app_glyph.cpp"
