/*
 * Builds the rules that colour and shape single widgets, found by object name or dynamic property,
 * as one stylesheet string for the given tokens. widgetRules joins the blocks for texts, menus,
 * fields, record panels and feature palettes; each block appends templates whose numbered markers
 * QString::arg fills, lowest first. Colours come from the tokens or, through paletteCss, from a
 * feature's palette in the theme t.dark names. Nothing is kept between calls, so other tokens need
 * the string built again. The selectors must match the names and property words on the widgets:
 * change one side alone and the rule no longer applies.
 */
#include "ui/theme/widget_rules.h"

#include <algorithm>
#include <utility>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QString>

#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/lab_settings_palette.h"
#include "ui/theme/medication_palette.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/practitioner_profile_palette.h"
#include "ui/theme/side_effect_palette.h"
#include "ui/theme/telemedicine_palette.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"
#include "ui/theme/themed_argb.h"

namespace his::theme {

namespace {
namespace HIS_LOCAL {

// A palette colour in the theme the sheet is built for.
QString paletteCss(const ThemedArgb& colour, const Tokens& t) { return css(QColor::fromRgba(colour.in(t.dark))); }

// Texts in one token colour, by role; rules between frames and the lines of panels.
QString textRules(const Tokens& t) {
    // Roles are dynamic properties, so any number of labels can share one; the object names
    // (#multiHint and the like) single out one kind of label. Where the background is set
    // transparent, the label shows the ground it lies on instead of a fill of its own.
    QString rules;
    // The five colours go in with one arg call, the first to %1 and the last to %5, so a new rule
    // in the middle means moving both the markers and the arguments.
    rules += QStringLiteral("QLabel[role=\"dangerText\"] { color: %1; }\n"
                            "QLabel[role=\"unitText\"] { color: %2; background: transparent; }\n"
                            "QLabel#multiHint { color: %3; }\n"
                            "QLabel#suggestionFailed { color: %4; }\n"
                            "QLabel#radioLabel { color: %5; background: transparent; }\n")
                 .arg(css(t.danger), css(t.grey), css(t.inputHint), css(t.inputError), css(t.primaryTone));
    // The info header: a faded label, unless highlighted, over its value in the brand text colour.
    rules += QStringLiteral("QLabel#infoHeaderLabel { color: %1; }\n"
                            "QLabel#infoHeaderLabel[highlighted=\"true\"], QLabel#infoHeaderValue { color: %2; }\n")
                 .arg(css(withAlpha(t.brandText, kFadedAlpha)), css(t.brandText));
    // The frame is drawn as a line by its fill alone, with no border. No thickness is set here, so
    // the widget's own size has to give it.
    rules += QStringLiteral("QFrame[role=\"rule\"] { background: %1; border: none; }\n").arg(css(t.border));
    return rules;
}

// The option menus: white, a row per option; the dropdown's with a rule under each.
QString menuRules(const Tokens& t) {
    QString rules;
    // Writes the rules of one menu. ruleInset is the part of the side padding that is moved into
    // the row's margin: the bottom border does not cover the margin, so the line is shortened by
    // that much at both ends while the text stays where the full padding would put it. It must not
    // exceed the left or right padding, or the differences below turn negative.
    const auto menu = [&](const char* selector, QMargins padding, int ruleInset) {
        // The first arg call fills %1 to %3, then each chained call takes the lowest marker left:
        // %4 to %7 are the padding in stylesheet order (top, right, bottom, left), %8 the side
        // margin and %9 the line's colour.
        rules += QStringLiteral("QMenu%1 { background: %2; border: none; padding: 0px; }\n"
                                "QMenu%1::item { color: %3; padding: %4px %5px %6px %7px; margin: 0px %8px;"
                                " border-bottom: 1px solid %9; background: transparent; }\n")
                     .arg(QLatin1String(selector), css(t.surface), css(t.text))
                     .arg(padding.top())
                     .arg(padding.right() - ruleInset)
                     .arg(padding.bottom())
                     .arg(padding.left() - ruleInset)
                     .arg(ruleInset)
                     .arg(css(t.divider));
        // The icon gets the same left padding as the row's text, less the inset, because the row's
        // margin already moves it in by that amount.
        rules += QStringLiteral("QMenu%1::item:selected { background: %2; }\n"
                                "QMenu%1::icon { padding-left: %3px; }\n")
                     .arg(QLatin1String(selector), css(t.pageBackground))
                     .arg(padding.left() - ruleInset);
    };
    // With the default spacing this gives 8 pixels of padding on all sides and no margin, so the
    // line under a row runs the full width of the menu.
    menu("[optionMenu=\"popup\"]", margins(t.space.sm), 0);
    // Here the inset equals the side padding: 12 - 12 leaves 0 pixels of side padding and a margin
    // of 12, with 10 above and below. Text and line then both start 12 pixels in. Raising the
    // inset without the padding would make the padding negative.
    menu("#dropdownMenu", margins(t.space.md, t.space.m), t.space.md);
    // The calendar's period menu: one 48-pixel row per option, the check mark in its own column.
    const int rowHeight = t.space.xxxl;
    // The check mark's column is 24 - 2 = 22 pixels wide with the default spacing. It starts 8
    // pixels in, and the text's left padding is 22 + 8 = 30, so the text begins just where the
    // column ends.
    const int checkColumn = t.space.xl - t.space.xxs;
    // Centres a line of the body font in the row. For a font 19 pixels high, (48 - 19) / 2 gives
    // 14. A font higher than the row gives 0 instead of a negative padding. The height is measured
    // while the sheet is built, so an application object must exist and a new font size needs a
    // new sheet.
    const int padding = std::max(0, (rowHeight - QFontMetrics(fontFor(t, t.bodyMedium)).height()) / 2);
    // min-height counts the content only, so it is the row height less both paddings: 48 - 2 * 14
    // = 20, and 14 + 20 + 14 is 48 again. The odd pixel lost in the halving comes back this way.
    rules += QStringLiteral("QMenu#periodMenu { background: %1; border: none; padding: 0px; }\n"
                            "QMenu#periodMenu::item { color: %2; padding: %3px %4px %3px %5px; min-height: %6px; }\n"
                            "QMenu#periodMenu::item:selected { background: %7; }\n"
                            "QMenu#periodMenu::indicator { width: %8px; left: %4px; }\n")
                 .arg(css(t.surface), css(t.text))
                 .arg(padding)
                 .arg(t.space.sm)
                 .arg(checkColumn + t.space.sm)
                 .arg(rowHeight - 2 * padding)
                 .arg(css(t.pageBackground))
                 .arg(checkColumn);
    return rules;
}

// The fields and pickers of ui/common: choice boxes, multi-selects, suggestions, calendars.
QString fieldRules(const Tokens& t) {
    // Qt matches property selectors when a widget is polished: after changing fillEnabled, error,
    // focused or hint on a shown widget, its style must be polished again for the rule to take
    // hold. The error and focused rules weigh the same, so the later one wins, and a choice box
    // with both shows the focus colour. Both change only the border's colour, so its width and the
    // layout stay put.
    QString rules;
    // The framed boxes of the choice and multi-select fields: a choice box off or in error, then
    // the frame of the one that holds the focus.
    rules += QStringLiteral("QFrame#choiceBox, QFrame#multiDropdownBox, QWidget#appMultiChooseWithAsync"
                            " { background: %1; border: 1px solid %2; border-radius: %3px; }\n"
                            "QFrame#choiceBox[fillEnabled=\"false\"] { background: %4; }\n"
                            "QFrame#choiceBox[error=\"true\"] { border-color: %5; }\n"
                            "QFrame#choiceBox[focused=\"true\"], QFrame#multiDropdownBox[focused=\"true\"],"
                            " QWidget#appMultiChooseWithAsync[focused=\"true\"] { border-color: %6; }\n")
                 .arg(css(t.inputFill), css(t.inputOutline))
                 .arg(t.inputRadius)
                 .arg(css(t.pageBackground), css(t.inputError), css(t.focusFrame));
    // The outline belongs to the box around the inputs, so the line edits inside drop their own
    // border and fill and read as one field. The :disabled rule is the more specific one and puts
    // a fill back on an input that is off.
    rules += QStringLiteral("QFrame#durationBox { border: 1px solid %1; border-radius: %2px; }\n"
                            "QFrame#durationBox QLineEdit { border: none; background: transparent; }\n"
                            "QFrame#durationBox QLineEdit:disabled { background: %3; }\n"
                            "QLabel#durationSeparator { color: %4; }\n")
                 .arg(css(t.inputOutline))
                 .arg(t.inputRadius)
                 .arg(css(t.disabledFill), css(t.grey));
    // The indicator is 12 + 1 = 13 pixels square with the default spacing; %1 serves both sides,
    // so it cannot become oval.
    rules += QStringLiteral("QRadioButton#radioButton::indicator { width: %1px; height: %1px; }\n")
                 .arg(t.space.md + t.space.hairline);
    // The chip's labels are transparent so that the chip's fill shows behind them, and their
    // colour is the one meant for drawing on that fill: change the two together. The list, the
    // panel and the suggestion card share the inputs' corner radius.
    rules += QStringLiteral("QFrame#multiChip { background: %1; border-radius: %2px; }\n"
                            "QFrame#multiChip QLabel { color: %3; background: transparent; }\n"
                            "QScrollArea#multiList, QFrame#multiChoosePanel, QFrame#suggestionCard"
                            " { background: %4; border: 1px solid %5; border-radius: %6px; }\n"
                            "QFrame#suggestionRow:focus { background: %7; }\n")
                 .arg(css(t.primaryTone))
                 .arg(t.radius.sm)
                 .arg(css(t.onPrimary), css(t.surface), css(t.divider))
                 .arg(t.inputRadius)
                 .arg(css(t.pageBackground));
    // The handle's radius is half the bar's width, 6 / 2 = 3, which rounds its ends fully; integer
    // division keeps it within half for an odd width too. The minimum height keeps the handle
    // large enough to grab in a long list, and the zero heights take away the arrow buttons at
    // both ends.
    rules += QStringLiteral("QScrollArea#suggestionList QScrollBar:vertical { width: %1px; background: transparent; }\n"
                            "QScrollArea#suggestionList QScrollBar::handle:vertical { background: %2; border-radius: %3px;"
                            " min-height: %4px; }\n"
                            "QScrollArea#suggestionList QScrollBar::add-line, QScrollArea#suggestionList QScrollBar::sub-line"
                            " { height: 0px; }\n")
                 .arg(t.space.s)
                 .arg(css(t.primaryTone))
                 .arg(t.space.s / 2)
                 .arg(t.space.lg);
    // The hint rule changes only the colour; being more specific, it wins over the plain rule
    // while the label's hint property is true.
    rules += QStringLiteral("QLabel#dropdownText { color: %1; background: transparent; border: none; }\n"
                            "QLabel#dropdownText[hint=\"true\"] { color: %2; }\n"
                            "QComboBox#formDropdownCombo { padding: %3px %4px; }\n")
                 .arg(css(t.primaryTone), css(t.inputHint))
                 .arg(t.space.sm)
                 .arg(t.space.m);
    // These selectors name no widget class, so they match whatever type carries the object name.
    // %2, the corner radius, is shared by the grid and its buttons.
    rules += QStringLiteral("#stripMonthGrid { background: %1; border-radius: %2px; }\n"
                            "#stripMonthButton { background: %3; color: %4; border-radius: %2px; }\n")
                 .arg(css(t.card))
                 .arg(t.radius.lg)
                 .arg(css(t.rowHighlight), css(t.primaryTone));
    // Only shape and padding are set for these two labels, no colours. A colour given as data goes
    // on a widget's own sheet (see setDataColours in theme.h), which wins over this one. The
    // colour card's padding is 4 + 1 = 5 pixels with the default spacing.
    rules += QStringLiteral("QLabel#paymentStatus { border-radius: %1px; padding: 0px %2px; font-weight: 500; }\n"
                            "QLabel#colorCard { border-radius: %1px; padding: %3px; }\n")
                 .arg(t.radius.sm)
                 .arg(t.space.sm)
                 .arg(t.space.xs + t.space.hairline);
    return rules;
}

// The panels of the record, the FHIR views and the radiology result.
QString recordRules(const Tokens& t) {
    QString rules;
    // The vital-sign panel rounds only its upper corners, with the fold radius that the add panel
    // uses on all four, while the diagnosis panel stays square. The shaded rule reaches any widget
    // inside the vital-sign panel whose shaded property is true, however deeply nested.
    rules += QStringLiteral("QFrame#fhirPatientInfo, QFrame#fhirPatientVitalSign { background: %1; border-radius: %2px; }\n"
                            "QFrame#patientDiagnose { background: %1; }\n"
                            "QFrame#patientVitalSign { background: %1; border-top-left-radius: %3px;"
                            " border-top-right-radius: %3px; }\n"
                            "QFrame#patientVitalSign QWidget[shaded=\"true\"] { background: %4; border-radius: %5px; }\n"
                            "QFrame#vitalSignAddPanel { background: %4; border-radius: %3px; }\n")
                 .arg(css(t.card))
                 .arg(t.radius.lg)
                 .arg(t.radius.fold)
                 .arg(css(t.rowHighlight))
                 .arg(t.radius.sm);
    // The value lies in the card colour on the highlighted box, so it stands out from its label;
    // both boxes share the radius in %2. The nursing chips below repeat these values under their
    // own names, so a change here must be made there as well to keep the two alike.
    rules += QStringLiteral("QFrame#vitalBox { background: %1; border-radius: %2px; }\n"
                            "QLabel#vitalBoxLabel { color: %3; }\n"
                            "QLabel#vitalBoxValue { color: %3; background: %4; border-radius: %2px; padding: 0 %5px; }\n")
                 .arg(css(t.rowHighlight))
                 .arg(t.radius.sm)
                 .arg(css(t.primaryTone), css(t.card))
                 .arg(t.space.xs);
    // The nursing header's chips: a fact's label, its value in a small box, like the vital box.
    rules += QStringLiteral("QFrame#nursingHeaderInfoCard { background: %1; border-radius: %2px; }\n"
                            "QLabel#nursingInfoLabel { color: %3; }\n"
                            "QLabel#nursingInfoValue { color: %3; background: %4; border-radius: %2px; padding: 0 %5px; }\n")
                 .arg(css(t.rowHighlight))
                 .arg(t.radius.sm)
                 .arg(css(t.primaryTone), css(t.card))
                 .arg(t.space.xs);
    rules += QStringLiteral("QFrame#medicationLoading { background: %1; border-radius: %2px; }\n")
                 .arg(css(t.dialog))
                 .arg(t.dialogRadius);
    rules += QStringLiteral("QFrame#emrTableDivider { background: %1; }\n").arg(css(t.divider));
    // A push button centres its text by default; this line sets it to the left.
    rules += QStringLiteral("QPushButton#fhirTabGroupLine { text-align: left; }\n");
    // The top margin keeps a strip free above the frame, and subcontrol-origin: margin places the
    // title in that strip rather than inside the border. %3 is both the strip's height and the
    // title's distance from the left, so changing it moves the title both ways.
    rules += QStringLiteral("QGroupBox#radResultFrame { border: 1px solid %1; border-radius: %2px; margin-top: %3px; }\n"
                            "QGroupBox#radResultFrame::title { subcontrol-origin: margin; left: %3px; padding: 0 %4px; }\n")
                 .arg(css(t.border))
                 .arg(t.radius.sm)
                 .arg(t.space.m)
                 .arg(t.space.xs);
    rules += QStringLiteral("QLabel#profileCategory { color: %1; }\n"
                            "QLabel[role=\"profileBlockText\"] { color: %2; }\n")
                 .arg(css(t.onCategoryBadge), css(t.onProfileBlock));
    return rules;
}

// The widgets whose colours are a feature's palette.
QString paletteRules(const Tokens& t) {
    // Palette colours must go through paletteCss, which picks the value by t.dark. ThemedArgb's
    // own conversion to a number answers for the theme applied now, which need not be the one this
    // sheet is built for. paletteCss also reads the colour with fromRgba, which keeps its alpha.
    QString rules;
    rules += QStringLiteral("QLabel#profileChip { background: %1; color: %2; border-radius: %3px; }\n")
                 .arg(paletteCss(practitionerProfile::chipTint, t), paletteCss(practitionerProfile::chipText, t))
                 .arg(t.radius.sm);
    namespace m = medication;
    // Each word is the exact value a button's medicationAction property must have to get the fill
    // beside it.
    const std::pair<const char*, ThemedArgb> actions[] = {
        {"given", m::givenAction}, {"skipped", m::skippedAction}, {"refused", m::refusedAction}};
    // Each pass writes a pair of rules for one word: the first pass makes
    // QToolButton[medicationAction="given"] and its :disabled form. The disabled rule replaces
    // only the fill, so text colour, radius and padding carry over from the first.
    for (const auto& [word, fill] : actions)
        rules += QStringLiteral("QToolButton[medicationAction=\"%1\"] { background: %2; color: %3; border: none;"
                                " border-radius: %4px; padding: 0px; }\n"
                                "QToolButton[medicationAction=\"%1\"]:disabled { background: %5; }\n")
                     .arg(QLatin1String(word), paletteCss(fill, t), paletteCss(m::onAction, t))
                     .arg(t.radius.lg)
                     .arg(css(t.disabledFill));
    // The badge borrows the fill and text colour of the refused action, so a change to either
    // palette entry shows here too.
    rules += QStringLiteral("QLabel#medicationTileBadge { background: %1; color: %2; border-radius: %3px; padding: %4px %5px; }\n")
                 .arg(paletteCss(m::refusedAction, t), paletteCss(m::onAction, t))
                 .arg(t.radius.sm)
                 .arg(t.space.xxs)
                 .arg(t.space.s);
    // "other" is a plain property value like the rest, not a fallback: a slot whose
    // medicationStatus is none of these five words matches no fill rule in this block.
    const std::pair<const char*, ThemedArgb> statuses[] = {{"active", m::active},   {"given", m::given},
                                                           {"skipped", m::skipped}, {"refused", m::refused},
                                                           {"other", m::otherStatus}};
    // Border and radius hold for a slot in any status; the loop below adds just the background for
    // each status word.
    rules += QStringLiteral("QFrame#medicationSlotItem { border: 1px solid %1; border-radius: %2px; }\n")
                 .arg(paletteCss(m::slotBorder, t))
                 .arg(t.radius.lg);
    for (const auto& [status, fill] : statuses)
        rules += QStringLiteral("QFrame#medicationSlotItem[medicationStatus=\"%1\"] { background: %2; }\n")
                     .arg(QLatin1String(status), paletteCss(fill, t));
    // The four colours come from three palettes and are placed by position, so their order must
    // follow the markers: tab band, divider, resize handle, table header.
    rules += QStringLiteral("#labAdminTabBand { background-color: %1; }\n"
                            "QFrame#labAnalyzeEditDivider { background-color: %2; }\n"
                            "#widthResizerHandle { border-right: 1px solid %3; }\n"
                            "QTableView#testResultsTable QHeaderView::section { background: %4; }\n")
                 .arg(paletteCss(labSettings::tabBand, t), paletteCss(labSettings::editDivider, t),
                      paletteCss(labReception::handle, t), paletteCss(patientCard::resultHeader, t));
    // Only the 2-pixel line under the chosen tab is set here, in a separate palette colour for
    // each tab bar.
    rules += QStringLiteral("QTabBar#labAdminTabs::tab:selected { border-bottom: 2px solid %1; }\n"
                            "QTabBar#appointmentCalendarTabs::tab:selected { border-bottom: 2px solid %2; }\n")
                 .arg(paletteCss(labSettings::tabIndicator, t), paletteCss(appointment::resourceTabIndicator, t));
    // The waiting-room board's panel and cards, the theme's surface under the theme's texts.
    rules += QStringLiteral("QFrame#boardPanel, QFrame#boardCarouselCard, QFrame#boardCallList"
                            " { background: %1; border-radius: %2px; }\n")
                 .arg(css(t.surface))
                 .arg(t.radius.lg);
    // The telemedicine answer page: a white sheet in both themes, black questions, grey answers.
    rules += QStringLiteral("QWidget#patientAnswer, QWidget#patientAnswerContent { background: %1; }\n"
                            "QLabel#patientAnswerTitle, QLabel#qAndAQuestion { color: %2; background: transparent; }\n"
                            "QLabel#qAndAAnswer { color: %3; background: transparent; }\n")
                 .arg(css(t.paper), css(t.ink), paletteCss(telemedicine::answerText, t));
    // The adverse drug reaction sheet: a paper copy in both themes, black 1 px frames, amber boxes.
    rules += QStringLiteral("QFrame#sideEffectSheet { background: %1; }\n"
                            "QFrame#sideEffectSheet QLabel { color: %2; background: transparent; }\n"
                            "QFrame[sheetSection=\"true\"] { border: none; border-left: 1px solid %2;"
                            " border-right: 1px solid %2; }\n"
                            "QFrame[sheetRow=\"true\"] { border: none; border-bottom: 1px solid %2; }\n"
                            "QFrame[sheetCell=\"true\"] { border: none; border-right: 1px solid %2; }\n"
                            "QFrame[sheetCell=\"left\"] { border: none; border-left: 1px solid %2; }\n"
                            "QFrame[groupItem=\"bordered\"] { border: none; border-right: 1px solid %2;"
                            " border-bottom: 1px solid %2; }\n"
                            "QFrame#yellowBox { background: %3; border: 1px solid %2; }\n"
                            "QFrame#yellowBox QLabel { color: %4; }\n")
                 .arg(css(t.paper), css(t.ink), paletteCss(sideEffect::amber, t), paletteCss(sideEffect::onAmber, t));
    // The vaccination refusal form: a paper copy in both themes, its fill-in lines hinted by dots.
    rules += QStringLiteral("QLineEdit#dotFormInput { border: none; background: transparent; padding: 0px; }\n");
    // Inside this sheet the line-edit rule outweighs #dotFormInput above, as it names one more
    // element: such an input gets the paper fill instead of a transparent one, which looks the
    // same on the paper. Text and ground are both fixed here, so the form stays dark on white in
    // the dark theme.
    rules += QStringLiteral("QFrame#vaccineRefusalSheet { background: %1; }\n"
                            "QFrame#vaccineRefusalSheet QLabel { color: %2; background: transparent; }\n"
                            "QFrame#vaccineRefusalSheet QLineEdit { background: %1; color: %2; border: none;"
                            " padding: 0px; }\n"
                            "QFrame#refusalImageBox { border: 1px solid %3; border-radius: %4px; }\n")
                 .arg(css(t.paper), css(t.ink), css(t.cardBorder))
                 .arg(t.radius.sm);
    // The filled rule is the more specific one and swaps only the fill, so the chosen button keeps
    // the borderless shape and radius of the others.
    rules += QStringLiteral("#appointmentViewStrip QToolButton { background: %1; border: none; border-radius: %2px; }\n"
                            "#appointmentViewStrip QToolButton[filled=\"true\"] { background: %3; }\n")
                 .arg(paletteCss(appointment::viewFill, t))
                 .arg(t.radius.sm)
                 .arg(paletteCss(appointment::viewChosenFill, t));
    // The TEW score card's chosen cell: its field in white straight on the cell's dark blue, a
    // white line under it in place of the framed box.
    rules += QStringLiteral("QLineEdit#scoreCellField, QLineEdit#scoreCellField:focus { background: transparent;"
                            " color: %1; border: none; border-bottom: 1px solid %1; border-radius: 0px;"
                            " padding: 0px; selection-background-color: %1; selection-color: %2; }\n")
                 .arg(paletteCss(tew_score::onChosen, t), paletteCss(tew_score::chosenFill, t));
    return rules;
}

} // namespace HIS_LOCAL
} // namespace

// The blocks are joined in a fixed order, which decides only between rules of equal weight for the
// same widget and property, where the later one wins. All colours are taken for the tokens passed
// in, so the result can be built before those tokens are applied.
QString widgetRules(const Tokens& t) {
    return HIS_LOCAL::textRules(t) + HIS_LOCAL::menuRules(t) + HIS_LOCAL::fieldRules(t) + HIS_LOCAL::recordRules(t) +
           HIS_LOCAL::paletteRules(t);
}

} // namespace his::theme
