#include "ui/reception/select_service_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {
SelectServiceCard::SelectServiceCard(std::vector<LcAddedService> services, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("selectServiceCard"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(t.space.md);
    for (const char* key : {"LABORATORY", "RADIOLOGY"}) {
        const QString tab = QString::fromLatin1(key);
        auto* button = new AppTextButton(translate(key), [this, tab] { chooseTab(tab); }, this);
        button->setObjectName(QStringLiteral("serviceCartTab:") + tab);
        button->setCheckable(true);
        tabs_.push_back(button);
        tabRow->addWidget(button);
    }
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    AppAutoCompleteAsync::Options o;
    o.hintText = translate("Service");
    o.search = [this](QString text) { return AutoCompleteFunctions::searchService(std::move(text), tab_.toStdString()); };
    o.onSelected = [this](const AutocompleteItem& item) {
        const JsonParsed parsed = parseJsonLimited(item.value.toStdString());
        if (!parsed.ok()) return;
        try {
            addService(Service::fromJson(parsed.value));
        } catch (const std::exception& e) {
            diag::print(std::string("service cart: ") + e.what());
        }
    };
    search_ = new AppAutoCompleteAsync(std::move(o), nullptr, this);
    search_->setObjectName(QStringLiteral("serviceCartSearch"));
    column->addWidget(search_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(t.space.xs);
    column->addLayout(lines_);
    chooseTab(tab_);
    renderLines();
}

SelectServiceCard::SelectServiceCard(SelectServiceCardRecordOrder order, QWidget* parent)
    : SelectServiceCard(std::vector<LcAddedService>(), OnChanged(), parent) {
    recordOrder_ = std::move(order);
    auto* button = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        if (recordOrder_ && recordOrder_->onSaved) recordOrder_->onSaved();
        co_return;
    }, this);
    button->setObjectName(QStringLiteral("serviceCartSave"));
    save_ = button;
    static_cast<QVBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignRight);
}

void SelectServiceCard::chooseTab(const QString& tab) {
    tab_ = tab;
    for (AppTextButton* b : tabs_) b->setChecked(b->objectName().endsWith(QLatin1Char(':') + tab));
}

void SelectServiceCard::addService(const Service& service) {
    const auto id = service.id;
    const bool present = id && std::any_of(services_.begin(), services_.end(), [&](const LcAddedService& line) {
        return line.service.id == id;
    });
    if (present) return;
    LcAddedService line;
    line.service = service;
    services_.push_back(std::move(line));
    renderLines();
    tell();
}

void SelectServiceCard::removeService(int position) {
    if (position < 0 || std::size_t(position) >= services_.size()) return;
    services_.erase(services_.begin() + position);
    renderLines();
    tell();
}

void SelectServiceCard::renderLines() {
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (std::size_t i = 0; i < services_.size(); ++i) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("serviceCartLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QString::fromStdString(services_[i].service.name.value_or(""))), 1);
        auto* remove = new AppIconButton(Glyph::clearDrawing, [this, i] { removeService(int(i)); });
        remove->setObjectName(QStringLiteral("serviceCartRemove"));
        row->addWidget(remove);
        lines_->addWidget(line);
    }
}

void SelectServiceCard::tell() {
    if (onChanged_) onChanged_(services_);
}

} // namespace his

#include "moc_select_service_card.cpp"
