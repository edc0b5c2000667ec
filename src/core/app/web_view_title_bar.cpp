/*
 * Turns the start arguments into a window id and an offset, and holds the replaceable runner that
 * acts on them. For example "web_view_title_bar", "12", "abc" gives window 12 with offset 0, while
 * an unreadable id gives nothing.
 */
#include "core/app/web_view_title_bar.h"

namespace his {

namespace {

class NoWebViewTitleBar : public WebViewTitleBarRunner {
public:
    int run(const WebViewTitleBarArgs&) override { return 0; }
};

std::unique_ptr<WebViewTitleBarRunner>& webViewRunnerSlot() {
    static std::unique_ptr<WebViewTitleBarRunner> runner = std::make_unique<NoWebViewTitleBar>();
    return runner;
}

std::optional<qint64> webViewParseInt(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

} // namespace

std::optional<WebViewTitleBarArgs> parseWebViewTitleBarArgs(const QStringList& args) {
    // The size is tested first, so both indexed arguments exist.
    if (args.size() < 2 || args[0] != u"web_view_title_bar") return std::nullopt;
    const auto id = webViewParseInt(args[1]);
    if (!id) return std::nullopt;
    // An unreadable offset counts as 0 rather than ending the process.
    const qint64 offset = args.size() > 2 ? webViewParseInt(args[2]).value_or(0) : 0;
    return WebViewTitleBarArgs{*id, offset};
}

WebViewTitleBarRunner& webViewTitleBarRunner() { return *webViewRunnerSlot(); }

void setWebViewTitleBarRunner(std::unique_ptr<WebViewTitleBarRunner> runner) {
    // The slot must not become null, because webViewTitleBarRunner() dereferences it without a
    // test.
    webViewRunnerSlot() = runner ? std::move(runner) : std::make_unique<NoWebViewTitleBar>();
}

} // namespace his
