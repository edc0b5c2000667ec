/*
 * Fills the screen registry with factories for the frame's own pages. Pages that depend on route
 * arguments are registered with a typed argument struct and a function that picks out what the
 * constructor needs; the others are registered by class alone. The home screen takes another path:
 * it is set on the router view as the host that wraps the shell.
 */
#include "ui/frame/frame_screens.h"

#include "core/app/route_args.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"

#include "ui/frame/failed_requests_screen.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/password_screens.h"
#include "ui/frame/router_view.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/splash_screen.h"
#include "ui/frame/tab_navigation.h"
#include "ui/frame/text_samples_screen.h"
#include "ui/frame/welcome_screen.h"

namespace his {

void registerFrameScreens(ScreenRegistry& screens) {
    screens.addRouted<SplashArgs>(Screen::SplashScreen, [](const SplashArgs& args, QWidget* parent) {
        return new SplashScreen(args.target, parent);
    });
    screens.addRouted<SignInArgs>(Screen::LoginScreen, [](const SignInArgs& args, QWidget* parent) {
        return new LoginScreen(args.labelText, parent);
    });
    screens.addPlain<LoginWelcomeScreen>(Screen::LoginWelcomeScreen);
    screens.addPlain<RecoverScreen>(Screen::RecoverScreen);
    screens.addPlain<OtpCodeScreen>(Screen::OtpCodeScreen);
    screens.addRouted<NewPasswordArgs>(Screen::CreateNewPassword,
                                       [](const NewPasswordArgs& args, QWidget* parent) {
                                           return new CreateNewPassword(args.code, parent);
                                       });
    screens.addPlain<TextSamplesScreen>(Screen::TextSamplesScreen);
    screens.addPlain<FailedRequestsScreen>(Screen::FailedRequestsScreen);
    // The not-found page draws its own picture at its own size.
    screens.addRouted<NotFoundPageArgs>(Screen::AppNotfound, [](const NotFoundPageArgs&, QWidget* parent) {
        // The arguments are ignored. The text is translated each time the page is made, so it
        // follows the language in use at that moment.
        return new AppNotfound(translate("Page_not_found"), parent);
    });
    // This setting belongs to the RouterView class and not to the registry passed in, so it
    // affects router views beyond this registry.
    RouterView::setShellHost([](ShellView* shell, QWidget* parent) { return new HomeScreen(shell, parent); });
}

} // namespace his
