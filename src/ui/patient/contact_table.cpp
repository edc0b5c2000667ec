/*
 * Shows a patient's phone contacts as a table whose clicks and edits all go to state_, never
 * straight to the widgets. The state answers with signals: `changed` has the whole table made
 * again from the state, and `rowsChanged` is passed on to the owner. The add pop-up works with
 * descriptions_, which "Save" reads and "Clear" empties.
 */
#include "ui/patient/contact_table.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/sub_table_cells.h"
#include "ui/theme/theme.h"

namespace his {

ContactTable::ContactTable(std::vector<PersonContact> contacts, bool markSwitch, QWidget* parent)
    : QWidget(parent), state_(std::move(contacts), markSwitch), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("contactTable"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // The order matters: clear() and save() reach the type as item 0 and the number as item 1.
    descriptions_ = {
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Type")},
                               {"options", ContactTableState::typeOptions()}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Value")},
                               {"hint", translate("Type_in_your_number")},
                               {"id", 1},
                               {"content", QString()},
                               {"format", QStringLiteral("numbers")},
                               {"limit", 8}}),
    };
    connect(&state_, &ContactTableState::changed, this, &ContactTable::render);
    connect(&state_, &ContactTableState::rowsChanged, this, &ContactTable::rowsChanged);
    render();
}

// The descriptions are emptied before rebuildBodies, so that the pop-up's fields are made again
// from the empty ones.
void ContactTable::clear(EMRPopUp& popup) {
    // A cleared type is no type, as if none had been chosen.
    descriptions_[0]->remove(QStringLiteral("selected"));
    descriptions_[1]->set(QStringLiteral("content"), QString());
    ++formCounter_;
    popup.rebuildBodies();
}

void ContactTable::save(EMRPopUp& popup) {
    const QString number = descriptions_[1]->get<QString>("content").value_or(QString());
    // add() gives back a translation key when it refuses the entry. The pop-up then stays open
    // under the message, so the user can correct what was typed; it is left only once the row has
    // been taken.
    if (const auto refused = state_.add(descriptions_[0]->get<QString>("selected"), number)) {
        PopupFactory::showInfo(&popup, translate(*refused));
        return;
    }
    popup.leave(true);
}

QCoro::Task<void> ContactTable::onAdd() {
    EMRPopUp::Action onSave = [this](EMRPopUp& popup) { save(popup); };
    EMRPopUp::Action onClear = [this](EMRPopUp& popup) { clear(popup); };
    auto* popup = new EMRPopUp(this, translate("Contact_information"), descriptions_, std::move(onSave),
                               std::move(onClear));
    co_await showModal(popup);
}

// Gives one builder per column, each called with a row's position. The order has to match
// state_.titles(): the mark column comes first and exists only with the mark switch, then type,
// number and actions.
std::vector<std::function<QWidget*(const int&)>> ContactTable::cellBuilders() {
    using SubTableCells::text;
    std::vector<std::function<QWidget*(const int&)>> builders;
    if (state_.markSwitch())
        builders.push_back([this](const int& i) -> QWidget* {
            // A row without a mark still needs a widget, so that the cell is there and stays
            // empty.
            if (!state_.showsMark(i)) return new QWidget();
            // Read once, while the cell is built: the glyph and the "marked" property follow a
            // toggle only when the table is made again.
            const bool marked = state_.edit(i).marked;
            auto* mark = new AppIconButton(marked ? Glyph::checkBox : Glyph::checkBoxBlank,
                                           [this, i] { state_.toggleMark(i); },
                                           {.iconSize = 20, .width = 32, .height = 32,
                                            .colorRole = &theme::Tokens::primaryTone});
            mark->setObjectName(QStringLiteral("contactMark"));
            mark->setProperty("marked", marked);
            return mark;
        });
    builders.push_back([this](const int& i) -> QWidget* {
        // value_or returns a temporary; binding it to a const reference keeps it alive to the end
        // of the lambda.
        const std::string& use = state_.row(i).use.value_or(std::string());
        const QString shown = use.empty() ? QString() : contactUseLabel(use);
        if (!state_.edit(i).editing) return SubTableCells::windowShare(text(shown, QStringLiteral("contactType")), this, 6);
        // While editing, the choice shows the type held in the row's edit state, not the stored
        // one shown above.
        return SubTableCells::windowShare(
            SubTableCells::choice(ContactTableState::typeOptions(), state_.edit(i).type,
                                  QStringLiteral("contactTypeChoice"),
                                  [this, i](const std::optional<QString>& v) { state_.chooseType(i, v); }),
            this, 6);
    });
    builders.push_back([this](const int& i) -> QWidget* {
        const QString phone = QString::fromStdString(state_.row(i).phone.value_or(std::string()));
        if (!state_.edit(i).editing) return SubTableCells::windowShare(text(phone, QStringLiteral("contactPhone")), this, 6);
        // The limit of 8 is the same as that of the number field in the add form.
        return SubTableCells::windowShare(
            SubTableCells::input(state_.edit(i).numberInput, phone, QStringLiteral("contactPhoneInput"),
                                 [this, i](const QString& t) { state_.setNumberInput(i, t); }, {phoneFormatter(8)}),
            this, 6);
    });
    builders.push_back([this](const int& i) -> QWidget* {
        // Deleting goes by key, not by position: the rows may have changed by the time the user
        // confirms, and position 2 could then be another contact. Editing acts at once, so there
        // the position will do.
        const std::uint64_t key = state_.rowKey(i);
        return SubTableCells::actions(
            state_.edit(i).editing, [this, i] { state_.pressEdit(i); },
            [this, key] {
                std::function<void()> remove = [this, key] { state_.removeRow(key); };
                (void)SubTableCells::confirmDelete(this, std::move(remove));
            });
    });
    return builders;
}

void ContactTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The constructor renders before the table is in its window, so the width shares are worked
    // out again here. Spontaneous events come from the window system, such as restoring a
    // minimized window, and need no new table.
    if (!event->spontaneous()) render();
}

void ContactTable::render() {
    // The old section leaves the layout and is hidden at once, since deleteLater only takes effect
    // back in the event loop and both would otherwise show together.
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();  // it may be the sender of what led here
    }
    // The table's rows are positions, not contacts: three contacts give 0, 1, 2. The cells look
    // the contact up in the state, and the positions hold because a change makes the table again.
    std::vector<int> positions;
    for (int i = 0; i < state_.rowCount(); ++i) positions.push_back(i);
    // Replaced on every render, so a pointer got from table() should not be kept across a change.
    table_ = DefaultTableGenerator<int>(state_.titles(), positions, cellBuilders(), [this] { (void)onAdd(); });
    content_ = SubTableCells::section(translate("Contact_information"), table_, QStringLiteral("contactSection"));
    content_->setParent(this);
    layout_->addWidget(content_);
}

} // namespace his

#include "moc_contact_table.cpp"
