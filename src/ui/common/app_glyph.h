#pragma once

// The glyphs of the application's icon font RizeverAdevo by code point. Each code the program uses
// maps to one SVG picture of assets/svg (the table in app_glyph.cpp), drawn in the colour asked for.

#include <vector>

#include <QColor>
#include <QIcon>
#include <QWidget>

#include "ui/theme/theme.h"

class QPainter;
class QRectF;

namespace his {

namespace Glyph {
constexpr uint clear = 0xEA30;
constexpr uint remove = 0xEA32;     // 59954
constexpr uint badge = 0xE9A2;      // 59810
constexpr uint back = 0xE86E;       // 59502
constexpr uint errorFilled = 0xEAF7;
constexpr uint errorOutline = 0xEAF4;
constexpr uint help = 0xE8FD;
constexpr uint cross = 0x2715;      // the brand cross of dialogs and toasts
constexpr uint refresh = 0xE5D5;        // a circular arrow
constexpr uint visibility = 0xE8F4;     // an open eye: the hidden text can be shown
constexpr uint visibilityOff = 0xE8F5;  // a struck eye: the shown text can be hidden
constexpr uint notification = 0xE7F4;  // a bell
constexpr uint chat = 0xE0B7;          // a speech bubble
constexpr uint search = 0xE8B6;        // a magnifier
constexpr uint more = 0xE5D4;          // three dots, one above the other
constexpr uint dropDown = 0xE842;      // a chevron pointing down
constexpr uint arrowDown = 0xE5C5;     // a small filled triangle pointing down
constexpr uint checkBox = 0xE834;      // a ticked box
constexpr uint checkBoxBlank = 0xE835; // an empty box
constexpr uint calendar = 0xE98A;      // a calendar sheet
constexpr uint arrivalDate = 0xE986;   // 59782: a calendar sheet, the day a patient arrived
constexpr uint dateTime = 0xE9C8;      // a calendar sheet with a clock
constexpr uint clock = 0xE8B5;         // a clock face (0xE842 is the drop-down chevron)
constexpr uint chevronLeft = 0xE5CB;   // a small arrow to the start
constexpr uint chevronRight = 0xE5CC;  // a small arrow to the end
constexpr uint plus = 0xE145;          // a plus sign
constexpr uint clearDrawing = 0xEA31;  // a waste bin: empties a drawing pad
constexpr uint undo = 0xE166;          // a curved arrow back
constexpr uint redo = 0xE15A;          // a curved arrow forward
constexpr uint palette = 0xE40A;       // a painter's palette
constexpr uint freeLine = 0xE155;      // a scribble
constexpr uint triangle = 0xE86B;      // a rounded triangle
constexpr uint smoothLine = 0xE3C9;    // a pen nib
constexpr uint straightLine = 0xF108;  // a slanted line
constexpr uint rectangle = 0xE3C6;     // a square outline
constexpr uint circle = 0xEF4A;        // a ring
constexpr uint eraser = 0xE6D0;        // a tilted eraser block
constexpr uint tickedSquare = 0xE9A5;  // 59813: the ticked box of the described forms
constexpr uint emptySquare = 0xE9A4;   // 59812: their empty box
constexpr uint swapTurn = 0xEC23;      // 60451: a circular arrow that swaps two captions
constexpr uint pagePrevious = 0xE848;  // 59464: the previous page of a table
constexpr uint pageNext = 0xE84E;      // 59470: the next page of a table
constexpr uint groupRows = 0xEC80;     // 60544: rows gathered under a heading
constexpr uint print = 0xE8AD;         // a printer
constexpr uint settings = 0xE8B8;      // a cog wheel
constexpr uint patientSearch = 0xEEAF; // the patient field's search mark
constexpr uint patientList = 0xEFEE;   // the patient field's list of patients
constexpr uint verified = 0xE99F;      // a ticked ring: a verified profile, a given consent
constexpr uint notVerified = 0xEAF1;   // a ring with an exclamation mark: no consent yet
constexpr uint openInNew = 0xE89E;     // a box with an arrow leaving at its top right
constexpr uint arrowDownward = 0xE5DB; // a long arrow pointing down: a column's sort
constexpr uint arrowUpward = 0xE5D8;   // a long arrow pointing up
constexpr uint flag = 0xE153;          // a pennant on a pole: an emergency patient
constexpr uint fastForward = 0xE01F;   // two triangles pointing on: a quickly registered patient
constexpr uint radioChecked = 0xE837;  // a ring holding a dot: the marked one of a choice
constexpr uint radioBlank = 0xE836;    // an empty ring
constexpr uint savedCheck = 0xE9A0;    // 59808: a ticked ring, a template with saved values
constexpr uint unsavedChange = 0xE9AC; // 59820: a ring holding an exclamation mark, unsaved input
constexpr uint committee = 0xEFFD;     // 61437: a group of people, a contact on the committee
constexpr uint testResult = 0xEDEB;    // 60907: a test tube, a contact who takes the results
constexpr uint decisionMaker = 0xED80; // 60800: a light bulb, a contact who decides
constexpr uint personAdd = 0xE806;     // 59398: a person with a plus, adds a contact
constexpr uint check = 0xE5CA;         // a tick: saves a row
constexpr uint bin = 0xE872;           // a waste bin: deletes a row
constexpr uint call = 0xEE07;          // 60935: a handset, calls the next patient in
constexpr uint openRecord = 0xE849;    // 59465: a record sheet, opens a visit's record
constexpr uint consultation = 0xEAFC;  // 60156: a stethoscope, starts a consultation
constexpr uint callEnd = 0xE0B1;       // a handset laid down: ends a call
constexpr uint healthAndSafety = 0xE1D5;  // a shield with a cross: an insured visit
constexpr uint swapCircle = 0xE933;    // two opposite arrows in a ring: an exchange with others
constexpr uint newFolder = 0xE2CC;     // a folder with a plus
constexpr uint minus = 0xE15B;         // a level line: takes an entry out of a list
constexpr uint fileOutline = 0xE873;   // an outlined sheet with a folded corner: exports a file
constexpr uint receive = 0xE85D;       // 59485: an arrow into a tray, receives a specimen
constexpr uint bacteria = 0xEA79;      // 60025: a waste bin, adds or removes a bacteria number
constexpr uint editNote = 0xE745;      // a pen over a line: changes a written value
constexpr uint note = 0xE06F;          // a note sheet with lines: adds a description
constexpr uint starFilled = 0xE838;   // a filled star: the main one
constexpr uint starOutlined = 0xE83A; // an outlined star: may become the main one
constexpr uint doubleArrowUp = 0xEACF;   // two chevrons up: folds every panel
constexpr uint doubleArrowDown = 0xEAD0; // two chevrons down: unfolds every panel
constexpr uint arrowCircleUp = 0xF182;   // an arrow up in a ring: lowers a tall area
constexpr uint arrowCircleDown = 0xF181; // an arrow down in a ring: makes an area tall
constexpr uint checkCircle = 0xE86C;   // a tick in a ring: a gauge that reached 100
constexpr uint addBoxOutline = 0xE146;   // a plus in an outlined box: a folded group
constexpr uint upload = 0xF09B;          // an arrow up out of a tray: sends a file to the server
constexpr uint brokenImage = 0xE3AD;     // a torn picture: a picture that could not be loaded
constexpr uint addComment = 0xE266;     // a speech bubble with a plus: adds a comment
constexpr uint playCircle = 0xE1C4;     // a triangle in a ring: begins a step
constexpr uint replayCircle = 0xE9D8;   // a turning arrow in a ring: does a step again
constexpr uint sms = 0xE625;            // a speech bubble with three dots: a text message
constexpr uint removeCircle = 0xE15C;   // a bar in a filled ring: skips a planned step
constexpr uint person = 0xE7FD;         // a head over shoulders: the author of a message
constexpr uint arrowForward = 0xE5C8;   // a long arrow pointing on: from an old value to the new
constexpr uint warning = 0xE002;        // an exclamation mark in a triangle: a refusal
constexpr uint bedDashboard = 0xEC5A;   // 60506: tiles of two sizes, the bed dashboard
constexpr uint bedBoard = 0xEC59;       // 60505: four tiles, the bed board of a ward
constexpr uint bedList = 0xEC7E;        // 60542: lines with bullets, the bed list
constexpr uint menuBook = 0xEA19;       // 59929: an open book, the bed bookings
constexpr uint viewOrder = 0xEAFD;      // 60157: an open eye, views an order
constexpr uint editOrder = 0xEAC2;      // 60098: a pen, changes an order's status
constexpr uint ticket = 0xE638;         // an outlined ticket: the day-service row actions
constexpr uint addDetails = 0xEAC3;     // 60099: a page with a pen, adds or plans details
constexpr uint alarm = 0xE855;          // a clock with bells: a patient waiting
constexpr uint exitToApp = 0xE879;      // an arrow out of a door: sends a patient on
constexpr uint attachFile = 0xE226;     // a paper clip: chooses files to attach
constexpr uint pictureAsPdf = 0xE415;   // a sheet marked PDF: a chosen PDF file
constexpr uint image = 0xE3F4;          // a framed landscape: a chosen picture file
constexpr uint viewRow = 0xEAC5;        // 60101: an open eye on a row of the dialysis lists
constexpr uint moreRow = 0xEAF9;        // 60153: three dots on a row of the dialysis lists
constexpr uint addEntry = 0xE807;       // 59399: a plus, adds an entry to a table

// One row of the icon table: a code point and its picture under assets/.
struct Entry {
    uint code;
    const char* name;
    const char* asset;
};
const std::vector<Entry>& table();
// The picture of a code point; empty for a code the table lacks.
QString assetOf(uint codePoint);
bool known(uint codePoint);

// The picture at `size` × `size` in `color`, for the pixel ratio given; cached per code, size,
// colour and ratio. Null for an unknown code (logged once).
QPixmap pixmap(uint codePoint, int size, const QColor& color, qreal devicePixelRatio = 1.0);
// The same as an icon; cached per code, size and colour.
QIcon icon(uint codePoint, int size, const QColor& color);
// In the current theme's colour of `role`.
QIcon icon(uint codePoint, int size, QColor theme::Tokens::* role);
// Draws the picture centred in the largest square of `box`; nothing for an unknown code.
void paint(QPainter& painter, const QRectF& box, uint codePoint, const QColor& color);
} // namespace Glyph

// One glyph at a fixed size; the code point is readable as the "codePoint" property.
class AppGlyph : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint codePoint READ codePoint)
public:
    AppGlyph(uint codePoint, int size, const QColor& color, QWidget* parent = nullptr);
    // In the theme's colour of `role`, following theme changes.
    AppGlyph(uint codePoint, int size, QColor theme::Tokens::* role, QWidget* parent = nullptr);
    uint codePoint() const { return code_; }
    QColor color() const;
    int glyphSize() const { return size_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    uint code_;
    int size_;
    QColor color_;
    QColor theme::Tokens::* role_ = nullptr;
};

} // namespace his
