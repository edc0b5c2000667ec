/*
 * Builds suggestion rows from a record's JSON text. Each tile decodes its value into an object,
 * takes texts from a typed record or straight from the JSON, and adds them to the two columns of
 * the shared base. Decoding turns bad input into an empty object or a default record, so the
 * constructors need no error path. Texts that should show the match go through addHighlighted, the
 * rest through addSmall.
 */
#include "ui/common/suggestion_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/base/json_parse.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/store/injector.h"
#include "core/store/number_extensions.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_colorful_text.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Text that does not parse, or parses to something else such as a list, becomes an empty object.
// The lookups further down rely on getting an object.
Json decoded(const QString& value) {
    Json json = parseJsonOrDiscarded(value.toStdString());
    return json.is_object() ? json : Json::object();
}

// An exception from fromJson drops the whole record, not just the field that caused it, and leaves
// the type's default values.
template <class R> R record(const Json& map) {
    try {
        return R::fromJson(map);
    } catch (const std::exception&) {
        return R{};
    }
}

// The text of an entry at a slash path: a text as it stands, a number as its JSON text, "" else.
QString textAt(const Json& map, std::initializer_list<const char*> path) {
    // Walks one key per step without copying. For {"bedTag": {"name": "A"}} the path bedTag, name
    // gives "A"; a missing key or a step into something that is not an object gives an empty text.
    const Json* at = &map;
    for (const char* key : path) {
        if (!at->is_object() || !at->contains(key)) return {};
        at = &(*at)[key];
    }
    if (at->is_string()) return QString::fromStdString(at->get<std::string>());
    if (at->is_number()) return QString::fromStdString(at->dump());
    return {};
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Money in "12,500₮"; a missing amount or one that is no number is 0₮.
QString money(const Json& map, const char* key) {
    const Json* at = map.contains(key) ? &map[key] : nullptr;
    // Integers are tested first because is_number() is true for them too, and the double branch
    // would take a large amount through floating point.
    if (at && at->is_number_integer()) return QString::fromStdString(CurrencyFormatting::toCurrency(at->get<std::int64_t>(), "₮"));
    if (at && at->is_number()) return QString::fromStdString(CurrencyFormatting::toCurrency(at->get<double>(), "₮"));
    // Text that is no number formats as 0.
    const std::string text = at && at->is_string() ? at->get<std::string>() : std::string();
    return QString::fromStdString(StringToFormattedCurrency::toCurrency(text, "₮"));
}

// The colour is read at each paint, so a repaint after a theme change picks up the new warning
// colour.
class Bar : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("suggestionUnverified"));
        setFixedSize(4, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::current().warning);
        p.drawRoundedRect(rect(), 5, 5);
    }
};

} // namespace HIS_LOCAL
} // namespace

// The columns share the row's width three to one. Subclasses fill them from their constructors and
// may append to row_, which then lands to the right of both.
SuggestionTile::SuggestionTile(const QString& typed, QWidget* parent) : QWidget(parent), typed_(typed) {
    setObjectName(QStringLiteral("suggestionTile"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(theme::margins(theme::current().space.sm, theme::current().space.xs));
    left_ = new QVBoxLayout();
    right_ = new QVBoxLayout();
    left_->setSpacing(theme::current().space.xxs);
    right_->setSpacing(theme::current().space.xxs);
    row_->addLayout(left_, 3);
    row_->addLayout(right_, 1);
}

AppColorfulText* SuggestionTile::addHighlighted(QVBoxLayout* column, const QString& text, double size, int maxLines) {
    auto* label = new AppColorfulText(text, typed_, QColor(), QColor(), size, maxLines, this);
    column->addWidget(label);
    return label;
}

// Adds a text without highlighting. The widget returned is a plain label for one line and an
// AppColorfulText for more, so callers can count on no more than a QWidget; both kinds carry the
// same object name.
QWidget* SuggestionTile::addSmall(QVBoxLayout* column, const QString& text, double size, int maxLines) {
    if (maxLines > 1) {
        // Wrapped, cut with an ellipsis after its last line.
        auto* wrapped = new AppColorfulText(text, QString(), QColor(), QColor(), size, maxLines, this);
        wrapped->setObjectName(QStringLiteral("suggestionSmall"));
        column->addWidget(wrapped);
        return wrapped;
    }
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("suggestionSmall"));
    theme::TextStyle style = theme::current().bodySmall;
    style.size = size;
    // The style is a copy with the size already replaced, taken from the theme current at
    // construction. The callback resolves the font again through whichever theme is current when
    // it runs.
    theme::follow(label, [label, style] { label->setFont(theme::fontFor(theme::current(), style)); });
    column->addWidget(label);
    return label;
}

AsyncPatientListTile::AsyncPatientListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Json map = HIS_LOCAL::decoded(value);
    const Patient patient = HIS_LOCAL::record<Patient>(map);
    addHighlighted(left_, QString::fromStdString(patient.fullName()));
    addHighlighted(left_, QStringLiteral("RD: ") + HIS_LOCAL::text(patient.nationalityId), 9);
    addHighlighted(right_, QStringLiteral("ID: ") + HIS_LOCAL::text(patient.code), 9);
    addHighlighted(right_, QStringLiteral("Tel: ") + HIS_LOCAL::text(patient.phone), 9);
    // The bar goes into the row itself, after both columns, so it stands at the right end and has
    // no stretch of its own. A value that could not be decoded gives a default patient.
    if (patient.verified == false) {
        unverified_ = new HIS_LOCAL::Bar(this);
        row_->addWidget(unverified_);
    }
}

