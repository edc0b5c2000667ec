/*
 * Shows a dropdown and a save button in one row and redraws both from a state object that holds
 * the entries and the chosen id. The widget passes itself to that state as its view: picks and
 * presses go to the state, its changed signal comes back to render, and a title is asked for
 * through a modal dialog that the state can await. Because the state calls back into the widget,
 * it is deleted by hand before the rest of the widget goes.
 */
#include "ui/templates/render_template_library.h"

#include <functional>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QPointer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/note_input_dialog.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 8;

// An entry without an id gets an empty string as its value, not an absent one, and a missing name
// shows as empty text.
std::vector<DropdownItem> itemsOf(const std::vector<TemplateLibrary>& entries) {
    std::vector<DropdownItem> items;
    items.reserve(entries.size());
    for (const TemplateLibrary& entry : entries)
        items.emplace_back(QString::fromStdString(entry.name.value_or("")),
                           std::optional<QString>(QString::fromStdString(entry.id.value_or(""))));
    return items;
}

// Keeps what the title dialog's save hands on.
std::function<void(const QString&, const QString&)> keeper(std::shared_ptr<std::optional<TitleAndDescription>> asked) {
    // The slot is shared, so the dialog's callback can still write to it whichever of the dialog
    // and the waiting coroutine ends first.
    return [asked](const QString& title, const QString& description) {
        *asked = TitleAndDescription{title, description};
    };
}

std::optional<QString> shownId(const std::optional<std::string>& id) {
    return id ? std::optional<QString>(QString::fromStdString(*id)) : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

RenderTemplateLibrary::RenderTemplateLibrary(TemplateLibrarySetup setup, QWidget* parent)
    : QWidget(parent), state_(new TemplateLibraryState(*this, std::move(setup), this)) {
    setObjectName(QStringLiteral("renderTemplateLibrary"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AppDropdown::Options options;
    options.label = translate("Library");
    options.width = kDropdownWidth;
    options.selectedValue = HIS_LOCAL::shownId(state_->selectedId());
    // The destructor deletes the state while the dropdown and button still exist, so both
    // callbacks check a guarded pointer before they use it.
    const QPointer<TemplateLibraryState> state(state_);
    dropdown_ = new AppDropdown(
        HIS_LOCAL::itemsOf(state_->entries()),
        [state](const std::optional<QString>& id) {
            if (state) (void)state->onChangeLibrary(id ? std::optional<std::string>(id->toStdString()) : std::nullopt);
        },
        std::move(options), nullptr, this);
    dropdown_->setObjectName(QStringLiteral("templateLibraryDropdown"));
    row->addWidget(dropdown_, 0, Qt::AlignBottom);
    row->addSpacing(HIS_LOCAL::kGap);
    save_ = new AppOutlinedButton(translate("Save_as_template"), [state] {
        if (state) (void)state->saveAsTemplate();
    }, this);
    save_->setObjectName(QStringLiteral("templateLibrarySave"));
    row->addWidget(save_, 0, Qt::AlignBottom);
    connect(state_, &TemplateLibraryState::changed, this, &RenderTemplateLibrary::render);
    // The signal reports later changes only; this call shows what the state holds from the start.
    render();
}

RenderTemplateLibrary::~RenderTemplateLibrary() {
    // The state's requests end with it, before the view it asks goes.
    delete state_;
    state_ = nullptr;
}

// With two entries and one chosen, the dropdown shows and the save button hides; with no entries
// and no choice, only the button is left.
void RenderTemplateLibrary::render() {
    dropdown_->setItems(HIS_LOCAL::itemsOf(state_->entries()));
    dropdown_->setSelectedValue(HIS_LOCAL::shownId(state_->selectedId()));
    dropdown_->setVisible(!state_->entries().empty());
    save_->setVisible(!state_->selectedId());
}

// Gives nothing when the dialog closes without having saved: the answer comes through the shared
// slot, and the result of showModal is ignored.
QCoro::Task<std::optional<TitleAndDescription>> RenderTemplateLibrary::askTitleAndDescription() {
    auto asked = std::make_shared<std::optional<TitleAndDescription>>();
    auto* dialog = new TitleDescInputDialog(window(), HIS_LOCAL::keeper(asked));
    dialog->setObjectName(QStringLiteral("templateLibraryTitleDialog"));
    (void)co_await showModal(dialog);
    co_return *asked;
}

} // namespace his

#include "moc_render_template_library.cpp"
