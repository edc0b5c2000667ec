#pragma once

#include <memory>
#include <optional>

#include <QStringList>

namespace his {

// "web_view_title_bar" <window id> [<offset>, default 0]: the process only runs the title bar
// of that web-view window.
struct WebViewTitleBarArgs {
    qint64 windowId = 0;
    qint64 offset = 0;
};

// The arguments after the program name; none when they do not ask for a title bar.
std::optional<WebViewTitleBarArgs> parseWebViewTitleBarArgs(const QStringList& args);

// The platform's web-view window support. The workstation has none: the default runner shows
// nothing and answers 0.
class WebViewTitleBarRunner {
public:
    virtual ~WebViewTitleBarRunner() = default;
    virtual int run(const WebViewTitleBarArgs& args) = 0;
};

WebViewTitleBarRunner& webViewTitleBarRunner();
// Replaces the runner (tests); null restores the default.
void setWebViewTitleBarRunner(std::unique_ptr<WebViewTitleBarRunner> runner);

} // namespace his
