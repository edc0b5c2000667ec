#pragma once

// The body of a blood-bank list screen: one card with the title (and an action beside it) over
// the table, which loads again whenever the holder asks for it.

#include <memory>

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {

struct BloodBankListCard {
    AppCard* card = nullptr;
    AppTable* table = nullptr;
    QLabel* notice = nullptr;
};

// The same card with a notice (the translation of `noticeKey`, named `name` + "Notice") over a
// table the screen loads itself.
inline BloodBankListCard buildNoticedListCard(QWidget* screen, const char* titleKey, QWidget* action,
                                              std::shared_ptr<AppTableMeta> meta, const QString& name,
                                              const char* noticeKey) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    BloodBankListCard parts;
    parts.card = new AppCard(nullptr, translate(titleKey), action, QMargins(16, 8, 16, 8), screen);
    parts.card->setObjectName(name + QStringLiteral("Card"));
    auto* content = new QWidget(parts.card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    parts.notice = bloodBankNotice(content, noticeKey, name + QStringLiteral("Notice"));
    column->addWidget(parts.notice);
    parts.table = new AppTable(std::move(meta), {}, content);
    parts.table->setObjectName(name + QStringLiteral("Table"));
    column->addWidget(parts.table, 1);
    parts.card->setChild(content);
    outer->addWidget(parts.card, 1);
    return parts;
}

// Builds the card inside `screen` (named `name` + "Card" and `name` + "Table"); `reloadRequested`
// of `holder` fetches the table's page again.
template <class Holder>
BloodBankListCard buildBloodBankListCard(QWidget* screen, const char* titleKey, QWidget* action,
                                         std::shared_ptr<AppTableMeta> meta, const QString& name, Holder* holder,
                                         void (Holder::*reloadRequested)()) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    BloodBankListCard parts;
    parts.card = new AppCard(nullptr, translate(titleKey), action, QMargins(16, 8, 16, 8), screen);
    parts.card->setObjectName(name + QStringLiteral("Card"));
    parts.table = new AppTable(std::move(meta), {}, parts.card);
    parts.table->setObjectName(name + QStringLiteral("Table"));
    parts.card->setChild(parts.table);
    outer->addWidget(parts.card, 1);
    const QPointer<AppTable> table(parts.table);
    QObject::connect(holder, reloadRequested, screen, [table] {
        if (table) (void)table->holder().fetchData();
    });
    return parts;
}

} // namespace his
