/*
 * Shows a visit's nurse as a compact button and swaps it for a search row while the nurse is being
 * changed. EmrNurseInfoState holds the mode and the nurse; the buttons and the search call into
 * it, and its changed signal leads back to render, which replaces the whole content. The widget
 * pointers describe the content on show and are reset at each rebuild.
 */
#include "ui/emr/emr_nurse_info.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include "core/emr/emr_provider.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kIconSize = 24;

// The tooltip is a translation key, not display text. A 16 pixel icon in a 24 pixel square leaves
// 4 pixels on each side.
AppIconButton::Options iconOptions(const char* tooltip) {
    AppIconButton::Options options;
    options.iconSize = 16;
    options.width = kIconSize;
    options.height = kIconSize;
    options.tooltip = translate(tooltip);
    options.colorRole = &theme::Tokens::primaryTone;
    return options;
}

} // namespace HIS_LOCAL
} // namespace

EmrNurseInfo::EmrNurseInfo(EmrProvider& record, QWidget* parent) : QWidget(parent), state_(record, this) {
    setObjectName(QStringLiteral("emrNurseInfo"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    connect(&state_, &EmrNurseInfoState::changed, this, &EmrNurseInfo::render);
    render();
}

// Going from label to label still rebuilds, which is how a new nurse name reaches the button;
// going from editor to editor returns early, so typed text survives.
void EmrNurseInfo::render() {
    // The search field is kept while editing, whatever else the record changes.
    if (content_ && shownEditing_ && state_.editing()) return;
    if (content_) {
        // Pressed buttons may still be in their own handlers.
        content_->hide();
        content_->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so the guarded pointers would
    // still lead to them; they are cleared by hand before the new content sets its own.
    button_ = nullptr;
    hover_ = nullptr;
    search_ = nullptr;
    close_ = nullptr;
    save_ = nullptr;
    shownEditing_ = state_.editing();
    setFixedSize(shownEditing_ ? kEditingWidth : kWidth, kHeight);
    content_ = shownEditing_ ? buildEditor() : buildLabel();
    layout()->addWidget(content_);
    // A widget created under a parent that is already visible starts hidden, so it is shown
    // explicitly.
    content_->show();
}

QWidget* EmrNurseInfo::buildLabel() {
    auto* button = new AppOutlinedButton(state_.label(), [this] { state_.startEditing(); }, this);
    button->setObjectName(QStringLiteral("emrNurseButton"));
    button->setTextRole(&theme::Tokens::primaryTone);
    button->setFixedSize(kWidth, kHeight);
    // The block is narrow: a long name ends in "…" (the hover card gives it whole).
    const int room = kWidth - 2 * theme::current().space.xs;
    button->setText(QFontMetrics(button->font()).elidedText(state_.label(), Qt::ElideRight, room));
    // Screen readers get the full label even when the visible text is cut.
    button->setAccessibleName(state_.label());
    button_ = button;
    // Without a nurse there is no card to show: the bare button becomes the content and hover_
    // stays null.
    const auto nurse = state_.nurse();
    if (!nurse) return button;
    // The practitioner card 100 ms after the pointer comes to rest, 10 below the button.
    auto* hover = new AppHover(button, new PractitionerHover(*nurse), this);
    hover->setObjectName(QStringLiteral("emrNurseHover"));
    hover_ = hover;
    return hover;
}

QWidget* EmrNurseInfo::buildEditor() {
    auto* editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("emrNurseEditor"));
    auto* row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xxs);
    AppAutoCompleteAsync::Options options;
    // The search starts with the current nurse's name, and the controller is parented to the
    // editor so that it goes away with it.
    options.controller = new TextController(state_.nurseName(), editor);
    options.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    // Choosing an entry just hands its value to the state; saving is a separate step behind the
    // check icon.
    options.onSelected = [this](const AutocompleteItem& item) { state_.onChangeNurse(item.value); };
    options.hintText = translate("Assign_nurse");
    auto* search = new AppAutoCompleteAsync(std::move(options), nullptr, editor);
    search->setObjectName(QStringLiteral("emrNurseSearch"));
    search->setFixedWidth(kSearchWidth);
    row->addWidget(search);
    auto* close = new AppIconButton(Glyph::remove, [this] { state_.closeEditing(); }, HIS_LOCAL::iconOptions("Close"),
                                    editor);
    close->setObjectName(QStringLiteral("emrNurseClose"));
    row->addWidget(close);
    // The result is dropped here; the block redraws when the state signals a change.
    auto* save = new AppIconButton(Glyph::check, [this] { (void)state_.saveNurse(); }, HIS_LOCAL::iconOptions("Save"),
                                   editor);
    save->setObjectName(QStringLiteral("emrNurseSave"));
    row->addWidget(save);
    search_ = search;
    close_ = close;
    save_ = save;
    return editor;
}

AppOutlinedButton* EmrNurseInfo::button() const { return button_; }
AppHover* EmrNurseInfo::hover() const { return hover_; }
AppAutoCompleteAsync* EmrNurseInfo::search() const { return search_; }
AppIconButton* EmrNurseInfo::closeButton() const { return close_; }
AppIconButton* EmrNurseInfo::saveButton() const { return save_; }

} // namespace his

#include "moc_emr_nurse_info.cpp"
