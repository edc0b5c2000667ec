#include "ui/frame/frame_screens.h"

#include "ui/frame/failed_requests_screen.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/router_view.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/splash_screen.h"
#include "ui/frame/tab_navigation.h"
#include "ui/frame/text_samples_screen.h"

namespace his {

namespace {

// The sign-in label: the query parameter "labelText", none when absent.
std::optional<QString> frameLoginLabel(const PageSpec& spec) {
    const QVariant label = spec.args.value(QStringLiteral("labelText"));
    if (!label.isValid() || label.isNull()) return std::nullopt;
    return label.toString();
}

} // namespace

void registerFrameScreens(ScreenRegistry& screens) {
    screens.add(QStringLiteral("SplashScreen"), [](const PageSpec& spec, const RouterState&) {
        return new SplashScreen(spec.args.value(QStringLiteral("target")).toString());
    });
    screens.add(QStringLiteral("LoginScreen"),
                [](const PageSpec& spec, const RouterState&) { return new LoginScreen(frameLoginLabel(spec)); });
    screens.addPlain<TextSamplesScreen>(QStringLiteral("TextSamplesScreen"));
    screens.addPlain<FailedRequestsScreen>(QStringLiteral("FailedRequestsScreen"));
    RouterView::setShellHost([](ShellView* shell) { return new HomeScreen(shell); });
}

} // namespace his
