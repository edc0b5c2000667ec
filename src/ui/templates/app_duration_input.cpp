#include "ui/templates/app_duration_input.h"

#include <string>
#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/base/string_extensions.h"
#include "core/emr/template_form_state.h"
#include "core/store/translator.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kBoxHeight = 30;
constexpr std::array<const char*, AppDurationInput::partCount> kHints{"Year", "Month", "Day", "Hour", "Minute"};
constexpr std::array<int, AppDurationInput::partCount> kDigits{3, 2, 2, 2, 2};
constexpr std::array<int, AppDurationInput::partCount> kShares{3, 2, 2, 2, 2};

// An empty text stays; a number below 1 becomes 1 and one above the highest the highest.
InputFormatter rangeFormatter(int highest) {
    return [highest](const QString&, const QString& after) {
        if (after.isEmpty()) return after;
        const qlonglong n = after.toLongLong();
        if (n < 1) return QStringLiteral("1");
        if (n > highest) return QString::number(highest);
        return after;
    };
}

QString part(const std::optional<std::string>& digits) {
    return digits ? QString::fromStdString(*digits) : QString();
}

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

} // namespace HIS_LOCAL
} // namespace

AppDurationInput::AppDurationInput(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("appDurationInput"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("durationBox"));
    box->setFixedHeight(HIS_LOCAL::kBoxHeight);
    theme::followStyle(box, [](const theme::Tokens& tokens) {
        return QStringLiteral("QFrame#durationBox { border: 1px solid %1; border-radius: %2px; }"
                              "QFrame#durationBox QLineEdit { border: none; background: transparent; }"
                              "QFrame#durationBox QLineEdit:disabled { background: %3; }"
                              "QLabel#durationSeparator { color: %4; }")
            .arg(HIS_LOCAL::css(tokens.inputOutline))
            .arg(tokens.inputRadius)
            .arg(HIS_LOCAL::css(tokens.disabledFill), HIS_LOCAL::css(tokens.grey));
    });
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(theme::current().space.xs, 0, theme::current().space.xs, 0);
    row->setSpacing(0);
    for (int i = 0; i < partCount; ++i) {
        texts_[i] = new TextController(QString(), this);
        auto* field = new FieldEditor(1, box);
        field->setObjectName(QStringLiteral("durationPart%1").arg(i));
        field->setPlaceholder(translate(HIS_LOCAL::kHints[i]));
        field->setToolTip(translate(HIS_LOCAL::kHints[i]));
        field->setEditable(options_.enabled);
        field->setFormatters({digitsOnlyFormatter(), lengthLimitFormatter(HIS_LOCAL::kDigits[i]),
                              HIS_LOCAL::rangeFormatter(kHighest[i])});
        field->bind(texts_[i]);
        fields_[i] = field;
        row->addWidget(field, HIS_LOCAL::kShares[i]);
        if (i + 1 < partCount) {
            auto* separator = new QLabel(QStringLiteral("/"), box);
            separator->setObjectName(QStringLiteral("durationSeparator"));
            row->addWidget(separator);
        }
        connect(texts_[i], &TextController::changed, this, &AppDurationInput::report);
    }
    if (!options_.value) return;
    QString text = *options_.value;
    // Stored durations begin with "P".
    if (text.startsWith(QLatin1Char('P'))) text.remove(0, 1);
    const OpenEhrDuration read = StringExtensions::openEhrDurationToString(text.toStdString());
    const std::array<std::optional<std::string>, partCount> parts{read.years, read.months, read.days, read.hours,
                                                                 read.minutes};
    for (int i = 0; i < partCount; ++i) texts_[i]->setText(HIS_LOCAL::part(parts[i]));
}

QString AppDurationInput::durationText() const {
    static constexpr std::array<char, partCount> kLetters{'Y', 'M', 'D', 'H', 'M'};
    QString out;
    for (int i = 0; i < partCount; ++i) {
        const QString digits = texts_[i]->text();
        if (i == hours && (!digits.isEmpty() || !texts_[minutes]->text().isEmpty())) out += QLatin1Char('T');
        if (!digits.isEmpty()) out += digits + QLatin1Char(kLetters[i]);
    }
    return out;
}

void AppDurationInput::report() {
    if (options_.onChanged) options_.onChanged(durationText());
}

QWidget* makeDvDuration(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, QWidget* parent) {
    const std::string path = tile.path;
    AppDurationInput::Options options;
    options.enabled = tile.enabled;
    const auto stored = provider.values().find(path);
    if (stored != provider.values().end() && stored->is_string())
        options.value = QString::fromStdString(stored->get<std::string>());
    options.onChanged = [&provider, path](const QString& duration) {
        if (duration.isEmpty()) provider.removeValue(path);
        else provider.onSimpleValueChanged(path, ("P" + duration).toStdString());
    };
    auto* input = new AppDurationInput(std::move(options), parent);
    input->setObjectName(QStringLiteral("dvDuration"));
    return input;
}

} // namespace his

#include "moc_app_duration_input.cpp"
