/*
 * Builds the small widgets from which the registry's tables and their dialogs are put together,
 * and the section that hosts such a table. The free functions keep no state: they return a new
 * widget that the caller places, and they name its parts so they can be found. RegistrySection
 * keeps a builder function and runs it on each rebuild, swapping the new content into the place of
 * the old.
 */
#include "ui/patient/registry_table_parts.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace RegistryTableParts {

std::vector<std::size_t> positions(std::size_t count) {
    // A count of 3 gives 0, 1, 2; a count of 0 gives an empty list.
    std::vector<std::size_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = i;
    return out;
}

QWidget* heading(const QString& key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("registrySectionHeading"));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    return label;
}

// A missing text gives an empty label, not a null widget, so the column keeps its cell. The text
// is read as UTF-8 and can be selected for copying.
QWidget* textCell(const std::optional<std::string>& text) {
    auto* label = new QLabel(QString::fromStdString(text.value_or("")));
    label->setObjectName(QStringLiteral("registryCellText"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(theme::margins(theme::current().space.sm, 0));
    return label;
}

QWidget* rowActions(const QString& namePrefix, std::function<void()> onEdit, std::function<void()> onDelete,
                    bool divided) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AppIconButton::Options pen;
    pen.colorRole = &theme::Tokens::primaryTone;
    pen.width = pen.height = 32;
    // This has to be read before onEdit is moved into the button, since a moved-from function no
    // longer tells whether it held an action.
    const bool editable = static_cast<bool>(onEdit);
    auto* edit = new AppIconButton(Glyph::smoothLine, std::move(onEdit), pen, box);
    edit->setObjectName(namePrefix + QStringLiteral("Edit"));
    edit->setEnabled(editable);
    row->addWidget(edit);
    if (divided) {
        auto* line = new QFrame(box);
        line->setFrameShape(QFrame::VLine);
        line->setObjectName(QStringLiteral("registryActionDivider"));
        row->addWidget(line);
    }
    // Copied from the pen so both buttons keep the same 32 pixel size; only the colour changes.
    AppIconButton::Options bin = pen;
    bin.colorRole = &theme::Tokens::danger;
    auto* remove = new AppIconButton(Glyph::remove, std::move(onDelete), bin, box);
    remove->setObjectName(namePrefix + QStringLiteral("Delete"));
    row->addWidget(remove);
    return box;
}

QWidget* cancelSaveRow(DivavEduvAlertDialog* dialog, std::function<QCoro::Task<void>()> onSave,
                       const QString& namePrefix) {
    const auto& t = theme::current();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, t.space.lg, 0, 0);
    layout->setSpacing(t.space.lg);
    layout->addStretch(1);
    // The closure keeps a plain pointer, so the dialog must live at least as long as this row.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [dialog] { dialog->leave(); }, row);
    cancel->setObjectName(namePrefix + QStringLiteral("Cancel"));
    layout->addWidget(cancel);
    auto* save = new AppSolidButton(translate("Save"), std::move(onSave), row);
    save->setObjectName(namePrefix + QStringLiteral("Save"));
    layout->addWidget(save);
    return row;
}

} // namespace RegistryTableParts

// Only the heading is added here. The builder is not run, so content() is null until the first
// rebuild().
RegistrySection::RegistrySection(const QString& headingKey, std::function<QWidget*()> buildContent, QWidget* parent)
    : QWidget(parent), buildContent_(std::move(buildContent)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(theme::current().space.md);
    layout_->addWidget(RegistryTableParts::heading(headingKey, this));
}

void RegistrySection::rebuild() {
    // The new content is made while the old is still in place, so the builder may still read from
    // it.
    QWidget* next = buildContent_();
    if (content_) {
        // replaceWidget() hands back the old layout item, which the caller must delete; the old
        // widget itself is not deleted by this.
        delete layout_->replaceWidget(content_, next);
        content_->hide();
        // Deletion waits for the event loop because a rebuild may be started by a button inside
        // the old content. Hiding it first keeps it from showing beside the new one meanwhile.
        content_->deleteLater();
    } else {
        layout_->addWidget(next);
    }
    content_ = next;
}

} // namespace his

#include "moc_registry_table_parts.cpp"
