/*
 * Shows a modal command palette: a search field above a list of actions, screens or search hits.
 * Typed text goes to holder_, which decides the mode and holds the matching entries; its changed
 * signal runs render(), which discards the list and builds it again for that mode. Action and
 * screen rows call back into the holder, which can close the palette or ask for confirmation
 * through the view methods. The search is a function passed to the constructor, with the server's
 * as the fallback.
 */
#include "ui/frame/quick_action_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/solr_response.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/pop_ups.h"
#include "ui/frame/profile_menu.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The icon-font glyph of an icon meaning; the font has no glyph of its own for most of them.
uint glyphOf(const std::string& meaning) {
    // Zero means no icon: entry() then creates no glyph and the row shows its text alone.
    if (meaning.empty()) return 0;
    if (meaning == "calendar_today" || meaning == "calendar_view_day") return Glyph::calendar;
    if (meaning == "eye") return Glyph::visibility;
    if (meaning == "delete") return Glyph::remove;
    if (meaning == "logout") return Glyph::back;
    if (meaning == "open_in_full") return Glyph::chevronRight;
    if (meaning == "person" || meaning == "medical_services") return Glyph::badge;
    if (meaning == "message" || meaning == "question_answer") return Glyph::chat;
    if (meaning == "task" || meaning == "description") return Glyph::checkBox;
    // A meaning that isn't listed still gets a visible icon.
    return Glyph::help;
}

MenuRow* entry(const QString& text, const std::string& meaning, const QString& name, QWidget* parent) {
    const uint glyph = glyphOf(meaning);
    AppGlyph* icon = glyph ? new AppGlyph(glyph, 12, &theme::Tokens::primaryTone) : nullptr;
    if (icon) icon->setObjectName(QStringLiteral("paletteIcon"));
    // The icon was created without a parent; the row adopts it.
    auto* row = new MenuRow(text, icon, nullptr, parent);
    row->setObjectName(name);
    // MenuRow refuses focus by default. Here the rows must accept it, so that they can be reached
    // with Tab and pressed from the keyboard.
    row->setFocusPolicy(Qt::StrongFocus);
    return row;
}

QLabel* title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("paletteGroupTitle"));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    // Group titles are shown literally, even if they contain markup characters.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A missing field becomes an empty string, so an incomplete record is kept rather than dropped.
// The order of the values must match the field order of GeneralHit.
std::vector<GeneralHit> hitsOf(const ListResponse<ElasticSearchGeneral>& page) {
    std::vector<GeneralHit> out;
    for (const auto& r : page.data)
        out.push_back({r.id.value_or(""), r.name.value_or(""), r.modelType.value_or("")});
    return out;
}

} // namespace HIS_LOCAL
} // namespace

QuickActionDialogProvider::GeneralSearch QuickActionDialog::serverSearch() {
    // The filter is taken by value because the coroutine suspends during the request, when a
    // reference to the caller's object might no longer be valid.
    return [](BaseFilter filter) -> QCoro::Task<std::optional<std::vector<GeneralHit>>> {
        const auto reply = co_await ElasticRepoImpl::instance().searchGeneral(filter);
        // Returns nullopt for a failed request, whereas a successful one without hits gives an
        // empty vector. The two must stay distinct, since the dialog has separate texts for a
        // failed search and for nothing found.
        if (!reply.isSuccess || !reply.result) co_return std::nullopt;
        co_return HIS_LOCAL::hitsOf(*reply.result);
    };
}

// Judges by the window colour's lightness, which runs from 0 to 255: white, at 255, counts as
// light and anything under 128 as dark. Without a style the answer is false.
bool QuickActionDialog::systemIsDark() {
    // Qt 6.4 tells the platform's appearance only through the style's own palette.
    return QApplication::style() && QApplication::style()->standardPalette().color(QPalette::Window).lightness() < 128;
}

// Called once, while the dialog is being constructed, so the list reflects the router and the side
// menu at that moment. Without providers it is empty.
std::vector<ScreenLocation> QuickActionDialog::paletteScreens() {
    AppProviders* providers = AppProviders::current();
    if (!providers) return {};
    return QuickActionDialogProvider::screenLocations(providers->app().router().config(), providers->sideBar().menu());
}

// An empty `search` selects serverSearch(); passing a function replaces the server's search. The
// holder is built before the widgets, so render() may run only after the list and the labels
// exist, as it does at the end.
QuickActionDialog::QuickActionDialog(QWidget* parent, QuickActionDialogProvider::GeneralSearch search)
    : ModalSurface(parent),
      holder_(AppProviders::current() ? &AppProviders::current()->app() : nullptr, this,
              search ? std::move(search) : serverSearch(), systemIsDark(), paletteScreens()) {
    setObjectName(QStringLiteral("quickActionDialog"));
    auto* body = new QWidget(panel());
    auto* column = new QVBoxLayout(body);
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(theme::margins(space.lg));
    column->setSpacing(space.sm);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new AppGlyph(Glyph::search, 20, &theme::Tokens::mutedText, body));
    field_ = new QLineEdit(body);
    field_->setObjectName(QStringLiteral("paletteSearch"));
    field_->setPlaceholderText(QStringLiteral("Type a command or \"/\" to search screen or @ to search"));
    // Lets eventFilter() see the field's key presses before the field handles them.
    field_->installEventFilter(this);
    fieldRow->addWidget(field_, 1);
    column->addLayout(fieldRow);
    failed_ = new QLabel(body);
    failed_->setObjectName(QStringLiteral("paletteSearchFailed"));
    column->addWidget(failed_);
    nothing_ = new QLabel(body);
    nothing_->setObjectName(QStringLiteral("paletteNothingFound"));
    column->addWidget(nothing_);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list widget follow the width of the viewport, so the rows fill it.
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    entries_ = new QVBoxLayout(list);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(space.xxs);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addSpacing(20);
    panelLayout()->addWidget(body);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { holder_.setSearchText(text); });
    connect(&holder_, &QuickActionDialogProvider::changed, this, &QuickActionDialog::render);
    render();
}

