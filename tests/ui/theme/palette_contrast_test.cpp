/*
 * Checks that the colours of the palettes and the theme stay legible in the dark and the light
 * theme. A table names pairs of a fill and the ink drawn on it; both are resolved for one theme's
 * tokens, the fill is blended over that theme's surface, and the contrast ratio is held against a
 * floor that depends on what is drawn. In the dark theme every pair must reach its floor, while in
 * the light theme the pairs marked as kept must still fall short of it. The status chips of the
 * merge requests are checked on their own, and the last test switches the applied theme.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QString>

#include "core/patient/patient_statuses.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/bed_board_palette.h"
#include "ui/theme/billing_sample_palette.h"
#include "ui/theme/care_plan_palette.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/chatter_palette.h"
#include "ui/theme/diet_advice_palette.h"
#include "ui/theme/diet_palette.h"
#include "ui/theme/diet_settings_palette.h"
#include "ui/theme/emergency_dashboard_palette.h"
#include "ui/theme/fhir_slot_palette.h"
#include "ui/theme/insurance_seal_palette.h"
#include "ui/theme/lab_catalogue_palette.h"
#include "ui/theme/lab_collection_palette.h"
#include "ui/theme/lab_confirm_matrix_palette.h"
#include "ui/theme/lab_examination_palette.h"
#include "ui/theme/lab_print_palette.h"
#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/lab_result_palette.h"
#include "ui/theme/lab_settings_palette.h"
#include "ui/theme/medication_palette.h"
#include "ui/theme/merge_request_palette.h"
#include "ui/theme/order_table_palette.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/payment_chip_palette.h"
#include "ui/theme/payment_dashboard_palette.h"
#include "ui/theme/payment_order_palette.h"
#include "ui/theme/physio_palette.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/practitioner_profile_palette.h"
#include "ui/theme/reception_board_palette.h"
#include "ui/theme/room_slot_palette.h"
#include "ui/theme/side_effect_palette.h"
#include "ui/theme/telemedicine_palette.h"
#include "ui/theme/template_form_palette.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"
#include "ui/theme/themed_argb.h"

using namespace his::theme;

namespace {
namespace HIS_LOCAL {

// A colour of a pair: a palette colour, or a theme token (the ground most texts are drawn on).
using Source = std::variant<ThemedArgb, QColor Tokens::*>;

// Resolves one side of a pair for the theme whose tokens are passed in. The theme applied to the
// application plays no part, so both themes can be measured in one run without switching, and the
// order of the tests does not matter to the result.
QColor colourIn(const Source& source, const Tokens& tokens) {
    // A palette colour holds a dark and a light value, and the tokens' own flag picks between
    // them. fromRgba() keeps the alpha byte, which the blending in contrastIn() needs; building
    // the QColor from the plain number would make it opaque.
    if (const auto* fixed = std::get_if<ThemedArgb>(&source)) return QColor::fromRgba(fixed->in(tokens.dark));
    // The variant has two alternatives, so what is not a palette colour is a pointer to a member
    // of Tokens. It is applied to the tokens passed in: `&Tokens::surface` gives the dark surface
    // with the dark tokens and the light one with the light tokens.
    return tokens.*std::get<QColor Tokens::*>(source);
}

// Text reads at 4.5:1; marks, icons and lines that carry meaning at 3:1.
enum class Drawn { text, mark };
// Every text reads in both themes; a few marks of the light theme keep the colours the screens
// were drawn in under the rule (`asGiven`), the dark theme's never do.
enum class Light { reads, asGiven };

// One row of the table. HIS_PAIR fills it by position, so the fields must keep this order. Fill
// and ink have the same type, so the compiler would not notice if they were swapped.
struct Pair {
    // Names the pair in a failure message. It points at a string literal made by the macro, so it
    // stays valid for the whole run and nobody has to free it.
    const char* what;
    // Fill and ink are not interchangeable: contrastIn() lays just the fill over the surface, so a
    // translucent colour gives a different ratio depending on which side it stands.
    Source fill;
    Source ink;
    // Sets the floor for both themes alike. A colour used for a text and for an icon needs a row
    // for each use, or the stricter floor goes unchecked.
    Drawn drawn;
    // Read by the light theme's test alone. Marking a row asGiven therefore does not excuse it in
    // the dark theme.
    Light light;
};

// A ratio of 3.6 is enough for an icon and too little for a text, so choosing the wrong kind for a
// row changes the verdict.
double needed(Drawn drawn) { return drawn == Drawn::text ? 4.5 : 3.0; }

// The ink on its fill, a fill with alpha laid over the theme's surface first.
double contrastIn(const Pair& pair, const Tokens& tokens) {
    // An opaque fill comes out of the blending unchanged. A black fill at half alpha turns to a
    // mid grey over a white surface, and it is that grey the ink has to stand out from. The ground
    // is the theme's surface for every row, also where the fill is named after a page or a card.
    const QColor fill = over(colourIn(pair.fill, tokens), tokens.surface);
    // The ink is taken as it is stored and is not blended, so a row describes the ink at its full
    // strength.
    return contrastRatio(colourIn(pair.ink, tokens), fill);
}

// The two names are turned into text as they are written, so HIS_PAIR(physio::slotFree,
// physio::onSlotFree, text, reads) is reported as "physio::onSlotFree on physio::slotFree". The
// last two arguments are bare enumerator names, which the macro qualifies with Drawn and Light; a
// misspelt one does not compile.
#define HIS_PAIR(fill, ink, drawn, light) {#ink " on " #fill, fill, ink, Drawn::drawn, Light::light}

// Every fill with what is drawn on it, and every palette colour drawn on the theme's surface.
const std::vector<Pair>& pairs() {
    // Built on the first call and shared by the tests that walk it. A row stores the palette
    // colour with both of its values, or a pointer to a token, and not a finished colour, so the
    // table does not depend on the theme applied when it is built. A colour can stand in several
    // rows: labConfirmMatrix::countText is a text on the surface and also the fill under onCount,
    // so changing it has to satisfy both. A new palette colour is not picked up by itself; it
    // needs its own row here.
    static const std::vector<Pair> all = {
        HIS_PAIR(appointment::selectedFill, appointment::onSelected, text, reads),
        HIS_PAIR(appointment::passedFill, appointment::passedText, text, reads),
        HIS_PAIR(appointment::closedFill, appointment::onClosed, text, reads),
        HIS_PAIR(appointment::otherFill, appointment::onOther, text, reads),
        HIS_PAIR(appointment::activeFill, appointment::activeText, text, reads),
        HIS_PAIR(appointment::timeSelectedFill, appointment::onTimeSelected, text, reads),
        HIS_PAIR(appointment::timeFill, appointment::timeText, text, reads),
        HIS_PAIR(appointment::queueTakenFill, appointment::queueTakenText, text, reads),
        HIS_PAIR(appointment::queueChosenFill, appointment::onQueueChosen, text, reads),
        HIS_PAIR(appointment::queueFreeFill, appointment::queueFreeText, text, reads),
        HIS_PAIR(appointment::serviceBox, &Tokens::text, text, reads),
        HIS_PAIR(appointment::noteBox, appointment::noteText, text, reads),
        HIS_PAIR(appointment::warningBox, appointment::warningText, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::cancelRed, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::cancelOutline, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::nameSuffix, text, reads),
        HIS_PAIR(appointment::statusFallback, appointment::onBookedCell, text, reads),
        HIS_PAIR(appointment::durationBadge, appointment::onDurationBadge, text, reads),
        HIS_PAIR(&Tokens::pageBackground, appointment::resourceTabIndicator, mark, asGiven),
        HIS_PAIR(&Tokens::surface, appointment::columnName, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::practitionerChip, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::equipmentChip, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::locationChip, text, reads),
        HIS_PAIR(&Tokens::surface, appointment::unknownChip, text, reads),
        HIS_PAIR(appointment::viewChosenFill, appointment::onViewChosen, mark, reads),
        HIS_PAIR(appointment::viewFill, appointment::viewIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, nursing::deadlineOnTime, text, reads),
        HIS_PAIR(&Tokens::surface, nursing::deadlinePressing, text, reads),
        HIS_PAIR(&Tokens::surface, nursing::dragBorder, mark, reads),
        HIS_PAIR(nursing::rosterChip, nursing::onRosterChip, text, reads),
        HIS_PAIR(nursing::rosterShiftCell, &Tokens::onSurfaceText, text, reads),
        HIS_PAIR(nursing::rosterCell, &Tokens::onSurfaceText, text, reads),
        HIS_PAIR(nursing::messageBubble, nursing::onMessageBubble, text, reads),
        HIS_PAIR(his::theme::diet::mealCard[0], his::theme::diet::onMealCard, text, reads),
        HIS_PAIR(his::theme::diet::mealCard[1], his::theme::diet::onMealCard, text, reads),
        HIS_PAIR(his::theme::diet::mealCard[2], his::theme::diet::onMealCard, text, reads),
        HIS_PAIR(his::theme::diet::mealCard[3], his::theme::diet::onMealCard, text, reads),
        HIS_PAIR(carePlan::activeButton, carePlan::onStatusButton, text, reads),
        HIS_PAIR(carePlan::finishButton, carePlan::onStatusButton, text, reads),
        HIS_PAIR(carePlan::onHoldButton, carePlan::onStatusButton, text, reads),
        HIS_PAIR(carePlan::errorButton, carePlan::onStatusButton, text, reads),
        HIS_PAIR(&Tokens::surface, carePlan::statusFallback, text, reads),
        HIS_PAIR(carePlan::dragFill, carePlan::statusFallback, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::green, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::coral, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::yellow, mark, asGiven),
        HIS_PAIR(&Tokens::surface, his::theme::chart::brand, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::errorRed, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::deepBlue, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::blue, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::amber, mark, asGiven),
        HIS_PAIR(&Tokens::surface, his::theme::chart::cyan, mark, asGiven),
        HIS_PAIR(&Tokens::surface, his::theme::chart::red, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::deepPurple, mark, reads),
        HIS_PAIR(&Tokens::surface, his::theme::chart::greenAccent, mark, asGiven),
        HIS_PAIR(&Tokens::surface, his::theme::chart::deepPurpleAccent, mark, reads),
        HIS_PAIR(his::theme::chart::trackball, &Tokens::onPrimary, text, reads),
        HIS_PAIR(&Tokens::surface, chatter::brand, text, reads),
        HIS_PAIR(&Tokens::surface, chatter::newValue, text, reads),
        HIS_PAIR(&Tokens::surface, chatter::fieldLabel, text, reads),
        HIS_PAIR(&Tokens::surface, dietAdvice::discontinue, text, reads),
        HIS_PAIR(&Tokens::surface, dietAdvice::open, text, reads),
        HIS_PAIR(&Tokens::surface, dietSettings::change, text, reads),
        HIS_PAIR(&Tokens::surface, dietSettings::remove, text, reads),
        HIS_PAIR(fhirSlot::chosenFill, fhirSlot::onChosen, text, reads),
        HIS_PAIR(fhirSlot::freeFill, fhirSlot::onFree, text, reads),
        HIS_PAIR(fhirSlot::otherFill, fhirSlot::onOther, text, reads),
        HIS_PAIR(&Tokens::surface, labCatalogue::change, text, reads),
        HIS_PAIR(&Tokens::surface, labCatalogue::remove, text, reads),
        HIS_PAIR(labCollection::band, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, labCollection::otherStatus, text, reads),
        HIS_PAIR(labConfirmMatrix::confirmedFill, labConfirmMatrix::result, text, reads),
        HIS_PAIR(labConfirmMatrix::confirmedFill, labConfirmMatrix::high, text, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::result, text, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::high, text, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::low, mark, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::confirmMark, mark, asGiven),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::sortIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::countText, text, reads),
        HIS_PAIR(labConfirmMatrix::countText, labConfirmMatrix::onCount, text, reads),
        HIS_PAIR(&Tokens::surface, labConfirmMatrix::countBorder, mark, asGiven),
        HIS_PAIR(labExamination::urgentRow, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, labPrint::toolButton, mark, reads),
        HIS_PAIR(labReception::page, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, labReception::receive, text, reads),
        HIS_PAIR(&Tokens::surface, labReception::action, text, reads),
        HIS_PAIR(&Tokens::surface, labReception::headerLabel, text, reads),
        HIS_PAIR(&Tokens::surface, labReception::headerValue, text, reads),
        HIS_PAIR(&Tokens::surface, labReception::dialogText, text, reads),
        HIS_PAIR(labResult::highRow, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, labResult::cancel, mark, reads),
        HIS_PAIR(&Tokens::surface, labResult::valueList, mark, reads),
        HIS_PAIR(&Tokens::surface, labResult::toolbarIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, labResult::resultOnClear, text, reads),
        HIS_PAIR(&Tokens::surface, labResult::adviceContinue, mark, reads),
        HIS_PAIR(&Tokens::surface, labResult::viewText, text, reads),
        HIS_PAIR(&Tokens::surface, labResult::highMark, mark, reads),
        HIS_PAIR(&Tokens::surface, labResult::lowMark, mark, reads),
        HIS_PAIR(labSettings::tabBand, &Tokens::text, text, reads),
        HIS_PAIR(sideEffect::amber, sideEffect::onAmber, text, reads),
        HIS_PAIR(medication::active, &Tokens::text, text, reads),
        HIS_PAIR(medication::given, &Tokens::text, text, reads),
        HIS_PAIR(medication::skipped, &Tokens::text, text, reads),
        HIS_PAIR(medication::refused, &Tokens::text, text, reads),
        HIS_PAIR(medication::otherStatus, &Tokens::text, text, reads),
        HIS_PAIR(medication::calendarCell, &Tokens::text, text, reads),
        HIS_PAIR(medication::givenAction, medication::onAction, text, reads),
        HIS_PAIR(medication::skippedAction, medication::onAction, text, reads),
        HIS_PAIR(medication::refusedAction, medication::onAction, text, reads),
        HIS_PAIR(&Tokens::surface, medication::printIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::primaryMark, mark, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::primaryName, text, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::secondaryMark, mark, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::secondaryName, text, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::mergedIcon, mark, asGiven),
        HIS_PAIR(&Tokens::surface, mergeRequest::rejectedIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::deleteText, text, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::deleteBorder, mark, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::changeBorder, mark, asGiven),
        HIS_PAIR(&Tokens::surface, mergeRequest::action, text, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::cardText, text, reads),
        HIS_PAIR(&Tokens::surface, mergeRequest::reasonText, text, reads),
        HIS_PAIR(&Tokens::surface, order_table::rowText, text, reads),
        HIS_PAIR(&Tokens::surface, patientCard::criticalHigh, text, reads),
        HIS_PAIR(&Tokens::surface, patientCard::criticalLow, text, reads),
        HIS_PAIR(patientCard::addButtonFill, patientCard::addButtonIcon, mark, reads),
        HIS_PAIR(&Tokens::surface, patientCard::resultHigh, text, reads),
        HIS_PAIR(&Tokens::surface, patientCard::resultLow, text, reads),
        HIS_PAIR(patientCard::resultHeader, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, patientCard::resultTrend, mark, reads),
        HIS_PAIR(billingSample::summaryBox, billingSample::summaryAmount, text, reads),
        HIS_PAIR(billingSample::summaryBox, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, billingSample::membershipLater, text, reads),
        HIS_PAIR(&Tokens::surface, billingSample::membershipPlain, text, reads),
        HIS_PAIR(billingSample::paidFill, billingSample::paidText, text, reads),
        HIS_PAIR(billingSample::paidFill, billingSample::paidDot, mark, reads),
        HIS_PAIR(billingSample::unpaidFill, billingSample::unpaidText, text, reads),
        HIS_PAIR(billingSample::unpaidFill, billingSample::unpaidDot, mark, reads),
        HIS_PAIR(billingSample::servicesBadge, &Tokens::text, text, reads),
        HIS_PAIR(paymentChip::paidFill, paymentChip::paidText, text, reads),
        HIS_PAIR(paymentChip::notPaidFill, paymentChip::notPaidText, text, reads),
        HIS_PAIR(&Tokens::surface, paymentDashboard::paidFigure, text, reads),
        HIS_PAIR(&Tokens::surface, paymentDashboard::notPaidFigure, text, reads),
        HIS_PAIR(&Tokens::surface, paymentDashboard::returnsFigure, text, reads),
        HIS_PAIR(&Tokens::surface, paymentDashboard::returnsSeries, mark, reads),
        HIS_PAIR(&Tokens::surface, paymentOrder::paid, text, reads),
        HIS_PAIR(&Tokens::surface, paymentOrder::unpaid, text, reads),
        HIS_PAIR(&Tokens::surface, paymentOrder::otherStatus, text, reads),
        HIS_PAIR(&Tokens::surface, practitionerProfile::name, text, reads),
        HIS_PAIR(practitionerProfile::chipTint, practitionerProfile::chipText, text, reads),
        HIS_PAIR(&Tokens::surface, practitionerProfile::upload, text, reads),
        HIS_PAIR(&Tokens::surface, practitionerProfile::save, mark, reads),
        HIS_PAIR(&Tokens::surface, practitionerProfile::remove, text, reads),
        HIS_PAIR(receptionBoard::inServiceFill, receptionBoard::onFilled, text, reads),
        HIS_PAIR(receptionBoard::onHoldFill, receptionBoard::onFilled, text, reads),
        HIS_PAIR(receptionBoard::panel, receptionBoard::calledIcon, mark, reads),
        HIS_PAIR(receptionBoard::panel, receptionBoard::statusFallback, text, reads),
        HIS_PAIR(receptionBoard::panel, &Tokens::text, text, reads),
        HIS_PAIR(insuranceSeal::unsealed, insuranceSeal::label, text, reads),
        HIS_PAIR(insuranceSeal::sealed, insuranceSeal::label, text, reads),
        HIS_PAIR(bedBoard::codeBadge, bedBoard::onCodeBadge, text, reads),
        HIS_PAIR(&Tokens::surface, bedBoard::patientDot, mark, reads),
        HIS_PAIR(bedBoard::weekendDay, &Tokens::text, text, reads),
        HIS_PAIR(bedBoard::pendingBooking, bedBoard::onBooking, text, reads),
        HIS_PAIR(bedBoard::cancelledBooking, bedBoard::onBooking, text, reads),
        HIS_PAIR(bedBoard::occupiedBooking, bedBoard::onBooking, text, reads),
        HIS_PAIR(bedBoard::otherBooking, bedBoard::onOtherBooking, text, reads),
        HIS_PAIR(roomSlot::selectedFill, roomSlot::onFilled, text, reads),
        HIS_PAIR(roomSlot::unavailableFill, roomSlot::onFilled, text, reads),
        HIS_PAIR(roomSlot::freeFill, roomSlot::ink, text, reads),
        HIS_PAIR(roomSlot::freeFill, roomSlot::capacityText, text, reads),
        HIS_PAIR(roomSlot::labelBox, roomSlot::ink, text, reads),
        HIS_PAIR(physio::slotMarked, physio::onSlotMarked, text, reads),
        HIS_PAIR(physio::slotFree, physio::onSlotFree, text, reads),
        HIS_PAIR(&Tokens::paper, telemedicine::answerText, text, reads),
        HIS_PAIR(&Tokens::surface, telemedicine::continueFill, mark, reads),
        HIS_PAIR(&Tokens::surface, templateForm::repeatIcon, mark, reads),
        HIS_PAIR(templateForm::labelGround, &Tokens::text, text, reads),
        HIS_PAIR(&Tokens::surface, templateForm::clusterBorder, mark, asGiven),
        HIS_PAIR(tew_score::nameFill, tew_score::onName, text, reads),
        HIS_PAIR(&Tokens::card, emergency_dashboard::figure, text, reads),
        HIS_PAIR(emergency_dashboard::badgeRed, emergency_dashboard::onBadge, text, reads),
        HIS_PAIR(emergency_dashboard::badgeTeal, emergency_dashboard::onBadge, text, reads),
        HIS_PAIR(&Tokens::card, emergency_dashboard::alarm, mark, reads),
        HIS_PAIR(emergency_dashboard::pill, emergency_dashboard::onPill, text, reads),
        HIS_PAIR(tew_score::cellFill, tew_score::cellText, text, reads),
        HIS_PAIR(tew_score::chosenFill, tew_score::onChosen, text, reads),
    };
    // Returned by reference to the static table, so the loops in the tests do not copy it and the
    // rows outlive them.
    return all;
}

#undef HIS_PAIR

} // namespace HIS_LOCAL
} // namespace

TEST(PaletteContrast, EveryPairReadsInTheDarkTheme) {
    // These tokens carry the dark flag, and it is this flag that makes colourIn() take the dark
    // value of a palette colour.
    const Tokens& dark = darkTokens();
    // EXPECT lets the loop go on after a failure, so one run names every pair that falls short and
    // not just the first. For example, the row for chatter::brand takes the dark surface as its
    // fill and the dark value of the brand colour as its ink, and asks for at least 4.5.
    for (const HIS_LOCAL::Pair& pair : HIS_LOCAL::pairs())
        EXPECT_GE(HIS_LOCAL::contrastIn(pair, dark), HIS_LOCAL::needed(pair.drawn)) << pair.what;
}

// The light theme's pairs read, but for the marks kept as given; a kept one that reads now is
// marked so, so that the list stays exact.
TEST(PaletteContrast, TheLightThemeReadsButForThePairsKeptAsGiven) {
    // The light tokens are passed along without applying the light theme, so this test leaves the
    // application's colours as they were.
    const Tokens light = lightTokens();
    for (const HIS_LOCAL::Pair& pair : HIS_LOCAL::pairs()) {
        // The two branches meet without a gap: a ratio exactly at the floor counts as reading. A
        // kept mark at 2.4 passes, since 2.4 is below 3.0. If its colour is later changed and
        // reaches 3.2, the test fails until the row is marked `reads`, and from then on the mark
        // cannot slip back unnoticed. The branches need no braces, as gtest's macros are written
        // to work under a bare if and else.
        if (pair.light == HIS_LOCAL::Light::reads)
            EXPECT_GE(HIS_LOCAL::contrastIn(pair, light), HIS_LOCAL::needed(pair.drawn)) << pair.what;
        else
            EXPECT_LT(HIS_LOCAL::contrastIn(pair, light), HIS_LOCAL::needed(pair.drawn)) << pair.what;
    }
}

// The merge requests' status chips: the text on its tint in the dark theme (the light theme's
// chips keep their given colours).
TEST(PaletteContrast, TheMergeRequestChipsReadInTheDark) {
    using his::MergeRequestStatus;
    // The loop walks this list and not the enum itself, so a status added later is checked only
    // once it is named here too.
    for (MergeRequestStatus status : {MergeRequestStatus::Approved, MergeRequestStatus::Completed,
                                      MergeRequestStatus::Rejected, MergeRequestStatus::Pending}) {
        // The colours of a chip are picked by a function from the status, so the pair is fetched
        // here at run time and is not a row of the table.
        const mergeRequest::Chip chip = mergeRequest::chipFor(status);
        // Both dark values are read directly, whichever theme is applied. Unlike in contrastIn(),
        // the fill is not laid over the surface, so the ratio is that of the two colours as they
        // are stored. A chip carries text, hence the 4.5. The cast puts the status into the
        // failure message as a number.
        EXPECT_GE(contrastRatio(QColor::fromRgba(chip.text.dark), QColor::fromRgba(chip.fill.dark)), 4.5) << int(status);
    }
}

// A palette colour read where it is drawn follows the theme applied then.
TEST(PaletteContrast, APaletteColourFollowsTheThemeSwitch) {
    // Changes the theme of the whole application, so a QApplication must already exist when this
    // test runs; qApp is null without one.
    apply(*qApp, his::EThemeMode::dark);
    // The left side is converted when the line runs and follows the applied theme, while `.dark`
    // names one fixed value. Code that draws has to convert at the moment of drawing: a QRgb saved
    // before a switch would keep the old theme's colour.
    EXPECT_EQ(QRgb(appointment::selectedFill), appointment::selectedFill.dark);
    // The current tokens must switch together with the palette colours, or a text from one theme
    // would be drawn on a ground from the other.
    EXPECT_EQ(current().dark, true);
    // Switching back shows that the colour follows in both directions. As the theme belongs to the
    // application and not to the test, the light theme is also what later tests in the same
    // process find.
    apply(*qApp, his::EThemeMode::light);
    // The light value is written out here and not read from the palette, so a change to the light
    // colour of selectedFill has to be made in this line as well.
    EXPECT_EQ(QRgb(appointment::selectedFill), 0xFF2F5FD0u);
}
