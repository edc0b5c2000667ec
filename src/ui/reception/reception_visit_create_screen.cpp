/*
 * Lays out the patient profile over a replaceable service card, with a loading overlay on top. The
 * provider in holder_ keeps the state: its changed signal runs render(), which compares that state
 * with what is shown and updates only what differs. The card reports back through callbacks into
 * the same provider, which closes the loop.
 */
#include "ui/reception/reception_visit_create_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "ui/common/app_loading.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/theme/theme.h"

namespace his {

ReceptionVisitCreteScreen::ReceptionVisitCreteScreen(AppProvider& app, QWidget* parent)
    : QWidget(parent), holder_(app) {
    setObjectName(QStringLiteral("receptionVisitCreateScreen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("visitCreateScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_->viewport());
    content->setObjectName(QStringLiteral("visitCreateContent"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column_->setSpacing(t.space.md);
    profile_ = new SimpleProfileCard(std::nullopt, {}, content);
    profile_->setObjectName(QStringLiteral("visitCreateProfile"));
    column_->addWidget(profile_);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // The overlay is a child of the screen but in no layout, so it takes no room from the scroll
    // area.
    overlay_ = new AppFullScreenLoader(this);
    overlay_->setObjectName(QStringLiteral("visitCreateOverlay"));
    overlay_->hide();
    connect(&holder_, &ReceptionVisitCreateProvider::changed, this, &ReceptionVisitCreteScreen::render);
    render();
}

QWidget* ReceptionVisitCreteScreen::overlay() const { return overlay_; }

// Replaces the service card instead of clearing it, so nothing chosen in the old one carries over.
void ReceptionVisitCreteScreen::buildCard() {
    if (card_) {
        // The card may be the one whose save just ended: it goes after the current event.
        card_->hide();
        card_->deleteLater();
    }
    SelectServiceCardSettings settings;
    settings.getPatientId = [this] { return holder_.patientId(); };
    settings.getPatient = [this] { return holder_.patient(); };
    settings.onSave = [this](const std::string& visitId, const SelectServiceProvider::SavedLists&) {
        (void)holder_.onSave(visitId);
    };
    settings.onSaveStarted = [this] { holder_.saveStarted(); };
    card_ = new SelectServiceCard(std::move(settings), column_->parentWidget());
    column_->addWidget(card_, 1);
    // Remembers the counter this card was built for; until resetCounter() moves on, render() keeps
    // the card and the user's choices in it.
    cardFor_ = holder_.resetCounter();
}

void ReceptionVisitCreteScreen::render() {
    if (cardFor_ != holder_.resetCounter()) buildCard();
    const std::optional<std::string> id =
        holder_.patient() ? std::optional<std::string>(holder_.patientId()) : std::nullopt;
    // The outer optional is empty until the first render and the inner one means no patient, so
    // the first pass reaches setPatient() even when there is no patient to show.
    if (!shownPatient_ || *shownPatient_ != id) {
        shownPatient_ = id;
        profile_->setPatient(holder_.patient());
    }
    overlay_->setVisible(holder_.isLoading());
    if (holder_.isLoading()) overlay_->raise();
}

} // namespace his

#include "moc_reception_visit_create_screen.cpp"