// Takes half the host's width and two thirds of its height: 1200 by 900 gives 600 by 600. The
// multiplication comes first because 2 / 3 in integers would be 0.
void QuickActionDialog::hostResized(const QSize& size) { panel()->setFixedSize(size.width() / 2, size.height() * 2 / 3); }

void QuickActionDialog::showEvent(QShowEvent* event) {
    ModalSurface::showEvent(event);
    // Puts the cursor in the field as the palette appears, so typing can start at once.
    field_->setFocus(Qt::OtherFocusReason);
}

bool QuickActionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // Down moves the focus from the field to the next widget in the tab order, towards the
        // entries. Returning true keeps the field from handling the key as well; other keys go on
        // to the base class.
        focusNextChild();
        return true;
    }
    return ModalSurface::eventFilter(watched, event);
}

void QuickActionDialog::render() {
    while (QLayoutItem* item = entries_->takeAt(0)) {
        // The stretch added at the end of each render is an item without a widget, hence the
        // check. The rows are deleted later, not at once, because a click on one of them may be
        // what led to this call, and that row is then still emitting its signal.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    QWidget* list = entries_->parentWidget();
    failed_->setText(translate("Search_failed"));
    // The failure text belongs to the main mode alone, so it disappears when the text leads to
    // another mode, even if the last search failed.
    failed_->setVisible(holder_.mode() == SearchType::main && holder_.searchFailed());
    nothing_->setText(translate("Nothing_found"));
    nothing_->setVisible(holder_.nothingFound());
    if (holder_.mode() == SearchType::action) {
        for (const auto& group : holder_.shownGroups()) {
            entries_->addWidget(HIS_LOCAL::title(translate(group.titleKey), list));
            for (const auto& action : group.actions) {
                auto* row = HIS_LOCAL::entry(translate(action.titleKey), action.icon,
                                             QStringLiteral("paletteAction_") + QString::fromStdString(action.titleKey), list);
                // The handler keeps the id, not a reference to the action, whose group belongs to
                // the loop and may be gone by the time of the click.
                const QuickActionId id = action.id;
                connect(row, &QAbstractButton::clicked, this, [this, id] { (void)holder_.run(id); });
                entries_->addWidget(row);
            }
        }
    } else if (holder_.mode() == SearchType::screen) {
        for (const ScreenLocation& screen : holder_.shownScreens()) {
            const QString path = QString::fromStdString(screen.path);
            // A screen without a title key is listed by its path alone; otherwise the path follows
            // the title, as in "Orders  /orders".
            const QString text = screen.titleKey.empty() ? path : translate(screen.titleKey) + QStringLiteral("  ") + path;
            auto* row = HIS_LOCAL::entry(text, "open_in_full", QStringLiteral("paletteScreen_") + path, list);
            connect(row, &QAbstractButton::clicked, this, [this, screen] { holder_.open(screen); });
            entries_->addWidget(row);
        }
    } else if (holder_.mode() == SearchType::main) {
        for (const auto& kind : holder_.hits()) {
            const QString heading = QuickActionDialogProvider::capitalized(translate(kind.modelType));
            auto* label = HIS_LOCAL::title(heading, list);
            // Replaces the general name that title() gave the label, so each kind's heading can be
            // found by its model type.
            label->setObjectName(QStringLiteral("paletteKind_") + QString::fromStdString(kind.modelType));
            entries_->addWidget(label);
            // Worked out once for each kind; its hits all share the icon.
            const std::string icon = QuickActionDialogProvider::kindIcon(kind.modelType);
            for (const auto& hit : kind.hits)
                entries_->addWidget(HIS_LOCAL::entry(QuickActionDialogProvider::capitalized(QString::fromStdString(hit.name)),
                                                     icon, QStringLiteral("paletteHit_") + QString::fromStdString(hit.id), list));
        }
    }
    // Keeps a short list at the top instead of letting the rows spread over the height.
    entries_->addStretch(1);
}

void QuickActionDialog::closePalette() { leave(); }

QCoro::Task<std::optional<bool>> QuickActionDialog::confirmClearAll() {
    CustomSmallPopUp::Options o;
    o.title = QStringLiteral("Clear");
    auto* text = new QLabel(
        QStringLiteral("Are you sure you want to clear the cache?\nThis will remove all the data stored in the cache."));
    text->setObjectName(QStringLiteral("popupText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    o.content = text;
    o.iconKind = 2;
    o.buttonLayout = 2;
    o.firstText = QStringLiteral("No");
    o.secondText = QStringLiteral("Yes");
    // The two callbacks close the popup with false for a cancel and true for a confirmation.
    o.onCancel = [](ModalSurface& p) { p.leave(false); };
    o.onConfirm = [](ModalSurface& p) { p.leave(true); };
    return showModalBool(new CustomSmallPopUp(this, std::move(o)));
}

// Awaits the modal, so the caller's task stays pending while the palette is open.
QCoro::Task<void> openQuickActions(QWidget* parent) { co_await showModal(new QuickActionDialog(parent)); }

} // namespace his

#include "moc_quick_action_dialog.cpp"
