/*
 * Shows the workstation settings as a card of expansion panels, one panel per setting group and
 * one line per shown key. LocalConfigState holds the values; the lines read them while being built
 * and hand edits back through callbacks. Whenever the state emits changed, the revision number
 * goes up and the host gets it, with buildGroups as its builder, so widgets inside the card must
 * not be kept across a change. The accessors therefore look widgets up afresh by object name. The
 * printer and colour choices are coroutines that wait for a dialog and write to the state only if
 * this widget still exists.
 */
#include "ui/reception/local_config.h"

#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/workstation_keys.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_color_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/rebuild_host.h"
#include "ui/theme/practitioner_profile_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Shared by emptyLine(), which names a line, and LocalConfig::line(), which searches for it, so
// the two cannot drift apart. A key "abc" gives "localConfig_abc".
QString lineName(const std::string& key) { return QStringLiteral("localConfig_") + QString::fromStdString(key); }

// The font is taken from the theme current at the time of the call; nothing here updates it later.
QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("localConfigLabel"));
    label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    return label;
}

// The bare container that each kind of line starts from. Its object name is what makes the line
// findable by key, so a new kind of line should start here too.
QWidget* emptyLine(const std::string& key, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(lineName(key));
    return line;
}

} // namespace HIS_LOCAL
} // namespace

// A key without a label is still shown, under its raw name, rather than leaving a blank caption.
QString localConfigLabelOf(const std::string& key) {
    if (const auto label = localConfigLabel().label(key)) return *label;
    return QString::fromStdString(key);
}