AsyncPractitionerListTile::AsyncPractitionerListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Practitioner practitioner = HIS_LOCAL::record<Practitioner>(HIS_LOCAL::decoded(value));
    addHighlighted(left_, QString::fromStdString(practitioner.fullName()));
    addSmall(left_, translate("Role") + QStringLiteral(": ") + QString::fromStdString(practitioner.getPractitionerRoleNames()), 9, 2);
    addSmall(left_, translate("Specialty") + QStringLiteral(": ") + QString::fromStdString(practitioner.getSpecialityNames()), 9, 2);
    addHighlighted(right_, QStringLiteral("ID:") + HIS_LOCAL::text(practitioner.code), 9);
}

AsyncBedListTile::AsyncBedListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Json bed = HIS_LOCAL::decoded(value);
    // The code serves twice, as the highlighted main text and as the small ID on the right.
    const QString code = HIS_LOCAL::textAt(bed, {"code"});
    addHighlighted(left_, code);
    addSmall(left_, QStringLiteral("Tag: ") + HIS_LOCAL::textAt(bed, {"bedTag", "name"}), 9);
    addSmall(right_, QStringLiteral("ID: ") + code, 9);
    addSmall(right_, QStringLiteral("Type: ") + HIS_LOCAL::textAt(bed, {"bedType", "name"}), 9);
}

AsyncServiceListTile::AsyncServiceListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Json service = HIS_LOCAL::decoded(value);
    addHighlighted(left_, HIS_LOCAL::textAt(service, {"name"}));
    // The capitalised form of the code is what gets looked up as the translation key.
    const QString baseType = capitalizeCode(HIS_LOCAL::textAt(service, {"baseType"}));
    addSmall(left_, translate("Type") + QStringLiteral(": ") + translate(baseType), 9, 2);
    // Only a service of general type DRUG gets the dose line, and its text is the product's name.
    if (HIS_LOCAL::textAt(service, {"generalType"}) == QStringLiteral("DRUG"))
        addSmall(left_, translate("Dose") + QStringLiteral(": ") + HIS_LOCAL::textAt(service, {"product", "name"}), 9, 2);
    addSmall(right_, translate("Price") + QStringLiteral(": ") + HIS_LOCAL::money(service, "price"), 9);
    addSmall(right_, QStringLiteral("ID: ") + HIS_LOCAL::textAt(service, {"code"}), 9);
}

// ICD9CODE is tested first, so a document holding both codes is shown as ICD-9. A null code counts
// as absent. Any language but "mn", the empty one included, selects the F names.
IcdNameCode icdNameCode(const QString& value, const std::string& language) {
    const Json map = HIS_LOCAL::decoded(value);
    const bool mongolian = language == "mn";
    if (map.contains("ICD9CODE") && !map["ICD9CODE"].is_null())
        return {HIS_LOCAL::textAt(map, {mongolian ? "ICD9NAMEL" : "ICD9NAMEF"}), HIS_LOCAL::textAt(map, {"ICD9CODE"})};
    if (map.contains("CODE") && !map["CODE"].is_null()) {
        QString code;
        const Json& codes = map["CODE"];
        // A code given as a list is joined in order with nothing between its parts; a single value
        // goes through the same cellText.
        if (codes.is_array()) {
            for (const auto& part : codes) code += QString::fromStdString(cellText(part));
        } else {
            code = QString::fromStdString(cellText(codes));
        }
        return {HIS_LOCAL::textAt(map, {mongolian ? "nameLValue" : "nameFValue"}), code};
    }
    return {};
}

