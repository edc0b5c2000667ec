/*
 * Shows the laboratory catalogues as tabs over a stack of pages and can rebuild all of it on
 * demand. A RebuildHost calls buildContent() for the content, and reload() asks for a new one by
 * raising the revision. The tab bar, the stack and the views belong to that content and are
 * replaced with it, so the screen holds them through QPointer; tab_ and provider_ belong to the
 * screen and carry over. One index serves as tab, page and view position, so their orders must
 * agree.
 */
#include "ui/lab/lab_admin_screen.h"

#include <algorithm>
#include <functional>

#include <QColor>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/lab/settings/lab_analyze_table.h"
#include "ui/lab/settings/lab_catalogue_table.h"
#include "ui/theme/lab_settings_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The position of LabAnalyzeTable in makeView(); buildContent() puts this view on its page without
// a card. Both must change together if the order changes.
constexpr int kAnalyzePosition = 6;

// The views in the order of the tabs.
QWidget* makeView(int position, QWidget* parent) {
    // Position 9 is served by the default branch, as is any number outside 0 to 8, so a new view
    // needs a case of its own.
    switch (position) {
    case 0: return new LabTypeTable(parent);
    case 1: return new LabTubeTable(parent);
    case 2: return new LabUnitTable(parent);
    case 3: return new LabEquipmentTable(parent);
    case 4: return new LabSampleTable(parent);
    case 5: return new LabMakerTable(parent);
    case 6: return new LabAnalyzeTable(parent);
    case 7: return new LabBacteriaClassTable(parent);
    case 8: return new LabBacteriaTable(parent);
    default: return new LabAntibioticTable(parent);
    }
}

// Must match makeView(): with 11 here and no new case, position 10 would be a second
// LabAntibioticTable.
constexpr int kViewCount = 10;

} // namespace HIS_LOCAL
} // namespace

LabAdminScreen::LabAdminScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labAdminScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    host_ = new RebuildHost([this](QWidget* parent) { return buildContent(parent); }, reload_, this);
    host_->setObjectName(QStringLiteral("labAdminContent"));
    host_->layout()->setContentsMargins(0, 0, 0, 0);
    // The settings fill the screen's height; each view scrolls its own rows.
    outer->addWidget(host_, 1);
    const QPointer<LabAdminScreen> self(this);
    connect(&provider_, &LabSettingsProvider::changed, this, [self] {
        // The labels are renamed in place, which keeps the views and the chosen tab. The loop
        // stops at the shorter of the two counts, so a differing number of labels neither adds
        // tabs nor reads past the list.
        if (!self || !self->tabs_) return;
        const QStringList& labels = self->provider_.tabs();
        for (int i = 0; i < std::min<int>(labels.size(), self->tabs_->count()); ++i) self->tabs_->setTabText(i, labels[i]);
    });
    // Without AppProviders no watch is set up, and the content is rebuilt only by a direct call of
    // reload().
    if (AppProviders* providers = AppProviders::current()) {
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            if (self) self->reload();
        }, this);
    }
}

LabAdminScreen::~LabAdminScreen() {
    // The views' callbacks reach this screen: they go first.
    delete host_;
    // Left to QWidget, the host would be deleted only after this class's members, provider_ among
    // them, were already destroyed.
    host_ = nullptr;
}

QWidget* LabAdminScreen::view(int position) const {
    // A position outside the list gives null, and so does a view that has since been destroyed.
    if (position < 0 || position >= static_cast<int>(views_.size())) return nullptr;
    return views_[static_cast<std::size_t>(position)];
}

void LabAdminScreen::reload() {
    // The counter is raised before it is handed over, so the host, which started at 0, gets 1 on
    // the first reload and a new number on each later one.
    if (host_) host_->setRevision(++reload_);
}

QWidget* LabAdminScreen::buildContent(QWidget* parent) {
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("labAdminColumn"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new QWidget(content);
    band->setObjectName(QStringLiteral("labAdminTabBand"));
    band->setAttribute(Qt::WA_StyledBackground, true);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabBar(band);
    tabs_ = tabs;
    tabs->setObjectName(QStringLiteral("labAdminTabs"));
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setDrawBase(false);
    for (const QString& label : provider_.tabs()) tabs->addTab(label);
    bandRow->addWidget(tabs, 1, Qt::AlignLeft);
    column->addWidget(band);

    auto* pages = new QStackedWidget(content);
    pages_ = pages;
    pages->setObjectName(QStringLiteral("labAdminPages"));
    // The entries of the previous build are dropped first; otherwise view(0) would still point at
    // the old content.
    views_.clear();
    for (int i = 0; i < HIS_LOCAL::kViewCount; ++i) {
        // Each pass adds exactly one page, card or bare view, which keeps page i and view i in
        // step.
        if (i == HIS_LOCAL::kAnalyzePosition) {
            QWidget* view = HIS_LOCAL::makeView(i, pages);
            views_.emplace_back(view);
            pages->addWidget(view);
            continue;
        }
        auto* card = new AppCard(nullptr, {}, nullptr, QMargins(16, 8, 16, 8), pages);
        card->setObjectName(QStringLiteral("labAdminCard"));
        QWidget* view = HIS_LOCAL::makeView(i, card);
        card->setChild(view);
        views_.emplace_back(view);
        pages->addWidget(card);
    }
    // The chosen tab is restored before the connection below is made. QTabBar already reports a
    // change when its first tab is added, so an earlier connection would have set tab_ to 0 before
    // it is read here.
    const int tab = std::clamp(tab_, 0, HIS_LOCAL::kViewCount - 1);
    tabs->setCurrentIndex(tab);
    pages->setCurrentIndex(tab);
    const QPointer<LabAdminScreen> self(this);
    // With pages as the context the connection ends when the stack is destroyed, so the captured
    // pointer is not used afterwards. An index of -1 means no current tab and must not reach tab_.
    connect(tabs, &QTabBar::currentChanged, pages, [self, pages](int index) {
        if (!self || index < 0) return;
        self->tab_ = index;
        pages->setCurrentIndex(index);
    });
    column->addWidget(pages, 1);
    return content;
}

} // namespace his

#include "moc_lab_admin_screen.cpp"
