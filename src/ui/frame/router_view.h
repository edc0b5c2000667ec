#pragma once

#include <functional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QPointer>
#include <QStackedWidget>

#include "core/app/router.h"
#include "ui/frame/screen_registry.h"

class QLabel;

namespace his {

// One navigation stack: the pages of the matched routes, parent first, the last one shown.
// A page whose route and identity equal those already at its depth keeps its screen (which gets
// the new arguments); any other page is built afresh and the ones above it are dropped.
class NavigatorStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavigatorStack(QWidget* parent = nullptr);

    struct Page {
        QString route;  // the full route pattern
        PageSpec spec;
    };
    void showPages(const std::vector<Page>& pages, const RouterState& state, const ScreenCreator& create);
    int depth() const { return int(entries_.size()); }
    QWidget* top() const;
    QWidget* pageAt(int index) const;

private:
    struct Entry {
        QString route;
        PageSpec spec;
        QPointer<QWidget> widget;
    };
    std::vector<Entry> entries_;
};

// The stateful shell: one navigation stack per branch, created on its first visit and then
// kept alive while hidden.
class ShellView : public QStackedWidget {
    Q_OBJECT
public:
    // The branch that shows, inside the frame, a route outside the shell.
    static constexpr int kOutsideBranch = -2;

    explicit ShellView(QWidget* parent = nullptr);
    NavigatorStack* branch(int index) const { return branches_.value(index); }
    NavigatorStack* ensureBranch(int index);
    int currentBranch() const { return current_; }
    void showBranch(int index);
    // Drops the pages of every branch but those kept and the one shown.
    void releaseBranchesExcept(const QSet<int>& keep);

private:
    QHash<int, NavigatorStack*> branches_;
    int current_ = -1;
};

// The router's view: the root navigation stack (the shell's home screen or a page outside it)
// rebuilt whenever the router changes.
class RouterView : public QWidget {
    Q_OBJECT
public:
    // The home screen that hosts the shell (the tab shell replaces the default frame), made with
    // the parent it lives under.
    using ShellHost = std::function<QWidget*(ShellView* shell, QWidget* parent)>;
    static void setShellHost(ShellHost host);

    explicit RouterView(Router& router, QWidget* parent = nullptr);

    NavigatorStack* rootStack() const { return root_; }
    ShellView* shell() const { return shell_.data(); }
    // The page shown: the shell branch's top page, or the root stack's.
    QWidget* currentPage() const;

private:
    void rebuild();

    Router& router_;
    NavigatorStack* root_;
    QPointer<ShellView> shell_;
};

// The router's page for a location no route takes.
class RouterErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit RouterErrorPage(const RouterState& state, QWidget* parent = nullptr);

private:
    void retranslate();
    QLabel* title_;
    QLabel* location_;
};

// Slides a page in from 1.5 widths to the right over 250 ms (ease curve 0.25, 0.1, 0.25, 1.0).
void customSlideTransition(QWidget* page);

} // namespace his
