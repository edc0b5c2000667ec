/*
 * Builds the welcome screen's tiles and carries out a tap on one. A tile holds only an action, not
 * an address: chooseWelcomeTile either sends the router to the sign-in route or has
 * welcomeTileAddress read the environment at that moment and passes the result to the process-wide
 * URL opener.
 */
#include "core/app/welcome_tiles.h"

#include <QUrl>
#include <QUrlQuery>

#include "core/app/router.h"
#include "core/app/url_opener.h"
#include "core/base/log.h"
#include "core/store/env.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

WelcomeTile tile(const char* icon, QString text, WelcomeTileAction action = WelcomeTileAction::signIn) {
    WelcomeTile t;
    t.icon = QStringLiteral("assets/svg/welcome_new/") + QString::fromLatin1(icon);
    t.text = std::move(text);
    t.action = action;
    return t;
}

// An environment that is not loaded yet reads as empty text, so a tap does not throw for that
// reason.
QString envText(const char* key) {
    try {
        return QString::fromStdString(Env::value(key));
    } catch (const EnvNotInitializedError&) {
        return {};
    }
}

} // namespace HIS_LOCAL
} // namespace

std::vector<WelcomeTile> welcomeTiles() {
    using A = WelcomeTileAction;
    // Looked up once for both the label and the action, so the two cannot disagree. A list kept
    // over a language change still holds the old pair.
    const QString resources = translate("Resource_management");
    return {
        HIS_LOCAL::tile("heart.svg", QStringLiteral("Clinical_services")),
        HIS_LOCAL::tile("Registration.svg", QStringLiteral("registration")),
        HIS_LOCAL::tile("public_health_programs.svg", QStringLiteral("publicHealthPrograms"), A::screeningSite),
        HIS_LOCAL::tile("radiology.svg", QStringLiteral("radiology")),
        HIS_LOCAL::tile("blood.svg", QStringLiteral("divavEduv")),
        HIS_LOCAL::tile("laboratory.svg", QStringLiteral("laboratory")),
        HIS_LOCAL::tile("inventory.svg", QStringLiteral("inventory")),
        HIS_LOCAL::tile("telemedicine.svg", QStringLiteral("Telemedicine"), A::meetingRoom),
        HIS_LOCAL::tile("finance.svg", QStringLiteral("finance")),
        HIS_LOCAL::tile("reports_analytics.svg", QStringLiteral("reports_analytics")),
        HIS_LOCAL::tile("admin.svg", QStringLiteral("administration"), A::adminSite),
        HIS_LOCAL::tile("erp.svg", resources, resources == u"ERP" ? A::erpSite : A::signIn),
    };
}

QString signInLocation(const QString& label) {
    QUrlQuery query;
    // QUrlQuery reads its values as already percent-encoded, so a raw "%41" in a label would turn
    // into "A". Encoded first, "R&D" travels as "R%26D" and stays one value.
    query.addQueryItem(QStringLiteral("labelText"), QString::fromUtf8(QUrl::toPercentEncoding(label)));
    return QStringLiteral("/auth/sign_in?") + query.toString(QUrl::FullyEncoded);
}

QString welcomeTileAddress(const WelcomeTile& tile) {
    switch (tile.action) {
    case WelcomeTileAction::signIn: return {};
    case WelcomeTileAction::screeningSite: return HIS_LOCAL::envText("BASE_SCREENING_URL");
    case WelcomeTileAction::meetingRoom: return HIS_LOCAL::envText("VIDEO_MEETING_URL");
    case WelcomeTileAction::adminSite: return HIS_LOCAL::envText("BASE_URL") + QStringLiteral("/adminui");
    case WelcomeTileAction::erpSite: return HIS_LOCAL::envText("ERP_URL");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about an action that has no case.
    return {};
}

bool openOutsideAddress(const QString& address) {
    // Strict mode rejects a malformed address instead of correcting it. An empty address is
    // invalid too and never reaches the opener.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !urlOpener().open(url)) {
        diag::print("Failed " + address.toStdString());
        return false;
    }
    return true;
}

void chooseWelcomeTile(const WelcomeTile& tile, Router& router) {
    if (tile.action == WelcomeTileAction::signIn) router.go(signInLocation(tile.text));
    else openOutsideAddress(welcomeTileAddress(tile));
}

} // namespace his
