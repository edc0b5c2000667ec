#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QString>

namespace his {

class AppProviders;
class PopupScreenPort;
class RouterView;

// The root window. Empty until the application-wide holders are mounted; then it shows the
// router's pages and follows the application state's theme and the stored language.
class MyApp : public QMainWindow {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    void mount(AppProviders& providers);
    bool mounted() const { return routerView_ != nullptr; }
    RouterView* routerView() const { return routerView_; }

private:
    void rebuild();

    QPointer<AppProviders> providers_;
    RouterView* routerView_ = nullptr;
    std::unique_ptr<PopupScreenPort> popups_;
    // The language of the texts on screen (empty before the first build).
    QString shownLanguage_;
};

// What an area attaches to every root window as it is made (the health-insurance popups, say):
// the function runs once per window, in the order added, and whatever it makes lives with the
// window. Areas add theirs in their registration, before any window exists.
using WindowService = std::function<void(QWidget* window)>;
void addWindowService(WindowService service);

// Installs the route tree and the local store's error toast (once per process). The screens
// are registered by registerScreens() (ui/screens.h) before the window is mounted.
void registerAppRoutes();

} // namespace his