LocalConfig::LocalConfig(SharedPref& pref, SideBarProvider* sideBar, QWidget* parent)
    : QWidget(parent), state_(pref, sideBar, this) {
    setObjectName(QStringLiteral("localConfig"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options look;
    look.color = QColor::fromRgba(theme::practitionerProfile::save);
    look.tooltip = translate("Save");
    auto* save = new AppIconButton(Glyph::check, [this] { state_.saveConfig(); }, look);
    save->setObjectName(QStringLiteral("localConfigSave"));
    save_ = save;
    // Started before the host and the connection below exist: the first build reads the state as
    // start() left it, and a change emitted during start() needs no rebuild.
    state_.start();
    host_ = new RebuildHost([this](QWidget* parent) { return buildGroups(parent); }, revision_);
    card_ = new AppCard(host_, translate("Config"), save_, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("localConfigCard"));
    column->addWidget(card_);
    // Connected after host_ is set, since the handler dereferences it. Incrementing first gives
    // the host a number it has not had before: the first change passes 1, after the initial 0.
    connect(&state_, &LocalConfigState::changed, this, [this] { host_->setRevision(++revision_); });
}

QWidget* LocalConfig::body() const { return host_->child(); }

// Only direct children are taken, which is where buildGroups() puts its panels; a panel nested
// inside a line would not be counted as a group.
std::vector<CustomExpansionPanel*> LocalConfig::groups() const {
    std::vector<CustomExpansionPanel*> out;
    if (QWidget* b = body())
        for (auto* panel : b->findChildren<CustomExpansionPanel*>(QString(), Qt::FindDirectChildrenOnly)) out.push_back(panel);
    return out;
}

// Searches the whole tree under the body, because the lines sit inside the panels. The pointer
// belongs to the present build, so ask again after a change.
QWidget* LocalConfig::line(const std::string& key) const {
    QWidget* b = body();
    return b ? b->findChild<QWidget*>(HIS_LOCAL::lineName(key)) : nullptr;
}

// Finds the field by type, so the read-only field of a printer line is returned as well. Null when
// the key has no line or its line has no such field, as with a colour or a flag.
AppFormField* LocalConfig::textField(const std::string& key) const {
    QWidget* l = line(key);
    return l ? l->findChild<AppFormField*>() : nullptr;
}

AppCheckbox* LocalConfig::checkbox(const std::string& key) const {
    QWidget* l = line(key);
    return l ? l->findChild<AppCheckbox*>() : nullptr;
}

ColorBox* LocalConfig::colorBox(const std::string& key) const {
    QWidget* l = line(key);
    return l ? l->findChild<ColorBox*>() : nullptr;
}

// The search starts from the key's line because button names repeat: two font size lines both have
// a "localConfigFontMinus".
QAbstractButton* LocalConfig::button(const std::string& key, const char* name) const {
    QWidget* l = line(key);
    return l ? l->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

QLabel* LocalConfig::fontSizeValue(const std::string& key) const {
    QWidget* l = line(key);
    return l ? l->findChild<QLabel*>(QStringLiteral("localConfigFontValue")) : nullptr;
}

QLabel* LocalConfig::fontSizeSample(const std::string& key) const {
    QWidget* l = line(key);
    return l ? l->findChild<QLabel*>(QStringLiteral("localConfigFontSample")) : nullptr;
}

// The terminals live in the line of the address key, not in one of their own. The result is empty
// when that line is not shown, when it is not a terminal line, or when the list has no terminals.
std::vector<QAbstractButton*> LocalConfig::terminalButtons() const {
    std::vector<QAbstractButton*> out;
    QWidget* l = line(workstation::tdbPosUrl.key);
    if (!l) return out;
    QWidget* row = l->findChild<QWidget*>(QStringLiteral("localConfigTerminals"));
    if (!row) return out;
    for (auto* b : row->findChildren<QAbstractButton*>()) out.push_back(b);
    return out;
}

// Builds a complete new tree from the state and keeps no widget in a member, so it can run again
// at any change.
QWidget* LocalConfig::buildGroups(QWidget* parent) {
    auto* groups = new QWidget(parent);
    groups->setObjectName(QStringLiteral("localConfigGroups"));
    auto* column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const SettingGroup& group : configGroup()) {
        auto* lines = new QWidget;
        auto* list = new QVBoxLayout(lines);
        list->setContentsMargins(8, 4, 8, 8);
        list->setSpacing(8);
        // buildLine() gives null for a hidden key, which is then left out. The panel is added all
        // the same, even if none of its keys has a line.
        for (const WorkstationSetting& setting : group.settings)
            if (QWidget* l = buildLine(setting.key, lines)) list->addWidget(l);
        auto* panel = new CustomExpansionPanel({translate(group.name), lines, true}, nullptr, {}, groups);
        panel->setObjectName(QStringLiteral("localConfigGroup_") + QString::fromStdString(group.name));
        column->addWidget(panel);
    }
    return groups;
}

// The state decides the kind of line for a key; this maps that kind to widgets. Null means that
// the key is not shown.
QWidget* LocalConfig::buildLine(const std::string& key, QWidget* parent) {
    switch (state_.rowOf(key)) {
    case LocalConfigRow::fontSize: return fontSizeLine(key, parent);
    case LocalConfigRow::printer: return printerLine(key, parent);
    case LocalConfigRow::tdbTerminal: return tdbLine(key, parent);
    case LocalConfigRow::color: {
        QWidget* line = HIS_LOCAL::emptyLine(key, parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(HIS_LOCAL::fieldLabel(localConfigLabelOf(key), line));
        row->addStretch(1);
        // The colour is captured with the click handler, so the picker opens on the colour this
        // box was built with.
        const std::uint32_t color = state_.colorOf(key);
        const QPointer<LocalConfig> self(this);
        row->addWidget(new ColorBox(QColor::fromRgba(color), std::nullopt,
                                    [self, key, color] {
                                        // The task is dropped on purpose: a QCoro task starts at
                                        // once and runs on without its handle. The coroutine makes
                                        // its own check that the widget still exists after the
                                        // wait.
                                        if (self) (void)self->showColorPickerDialog(key, color);
                                    },
                                    line));
        return line;
    }
    case LocalConfigRow::text: {
        QWidget* line = HIS_LOCAL::emptyLine(key, parent);
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        AppFormField::Options field;
        field.label = localConfigLabelOf(key);
        field.initialValue = QString::fromStdString(state_.textOf(key));
        field.onChanged = [this, key](const QString& text) { state_.setText(key, text.toStdString()); };
        column->addWidget(new AppFormField(std::move(field), nullptr, line));
        return line;
    }
    case LocalConfigRow::flag: {
        QWidget* line = HIS_LOCAL::emptyLine(key, parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        const auto it = state_.settings().find(key);
        // The type is checked before the value is read, because reading a bool from another JSON
        // type throws. A missing key, or a value such as the string "true", shows as an unticked
        // box.
        const bool value = it != state_.settings().end() && it->is_boolean() && it->get<bool>();
        row->addWidget(new AppCheckbox(value, [this, key](bool ticked) { state_.setFlag(key, ticked); }, {}, line));
        row->addWidget(HIS_LOCAL::fieldLabel(localConfigLabelOf(key), line), 1);
        return line;
    }
    case LocalConfigRow::hidden: return nullptr;
    }
    // Reached only by a value outside the cases above; it is treated like a hidden key.
    return nullptr;
}

// The stored value is an offset from kBaseFontSize, not a size. The number between the buttons is
// that offset, while the sample text is drawn at the resulting size.
QWidget* LocalConfig::fontSizeLine(const std::string& key, QWidget* parent) {
    QWidget* line = HIS_LOCAL::emptyLine(key, parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(HIS_LOCAL::fieldLabel(translate("Font_size"), line));
    const int value = state_.fontSizeOf(key);
    auto* sample = new QLabel(translate("Font_sample"), line);
    sample->setObjectName(QStringLiteral("localConfigFontSample"));
    QFont font = sample->font();
    // With an offset of 2 the sample is drawn at kBaseFontSize + 2 pixels; a negative offset makes
    // it smaller than the base.
    font.setPixelSize(LocalConfigState::kBaseFontSize + value);
    sample->setFont(font);
    row->addWidget(sample);
    row->addStretch(1);
    auto* minus = new AppIconButton(Glyph::minus, [this, key] { state_.stepFontSize(key, -1); }, line);
    minus->setObjectName(QStringLiteral("localConfigFontMinus"));
    // Qt needs a pixel size above zero, so the button is off when one more step down would reach
    // it. At a resulting size of 2 a step to 1 is still allowed; at 1 the button is disabled.
    minus->setEnabled(LocalConfigState::kBaseFontSize + value - 1 >= 1);
    row->addWidget(minus);
    auto* text = new QLabel(QString::number(value), line);
    text->setObjectName(QStringLiteral("localConfigFontValue"));
    row->addWidget(text);
    auto* plus = new AppIconButton(Glyph::plus, [this, key] { state_.stepFontSize(key, 1); }, line);
    plus->setObjectName(QStringLiteral("localConfigFontPlus"));
    row->addWidget(plus);
    return line;
}

// The name cannot be typed, only picked: the field is read-only and has no change callback, so
// pickPrinter() is the way a new value gets in from this line.
QWidget* LocalConfig::printerLine(const std::string& key, QWidget* parent) {
    QWidget* line = HIS_LOCAL::emptyLine(key, parent);
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(HIS_LOCAL::fieldLabel(localConfigLabelOf(key), line));
    auto* row = new QHBoxLayout;
    AppFormField::Options field;
    field.initialValue = QString::fromStdString(state_.textOf(key));
    field.readOnly = true;
    row->addWidget(new AppFormField(std::move(field), nullptr, line), 1);
    auto* select = new AppSolidButton(translate("Select"), [this, key] { return pickPrinter(key); }, line);
    select->setObjectName(QStringLiteral("localConfigSelectPrinter"));
    row->addWidget(select);
    column->addLayout(row);
    return line;
}

// One line serves two settings: the address is edited in the field, and the serial number is
// chosen among the buttons below it. The refresh button asks the state for the terminals, and the
// buttons are made from the list the state holds at build time.
QWidget* LocalConfig::tdbLine(const std::string& key, QWidget* parent) {
    QWidget* line = HIS_LOCAL::emptyLine(key, parent);
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 0, 0, 0);
    const QPointer<LocalConfig> self(this);
    auto* check = new AppIconButton(Glyph::refresh, [self] {
        if (self) (void)self->state_.getTdbPosTerminals();
    });
    check->setObjectName(QStringLiteral("localConfigTdbCheck"));
    AppFormField::Options field;
    field.label = localConfigLabelOf(key);
    field.initialValue = QString::fromStdString(state_.textOf(key));
    field.onChanged = [this, key](const QString& text) { state_.setText(key, text.toStdString()); };
    field.suffix = check;
    column->addWidget(new AppFormField(std::move(field), nullptr, line));
    column->addWidget(HIS_LOCAL::fieldLabel(localConfigLabelOf(workstation::tdbPosSerialNumber.key), line));
    auto* scroll = new QScrollArea(line);
    scroll->setObjectName(QStringLiteral("localConfigTerminalScroll"));
    // Room for a single row of buttons. A longer list is reached by scrolling sideways, as the
    // vertical bar is switched off.
    scroll->setFixedHeight(30);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* terminals = new QWidget;
    terminals->setObjectName(QStringLiteral("localConfigTerminals"));
    auto* row = new QHBoxLayout(terminals);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::string selected = state_.textOf(workstation::tdbPosSerialNumber.key);
    for (const TdbPosTerminal& terminal : state_.tdbTerminals()) {
        const QString serial = QString::fromStdString(terminal.serialNumber);
        if (terminal.serialNumber == selected) {
            // Copied out of the list entry, because the click comes long after the loop and must
            // not depend on the state still holding that entry.
            const std::string number = terminal.serialNumber;
            // The selected terminal's button: choosing it again changes nothing.
            auto* chosen = new AppSolidButton(serial, [this, number]() -> QCoro::Task<void> {
                return chooseAgain(number);
            }, terminals);
            chosen->setObjectName(QStringLiteral("localConfigTerminalSelected"));
            row->addWidget(chosen);
        } else {
            const std::string number = terminal.serialNumber;
            auto* other = new AppOutlinedButton(serial, [self, number] {
                if (self) self->state_.chooseTdbTerminal(number);
            }, terminals);
            other->setObjectName(QStringLiteral("localConfigTerminal"));
            row->addWidget(other);
        }
    }
    row->addStretch(1);
    // Set after the layout is in place, as QScrollArea requires for the content to show; the
    // scroll area then owns the widget.
    scroll->setWidget(terminals);
    column->addWidget(scroll);
    return line;
}

// Never suspends; it wraps a plain call in the task that the button's callback returns. The serial
// number is taken by value so that the coroutine owns its copy.
QCoro::Task<void> LocalConfig::chooseAgain(std::string serialNumber) {
    state_.chooseTdbTerminal(serialNumber);
    co_return;
}

// The key is taken by value because the line that started the choice may be rebuilt while the
// chooser is open, taking its callback with it.
QCoro::Task<void> LocalConfig::pickPrinter(std::string key) {
    const QPointer<LocalConfig> self(this);
    const std::optional<QString> chosen = co_await printerChooser().choosePrinter(this);
    // The widget is checked first, as state_ is a member and goes with it. No choice leaves the
    // stored printer as it was.
    if (!self || !chosen) co_return;
    state_.setPrinter(key, chosen->toStdString());
}

QCoro::Task<void> LocalConfig::showColorPickerDialog(std::string key, std::uint32_t color) {
    const QPointer<LocalConfig> self(this);
    // Shared with the callback, so the slot stays valid for as long as either side holds it. If
    // the picker reports several colours, the last one counts.
    auto picked = std::make_shared<std::optional<QColor>>();
    const ColorPickerDialog::OnChanged told = [picked](std::optional<QColor> c) { *picked = c; };
    // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor would ignore.
    const std::optional<QColor> current = QColor::fromRgba(color);
    co_await showColorPicker(this, current, told);
    // Nothing is written when the widget has gone, when the picker reported no colour, or when the
    // reported colour is invalid.
    if (!self || !*picked || !(*picked)->isValid()) co_return;
    // rgba() packs the colour as 0xAARRGGBB, the form fromRgba reads above, so opaque black goes
    // in and comes out as 0xFF000000.
    state_.setColor(key, (*picked)->rgba());
}

} // namespace his

#include "moc_local_config.cpp"
