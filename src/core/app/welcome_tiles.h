#pragma once

// The tiles of the welcome screen: most lead to the sign-in screen with their label, four open
// an outside site in the system's browser.

#include <vector>

#include <QString>

namespace his {

class Router;

enum class WelcomeTileAction {
    signIn,         // "/auth/sign_in" with the tile's text as label
    screeningSite,  // BASE_SCREENING_URL
    meetingRoom,    // VIDEO_MEETING_URL, the video-meeting room
    adminSite,      // BASE_URL + "/adminui"
    erpSite,        // ERP_URL
};

struct WelcomeTile {
    QString icon;  // "assets/svg/welcome_new/..."
    QString text;  // a translation key; the twelfth tile's text is already translated
    WelcomeTileAction action = WelcomeTileAction::signIn;
};

// The twelve tiles in their order. The last one's text is the translation of
// "Resource_management" now; it opens the ERP when that text is "ERP".
std::vector<WelcomeTile> welcomeTiles();

// "/auth/sign_in?labelText=" + the label as one encoded query value.
QString signInLocation(const QString& label);

// The outside address of a tile, from the environment file (empty when the key is absent);
// empty for a sign-in tile.
QString welcomeTileAddress(const WelcomeTile& tile);

// Opens the address with the system's URL opener; "Failed " + address on the console when it
// refuses. Answers whether it opened.
bool openOutsideAddress(const QString& address);

// What a tap does: the sign-in route, or the outside site.
void chooseWelcomeTile(const WelcomeTile& tile, Router& router);

} // namespace his
