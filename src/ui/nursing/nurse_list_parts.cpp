/*
 * Builds the common frame of list screens and finishes the saving of their forms.
 * nurseListColumn() comes first; the toolbar and the table then append themselves to its column,
 * so the order of the calls is the order on screen.
 */
#include "ui/nursing/nurse_list_parts.h"

#include <utility>

#include <QHBoxLayout>
#include <QVariant>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/popup_factory.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

QVBoxLayout* nurseListColumn(QWidget* screen) {
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    return column;
}

QHBoxLayout* nurseListToolbar(QVBoxLayout* column, QWidget* screen, const char* name) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), screen);
    card->setObjectName(QString::fromLatin1(name));
    auto* row = new QWidget(card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.md);
    // The card holds one child, so the line of controls gets a plain widget to live in.
    card->setChild(row);
    column->addWidget(card);
    return line;
}

AppTable* nurseListTable(QVBoxLayout* column, QWidget* screen, std::shared_ptr<AppTableMeta> meta, const char* titleKey,
                         const char* cardName, const char* tableName) {
    AppTable::Options options;
    options.title = translate(titleKey);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), screen);
    card->setObjectName(QString::fromLatin1(cardName));
    auto* table = new AppTable(std::move(meta), std::move(options), card);
    table->setObjectName(QString::fromLatin1(tableName));
    card->setChild(table);
    // The stretch gives the table card the height that the toolbar leaves.
    column->addWidget(card, 1);
    return table;
}

QCoro::Task<void> finishNursingFormSave(QPointer<ModalSurface> shown, QPointer<QWidget> form, bool success,
                                        QString failure) {
    // Both pointers turn null when their widget is destroyed, so a dialog closed during the
    // request ends here, even after a failed save.
    if (!shown || !form) co_return;
    if (success) {
        // Read before leave(), because the success message belongs over the widget that remains,
        // not over the closing dialog.
        QWidget* over = shown->parentWidget();
        shown->leave(QVariant(true));
        const QString done = translate("Success");
        co_await PopupFactory::showSuccess(over, done);
        co_return;
    }
    co_await PopupFactory::showError(form, failure);
}

} // namespace his