AsyncIcdListTile::AsyncIcdListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    // Without registered preferences the language stays empty, and icdNameCode then falls to the F
    // names.
    const std::string language = Injector::instance().hasSharedPref() ? sharedPref().getLanguage() : std::string();
    const IcdNameCode icd = icdNameCode(value, language);
    // The name may be cut after its second line, so the tooltip here and on the help glyph carries
    // it whole.
    addHighlighted(left_, icd.name, 12, 2)->setToolTip(icd.name);
    addSmall(left_, translate("Code") + QStringLiteral(": ") + icd.code, 10);
    auto* help = new AppGlyph(Glyph::help, 14, &theme::Tokens::primaryTone, this);
    help->setObjectName(QStringLiteral("suggestionHelp"));
    help->setToolTip(icd.name);
    right_->addWidget(help);
}

AsyncHsTypeListTile::AsyncHsTypeListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Json map = HIS_LOCAL::decoded(value);
    QString name;
    // The tests run from outside in: indexing a missing key of a const object or the first entry
    // of an empty list is undefined. Only the first name is shown, and it must be text.
    if (map.contains("hsSubTypeNameL") && map["hsSubTypeNameL"].is_array() && !map["hsSubTypeNameL"].empty() &&
        map["hsSubTypeNameL"][0].is_string())
        name = QString::fromStdString(map["hsSubTypeNameL"][0].get<std::string>());
    addHighlighted(left_, name);
    addSmall(left_, HIS_LOCAL::textAt(map, {"HsTypeSubTypeCode"}), 10);
}

AsyncDrgDiagnosisListTile::AsyncDrgDiagnosisListTile(const QString& value, const QString& typed, QWidget* parent)
    : SuggestionTile(typed, parent) {
    const Json map = HIS_LOCAL::decoded(value);
    // Replaces the tighter spacing set by the base constructor.
    left_->setSpacing(theme::current().space.sm);
    addHighlighted(left_, HIS_LOCAL::textAt(map, {"drgnamel"}));
    // The label at 11, the code bold at 12 in the brand colour.
    const auto addCode = [this](const QString& label, const QString& code) {
        auto* line = new QHBoxLayout();
        line->setSpacing(0);
        // addSmall adds to a vertical layout, so the caption gets a column of its own inside the
        // horizontal line.
        auto* caption = new QVBoxLayout();
        addSmall(caption, label, 11);
        line->addLayout(caption);
        auto* value = new QLabel(code, this);
        value->setObjectName(QStringLiteral("suggestionCode"));
        theme::follow(value, [value] {
            // Unlike the style in addSmall, this one is taken from the current theme on each run,
            // so a theme change renews its other properties as well as the colour.
            theme::TextStyle style = theme::current().bodySmall;
            style.size = 12;
            style.weight = 700;
            value->setFont(theme::fontFor(theme::current(), style));
            QPalette palette = value->palette();
            palette.setColor(QPalette::WindowText, theme::current().primaryTone);
            value->setPalette(palette);
        });
        line->addWidget(value);
        line->addStretch(1);
        left_->addLayout(line);
    };
    addCode(QStringLiteral("ICD10: "), HIS_LOCAL::textAt(map, {"icd10code"}));
    const QString icd9 = HIS_LOCAL::textAt(map, {"icd9code"});
    // The ICD10 line stays even with an empty code, while the ICD9 line appears only when there is
    // one.
    if (!icd9.isEmpty()) addCode(QStringLiteral("ICD9: "), icd9);
    addSmall(right_, QStringLiteral("Даатгалаас: ") + HIS_LOCAL::money(map, "amounthi"), 12);
    addSmall(right_, QStringLiteral("Эмчлүүлэгчээс: ") + HIS_LOCAL::money(map, "amountcit"), 12);
}

} // namespace his

#include "moc_suggestion_tiles.cpp"
