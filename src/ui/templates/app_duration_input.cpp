/*
 * Splits a duration text into five digit fields and joins them again. The text controllers are the
 * only place the parts are kept: an editor is bound to its controller, and a change in one runs
 * report, which composes the whole text anew and passes it to onChanged. A given value is written
 * through the same controllers after they are connected, so a change signalled by that filling
 * reaches onChanged while the constructor is still running.
 */
#include "ui/templates/app_duration_input.h"

#include <string>
#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/string_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kBoxHeight = 30;
constexpr int kGap = 8;
constexpr int kHelpSize = 14;
constexpr double kTextSize = 12;
// This table and the two below are indexed by Part, so their order must follow that enum.
constexpr std::array<const char*, AppDurationInput::partCount> kHints{"Year", "Month", "Day", "Hour", "Minute"};
// Enough digits for the highest value of each part: 150 years needs three, while 12, 32, 23 and 60
// need two.
constexpr std::array<int, AppDurationInput::partCount> kDigits{3, 2, 2, 2, 2};
// Layout stretch factors: of 11 shares in total the year field takes 3 and the others 2 each.
constexpr std::array<int, AppDurationInput::partCount> kShares{3, 2, 2, 2, 2};

// A part that is not set becomes an empty field, not a zero.
QString part(const std::optional<std::string>& digits) {
    return digits ? QString::fromStdString(*digits) : QString();
}


} // namespace HIS_LOCAL
} // namespace

DurationPartInput::DurationPartInput(Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("durationPart"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    editor_ = new FieldEditor(1, this);
    editor_->setObjectName(QStringLiteral("durationPartEditor"));
    if (options.hintKey) {
        editor_->setPlaceholder(translate(options.hintKey));
        editor_->setToolTip(translate(options.hintKey));
    }
    editor_->setEditable(options.enabled);
    QFont font = editor_->font();
    font.setPointSizeF(HIS_LOCAL::kTextSize);
    editor_->setFont(font);
    // Goes from characters to value: digits only, then the length, then the range. With a highest
    // value of 12, a typed 13 passes the first two and is brought down to 12 by the last.
    editor_->setFormatters({digitsOnlyFormatter(), lengthLimitFormatter(options.digits),
                            CustomRangeTextInputFormatter(options.highest).formatter()});
    editor_->bind(options.controller);
    row->addWidget(editor_, 1);
    // The last part leaves separator_ null, so a user of separator() has to test it.
    if (options.isLast) return;
    separator_ = new QLabel(QStringLiteral("/"), this);
    separator_->setObjectName(QStringLiteral("durationSeparator"));
    row->addWidget(separator_);
}

AppDurationInput::AppDurationInput(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("appDurationInput"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kGap);
    if (!options_.labelHint.isEmpty()) {
        auto* help = new AppGlyph(Glyph::help, HIS_LOCAL::kHelpSize, &theme::Tokens::mutedText, this);
        help->setObjectName(QStringLiteral("durationHelp"));
        help->setToolTip(options_.labelHint);
        help_ = help;
        column->addWidget(help, 0, Qt::AlignLeft);
    }
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("durationBox"));
    box->setFixedHeight(HIS_LOCAL::kBoxHeight);
    column->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(theme::current().space.xs, 0, theme::current().space.xs, 0);
    row->setSpacing(0);
    // The controller is made before its part, which binds to it on construction. Both have Qt
    // parents and are freed with the input.
    for (int i = 0; i < partCount; ++i) {
        texts_[i] = new TextController(QString(), this);
        parts_[i] = new DurationPartInput({.controller = texts_[i],
                                           .digits = HIS_LOCAL::kDigits[i],
                                           .highest = kHighest[i],
                                           .hintKey = HIS_LOCAL::kHints[i],
                                           .enabled = options_.enabled,
                                           .isLast = i + 1 == partCount},
                                          box);
        parts_[i]->setObjectName(QStringLiteral("durationPart%1").arg(i));
        row->addWidget(parts_[i], HIS_LOCAL::kShares[i]);
        connect(texts_[i], &TextController::changed, this, &AppDurationInput::report);
    }
    if (options_.value) {
        QString text = *options_.value;
        // Stored durations begin with "P".
        if (text.startsWith(QLatin1Char('P'))) text.remove(0, 1);
        const OpenEhrDuration read = StringExtensions::openEhrDurationToString(text.toStdString());
        const std::array<std::optional<std::string>, partCount> parts{read.years, read.months, read.days, read.hours,
                                                                     read.minutes};
        for (int i = 0; i < partCount; ++i) texts_[i]->setText(HIS_LOCAL::part(parts[i]));
    }
}

FieldEditor* AppDurationInput::field(Part part) const { return parts_[part]->editor(); }

// With months 2, minutes 5 and the rest empty the result is "2MT5M": the "T" is what tells the
// minutes' M from the months' M. Digits are copied as they stand, and no leading "P" is written.
QString AppDurationInput::durationText() const {
    static constexpr std::array<char, partCount> kLetters{'Y', 'M', 'D', 'H', 'M'};
    QString out;
    for (int i = 0; i < partCount; ++i) {
        const QString digits = texts_[i]->text();
        // The "T" has to stand before hours and minutes alike, so the minutes are looked at
        // already in the hours' turn.
        if (i == hours && (!digits.isEmpty() || !texts_[minutes]->text().isEmpty())) out += QLatin1Char('T');
        if (!digits.isEmpty()) out += digits + QLatin1Char(kLetters[i]);
    }
    return out;
}

void AppDurationInput::report() {
    // Calling an empty std::function throws, hence the test.
    if (options_.onChanged) options_.onChanged(durationText());
}

} // namespace his

#include "moc_app_duration_input.cpp"
