#include "ui/frame/frame_screens.h"

#include "ui/frame/failed_requests_screen.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/password_screens.h"
#include "ui/frame/router_view.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/splash_screen.h"
#include "ui/frame/tab_navigation.h"
#include "ui/frame/text_samples_screen.h"
#include "ui/frame/welcome_screen.h"

namespace his {

namespace {

// The sign-in label: the query parameter "labelText", none when absent.
std::optional<QString> frameLoginLabel(const PageSpec& spec) {
    const QVariant label = spec.args.value(QStringLiteral("labelText"));
    if (!label.isValid() || label.isNull()) return std::nullopt;
    return label.toString();
}

// The new password's code from the route ("" there); none when the route gives no code.
std::optional<QString> framePasswordCode(const PageSpec& spec) {
    const QVariant code = spec.args.value(QStringLiteral("code"));
    if (!code.isValid() || code.isNull()) return std::nullopt;
    return code.toString();
}

} // namespace

void registerFrameScreens(ScreenRegistry& screens) {
    screens.add(QStringLiteral("SplashScreen"), [](const PageSpec& spec, const RouterState&, QWidget* parent) {
        return new SplashScreen(spec.args.value(QStringLiteral("target")).toString(), parent);
    });
    screens.add(QStringLiteral("LoginScreen"), [](const PageSpec& spec, const RouterState&, QWidget* parent) {
        return new LoginScreen(frameLoginLabel(spec), parent);
    });
    screens.addPlain<LoginWelcomeScreen>(QStringLiteral("LoginWelcomeScreen"));
    screens.addPlain<RecoverScreen>(QStringLiteral("RecoverScreen"));
    screens.addPlain<OtpCodeScreen>(QStringLiteral("OtpCodeScreen"));
    screens.add(QStringLiteral("CreateNewPassword"), [](const PageSpec& spec, const RouterState&, QWidget* parent) {
        return new CreateNewPassword(framePasswordCode(spec), parent);
    });
    screens.addPlain<TextSamplesScreen>(QStringLiteral("TextSamplesScreen"));
    screens.addPlain<FailedRequestsScreen>(QStringLiteral("FailedRequestsScreen"));
    RouterView::setShellHost([](ShellView* shell, QWidget* parent) { return new HomeScreen(shell, parent); });
}

} // namespace his
